/*
 * Reduces a walk over a link's values to one double, either by folding them into a running best or
 * by testing neighbouring pairs. Most functions supply just a comparison to one of two shared
 * templates; Mean has its own loop, and the negated forms call their positive counterpart.
 * FromKeyword turns a text into a pointer to one of them. The walks begin with First, so it does
 * not matter where the iterator stood before the call.
 */
#include <Omber/DataModel/Objects/MultiLinkFunctions.h>

#include <cstring>

namespace Omber::DataModel::Objects::MultiLinkFunctions {

namespace {

// Folds the values with `pick(best, value)`; 0 for no value.
template <class Pick>
double Fold(TValueIterator& values, Pick pick) {
  values.First();
  if (values.IsNull()) return 0.0;
  // Seeding with the first value instead of 0 keeps negative inputs right: -5 and -3 give a Max of
  // -3.
  double result = values.Item()->GetValue();
  for (values.Next(); !values.IsNull(); values.Next()) result = pick(result, values.Item()->GetValue());
  return result;
}

// 1 when `holds(previous, next)` for every pair of neighbours, else 0.
template <class Holds>
double EveryPair(TValueIterator& values, Holds holds) {
  values.First();
  if (values.IsNull()) return 1.0;
  double previous = values.Item()->GetValue();
  for (values.Next(); !values.IsNull(); values.Next()) {
    const double next = values.Item()->GetValue();
    // With "<" and the values 1, 3, 2 the pair (1, 3) holds and (3, 2) fails, so the result is 0.
    if (!holds(previous, next)) return 0.0;
    previous = next;
  }
  return 1.0;
}

}  // namespace

double Max(TValueIterator& values) {
  // A NaN in first place stays to the end, while a later one is passed over, because comparisons
  // with NaN are false.
  return Fold(values, [](double best, double value) { return value > best ? value : best; });
}

double Min(TValueIterator& values) {
  return Fold(values, [](double best, double value) { return value < best ? value : best; });
}

double Mean(TValueIterator& values) {
  double sum = 0.0;
  int count = 0;
  for (values.First(); !values.IsNull(); values.Next()) {
    sum += values.Item()->GetValue();
    ++count;
  }
  // Without the test, no values would give 0.0 / 0, a NaN.
  return count == 0 ? 0.0 : sum / count;
}

double MinusMax(TValueIterator& values) {
  // Negates the result, not the inputs: 2 and 7 give -7.
  return -Max(values);
}

double MinusMin(TValueIterator& values) {
  return -Min(values);
}

double MinusMean(TValueIterator& values) {
  return -Mean(values);
}

double Inferior(TValueIterator& values) {
  return EveryPair(values, [](double previous, double next) { return previous < next; });
}

double InferiorEqual(TValueIterator& values) {
  return EveryPair(values, [](double previous, double next) { return previous <= next; });
}

double Superior(TValueIterator& values) {
  return EveryPair(values, [](double previous, double next) { return previous > next; });
}

double SuperiorEqual(TValueIterator& values) {
  return EveryPair(values, [](double previous, double next) { return previous >= next; });
}

double Equal(TValueIterator& values) {
  // Equality is transitive, so neighbours suffice.
  return EveryPair(values, [](double previous, double next) { return previous == next; });
}

TComputeFunction FromKeyword(const char* keyword) {
  struct SEntry {
    const char* keyword;
    TComputeFunction function;
  };
  static constexpr SEntry kEntries[] = {
      {"max", &Max},       {"min", &Min},          {"mean", &Mean},  {"-max", &MinusMax},
      {"-min", &MinusMin}, {"-mean", &MinusMean},  {"<", &Inferior}, {"<=", &InferiorEqual},
      {">", &Superior},    {">=", &SuperiorEqual}, {"=", &Equal},
  };
  // strcmp needs two real strings, so null skips the search.
  if (keyword != nullptr)
    for (const SEntry& entry : kEntries)
      if (std::strcmp(entry.keyword, keyword) == 0) return entry.function;
  return &Mean;
}

}  // namespace Omber::DataModel::Objects::MultiLinkFunctions
