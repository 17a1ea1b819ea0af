/*
 * Formats the source parameter's value into the destination string. Value events and format
 * changes both end in OnValueChanged, which writes the text; info changes end in
 * OnParamInfoChanged, which only prepares the converter for the next write.
 */
#include <Omber/DataModel/Objects/CaptureParamToStringLink.h>

#include <memory>

namespace Omber::DataModel::Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(ParamSource* source, StringDestination* destination)
    : TBaseCaptureObjectLink(source, destination),
      converter_("%.1f", false, "{text_value} {unit}"),
      formatCommand_(this, &CCaptureParamToStringLink::OnFormatChanged),
      sourceInfoCommand_(this, &CCaptureParamToStringLink::OnParamInfoChanged) {
  converter_.GetModifiedEvent().AddListener(formatCommand_);
  if (GetFrom() != nullptr) GetFrom()->GetInfo().GetInfoChangedEvent().AddListener(sourceInfoCommand_);
  // Called directly because the source sends no event for the info it already has; with a null
  // source this sets the default real parameter.
  OnParamInfoChanged();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink() {
  converter_.GetModifiedEvent().RemoveListener(formatCommand_);
  if (GetFrom() != nullptr) GetFrom()->GetInfo().GetInfoChangedEvent().RemoveListener(sourceInfoCommand_);
}

void CCaptureParamToStringLink::OnValueChanged() {
  ParamSource* source = GetFrom();
  StringDestination* destination = GetTo();
  if (source == nullptr || destination == nullptr) return;
  char* text = nullptr;
  converter_.ParamValueToText(source->GetValue(), text);
  // The converter hands over an array that is freed on return, so the destination must keep its
  // own copy of the text.
  const std::unique_ptr<char[]> owned(text);
  destination->SetValue(owned.get());
}

void CCaptureParamToStringLink::OnDisconnectFrom() {
  if (GetFrom() != nullptr) GetFrom()->GetInfo().GetInfoChangedEvent().RemoveListener(sourceInfoCommand_);
  OnParamInfoChanged();
}

void CCaptureParamToStringLink::OnSetFrom() {
  if (GetFrom() != nullptr) GetFrom()->GetInfo().GetInfoChangedEvent().AddListener(sourceInfoCommand_);
  OnParamInfoChanged();
}

// The converter's event reaches this method directly, not through the base link, so the link's
// state has to be checked here.
void CCaptureParamToStringLink::OnFormatChanged() {
  // A disabled or paused link writes nothing, whatever changed.
  if (takingInfo_ || IsModifyOnly() || !IsActive()) return;
  OnValueChanged();
}

void CCaptureParamToStringLink::OnParamInfoChanged() {
  takingInfo_ = true;
  if (GetFrom() != nullptr)
    converter_.SetParamInfo(GetFrom()->GetInfo());
  else
    converter_.SetParamInfo(CParamInfo(kParamTypeReal));
  takingInfo_ = false;
}

}  // namespace Omber::DataModel::Objects
