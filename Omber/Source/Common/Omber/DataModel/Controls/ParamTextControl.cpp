/*
 * Turns typed text into a value on the connected parameter and passes the start and end of an edit
 * on to it. Two pointers to the same parameter are kept in step: the writable one here and the
 * read-only one in the base class, whose listeners rewrite the text when the parameter changes.
 */
#include <Omber/DataModel/Controls/ParamTextControl.h>

#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/Objects/CaptureParam.h>

namespace Omber::DataModel::Controls {

CParamTextControl::CParamTextControl(ICaptureParam* param) : CBaseParamTextViewer(param), param_(param) {}

void CParamTextControl::ConnectTo(ICaptureParam& param) {
  param_ = &param;
  ConnectConstParam(&param);
}

void CParamTextControl::Disconnect() {
  CBaseParamTextViewer::Disconnect();
  param_ = nullptr;
}

void CParamTextControl::BeginCapture() {
  if (param_ != nullptr) param_->BeginCapture();
}

void CParamTextControl::EndCapture() {
  if (param_ != nullptr) param_->EndCapture();
}

void CParamTextControl::SetValue(const char* text) {
  text_ = text;
  double value = 0.0;
  Core::CCharString reason;
  const bool read =
      param_ != nullptr && (readsTypedValues_ ? Objects::ParamValueTextUtils::ReadValueWithUnit(
                                                    builder_, nullptr, text_.GetChar(), value, &reason)
                                              : builder_.TextToParamValue(text_.GetChar(), value));
  // A typed value that is refused is said, so that the text the control puts
  // back in its place is not the only sign of it.
  if (!read && param_ != nullptr && readsTypedValues_)
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning, "Value not set for '%s': %s",
                                 param_->GetInfo().GetName(), reason.GetChar());
  if (read) {
    const Objects::IConstParamInfo& info = param_->GetInfo();
    // Out-of-range input is limited, not refused: with a range of 0 to 10, a typed 12 is set as
    // 10.
    param_->SetValue(Objects::CCaptureParam::ClampToRange(value, info.GetMin(), info.GetMax()));
  }
  // Notified even when nothing could be read. Update then notifies again only if the parameter's
  // text still differs from text_; without a parameter it does nothing and the typed text stays.
  valueChangedEvent_.Notify();
  Update();
}

}  // namespace Omber::DataModel::Controls
