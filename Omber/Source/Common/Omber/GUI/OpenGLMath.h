#pragma once
// The camera arithmetic of the OpenGL view: angle conversions, the rotation
// matrix of three Euler angles and back, the 4 x 4 float matrix product, and
// the wheel's step of the camera distance.
//
// A Matrix4 is 16 floats in the order glMultMatrixf reads them (column by
// column): element 4c + r is row r, column c.
//
// Plain functions on values; thread-agnostic and real-time safe.

#include <Omber/Graphics/VMath.h>

namespace Omber::VMath {

template <class T>
struct Matrix4 {
  T m[16] = {};

  T& operator[](int index) { return m[index]; }
  T operator[](int index) const { return m[index]; }
  // The ordinary matrix product: R[4i + j] = sum over k of L[4k + j] * M[4i + k].
  Matrix4 operator*(Matrix4 const& right) const {
    Matrix4 result;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        T sum = T();
        for (int k = 0; k < 4; ++k) sum += m[4 * k + j] * right.m[4 * i + k];
        result.m[4 * i + j] = sum;
      }
    return result;
  }
};

}  // namespace Omber::VMath

namespace Omber::GUI::OpenGL {

float DegreeToRadian(float degrees);
float RadianToDegree(float radians);

// out := A(x) * B(y) * C(z), which OpenGL reads as the rotation
// Rx(-x) * Ry(-y) * Rz(-z).
void RotationMatrixFromEulerAngles(float x, float y, float z, VMath::Matrix4<float>& out);
// The angles back from such a matrix. When element 8 is +1 or -1 (a quarter
// turn about the second axis) z is 0 and x carries the whole turn about the
// other two axes, so that the matrix of (x, y, 0) is the same rotation.
void EulerAnglesFromRotationMatrix(VMath::Matrix4<float> const& m, float& x, float& y, float& z);

// The camera distance after one wheel event: Tz - delta * step (0.03 with
// Shift, else 0.3), kept within -10 and 0.
float WheelStepTz(float tz, int delta, bool shift);

}  // namespace Omber::GUI::OpenGL
