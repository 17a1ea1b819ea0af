/*
 * Records timed clones of curves in a ring and evaluates them as a function of time offset and
 * curve variable. Init must size the ring before PushCurve accepts a point; f then lets
 * SweptDetail::Locate choose the slots from the times and evaluates one curve, two curves or the
 * default. values_ and times_ share slot numbers, and currentIndex_, mask_ and pointsCount_ say
 * which slots hold points. The slots are owning raw pointers, so code that overwrites or drops one
 * must delete its curve first. Loading replaces this state piece by piece and ends with a
 * consistency check that either accepts the history or discards it.
 */
#include <Omber/Math/SweptCurvesFunction.h>

#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Math/SweptValuesFunction.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/VectorSerializer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CSweptCurvesFunction, Omber::Math::IBinaryFunction,
                              "CSweptCurvesFunction", "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}");

namespace Omber::Math {

namespace {

// Writer and reader must build the same keys. The longest int gives 16 characters and the
// terminator, so 24 bytes are enough.
void ItemKey(char (&key)[24], int index) {
  std::snprintf(key, sizeof key, "value%d", index);
}

// Writes the curve slots as a list of typed objects (valueCount, value0 ...).
class CCurvesWriter : public virtual Serialization::ISerialize {
 public:
  // Keeps a reference only, so the vector must outlive the writer; SerializeTo uses it as a
  // temporary within one call.
  explicit CCurvesWriter(Core::TDynamicVector<IFunction*> const& curves) : curves_(curves) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    int const count = curves_.GetCount();
    bool result = stream.WriteAttribute("valueCount", count);
    for (int i = 0; i < count; ++i) {
      char key[24];
      ItemKey(key, i);
      // WritePart stands before && result so that the remaining slots are still written after one
      // fails.
      result = FunctionParts::WritePart(stream, key, curves_[i]) && result;
    }
    return result;
  }

 private:
  Core::TDynamicVector<IFunction*> const& curves_;
};

// Reads the curve list into candidates: candidate i starts as the curve of slot i and becomes the
// curve read in place, a newly built curve, or null for a stored null.
class CCurvesReader : public virtual Serialization::IDeSerialize {
 public:
  explicit CCurvesReader(std::vector<IFunction*>& candidates) : candidates_(candidates) {}
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    int count = 0;
    char key[24];
    if (!FunctionParts::ReadListCount(stream, "valueCount", "value", static_cast<int>(candidates_.size()),
                                      count))
      return false;
    // Shrinking drops only borrowed pointers to slot curves, which values_ still owns; nothing has
    // been built yet at this point. Added entries start as null.
    candidates_.resize(static_cast<std::size_t>(count), nullptr);
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      ItemKey(key, static_cast<int>(i));
      Serialization::TRuntimeDeSerializer<IFunction> reader(&candidates_[i]);
      FunctionParts::CPresence presence(&reader);
      // An item that is present but unreadable fails the list in both modes. An absent item fails
      // it only on a full stream; on an incremental one the candidate keeps the slot's curve.
      if (!stream.ReadAttribute(key, presence) && (presence.present || !incremental)) return false;
    }
    return true;
  }

 private:
  std::vector<IFunction*>& candidates_;
};

}  // namespace

// The capacity starts at 0, so pushes are refused until Init, and f gives 0 everywhere.
// defaultValue_ is never null from here on, which f and the copy constructor rely on.
CSweptCurvesFunction::CSweptCurvesFunction()
    : defaultValue_(new CConstantFunction(0.0)),
      currentIndex_(-1),
      mask_(0),
      pointsCount_(0),
      duration_(0.0),
      pointsPerSecond_(0.0) {}

// Slots are copied one for one, empty ones as null, so the copied index and mask stay valid for
// the new ring.
CSweptCurvesFunction::CSweptCurvesFunction(CSweptCurvesFunction const& other)
    : defaultValue_(other.defaultValue_->Clone()),
      values_(other.values_.GetCount()),
      times_(other.times_),
      currentIndex_(other.currentIndex_),
      mask_(other.mask_),
      pointsCount_(other.pointsCount_),
      duration_(other.duration_),
      pointsPerSecond_(other.pointsPerSecond_) {
  for (int i = 0; i < values_.GetCount(); ++i)
    values_[i] = other.values_[i] != nullptr ? other.values_[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction() {
  DeleteCurves();
  delete defaultValue_;
}

// Nulling each slot makes a second call harmless, for example the destructor after Clear. The slot
// count is unchanged.
void CSweptCurvesFunction::DeleteCurves() {
  for (int i = 0; i < values_.GetCount(); ++i) {
    delete values_[i];
    values_[i] = nullptr;
  }
}

void CSweptCurvesFunction::Init(int count) {
  // Must run before SetCount, because the vector holds plain pointers and the curves would
  // otherwise be lost.
  DeleteCurves();
  int const capacity = SweptDetail::CapacityFor(count);
  values_.SetCount(capacity, true);
  times_.SetCount(capacity, true);
  for (int i = 0; i < capacity; ++i) values_[i] = nullptr;
  currentIndex_ = -1;
  // With a power-of-two capacity, & mask_ wraps a slot number: a count of 5 gives capacity 8 and
  // mask 7, so slot 8 becomes slot 0.
  mask_ = capacity - 1;
  pointsCount_ = 0;
}

void CSweptCurvesFunction::Clear() {
  DeleteCurves();
  SweptDetail::ReleaseStorage(values_);
  SweptDetail::ReleaseStorage(times_);
  currentIndex_ = -1;
  mask_ = 0;
  pointsCount_ = 0;
}

void CSweptCurvesFunction::SetDefaultValue(IFunction const& curve) {
  // Cloned first: the curve given may be the current default itself.
  IFunction* const copy = curve.Clone();
  delete defaultValue_;
  defaultValue_ = copy;
}

bool CSweptCurvesFunction::PushCurve(double time, IFunction const& curve) {
  int const capacity = values_.GetCount();
  if (capacity == 0 || !std::isfinite(time)) return false;
  // Equal times are refused too: Locate divides by the difference between neighbouring times.
  if (currentIndex_ != -1 && !(time > times_[SweptDetail::NewestSlot(currentIndex_, mask_)])) return false;
  // Cloned before the ring changes, so a Clone that throws leaves the history as it was.
  IFunction* const copy = curve.Clone();
  // The first push moves from -1 to slot 0; a push after the last slot wraps to slot 0 and
  // overwrites the oldest curve.
  currentIndex_ = (currentIndex_ + 1) & mask_;
  pointsCount_ = std::min(pointsCount_ + 1, capacity);
  delete values_[currentIndex_];
  values_[currentIndex_] = copy;
  times_[currentIndex_] = time;
  if (pointsCount_ >= 2) {
    double const oldestTime = times_[SweptDetail::OldestSlot(currentIndex_, mask_, pointsCount_)];
    // Average rate over the recorded span, which Locate uses as its first guess: 5 points from
    // time 0 to 2 give 4 / 2 = 2 per second.
    pointsPerSecond_ = (pointsCount_ - 1) / (time - oldestTime);
  }
  return true;
}

void CSweptCurvesFunction::ResetCurrentTime(double time) {
  if (pointsCount_ == 0) return;
  double const shift = time - times_[SweptDetail::NewestSlot(currentIndex_, mask_)];
  // Moving every slot by the same amount keeps the spacing, on which f depends: times 3, 4, 5
  // reset to 0 become -2, -1, 0. Later pushes must then be later than 0.
  for (int i = 0; i < times_.GetCount(); ++i) times_[i] += shift;
}

double CSweptCurvesFunction::f(double x, double y) const {
  SweptDetail::SLocation const location =
      SweptDetail::Locate(times_.GetData(), currentIndex_, mask_, pointsCount_, pointsPerSecond_, x);
  switch (location.kind) {
    case SweptDetail::SLocation::kNewest:
      return values_[location.slot]->f(y);
    case SweptDetail::SLocation::kInterpolate: {
      double const a = values_[location.slot]->f(y);
      double const b = values_[location.nextSlot]->f(y);
      // slot is the older curve and nextSlot the newer one: values 2 and 6 with frac 0.75 give 5.
      return a + (b - a) * location.frac;
    }
    case SweptDetail::SLocation::kDefault:
      break;
  }
  return defaultValue_->f(y);
}

char const* CSweptCurvesFunction::GetType() const {
  return Runtime::TTypeInfo<CSweptCurvesFunction>::id;
}

bool CSweptCurvesFunction::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool result = stream.WriteAttribute("version", 1);
  // The whole ring is written in slot order, unused slots included, so the index, mask and count
  // below are needed to interpret it.
  result = stream.WriteAttribute("values", CCurvesWriter(values_)) && result;
  result = stream.WriteAttribute(
               "times", Serialization::TVectorSerializer<Core::TDynamicVector<double>>(times_, "time")) &&
           result;
  result = stream.WriteAttribute("currentIndex", currentIndex_) && result;
  result = stream.WriteAttribute("mask", mask_) && result;
  result = stream.WriteAttribute("pointsCount", pointsCount_) && result;
  result = stream.WriteAttribute("duration", duration_) && result;
  result = stream.WriteAttribute("pointsPerSecond", pointsPerSecond_) && result;
  result = FunctionParts::WritePart(stream, "defaultValue", defaultValue_) && result;
  return result;
}

// Works on a copy of the slot pointers, so that a failed read can be undone without losing a curve
// or deleting one twice. On success each slot takes its candidate, and a replaced curve is deleted
// once.
bool CSweptCurvesFunction::ReadCurves(Serialization::IReadDataStream const& stream) {
  int const previous = values_.GetCount();
  std::vector<IFunction*> candidates(values_.GetData(), values_.GetData() + previous);
  CCurvesReader reader(candidates);
  if (!stream.ReadAttribute("values", reader)) {
    // No slot is replaced; curves built on the way are deleted.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      // The index test comes first because the candidates may outnumber the slots.
      bool const isSlotCurve =
          static_cast<int>(i) < previous && candidates[i] == values_[static_cast<int>(i)];
      if (!isSlotCurve) delete candidates[i];
    }
    return false;
  }
  int const count = static_cast<int>(candidates.size());
  // Curves beyond the new count are deleted before SetCount drops their slots.
  for (int i = count; i < previous; ++i) {
    delete values_[i];
    values_[i] = nullptr;
  }
  values_.SetCount(count);
  for (int i = 0; i < count; ++i) {
    // Slots added by SetCount have no earlier curve, so they are not looked at for one.
    IFunction* const previousCurve = i < previous ? values_[i] : nullptr;
    // A stored null empties the slot: a slot keeps no curve that the stream does not hold.
    if (previousCurve != candidates[static_cast<std::size_t>(i)]) delete previousCurve;
    values_[i] = candidates[static_cast<std::size_t>(i)];
  }
  return true;
}

bool CSweptCurvesFunction::ReadDefaultCurve(Serialization::IReadDataStream const& stream) {
  IFunction* candidate = defaultValue_;
  Serialization::TRuntimeDeSerializer<IFunction> reader(&candidate);
  bool const read = stream.ReadAttribute("defaultValue", reader) && candidate != nullptr;
  // A stored null leaves the old default in place here, so defaultValue_ stays valid; on a full
  // stream the constant 0 below then replaces it.
  if (candidate != nullptr && candidate != defaultValue_) {
    delete defaultValue_;
    defaultValue_ = candidate;
  }
  if (!read && !stream.IsIncremental()) SetDefaultValue(CConstantFunction(0.0));
  return read;
}

bool CSweptCurvesFunction::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  int version = 0;
  bool all = stream.ReadAttribute("version", version);

  Serialization::TDynamicVectorDeSerializer<Core::TDynamicVector<double>> timesReader(times_, "time");
  bool const values = ReadCurves(stream);
  bool const times = stream.ReadAttribute("times", timesReader);
  // On a full stream a list that cannot be read leaves no usable history.
  if (!values && !incremental) Clear();
  if (!times && !incremental) SweptDetail::ReleaseStorage(times_);
  all = values && times && all;

  // A field that cannot be read becomes 0 on a full stream and keeps its value on an incremental
  // one.
  auto const readField = [&](char const* name, auto& field) {
    if (stream.ReadAttribute(name, field)) return true;
    if (!incremental) field = {};
    return false;
  };
  all = readField("currentIndex", currentIndex_) && all;
  all = readField("mask", mask_) && all;
  all = readField("pointsCount", pointsCount_) && all;
  all = readField("duration", duration_) && all;
  all = readField("pointsPerSecond", pointsPerSecond_) && all;
  all = ReadDefaultCurve(stream) && all;

  // The fields have already been overwritten, so an inconsistent mix cannot be rolled back, only
  // discarded. After a failed list on a full stream the capacity is 0 and this check fails.
  bool consistent = SweptDetail::IsConsistent(times_.GetData(), values_.GetCount(), times_.GetCount(),
                                              currentIndex_, mask_, pointsCount_);
  // Every point inside the recorded span must have a curve to evaluate.
  for (int k = 0; consistent && k < pointsCount_; ++k)
    consistent = values_[(currentIndex_ - k) & mask_] != nullptr;
  // A consistent history is kept even when a full stream lacked some field, such as the duration;
  // the result is then false.
  if (consistent) return all || incremental;

  Clear();
  // With no points f uses the default curve, and with no capacity pushes are refused until Init
  // sets the index back to -1.
  currentIndex_ = 0;
  SetDefaultValue(CConstantFunction(0.0));
  return incremental;
}

}  // namespace Omber::Math
