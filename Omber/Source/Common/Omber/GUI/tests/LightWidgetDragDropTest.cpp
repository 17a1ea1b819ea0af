/*
 * Checks how drag-and-drop calls made on a root's adapter objects reach the drop target or drag
 * source of a child widget. The fixture builds one small widget tree whose two recording targets
 * append to a shared log, and the tests compare results or that log with expected values. Hit
 * testing is checked first by itself, then through a whole sequence of enter, move and drop calls
 * on the adapter target. The last test covers the counting of registered types and the position of
 * a dragged item.
 */
#include <Omber/GUI/LightWidgetDragDrop.h>
#include <Omber/GUI/tests/GUITestDoubles.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Testing::CTestMouseEvent;
using Testing::CTestWidget;

// Shared by both recording targets, so the order of calls across widgets shows as well. SetUp
// empties it, since it outlives a single test.
std::vector<std::string> gCalls;

std::string At(char const* call, char const* name, IMouseEvent const& event) {
  return std::string(call) + " " + name + " " + std::to_string(event.GetPoint().x) + "," +
         std::to_string(event.GetPoint().y);
}

// Records the calls it gets, with the points in its widget's coordinates.
class CRecordingTarget : public virtual IDragDropTarget {
 public:
  explicit CRecordingTarget(char const* name) : name_(name) {}
  // Accepts any point, so the widget's bounds and state alone decide whether this target is found.
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  TypesIterator* BuildSupportedTypesIterator() const override {
    return BuildNamesIterator({"public.file-url"});
  }
  DragDropOperation DragEnter(System::IClipboard&, IMouseEvent const& event, int) override {
    gCalls.push_back(At("enter", name_, event));
    return kDragDropCopy;
  }
  DragDropOperation DragMoved(System::IClipboard&, IMouseEvent const& event, int) override {
    gCalls.push_back(At("move", name_, event));
    return kDragDropCopy;
  }
  void DragLeave() override { gCalls.push_back(std::string("leave ") + name_); }
  DragDropOperation DropStarted(System::IClipboard&, IMouseEvent const& event, int) override {
    gCalls.push_back(At("start", name_, event));
    return kDragDropCopy;
  }
  DragDropOperation Drop(System::IClipboard&, IMouseEvent const& event, int) override {
    gCalls.push_back(At("drop", name_, event));
    return kDragDropCopy;
  }

 private:
  char const* name_;
};

// A fixed, non-zero item position makes the offset added by the adapter visible in the result.
class CItemSource : public CDragDropSourceBase {
 public:
  Core::C2DPoint GetItemPosition() const override { return {4, 6}; }
};

// A root of 200 x 100 at (0, 0) of a native widget, with children a at
// (10, 10) and b at (100, 20), both 50 x 50.
class LightWidgetDragDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    root_.SetParent(native_, manager_);
    root_.AddWidget(a_, Core::kNotOwned, nullptr);
    root_.AddWidget(b_, Core::kNotOwned, nullptr);
    a_.MoveTo({10, 10});
    b_.MoveTo({100, 20});
    a_.RegisterDropTarget(targetA_);
    b_.RegisterDropTarget(targetB_);
  }
  // The targets are declared after the widgets and so are destroyed before them; unregistering
  // here happens while both are still alive.
  void TearDown() override {
    a_.UnRegisterDropTarget(targetA_);
    b_.UnRegisterDropTarget(targetB_);
  }
  Testing::CNativeWidgetStandIn native_;
  Testing::CInputManagerStandIn manager_;
  CTestWidget root_{Core::C2DSize(200, 100)};
  CTestWidget a_{Core::C2DSize(50, 50)};
  CTestWidget b_{Core::C2DSize(50, 50)};
  CRecordingTarget targetA_{"a"};
  CRecordingTarget targetB_{"b"};
  System::CMemClipboard clipboard_;
};

TEST_F(LightWidgetDragDrop, FindsTheTargetStrictlyInsideAShownEnabledWidget) {
  struct Case {
    char const* name;
    Core::C2DPoint point;
    bool hide, disable, insensitive;
    IDragDropTarget* expected;
  };
  // Widget a starts at (10, 10): x = 10 is still outside and x = 11 is the first hit. The flags
  // apply to a alone, and mouse sensitivity, unlike visibility and enabling, has no effect on
  // finding a target.
  Case const cases[] = {
      {"left edge", {10, 30}, false, false, false, nullptr},
      {"one pixel inside", {11, 30}, false, false, false, &targetA_},
      {"top edge", {30, 10}, false, false, false, nullptr},
      {"hidden", {30, 30}, true, false, false, nullptr},
      {"disabled", {30, 30}, false, true, false, nullptr},
      {"not mouse-sensitive", {30, 30}, false, false, true, &targetA_},
      {"other widget", {120, 40}, false, false, false, &targetB_},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // All three states are set again for each case, so nothing carries over from the one before.
    a_.Show(!c.hide);
    a_.Enable(!c.disable);
    a_.SetMouseSensitive(!c.insensitive);
    EXPECT_EQ(FindDropTargetChildWidgetFromPoint(root_, c.point).second, c.expected);
  }
}

TEST_F(LightWidgetDragDrop, MovingFromOneWidgetToAnotherLeavesAndEntersAndTheDropGoesToTheLastEntered) {
  CLightWidgetAdapterDropTarget target(root_);
  CTestMouseEvent overA({30, 30}), overB({120, 40}), outside({180, 90});
  EXPECT_EQ(target.DragEnter(clipboard_, overA, kDragDropCopy), kDragDropCopy);
  EXPECT_EQ(target.DragMoved(clipboard_, overA, kDragDropCopy), kDragDropCopy);
  // Crossing into b yields a leave and an enter, with no move for the same event.
  EXPECT_EQ(target.DragMoved(clipboard_, overB, kDragDropCopy), kDragDropCopy);
  EXPECT_EQ(target.DragMoved(clipboard_, outside, kDragDropCopy), kDragDropNone);
  EXPECT_EQ(target.DragMoved(clipboard_, overA, kDragDropCopy), kDragDropCopy);
  // The pointer jumps to b without a move in between, so a, entered last, gets the drop. The point
  // is still converted to a's coordinates: (120, 40) less (10, 10) gives (110, 30), outside its 50
  // x 50 area.
  EXPECT_EQ(target.Drop(clipboard_, overB, kDragDropCopy), kDragDropCopy);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"enter a 20,20", "move a 20,20", "leave a", "enter b 20,20",
                                              "leave b", "enter a 20,20", "drop a 110,30"}));
  // The first drop ended the drag, so there is no entered target left to take another.
  EXPECT_EQ(target.Drop(clipboard_, overB, kDragDropCopy), kDragDropNone);
}

TEST_F(LightWidgetDragDrop, CountsTypeRegistrationsAndPlacesTheDraggedItemInTheAdapter) {
  CLightWidgetAdapterDropTarget target(root_);
  target.RegisterType("public.file-url", true);
  target.RegisterType("public.file-url", true);
  // Removing a type that was never added, or passing null, must leave the list unchanged.
  target.RegisterType("public.utf8-plain-text", false);
  target.RegisterType(nullptr, true);
  // Two additions less one removal leave a count of one, so the type is still listed, and just
  // once. The next removal brings it to zero and the type disappears.
  target.RegisterType("public.file-url", false);
  std::unique_ptr<TypesIterator> types(target.BuildSupportedTypesIterator());
  types->First();
  ASSERT_FALSE(types->IsNull());
  EXPECT_STREQ(types->Item(), "public.file-url");
  types->Next();
  EXPECT_TRUE(types->IsNull());
  target.RegisterType("public.file-url", false);
  types.reset(target.BuildSupportedTypesIterator());
  types->First();
  EXPECT_TRUE(types->IsNull());

  CItemSource source;
  b_.RegisterDragSource(source);
  CLightWidgetAdapterDragSource adapter(root_);
  EXPECT_EQ(adapter.DragStarted(CTestMouseEvent({120, 40})), kDragDropCopy | kDragDropMove);
  // The source's (4, 6) is relative to b, which lies at (100, 20) in the root, hence (104, 26).
  EXPECT_EQ(adapter.GetItemPosition(), Core::C2DPoint(104, 26));
  adapter.DragEnded(kDragDropNone);
  EXPECT_FALSE(source.IsDragging());
  // The source is a local while b belongs to the fixture, so it is unregistered before it goes out
  // of scope.
  b_.UnRegisterDragSource(source);
}

}  // namespace
}  // namespace Omber::GUI
