/*
 * Exercises curve and surface descriptions whose default is itself a function. Until one is set
 * explicitly, the default is a constant drawn from the last axis (Y for a curve, Z for a surface);
 * after that the axes no longer move it. An event recorder is attached before the changes under
 * test, and its count is cumulative, so each expected number includes the notifications of the
 * earlier steps.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <gtest/gtest.h>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCurveInfo;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::CSurfaceInfo;
using Omber::Math::CConstantBinaryFunction;
using Omber::Math::CConstantFunction;

namespace {

CParamInfo AxisWithDefault(double value) {
  return CParamInfo(Omber::DataModel::Objects::kParamTypeReal, 0.0, 1.0, value, "Axis");
}

}  // namespace

TEST(CurveInfo, ImplicitDefaultFollowsTheYAxis) {
  CCurveInfo info("Curve");
  EXPECT_EQ(info.GetDefault().f(0.3), 0.0);
  CEventRecorder events;
  events.Listen(info.GetInfoChangedEvent(), "changed");
  info.SetYInfo(AxisWithDefault(0.5));
  EXPECT_EQ(info.GetDefault().f(0.3), 0.5);
  info.GetWritableYInfo().SetDefault(0.75);  // a change of the axis itself is relayed too
  EXPECT_EQ(info.GetDefault().f(0.3), 0.75);
  // One notification comes from replacing the axis and one from editing the new axis in place; if
  // the relay were lost in the replacement, the count would stay at 1.
  EXPECT_EQ(events.Count("changed"), 2);
}

TEST(CurveInfo, ExplicitDefaultWins) {
  CCurveInfo info("Curve");
  info.SetDefault(Omber::Math::FunctionObjectsLibrary::Square());
  info.SetYInfo(AxisWithDefault(0.5));
  // Square gives 0.5 * 0.5 = 0.25, while a default that still followed the Y axis would give 0.5.
  EXPECT_EQ(info.GetDefault().f(0.5), 0.25);
  info.SetDefault(info.GetDefault());  // its own default: cloned before the old one goes
  EXPECT_EQ(info.GetDefault().f(0.5), 0.25);
}

TEST(CurveInfo, SetInfoNotifiesOnceAndClonesTheDefault) {
  CCurveInfo source("Source", "Comment", AxisWithDefault(0.1), AxisWithDefault(0.2));
  CCurveInfo target("Target");
  CEventRecorder events;
  events.Listen(target.GetInfoChangedEvent(), "changed");
  target.SetInfo(source);
  EXPECT_EQ(events.Count("changed"), 1);
  EXPECT_STREQ(target.GetName(), "Source");
  EXPECT_EQ(target.GetXInfo().GetDefault(), 0.1);
  // The source has no default of its own, so this is the constant drawn from its Y axis (0.2), not
  // from its X axis (0.1).
  EXPECT_EQ(target.GetDefault().f(0.0), 0.2);
  EXPECT_NE(&target.GetDefault(), &source.GetDefault());
  // The copied default is explicit now: the axis no longer moves it.
  target.SetYInfo(AxisWithDefault(0.9));
  EXPECT_EQ(target.GetDefault().f(0.0), 0.2);
  // Listening again after the copy: one notification per axis change.
  EXPECT_EQ(events.Count("changed"), 2);
}

TEST(CurveInfo, CopyKeepsTheExplicitDefaultOnly) {
  CCurveInfo implicit("Curve", nullptr, AxisWithDefault(0.0), AxisWithDefault(0.3));
  CCurveInfo copy(implicit);
  copy.SetYInfo(AxisWithDefault(0.6));
  // Unlike SetInfo, copy construction leaves an implicit default implicit, so it moves from 0.3 to
  // 0.6 with the axis.
  EXPECT_EQ(copy.GetDefault().f(0.0), 0.6);

  CConstantFunction constant(0.4);
  CCurveInfo withDefault("Curve", nullptr, AxisWithDefault(0.0), AxisWithDefault(0.3), &constant);
  CCurveInfo copyWithDefault(withDefault);
  EXPECT_EQ(copyWithDefault.GetDefault().f(0.0), 0.4);
}

TEST(SurfaceInfo, ImplicitDefaultFollowsTheZAxis) {
  CSurfaceInfo info("Surface");
  EXPECT_EQ(info.GetDefault().f(0.1, 0.2), 0.0);
  CEventRecorder events;
  events.Listen(info.GetInfoChangedEvent(), "changed");
  info.SetZInfo(AxisWithDefault(0.25));
  EXPECT_EQ(info.GetDefault().f(0.1, 0.2), 0.25);
  info.SetXInfo(AxisWithDefault(0.5));
  // The X axis notifies as well, although the default depends on Z alone.
  EXPECT_EQ(events.Count("changed"), 2);
  info.SetDefault(CConstantBinaryFunction(0.8));
  info.SetZInfo(AxisWithDefault(0.1));
  EXPECT_EQ(info.GetDefault().f(0.1, 0.2), 0.8);
}

TEST(SurfaceInfo, SetInfoNotifiesOnceAndClonesTheDefault) {
  CSurfaceInfo source("Source", nullptr, AxisWithDefault(0.1), AxisWithDefault(0.2), AxisWithDefault(0.3));
  source.SetDefault(CConstantBinaryFunction(0.7));
  CSurfaceInfo target;
  CEventRecorder events;
  events.Listen(target.GetInfoChangedEvent(), "changed");
  target = source;
  // Assignment replaces the name, three axes and the default, yet listeners hear of it once.
  EXPECT_EQ(events.Count("changed"), 1);
  EXPECT_EQ(target.GetDefault().f(0, 0), 0.7);
  EXPECT_NE(&target.GetDefault(), &source.GetDefault());
  EXPECT_EQ(target.GetZInfo().GetDefault(), 0.3);
}
