/*
 * Records timed numbers in a ring and reads them back by time offset, interpolating between
 * neighbours. It also holds the ring arithmetic in SweptDetail that the swept curves use:
 * CapacityFor sizes the ring, Locate turns an offset into slots and a fraction, and IsConsistent
 * checks a loaded ring. PushValue keeps the times strictly increasing and updates the rate that
 * Locate starts its search from. Locate indexes without bounds checks, so DeSerializeFrom must
 * pass its fields through IsConsistent before they are used.
 */
#include <Omber/Math/SweptValuesFunction.h>

#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/VectorSerializer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CSweptValues, Omber::Math::IFunction, "CSweptValues",
                              "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}");

namespace Omber::Math {

namespace SweptDetail {

// Gives the power of two that masking needs. Powers of two from 2 up are kept and other counts
// round up: 1 gives 2, 5 gives 8, 8 gives 8. Counts below 1 give a single slot.
int CapacityFor(int count) {
  // The largest power of two an int can hold; stopping here keeps the doubling below from
  // overflowing.
  constexpr int kLargest = 1 << 30;
  if (count < 1) return 1;
  if (count >= kLargest) return kLargest;
  if (count >= 2 && (count & (count - 1)) == 0) return count;
  int capacity = 1;
  while (capacity <= count) capacity <<= 1;
  return capacity;
}

namespace {
// trunc(value) as an index step, saturated: a corrupt or extreme rate never overflows the index.
std::int64_t SaturatingTrunc(double value) {
  constexpr double kLimit = 1 << 30;
  // NaN is tested first because it passes both limit comparisons and converting it to an integer
  // is undefined.
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return static_cast<std::int64_t>(kLimit);
  if (value <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(value);
}
}  // namespace

// Searches with running indices from oldest to current, which may be negative, and masks them only
// on access. With currentIndex 1, mask 7 and 8 points, oldest is -6, and -6 & 7 is slot 2.
// Example: times 0, 1, 2, 3 at rate 1 with x = -1.25 give target 1.75; the guess is index 3, the
// walk goes down to 1, and frac is 0.75.
SLocation Locate(double const* times, int currentIndex, int mask, int pointsCount, double pointsPerSecond,
                 double x) {
  SLocation location;
  // A location returned untouched makes the callers use their default.
  if (pointsCount <= 0) return location;
  if (x >= 0.0) {
    location.kind = SLocation::kNewest;
    location.slot = NewestSlot(currentIndex, mask);
    return location;
  }
  if (pointsCount == 1) return location;

  double const target = times[NewestSlot(currentIndex, mask)] + x;
  std::int64_t const current = currentIndex;
  std::int64_t const oldest = current - pointsCount + 1;
  // The estimate only shortens the walk; it is kept inside the recorded span.
  std::int64_t g = current + SaturatingTrunc(pointsPerSecond * x + 0.5);
  // IsConsistent does not check the stored rate, so the guess may be far off; clamping keeps every
  // access within recorded points.
  g = std::clamp(g, oldest, current);
  while (g < current - 1 && target > times[g & mask]) ++g;
  // Ends at the latest point not later than the target. A NaN target fails every comparison and
  // runs past the oldest point, so it gives the default.
  while (g >= oldest) {
    if (target >= times[g & mask]) break;
    --g;
  }
  if (g < oldest) return location;  // earlier than the oldest point
  if (g == current) {
    // Only reached when newest time + x rounds to the newest time itself.
    location.kind = SLocation::kNewest;
    location.slot = NewestSlot(currentIndex, mask);
    return location;
  }
  location.kind = SLocation::kInterpolate;
  location.slot = static_cast<int>(g & mask);
  location.nextSlot = static_cast<int>((g + 1) & mask);
  // The divisor is positive because stored times strictly increase.
  location.frac = (target - times[location.slot]) / (times[location.nextSlot] - times[location.slot]);
  return location;
}

bool IsConsistent(double const* times, int valuesCount, int timesCount, int currentIndex, int mask,
                  int pointsCount) {
  int const capacity = valuesCount;
  // Masking works only with a power of two, and both lists need the same length because they share
  // slot numbers.
  if (timesCount != capacity || capacity < 2 || (capacity & (capacity - 1)) != 0) return false;
  if (mask != capacity - 1) return false;
  if (currentIndex < -1 || currentIndex > mask) return false;
  if (pointsCount < 0 || pointsCount > capacity) return false;
  // An index of -1 is valid only for an empty ring.
  if (pointsCount > 0 && currentIndex < 0) return false;
  // The points' times must be finite and strictly increasing from the oldest to the newest.
  for (int k = 0; k < pointsCount; ++k) {
    // k counts back from the newest point, and the mask wraps it: index 1, k = 3 and mask 7 give
    // -2 & 7 = slot 6.
    double const time = times[(currentIndex - k) & mask];
    if (!std::isfinite(time)) return false;
    // Written as a negated comparison, so equal times are refused as well.
    if (k > 0 && !(time < times[(currentIndex - k + 1) & mask])) return false;
  }
  return true;
}

}  // namespace SweptDetail

CSweptValues::CSweptValues()
    : defaultValue_(0.0),
      currentIndex_(-1),
      mask_(0),
      pointsCount_(0),
      duration_(0.0),
      pointsPerSecond_(0.0) {}

// The rate is left alone: Locate does not use it below two points, and the second push computes it
// anew.
void CSweptValues::Init(int count) {
  int const capacity = SweptDetail::CapacityFor(count);
  values_.SetCount(capacity, true);
  times_.SetCount(capacity, true);
  for (int i = 0; i < capacity; ++i) values_[i] = 0.0;
  currentIndex_ = -1;
  mask_ = capacity - 1;
  pointsCount_ = 0;
}

void CSweptValues::Clear() {
  SweptDetail::ReleaseStorage(values_);
  SweptDetail::ReleaseStorage(times_);
  currentIndex_ = -1;
  mask_ = 0;
  pointsCount_ = 0;
}

// Only the time is checked; the value is stored as given. A refused push returns before any member
// changes.
bool CSweptValues::PushValue(double time, double value) {
  int const capacity = values_.GetCount();
  if (capacity == 0 || !std::isfinite(time)) return false;
  if (currentIndex_ != -1 && !(time > times_[SweptDetail::NewestSlot(currentIndex_, mask_)])) return false;
  // Starting from -1 the first point lands in slot 0; once the ring is full, each push overwrites
  // the oldest point.
  currentIndex_ = (currentIndex_ + 1) & mask_;
  pointsCount_ = std::min(pointsCount_ + 1, capacity);
  values_[currentIndex_] = value;
  times_[currentIndex_] = time;
  if (pointsCount_ >= 2) {
    double const oldestTime = times_[SweptDetail::OldestSlot(currentIndex_, mask_, pointsCount_)];
    pointsPerSecond_ = (pointsCount_ - 1) / (time - oldestTime);
  }
  return true;
}

void CSweptValues::ResetCurrentTime(double time) {
  if (pointsCount_ == 0) return;
  double const shift = time - times_[SweptDetail::NewestSlot(currentIndex_, mask_)];
  // Unused slots move too, which has no effect on results, since only recorded points are read.
  for (int i = 0; i < times_.GetCount(); ++i) times_[i] += shift;
}

double CSweptValues::f(double x) const {
  SweptDetail::SLocation const location =
      SweptDetail::Locate(times_.GetData(), currentIndex_, mask_, pointsCount_, pointsPerSecond_, x);
  switch (location.kind) {
    case SweptDetail::SLocation::kNewest:
      return values_[location.slot];
    case SweptDetail::SLocation::kInterpolate: {
      double const a = values_[location.slot];
      double const b = values_[location.nextSlot];
      // The result runs from the older value at frac 0 to the newer one at frac 1: 10 and 20 with
      // frac 0.25 give 12.5.
      return a + (b - a) * location.frac;
    }
    case SweptDetail::SLocation::kDefault:
      break;
  }
  return defaultValue_;
}

char const* CSweptValues::GetType() const {
  return Runtime::TTypeInfo<CSweptValues>::id;
}

bool CSweptValues::SerializeTo(Serialization::IWriteDataStream& stream) const {
  using Vector = Core::TDynamicVector<double>;
  bool result = stream.WriteAttribute("version", 1);
  // The write stands before && result, so a failed field does not stop the later ones from being
  // written.
  result =
      stream.WriteAttribute("values", Serialization::TVectorSerializer<Vector>(values_, "value")) && result;
  result = stream.WriteAttribute("times", Serialization::TVectorSerializer<Vector>(times_, "time")) && result;
  result = stream.WriteAttribute("currentIndex", currentIndex_) && result;
  result = stream.WriteAttribute("mask", mask_) && result;
  result = stream.WriteAttribute("pointsCount", pointsCount_) && result;
  result = stream.WriteAttribute("duration", duration_) && result;
  result = stream.WriteAttribute("pointsPerSecond", pointsPerSecond_) && result;
  result = stream.WriteAttribute("defaultValue", defaultValue_) && result;
  return result;
}

namespace {
// Reads one field: a missing field becomes 0 on a full stream and is kept on an incremental one.
template <class T>
bool ReadField(Serialization::IReadDataStream const& stream, char const* name, T& field) {
  if (stream.ReadAttribute(name, field)) return true;
  if (!stream.IsIncremental()) field = T();
  return false;
}
}  // namespace

// Loads straight into the members and judges the outcome at the end. On an incremental stream
// missing parts keep their old values, so the check covers the mix of old and new.
bool CSweptValues::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  using Vector = Core::TDynamicVector<double>;
  bool const incremental = stream.IsIncremental();
  int version = 0;
  bool all = stream.ReadAttribute("version", version);

  Serialization::TDynamicVectorDeSerializer<Vector> valuesReader(values_, "value");
  Serialization::TDynamicVectorDeSerializer<Vector> timesReader(times_, "time");
  bool const values = stream.ReadAttribute("values", valuesReader);
  bool const times = stream.ReadAttribute("times", timesReader);
  // On a full stream a list that cannot be read leaves no usable history: the old slots must not
  // be mixed with the new fields.
  if (!values && !incremental) SweptDetail::ReleaseStorage(values_);
  if (!times && !incremental) SweptDetail::ReleaseStorage(times_);
  all = values && times && all;

  // ReadField stands before && all so that each field is read, or zeroed on a full stream, even
  // after an earlier failure.
  all = ReadField(stream, "currentIndex", currentIndex_) && all;
  all = ReadField(stream, "mask", mask_) && all;
  all = ReadField(stream, "pointsCount", pointsCount_) && all;
  all = ReadField(stream, "duration", duration_) && all;
  all = ReadField(stream, "pointsPerSecond", pointsPerSecond_) && all;
  all = ReadField(stream, "defaultValue", defaultValue_) && all;

  // Accepted data is kept even if a full stream lacked a field; the result is then false. A list
  // released above leaves a length that fails this check.
  if (SweptDetail::IsConsistent(times_.GetData(), values_.GetCount(), times_.GetCount(), currentIndex_, mask_,
                                pointsCount_))
    return all || incremental;

  // Drops the points and storage but keeps the duration and rate as read. f then gives 0, and
  // pushes are refused until Init.
  Clear();
  currentIndex_ = 0;
  defaultValue_ = 0.0;
  return incremental;
}

}  // namespace Omber::Math
