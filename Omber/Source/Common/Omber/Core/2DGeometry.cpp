#include <Omber/Core/2DGeometry.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Omber::Core {

namespace {

// Edges are computed in 64 bits: x + width of two valid ints may leave the
// int range, and wrapping would turn a far edge into a near one.
std::int64_t Right(const C2DRectangle& r) {
  return std::int64_t(r.x) + r.width;
}
std::int64_t Bottom(const C2DRectangle& r) {
  return std::int64_t(r.y) + r.height;
}

int Saturate(std::int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

int NotBelowZero(std::int64_t value) {
  return value < 0 ? 0 : Saturate(value);
}

}  // namespace

C2DRectangle IntersectRectangles(const C2DRectangle& a, const C2DRectangle& b) {
  const int x = std::max(a.x, b.x);
  const int y = std::max(a.y, b.y);
  return C2DRectangle(x, y, NotBelowZero(std::min(Right(a), Right(b)) - x),
                      NotBelowZero(std::min(Bottom(a), Bottom(b)) - y));
}

void AddBoundingRectangle(C2DRectangle& a, const C2DRectangle& b) {
  const int x = std::min(a.x, b.x);
  const int y = std::min(a.y, b.y);
  const std::int64_t right = std::max(Right(a), Right(b));
  const std::int64_t bottom = std::max(Bottom(a), Bottom(b));
  a = C2DRectangle(x, y, NotBelowZero(right - x), NotBelowZero(bottom - y));
}

void SubstractBoundingRectangle(C2DRectangle& a, const C2DRectangle& b) {
  std::int64_t x = a.x, y = a.y, width = a.width, height = a.height;
  const std::int64_t aRight = Right(a), aBottom = Bottom(a);
  const std::int64_t bRight = Right(b), bBottom = Bottom(b);

  if (b.x <= a.x && bRight >= aRight) {
    if (b.y <= a.y && bBottom > a.y) {
      // b covers the top: the top moves down to b's bottom edge.
      height -= bBottom - a.y;
      y = bBottom;
    } else if (b.y > a.y && bBottom >= aBottom && aBottom > b.y) {
      // b covers the bottom: the bottom edge moves up to b's top.
      height = b.y - a.y;
    }
  } else if (b.y <= a.y && bBottom >= aBottom) {
    if (b.x <= a.x && bRight > a.x) {
      width -= bRight - a.x;
      x = bRight;
    } else if (b.x > a.x && bRight >= aRight && aRight > b.x) {
      width = b.x - a.x;
    }
  }
  a = C2DRectangle(Saturate(x), Saturate(y), NotBelowZero(width), NotBelowZero(height));
}

bool IsPointInRectangle(const C2DPoint& point, const C2DRectangle& rectangle) {
  return rectangle.x <= point.x && point.x < Right(rectangle) && rectangle.y <= point.y &&
         point.y < Bottom(rectangle);
}

int RoundDoubleToInt(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::trunc(value >= 0.0 ? value + 0.5 : value - 0.5);
  if (rounded >= 2147483647.0) return INT_MAX;
  if (rounded <= -2147483648.0) return INT_MIN;
  return int(rounded);
}

}  // namespace Omber::Core
