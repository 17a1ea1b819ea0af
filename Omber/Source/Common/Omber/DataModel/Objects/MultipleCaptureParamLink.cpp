/*
 * Computes one value from the link's sources and writes it into the destinations. ComputeValue
 * hands a CSourceValues iterator to the combination function, passes the result through the
 * response curve, then limits and reverses it; OnValueChanged decides whether to write and to
 * whom. Setters store their setting first and call Reapply afterwards, so the rewrite already uses
 * the new setting. A null source stands for a full recomputation, which changes how the trigger
 * bounds are applied.
 */
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>

#include <Omber/Math/FunctionsLibrary.h>

namespace Omber::DataModel::Objects {

namespace {

double NormalizeInRange(double value, const IConstParamInfo& info) {
  return Math::FunctionsLibrary::Normalize(value, info.GetMin(), info.GetMax());
}

}  // namespace

// Walks the link's sources as values, normalized or not. Item() points at a
// cell the iterator refreshes at every step, so nothing is allocated.
class CMultipleCaptureParamLink::CSourceValues : public virtual MultiLinkFunctions::TValueIterator {
 public:
  // First must run before Item is read: until then the cell holds 0 and not the first source's
  // value.
  explicit CSourceValues(const CMultipleCaptureParamLink& link) : link_(link) {}

  bool IsNull() const override { return index_ >= link_.GetSourceCount(); }
  void Null() override { index_ = link_.GetSourceCount(); }
  void First() override {
    index_ = 0;
    Load();
  }
  void Next() override {
    // Stops the index at the end, so further calls of Next stay there.
    if (!IsNull()) ++index_;
    Load();
  }
  const Core::TIConstValue<double>* Item() const override { return IsNull() ? nullptr : &cell_; }

 private:
  class CCell : public virtual Core::TIConstValue<double> {
   public:
    double GetValue() const override { return value; }
    // Never notified: the cell only carries a value for the length of a step.
    Core::IEventProvider& GetValueChangedEvent() override { return event_; }
    double value = 0.0;

   private:
    Core::CEventProvider event_;
  };

  void Load() {
    if (IsNull()) return;
    const TSource* source = link_.GetSourceAt(index_);
    cell_.value =
        link_.normalized_ ? NormalizeInRange(source->GetValue(), source->GetInfo()) : source->GetValue();
  }

  const CMultipleCaptureParamLink& link_;
  std::size_t index_ = 0;
  CCell cell_;
};

CMultipleCaptureParamLink::CMultipleCaptureParamLink() {
  // ComputeValue uses curve_ without a null test, so a curve has to be set from the start.
  SetValueCurve(kParamValueCurveLinear);
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

void CMultipleCaptureParamLink::SetComputeFunction(MultiLinkFunctions::TComputeFunction function) {
  compute_ = function;
  Reapply();
}

void CMultipleCaptureParamLink::SetValueCurve(EParamValueCurve curve) {
  const Math::IFunction* direct = nullptr;
  const Math::IFunction* inverse = nullptr;
  EParamValueCurveUtils::GetFunctions(curve, direct, inverse);
  curve_.Reset(direct, Core::kNotOwned);
  Reapply();
}

void CMultipleCaptureParamLink::SetValueCurveFunction(const Math::IFunction& function,
                                                      Core::EOwnership ownership) {
  curve_.Reset(&function, ownership);
  Reapply();
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized) {
  if (normalized == normalized_) return;
  normalized_ = normalized;
  Reapply();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse) {
  if (reverse == reverse_) return;
  reverse_ = reverse;
  // The destinations are brought up to date before the listeners hear of the change.
  Reapply();
  reverseChangedEvent_.Notify();
}

bool CMultipleCaptureParamLink::IsTriggerOk(const TSource* source) const {
  if (source == nullptr) return true;
  double value = source->GetValue();
  if (normalized_) value = NormalizeInRange(value, source->GetInfo());
  if (triggerMinEnabled_ && value < triggerMin_) return false;
  if (triggerMaxEnabled_ && value > triggerMax_) return false;
  return true;
}

double CMultipleCaptureParamLink::ComputeValue() const {
  CSourceValues values(*this);
  // A missing combination function still goes through the curve, so the result is the curve at 0,
  // not plain 0.
  double y = curve_->f(compute_ != nullptr ? compute_(values) : 0.0);
  // Limiting comes before reversing, which keeps the result in 0..1: 1.3 becomes 1, then 0 when
  // reversed. A link that is not normalized has no limit, so 5 reversed gives -4.
  if (normalized_) {
    if (y < 0.0) y = 0.0;
    if (y > 1.0) y = 1.0;
  }
  return reverse_ ? 1.0 - y : y;
}

void CMultipleCaptureParamLink::OnValueChanged(TSource* source) {
  if (source != nullptr && !IsTriggerOk(source)) return;
  if (GetSourceCount() == 0 || compute_ == nullptr) return;
  // Computed once before any write, so destinations get the same y even if a write changes one of
  // the sources.
  const double y = ComputeValue();
  const bool triggerBounds = triggerMinEnabled_ || triggerMaxEnabled_;
  // By index: a destination's listener may add objects to the link.
  for (std::size_t i = 0; i < GetDestinationCount(); ++i) {
    TDestination* destination = GetDestinationAt(i);
    // After a source change only that source is skipped. In a full recomputation the destination's
    // own value is tested instead, and only when a bound is enabled; otherwise IsTriggerOk would
    // be true for all of them and nothing would be written.
    if (source != nullptr) {
      if (IsSame(destination, source)) continue;
    } else if (triggerBounds && IsTriggerOk(destination)) {
      continue;
    }
    if (normalized_) {
      const IConstParamInfo& info = destination->GetInfo();
      destination->SetValue(Math::FunctionsLibrary::DeNormalize(y, info.GetMin(), info.GetMax()));
    } else {
      destination->SetValue(y);
    }
  }
}

}  // namespace Omber::DataModel::Objects
