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

void ItemKey(char (&key)[24], int index) {
  std::snprintf(key, sizeof key, "value%d", index);
}

// Writes the curve slots as a list of typed objects (valueCount, value0 ...).
class CCurvesWriter : public virtual Serialization::ISerialize {
 public:
  explicit CCurvesWriter(Core::TDynamicVector<IFunction*> const& curves) : m_curves(curves) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    int const count = m_curves.GetCount();
    bool result = stream.WriteAttribute("valueCount", count);
    for (int i = 0; i < count; ++i) {
      char key[24];
      ItemKey(key, i);
      result = FunctionParts::WritePart(stream, key, m_curves[i]) && result;
    }
    return result;
  }

 private:
  Core::TDynamicVector<IFunction*> const& m_curves;
};

// Reads the curve list into candidates: candidate i starts as the curve of slot i and becomes the
// curve read in place, a newly built curve, or null for a stored null.
class CCurvesReader : public virtual Serialization::IDeSerialize {
 public:
  explicit CCurvesReader(std::vector<IFunction*>& candidates) : m_candidates(candidates) {}
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    int count = 0;
    char key[24];
    if (!FunctionParts::ReadListCount(stream, "valueCount", "value", static_cast<int>(m_candidates.size()),
                                      count))
      return false;
    m_candidates.resize(static_cast<std::size_t>(count), nullptr);
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
      ItemKey(key, static_cast<int>(i));
      Serialization::TRuntimeDeSerializer<IFunction> reader(&m_candidates[i]);
      FunctionParts::CPresence presence(&reader);
      if (!stream.ReadAttribute(key, presence) && (presence.present || !incremental)) return false;
    }
    return true;
  }

 private:
  std::vector<IFunction*>& m_candidates;
};

}  // namespace

CSweptCurvesFunction::CSweptCurvesFunction()
    : m_defaultValue(new CConstantFunction(0.0)),
      m_currentIndex(-1),
      m_mask(0),
      m_pointsCount(0),
      m_duration(0.0),
      m_pointsPerSecond(0.0) {}

CSweptCurvesFunction::CSweptCurvesFunction(CSweptCurvesFunction const& other)
    : m_defaultValue(other.m_defaultValue->Clone()),
      m_values(other.m_values.GetCount()),
      m_times(other.m_times),
      m_currentIndex(other.m_currentIndex),
      m_mask(other.m_mask),
      m_pointsCount(other.m_pointsCount),
      m_duration(other.m_duration),
      m_pointsPerSecond(other.m_pointsPerSecond) {
  for (int i = 0; i < m_values.GetCount(); ++i)
    m_values[i] = other.m_values[i] != nullptr ? other.m_values[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction() {
  DeleteCurves();
  delete m_defaultValue;
}

void CSweptCurvesFunction::DeleteCurves() {
  for (int i = 0; i < m_values.GetCount(); ++i) {
    delete m_values[i];
    m_values[i] = nullptr;
  }
}

void CSweptCurvesFunction::Init(int count) {
  DeleteCurves();
  int const capacity = SweptDetail::CapacityFor(count);
  m_values.SetCount(capacity, true);
  m_times.SetCount(capacity, true);
  for (int i = 0; i < capacity; ++i) m_values[i] = nullptr;
  m_currentIndex = -1;
  m_mask = capacity - 1;
  m_pointsCount = 0;
}

void CSweptCurvesFunction::Clear() {
  DeleteCurves();
  SweptDetail::ReleaseStorage(m_values);
  SweptDetail::ReleaseStorage(m_times);
  m_currentIndex = -1;
  m_mask = 0;
  m_pointsCount = 0;
}

void CSweptCurvesFunction::SetDefaultValue(IFunction const& curve) {
  // Cloned first: the curve given may be the current default itself.
  IFunction* const copy = curve.Clone();
  delete m_defaultValue;
  m_defaultValue = copy;
}

bool CSweptCurvesFunction::PushCurve(double time, IFunction const& curve) {
  int const capacity = m_values.GetCount();
  if (capacity == 0 || !std::isfinite(time)) return false;
  if (m_currentIndex != -1 && !(time > m_times[SweptDetail::NewestSlot(m_currentIndex, m_mask)]))
    return false;
  IFunction* const copy = curve.Clone();
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = std::min(m_pointsCount + 1, capacity);
  delete m_values[m_currentIndex];
  m_values[m_currentIndex] = copy;
  m_times[m_currentIndex] = time;
  if (m_pointsCount >= 2) {
    double const oldestTime = m_times[SweptDetail::OldestSlot(m_currentIndex, m_mask, m_pointsCount)];
    m_pointsPerSecond = (m_pointsCount - 1) / (time - oldestTime);
  }
  return true;
}

void CSweptCurvesFunction::ResetCurrentTime(double time) {
  if (m_pointsCount == 0) return;
  double const shift = time - m_times[SweptDetail::NewestSlot(m_currentIndex, m_mask)];
  for (int i = 0; i < m_times.GetCount(); ++i) m_times[i] += shift;
}

double CSweptCurvesFunction::f(double x, double y) const {
  SweptDetail::SLocation const location =
      SweptDetail::Locate(m_times.GetData(), m_currentIndex, m_mask, m_pointsCount, m_pointsPerSecond, x);
  switch (location.kind) {
    case SweptDetail::SLocation::kNewest:
      return m_values[location.slot]->f(y);
    case SweptDetail::SLocation::kInterpolate: {
      double const a = m_values[location.slot]->f(y);
      double const b = m_values[location.nextSlot]->f(y);
      return a + (b - a) * location.frac;
    }
    case SweptDetail::SLocation::kDefault:
      break;
  }
  return m_defaultValue->f(y);
}

char const* CSweptCurvesFunction::GetType() const {
  return Runtime::TTypeInfo<CSweptCurvesFunction>::id;
}

bool CSweptCurvesFunction::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool result = stream.WriteAttribute("version", 1);
  result = stream.WriteAttribute("values", CCurvesWriter(m_values)) && result;
  result = stream.WriteAttribute(
               "times", Serialization::TVectorSerializer<Core::TDynamicVector<double>>(m_times, "time")) &&
           result;
  result = stream.WriteAttribute("currentIndex", m_currentIndex) && result;
  result = stream.WriteAttribute("mask", m_mask) && result;
  result = stream.WriteAttribute("pointsCount", m_pointsCount) && result;
  result = stream.WriteAttribute("duration", m_duration) && result;
  result = stream.WriteAttribute("pointsPerSecond", m_pointsPerSecond) && result;
  result = FunctionParts::WritePart(stream, "defaultValue", m_defaultValue) && result;
  return result;
}

bool CSweptCurvesFunction::ReadCurves(Serialization::IReadDataStream const& stream) {
  int const previous = m_values.GetCount();
  std::vector<IFunction*> candidates(m_values.GetData(), m_values.GetData() + previous);
  CCurvesReader reader(candidates);
  if (!stream.ReadAttribute("values", reader)) {
    // No slot is replaced; curves built on the way are deleted.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      bool const isSlotCurve =
          static_cast<int>(i) < previous && candidates[i] == m_values[static_cast<int>(i)];
      if (!isSlotCurve) delete candidates[i];
    }
    return false;
  }
  int const count = static_cast<int>(candidates.size());
  for (int i = count; i < previous; ++i) {
    delete m_values[i];
    m_values[i] = nullptr;
  }
  m_values.SetCount(count);
  for (int i = 0; i < count; ++i) {
    IFunction* const previousCurve = i < previous ? m_values[i] : nullptr;
    // A stored null empties the slot: a slot keeps no curve that the stream does not hold.
    if (previousCurve != candidates[static_cast<std::size_t>(i)]) delete previousCurve;
    m_values[i] = candidates[static_cast<std::size_t>(i)];
  }
  return true;
}

bool CSweptCurvesFunction::ReadDefaultCurve(Serialization::IReadDataStream const& stream) {
  IFunction* candidate = m_defaultValue;
  Serialization::TRuntimeDeSerializer<IFunction> reader(&candidate);
  bool const read = stream.ReadAttribute("defaultValue", reader) && candidate != nullptr;
  if (candidate != nullptr && candidate != m_defaultValue) {
    delete m_defaultValue;
    m_defaultValue = candidate;
  }
  if (!read && !stream.IsIncremental()) SetDefaultValue(CConstantFunction(0.0));
  return read;
}

bool CSweptCurvesFunction::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  int version = 0;
  bool all = stream.ReadAttribute("version", version);

  Serialization::TDynamicVectorDeSerializer<Core::TDynamicVector<double>> timesReader(m_times, "time");
  bool const values = ReadCurves(stream);
  bool const times = stream.ReadAttribute("times", timesReader);
  // On a full stream a list that cannot be read leaves no usable history.
  if (!values && !incremental) Clear();
  if (!times && !incremental) SweptDetail::ReleaseStorage(m_times);
  all = values && times && all;

  auto const readField = [&](char const* name, auto& field) {
    if (stream.ReadAttribute(name, field)) return true;
    if (!incremental) field = {};
    return false;
  };
  all = readField("currentIndex", m_currentIndex) && all;
  all = readField("mask", m_mask) && all;
  all = readField("pointsCount", m_pointsCount) && all;
  all = readField("duration", m_duration) && all;
  all = readField("pointsPerSecond", m_pointsPerSecond) && all;
  all = ReadDefaultCurve(stream) && all;

  bool consistent = SweptDetail::IsConsistent(m_times.GetData(), m_values.GetCount(), m_times.GetCount(),
                                              m_currentIndex, m_mask, m_pointsCount);
  // Every point inside the recorded span must have a curve to evaluate.
  for (int k = 0; consistent && k < m_pointsCount; ++k)
    consistent = m_values[(m_currentIndex - k) & m_mask] != nullptr;
  if (consistent) return all || incremental;

  Clear();
  m_currentIndex = 0;
  SetDefaultValue(CConstantFunction(0.0));
  return incremental;
}

}  // namespace Omber::Math
