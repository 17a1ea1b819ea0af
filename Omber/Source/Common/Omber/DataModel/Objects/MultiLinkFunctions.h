#pragma once
// The combination functions of multiple parameter links: each reads the
// sources' values through an iterator, in the order the sources were added,
// and returns one value.
//
//   Max, Min, Mean              largest, smallest, sum / count (0 for none)
//   MinusMax, MinusMin,         the negations of the above (-0 for none)
//   MinusMean
//   Inferior, InferiorEqual,    1 when every value is <, <=, >, >= the next
//   Superior, SuperiorEqual     one, else 0; they stop at the first pair that
//                               fails; a single value gives 1
//   Equal                       1 when all values are equal, else 0
//   TConstant<N>                N, whatever the values
//
// The order tests compare with the plain operators, so a NaN fails every
// test it takes part in. With no value at all they give 1 (nothing fails).
//
// Thread safety: pure functions; they read the values on the calling
// thread. Real-time safety: real-time safe (no allocation, no lock).

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/Value.h>

namespace Omber::DataModel::Objects {

namespace MultiLinkFunctions {

using TValueIterator = Containers::IConstIterator<Core::TIConstValue<double>>;
// The signature every combination function has.
using TComputeFunction = double (*)(TValueIterator& values);

double Max(TValueIterator& values);
double Min(TValueIterator& values);
double Mean(TValueIterator& values);
double MinusMax(TValueIterator& values);
double MinusMin(TValueIterator& values);
double MinusMean(TValueIterator& values);
double Inferior(TValueIterator& values);
double InferiorEqual(TValueIterator& values);
double Superior(TValueIterator& values);
double SuperiorEqual(TValueIterator& values);
double Equal(TValueIterator& values);

template <int N>
double TConstant(TValueIterator& /*values*/) {
  return static_cast<double>(N);
}

// The function that a skin names in a parameter multi-link: "max", "min",
// "mean", "-max", "-min", "-mean", "<", "<=", ">", ">=" and "=", matched
// exactly. Null or any other text gives Mean.
TComputeFunction FromKeyword(const char* keyword);

}  // namespace MultiLinkFunctions

}  // namespace Omber::DataModel::Objects
