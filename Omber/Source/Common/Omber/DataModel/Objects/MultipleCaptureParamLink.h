#pragma once
// Parameters combined into parameters: on every change of a source, one
// value is computed from all sources and written into every destination
// (not into the source that changed).
//
// The value: x = the combination function (MultiLinkFunctions, Max by
// default) over the sources' values in the order they were added, each
// normalized in its own range when the link is normalized; y = the response
// curve at x (identity by default); normalized, y is limited to 0..1; reversed,
// y becomes 1 - y. A normalized link writes y mapped into each destination's
// range, another writes y itself (the destination clamps it).
//
// Trigger bounds (off by default, inclusive, normalized like the values): a
// change of a source whose value lies outside an enabled bound writes
// nothing. A full recomputation (enabling, adding a destination, a setter)
// leaves alone the destinations whose own value lies within the bounds.
//
// The setters of the combination, the curve, normalization and reverse
// rewrite the destinations at once when the link is enabled, not paused and
// not modify-only; the trigger setters only store.
//
// Thread safety and gestures: as TMultipleCaptureObjectLink. Real-time
// safety: an update neither allocates nor locks (the destinations' listeners
// may).

#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/MultipleCaptureObjectLink.h>
#include <Omber/DataModel/Objects/MultiLinkFunctions.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>
#include <Omber/DataModel/Reverse.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

class CMultipleCaptureParamLink
    : public TMultipleCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                        TICaptureObject<double, IConstParamInfo>>,
      public virtual IReverse {
 public:
  using TSource = TIConstCaptureObject<double, IConstParamInfo>;
  using TDestination = TICaptureObject<double, IConstParamInfo>;

  CMultipleCaptureParamLink();
  ~CMultipleCaptureParamLink() override;

  // The combination; null makes updates write nothing.
  void SetComputeFunction(MultiLinkFunctions::TComputeFunction function);
  // The direct function of the named response curve, not owned.
  void SetValueCurve(EParamValueCurve curve);
  // Any function as the response curve; with kOwned the link deletes it.
  void SetValueCurveFunction(const Math::IFunction& function, Core::EOwnership ownership);
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return normalized_; }

  // IReverse: the reverse-changed event is notified after each change.
  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return reverse_; }
  Core::IEventProvider& GetReverseChangedEvent() override { return reverseChangedEvent_; }

  void SetInputTriggerMin(double minimum) { triggerMin_ = minimum; }
  void SetInputTriggerMax(double maximum) { triggerMax_ = maximum; }
  void EnableInputTriggerMin(bool enable) { triggerMinEnabled_ = enable; }
  void EnableInputTriggerMax(bool enable) { triggerMaxEnabled_ = enable; }
  // Whether the object's value (normalized in its range when the link is
  // normalized) lies within the enabled bounds; true for null.
  bool IsTriggerOk(const TSource* source) const;

  // The value the destinations receive (before a normalized link maps it
  // into each destination's range). Without a combination function the
  // combination counts as 0; updates write nothing then.
  double ComputeValue() const;

 protected:
  void OnValueChanged(TSource* source) override;

 private:
  class CSourceValues;

  Core::TOwnership<const Math::IFunction> curve_;
  bool reverse_ = false;
  MultiLinkFunctions::TComputeFunction compute_ = &MultiLinkFunctions::Max;
  Core::CEventProvider reverseChangedEvent_;
  bool normalized_ = false;
  double triggerMin_ = 0.0;
  double triggerMax_ = 0.0;
  bool triggerMinEnabled_ = false;
  bool triggerMaxEnabled_ = false;
};

}  // namespace Omber::DataModel::Objects
