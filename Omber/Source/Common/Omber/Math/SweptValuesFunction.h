#pragma once
// Swept values: the recent history of a value, read back as a curve of the time offset.
//
// CSweptValues keeps (time, value) points in a ring whose capacity is a power of two (a slot is
// found with one AND); a full ring overwrites its oldest point. f(x) is the value x seconds before
// the newest point (x <= 0), interpolated linearly between the two stored points around it; at
// x >= 0 the newest value; before the oldest point, or with fewer than two points, the default
// value. The capture objects push a sample on each timer tick and publish the object as a curve
// whose x axis runs from minus the window length to 0.
//
// Life cycle: built (no capacity; evaluates to the default) -> Init(count) -> pushes fill the ring
// -> Init again empties and resizes; Clear releases everything. A push before Init or after Clear
// is refused.
//
// Stored form: "version" (1), "values" (valueCount, value0 ...: one double per slot, in slot
// order), "times" (timeCount, time0 ...), "currentIndex", "mask", "pointsCount" (int), "duration",
// "pointsPerSecond", "defaultValue" (double). A stored history is accepted only when it is
// consistent (sizes and mask agree on a power of two of at least 2, the indices and counts lie in
// range, the times of the points increase); otherwise it is discarded: no point, no capacity,
// default 0.0, and the result is the stream's IsIncremental.
//
// Threads: no locking; the owner serialises pushes, Init and evaluation. PushValue and f are
// real-time safe (no allocation); Init, Clear and the stream operations allocate.

#include <Omber/Core/DynamicVector.h>
#include <Omber/Math/Function.h>

namespace Omber::Math {

namespace SweptDetail {

// The capacity that Init gives for `count`: count itself when it is a power of two of at least 2,
// else the smallest power of two above it (0 and negative counts give 1); at most 2^30.
int CapacityFor(int count);

// Empties a growable array and gives its storage back.
template <class T>
void ReleaseStorage(Core::TDynamicVector<T>& vector) {
  vector.SetGrowthStep(0);
  vector.SetCount(0, true);
  vector.SetGrowthStep(1);
}

// Where an offset lies in a ring history (times indexed by slot; indices are plain integers and a
// slot is index AND mask).
struct SLocation {
  enum EKind { kDefault, kNewest, kInterpolate } kind = kDefault;
  int slot = 0;      // kNewest: the newest slot; kInterpolate: the earlier of the two points
  int nextSlot = 0;  // kInterpolate: the later point
  double frac = 0.0;
};

// Finds the stored points that enclose newest time + x, starting from an index estimated with
// pointsPerSecond and walking a few slots from there.
SLocation Locate(double const* times, int currentIndex, int mask, int pointsCount, double pointsPerSecond,
                 double x);

// True when the ring fields describe a usable history over arrays of `valuesCount` and
// `timesCount` slots.
bool IsConsistent(double const* times, int valuesCount, int timesCount, int currentIndex, int mask,
                  int pointsCount);

// The newest point's slot.
inline int NewestSlot(int currentIndex, int mask) {
  return currentIndex & mask;
}
// The oldest valid point's slot.
inline int OldestSlot(int currentIndex, int mask, int pointsCount) {
  return (currentIndex - pointsCount + 1) & mask;
}

}  // namespace SweptDetail

class CSweptValues : public virtual IFunction {
 public:
  CSweptValues();
  CSweptValues(CSweptValues const& other) = default;
  CSweptValues& operator=(CSweptValues const&) = delete;
  ~CSweptValues() override = default;

  // Empties the history and sizes the ring to CapacityFor(count); every value becomes 0.0. The
  // default, the duration and the points per second are kept.
  void Init(int count);
  // Releases the history's storage: no point and no capacity; Init must come before the next push.
  void Clear();
  // The window length in seconds, kept and stored for the users; evaluation does not read it.
  void SetDuration(double seconds) { duration_ = seconds; }
  double GetDuration() const { return duration_; }
  void SetDefaultValue(double value) { defaultValue_ = value; }
  double GetDefaultValue() const { return defaultValue_; }

  // Appends a point, overwriting the oldest when the ring is full. Refused (false, nothing changes)
  // before Init or after Clear, for a time that is not finite, and for a time not strictly later
  // than the newest point's.
  bool PushValue(double time, double value);
  // Shifts every stored time so that the newest point's time becomes `time` (offsets unchanged);
  // with no point it does nothing.
  void ResetCurrentTime(double time);

  int GetCapacity() const { return values_.GetCount(); }
  int GetPointsCount() const { return pointsCount_; }
  int GetCurrentIndex() const { return currentIndex_; }
  double GetPointsPerSecond() const { return pointsPerSecond_; }

  double f(double x) const override;
  IFunction* Clone() const override { return new CSweptValues(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  double defaultValue_;
  Core::TDynamicVector<double> values_;
  Core::TDynamicVector<double> times_;
  int currentIndex_;
  int mask_;
  int pointsCount_;
  double duration_;
  double pointsPerSecond_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CSweptValues);
