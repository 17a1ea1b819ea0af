/*
 * Checks an adapter that presents a constant as a read-only view in the form of a capture
 * parameter. Each read goes to the constant itself, so nothing is cached and a change of the
 * constant shows without an event. The ownership flag decides whether the adapter deletes the
 * constant, and a live-object counter makes that visible.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/ConstantToCaptureParamAdapter.h>
#include <Omber/DataModel/Objects/tests/TestFunctions.h>

#include <gtest/gtest.h>

#include <memory>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CConstantToCaptureParamAdapter;
using Omber::DataModel::Objects::kParamTypeReal;
using Omber::DataModel::Testing::CCountedConstant;

TEST(ConstantToCaptureParamAdapter, WithoutConstantReadsZeroOverARealInfoFromZeroToZero) {
  // Null is a valid constant: the adapter then reads 0 and still offers a complete info.
  CConstantToCaptureParamAdapter adapter(nullptr, kNotOwned);
  EXPECT_EQ(adapter.GetValue(), 0.0);
  EXPECT_EQ(adapter.GetInfo().GetType(), kParamTypeReal);
  EXPECT_EQ(adapter.GetInfo().GetMin(), 0.0);
  EXPECT_EQ(adapter.GetInfo().GetMax(), 0.0);
  EXPECT_EQ(adapter.GetInfo().GetDefault(), 0.0);
}

TEST(ConstantToCaptureParamAdapter, DeletesTheConstantOnlyWhenItOwnsIt) {
  // Taken as a baseline, so the checks count only the constants made in this test.
  const int before = CCountedConstant::live;
  CCountedConstant kept(3.5);
  {
    CConstantToCaptureParamAdapter adapter(&kept, kNotOwned);
    EXPECT_EQ(adapter.GetValue(), 3.5);
  }
  EXPECT_EQ(CCountedConstant::live, before + 1);
  {
    CConstantToCaptureParamAdapter adapter(new CCountedConstant(1.25), kOwned);
    EXPECT_EQ(adapter.GetValue(), 1.25);
    EXPECT_EQ(CCountedConstant::live, before + 2);
  }
  // The owned constant went with its adapter; the one left is `kept`, which lives on the stack and
  // would be freed wrongly if an adapter deleted it.
  EXPECT_EQ(CCountedConstant::live, before + 1);
}

TEST(ConstantToCaptureParamAdapter, ReadsTheConstantAnewOnEveryCallAndNeverNotifies) {
  CCountedConstant constant(1.0);
  CConstantToCaptureParamAdapter adapter(&constant, kNotOwned);
  CEventRecorder events;
  events.Listen(adapter.GetValueChangedEvent(), "changed");
  events.Listen(adapter.GetBeginCaptureEvent(), "begin");
  events.Listen(adapter.GetEndCaptureEvent(), "end");
  EXPECT_EQ(adapter.GetValue(), 1.0);
  // The constant has no way to tell the adapter, so the new value is found only by reading again.
  constant.Set(-2.0);
  EXPECT_EQ(adapter.GetValue(), -2.0);
  EXPECT_EQ(adapter.GetValue(), -2.0);
  EXPECT_FALSE(adapter.IsCapturing());
  EXPECT_TRUE(events.log.empty());
}

TEST(ConstantToCaptureParamAdapter, CopyReadsItsOwnCloneAndTheInfo) {
  const int before = CCountedConstant::live;
  // The raw pointer is kept after ownership passes to the adapter, so the test can alter the
  // original behind it. It is valid only until `first` is reset.
  auto* constant = new CCountedConstant(0.75);
  auto first = std::make_unique<CConstantToCaptureParamAdapter>(constant, kOwned);
  first->GetWritableInfo().SetMax(4.0);
  CConstantToCaptureParamAdapter copy(*first);
  EXPECT_EQ(copy.GetValue(), 0.75);
  EXPECT_EQ(copy.GetInfo().GetMax(), 4.0);
  // The copy clones the constant, which is why it stays at 0.75 when the original goes to 9 and
  // survives the original's deletion.
  EXPECT_NE(&copy.GetConstant(), constant);
  constant->Set(9.0);
  EXPECT_EQ(first->GetValue(), 9.0);
  EXPECT_EQ(copy.GetValue(), 0.75);
  first.reset();
  EXPECT_EQ(copy.GetValue(), 0.75);
  EXPECT_EQ(CCountedConstant::live, before + 1);
}
