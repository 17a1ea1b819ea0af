// The editor's commands on a real instance (the gain test filter driven as a format glue drives
// it), opened in a window of AppKit's null backend: presets loaded from the skin and from the
// editor's actions, the changed-since-last-preset flag the skin reads, "Save As...", the about
// skin in its modal window, the MIDI setup pop-up of a parameter and the main menu.
#include <Omber/AppEngine/SkinUI/GUISkinAboutDialog.h>
#include <Omber/AppEngine/SkinUI/GUISkinCustomWidgets.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/PluginDialogs/EditorSettingsCommands.h>
#include <Omber/Audio/PluginEditorCommands/EditorPresets.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/Audio/PluginGUI/tests/EditorTestFixture.h>
#include <Omber/Audio/PluginModel/PluginModel.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <Platform/tests/support/NullBackendRecords.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin {
namespace {

using Testing::ServeFor;
using Testing::ServeRunLoop;

// A file that cannot be opened gives an empty string and no failure. A test that looks for the
// absence of a text therefore has to check first that something was read.
std::string ReadFile(std::string const& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Takes one level of a menu; submenus are compared by a call of their own. Separators become "-"
// so that their places in the list are checked along with the titles.
std::vector<std::string> Titles(std::vector<pf::appkit::MenuItemInfo> const& items) {
  std::vector<std::string> titles;
  for (auto const& item : items) titles.push_back(item.separator ? "-" : item.title);
  return titles;
}

// The framework window of the key window (the window a modal run shows).
GUI::CWindowBase* KeyWindow() {
  // Goes through the Objective-C runtime because the null backend's key window is known here as a
  // plain object. The framework window is the pointer kept in an instance variable of that object.
  // The cast from void* holds as long as the variable stores exactly a CWindowBase pointer;
  // callers that need the about dialog go on with dynamic_cast.
  objc_object* app =
      objc::Send<objc_object*>(objc_getClass("NSApplication"), sel_registerName("sharedApplication"));
  objc_object* key = objc::Send<objc_object*>(app, sel_registerName("keyWindow"));
  if (key == nullptr) return nullptr;
  void* window = nullptr;
  object_getInstanceVariable(key, GUI::CWindowBase::GetOSXGUIWindowBaseAttributeName(), &window);
  return static_cast<GUI::CWindowBase*>(window);
}

// The value of a string of a skin model, "(none)" without one.
std::string StringValue(AppEngine::ISkinModel& model, char const* id) {
  // CastTo is asked by type id and its result is cast statically, so the id and the cast must name
  // the same interface. A missing object and an object without that interface both end as
  // "(none)", which keeps them apart from a string that exists and is empty.
  Runtime::IDynamicObject* object = model.GetObjects().FindObject(id);
  auto* text = object != nullptr ? static_cast<DataModel::IConstCaptureString*>(
                                       object->CastTo(Runtime::TTypeInfo<DataModel::IConstCaptureString>::id))
                                 : nullptr;
  return text != nullptr ? text->GetValue() : "(none)";
}

// The null backend keeps the queued answers and the record of shown menus outside the fixture, in
// free functions, so they outlive a test. The fixture clears them around each test; otherwise an
// answer that a failed test left queued would be taken by the next menu or panel.
class AudioPluginSkinGUICommandsTest : public Testing::CEditorTestFixture {
 protected:
  // The about skin runs modally until the test (or the skin) closes it.
  pf::testing::CModalWindowsLeftOpen modalWindowsLeftOpen_;

  // The record of shown menus is emptied here because the tests read its last entry, and a menu of
  // an earlier test would satisfy the check that one was shown.
  void SetUp() override {
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearShownMenus();
    CEditorTestFixture::SetUp();
  }
  // The base tear-down goes first, so the scripts are dropped after the fixture has finished with
  // the editor.
  void TearDown() override {
    CEditorTestFixture::TearDown();
    pf::appkit::null::ClearMenuScript();
    pf::appkit::null::ClearPanelScript();
  }

  // The tests lay out About, Model and Skins below this folder, while presets go to the separate
  // docs folder. A skin loaded from the wrong place would therefore not be found.
  std::string Data() const { return settings_.GetFolder() + "/data"; }
  std::string UserPresets() const { return settings_.GetFolder() + "/docs/Presets"; }
  // The assertion returns from this helper alone, so the calling test runs on after a missing
  // action. The run loop is served afterwards because editor commands may do their work from the
  // main loop, after the action itself has returned.
  void Execute(char const* id) {
    auto* action = Find<DataModel::Objects::IConstAction>(id);
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
    ServeRunLoop();
  }
  // A preset of the instance with the gain at `gain`, in the user presets folder.
  void SavePreset(std::string const& name, double gain) {
    // The gain is set on the live instance and stays there after the save. A test that wants to
    // see a preset load must move the gain away again, as the callers do by setting 1.0.
    host_->SetParameter(1, gain);
    ASSERT_TRUE(host_->Internals().SavePreset((UserPresets() + "/" + name + ".preset").c_str(), nullptr));
  }
};

TEST_F(AudioPluginSkinGUICommandsTest, APresetLoadClearsTheModifiedFlagThatAGestureSets) {
  const std::string first = settings_.GetFolder() + "/docs/Presets/A.preset";
  WriteFactorySkin(
      "<SKIN><STRING id=\"file\" default=\"" + first +
      "\"/><ACTION type=\"LoadPresetFile\" id=\"load\" file_path_string_id=\"file\"/>"
      "<SCRIPT requires=\"load;current_preset.modified;current_preset.name;NextPreset;dsp.input1\" "
      "script=\"void f() {}\"/><WIDGET width=\"10\" height=\"10\"/></SKIN>");
  StartInstance();
  // The two names fix the order of the folder: NextPreset after A has to arrive at B. Both gains
  // differ from the 1.0 set below, so each load shows in the parameter.
  SavePreset("A", 0.25);
  SavePreset("B", 1.5);
  host_->SetParameter(1, 1.0);
  ASSERT_TRUE(OpenEditor());

  Execute("load");
  // Values of the instance reach the skin through timer proxies that tick every 50 ms; 120 ms
  // leaves room for two ticks.
  ServeFor(std::chrono::milliseconds(120));
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 0.25);
  EXPECT_EQ(String("current_preset.name"), "A");
  EXPECT_EQ(Param("current_preset.modified"), 0.0);

  // A knob moved by the user: one gesture of the skin.
  AppEngine::CGUISkinData& skin = editor_->GetSkinWidget().GetSkinData();
  // The capture pair brackets the script's write as a gesture. The same parameter changed through
  // the host further down leaves the flag alone, so the bracket is what this step depends on.
  skin.BeginCapture();
  ASSERT_TRUE(Run("dsp.input1 = 0.5;"));
  skin.EndCapture();
  ServeRunLoop();
  EXPECT_EQ(Param("current_preset.modified"), 1.0);
  std::string changed;
  // This state is taken while the flag is 1 and is kept for the end of the test, where it is
  // restored after the flag has gone back to 0.
  ASSERT_TRUE(host_->SaveState(changed));
  EXPECT_NE(changed.find("changedSincePresetLoaded=\"1\""), std::string::npos) << changed;

  // The next preset clears it; a change the host makes (automation) is not the user's.
  Execute("NextPreset");
  ServeFor(std::chrono::milliseconds(120));
  EXPECT_EQ(String("current_preset.name"), "B");
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 1.5);
  EXPECT_EQ(Param("current_preset.modified"), 0.0);
  host_->SetParameter(1, 0.75);
  ServeRunLoop();
  EXPECT_EQ(Param("current_preset.modified"), 0.0);
  // A state restored by the host brings its flag back.
  ASSERT_TRUE(host_->RestoreState(changed));
  ServeRunLoop();
  // The flag was 0 just before the restore and no gesture came between, so the 1 comes out of the
  // saved state.
  EXPECT_EQ(Param("current_preset.modified"), 1.0);
  EXPECT_TRUE(pf::appkit::null::ShownAlerts().empty());
}

TEST_F(AudioPluginSkinGUICommandsTest, SaveAsWritesAPresetWithoutTheZoom) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"SavePreset\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  // A zoom other than the initial one gives the editor something to leave out of the preset.
  editor_->SetZoom(150);
  ServeRunLoop();
  const std::string path = UserPresets() + "/Mine.preset";
  // The answer has to be queued before the action runs, since the panel takes it from the queue at
  // the moment it is shown.
  pf::appkit::null::QueuePanelAnswer(path);
  Execute("SavePreset");
  ASSERT_EQ(pf::appkit::null::ShownPanels().size(), 1u);
  EXPECT_EQ(pf::appkit::null::ShownPanels()[0].title, "Save Preset As");
  const std::string preset = ReadFile(path);
  // Finding the editor's part first proves that the file was written and holds GUI data. Without
  // this check an empty or missing file would pass the test for the absent zoom.
  EXPECT_NE(preset.find("GUI"), std::string::npos) << preset;
  EXPECT_EQ(preset.find("skinZoom"), std::string::npos) << preset;
  // The plug-in's own state keeps it.
  std::string state;
  ASSERT_TRUE(host_->SaveState(state));
  EXPECT_NE(state.find("skinZoom"), std::string::npos);
}

TEST_F(AudioPluginSkinGUICommandsTest, TheAboutSkinRunsModallyWithTheProductUntilItClosesItself) {
  std::filesystem::create_directories(Data() + "/About");
  std::ofstream(Data() + "/About/about.xml")
      << "<SKIN><STRING id=\"product\" exposed=\"true\" default=\"$SOFTWARE_NAME$ $SOFTWARE_VERSION$\"/>"
         "<STRING id=\"skin\" exposed=\"true\" default=\"$SKIN_NAME$\"/><WIDGET width=\"120\" "
         "height=\"80\"/></SKIN>";
  WriteFactorySkin("<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
  DSP::CFilterProductInfo product("Maker", "Gain Thing", "2.1", "(c) Maker", "",
                                  DSP::FilterCategory::kUndefined, "Gain");
  CAudioPluginData data;
  data.productInfo = &product;
  StartInstance(data);
  ASSERT_TRUE(OpenEditor());

  // What the about window shows, read from inside its modal run, which its own
  // "CloseWindow" action then ends.
  std::string title, shownProduct, shownSkin;
  // DisplayAbout does not return while the window is open, so the checks have to run from inside
  // it. The command is queued on the window's thread invoker beforehand and is carried out by the
  // modal run. Results go into the strings outside and are compared after the run; they stay empty
  // if the command never ran or stopped at an assertion.
  Core::Testing::CFunctionCommand inside([&] {
    auto* about = dynamic_cast<AppEngine::CGUISkinAboutDialog*>(KeyWindow());
    ASSERT_NE(about, nullptr);
    title = about->GetTitle();
    AppEngine::ISkinModel& model = about->GetSkinWidget().GetSkinData().GetModel();
    shownProduct = StringValue(model, "product");
    shownSkin = StringValue(model, "skin");
    // The about skin written above declares no such action, so it has to come from the dialog's
    // own model.
    Runtime::IDynamicObject* close = model.GetObjects().FindObject("CloseWindow");
    ASSERT_NE(close, nullptr);
    static_cast<DataModel::Objects::IConstAction*>(
        close->CastTo(Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id))
        ->Execute();
    // The action is executed by an object that belongs to the window's own model. Destroying the
    // window within the call would pull that object away beneath it, hence the check that the
    // window still exists.
    EXPECT_NE(about->GetOSRef(), nullptr) << "the window goes after the action returned";
  });
  // The command is a local that captures other locals by reference, so it is passed as not owned
  // and must live until the modal run has ended.
  window_.GetThreadInvoker().InvokeLater(inside, Core::kNotOwned);
  ASSERT_NE(editor_->GetAction("About"), nullptr);
  editor_->DisplayAbout();
  EXPECT_EQ(title, "About Gain Thing");
  EXPECT_EQ(shownProduct, "Gain Thing 2.1");
  // The about skin gives no name in its SKIN tag, and the variable then reads "No Name".
  EXPECT_EQ(shownSkin, "No Name");
  // Reporting the alerts one by one puts their texts into the test output, where a bare check for
  // an empty list would show nothing of the cause.
  for (auto const& alert : pf::appkit::null::ShownAlerts())
    ADD_FAILURE() << alert.messageText << ": " << alert.informativeText;

  // A broken about skin: the information box instead.
  std::ofstream(Data() + "/About/about.xml") << "<SKIN><WIDGET";
  // No closing command is queued this time: the broken file must end in an alert, since a modal
  // window would have nothing to close it.
  editor_->DisplayAbout();
  ServeRunLoop();
  ASSERT_FALSE(pf::appkit::null::ShownAlerts().empty());
  EXPECT_EQ(pf::appkit::null::ShownAlerts().back().messageText, "About Gain Thing");
}

// The about skin reads the variables defined on the editor, as its skins do;
// its own variables win over them.
TEST_F(AudioPluginSkinGUICommandsTest, TheAboutSkinReadsTheEditorsVariables) {
  std::filesystem::create_directories(Data() + "/About");
  std::ofstream(Data() + "/About/about.xml")
      << "<SKIN><STRING id=\"shown\" exposed=\"true\" default=\"$THEME$/$PLUGIN_NAME$/$SOFTWARE_NAME$\"/>"
         "<WIDGET width=\"12\" height=\"8\"/></SKIN>";
  WriteFactorySkin("<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
  DSP::CFilterProductInfo product("Maker", "Gain Thing", "2.1", "(c) Maker", "",
                                  DSP::FilterCategory::kUndefined, "Gain");
  CAudioPluginData data;
  data.productInfo = &product;
  StartInstance(data);
  ICustomPluginGUI& custom = *editor_;
  // THEME exists on the editor alone and must reach the about skin. SOFTWARE_NAME is defined in
  // both places, so the value given here must lose against the product's name.
  custom.DefineBuildTimeVariable("THEME", "dark");
  custom.DefineBuildTimeVariable("SOFTWARE_NAME", "not this");
  ASSERT_TRUE(OpenEditor());

  std::string shown;
  Core::Testing::CFunctionCommand inside([&] {
    auto* about = dynamic_cast<AppEngine::CGUISkinAboutDialog*>(KeyWindow());
    ASSERT_NE(about, nullptr);
    shown = StringValue(about->GetSkinWidget().GetSkinData().GetModel(), "shown");
    // This skin offers no button to press, so the test ends the modal run by destroying the dialog
    // directly.
    about->Destroy();
  });
  window_.GetThreadInvoker().InvokeLater(inside, Core::kNotOwned);
  editor_->DisplayAbout();
  ServeRunLoop();
  // The three parts are the editor's THEME, the plug-in variable PLUGIN_NAME and the about skin's
  // own SOFTWARE_NAME, in that order.
  EXPECT_EQ(shown, "dark/Gain Thing/Gain Thing");
  for (auto const& alert : pf::appkit::null::ShownAlerts())
    ADD_FAILURE() << alert.messageText << ": " << alert.informativeText;
}

// A widget 40 wide with no height of its own, built for the tag "DIAL".
class CDialFactory : public virtual AppEngine::ICustomWidgetFactory {
 public:
  // The least a custom widget can be: it accepts any connection, draws nothing, handles neither
  // mouse nor keyboard and returns itself as its graphics. What counts for the test is its size.
  class CDial : public virtual AppEngine::ICustomWidget, public virtual AppEngine::ICustomWidgetGraphics {
   public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return log; }
    bool Connect(AppEngine::IAppGuiConnect const&) override { return true; }
    void Disconnect() override {}
    AppEngine::ICustomWidgetGraphics* GetGraphics() override { return this; }
    AppEngine::ICustomWidgetKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
    AppEngine::ICustomWidgetMouseHandler* GetMouseHandler() override { return nullptr; }
    int GetWidth() const override { return 40; }
    // The negative value stands for no height of its own, so the height attribute of the tag
    // decides: DIAL with height 30 becomes 40 by 30.
    int GetHeight() const override { return -1; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void Draw(CGContext*) override {}
    bool IsTransparent() const override { return true; }
    bool ContainsPoint(int, int) const override { return false; }
  };
  char const* GetDescription() const override { return "dial"; }
  AppEngine::ICustomWidget* BuildCustomWidget(Containers::IConstNamedAttributes const&) const override {
    // The count is mutable because building is a const operation. The test compares it before and
    // after the about skin to see that the same factory served both.
    ++built;
    return new CDial;
  }
  mutable int built = 0;
};

TEST_F(AudioPluginSkinGUICommandsTest, ACustomWidgetTypeOfTheEditorBuildsInItsSkinAndItsAboutSkin) {
  std::filesystem::create_directories(Data() + "/About");
  std::ofstream(Data() + "/About/about.xml") << "<SKIN><DIAL height=\"30\"/></SKIN>";
  WriteFactorySkin("<SKIN><COLUMN><DIAL height=\"30\"/><WIDGET width=\"10\" height=\"10\"/></COLUMN></SKIN>");
  StartInstance();
  auto* dials = new CDialFactory;
  ICustomPluginGUI& custom = *editor_;
  // The factory is handed over as owned, yet the test goes on reading its counter through the raw
  // pointer. That works while the editor keeps the registration. It must come before the opening,
  // since the skin is built then and already uses the tag.
  EXPECT_TRUE(custom.RegisterCustomWidgetFactory("DIAL", *dials, Core::kOwned));
  ASSERT_TRUE(OpenEditor());
  // The column stacks the dial, 40 by 30, on the widget, 10 by 10: the wider one gives 40 and the
  // heights add up to 40.
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{40, 40}));
  const int inEditor = dials->built;
  EXPECT_GT(inEditor, 0);

  Core::C2DSize aboutSize;
  Core::Testing::CFunctionCommand inside([&] {
    auto* about = dynamic_cast<AppEngine::CGUISkinAboutDialog*>(KeyWindow());
    ASSERT_NE(about, nullptr);
    aboutSize = about->GetSkinWidget().GetSize();
    about->Destroy();
  });
  window_.GetThreadInvoker().InvokeLater(inside, Core::kNotOwned);
  editor_->DisplayAbout();
  ServeRunLoop();
  EXPECT_EQ(aboutSize, (Core::C2DSize{40, 30}));
  EXPECT_GT(dials->built, inEditor);
  EXPECT_TRUE(pf::appkit::null::ShownAlerts().empty());
}

TEST_F(AudioPluginSkinGUICommandsTest, TheControlSetupOfTheGainOpensItsPanel) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"Show_dsp.input1_ControlSetup\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  // Input 2 is not named by the skin, and the gain filter's two inputs are numbered 0 and 1, so
  // there is no action to find.
  EXPECT_EQ(Find<DataModel::Objects::IConstAction>("Show_dsp.input2_ControlSetup"), nullptr);
  pf::appkit::null::QueueMenuAnswer({3});  // "Control Settings..."
  Execute("Show_dsp.input1_ControlSetup");
  ASSERT_FALSE(pf::appkit::null::ShownMenus().empty());
  // The queued answer is a bare index, so the title at that index is checked too; a reordered menu
  // would otherwise run another command unnoticed.
  EXPECT_EQ(pf::appkit::null::ShownMenus().back().items[3].title, "Control Settings...");
  // The panel is still the key window after the action has returned, so unlike the about dialog it
  // needs no command queued ahead to look at it.
  GUI::CWindowBase* panel = KeyWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetTitle(), "\"Gain\" - MIDI & Automation Input Settings");
}

TEST_F(AudioPluginSkinGUICommandsTest,
       TheSettingsDialogsOpenOverTheEditorAndAnAcceptedPresetDialogMarksThePreset) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"OpenGlobalSettings;OpenPresetSettings\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  DSP::CFilterProductInfo product("Maker", "Gain Thing", "2.1", "", "", DSP::FilterCategory::kUndefined,
                                  "Gain");
  CAudioPluginData data;
  data.productInfo = &product;
  StartInstance(data);
  ASSERT_TRUE(OpenEditor());
  int modified = 0;
  Core::Testing::CFunctionCommand onModified([&] { ++modified; });
  editor_->GetModifiedEvent().AddListener(onModified);

  struct CCase {
    char const* action;
    bool ok;
    char const* title;
    bool marked;
  };
  // The order matters: neither the counter nor the changed flag is reset between the cases, so the
  // accepted dialog, the one that marks the preset, has to be last.
  const CCase cases[] = {
      {"OpenGlobalSettings", false, "Gain Thing Global Settings", false},
      {"OpenPresetSettings", false, "Gain Thing Current Preset Settings", false},
      {"OpenPresetSettings", true, "Gain Thing Current Preset Settings", true},
  };
  for (CCase const& c : cases) {
    SCOPED_TRACE(c.action);
    std::string title;
    // The hook receives the dialog in place of a user, notes its title and clicks a button. The
    // title starts empty in each round, so a dialog that never opened fails the comparison.
    editor_->GetSettingsCommands().SetDialogHook([&](CPluginSettingsDialog& dialog) {
      title = dialog.GetTitle();
      (c.ok ? dialog.GetOkButton() : dialog.GetCancelButton()).Click();
    });
    Execute(c.action);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(editor_->GetPresets().HasChangedSinceLastPreset(), c.marked);
    EXPECT_EQ(modified > 0, c.marked);
  }
  // The listener is a local of this test while the editor belongs to the fixture and lives longer,
  // so it has to be taken off before the test returns.
  editor_->GetModifiedEvent().RemoveListener(onModified);
}

TEST_F(AudioPluginSkinGUICommandsTest, TheSkinReachesTheInstanceModelOnItsThread) {
  std::filesystem::create_directories(Data() + "/Model");
  std::ofstream(Data() + "/Model/model.model")
      << "<MODEL id=\"inst\"><PARAM id=\"volume\" min=\"0\" max=\"10\" default=\"3\" persistent=\"true\" "
         "exposed=\"true\"/></MODEL>";
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"inst.volume\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  CAudioPluginData data;
  data.model = new CAudioPluginModel;
  StartInstance(data);
  ASSERT_TRUE(OpenEditor());
  EXPECT_EQ(Param("inst.volume"), 3.0);
  auto* volume = Find<DataModel::ICaptureParam>("inst.volume");
  ASSERT_NE(volume, nullptr);
  // No run loop is served between this write and the save below, so the value must have reached
  // the instance's model by the time the state is written.
  volume->SetValue(7.0);
  std::string state;
  ASSERT_TRUE(host_->SaveState(state));
  // The text is matched as a whole, so it depends on the value attribute following the name
  // directly.
  EXPECT_NE(state.find("name=\"volume\" value=\"7\""), std::string::npos) << state;
  // The instance goes with the editor open (the fixture's tear-down): the skin's proxies go
  // before the model they reach.
}

TEST_F(AudioPluginSkinGUICommandsTest, TheMainMenuRunsTheEditorsCommands) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"OpenMenu\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  CAudioPluginData data;
  data.features.hostDescriptionFlag1 = false;  // no skins choice
  StartInstance(data);
  ASSERT_TRUE(OpenEditor());
  // The preset is saved with the editor already open; the menu lists it because the folder's
  // content is picked up later than the opening.
  SavePreset("A", 0.25);
  host_->SetParameter(1, 1.0);

  // The first user preset loads.
  pf::appkit::null::QueueMenuAnswer({0, 0});
  Execute("OpenMenu");
  ASSERT_FALSE(pf::appkit::null::ShownMenus().empty());
  auto const& items = pf::appkit::null::ShownMenus().back().items;
  // With the skins choice switched off, Undo stands at index 2, where the next test finds "Preset
  // Skin".
  EXPECT_EQ(Titles(items),
            (std::vector<std::string>{"Presets", "-", "Undo", "Redo", "-", "Preset Settings...",
                                      "Global Settings...", "-", "About"}));
  EXPECT_EQ(items[0].submenu[0].title, "A");
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 0.25);
}

TEST_F(AudioPluginSkinGUICommandsTest, ASkinChosenFromTheMenuBecomesThePresetsSkin) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"OpenMenu\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  // This skin requires OpenMenu as well, because the second menu of the test is opened while this
  // skin is the one shown.
  std::ofstream(Data() + "/Skins/dark.xml") << "<SKIN><SCRIPT requires=\"OpenMenu\" script=\"void f() {}\"/>"
                                               "<WIDGET width=\"30\" height=\"20\"/></SKIN>";
  StartInstance();
  ASSERT_TRUE(OpenEditor());

  // The answer is a path of indices: entry 2 of the main menu, then entry 0 of its submenu, which
  // is "Dark". Separators count as entries, so "Use Global Skin" is number 3 below.
  pf::appkit::null::QueueMenuAnswer({2, 0});
  Execute("OpenMenu");
  auto const& items = pf::appkit::null::ShownMenus().back().items;
  ASSERT_EQ(items[2].title, "Preset Skin");
  EXPECT_EQ(Titles(items[2].submenu), (std::vector<std::string>{"Dark", "Default", "-", "Use Global Skin",
                                                                "Load...", "-", "Save As Global Skin"}));
  // The record shows the menu as it was when it opened, before the choice took effect, so the
  // global skin is still the checked one. The next menu is opened under the chosen skin and shows
  // it unchecked.
  EXPECT_TRUE(items[2].submenu[3].checked);
  EXPECT_FALSE(editor_->UsesGlobalSkin());
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{30, 20}));
  EXPECT_TRUE(editor_->GetPresets().HasChangedSinceLastPreset());

  // Back to the global skin.
  pf::appkit::null::QueueMenuAnswer({2, 3});
  Execute("OpenMenu");
  EXPECT_FALSE(pf::appkit::null::ShownMenus().back().items[2].submenu[3].checked);
  EXPECT_TRUE(editor_->UsesGlobalSkin());
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{10, 10}));
}

}  // namespace
}  // namespace Omber::Audio::Plugin
