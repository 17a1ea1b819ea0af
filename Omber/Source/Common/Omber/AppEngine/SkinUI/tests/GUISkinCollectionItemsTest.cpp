#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/System/tests/support/AllocationCounter.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::AppEngine {
namespace {

class GUISkinCollectionItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host_.Create(static_cast<objc_object*>(nullptr))); }
  void TearDown() override { host_.Destroy(); }

  // The widths of the items' widgets (5 high), left to right.
  static std::vector<int> RowWidths(CGUISkinWidget& widget) {
    std::vector<std::pair<int, int>> placed;
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(
        widget.GetSkinLightWidget()->BuildChildrenIterator());
    for (children->First(); !children->IsNull(); children->Next()) {
      GUI::ILightWidget* child = children->Item();
      if (child->GetGraphics().GetSize().height == 5)
        placed.emplace_back(child->GetPosition().x, child->GetGraphics().GetSize().width);
    }
    std::sort(placed.begin(), placed.end());
    std::vector<int> widths;
    for (auto const& [x, width] : placed) widths.push_back(width);
    return widths;
  }

  // The count of the skin's collection "c", or null.
  static DataModel::ICaptureParam* Count(CGUISkinWidget& widget) {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject("c.count");
    return object == nullptr ? nullptr
                             : static_cast<DataModel::ICaptureParam*>(
                                   object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
  }

  System::Testing::CTempFolder folder_;
  GUI::CFrameWindow host_;
};

TEST_F(GUISkinCollectionItemsTest, ItemsFollowTheCountInOrderAndOnTheSkinsThread) {
  const std::string path = folder_ / "t.xml";
  std::ofstream(path) << "<SKIN><ROW><COLLECTION id=\"c\" count=\"3\">"
                         "<WIDGET width=\"1$item_index$\" height=\"5\"/></COLLECTION></ROW>"
                         "<WIDGET drag_source_ids=\"c.count\"/></SKIN>";
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  EXPECT_EQ(RowWidths(widget), (std::vector<int>{10, 11, 12}));
  auto* count = Count(widget);
  ASSERT_NE(count, nullptr);
  count->SetValue(1.0);
  EXPECT_EQ(RowWidths(widget), (std::vector<int>{10}));
  count->SetValue(2.0);
  EXPECT_EQ(RowWidths(widget), (std::vector<int>{10, 11}));

  // A change made on another thread builds nothing there: the items come
  // when the skin's run loop turns.
  std::thread worker([count] { count->SetValue(4.0); });
  worker.join();
  EXPECT_EQ(RowWidths(widget), (std::vector<int>{10, 11}));
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
  EXPECT_EQ(RowWidths(widget), (std::vector<int>{10, 11, 12, 13}));
  std::thread shrink([count] { count->SetValue(1.0); });
  shrink.join();
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
  EXPECT_EQ(RowWidths(widget), (std::vector<int>{10}));
  widget.Destroy();
}

// An empty group that counts how often its automatic recompute is switched:
// a group's switch visits each of its children once.
class CCountingGroup : public Layout::CGroupLayoutCell {
 public:
  CCountingGroup() : CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical) {}
  void SetAutoRecompute(bool on, bool recomputeNow) override {
    ++switches;
    CGroupLayoutCell::SetAutoRecompute(on, recomputeNow);
  }
  // Each layout pass over the drawing positions every displayed cell once.
  void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) override {
    ++positions;
    CGroupLayoutCell::AutoPosition(origin, position);
  }
  int switches = 0;
  int positions = 0;
};

// The first group, depth first, with at least `children` children.
Layout::CGroupLayoutCell* FindGroup(Layout::ILayoutCell& cell, std::size_t children) {
  auto* const group = dynamic_cast<Layout::CGroupLayoutCell*>(&cell);
  if (group == nullptr) return nullptr;
  std::vector<Layout::ILayoutCell*> cells;
  std::unique_ptr<Containers::IIterator<Layout::CLayoutCell::CLayoutElement>> it(group->BuildIterator());
  for (it->First(); !it->IsNull(); it->Next()) cells.push_back(it->Item()->cell);
  if (cells.size() >= children) return group;
  for (Layout::ILayoutCell* child : cells)
    if (Layout::CGroupLayoutCell* found = FindGroup(*child, children)) return found;
  return nullptr;
}

// Removing items, by a shrink or with the skin, switches the group that holds their cells a few
// times in all, not once per item: each switch visits every cell of the group, so a collection of
// thousands of items took seconds to go.
TEST_F(GUISkinCollectionItemsTest, RemovingItemsSwitchesTheirGroupAFewTimesInAll) {
  constexpr int kItems = 300;
  const std::string path = folder_ / "t.xml";
  std::ofstream(path) << "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"" << kItems
                      << "\"><WIDGET width=\"10\" height=\"5\"/><WIDGET width=\"10\" height=\"5\"/>"
                         "</COLLECTION></COLUMN><WIDGET drag_source_ids=\"c.count\"/></SKIN>";
  CCountingGroup probe;
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  ASSERT_FALSE(widget.GetSkinData().GetTopLevelCells().empty());
  Layout::CGroupLayoutCell* const column =
      FindGroup(*widget.GetSkinData().GetTopLevelCells().front(), 2 * kItems);
  ASSERT_NE(column, nullptr);
  column->AddCell(&probe, Layout::CLayoutOptions(), Core::kNotOwned);
  auto* count = Count(widget);
  ASSERT_NE(count, nullptr);
  count->SetValue(kItems / 2);
  EXPECT_EQ(RowWidths(widget).size(), static_cast<std::size_t>(kItems));
  EXPECT_LE(probe.switches, 4);
  probe.switches = 0;
  widget.Destroy();
  widget.UnLoadSkin();
  EXPECT_LE(probe.switches, 8);
}

// The items of a body without elements need no parser nor element handler of their own, which
// cost hundreds of allocations each: thousands of empty items took the whole load's time. Counted
// as the heap allocations that 1,000 more items (in each of two collections) add to a load.
TEST_F(GUISkinCollectionItemsTest, ItemsOfABodyWithoutElementsCostNoParserEach) {
  long allocations[2] = {0, 0};
  int const counts[2] = {100, 1100};
  for (int i = 0; i < 2; ++i) {
    const std::string path = folder_ / "t.xml";
    std::ofstream(path) << "<SKIN><MODEL><COLLECTION id=\"c\" count=\"" << counts[i]
                        << "\"/></MODEL><COLUMN><COLLECTION id=\"d\" count=\"" << counts[i]
                        << "\"></COLLECTION></COLUMN><WIDGET width=\"10\" height=\"5\"/></SKIN>";
    CGUISkinWidget widget(nullptr);
    System::Testing::CAllocationCounter counter;
    counter.Start();
    const bool loaded = widget.LoadSkin(path.c_str(), 1.0);
    counter.Stop();
    ASSERT_TRUE(loaded);
    allocations[i] = counter.GetAllocations();
  }
  // 36 an item of each collection; 1,004 when each had a parser and a handler.
  EXPECT_LT((allocations[1] - allocations[0]) / 1000, 2 * 60);
}

// A growth after load of thousands of items, each of ten texts, is a piece of work with a deadline of
// its own: the items past it are not built, an Error on the diagnostic log names the deadline, and the
// skin stays in use.
TEST_F(GUISkinCollectionItemsTest, AGrowthAfterLoadStopsAtItsDeadlineAndTheSkinStays) {
  const std::string path = folder_ / "t.xml";
  std::ofstream(path) << "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"1\"><REPEAT count=\"10\">"
                         "<TEXT value=\"x\"/></REPEAT></COLLECTION></COLUMN>"
                         "<WIDGET drag_source_ids=\"c.count\"/></SKIN>";
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  auto* count = Count(widget);
  ASSERT_NE(count, nullptr);
  auto widgets = [&widget] {
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(
        widget.GetSkinLightWidget()->BuildChildrenIterator());
    int n = 0;
    for (children->First(); !children->IsNull(); children->Next()) ++n;
    return n;
  };
  const int before = widgets();
  System::Testing::CDiagnosticRecorder diagnostics;
  count->SetValue(4096.0);
  // Said once, by whichever part of the rebuild found the deadline passed.
  EXPECT_THAT(diagnostics.texts, testing::Contains(testing::MatchesRegex(
                                     "Too much processor time.*: one piece of the skin's work "
                                     "needs more than [0-9]+ ms of processor time.*")));
  EXPECT_LT(widgets() - before, 4095 * 10);
  count->SetValue(1.0);
  EXPECT_EQ(widgets(), before);
  widget.Destroy();
}

// A growth after load is measured before its group recomputes: one within the drawing limit is laid
// out in one pass, with the cells it added; one past it is never laid out with them, only without
// them (it took four passes over every cell of the drawing).
TEST_F(GUISkinCollectionItemsTest, AGrowthAfterLoadIsMeasuredBeforeItIsLaidOut) {
  const std::string path = folder_ / "t.xml";
  std::ofstream(path) << "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"1\">"
                         "<WIDGET width=\"100\" height=\"200\"/></COLLECTION></COLUMN>"
                         "<WIDGET drag_source_ids=\"c.count\"/></SKIN>";
  CCountingGroup probe;
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  CoreUtilities::CMemMessageLog log;
  widget.GetSkinUI().GetModel().GetObjects().SetMessageLog(&log);
  Layout::CGroupLayoutCell* const column = FindGroup(*widget.GetSkinData().GetTopLevelCells().front(), 1);
  ASSERT_NE(column, nullptr);
  column->AddCell(&probe, Layout::CLayoutOptions(), Core::kNotOwned);
  auto* count = Count(widget);
  ASSERT_NE(count, nullptr);
  probe.positions = 0;
  count->SetValue(3.0);
  EXPECT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 0);
  EXPECT_EQ(probe.positions, 1);
  probe.positions = 0;
  count->SetValue(101.0);
  EXPECT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 1);
  EXPECT_LE(probe.positions, 2);
  widget.GetSkinUI().GetModel().GetObjects().SetMessageLog(nullptr);
  widget.Destroy();
}

// A collection that grows after load past the drawing limit (4001 items of 20 pixels: 80020 high)
// is refused: an Error names the size and the limit, the items added are not shown, so the drawing
// stays within the limit; a growth within it is shown as before.
TEST_F(GUISkinCollectionItemsTest, AGrowthAfterLoadPastTheDrawingLimitIsRefused) {
  const std::string path = folder_ / "t.xml";
  std::ofstream(path) << "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"1\">"
                         "<WIDGET width=\"100\" height=\"200\"/></COLLECTION></COLUMN>"
                         "<WIDGET drag_source_ids=\"c.count\"/></SKIN>";
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  CoreUtilities::CMemMessageLog log;
  widget.GetSkinUI().GetModel().GetObjects().SetMessageLog(&log);
  auto* count = Count(widget);
  ASSERT_NE(count, nullptr);
  auto height = [&widget] { return widget.GetSkinLightWidget()->GetGraphics().GetSize().height; };
  count->SetValue(3.0);
  EXPECT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 0);
  EXPECT_EQ(height(), 600);
  // Few items, each tall: the growth's own work stays far inside its time.
  count->SetValue(101.0);
  ASSERT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 1);
  EXPECT_THAT(
      std::string(log.GetMessages().front().text.GetChar()),
      testing::MatchesRegex("COLLECTION: its drawing after the collection grew would be [0-9]+ x 202[0-9]+ "
                            "pixels at zoom 1 and backing scale 1, above the limit of 16384 pixels a "
                            "side; the items added are not shown"));
  EXPECT_LE(height(), 16384);
  widget.GetSkinUI().GetModel().GetObjects().SetMessageLog(nullptr);
  widget.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine
