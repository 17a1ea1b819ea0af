// A knob's fine-edit dialog on the X server of the test command (Xvfb, no
// window manager) through the GTK backend: a double click (XTest) or the E
// key opens a window titled with the parameter's name over the knob; the
// value typed there and Return set the parameter in one gesture.

#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using Core::C2DPoint;
using Core::C2DSize;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// What happens to a parameter, in order: "begin" and "end" of its gestures,
// "set" for a value change inside a gesture, "set outside" for one without.
class CParamLog {
 public:
  explicit CParamLog(Objects::CCaptureParam& param)
      : param_(param),
        begin_(this, &CParamLog::OnBegin),
        end_(this, &CParamLog::OnEnd),
        changed_(this, &CParamLog::OnChanged) {
    param_.GetBeginCaptureEvent().AddListener(begin_);
    param_.GetEndCaptureEvent().AddListener(end_);
    param_.GetValueChangedEvent().AddListener(changed_);
  }
  ~CParamLog() {
    param_.GetBeginCaptureEvent().RemoveListener(begin_);
    param_.GetEndCaptureEvent().RemoveListener(end_);
    param_.GetValueChangedEvent().RemoveListener(changed_);
  }
  CParamLog(const CParamLog&) = delete;
  CParamLog& operator=(const CParamLog&) = delete;

  std::vector<std::string> entries;

 private:
  void OnBegin() { entries.emplace_back("begin"); }
  void OnEnd() { entries.emplace_back("end"); }
  void OnChanged() { entries.emplace_back(param_.IsCapturing() ? "set" : "set outside"); }

  Objects::CCaptureParam& param_;
  Core::TCommand<CParamLog> begin_;
  Core::TCommand<CParamLog> end_;
  Core::TCommand<CParamLog> changed_;
};

// A window at x, y (screen coordinates) whose content is an adapter of a
// 160 x 120 root holding `widget` at (40, 30).
class CKnobWindow {
 public:
  CKnobWindow(double x, double y, GUI::CLightWidget& widget)
      : root_(new GUI::LightWidgets::CGraphicsLightWidget(
            *new Graphics::CColorDrawer(Core::CColor(40, 40, 48), true), Core::kOwned)),
        adapter_(*root_, Core::kOwned) {
    root_->GetGraphics().SetSize(C2DSize(160, 120));
    widget.MoveTo(C2DPoint(40, 30));
    root_->AddWidget(widget, Core::kNotOwned, nullptr);
    window_ = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
    window_ = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window_, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(x, y, 160, 120), 0, 2, NO);
    objc::Send<void, BOOL>(window_, Sel("setReleasedWhenClosed:"), NO);
    created_ =
        adapter_.CreateOSWidgetWithOSParent(objc::Send<id>(window_, Sel("contentView")), true, true, 0);
    objc::Send<void, id>(window_, Sel("makeKeyAndOrderFront:"), nullptr);
  }
  ~CKnobWindow() {
    objc::Send<void>(window_, Sel("close"));
    adapter_.Destroy();
    objc::Send<void>(window_, Sel("release"));
    root_->DetachChildren();
  }
  CKnobWindow(const CKnobWindow&) = delete;
  CKnobWindow& operator=(const CKnobWindow&) = delete;
  bool Created() const { return created_; }
  id Window() const { return window_; }

 private:
  GUI::LightWidgets::CGraphicsLightWidget* root_;
  GUI::CLightWidgetAdapter adapter_;
  id window_ = nullptr;
  bool created_ = false;
};

class FineEditDisplayTest : public pf::gtktest::CGtkDisplayTest {
 protected:
  void SetUp() override {
    CGtkDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    param_.GetWritableInfo().SetInfo(Objects::CParamInfo(Objects::kParamTypeReal, 20.0, 20000.0, 1000.0));
    param_.GetWritableInfo().SetName("Cutoff");
    param_.SetValue(1000.0);
    // A strip of 8 grey frames of 40 x 40 pixels.
    const auto strip = Graphics::Testing::MakeBitmap(40, 320, 0xFF909090u);
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      knob_.GetKnobGraphics().SetImage(PushableWidget::EStateValue(state), *strip, nullptr);
    knob_.GetKnobGraphics().SetStatesCount(8);
    knob_.GetKnobGraphics().AutoSize();
  }

  // The mapped top-level X window titled `title`, or 0.
  unsigned long FindMapped(unsigned long under, const char* title) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, under, &root, &parent, &children, &count)) return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) && name != nullptr && std::strcmp(name, title) == 0 &&
          Viewable(children[i]))
        found = children[i];
      if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      const KeySym key = *c == '.' ? XK_period : static_cast<KeySym>(*c);
      Key(key, true);
      Key(key, false);
    }
  }

  Objects::CCaptureParam param_;
  CGUIImageParamKnob knob_{&param_};
};

TEST_F(FineEditDisplayTest, ADoubleClickOrTheEKeyOpensTheDialogAndTheTypedValueIsOneGesture) {
  CKnobWindow window(100, 300, knob_);
  ASSERT_TRUE(window.Created());
  const unsigned long xid = xWindowOf_(window.Window());
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid); })) << "the knob's window never showed";
  const ::Window root = DefaultRootWindow(display_);

  const struct {
    const char* name;
    bool byKey;
    const char* typed;
    double value;
  } cases[] = {
      {"a double click", false, "440", 440.0},
      {"the E key", true, "2500.5", 2500.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParamLog log(param_);
    if (c.byKey) {
      // A click gives the knob the keyboard focus (and is a gesture of its own).
      Click(xid, 60, 50);
      ASSERT_TRUE(RunUntil([&] { return log.entries.size() == 2; }));
      Key(XK_e, true);
      Key(XK_e, false);
    } else {
      const XPoint at = OnScreen(xid, 60, 50);
      XGrabServer(display_);
      for (int i = 0; i < 2; ++i) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), at.x, at.y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
      }
      XUngrabServer(display_);
      XFlush(display_);
    }
    unsigned long dialog = 0;
    ASSERT_TRUE(RunUntil([&] { return (dialog = FindMapped(root, "Cutoff")) != 0; }))
        << "no fine-edit window showed";
    // The dialog holds the keyboard: typing reaches its field, not the knob.
    ASSERT_TRUE(RunUntil([&] {
      ::Window focus = 0;
      int revert = 0;
      XGetInputFocus(display_, &focus, &revert);
      return focus == dialog;
    })) << "the fine-edit window never took the keyboard focus";
    Type(c.typed);
    Key(XK_Return, true);
    Key(XK_Return, false);
    ASSERT_TRUE(RunUntil([&] { return FindMapped(root, "Cutoff") == 0; }))
        << "Return did not close the dialog";
    EXPECT_DOUBLE_EQ(param_.GetValue(), c.value);
    // The presses that opened the dialog are gestures of their own; the typed value is one more,
    // the last, which sets the value once.
    ASSERT_GE(log.entries.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.entries.end() - 3, log.entries.end()),
              (std::vector<std::string>{"begin", "set", "end"}));
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end() - 3, "set"), 0);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "set outside"), 0);
    EXPECT_FALSE(param_.IsCapturing());
  }
}

// Typed as a user types it, a value in the parameter's unit with a prefix is taken, and another
// unit, a decimal comma or "nan" is refused: the value stays, and the dialog closes all the same.
TEST_F(FineEditDisplayTest, TheDialogTakesAPrefixAndRefusesACommaAnotherUnitAndNaN) {
  param_.GetWritableInfo().SetUnit("Hz");
  CKnobWindow window(100, 300, knob_);
  ASSERT_TRUE(window.Created());
  const unsigned long xid = xWindowOf_(window.Window());
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid); })) << "the knob's window never showed";
  const ::Window root = DefaultRootWindow(display_);
  const struct {
    const char* typed;
    double value;
  } cases[] = {{"1.5k", 1500.0}, {"1,5k", 1500.0}, {"6 dB", 1500.0}, {"nan", 1500.0}, {"440", 440.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const XPoint at = OnScreen(xid, 60, 50);
    XGrabServer(display_);
    for (int i = 0; i < 2; ++i) {
      XTestFakeMotionEvent(display_, DefaultScreen(display_), at.x, at.y, 0);
      XTestFakeButtonEvent(display_, 1, True, 0);
      XTestFakeButtonEvent(display_, 1, False, 0);
    }
    XUngrabServer(display_);
    XFlush(display_);
    unsigned long dialog = 0;
    ASSERT_TRUE(RunUntil([&] { return (dialog = FindMapped(root, "Cutoff")) != 0; }))
        << "no fine-edit window showed";
    ASSERT_TRUE(RunUntil([&] {
      ::Window focus = 0;
      int revert = 0;
      XGetInputFocus(display_, &focus, &revert);
      return focus == dialog;
    })) << "the fine-edit window never took the keyboard focus";
    Type(c.typed);
    Key(XK_Return, true);
    Key(XK_Return, false);
    ASSERT_TRUE(RunUntil([&] { return FindMapped(root, "Cutoff") == 0; }))
        << "Return did not close the dialog";
    EXPECT_DOUBLE_EQ(param_.GetValue(), c.value);
  }
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
