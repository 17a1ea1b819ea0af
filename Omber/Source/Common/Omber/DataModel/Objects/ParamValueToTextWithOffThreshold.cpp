#include <Omber/DataModel/Objects/ParamValueToTextWithOffThreshold.h>

#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::DataModel::Objects {

namespace CharUtils = CoreUtilities::CharUtils;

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
  if (offText_ == CharUtils::NonNullString(text)) {
    value = threshold_;
    return true;
  }
  return CParamValueToText::TextToParamValue(text, value);
}

bool CParamValueToTextWithOffThreshold::ReadTypedText(const char* text, const char* unit, double& value,
                                                      Core::CCharString& reason) const {
  if (offText_ == CharUtils::NonNullString(text)) {
    value = threshold_;
    return true;
  }
  return CParamValueToText::ReadTypedText(text, unit, value, reason);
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
  if (offText_ == CharUtils::NonNullString(text)) {
    value = ceiling_;
    return true;
  }
  return CParamValueToText::TextToParamValue(text, value);
}

bool CParamValueToTextWithOffCeiling::ReadTypedText(const char* text, const char* unit, double& value,
                                                    Core::CCharString& reason) const {
  if (offText_ == CharUtils::NonNullString(text)) {
    value = ceiling_;
    return true;
  }
  return CParamValueToText::ReadTypedText(text, unit, value, reason);
}

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const {
  return new CParamValueToTextWithOffCeiling(*this);
}

}  // namespace Omber::DataModel::Objects
