#include <Omber/DataModel/Objects/ParamValueCurve.h>

#include <Omber/DataModel/Objects/ParamPositionMapper.h>

#include <gtest/gtest.h>

#include <cmath>

using Omber::DataModel::Objects::CLinearPositionMapper;
using Omber::DataModel::Objects::EParamValueCurve;
using Omber::DataModel::Objects::EParamValueCurveUtils;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::Math::IFunction;

namespace {

struct Pair {
  const IFunction* first = nullptr;
  const IFunction* second = nullptr;
};

Pair Functions(int curve) {
  Pair pair;
  EParamValueCurveUtils::GetFunctions(EParamValueCurve(curve), pair.first, pair.second);
  return pair;
}

}  // namespace

TEST(ParamValueCurve, MapsPositionsToNormalizedValues) {
  const struct {
    int curve;
    double position;
    double expected;
  } cases[] = {
      {0, 0.5, std::log(501.0) / std::log(1001.0)},
      {1, 0.5, std::log(51.0) / std::log(101.0)},
      {2, 0.5, std::log(6.0) / std::log(11.0)},
      {3, 0.3, 0.3},
      {4, 0.25, 0.5},
      {4, -1.0, 0.0},
      {5, 0.5, std::log2(1.5)},
      {6, 0.3, 0.3},
      {7, 0.5, std::pow(2.0, 0.5) - 1.0},
      {8, 0.5, 0.25},
      {9, 0.7, 0.7},
      {10, 0.5, (std::pow(11.0, 0.5) - 1.0) / 10.0},
      {11, 0.5, (std::pow(101.0, 0.5) - 1.0) / 100.0},
      {12, 0.5, (std::pow(1001.0, 0.5) - 1.0) / 1000.0},
      {13, 0.4, 0.4},
      {-1, 0.4, 0.4},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Functions(c.curve).first->f(c.position), c.expected, 1e-12) << c.curve;
}

TEST(ParamValueCurve, PairsAreInverseAndKeepTheEnds) {
  for (int curve = -1; curve <= 13; ++curve) {
    const Pair pair = Functions(curve);
    for (double p : {0.0, 0.1, 0.5, 0.9, 1.0})
      EXPECT_NEAR(pair.second->f(pair.first->f(p)), p, 1e-12) << curve << " at " << p;
    EXPECT_NEAR(pair.first->f(0.0), 0.0, 1e-15) << curve;
    EXPECT_NEAR(pair.first->f(1.0), 1.0, 1e-12) << curve;
  }
}

TEST(ParamValueCurve, SharedObjectsAndIdentities) {
  const Pair squareRoot = Functions(4);
  const Pair square = Functions(8);
  EXPECT_EQ(squareRoot.first, square.second);
  EXPECT_EQ(squareRoot.second, square.first);
  for (int curve : {3, 6, 9, 13, -1}) {
    const Pair pair = Functions(curve);
    EXPECT_EQ(pair.first, pair.second) << curve;
    EXPECT_EQ(pair.first, Functions(6).first) << curve;
  }
  EXPECT_STREQ(EParamValueCurveUtils::EParamValueCurveStrings[4], "Square Root");
  EXPECT_STREQ(EParamValueCurveUtils::EParamValueCurveStrings[6], "Linear");
}

TEST(ParamValueCurve, CurveAndMapperCombineIntoValues) {
  // A "log" control over 20 Hz to 20 kHz: position -> curve -> mapper, and back.
  CLinearPositionMapper mapper(kParamTypeReal, 20, 20000);
  const Pair log = Functions(5);
  const double value = mapper.PositionToValue(log.first->f(0.5));
  EXPECT_NEAR(value, 20 + 19980 * std::log2(1.5), 1e-9);
  EXPECT_NEAR(log.second->f(mapper.ValueToPosition(value)), 0.5, 1e-12);
}
