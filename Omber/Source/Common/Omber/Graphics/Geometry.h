#pragma once
// The double-precision geometry of the drawing surface: pairs (points, sizes,
// pixel scales) and rectangles of an origin (top-left corner) and a size, in
// user-space units with y growing downwards.
//
// Plain values without virtual operations, copied freely; thread-agnostic and
// real-time safe.

namespace Omber::Geometry {

template <class T>
struct XYPair {
  XYPair() = default;
  XYPair(T x, T y) : x(x), y(y) {}

  bool operator==(XYPair const& other) const { return x == other.x && y == other.y; }
  bool operator!=(XYPair const& other) const { return !(*this == other); }

  T x = T();
  T y = T();
};

template <class T>
struct Rectangle {
  Rectangle() = default;
  Rectangle(XYPair<T> const& origin, XYPair<T> const& size) : origin(origin), size(size) {}
  Rectangle(T x, T y, T width, T height) : origin(x, y), size(width, height) {}

  bool operator==(Rectangle const& other) const { return origin == other.origin && size == other.size; }
  bool operator!=(Rectangle const& other) const { return !(*this == other); }

  XYPair<T> origin;
  XYPair<T> size;
};

}  // namespace Omber::Geometry
