#pragma once
// CParamDataToText writes a parameter together with its description: its
// content template may name, besides "{value}", the text of the parameter's
// own builder ("{text_value}"), its "{unit}", "{name}", "{comment}" and the
// value texts of its "{min}", "{max}" and "{default}". It holds its own copy
// of the parameter info, which viewers, controls and links refresh with
// SetParamInfo whenever the parameter's info changes; copies and clones keep
// a copy of it.
//
// Thread safety: no lock; one thread at a time. The formatting operations
// are const and keep no state. Real-time safety: none (they allocate).

#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>

namespace Omber::DataModel::Objects {

class CParamDataToText : public CParamValueToText {
 public:
  // Holds a blank real parameter info (range and default 0, no texts).
  CParamDataToText(const char* valueFormat, bool useUnitPrefix, const char* content);
  // Copies the settings and the held parameter info.
  CParamDataToText(const CParamDataToText& other);
  ~CParamDataToText() override = default;

  void ParamValueToText(double value, char*& text) const override;
  // The held info's builder first; when it fails, the plain reading of the
  // held info's type. Unit prefixes of this object play no part.
  bool TextToParamValue(const char* text, double& value) const override;
  // A typed value: the held info's builder with the info's unit (`unit` is
  // not used; ParamValueTextUtils::ReadValueWithUnit); when it fails, the
  // plain reading of the held info's type, except for a real number.
  bool ReadTypedText(const char* text, const char* unit, double& value,
                     Core::CCharString& reason) const override;
  IParamValueToText* Clone() const override;

  // Copies the info (cloning its builder and mapper) and notifies the
  // modified event.
  void SetParamInfo(const IConstParamInfo& info);
  const IConstParamInfo& GetParamInfo() const { return paramInfo_; }

 private:
  CParamInfo paramInfo_;
};

}  // namespace Omber::DataModel::Objects
