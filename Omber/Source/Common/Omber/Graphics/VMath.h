#pragma once
// Small fixed-size vectors for colours and 3-D drawing.
//
// Plain values; thread-agnostic and real-time safe.

namespace Omber::VMath {

template <class T>
struct Vector3 {
  Vector3() = default;
  Vector3(T x, T y, T z) : x(x), y(y), z(z) {}

  bool operator==(Vector3 const& other) const { return x == other.x && y == other.y && z == other.z; }
  bool operator!=(Vector3 const& other) const { return !(*this == other); }

  T x = T();
  T y = T();
  T z = T();
};

}  // namespace Omber::VMath
