#pragma once
// What the graph widgets share: the pixel rounding, the drawable form of a
// position that is not finite, the store-when-changed step of their
// setters, and the paint's deadline that bounds their sampling.

#include <Omber/Core/WorkBudget.h>

#include <cmath>

namespace Omber::DataModel::GUIWidgets::GraphUtils {

// truncate(x + 0.5): the pixel rounding of the graphs.
inline int FromFloat(double x) {
  return static_cast<int>(x + 0.5);
}

// A position ready to draw: -inf becomes -1, +inf and NaN become 2 (a full
// height below or above the area).
inline double DrawablePosition(double position) {
  if (std::isnan(position)) return 2.0;
  if (std::isinf(position)) return position < 0.0 ? -1.0 : 2.0;
  return position;
}

// Stores `value` and answers true when it differs from `field`.
template <class T>
bool Change(T& field, T const& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// The paint's deadline that bounds the graphs' sampling (a sample is a
// point of a curve, a surface or a formula).
using Core::CPaintDeadline;

}  // namespace Omber::DataModel::GUIWidgets::GraphUtils
