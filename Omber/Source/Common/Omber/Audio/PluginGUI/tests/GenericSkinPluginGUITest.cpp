// The plug-in editor's skin actions for hosted plug-ins: registered while the
// editor is connected, and, through them, the skin editor that a slot shows
// for a hosted plug-in without an editor of its own (our VST 2 test plug-in):
// a skin over the plug-in's parameters in the slot's editor window, gone with
// the plug-in.

#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/GenericSkinPluginGUI.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadPluginPresetAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Omber::Audio::Plugin {
namespace {

// Looks the action up by name in the editor's model factory on each call, so the result follows
// the editor's current state: null before Connect, a factory while connected, null again after
// Connect(nullptr). A missing parser gives null instead of a dereference, and callers cast the
// result to learn which kind was registered.
AppEngine::ICustomActionFactory* Registered(CAudioPluginSkinGUI& editor, const char* name) {
  AppEngine::CCustomActionParser* parser =
      editor.GetSkinWidget().GetFactory().GetHandler().GetModelFactory().FindActionParser(name);
  return parser != nullptr ? &parser->GetFactory() : nullptr;
}

TEST(PluginHostActionsRegistration, TheConnectedEditorOffersTheSlotAndPresetActions) {
  CAudioPluginSkinGUI editor;
  const char* slotNames[] = {"load_plugin_action", "PluginHost::ShowPluginMenu"};
  for (const char* name : slotNames) EXPECT_EQ(Registered(editor, name), nullptr) << name;
  CGUIConnections connections;
  // Connecting again replaces the registrations.
  for (int round = 0; round < 2; ++round) {
    editor.Connect(&connections);
    // Fetched anew in each round, because a pointer from the round before may have been replaced.
    // Both names give the same factory class, so only the addresses can tell the two registrations
    // apart.
    auto* first = dynamic_cast<PluginHost::CLoadAudioPluginActionFactory*>(Registered(editor, slotNames[0]));
    auto* second = dynamic_cast<PluginHost::CLoadAudioPluginActionFactory*>(Registered(editor, slotNames[1]));
    // With a null on one side the inequality below would hold by itself, so both pointers are
    // asserted first.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "each name has a factory of its own";
    EXPECT_NE(dynamic_cast<PluginHost::CLoadPluginPresetActionFactory*>(
                  Registered(editor, "PluginHost::LoadPluginPreset")),
              nullptr);
  }
  editor.Connect(nullptr);
  for (const char* name :
       {"load_plugin_action", "PluginHost::ShowPluginMenu", "PluginHost::LoadPluginPreset"})
    EXPECT_EQ(Registered(editor, name), nullptr) << name;
}

TEST(GenericSkinPluginGUI, APluginWithoutEditorShowsTheSkinOverItsParameters) {
  System::Testing::CTempFolder folder;
  const std::string skin = folder.Path() + "/generic.xml";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the skin is read. The skin asks for dsp.input0 by name, and its 120 by 40 widget
  // is the size expected of the editor further down.
  std::ofstream(skin) << "<SKIN><SCRIPT requires=\"dsp.input0\" script=\"void f() {}\"/>"
                         "<WIDGET width=\"120\" height=\"40\"/></SKIN>";
  CAudioPluginSkinGUI host;
  CGUIConnections connections;
  host.Connect(&connections);
  auto* factory = dynamic_cast<PluginHost::CLoadAudioPluginActionFactory*>(
      Registered(host, "PluginHost::ShowPluginMenu"));
  ASSERT_NE(factory, nullptr);

  // Declared after the host, so the bench and the action built in it are destroyed before the
  // editor whose factory made that action.
  PluginHost::Testing::CBench bench(true);
  ASSERT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"},
                           {"plugin_show_editor_param_id", "show"},
                           {"generic_editor_skin_path", skin.c_str()}},
                          factory));
  auto& action = bench.Action();
  // The slot's steps are recorded inside the editor skin's capture: the menu
  // runs its chosen command within one gesture.
  struct CCount {
    int begun = 0;
    void Begin() { ++begun; }
  } count;
  // The command is a local declared after the host and would be destroyed before it. It therefore
  // has to leave the event again, or the host would keep a listener that no longer exists.
  Core::TCommand<CCount> begin(count, &CCount::Begin);
  host.GetSkinWidget().GetSkinUI().GetBeginCaptureEvent().AddListener(begin);
  // The null backend has no user to pick an entry, so the answer has to be queued before Execute
  // opens the menu.
  pf::appkit::null::QueueMenuAnswer({});
  action.Execute();
  host.GetSkinWidget().GetSkinUI().GetBeginCaptureEvent().RemoveListener(begin);
  // Zero would mean that the action bypassed this editor's skin capture, and two that one menu run
  // was split into several gestures.
  EXPECT_EQ(count.begun, 1);

  action.LoadPluginFile(OMBER_TEST_VST2_PLUGIN);
  Plugin::IAudioPlugin* plugin = nullptr;
  // The plug-in is reached through the slot's property value and its handle. If either is missing
  // the pointer stays null and the assertion below ends the test.
  if (auto* value = dynamic_cast<const PluginHost::IAudioPluginPropertyValue*>(&bench.slot->GetValue()))
    if (PluginHost::PluginHandle* handle = value->GetRefCountPlugin()) plugin = handle->Item();
  ASSERT_NE(plugin, nullptr);
  // Precondition for the rest: only a plug-in without its own editor leads the slot to the skin
  // editor.
  ASSERT_EQ(plugin->GetEditor(), nullptr);

  action.ShowEditor(true, true);
  PluginHost::CPluginEditorWindow* window = action.GetEditorWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsOpened());
  auto* generic = dynamic_cast<PluginHost::CGenericSkinPluginGUI*>(action.GetGenericEditor());
  ASSERT_NE(generic, nullptr);
  // The window has to show the skin editor itself, and that editor has to be connected to the very
  // instance the slot loaded, hence the comparisons by address.
  EXPECT_EQ(window->GetEditor(), &generic->GetEditor());
  EXPECT_EQ(generic->GetConnectedPlugin(), plugin);
  EXPECT_STREQ(generic->GetCurrentSkinPath(), skin.c_str());
  EXPECT_EQ(generic->GetSize(), (Core::C2DSize{120, 40}));

  // The skin's dsp.input0 is the hosted plug-in's first parameter, both ways.
  Runtime::IDynamicObject* object =
      generic->GetSkinWidget().GetSkinData().GetModel().GetObjects().FindObject("dsp.input0");
  // CastTo hands back an untyped pointer for the requested type id, so the static_cast must name
  // the same interface as the TTypeInfo argument.
  auto* param = object != nullptr ? static_cast<DataModel::ICaptureParam*>(
                                        object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
                                  : nullptr;
  ASSERT_NE(param, nullptr);
  Plugin::IAudioProcessor::Parameter& hosted = plugin->GetProcessor().GetParameters().Item(0);
  EXPECT_EQ(param->GetValue(), hosted.GetValue());
  // No timer is ticked between the write and the check, so the skin's write must reach the hosted
  // parameter at once. 0.25 is exact in binary, which allows a plain equality.
  param->SetValue(0.25);
  EXPECT_EQ(hosted.GetValue(), 0.25);

  // Unloading closes the window and deletes the skin editor.
  action.UnloadPlugin();
  // The window, generic, param and hosted variables from above must not be used after the unload,
  // so the action is asked again.
  EXPECT_EQ(action.GetEditorWindow(), nullptr);
  EXPECT_EQ(action.GetGenericEditor(), nullptr);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
