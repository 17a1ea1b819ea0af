/*
 * Expands a content template token by token, filling each token from the value being written or
 * from the held parameter info, and reads texts back with the help of that same info. Two
 * formatters take part in writing: the value and the range go through this object's own value
 * format, while "{text_value}" goes through the info's builder. Both reading methods ask the
 * info's builder first and then may fall back to the plain reading for the info's type. Replacing
 * the info therefore changes how texts are written and how they are read.
 */
#include <Omber/DataModel/Objects/ParamDataToText.h>

#include <memory>
#include <string_view>

namespace Omber::DataModel::Objects {

CParamDataToText::CParamDataToText(const char* valueFormat, bool useUnitPrefix, const char* content)
    : CParamValueToText(valueFormat, useUnitPrefix, content) {}

CParamDataToText::CParamDataToText(const CParamDataToText& other)
    : IParamValueToText(), CParamValueToText(other), paramInfo_(other.paramInfo_) {}

void CParamDataToText::ParamValueToText(double value, char*& text) const {
  text = _ScanContent(GetContent(), [&](const char* token, int length, Core::CCharString& result) {
    const std::string_view name(token, std::size_t(length));
    if (name == "{value}") {
      _AppendValueText(value, result);
    } else if (name == "{text_value}") {
      char* valueText = nullptr;
      paramInfo_.GetTextValueBuilder().ParamValueToText(value, valueText);
      // The builder hands over a new[] array; holding it here frees it after the append.
      std::unique_ptr<char[]> owned(valueText);
      result.Append(valueText);
    } else if (name == "{unit}") {
      result.Append(paramInfo_.GetUnit());
    } else if (name == "{min}") {
      _AppendValueText(paramInfo_.GetMin(), result);
    } else if (name == "{max}") {
      _AppendValueText(paramInfo_.GetMax(), result);
    } else if (name == "{default}") {
      _AppendValueText(paramInfo_.GetDefault(), result);
    } else if (name == "{comment}") {
      result.Append(paramInfo_.GetComment());
    } else if (name == "{name}") {
      result.Append(paramInfo_.GetName());
    } else {
      // False reports a token this class does not fill, so a new token needs its own branch above.
      return false;
    }
    return true;
  });
}

bool CParamDataToText::TextToParamValue(const char* text, double& value) const {
  if (paramInfo_.GetTextValueBuilder().TextToParamValue(text, value)) return true;
  return ParamValueTextUtils::TextToParamValue(text, value, paramInfo_.GetType());
}

bool CParamDataToText::ReadTypedText(const char* text, const char* /*unit*/, double& value,
                                     Core::CCharString& reason) const {
  if (ParamValueTextUtils::ReadValueWithUnit(paramInfo_.GetTextValueBuilder(), paramInfo_.GetUnit(), text,
                                             value, &reason))
    return true;
  // A real number the builder refused is refused: the plain reading would
  // take its leading number and drop what follows ("6 dB" for hertz).
  if (paramInfo_.GetType() == kParamTypeReal) return false;
  return ParamValueTextUtils::TextToParamValue(text, value, paramInfo_.GetType());
}

IParamValueToText* CParamDataToText::Clone() const {
  return new CParamDataToText(*this);
}

void CParamDataToText::SetParamInfo(const IConstParamInfo& info) {
  // The assignment runs SetInfo, which clones the builder and mapper, so `info` need not outlive
  // the call. Notifying afterwards lets a listener that formats again get texts from the new info.
  paramInfo_ = info;
  _NotifyModified();
}

}  // namespace Omber::DataModel::Objects
