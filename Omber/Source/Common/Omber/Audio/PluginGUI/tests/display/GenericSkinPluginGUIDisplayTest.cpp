// The skin editor of a hosted plug-in without an editor of its own (our VST 2
// test plug-in) on the X server (the test command starts Xvfb): the slot
// action built by the plug-in editor's registered factory opens the slot's
// editor window, the skin draws in it at its own size, and its picture is
// written beside the binary.

#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/GenericSkinPluginGUI.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/Audio/PluginHostActions/tests/support/WindowSnapshot.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>

#include <fstream>
#include <string>

namespace Omber::Audio::Plugin {
namespace {

class GenericSkinPluginGUIDisplay : public pf::gtktest::CGtkDisplayTest {};

TEST_F(GenericSkinPluginGUIDisplay, TheSkinDrawsInTheSlotsEditorWindow) {
  System::Testing::CTempFolder folder;
  const std::string skin = folder.Path() + "/generic.xml";
  std::ofstream(skin) << "<SKIN><WIDGET width=\"160\" height=\"60\" background_color=\"#203040\">"
                         "<PARAM_TEXT param_id=\"dsp.input0\"/></WIDGET></SKIN>";
  CAudioPluginSkinGUI host;
  CGUIConnections connections;
  host.Connect(&connections);
  AppEngine::CCustomActionParser* parser =
      host.GetSkinWidget().GetFactory().GetHandler().GetModelFactory().FindActionParser("load_plugin_action");
  ASSERT_NE(parser, nullptr);

  PluginHost::Testing::CBench bench(true);
  bench.window.Show(true);
  ASSERT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"},
                           {"plugin_show_editor_param_id", "show"},
                           {"display_prefix", "Slot 1: "},
                           {"generic_editor_skin_path", skin.c_str()}},
                          &parser->GetFactory()));
  bench.Action().LoadPluginFile(OMBER_TEST_VST2_PLUGIN);
  bench.Action().ShowEditor(true, true);

  PluginHost::CPluginEditorWindow* window = bench.Action().GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->IsOpened() && window->IsVisible(); }));
  const unsigned long xid = xWindowOf_(window->GetOSRef());
  ASSERT_TRUE(RunUntil([&] { return Viewable(xid); }));
  EXPECT_EQ(window->GetContentWidget()->GetSize(), (Core::C2DSize{160, 60})) << "the window fits the skin";
  EXPECT_STREQ(window->GetTitle(), "Slot 1: Pf Test Delay");
  EXPECT_TRUE(RunUntil([&] { return ScreenPixel(xid, 2, 2) == 0x203040; }))
      << std::hex << ScreenPixel(xid, 2, 2);
  EXPECT_TRUE(PluginHost::Testing::WriteWindowPng(display_, xid, OMBER_SNAPSHOT_DIR "/generic-editor.png"));

  bench.Action().UnloadPlugin();
  EXPECT_EQ(bench.Action().GetEditorWindow(), nullptr);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
