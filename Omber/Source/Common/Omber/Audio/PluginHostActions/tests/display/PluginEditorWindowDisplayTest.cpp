// The hosted editor window on the X server (the test command starts Xvfb):
// a fresh slot's first opening centres it on the screen, moving it writes
// both position parameters, the user closing it writes show-editor 0 as one
// undo step, and its title is the prefix, the custom name and the plug-in's
// name.

#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/GUI/Native/OSUtils.h>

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

}  // namespace
}  // namespace Omber::Audio::PluginHost
