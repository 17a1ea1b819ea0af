/*
 * Table-driven checks of how a parameter value is constrained by its type and mapped linearly to a
 * position and back. Values are constrained before they become positions, and positions are
 * constrained after they become values, so both directions land on legal steps for stepped types.
 * Nothing is clamped to the range for real and integer types.
 */
#include <Omber/DataModel/Objects/ParamPositionMapper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Omber::DataModel::Objects::CLinearPositionMapper;
using Omber::DataModel::Objects::EParamType;
using Omber::DataModel::Objects::IParamPositionMapper;
using Omber::DataModel::Objects::kParamTypeBoolean;
using Omber::DataModel::Objects::kParamTypeInteger;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::DataModel::Objects::kParamTypeTrigger;
namespace ParamPositionMappingUtils = Omber::DataModel::Objects::ParamPositionMappingUtils;

// Booleans and triggers snap to an end, with the midpoint itself going to the minimum: 1.5 between
// 2 and 1 gives 2. Integers round halves away from zero, so -2.5 gives -3. Real and unknown types
// pass through.
TEST(ConstrainValue, SnapsRoundsOrKeepsByType) {
  const struct {
    double value, minimum, maximum;
    EParamType type;
    double expected;
  } cases[] = {
      {0.5, 0, 1, kParamTypeBoolean, 0},    {0.51, 0, 1, kParamTypeBoolean, 1},
      {-3, 0, 1, kParamTypeBoolean, 0},     {7, 0, 1, kParamTypeTrigger, 1},
      {0.5, 0, 1, kParamTypeTrigger, 0},    {2.5, 0, 10, kParamTypeInteger, 3},
      {-2.5, 0, 10, kParamTypeInteger, -3}, {12, 0, 10, kParamTypeInteger, 12},
      {2.4, 0, 10, kParamTypeInteger, 2},   {12.3, 0, 10, kParamTypeReal, 12.3},
      {-1.7, 0, 1, EParamType(42), -1.7},   {1.5, 2, 1, kParamTypeBoolean, 2},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ParamPositionMappingUtils::ConstrainValue(c.value, c.minimum, c.maximum, c.type),
                     c.expected)
        << c.value << " type " << c.type;
}

TEST(LinearPositionMapper, MapsValuesAndPositionsAtGivenPoints) {
  const struct {
    EParamType type;
    double minimum, maximum;
    double value, position;    // value -> position
    double position2, value2;  // position -> value
  } cases[] = {
      {kParamTypeInteger, 0, 10, 2.4, 0.2, 0.26, 3},
      {kParamTypeBoolean, 0, 1, 0.7, 1, 0.5, 0},
      {kParamTypeBoolean, 0, 1, 0.2, 0, 0.51, 1},
      {kParamTypeReal, 20, 20000, 30000, 29980.0 / 19980.0, 0.5, 10010},
      {kParamTypeReal, -60, 0, -6, 0.9, 1.5, 30},
      {kParamTypeReal, 1, -1, 0.5, 0.25, 0.25, 0.5},
      {kParamTypeTrigger, 0, 1, 1, 1, 0.4, 0},
  };
  // For the integer row, 2.4 rounds to 2 and gives 0.2, while position 0.26 gives 2.6 and rounds
  // to 3. With reversed bounds 1 and -1, 0.5 maps to -0.5 / -2, or 0.25.
  for (const auto& c : cases) {
    CLinearPositionMapper mapper(c.type, c.minimum, c.maximum);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(c.value), c.position) << c.value;
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(c.position2), c.value2) << c.position2;
  }
}

TEST(LinearPositionMapper, EqualOrNanBoundsNeverDivideByZero) {
  CLinearPositionMapper mapper(kParamTypeReal, 5, 5);
  // An empty range uses 1 as its inverse, so 7 maps to 7 - 5, and every finite position maps back
  // to 5.
  EXPECT_EQ(mapper.GetInverseRange(), 1.0);
  EXPECT_DOUBLE_EQ(mapper.ValueToPosition(7), 2.0);
  EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.8), 5.0);
  mapper.SetMax(std::nan(""));
  EXPECT_EQ(mapper.GetInverseRange(), 1.0);
  mapper.SetMax(9);
  // A usable bound restores the real inverse, 1 / (9 - 5).
  EXPECT_DOUBLE_EQ(mapper.GetInverseRange(), 0.25);
  mapper.SetMin(1);
  EXPECT_DOUBLE_EQ(mapper.ValueToPosition(3), 0.25);
}

TEST(LinearPositionMapper, CloneKeepsEveryField) {
  CLinearPositionMapper mapper(kParamTypeInteger, -10, 10);
  std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
  mapper.SetMax(30);
  mapper.SetParamType(kParamTypeReal);
  // The clone still rounds 0.4 to 0 over -10 to 10. The changed original would give 10.4 / 40.
  EXPECT_DOUBLE_EQ(clone->ValueToPosition(0.4), 0.5);
  EXPECT_DOUBLE_EQ(clone->PositionToValue(0.76), 5);
}
