#pragma once
// Curves combined into curves: on every change of a source, the combining
// function (an aggregate of functions, the sum by default) is filled with a
// clone of each source's curve, in the order the sources were added, and
// written into every destination other than the source that changed; each
// destination keeps its own copy. The clones are dropped afterwards.
//
// SetComputeFunction keeps an empty clone of the given aggregate (its kind:
// sum, difference, product, division...) and rewrites the destinations at
// once when the link is enabled, not paused and not modify-only.
//
// Thread safety and gestures: as TMultipleCaptureObjectLink. Real-time
// safety: an update clones every source curve and allocates.

#include <Omber/DataModel/MultipleCaptureObjectLink.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/Math/FunctionsAggregate.h>

#include <memory>

namespace Omber::DataModel::Objects {

class CMultipleCaptureCurveLink
    : public TMultipleCaptureObjectLink<TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>,
                                        TICaptureObject<const Math::IFunction&, IConstCurveInfo>> {
 public:
  using TSource = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
  using TDestination = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
  using TAggregate = Math::TNFunctionsAggregate<Math::IFunction>;

  CMultipleCaptureCurveLink();
  ~CMultipleCaptureCurveLink() override;

  // Keeps a clone of the aggregate emptied of its functions (the given one
  // stays the caller's).
  void SetComputeFunction(const TAggregate& function);
  // The combining function: empty between updates, or holding the sources'
  // curves after UpdateFunction.
  const TAggregate& GetComputeFunction() const { return *combining_; }

  // Fills the combining function with a clone of every source's current
  // curve (the argument plays no part) and writes nothing: the combining
  // function then computes the combination of the sources until the next
  // update empties it.
  void UpdateFunction(TSource* source);

 protected:
  void OnValueChanged(TSource* source) override;

 private:
  void FillFromSources();

  std::unique_ptr<TAggregate> combining_;
};

}  // namespace Omber::DataModel::Objects
