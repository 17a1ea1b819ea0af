/*
 * Checks the curve and surface viewers against real curve and surface objects: how positions map
 * through the function, which events come out in which order, and how the automatic positions
 * counts are chosen. A recorder writes the viewer's events into one list, which is compared whole
 * after a group of steps and then cleared for the next. The viewed object is declared before its
 * viewer, so that it outlives it.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/Controls/SurfaceViewer.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Controls::CCurveViewer;
using Omber::DataModel::Controls::CSurfaceViewer;
using Omber::DataModel::Objects::CCaptureCurve;
using Omber::DataModel::Objects::CCaptureSurface;
using Omber::DataModel::Objects::CParamInfo;
namespace Objects = Omber::DataModel::Objects;

namespace {

// On a linear axis from 0 to 1 a value and its position are the same number, so expected positions
// can be read straight off the function.
CParamInfo UnitAxis(double defaultValue = 0.0) {
  return CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, defaultValue);
}

void SetUnitAxes(CCaptureCurve& curve, double yDefault = 0.0) {
  curve.GetWritableInfo().SetXInfo(UnitAxis());
  curve.GetWritableInfo().SetYInfo(UnitAxis(yDefault));
}

}  // namespace

TEST(CurveViewer, MapsXPositionsThroughTheCurve) {
  CCaptureCurve curve(&Omber::Math::FunctionObjectsLibrary::Square(), Omber::Core::kNotOwned);
  SetUnitAxes(curve);
  CCurveViewer viewer(&curve);
  // 0.5 squared is 0.25; reversing the Y axis then gives 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(viewer.GetPosition(0.5, true), 0.25);
  viewer.GetYParamConfig().SetReverse(true);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(0.5, true), 0.75);
}

TEST(CurveViewer, DisconnectedViewerGivesTheYDefaultPosition) {
  CCaptureCurve curve;
  // The 0.3 default differs from the 0 expected after disconnecting, so an answer still taken from
  // the curve's info would show.
  SetUnitAxes(curve, 0.3);
  CCurveViewer viewer(&curve);
  viewer.Disconnect();
  // The configurations keep their cached ranges but no longer have an info.
  EXPECT_EQ(viewer.GetPosition(0.9, false), 0.0);
  EXPECT_FALSE(viewer.IsCapturing());
  EXPECT_EQ(viewer.GetConstCaptureCurve(), nullptr);
}

TEST(CurveViewer, EventsOfConnectionValueConfigurationAndZoom) {
  CCaptureCurve curve;
  SetUnitAxes(curve);
  CCurveViewer viewer;
  CEventRecorder events;
  events.Listen(viewer.GetCurveViewChangedEvent(), "view");
  events.Listen(viewer.GetCurveViewSpecChangedEvent(), "spec");
  events.Listen(viewer.GetZoomChangedEvent(), "zoom");
  events.Listen(viewer.GetBeginCaptureEvent(), "begin");
  events.Listen(viewer.GetEndCaptureEvent(), "end");
  viewer.ConnectTo(curve);
  EXPECT_EQ(events.log, (std::vector<std::string>{"view"}));
  events.log.clear();

  curve.SetValue(Omber::Math::CConstantFunction(0.5));
  viewer.GetXParamConfig().SetLogScale(true);
  viewer.GetYParamConfig().SetZoomFactor(2);
  viewer.SetVertical(true);
  viewer.SetVertical(true);
  curve.BeginCapture();
  EXPECT_TRUE(viewer.IsCapturing());
  curve.EndCapture();
  // The list reads in groups: view for the new value; spec, view for the log scale; zoom, spec,
  // view for the zoom factor; spec, view for SetVertical, whose repeat adds nothing; begin, end
  // for the gesture.
  EXPECT_EQ(events.log, (std::vector<std::string>{"view", "spec", "view", "zoom", "spec", "view", "spec",
                                                  "view", "begin", "end"}));
  events.log.clear();
  // The log is cleared before this call, so the empty log below covers both the disconnection and
  // the later value.
  viewer.Disconnect();
  curve.SetValue(Omber::Math::CConstantFunction(0.25));
  EXPECT_TRUE(events.log.empty());
}

TEST(CurveViewer, AutoSetPositionsCountTouchesBothAxes) {
  CCaptureCurve curve;
  curve.GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeInteger, 0, 4));
  curve.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeBoolean, 0, 1));
  CCurveViewer viewer(&curve);
  // The starting counts differ from the expected ones, so a call without effect would fail: the
  // integers 0 to 4 make 5 positions, a boolean makes 2.
  viewer.GetXParamConfig().SetPositionsCount(3);
  viewer.GetYParamConfig().SetPositionsCount(1);
  viewer.AutoSetPositionsCount();
  EXPECT_EQ(viewer.GetXParamConfig().GetPositionsCount(), 5);
  EXPECT_EQ(viewer.GetYParamConfig().GetPositionsCount(), 2);
}

TEST(SurfaceViewer, MapsPositionsThroughTheSurfaceAndConnectsSilently) {
  CCaptureSurface surface;
  auto& info = surface.GetWritableInfo();
  info.SetXInfo(UnitAxis());
  info.SetYInfo(UnitAxis());
  info.SetZInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 2.0, 0.0));
  surface.SetValue(Omber::Math::CConstantBinaryFunction(0.5));
  CSurfaceViewer viewer;
  CEventRecorder events;
  events.Listen(viewer.GetSurfaceViewChangedEvent(), "view");
  events.Listen(viewer.GetSurfaceViewSpecChangedEvent(), "spec");
  viewer.ConnectTo(surface);
  EXPECT_TRUE(events.log.empty());
  // 0.5 on a Z axis from 0 to 2 lies at 0.25; the two input positions do not matter to a constant
  // surface.
  EXPECT_DOUBLE_EQ(viewer.GetPosition(0.1, 0.9, true), 0.25);
  surface.SetValue(Omber::Math::CConstantBinaryFunction(1.0));
  viewer.GetZParamConfig().SetReverse(true);
  EXPECT_EQ(events.log, (std::vector<std::string>{"view", "spec", "view"}));
  viewer.Disconnect();
  // GetPosition returns before any mapping when no surface is connected, so the reversed Z axis
  // plays no part in this 0.
  EXPECT_EQ(viewer.GetPosition(0.1, 0.9, true), 0.0);
  EXPECT_FALSE(viewer.IsCapturing());
}

TEST(SurfaceViewer, AutoSetPositionsCountTouchesAllThreeAxes) {
  CCaptureSurface surface;
  // The ranges differ so that swapped axes would show: 0 to 2, 0 to 3 and 0 to 4 give 3, 4 and 5
  // positions.
  surface.GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeInteger, 0, 2));
  surface.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeInteger, 0, 3));
  surface.GetWritableInfo().SetZInfo(CParamInfo(Objects::kParamTypeInteger, 0, 4));
  CSurfaceViewer viewer(&surface);
  viewer.GetXParamConfig().SetPositionsCount(1);
  viewer.GetYParamConfig().SetPositionsCount(1);
  viewer.GetZParamConfig().SetPositionsCount(1);
  viewer.AutoSetPositionsCount();
  EXPECT_EQ(viewer.GetXParamConfig().GetPositionsCount(), 3);
  EXPECT_EQ(viewer.GetYParamConfig().GetPositionsCount(), 4);
  EXPECT_EQ(viewer.GetZParamConfig().GetPositionsCount(), 5);
}
