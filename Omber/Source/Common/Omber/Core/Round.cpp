#include <Omber/Core/Round.h>

#include <cmath>

namespace Omber::Core {

double Round(double value, int digitsCount) {
  if (value == 0.0 || !std::isfinite(value)) return value;
  if (digitsCount <= 0) return std::round(value);
  const double exponent = std::trunc(std::log10(std::fabs(value)) + 1.0);
  const double shift = double(digitsCount) - exponent;
  // Scale by an exact power of ten and divide (or multiply) by the same
  // power again: multiplying by 0.1 or 0.01 would add an error of its own.
  if (shift >= 0.0) {
    const double scale = std::pow(10.0, shift);
    if (!std::isfinite(scale)) return value;
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) return value;
    return std::round(scaled) / scale;
  }
  const double scale = std::pow(10.0, -shift);
  return std::round(value / scale) * scale;
}

}  // namespace Omber::Core
