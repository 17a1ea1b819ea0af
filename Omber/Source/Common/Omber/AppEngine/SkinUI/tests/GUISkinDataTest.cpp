/*
 * Drives a CGUISkinData directly, with invoker, timers and log supplied by the fixture and no
 * widget or window involved. Event recorders note the order in which activation and capture
 * changes are announced, while counters show how often disconnect commands and open requests run.
 * The later tests follow the teardown order, Disconnect first and CleanUp after it, and check what
 * each step leaves behind in an enclosing layout or open list.
 */
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <memory>

namespace Omber::AppEngine {
namespace {

using Core::Testing::CEventRecorder;
using Core::Testing::CFunctionCommand;

class GUISkinDataTest : public ::testing::Test {
 protected:
  std::unique_ptr<CGUISkinData> MakeData(ISkinUI* parent) {
    return std::make_unique<CGUISkinData>(timers_, invoker_, parent, nullptr, &log_);
  }
  // These outlive any CGUISkinData made in a test body, which keeps hold of them through MakeData.
  System::Testing::CManualInvoker invoker_;
  System::Testing::CManualTimerProvider timers_;
  CoreUtilities::CMemMessageLog log_;
};

TEST_F(GUISkinDataTest, ANestedSkinIsActiveOnlyWhileItsParentIs) {
  auto parent = MakeData(nullptr);
  auto nested = MakeData(parent.get());
  CEventRecorder events;
  events.Listen(parent->GetIsActiveChangedEvent(), "parent");
  events.Listen(nested->GetIsActiveChangedEvent(), "nested");

  parent->Activate(true);
  parent->Activate(true);
  EXPECT_EQ(events.log, std::vector<std::string>{"parent"})
      << "a nested skin whose own flag is clear hears nothing";
  // The parent is already active, so setting the nested flag takes effect at once and adds the
  // second log entry, "nested".
  nested->Activate(true);
  EXPECT_TRUE(nested->IsActive());
  parent->Activate(false);
  // IsActive combines the skin's own flag with its parent's state, while GetActive reports the own
  // flag alone. That flag survives the parent's pause, so reactivating the parent brings the
  // nested skin back without another call.
  EXPECT_FALSE(nested->IsActive());
  EXPECT_TRUE(nested->GetActive());
  parent->Activate(true);
  // The nested skin listens to its parent first.
  EXPECT_EQ(events.log,
            (std::vector<std::string>{"parent", "nested", "nested", "parent", "nested", "parent"}));
  events.StopAll();
}

TEST_F(GUISkinDataTest, OverlappingGesturesMakeOneBeginAndOneEnd) {
  auto data = MakeData(nullptr);
  Core::CCapture first;
  Core::CCapture second;
  data->RegisterUserCaptureControl(first);
  data->RegisterUserCaptureControl(second);
  CEventRecorder events;
  events.Listen(data->GetBeginCaptureEvent(), "begin");
  events.Listen(data->GetEndCaptureEvent(), "end");
  // The captures are counted: 0 to 1 announces "begin", 1 to 2 and 2 to 1 are silent, and 1 to 0
  // announces "end".
  first.BeginCapture();
  second.BeginCapture();
  first.EndCapture();
  EXPECT_TRUE(data->IsCapturing());
  second.EndCapture();
  data->EndCapture();  // an extra end at 0 is ignored
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "end"}));
  data->Disconnect();
  first.BeginCapture();
  EXPECT_FALSE(data->IsCapturing()) << "disconnected controls are no longer heard";
  first.EndCapture();
  events.StopAll();
}

TEST_F(GUISkinDataTest, DisconnectRunsEachCommandOnceAndCleanUpRemovesTheCellsFromTheEnclosingLayout) {
  auto data = MakeData(nullptr);
  int runs = 0;
  std::atomic<int> deleted{0};
  data->AddDisconnectCommand(*new CFunctionCommand([&] { ++runs; }, &deleted));
  Layout::CGroupLayoutCell enclosing(0, 0, 0, 0, 0, Layout::kHorizontal);
  auto* cell = new Layout::CGroupLayoutCell(10, 10, 0, 0, 0, Layout::kVertical);
  cell->SetAutoSizeX(false);
  cell->SetAutoSizeY(false);
  enclosing.AddCell(cell, Layout::CLayoutOptions(), Core::kOwned);
  enclosing.SetAutoRecompute(true, true);
  // Establishes the starting width of 10, so that the 0 after Disconnect can only come from the
  // cell's removal.
  EXPECT_EQ(enclosing.GetSize().width, 10);
  data->AddTopLevelCell(*cell);
  data->Activate(true);

  data->Disconnect();
  // A repeated Disconnect must change nothing: the command has already run and been deleted, so
  // both counters stay at 1.
  data->Disconnect();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(data->IsActive());
  EXPECT_TRUE(enclosing.IsAutoRecompute());
  EXPECT_EQ(enclosing.GetSize().width, 0) << "the enclosing layout recomputed without the skin's cell";
  data->CleanUp();  // deletes the cell, which left its parent
  EXPECT_TRUE(data->GetTopLevelCells().empty());
}

TEST_F(GUISkinDataTest, ADisabledEnclosingListKeepsTheNestedRequestsUntilItRuns) {
  auto data = MakeData(nullptr);
  int opened = 0;
  class CRequest : public virtual Core::TIReturnCommand<bool> {
   public:
    explicit CRequest(int& opened) : opened_(opened) {}
    bool Execute() override { return ++opened_ > 0; }

   private:
    int& opened_;
  };
  data->GetOpenList().AddOpenRequest(*new CRequest(opened));
  CWidgetOpenList enclosing;
  enclosing.Enable(false);
  // The nested list takes over the disabled state of the enclosing one, so the request waits and
  // opened stays 0.
  data->ProcessWidgetsOpenList(&enclosing);
  EXPECT_FALSE(data->GetOpenList().IsEnabled());
  EXPECT_EQ(opened, 0);
  enclosing.Enable(true);
  // Running the enclosing list reaches the nested request, whose Execute raises opened from 0 to 1
  // and returns true.
  EXPECT_TRUE(enclosing.Execute());
  EXPECT_EQ(opened, 1);
  data->CleanUp();  // takes the list out of the enclosing one
  EXPECT_EQ(enclosing.GetEntryCount(), 0);
}

}  // namespace
}  // namespace Omber::AppEngine
