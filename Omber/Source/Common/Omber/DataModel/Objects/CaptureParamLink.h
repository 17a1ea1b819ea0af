#pragma once
// A parameter that follows another through a mapping: an optional response
// curve, an optional mirror of the range (reverse), an optional passage
// through both parameters' ranges (normalized), and either absolute copying
// or relative moves (diff mode).
//
// ConvertValue(x), with f the response curve, [sMin, sMax] the source's range
// and [dMin, dMax] the destination's (read at every call):
//   normalized:     y = f(Normalize(x, sMin, sMax)), 1 - y when reversed,
//                   then DeNormalize(y, dMin, dMax)
//   not normalized: y = f(x), mirrored as dMax - y + dMin when reversed
// No clamping happens here; the destination clamps to its own range.
// In diff mode the destination moves by the change of the mapped source:
// ConvertValue(new) - ConvertValue(last) is added to its current value,
// limited to its range.
//
// The setters (reverse, normalized, diff mode off, curve) re-apply the
// mapping at once while the link is active and not modify-only; a disabled
// or paused link writes nothing. A change of the destination's info (range,
// type) re-applies the mapping too.
//
// Thread safety: none; the thread of the source's events (CaptureObjectLink.h).
// Life cycle: deleted or disconnected before its parameters.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/CaptureObjectLink.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>
#include <Omber/DataModel/Reverse.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

class CCaptureParamLink : public TCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                                    TICaptureObject<double, IConstParamInfo>>,
                          public virtual IReverse {
 public:
  using ParamSource = TIConstCaptureObject<double, IConstParamInfo>;
  using ParamDestination = TICaptureObject<double, IConstParamInfo>;

  // Either may be null; the link starts disabled, with the identity curve.
  // A destination given here is followed for info changes like one given to
  // SetTo.
  CCaptureParamLink(ParamSource* source, ParamDestination* destination);
  ~CCaptureParamLink() override;

  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return reverse_; }
  Core::IEventProvider& GetReverseChangedEvent() override { return reverseChangedEvent_; }

  // Switching diff mode off writes the absolute mapping; switching it on
  // writes nothing.
  void SetDiffMode(bool diffMode);
  bool IsDiffMode() const { return diffMode_; }
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return normalized_; }

  // The direct function of a named response curve, not owned.
  void SetValueCurve(EParamValueCurve curve);
  // Any function; with kOwned the link deletes it when it is replaced or the
  // link dies. The previous function is deleted first when the link owned it
  // and it is not the new one.
  void SetValueCurveFunction(const Math::IFunction& function, Core::EOwnership ownership);
  const Math::IFunction& GetValueCurveFunction() const { return *curve_.pointer; }

  // The mapping above; a missing end reads as the range 0 to 0.
  double ConvertValue(double x) const;

 protected:
  void OnValueChanged() override;
  void OnEnabled() override;
  void OnDisconnectTo() override;
  void OnSetTo() override;

 private:
  void OnDestInfoChanged();
  // Writes the mapping after a setting changed: only while active, and never
  // in modify-only mode.
  void _ReApply();

  Core::TOwnership<const Math::IFunction> curve_;
  bool reverse_ = false;
  Core::CEventProvider reverseChangedEvent_;
  bool normalized_ = false;
  bool diffMode_ = false;
  double lastSourceValue_ = 0.0;
  Core::TCommand<CCaptureParamLink> destInfoCommand_;
};

}  // namespace Omber::DataModel::Objects
