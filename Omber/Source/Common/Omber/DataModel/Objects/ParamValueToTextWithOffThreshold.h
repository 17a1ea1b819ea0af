#pragma once
// Value-to-text builders that show one fixed off text at one end of a
// parameter's range: CParamValueToTextWithOffThreshold for every value at or
// below a threshold, CParamValueToTextWithOffCeiling for every value at or
// above a ceiling (and for NaN, which is not below it). Reading the off text
// back gives the threshold or the ceiling. Everything else works as in
// CParamValueToText. The off text and the bound are fixed at construction.
//
// Thread safety and real-time safety: as CParamValueToText.

#include <Omber/DataModel/Objects/ParamValueToText.h>

namespace Omber::DataModel::Objects {

class CParamValueToTextWithOffThreshold : public CParamValueToText {
 public:
  // A null off text is held as "".
  CParamValueToTextWithOffThreshold(double threshold, const char* valueFormat, const char* offText,
                                    bool useUnitPrefix, const char* content);
  CParamValueToTextWithOffThreshold(const CParamValueToTextWithOffThreshold& other);
  ~CParamValueToTextWithOffThreshold() override = default;

  // The bare off text for values <= threshold (no template, prefix or
  // rounding); otherwise the standard text (NaN included).
  void ParamValueToText(double value, char*& text) const override;
  // The off text itself (exactly; null reads as "") gives the threshold;
  // any other text is read as a number (TextToParamValue as the standard
  // builder reads it, ReadTypedText as a typed value).
  bool TextToParamValue(const char* text, double& value) const override;
  bool ReadTypedText(const char* text, const char* unit, double& value,
                     Core::CCharString& reason) const override;
  IParamValueToText* Clone() const override;

 private:
  Core::CCharString offText_;
  double threshold_;
};

class CParamValueToTextWithOffCeiling : public CParamValueToText {
 public:
  CParamValueToTextWithOffCeiling(double ceiling, const char* valueFormat, const char* offText,
                                  bool useUnitPrefix, const char* content);
  CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other);
  ~CParamValueToTextWithOffCeiling() override = default;

  // The standard text for values < ceiling; otherwise (NaN included) the
  // bare off text.
  void ParamValueToText(double value, char*& text) const override;
  // The off text gives the ceiling, as for the threshold above.
  bool TextToParamValue(const char* text, double& value) const override;
  bool ReadTypedText(const char* text, const char* unit, double& value,
                     Core::CCharString& reason) const override;
  IParamValueToText* Clone() const override;

 private:
  Core::CCharString offText_;
  double ceiling_;
};

}  // namespace Omber::DataModel::Objects
