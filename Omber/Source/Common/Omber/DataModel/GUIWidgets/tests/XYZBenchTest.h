#pragma once
// The fixture of the tests of widgets on three parameters: a widget bench
// following three real parameters x, y and z from 0 to 1 (default 0.5), all
// at one starting value; each test leaves their gestures balanced.

#include <Omber/DataModel/GUIWidgets/tests/WidgetTestSupport.h>
#include <Omber/GUI/tests/support/WidgetBench.h>

#include <gtest/gtest.h>

namespace Omber::DataModel::GUIWidgets::Testing {

class XYZBenchTest : public ::testing::Test {
 protected:
  XYZBenchTest(int width, int height, double value) : bench(width, height), value_(value) {}

  // A derived SetUp returns when this one failed (HasFatalFailure()).
  void SetUp() override {
    ASSERT_TRUE(bench.IsReady());
    for (Objects::CCaptureParam* p : {&x, &y, &z}) {
      Prepare(*p, Objects::kParamTypeReal, 0, 1, 0.5, value_);
      bench.Follow(*p);
    }
  }
  void TearDown() override { EXPECT_TRUE(bench.AllGesturesBalanced()); }

  Objects::CCaptureParam x, y, z;
  GUI::Testing::CWidgetBench bench;

 private:
  double value_;
};

}  // namespace Omber::DataModel::GUIWidgets::Testing
