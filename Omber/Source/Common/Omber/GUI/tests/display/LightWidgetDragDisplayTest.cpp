// Light widgets dragged between two real windows through the GTK backend on
// the X server of the test command (Xvfb, no window manager): the pointer
// and the keys move through XTest, the drag runs through GTK's drag and drop.

#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/GUI/DragDrop.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/tests/support/TextTransferDoubles.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/Backends/Gtk/tests/support/XdndPeerProcess.h>
#include <Platform/AppKit/NSDragging.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Log = std::vector<std::string>;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

class CCountingCommand : public Core::ICommand {
 public:
  void Execute() override { ++runs; }
  int runs = 0;
};

// A drag source offering one text, counting its clean-ups (after a move).
struct CTextSource {
  explicit CTextSource(std::string const& text) : provider(text) {
    source.RegisterDataProvider(provider);
    source.RegisterCleanupCallback(cleanup);
  }
  Testing::CTextProvider provider;
  CDragDropSourceBase source;
  CCountingCommand cleanup;
};

// A light widget that logs its button calls.
class CClickedWidget : public LightWidgets::CGraphicsLightWidget {
 public:
  CClickedWidget(Log& log, Core::CColor const& colour)
      : CGraphicsLightWidget(*new Graphics::CColorDrawer(colour, true), Core::kOwned), recorder_(log) {}

 protected:
  IMouseTarget& _GetMouseEventsHandler() override { return recorder_; }

 private:
  class CRecorder : public CMouseTarget {
   public:
    explicit CRecorder(Log& log) : log_(log) {}
    void OnLButtonDown(IMouseEvent const&) override { log_.push_back("down"); }
    void OnLButtonUp(IMouseEvent const&) override { log_.push_back("up"); }
    void OnLButtonClick(IMouseEvent const&) override { log_.push_back("click"); }

   private:
    Log& log_;
  };
  CRecorder recorder_;
};

// A window at x, y (screen coordinates) whose content is an adapter of a
// 160 x 120 root holding `widget` at (20, 20).
class CAdapterWindow {
 public:
  CAdapterWindow(double x, double y, CLightWidget& widget)
      : root_(new LightWidgets::CGraphicsLightWidget(
            *new Graphics::CColorDrawer(Core::CColor(230, 230, 200), true), Core::kOwned)),
        adapter_(*root_, Core::kOwned) {
    root_->GetGraphics().SetSize(C2DSize(160, 120));
    widget.MoveTo(C2DPoint(20, 20));
    root_->AddWidget(widget, Core::kNotOwned, nullptr);
    window_ = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
    window_ = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window_, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(x, y, 160, 120), 0, 2, NO);
    objc::Send<void, BOOL>(window_, Sel("setReleasedWhenClosed:"), NO);
    created_ =
        adapter_.CreateOSWidgetWithOSParent(objc::Send<id>(window_, Sel("contentView")), true, true, 0);
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
  }
  ~CAdapterWindow() {
    objc::Send<void>(window_, Sel("close"));
    adapter_.Destroy();
    objc::Send<void>(window_, Sel("release"));
    root_->DetachChildren();
  }
  bool Created() const { return created_; }
  id Window() const { return window_; }

 private:
  LightWidgets::CGraphicsLightWidget* root_;
  CLightWidgetAdapter adapter_;
  id window_ = nullptr;
  bool created_ = false;
};

class LightWidgetDragDisplayTest : public pf::gtktest::CGtkDisplayTest {};

TEST_F(LightWidgetDragDisplayTest,
       AWidgetDraggedToAnotherWindowMovesOrCopiesAndTheSourceClicksAgainAfterwards) {
  Log sourceLog, targetLog;
  CClickedWidget sourceWidget(sourceLog, Core::CColor(200, 30, 40));
  sourceWidget.GetGraphics().SetSize(C2DSize(60, 40));
  CClickedWidget targetWidget(targetLog, Core::CColor(30, 40, 200));
  targetWidget.GetGraphics().SetSize(C2DSize(80, 60));

  CTextSource text("a dragged light widget");
  CDragDropSourceBase& source = text.source;
  CCountingCommand& cleanup = text.cleanup;
  sourceWidget.RegisterDragSource(source);
  Testing::CTextReceiver receiver;
  CDragDropTargetBase target;
  target.RegisterDataReceiver(receiver, kDragDropCopy | kDragDropMove);
  targetWidget.RegisterDropTarget(target);

  CAdapterWindow sourceWindow(60, 400, sourceWidget);
  CAdapterWindow targetWindow(320, 400, targetWidget);
  ASSERT_TRUE(sourceWindow.Created() && targetWindow.Created());
  const unsigned long sourceX = xWindowOf_(sourceWindow.Window());
  const unsigned long targetX = xWindowOf_(targetWindow.Window());
  ASSERT_TRUE(RunUntil([&] { return Viewable(sourceX) && Viewable(targetX); })) << "the windows never showed";

  const struct {
    const char* name;
    KeySym held;
    int cleanups;  // the source cleans up after a move only
  } cases[] = {
      {"a plain drag moves", 0, 1},
      {"Alt (Option) copies", XK_Alt_L, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    receiver.text.clear();
    cleanup.runs = 0;
    sourceLog.clear();
    if (c.held) Key(c.held, true);
    const XPoint from = OnScreen(sourceX, 40, 40);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "no drag began";
    EXPECT_TRUE(source.IsDragging());
    const XPoint to = OnScreen(targetX, 60, 50);
    GlideTo({static_cast<short>(from.x + 12), from.y}, to);
    ASSERT_TRUE(HoverUntil(to, [&] { return target.IsDropping(); })) << "the drag never reached the target";
    Button(false);
    if (c.held) Key(c.held, false);
    ASSERT_TRUE(RunUntil([&] { return !source.IsDragging(); })) << "the source never heard the end";
    EXPECT_EQ(receiver.text, "a dragged light widget");
    EXPECT_EQ(cleanup.runs, c.cleanups);
    // The drag took the release; once it let the pointer go, the button is
    // up and a click on the source is whole.
    EXPECT_TRUE(RunUntil([] {
      return objc::Send<NSUInteger>(objc_getClass("NSEvent"), Sel("pressedMouseButtons")) == 0;
    })) << "the button stayed down";
    SyncBackend();
    sourceLog.clear();
    Click(sourceX, 40, 40);
    EXPECT_TRUE(RunUntil([&] { return sourceLog.size() >= 3; })) << "the click never arrived";
    EXPECT_EQ(sourceLog, (Log{"down", "up", "click"}));
  }

  sourceWidget.UnRegisterDragSource(source);
  targetWidget.UnRegisterDropTarget(target);
}

// Out to another application: the text comes from the widget's provider when
// that application reads it; its choice of action reaches the source, which
// cleans up after a move only.
TEST_F(LightWidgetDragDisplayTest,
       AWidgetDraggedToAnotherApplicationGivesItTheProvidersTextAndHearsItsAction) {
  Log log;
  CClickedWidget widget(log, Core::CColor(200, 30, 40));
  widget.GetGraphics().SetSize(C2DSize(60, 40));
  CTextSource text("a light widget's text");
  CDragDropSourceBase& source = text.source;
  CCountingCommand& cleanup = text.cleanup;
  widget.RegisterDragSource(source);
  CAdapterWindow window(60, 400, widget);
  ASSERT_TRUE(window.Created());
  const unsigned long xid = xWindowOf_(window.Window());
  pf::gtktest::CXdndPeer peer;
  ASSERT_TRUE(peer.Start(XDND_PEER, {"target", "700", "100"}));
  // Drawn (the widget's colour at its place), so the press goes to the view.
  ASSERT_TRUE(RunUntil([&] {
    return Viewable(xid) && ScreenPixel(xid, 30, 30) == 0xC81E28 && peer.Window() && Viewable(peer.Window());
  })) << "the windows never showed";

  const struct {
    KeySym held;  // GTK's drags move with Shift
    const char* action;
    int cleanups;
  } cases[] = {{0, "copy", 0}, {XK_Shift_L, "move", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    cleanup.runs = 0;
    peer.Forget();
    if (c.held) Key(c.held, true);
    const XPoint from = OnScreen(xid, 40, 40);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([] { return pf::appkit::IsDragging(); })) << "no drag began";
    const XPoint over = OnScreen(peer.Window(), 80, 60);
    GlideTo({static_cast<short>(from.x + 12), from.y}, over);
    ASSERT_TRUE(HoverUntil(over, [&] { return !peer.Line("over").empty(); })) << "the drag never reached it";
    Button(false);
    if (c.held) Key(c.held, false);
    ASSERT_TRUE(RunUntil([&] { return !source.IsDragging(); })) << "the source never heard the end";
    EXPECT_TRUE(RunUntil([&] { return !peer.Line("drop").empty(); }));
    EXPECT_EQ(peer.Line("drop"), std::string("drop ") + c.action + " a light widget's text");
    EXPECT_EQ(cleanup.runs, c.cleanups);
  }
  widget.UnRegisterDragSource(source);
}

// In from another application: the widget's target takes the text, fetched
// from that application at the drop, and a target that moves asks that
// application to delete its original; one that only copies does not.
TEST_F(LightWidgetDragDisplayTest, TextDraggedInFromAnotherApplicationReachesAWidgetsTarget) {
  Log log;
  CClickedWidget widget(log, Core::CColor(30, 40, 200));
  widget.GetGraphics().SetSize(C2DSize(80, 60));
  Testing::CTextReceiver receiver;
  CDragDropTargetBase target;
  CAdapterWindow window(320, 400, widget);
  ASSERT_TRUE(window.Created());
  const unsigned long xid = xWindowOf_(window.Window());

  const struct {
    int operations;  // what the target takes
    const char* ended;
    bool deleted;
  } cases[] = {{kDragDropCopy | kDragDropMove, "end move", true}, {kDragDropCopy, "end copy", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ended);
    // The view takes a target's types when the target is registered with the
    // widget: the receiver comes first.
    target.RegisterDataReceiver(receiver, c.operations);
    widget.RegisterDropTarget(target);
    receiver.text.clear();
    pf::gtktest::CXdndPeer peer;
    ASSERT_TRUE(peer.Start(XDND_PEER, {"source", "700", "100", "text from another application"}));
    ASSERT_TRUE(RunUntil([&] {
      return Viewable(xid) && ScreenPixel(xid, 30, 30) == 0x1E28C8 && peer.Window() &&
             Viewable(peer.Window());
    })) << "the windows never showed";
    const XPoint from = OnScreen(peer.Window(), 40, 60);
    StartDrag(from);
    ASSERT_TRUE(RunUntil([&] { return !peer.Line("begin").empty(); }))
        << "the other application began no drag";
    const XPoint to = OnScreen(xid, 60, 50);
    GlideTo({static_cast<short>(from.x + 12), from.y}, to);
    ASSERT_TRUE(HoverUntil(to, [&] { return target.IsDropping(); })) << "the drag never reached the target";
    SyncBackend();  // the answer is with the other application before the release
    Button(false);
    ASSERT_TRUE(RunUntil([&] { return !peer.Line("end ").empty(); })) << "the other application never ended";
    EXPECT_EQ(receiver.text, "text from another application");
    EXPECT_EQ(peer.Line("end "), c.ended);
    EXPECT_EQ(peer.Line("delete") == "delete", c.deleted);
    EXPECT_FALSE(target.IsDropping());
    widget.UnRegisterDropTarget(target);
    target.UnregisterDataReceiver(receiver);
  }
}

}  // namespace
}  // namespace Omber::GUI
