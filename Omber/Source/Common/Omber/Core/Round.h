#pragma once
// Rounding of doubles to a number of significant digits, as value texts and
// integer parameters use it.
//
// Thread safety: no state; real-time safe.

namespace Omber::Core {

// Rounds halves away from zero.
// - digitsCount >= 1: to that many significant digits, counted from the
//   decimal exponent truncated toward zero (trunc(log10(|value|) + 1)), so
//   that below 0.1 fewer digits remain: Round(0.0123, 2) is 0.01,
//   Round(1234.5678, 3) is 1230.
// - digitsCount <= 0: to a whole number (2.5 gives 3, -2.5 gives -3).
// Zero, NaN and infinities are returned unchanged, and so is a value too
// small for its scaled form to be represented.
double Round(double value, int digitsCount);

}  // namespace Omber::Core
