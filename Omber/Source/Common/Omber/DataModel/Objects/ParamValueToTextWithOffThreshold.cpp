#include <Omber/DataModel/Objects/ParamValueToTextWithOffThreshold.h>

#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::DataModel::Objects {

namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The off text itself (exactly; null reads as "") gives the bound; any other text is read by `read`.
template <class F>
bool ReadOffTextOr(const Core::CCharString& offText, double bound, const char* text, double& value,
                   F&& read) {
  if (offText == CharUtils::NonNullString(text)) {
    value = bound;
    return true;
  }
  return read();
}

}  // namespace

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double threshold,
                                                                     const char* valueFormat,
                                                                     const char* offText, bool useUnitPrefix,
                                                                     const char* content)
    : CParamValueToText(valueFormat, useUnitPrefix, content), offText_(offText), threshold_(threshold) {}

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(
    const CParamValueToTextWithOffThreshold& other)
    : IParamValueToText(), CParamValueToText(other), offText_(other.offText_), threshold_(other.threshold_) {}

void CParamValueToTextWithOffThreshold::ParamValueToText(double value, char*& text) const {
  if (value <= threshold_) {
    text = offText_.Copy();
  } else {
    CParamValueToText::ParamValueToText(value, text);
  }
}

bool CParamValueToTextWithOffThreshold::TextToParamValue(const char* text, double& value) const {
  return ReadOffTextOr(offText_, threshold_, text, value,
                       [&] { return CParamValueToText::TextToParamValue(text, value); });
}

bool CParamValueToTextWithOffThreshold::ReadTypedText(const char* text, const char* unit, double& value,
                                                      Core::CCharString& reason) const {
  return ReadOffTextOr(offText_, threshold_, text, value,
                       [&] { return CParamValueToText::ReadTypedText(text, unit, value, reason); });
}

IParamValueToText* CParamValueToTextWithOffThreshold::Clone() const {
  return new CParamValueToTextWithOffThreshold(*this);
}

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double ceiling, const char* valueFormat,
                                                                 const char* offText, bool useUnitPrefix,
                                                                 const char* content)
    : CParamValueToText(valueFormat, useUnitPrefix, content), offText_(offText), ceiling_(ceiling) {}

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other)
    : IParamValueToText(), CParamValueToText(other), offText_(other.offText_), ceiling_(other.ceiling_) {}

void CParamValueToTextWithOffCeiling::ParamValueToText(double value, char*& text) const {
  if (value < ceiling_) {
    CParamValueToText::ParamValueToText(value, text);
  } else {
    text = offText_.Copy();
  }
}

bool CParamValueToTextWithOffCeiling::TextToParamValue(const char* text, double& value) const {
  return ReadOffTextOr(offText_, ceiling_, text, value,
                       [&] { return CParamValueToText::TextToParamValue(text, value); });
}

bool CParamValueToTextWithOffCeiling::ReadTypedText(const char* text, const char* unit, double& value,
                                                    Core::CCharString& reason) const {
  return ReadOffTextOr(offText_, ceiling_, text, value,
                       [&] { return CParamValueToText::ReadTypedText(text, unit, value, reason); });
}

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const {
  return new CParamValueToTextWithOffCeiling(*this);
}

}  // namespace Omber::DataModel::Objects
