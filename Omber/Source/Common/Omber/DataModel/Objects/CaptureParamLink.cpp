/*
 * Drives a destination parameter from a source in one direction, writing the mapped source value
 * or, in diff mode, its change since the last update. Source changes and changed settings meet in
 * OnValueChanged, which also records the source value that the next difference and the modify-only
 * test start from. A separate listener on the destination's info is moved along with the
 * destination by the connect and disconnect hooks.
 */
#include <Omber/DataModel/Objects/CaptureParamLink.h>

#include <Omber/DataModel/CaptureObject.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionsLibrary.h>

#include <algorithm>

namespace Omber::DataModel::Objects {

CCaptureParamLink::CCaptureParamLink(ParamSource* source, ParamDestination* destination)
    : TCaptureObjectLink(source, destination),
      curve_(&Math::FunctionObjectsLibrary::Identity(), Core::kNotOwned),
      destInfoCommand_(this, &CCaptureParamLink::OnDestInfoChanged) {
  // The template connected the destination before this class's hooks
  // existed; without this listener a change of its range would not be
  // followed until the next SetTo.
  OnSetTo();
}

CCaptureParamLink::~CCaptureParamLink() {
  // Called here because the base destructor can no longer reach this override, and the listener
  // must go before its command member is destroyed.
  OnDisconnectTo();
}

void CCaptureParamLink::SetReverse(bool reverse) {
  if (reverse == reverse_) return;
  reverse_ = reverse;
  // In diff mode the source has usually not moved since the last update, so this adds a difference
  // of 0 and the new mapping shows only in later moves.
  _ReApply();
  reverseChangedEvent_.Notify();
}

void CCaptureParamLink::SetDiffMode(bool diffMode) {
  if (diffMode == diffMode_) return;
  diffMode_ = diffMode;
  if (!diffMode_) _ReApply();
}

void CCaptureParamLink::SetNormalized(bool normalized) {
  if (normalized == normalized_) return;
  normalized_ = normalized;
  _ReApply();
}

void CCaptureParamLink::SetValueCurve(EParamValueCurve curve) {
  const Math::IFunction* direct = nullptr;
  const Math::IFunction* inverse = nullptr;
  EParamValueCurveUtils::GetFunctions(curve, direct, inverse);
  // The inverse is dropped, as this link never maps from destination to source.
  SetValueCurveFunction(*direct, Core::kNotOwned);
}

void CCaptureParamLink::SetValueCurveFunction(const Math::IFunction& function, Core::EOwnership ownership) {
  curve_.Reset(&function, ownership);
  _ReApply();
}

double CCaptureParamLink::ConvertValue(double x) const {
  const ParamSource* source = GetFrom();
  const ParamDestination* destination = GetTo();
  const double sMin = source != nullptr ? source->GetInfo().GetMin() : 0.0;
  const double sMax = source != nullptr ? source->GetInfo().GetMax() : 0.0;
  const double dMin = destination != nullptr ? destination->GetInfo().GetMin() : 0.0;
  const double dMax = destination != nullptr ? destination->GetInfo().GetMax() : 0.0;
  if (normalized_) {
    double y = curve_->f(Math::FunctionsLibrary::Normalize(x, sMin, sMax));
    if (reverse_) y = 1.0 - y;
    return Math::FunctionsLibrary::DeNormalize(y, dMin, dMax);
  }
  const double y = curve_->f(x);
  // In a destination range of 1 to 5, a y of 2 is mirrored to 5 - 2 + 1 = 4.
  return reverse_ ? dMax - y + dMin : y;
}

void CCaptureParamLink::OnValueChanged() {
  ParamSource* source = GetFrom();
  if (source == nullptr) return;
  const double value = source->GetValue();
  ParamDestination* destination = GetTo();
  // The value is recorded even when nothing is written, so a destination set later does not
  // receive the moves made without it as one jump in diff mode.
  if ((IsModifyOnly() && ParamFloatEquals()(lastSourceValue_, value)) || destination == nullptr) {
    lastSourceValue_ = value;
    return;
  }
  if (diffMode_) {
    const double dMin = destination->GetInfo().GetMin();
    const double dMax = destination->GetInfo().GetMax();
    // Both conversions use the current ranges and curve, so a changed setting alone does not count
    // as a move.
    double target = ConvertValue(value) - ConvertValue(lastSourceValue_) + destination->GetValue();
    // Movement beyond a limit is lost, not saved up: at a maximum of 100, a mapped move of +10 and
    // then -10 ends at 90.
    target = std::max(std::min(target, dMax), dMin);
    destination->SetValue(target);
  } else {
    destination->SetValue(ConvertValue(value));
  }
  lastSourceValue_ = value;
}

void CCaptureParamLink::OnEnabled() {
  // Later differences are measured from here, leaving out what the source did before.
  if (GetFrom() != nullptr) lastSourceValue_ = GetFrom()->GetValue();
}

void CCaptureParamLink::OnDisconnectTo() {
  // Has to run while GetTo() still returns the old destination.
  if (GetTo() != nullptr) GetTo()->GetInfo().GetInfoChangedEvent().RemoveListener(destInfoCommand_);
}

void CCaptureParamLink::OnSetTo() {
  if (GetTo() != nullptr) GetTo()->GetInfo().GetInfoChangedEvent().AddListener(destInfoCommand_);
}

void CCaptureParamLink::OnDestInfoChanged() {
  if (!IsModifyOnly()) OnValueChangedEvent();
}

void CCaptureParamLink::_ReApply() {
  if (!IsModifyOnly() && IsActive()) OnValueChanged();
}

}  // namespace Omber::DataModel::Objects
