#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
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
  Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject("c.count");
  ASSERT_NE(object, nullptr);
  auto* count = static_cast<DataModel::ICaptureParam*>(
      object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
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
  auto* count = static_cast<DataModel::ICaptureParam*>(
      widget.GetSkinUI().GetModel().GetObjects().FindObject("c.count")->CastTo(
          Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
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
