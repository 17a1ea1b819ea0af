// The hosted editor window on the X server (the test command starts Xvfb):
// a fresh slot's first opening centres it on the screen, or puts it beside the
// skin's window when centring would cover that, and it is marked as that
// window's (transient-for); moving it writes both position parameters, the
// user closing it writes show-editor 0 as one undo step, and its title is the
// prefix, the custom name and the plug-in's name.

#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Omber::Audio::PluginHost {
namespace {

using Testing::CBench;
using Testing::CTestPlugin;
using Testing::CTestSlot;

class PluginEditorWindowDisplay : public pf::gtktest::CGtkDisplayTest {};

TEST_F(PluginEditorWindowDisplay, FirstOpeningCentresMovesAreRecordedAndClosingIsOneStep) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  bench.window.Show(true);
  auto* plugin = new CTestPlugin("Tester", 0, true);
  bench.Set(CTestSlot(plugin));
  bench.strings["custom"]->SetValue("Mine");

  // Automation shows the editor.
  bench.params["show"]->SetValue(1.0);
  CPluginEditorWindow* window = bench.Action().GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && window->IsVisible(); }));
  EXPECT_TRUE(plugin->editor.open);
  EXPECT_STREQ(window->GetTitle(), "Slot 1: Mine / Tester");
  const Core::C2DSize size = window->GetSize();
  const Core::C2DPoint position = window->GetPosition();
  // Centred across the screen (the test's X server is 1280 wide).
  EXPECT_EQ(position.x, (1280 - size.width) / 2);
  EXPECT_EQ(size.width, 320) << "the window fits the editor";

  window->MoveTo(Core::C2DPoint(100, 120));
  ASSERT_TRUE(RunUntil([&] { return bench.Param("x") == 100.0 && bench.Param("y") == 120.0; }))
      << bench.Param("x") << ", " << bench.Param("y");

  // The user closes it: show-editor 0 inside one capture of the action.
  const int begun = bench.capture.begun;
  objc::Send<void, id>(window->GetOSRef(), sel_registerName("performClose:"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return bench.Param("show") == 0.0; }));
  EXPECT_EQ(bench.capture.begun - begun, 1);
  EXPECT_EQ(bench.capture.ended, bench.capture.begun);
  EXPECT_FALSE(plugin->editor.open);

  // Opening again puts it where it was recorded.
  bench.params["show"]->SetValue(1.0);
  window = bench.Action().GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && window->IsVisible(); }));
  EXPECT_NEAR(window->GetPosition().x, 100, 2);
  EXPECT_NEAR(window->GetPosition().y, 120, 2);
}

// The skin's window where a centred editor window (320 x 200, at 480, 275) would cover it or
// come within 16 pixels of it: the editor opens beside it, on the first side with room, and stays
// centred only when no side has any, or when the skin's window is far enough. On a screen of
// 1280 x 1024 (the test's X server).
TEST_F(PluginEditorWindowDisplay, AFreshSlotsWindowOpensBesideTheSkinsWindowItWouldCover) {
  const struct {
    const char* where;
    Core::C2DRectangle skin;
    Core::C2DPoint editor;
  } cases[] = {
      {"right of it", {440, 362, 400, 300}, {856, 362}},
      {"below it, the right too narrow", {290, 100, 700, 300}, {290, 416}},
      {"below it, slid onto the screen", {-200, 100, 1150, 300}, {0, 416}},
      {"left of it, nothing below", {700, 200, 500, 700}, {364, 200}},
      {"above it", {100, 400, 1100, 600}, {100, 184}},
      {"right of it, 10 pixels below the centred place", {440, 485, 400, 300}, {856, 485}},
      {"centred, 20 pixels from it", {440, 495, 400, 300}, {480, 275}},
      {"centred, no side has room", {0, 0, 1280, 1024}, {480, 275}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    CBench bench(true);
    ASSERT_TRUE(bench.BuildFull());
    bench.window.GetContentWidget()->SetSize(c.skin.GetSize());
    bench.window.MoveTo(c.skin.GetOrigin());
    bench.window.Show(true);
    ASSERT_TRUE(RunUntil([&] { return bench.window.GetPosition() == c.skin.GetOrigin(); }));
    bench.Set(CTestSlot(new CTestPlugin("Tester", 0, true)));
    bench.params["show"]->SetValue(1.0);
    CPluginEditorWindow* window = bench.Action().GetEditorWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && window->IsVisible(); }));
    const Core::C2DPoint at = window->GetPosition();
    EXPECT_EQ(at.x, c.editor.x);
    EXPECT_EQ(at.y, c.editor.y);

    // The window manager is told whose window it is.
    SyncBackend();
    ::Window owner = 0;
    EXPECT_TRUE(XGetTransientForHint(display_, xWindowOf_(window->GetOSRef()), &owner));
    EXPECT_EQ(owner, xWindowOf_(bench.window.GetOSRef()));
  }
}

// An editor larger than the screen gets a window of the screen's size on each side where it is
// larger, inside the screen whatever its last place; when the editor changes size the window
// follows it, limited again. The X server's own window is measured, not the toolkit's record.
TEST_F(PluginEditorWindowDisplay, AnEditorLargerThanTheScreenGetsAWindowInsideIt) {
  const Core::C2DRectangle screen = GUI::OSXGUIUtils::GetScreenRect(nullptr);
  ASSERT_FALSE(screen.IsEmpty());
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  bench.window.Show(true);
  auto* plugin = new CTestPlugin("Tester", 0, true);
  plugin->editor.size = Core::C2DSize(screen.width + 320, screen.height + 276);
  bench.Set(CTestSlot(plugin));
  // Its last place was a smaller editor's, near the bottom right corner.
  bench.params["x"]->SetValue(screen.width - 400.0);
  bench.params["y"]->SetValue(screen.height - 300.0);
  bench.params["show"]->SetValue(1.0);
  CPluginEditorWindow* window = bench.Action().GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && window->IsVisible(); }));
  const struct {
    const char* what;
    Core::C2DSize editor;  // the editor's size, after the first
    Core::C2DSize window;
  } cases[] = {
      {"larger both ways", plugin->editor.size, {screen.width, screen.height}},
      {"grown wider, as high as half the screen",
       {screen.width + 600, screen.height / 2},
       {screen.width, screen.height / 2}},
      {"higher only", {500, screen.height * 2}, {500, screen.height}},
      {"smaller again", {400, 300}, {400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!(plugin->editor.size == c.editor)) plugin->editor.Resize(c.editor);
    SyncBackend();
    XWindowAttributes attributes{};
    // The X server's window, then the toolkit's record of it, which follows once the server's
    // notification has been served.
    ASSERT_TRUE(RunUntil([&] {
      SyncBackend();
      return XGetWindowAttributes(display_, xWindowOf_(window->GetOSRef()), &attributes) != 0 &&
             attributes.width == c.window.width && attributes.height == c.window.height &&
             window->GetSize().width == c.window.width && window->GetSize().height == c.window.height;
    })) << attributes.width
        << " x " << attributes.height << " (the toolkit's: " << window->GetSize().width << " x "
        << window->GetSize().height << ")";
    EXPECT_EQ(window->GetSize().width, c.window.width);
    EXPECT_EQ(window->GetSize().height, c.window.height);
    const Core::C2DPoint at = window->GetPosition();
    EXPECT_GE(at.x, screen.x);
    EXPECT_GE(at.y, screen.y);
    EXPECT_LE(at.x + c.window.width, screen.x + screen.width);
    EXPECT_LE(at.y + c.window.height, screen.y + screen.height);
  }
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
