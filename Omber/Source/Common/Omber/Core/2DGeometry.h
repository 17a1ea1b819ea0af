#pragma once

// Two-dimensional value types in integer pixels (and one in doubles), with
// the edge rules every drawing and layout computation follows:
// - y grows downwards (top-left origin);
// - a rectangle covers x <= px < x + width and y <= py < y + height: its left
//   and top edges are inside, its right and bottom edges outside; a width or
//   height of 0 makes it empty;
// - a rectangle built from two corner points takes the second as the last
//   pixel inside.
// Edge sums that would leave the int range saturate instead of wrapping.
//
// Plain values without virtual operations, copied freely; every operation is
// real-time safe and thread-agnostic.

#include <cstdint>

namespace Omber::Core {

class C2DVector;

class C2DPoint {
 public:
  C2DPoint() = default;
  C2DPoint(int x, int y) : x(x), y(y) {}

  int GetX() const { return x; }
  int GetY() const { return y; }
  void SetX(int value) { x = value; }
  void SetY(int value) { y = value; }
  // Adds the vector.
  inline void Move(const C2DVector& vector);

  bool operator==(const C2DPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const C2DPoint& other) const { return !(*this == other); }

  std::int32_t x = 0;
  std::int32_t y = 0;
};

class C2DFloatPoint {
 public:
  C2DFloatPoint() = default;
  C2DFloatPoint(double x, double y) : x(x), y(y) {}

  double GetX() const { return x; }
  double GetY() const { return y; }
  void SetX(double value) { x = value; }
  void SetY(double value) { y = value; }

  // Holds when neither coordinate is less than the other's, so a NaN
  // coordinate compares equal to anything.
  bool operator==(const C2DFloatPoint& other) const {
    return !(x < other.x) && !(other.x < x) && !(y < other.y) && !(other.y < y);
  }
  bool operator!=(const C2DFloatPoint& other) const { return !(*this == other); }

  double x = 0.0;
  double y = 0.0;
};

// A displacement.
class C2DVector {
 public:
  C2DVector() = default;
  C2DVector(int x, int y) : x(x), y(y) {}
  // The point's coordinates.
  explicit C2DVector(const C2DPoint& point) : x(point.x), y(point.y) {}
  // From `first` to `second`.
  C2DVector(const C2DPoint& first, const C2DPoint& second) : x(second.x - first.x), y(second.y - first.y) {}

  int GetX() const { return x; }
  int GetY() const { return y; }
  void SetX(int value) { x = value; }
  void SetY(int value) { y = value; }
  void Reverse() {
    x = -x;
    y = -y;
  }

  bool operator==(const C2DVector& other) const { return x == other.x && y == other.y; }
  bool operator!=(const C2DVector& other) const { return !(*this == other); }

  std::int32_t x = 0;
  std::int32_t y = 0;
};

inline void C2DPoint::Move(const C2DVector& vector) {
  x += vector.x;
  y += vector.y;
}

class C2DSize {
 public:
  C2DSize() = default;
  C2DSize(int width, int height) : width(width), height(height) {}

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  void SetWidth(int value) { width = value; }
  void SetHeight(int value) { height = value; }

  bool operator==(const C2DSize& other) const { return width == other.width && height == other.height; }
  bool operator!=(const C2DSize& other) const { return !(*this == other); }

  std::int32_t width = 0;
  std::int32_t height = 0;
};

class C2DRectangle {
 public:
  C2DRectangle() = default;
  C2DRectangle(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
  C2DRectangle(const C2DPoint& origin, const C2DSize& size)
      : x(origin.x), y(origin.y), width(size.width), height(size.height) {}
  // `last` is the last pixel inside.
  C2DRectangle(const C2DPoint& first, const C2DPoint& last)
      : x(first.x), y(first.y), width(last.x + 1 - first.x), height(last.y + 1 - first.y) {}

  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  void SetX(int value) { x = value; }
  void SetY(int value) { y = value; }
  void SetWidth(int value) { width = value; }
  void SetHeight(int value) { height = value; }
  C2DPoint GetOrigin() const { return C2DPoint(x, y); }
  C2DSize GetSize() const { return C2DSize(width, height); }
  void SetOrigin(const C2DPoint& origin) {
    x = origin.x;
    y = origin.y;
  }
  void SetSize(const C2DSize& size) {
    width = size.width;
    height = size.height;
  }
  bool IsEmpty() const { return width <= 0 || height <= 0; }

  // Moves the corner.
  void Move(const C2DVector& vector) {
    x += vector.x;
    y += vector.y;
  }
  // Gives a negative size's axis a positive size and moves the position by
  // as much, so the same pixels are covered from a top-left corner.
  void Normalize() {
    if (width < 0) {
      x += width;
      width = -width;
    }
    if (height < 0) {
      y += height;
      height = -height;
    }
  }

  bool operator==(const C2DRectangle& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
  bool operator!=(const C2DRectangle& other) const { return !(*this == other); }

  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class C2DSegment {
 public:
  C2DSegment() = default;
  C2DSegment(const C2DPoint& first, const C2DPoint& second) : first(first), second(second) {}

  const C2DPoint& GetFirst() const { return first; }
  const C2DPoint& GetSecond() const { return second; }
  // Moves both points.
  void Move(const C2DVector& vector) {
    first.Move(vector);
    second.Move(vector);
  }

  bool operator==(const C2DSegment& other) const { return first == other.first && second == other.second; }
  bool operator!=(const C2DSegment& other) const { return !(*this == other); }

  C2DPoint first;
  C2DPoint second;
};

class C2DCircle {
 public:
  C2DCircle() = default;
  C2DCircle(const C2DPoint& centre, int radius) : centre(centre), radius(radius) {}

  const C2DPoint& GetCentre() const { return centre; }
  int GetRadius() const { return radius; }
  // Moves the centre.
  void Move(const C2DVector& vector) { centre.Move(vector); }
  // (centre.x - radius, centre.y - radius, 2 x radius, 2 x radius)
  C2DRectangle GetRectangle() const {
    return C2DRectangle(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
  }

  bool operator==(const C2DCircle& other) const { return centre == other.centre && radius == other.radius; }
  bool operator!=(const C2DCircle& other) const { return !(*this == other); }

  C2DPoint centre;
  std::int32_t radius = 0;
};

// The common part of two rectangles: x and y are the larger ones; width and
// height the smaller right (bottom) edge minus x (y), never below 0.
// Rectangles that do not overlap, or only touch, give an empty rectangle.
C2DRectangle IntersectRectangles(const C2DRectangle& a, const C2DRectangle& b);

// Grows `a` to the bounding box of both; an empty `b` still counts with its
// position.
void AddBoundingRectangle(C2DRectangle& a, const C2DRectangle& b);

// Removes `b` from `a` where the rest stays one rectangle: when `b` covers
// a's whole width (or else its whole height) and overlaps one end of it, that
// end is cut back to b's edge; otherwise `a` is unchanged (a hole or a notch
// is not representable). A rectangle that `b` covers entirely ends with a
// height (or width) of 0.
void SubstractBoundingRectangle(C2DRectangle& a, const C2DRectangle& b);

// x <= point.x < x + width and y <= point.y < y + height.
bool IsPointInRectangle(const C2DPoint& point, const C2DRectangle& rectangle);

// Rounds half away from zero: adds 0.5 to a value >= 0 and -0.5 to a negative
// one, then truncates toward zero (2.5 gives 3, -2.5 gives -3). Values beyond
// the int range saturate; NaN gives 0.
int RoundDoubleToInt(double value);

}  // namespace Omber::Core
