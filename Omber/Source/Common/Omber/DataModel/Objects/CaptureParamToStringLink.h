#pragma once
// A string that shows a parameter as text: each change of the source
// parameter is written through the link's own data-to-text converter into
// the destination string.
//
// The converter starts with the value format "%.1f", no unit prefix and the
// content "{text_value} {unit}"; the owner configures it through
// GetTextConverter(), and a change of its settings rewrites the destination
// at once while the link is active (not in modify-only mode). Its parameter
// info follows the current source (a default real parameter without one); a
// change of the source's info updates the converter but rewrites the
// destination only at the next value or format change.
//
// Thread safety: none; the thread of the source's events (CaptureObjectLink.h).
// Life cycle: deleted or disconnected before its parameter and string.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/ParamDataToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureParamToStringLink
    : public TBaseCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                    TICaptureObject<const char*, IConstStringInfo>> {
 public:
  using ParamSource = TIConstCaptureObject<double, IConstParamInfo>;
  using StringDestination = TICaptureObject<const char*, IConstStringInfo>;

  // Either may be null; the link starts disabled.
  CCaptureParamToStringLink(ParamSource* source, StringDestination* destination);
  ~CCaptureParamToStringLink() override;

  CParamDataToText& GetTextConverter() { return converter_; }
  const CParamDataToText& GetTextConverter() const { return converter_; }

 protected:
  void OnValueChanged() override;
  void OnDisconnectFrom() override;
  void OnSetFrom() override;

 private:
  void OnFormatChanged();
  void OnParamInfoChanged();

  CParamDataToText converter_;
  Core::TCommand<CCaptureParamToStringLink> formatCommand_;
  Core::TCommand<CCaptureParamToStringLink> sourceInfoCommand_;
  // Set while the converter takes the source's info: its modified event then
  // announces no change of format.
  bool takingInfo_ = false;
};

}  // namespace Omber::DataModel::Objects
