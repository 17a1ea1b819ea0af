#pragma once
// Observable curves and surfaces: capture objects whose value is a function
// of one variable (a curve) or two (a surface), described by a curve or
// surface info.
//
// SetValue always stores the object's own clone, and counts as a change
// whenever the function passed is not the very object stored. Only the
// constructor may adopt a function itself: with kOwned the object deletes
// it, with kNotOwned the caller keeps it alive until the first SetValue
// replaces it.
//
// Thread safety: no lock; one thread. Real-time safety: SetValue allocates.

#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureCurve : public virtual TCaptureObject<IConstCurveInfo, CCurveInfo, Core::CEventProvider> {
 public:
  // Holds the function itself (null: an owned identity curve).
  explicit CCaptureCurve(const Math::IFunction* function = nullptr,
                         Core::EOwnership ownership = Core::kOwned);
  // Holds its own clone.
  CCaptureCurve(const CCaptureCurve& other);
  CCaptureCurve& operator=(const CCaptureCurve&) = delete;
  ~CCaptureCurve() override = default;
};

class CCaptureSurface : public virtual TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Core::CEventProvider> {
 public:
  // Holds the function itself (null: a clone of the info's default surface).
  explicit CCaptureSurface(const Math::IBinaryFunction* function = nullptr,
                           Core::EOwnership ownership = Core::kOwned);
  CCaptureSurface(const CCaptureSurface& other);
  CCaptureSurface& operator=(const CCaptureSurface&) = delete;
  ~CCaptureSurface() override = default;
};

}  // namespace Omber::DataModel::Objects
