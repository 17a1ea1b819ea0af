#include <Omber/GUI/OpenGLMath.h>

#include <algorithm>
#include <cmath>

namespace Omber::GUI::OpenGL {

float DegreeToRadian(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
}

float RadianToDegree(float radians) {
  const float scaled = radians * 180.0f;
  return static_cast<float>(static_cast<double>(scaled) * 0.3183098861837907);
}

void RotationMatrixFromEulerAngles(float x, float y, float z, VMath::Matrix4<float>& out) {
  VMath::Matrix4<float> a;
  a[0] = 1;
  a[5] = std::cos(x);
  a[6] = -std::sin(x);
  a[9] = std::sin(x);
  a[10] = std::cos(x);
  a[15] = 1;
  VMath::Matrix4<float> b;
  b[0] = std::cos(y);
  b[2] = std::sin(y);
  b[5] = 1;
  b[8] = -std::sin(y);
  b[10] = std::cos(y);
  b[15] = 1;
  VMath::Matrix4<float> c;
  c[0] = std::cos(z);
  c[1] = -std::sin(z);
  c[4] = std::sin(z);
  c[5] = std::cos(z);
  c[10] = 1;
  c[15] = 1;
  out = a * b * c;
}

void EulerAnglesFromRotationMatrix(VMath::Matrix4<float> const& m, float& x, float& y, float& z) {
  if (m[8] >= 1.0f || m[8] <= -1.0f) {
    // Gimbal lock: with z = 0 the first and third rotations share one axis;
    // elements 1 and 5 then hold the sine and cosine of the whole turn.
    const float a = m[8] >= 1.0f ? static_cast<float>(M_PI_2) : static_cast<float>(-M_PI_2);
    y = -a;
    z = 0;
    x = std::atan2(-m[1] * (m[8] >= 1.0f ? 1.0f : -1.0f), m[5]);
    return;
  }
  const float a = std::asin(m[8]);
  y = -a;
  const float s = std::cos(a) < 0 ? -1.0f : 1.0f;
  x = std::atan2(m[9] * s, m[10] * s);
  z = std::atan2(m[4] * s, m[0] * s);
}

float WheelStepTz(float tz, int delta, bool shift) {
  const float step = shift ? 0.03f : 0.3f;
  return std::clamp(tz - static_cast<float>(delta) * step, -10.0f, 0.0f);
}

}  // namespace Omber::GUI::OpenGL
