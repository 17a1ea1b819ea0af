/*
 * Checks the rotation, matrix and zoom helpers against values worked out by hand or by converting
 * there and back. Angles become a matrix and are recovered from it; where several angle triples
 * describe one rotation, the matrices are compared instead. Matrices are indexed by column, so
 * elements 12 to 14 hold the translation.
 */
#include <Omber/GUI/OpenGLMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Omber::GUI::OpenGL {
namespace {

void ExpectSameMatrix(VMath::Matrix4<float> const& a, VMath::Matrix4<float> const& b) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[k], b[k], 1e-6f) << "element " << k;
}

TEST(OpenGLMathTest, EulerAnglesComeBackFromTheirRotationMatrix) {
  struct Case {
    float x, y, z;
  };
  // Each y stays inside a quarter turn and x and z inside a half turn, where the angles are unique
  // and can be compared directly.
  const Case cases[] = {{0.3f, -0.2f, 1.1f}, {0, 0, 0}, {-2.5f, 1.2f, 3.0f}, {1.0f, -1.4f, -0.7f}};
  for (const Case& c : cases) {
    VMath::Matrix4<float> m;
    RotationMatrixFromEulerAngles(c.x, c.y, c.z, m);
    float x = 0, y = 0, z = 0;
    EulerAnglesFromRotationMatrix(m, x, y, z);
    EXPECT_NEAR(c.x, x, 1e-5f);
    EXPECT_NEAR(c.y, y, 1e-5f);
    EXPECT_NEAR(c.z, z, 1e-5f);
  }
}

TEST(OpenGLMathTest, QuarterTurnAboutTheSecondAxisGivesAnEquivalentRotationWithZeroZ) {
  for (float y : {static_cast<float>(M_PI_2), static_cast<float>(-M_PI_2)}) {
    VMath::Matrix4<float> m;
    RotationMatrixFromEulerAngles(0.4f, y, 0.9f, m);
    m[8] = std::round(m[8]);  // exactly +1 or -1
    // `ez` starts at 1, so the zero expected below must have been written by the function.
    float ex = 0, ey = 0, ez = 1;
    EulerAnglesFromRotationMatrix(m, ex, ey, ez);
    EXPECT_EQ(0.0f, ez);
    VMath::Matrix4<float> back;
    RotationMatrixFromEulerAngles(ex, ey, ez, back);
    ExpectSameMatrix(m, back);
  }
}

TEST(OpenGLMathTest, MatrixProductIsTheOrdinaryOneInColumnOrder) {
  // A translation by (1, 2, 3) after a scale by 2: column 3 holds the move.
  VMath::Matrix4<float> translate;
  VMath::Matrix4<float> scale;
  for (int k : {0, 5, 10, 15}) translate[k] = 1, scale[k] = 2;
  // Scaling this element too would double the translation: product[12] would be 2, not 1.
  scale[15] = 1;
  translate[12] = 1, translate[13] = 2, translate[14] = 3;
  const VMath::Matrix4<float> product = translate * scale;
  EXPECT_EQ(2.0f, product[0]);
  EXPECT_EQ(2.0f, product[10]);
  EXPECT_EQ(1.0f, product[12]);
  EXPECT_EQ(3.0f, product[14]);
  // In this order the scale also acts on the move, so 1 becomes 2 and 3 becomes 6.
  const VMath::Matrix4<float> other = scale * translate;
  EXPECT_EQ(2.0f, other[12]);
  EXPECT_EQ(6.0f, other[14]);
}

TEST(OpenGLMathTest, DegreesRoundTripAndWheelStepsStayBetweenMinusTenAndZero) {
  EXPECT_FLOAT_EQ(static_cast<float>(M_PI_2), DegreeToRadian(90));
  EXPECT_FLOAT_EQ(90.0f, RadianToDegree(DegreeToRadian(90)));

  float tz = 0;
  std::vector<float> steps;
  for (int i = 0; i < 40; ++i) steps.push_back(tz = WheelStepTz(tz, 1, false));
  EXPECT_NEAR(-0.3f, steps[0], 1e-6f);
  EXPECT_NEAR(-0.6f, steps[1], 1e-6f);
  EXPECT_EQ(-10.0f, steps.back());
  EXPECT_NEAR(-9.9f, steps[32], 1e-4f);
  EXPECT_EQ(-10.0f, steps[33]);  // the 34th step of 0.3 would pass -10
  // A step back of 0.3 from -0.1 would give 0.2, so the result is held at 0.
  EXPECT_EQ(0.0f, WheelStepTz(-0.1f, -1, false));
  // The flag cuts the step to a tenth, from 0.3 to 0.03.
  EXPECT_NEAR(-0.03f, WheelStepTz(0, 1, true), 1e-6f);
}

}  // namespace
}  // namespace Omber::GUI::OpenGL
