#pragma once
// Swept curves: the recent history of a curve, read back as a surface of the time offset and the
// curve's own variable.
//
// CSweptCurvesFunction keeps (time, curve) points in a ring whose capacity is a power of two, like
// CSweptValues (SweptValuesFunction.h): f(x, y) is the curve recorded x seconds before the newest
// point, evaluated at y, interpolated linearly in time between the two enclosing curves; at x >= 0
// the newest curve at y; before the oldest point, or with fewer than two points, the default curve
// at y (a constant 0 curve when the object is built).
//
// Ownership: every stored curve and the default curve are the object's own clones; the caller
// keeps the curves it passes. A copy (and Clone) clones them all.
//
// Stored form: as CSweptValues, except that each "values" item and "defaultValue" are typed
// objects (an empty slot as a null object). A stored history is accepted only when it is
// consistent (as CSweptValues, and every point inside the recorded span has a curve); otherwise it
// is discarded: no point, no capacity, a constant 0 default curve, and the result is the stream's
// IsIncremental.
//
// Threads: no locking; the owner serialises pushes, Init and evaluation. f is real-time safe when
// the stored curves are; PushCurve allocates one clone and frees the overwritten curve; Init, Clear
// and the stream operations allocate and free.

#include <Omber/Core/DynamicVector.h>
#include <Omber/Math/Function.h>

namespace Omber::Math {

class CSweptCurvesFunction : public virtual IBinaryFunction {
 public:
  CSweptCurvesFunction();
  CSweptCurvesFunction(CSweptCurvesFunction const& other);
  CSweptCurvesFunction& operator=(CSweptCurvesFunction const&) = delete;
  ~CSweptCurvesFunction() override;

  // Deletes the stored curves, empties the history and sizes the ring to the capacity that
  // CSweptValues::Init gives; the default curve, the duration and the points per second are kept.
  void Init(int count);
  // Deletes the stored curves and releases the history's storage; Init must come before the next
  // push.
  void Clear();
  void SetDuration(double seconds) { duration_ = seconds; }
  double GetDuration() const { return duration_; }
  // Keeps a clone of `curve` as the default curve and deletes the previous one.
  void SetDefaultValue(IFunction const& curve);
  IFunction const& GetDefaultValue() const { return *defaultValue_; }

  // Appends a point holding a clone of `curve`, deleting the curve of the slot it overwrites.
  // Refused (false, nothing changes) before Init or after Clear, for a time that is not finite, and
  // for a time not strictly later than the newest point's.
  bool PushCurve(double time, IFunction const& curve);
  // Shifts every stored time so that the newest point's time becomes `time`; with no point it does
  // nothing.
  void ResetCurrentTime(double time);

  int GetCapacity() const { return values_.GetCount(); }
  int GetPointsCount() const { return pointsCount_; }
  double GetPointsPerSecond() const { return pointsPerSecond_; }

  double f(double x, double y) const override;
  IBinaryFunction* Clone() const override { return new CSweptCurvesFunction(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  void DeleteCurves();
  bool ReadCurves(Serialization::IReadDataStream const& stream);
  bool ReadDefaultCurve(Serialization::IReadDataStream const& stream);

  IFunction* defaultValue_;
  Core::TDynamicVector<IFunction*> values_;
  Core::TDynamicVector<double> times_;
  int currentIndex_;
  int mask_;
  int pointsCount_;
  double duration_;
  double pointsPerSecond_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CSweptCurvesFunction);
