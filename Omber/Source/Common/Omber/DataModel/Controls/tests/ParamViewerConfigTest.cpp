#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Controls::CParamViewerConfig;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::EParamType;
namespace Objects = Omber::DataModel::Objects;

namespace {

CParamInfo Info(EParamType type, double minimum, double maximum, double defaultValue = 0.0) {
  return CParamInfo(type, minimum, maximum, defaultValue);
}

}  // namespace

TEST(ParamViewerConfig, IntegerInfoLimitsThePositionsCount) {
  CParamInfo info = Info(Objects::kParamTypeInteger, 0, 4);
  CParamViewerConfig config(&info);
  EXPECT_EQ(config.GetPositionsCount(), 5);
  config.SetPositionsCount(9);
  EXPECT_EQ(config.GetPositionsCount(), 5);
  config.SetPositionsCount(3);
  EXPECT_EQ(config.GetPositionsCount(), 3);
  info.SetName("renamed");  // any change of the info asks for the natural count again
  EXPECT_EQ(config.GetPositionsCount(), 5);
  EXPECT_EQ(config.ValueToPosition(2.0, true), 0.5);
  EXPECT_EQ(config.PositionToValue(0.6), 2.0);  // 0.6 x 4 + 0.5 = 2.9 truncates to 2
}

TEST(ParamViewerConfig, BooleanInfoSnapsToItsBounds) {
  struct Case {
    double minimum, maximum, position, value;
  };
  const Case cases[] = {{0, 1, 0.3, 0}, {0, 1, 0.7, 1}, {10, 11, 0.3, 10}, {10, 11, 0.7, 11}};
  for (const Case& c : cases) {
    CParamInfo info = Info(Objects::kParamTypeBoolean, c.minimum, c.maximum);
    CParamViewerConfig config(&info);
    EXPECT_EQ(config.GetPositionsCount(), 2);
    EXPECT_EQ(config.PositionToValue(c.position), c.value)
        << c.minimum << ".." << c.maximum << " at " << c.position;
  }
}

TEST(ParamViewerConfig, CurvesAndLogScale) {
  CParamInfo unit = Info(Objects::kParamTypeReal, 0, 1);
  CParamViewerConfig curved(&unit);
  curved.SetValueCurve(Objects::kParamValueCurveLog);
  EXPECT_NEAR(curved.PositionToValue(0.5), std::log2(1.5), 1e-12);
  EXPECT_NEAR(curved.ValueToPosition(std::log2(1.5), false), 0.5, 1e-12);

  CParamInfo audio = Info(Objects::kParamTypeReal, 20, 20000);
  CParamViewerConfig logScale(&audio);
  logScale.SetLogScale(true);
  EXPECT_NEAR(logScale.PositionToValue(0.5), 20 * std::sqrt(1000.0), 1e-9);
  EXPECT_NEAR(logScale.ValueToPosition(20 * std::sqrt(1000.0), false), 0.5, 1e-12);
}

TEST(ParamViewerConfig, ZoomAndOffset) {
  CParamInfo info = Info(Objects::kParamTypeReal, 0, 1);
  CParamViewerConfig config(&info);
  config.SetZoomFactor(4);
  config.SetOffset(0.5);
  EXPECT_DOUBLE_EQ(config.ValueToPosition(0.5, false), 0.5);
  EXPECT_DOUBLE_EQ(config.PositionToValue(0.0), 0.375);
  EXPECT_EQ(config.ValueToPosition(0.0, true), 0.0);  // -1.5 clipped
}

TEST(ParamViewerConfig, ZoomBelowOneIsOneButStillAnnounced) {
  CParamViewerConfig config;
  CEventRecorder events;
  events.Listen(config.GetZoomChangedEvent(), "zoom");
  events.Listen(config.GetConfigChangedEvent(), "config");
  config.SetZoomFactor(0.5);
  config.SetZoomFactor(0.5);
  config.SetZoomFactor(1.0);  // equal to the stored 1: nothing
  EXPECT_EQ(config.GetZoomFactor(), 1.0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"zoom", "config", "zoom", "config"}));
}

TEST(ParamViewerConfig, MinAndMaxPositionsFollowTheReverse) {
  CParamInfo info = Info(Objects::kParamTypeReal, 0, 10, 2.5);
  CParamViewerConfig config(&info);
  EXPECT_EQ(config.GetMinPosition(true), 0.0);
  EXPECT_EQ(config.GetMaxPosition(true), 1.0);
  EXPECT_EQ(config.GetDefaultPosition(true), 0.25);
  CEventRecorder events;
  events.Listen(config.GetReverseChangedEvent(), "reverse");
  events.Listen(config.GetConfigChangedEvent(), "config");
  config.SetReverse(true);
  config.SetReverse(true);
  EXPECT_EQ(events.log, (std::vector<std::string>{"reverse", "config"}));
  EXPECT_EQ(config.GetMinPosition(true), 0.0);
  EXPECT_EQ(config.GetMaxPosition(true), 1.0);
  EXPECT_EQ(config.GetDefaultPosition(true), 0.75);
  EXPECT_EQ(config.PositionToValue(0.75), 2.5);
}

TEST(ParamViewerConfig, PositionsZoomMultipliesTheCount) {
  CParamInfo info = Info(Objects::kParamTypeReal, 0, 1);
  CParamViewerConfig config(&info);
  config.SetPositionsCount(11);
  config.EnablePositionsZoom(true);
  config.SetZoomFactor(4);
  EXPECT_EQ(config.GetTotalPositionsCount(), 41);
  EXPECT_DOUBLE_EQ(config.GetVisiblePositionsCount(), 11.0);
  config.SetPositionsZoomBaseRatio(2);
  config.SetZoomFactor(7);  // 2 to the power floor(log2(7)) = 4
  EXPECT_EQ(config.GetTotalPositionsCount(), 41);
  config.SetPositionsZoomMaxRatio(3);
  EXPECT_EQ(config.GetTotalPositionsCount(), 31);
}

TEST(ParamViewerConfig, WithoutAnInfo) {
  CParamViewerConfig config;
  EXPECT_EQ(config.PositionToValue(0.7), 0.0);
  EXPECT_EQ(config.GetDefaultPosition(true), 0.0);
  config.SetPositionsCount(0);
  EXPECT_EQ(config.GetPositionsCount(), 1);
  config.SetPositionsCount(-7);
  EXPECT_EQ(config.GetPositionsCount(), -1);
}

TEST(ParamViewerConfig, HugeIntegerRangeDoesNotOverflowTheCount) {
  CParamInfo info = Info(Objects::kParamTypeInteger, -1e300, 1e300);
  CParamViewerConfig config(&info);
  EXPECT_GT(config.GetPositionsCount(), 1);
  CParamInfo broken = Info(Objects::kParamTypeInteger, 0, std::nan(""));
  CParamViewerConfig continuous(&broken);
  EXPECT_EQ(continuous.GetPositionsCount(), -1);
}

TEST(ParamViewerConfig, ConnectionFollowsOneInfoAtATime) {
  CParamInfo first = Info(Objects::kParamTypeInteger, 0, 4);
  CParamInfo second = Info(Objects::kParamTypeInteger, 0, 9);
  CParamViewerConfig config(&first);
  CEventRecorder events;
  events.Listen(config.GetParamChangedEvent(), "param");
  config.ConnectParamInfo(second);
  EXPECT_EQ(config.GetPositionsCount(), 10);
  first.SetMax(2);  // no longer followed
  EXPECT_EQ(config.GetPositionsCount(), 10);
  config.Disconnect();
  EXPECT_EQ(config.GetParamInfo(), nullptr);
  EXPECT_EQ(events.Count("param"), 1);
}
