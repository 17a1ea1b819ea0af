/*
 * Constructors that place a caller's function straight into the value cell, without the clone that
 * SetValue would make; copying is left to the base's copy constructor.
 */
#include <Omber/DataModel/Objects/CaptureCurve.h>

#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

namespace Omber::DataModel::Objects {

using CurveBase = TCaptureObject<IConstCurveInfo, CCurveInfo, Core::CEventProvider>;
using SurfaceBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Core::CEventProvider>;

CCaptureCurve::CCaptureCurve(const Math::IFunction* function, Core::EOwnership ownership)
    : CurveBase(nullptr) {
  auto& cell = _GetValueCell();
  if (function == nullptr) {
    cell.Adopt(Math::FunctionObjectsLibrary::Identity().Clone(), Core::kOwned, true);
  } else {
    // The comparison is evaluated before Adopt runs, so it still looks at what the cell held
    // before this function.
    cell.Adopt(function, ownership, !cell.ValueEquals(*function));
  }
}

CCaptureCurve::CCaptureCurve(const CCaptureCurve& other) : CurveBase(other) {}

CCaptureSurface::CCaptureSurface(const Math::IBinaryFunction* function, Core::EOwnership ownership)
    : SurfaceBase(nullptr) {
  // Null leaves the cell as the base constructor filled it, and ownership is then ignored.
  if (function == nullptr) return;
  auto& cell = _GetValueCell();
  cell.Adopt(function, ownership, !cell.ValueEquals(*function));
}

CCaptureSurface::CCaptureSurface(const CCaptureSurface& other) : SurfaceBase(other) {}

}  // namespace Omber::DataModel::Objects
