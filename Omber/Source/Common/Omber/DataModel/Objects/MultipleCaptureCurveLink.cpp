#include <Omber/DataModel/Objects/MultipleCaptureCurveLink.h>

#include <Omber/Math/FunctionsOperation.h>

namespace Omber::DataModel::Objects {

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : combining_(std::make_unique<Math::CFunctionsSum>(0, Core::kOwned)) {}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() = default;

void CMultipleCaptureCurveLink::SetComputeFunction(const TAggregate& function) {
  // Clone before letting the current one go: the two may be the same object.
  std::unique_ptr<TAggregate> clone(function.CloneFunctionsAggregate());
  clone->SetCount(0);
  clone->SetOwnership(Core::kOwned);
  combining_ = std::move(clone);
  Reapply();
}

void CMultipleCaptureCurveLink::UpdateFunction(TSource* /*source*/) {
  FillFromSources();
}

void CMultipleCaptureCurveLink::FillFromSources() {
  const int count = static_cast<int>(GetSourceCount());
  combining_->SetCount(count);
  for (int i = 0; i < count; ++i)
    combining_->SetFunctionAt(i, GetSourceAt(static_cast<std::size_t>(i))->GetValue().Clone());
}

void CMultipleCaptureCurveLink::OnValueChanged(TSource* source) {
  FillFromSources();
  // By index: a destination's listener may add objects to the link.
  for (std::size_t i = 0; i < GetDestinationCount(); ++i) {
    TDestination* destination = GetDestinationAt(i);
    if (!IsSame(destination, source)) destination->SetValue(*combining_);
  }
  combining_->SetCount(0);
}

}  // namespace Omber::DataModel::Objects
