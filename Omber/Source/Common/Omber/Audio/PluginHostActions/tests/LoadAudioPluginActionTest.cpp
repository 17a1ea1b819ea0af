// The slot action on a model built in the test: what it finds when it
// connects, how it follows the slot, its menu rows, loading through the slot
// property's loaders (real Debian plug-ins among them), the editor window and
// the bypass in both directions. Menus and panels are answered by the null
// backend's scripts.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/PluginHost/tests/support/RecordingLoadPresenter.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadPluginPresetAction.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/Audio/VSTHost/VSTStateData.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Capture.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/RuntimeObjectFactory.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/TestPlugins/vst2/TestVst2Control.h>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace Omber::Audio::PluginHost {
namespace {

namespace null = pf::appkit::null;
using Testing::CBench;
using Testing::CModelConnect;
using Testing::CTestPlugin;
using Testing::CTestSlot;

// Flattens one menu level into its titles, with "-" for a separator, so that a single vector
// comparison checks the rows, their order and their grouping at once. Submenus are not entered;
// tests that care about them read the submenu of a row themselves.
std::vector<std::string> Titles(const std::vector<pf::appkit::MenuItemInfo>& items) {
  std::vector<std::string> titles;
  for (const auto& item : items) titles.push_back(item.separator ? "-" : item.title);
  return titles;
}

// Pops the menu up, records it and dismisses it (or picks `path`).
std::vector<pf::appkit::MenuItemInfo> ShowMenu(CBench& bench, std::vector<int> path = {}) {
  // Menus shown earlier are dropped first, so that the count of one below speaks for this popup
  // alone.
  null::ClearShownMenus();
  // The answer has to be queued before Execute, which returns with the menu already answered. The
  // path holds one index per level, with separators counted as rows: {5} picks the sixth row, {0,
  // 0} the first row of the first row's submenu.
  null::QueueMenuAnswer(std::move(path));
  bench.action->Execute();
  // EXPECT rather than ASSERT, because ASSERT can only leave a function that returns void. The
  // test therefore runs on after a failure, and the return below must handle an empty list before
  // it calls back().
  EXPECT_EQ(null::ShownMenus().size(), 1u);
  return null::ShownMenus().empty() ? std::vector<pf::appkit::MenuItemInfo>{}
                                    : null::ShownMenus().back().items;
}

// The three blocks separate two outcomes. A bypass parameter that does not exist is logged as an
// error under its id, while a slot property that does not exist makes Build itself return false.
TEST(LoadAudioPluginAction, ConnectFindsWhatTheElementNamesAndLogsWhatIsMissing) {
  {
    CBench bench;
    EXPECT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"}}));
    EXPECT_EQ(bench.f.log.GetMessagesCount(), 0);
    EXPECT_EQ(bench.Action().GetDSPPropertyIndex(), 0);
    EXPECT_EQ(bench.Action().GetAudioInit().maxBlockSize, 511);
    EXPECT_EQ(bench.Action().GetAudioInit().connectedInputs, 2);
  }
  {
    CBench bench;
    bench.Build({{"plugin_property_id", "dsp.input_property0"}, {"plugin_bypass_param_id", "nope"}});
    // ASSERT, since the next line indexes the first message and must not run on an empty log.
    ASSERT_EQ(bench.f.log.GetMessagesCount(Core::IMessageLog::kError), 1);
    EXPECT_STREQ(bench.f.log.GetMessages()[0].text, "nope: Unknown identifier (object does not exist).");
  }
  {
    CBench bench;
    EXPECT_FALSE(bench.Build({{"plugin_property_id", "missing"}, {"no_plugin_string", ""}}));
    // -1 stands for "no slot property found"; 0 is a valid index, as the first block shows with
    // dsp.input_property0.
    EXPECT_EQ(bench.Action().GetDSPPropertyIndex(), -1);
  }
}

TEST(LoadAudioPluginAction, ASkinDeclaresTheActionUnderEitherName) {
  for (const char* type : {"PluginHost::ShowPluginMenu", "load_plugin_action"}) {
    SCOPED_TRACE(type);
    // This bench does not call Build: the action comes from the skin text below, through the same
    // parser and factory path a real skin takes.
    CBench bench(false, false);
    AppEngine::CSkinParser parser{bench.f.log};
    AppEngine::CSkinModelFactory factory{bench.f.log, parser, bench.f.model, nullptr};
    // The same factory object is registered under both names, so neither registration may own it.
    // It belongs to the bench, which is declared before the skin factory and so outlives it.
    ASSERT_TRUE(
        factory.RegisterCustomActionFactory("PluginHost::ShowPluginMenu", bench.factory, Core::kNotOwned));
    ASSERT_TRUE(factory.RegisterCustomActionFactory("load_plugin_action", bench.factory, Core::kNotOwned));
    const std::string skin = std::string("<MODEL><ACTION type=\"") + type +
                             "\" id=\"slot_menu\" plugin_property_id=\"dsp.input_property0\" "
                             "plugin_name_string_id=\"name\" no_plugin_string=\"(empty)\"/></MODEL>";
    ASSERT_TRUE(factory.BuildFromString(skin.c_str(), false));
    // The messages are compared by type instead of counted, so a note of a lesser kind does not
    // fail the test, and a failure prints the text of the error.
    for (const auto& message : bench.f.log.GetMessages())
      EXPECT_NE(message.type, Core::IMessageLog::kError) << message.text.GetChar();
    EXPECT_NE(bench.f.model.GetObjects().FindObject("slot_menu"), nullptr);
    // The text comes from the no_plugin_string attribute in the skin; the name is already set
    // before any plug-in is put in the slot, so connecting alone must fill it.
    EXPECT_EQ(bench.String("name"), "(empty)") << "connected: it follows the slot";
    bench.Set(CTestSlot(new CTestPlugin("Tester", 0, true)));
    EXPECT_EQ(bench.String("name"), "Tester");
    // The model is emptied while the parser and the factory that built its objects still exist. At
    // the end of the scope those two are destroyed first and the bench with its model last.
    bench.f.model.Destroy();
  }
}

TEST(LoadAudioPluginAction, FollowsTheSlotOncePerPluginEvenWhenConnectedTwice) {
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  // BuildFull has already connected the action. The second Connect on the same model must not add
  // a second set of listeners, which the post count further down would reveal.
  CModelConnect model(bench.f.model, nullptr);
  ASSERT_TRUE(bench.action->Connect(model));
  EXPECT_EQ(bench.String("name"), "No Plug-in");
  // The raw pointer is kept so that the test can drive the plug-in's processor directly after the
  // slot has been given the plug-in; the test never deletes it.
  auto* plugin = new CTestPlugin("Tester", 0, true);
  bench.Set(CTestSlot(plugin));
  EXPECT_EQ(bench.String("name"), "Tester");
  EXPECT_EQ(bench.Param("loaded"), 1.0);
  EXPECT_EQ(bench.Param("error"), 0.0);
  // The bypass both ways.
  bench.params["bypass"]->SetValue(1.0);
  // In this direction nothing is posted or waited for: setting the parameter on the model's thread
  // has reached the processor by the time SetValue returns.
  EXPECT_TRUE(plugin->GetProcessor().IsBypassed());
  // One listener on the plug-in's bypass although Connect ran twice.
  const int posts = bench.f.invoker.GetPostCount();
  // With the flag off, the invoker treats callers as being on another thread and queues their
  // calls until RunAll. The flag is flipped while no other thread runs, and join makes sure the
  // post has happened before it is counted.
  bench.f.invoker.SetIsCurrentThread(false);
  std::thread([plugin] { plugin->GetProcessor().SetBypass(false); }).join();
  bench.f.invoker.SetIsCurrentThread(true);
  // The count is compared as a difference because building the bench may have posted calls of its
  // own. A difference of 2 would mean that the second Connect registered another listener.
  EXPECT_EQ(bench.f.invoker.GetPostCount() - posts, 1);
  bench.f.invoker.RunAll();
  EXPECT_EQ(bench.Param("bypass"), 0.0);
  // A custom name takes precedence over the plug-in's own name while it is not empty; clearing it
  // brings "Tester" back without touching the slot.
  bench.strings["custom"]->SetValue("Mine");
  EXPECT_EQ(bench.String("name"), "Mine");
  bench.strings["custom"]->SetValue("");
  EXPECT_EQ(bench.String("name"), "Tester");
  // A slot naming a plug-in that is not loaded.
  bench.Set(CTestSlot(nullptr));
  // A slot value without a plug-in object is not the same as an empty slot: it shows the missing
  // text and sets the error flag, whereas the unused slot above read "No Plug-in" with no error.
  EXPECT_EQ(bench.String("name"), "Plug-In Missing!");
  EXPECT_EQ(bench.Param("error"), 1.0);
  EXPECT_EQ(bench.Param("loaded"), 0.0);
}

TEST(LoadAudioPluginAction, BypassFromThePluginsOwnThreadReachesTheParameter) {
  // With a bypass event: the change hops to the model's invoker; a call
  // still queued when the action disconnects does nothing.
  {
    CBench bench;
    ASSERT_TRUE(bench.BuildFull());
    auto* plugin = new CTestPlugin("Tester", 0, true);
    bench.Set(CTestSlot(plugin));
    bench.f.invoker.SetIsCurrentThread(false);
    std::thread([plugin] { plugin->GetProcessor().SetBypass(true); }).join();
    // The parameter still has its old value although the plug-in has changed, which proves that
    // the change waits in the queue and was not written from the plug-in's thread.
    EXPECT_EQ(bench.Param("bypass"), 0.0);
    bench.f.invoker.SetIsCurrentThread(true);
    bench.f.invoker.RunAll();
    EXPECT_EQ(bench.Param("bypass"), 1.0);
    bench.f.invoker.SetIsCurrentThread(false);
    std::thread([plugin] { plugin->GetProcessor().SetBypass(false); }).join();
    // At this point one call is queued for an action that is about to be destroyed. Disconnect and
    // reset come before RunAll on purpose, so the queued call has to cope with its target being
    // gone.
    bench.action->Disconnect();
    bench.action.reset();
    bench.f.invoker.SetIsCurrentThread(true);
    // RunAll returning 1 shows that the late call did run and was not removed from the queue. The
    // parameter staying at 1.0, although the plug-in's bypass is now off, shows that it had no
    // effect.
    EXPECT_EQ(bench.f.invoker.RunAll(), 1);
    EXPECT_EQ(bench.Param("bypass"), 1.0);
  }
  // Without one: the 100 ms check on the root widget's timers finds it.
  {
    CBench bench(true);
    ASSERT_TRUE(bench.BuildFull());
    // The last argument, false, makes a plug-in that changes its bypass without raising an event,
    // so the action can learn of it only by asking.
    auto* plugin = new CTestPlugin("Quiet", 0, false);
    bench.Set(CTestSlot(plugin));
    std::thread([plugin] { plugin->GetProcessor().SetBypass(true); }).join();
    // The ten seconds only bound a failing run. A passing run leaves the loop at the first turn
    // that sees the change, normally soon after the 100 ms check.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Timers fire only while the run loop turns, so a plain sleep here would never let the check
    // happen. Slices of 0.02 s keep the delay after the change short.
    while (bench.Param("bypass") == 0.0 && std::chrono::steady_clock::now() < limit)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
    EXPECT_EQ(bench.Param("bypass"), 1.0);
  }
}

TEST(LoadAudioPluginAction, MenuRowsFollowTheSlotsState) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  // 21 presets is the smallest number that spills over: programs are grouped by 20, giving "Preset
  // 1 ..." with 20 rows and "Preset 21 ..." with the single one left.
  bench.Set(CTestSlot(new CTestPlugin("Tester", 21, true)));
  // The editor switch is off, so the first row offers to show the editor.
  bench.params["show"]->SetValue(0.0);
  const auto items = ShowMenu(bench);
  EXPECT_EQ(Titles(items),
            (std::vector<std::string>{"Show Editor", "Bypass", "Presets", "Cut", "Copy", "Center Editor", "-",
                                      "Load VST...", "Load VST3...", "Paste", "No Plug-in", "-",
                                      "Audio I/O...", "-", "Rename...", "Track Undo"}));
  // Stops the test before items[2] is read if the menu came out shorter than expected.
  ASSERT_GE(items.size(), 3u);
  const auto& presets = items[2].submenu;
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].title, "Preset 1 ...");
  EXPECT_EQ(presets[0].submenu.size(), 20u);
  EXPECT_EQ(presets[1].title, "Preset 21 ...");
  EXPECT_EQ(presets[1].submenu.size(), 1u);

  // A VST 2 slot whose plug-in is not loaded.
  bench.Set(VSTHost::CVSTPluginPropertyValue());
  // Without a loaded plug-in, the rows that need one (presets, cut, copy, audio routing, renaming)
  // are gone, and the rows that help to recover it take their place at the top.
  const auto missing = ShowMenu(bench);
  EXPECT_EQ(Titles(missing),
            (std::vector<std::string>{"More Info", "Relocate...", "Bypass", "-", "Load VST...",
                                      "Load VST3...", "Paste", "No Plug-in", "-", "Track Undo"}));
  ASSERT_GE(missing.size(), 3u);
  // Bypass keeps its row here but cannot be chosen; it is row 2 because "More Info" and
  // "Relocate..." now stand before it.
  EXPECT_FALSE(missing[2].enabled);
}

TEST(LoadAudioPluginAction, UnloadingWithTheEditorOpenClosesItInOneStep) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  auto* plugin = new CTestPlugin("Tester", 0, true);
  bench.Set(CTestSlot(plugin));
  bench.Action().ShowEditor(true, true);
  ASSERT_NE(bench.Action().GetEditorWindow(), nullptr);
  EXPECT_TRUE(bench.Action().GetEditorWindow()->IsOpened());
  // The open flag is read from the plug-in's own editor object, so this checks that the editor was
  // really opened and not merely that a window appeared.
  EXPECT_TRUE(plugin->editor.open);
  EXPECT_EQ(bench.Param("show"), 1.0);
  EXPECT_STREQ(bench.Action().GetEditorWindow()->GetTitle(), "Slot 1: Tester");

  // Taken after the editor is open, so that only what unloading begins is counted.
  const int begun = bench.capture.begun;
  bench.Action().UnloadPlugin();
  EXPECT_EQ(bench.Action().GetEditorWindow(), nullptr);
  EXPECT_EQ(bench.Param("x"), kNoEditorPosition);
  EXPECT_EQ(bench.Param("y"), kNoEditorPosition);
  EXPECT_EQ(bench.Param("show"), 0.0);
  // Unloading changes the slot, both position parameters and the show switch, yet a single capture
  // begins. Were each change captured alone, the user would need several undos to get the plug-in
  // back.
  EXPECT_EQ(bench.capture.begun - begun, 1);
  EXPECT_EQ(bench.Param("loaded"), 0.0);
  // An emptied slot is no error, unlike a slot that names a plug-in which could not be loaded.
  EXPECT_EQ(bench.Param("error"), 0.0);
  EXPECT_EQ(bench.String("name"), "No Plug-in");
}

// A hosted editor opens inside the screen whatever its last place was: one recorded partly off
// the screen (a smaller editor's, or another screen's) moves in from the edges it passes. Opening
// writes no place (it is no undo step): the next opening places it again.
TEST(LoadAudioPluginAction, TheEditorOpensInsideTheScreenWhateverTheLastPlace) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  bench.Set(CTestSlot(new CTestPlugin("Tester", 0, true)));
  // Taken from the system instead of written as constants, so the places below depend on the
  // actual screen, whatever its size.
  const Core::C2DRectangle screen = GUI::OSXGUIUtils::GetScreenRect(nullptr);
  ASSERT_FALSE(screen.IsEmpty());
  struct Case {
    const char* what;
    double x, y;
  };
  // With a screen starting at 0 and 1000 wide, the first case puts the left edge at 960, so an
  // editor wider than 40 would pass the right edge. The second case lies beyond the opposite
  // corner, so together they cover all four edges.
  for (const Case& c : {Case{"past the bottom right", screen.width - 40.0, screen.height - 30.0},
                        Case{"past the top left", -500.0, -400.0}}) {
    SCOPED_TRACE(c.what);
    // The editor is closed before the place is written, so that each case goes through a fresh
    // opening. Writing the parameters under an open window would test moving it instead. In the
    // first round there is no editor to close yet.
    bench.Action().ShowEditor(false, true);
    bench.params["x"]->SetValue(c.x);
    bench.params["y"]->SetValue(c.y);
    bench.Action().ShowEditor(true, true);
    CPluginEditorWindow* window = bench.Action().GetEditorWindow();
    ASSERT_NE(window, nullptr);
    const Core::C2DPoint at = window->GetPosition();
    const Core::C2DSize size = window->GetSize();
    // All four edges are checked against the window's full size, since moving a window in from one
    // side could push it out at the other.
    EXPECT_GE(at.x, screen.x);
    EXPECT_GE(at.y, screen.y);
    EXPECT_LE(at.x + size.width, screen.x + screen.width);
    EXPECT_LE(at.y + size.height, screen.y + screen.height);
  }
}

// Counts the key events a widget receives.
struct CKeyCounter {
  int keys = 0;
  // Counts whatever arrives without looking at its type, so a total of 1 also rules out a stray
  // second event.
  void OnEvent(GUI::IEvent const&) { ++keys; }
};

TEST(LoadAudioPluginAction, KeysThatReachTheEditorWindowGoOnToTheSkin) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  bench.Set(CTestSlot(new CTestPlugin("Tester", 0, true)));
  bench.Action().ShowEditor(true, true);
  CPluginEditorWindow* window = bench.Action().GetEditorWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsOpened());
  // This is the root widget of the skin's window, not of the editor's. The event below is sent to
  // the editor window, so it can arrive here only by being passed on.
  GUI::IWidget* root = bench.window.GetContentWidget();
  ASSERT_NE(root, nullptr);
  CKeyCounter counter;
  Core::TArgCommand<CKeyCounter, GUI::IEvent const&> command(counter, &CKeyCounter::OnEvent);
  root->GetSystemEvent().AddListener(command);
  pf::appkit::EventDescription event;
  event.type = NSEventTypeKeyDown;
  // Addressing the editor window is the point of the test: sent to the skin's window, the key
  // would reach the root widget without any forwarding.
  event.window = window->GetOSRef();
  event.characters = event.charactersIgnoringModifiers = " ";
  event.keyCode = 49;
  null::InjectEvent(event);
  // Exactly one: 0 would mean that the key stopped at the editor window, 2 that it was delivered
  // twice.
  EXPECT_EQ(counter.keys, 1);
  // The command and the counter are destroyed before the bench, so the listener must go first or
  // the widget would keep a reference to dead objects. Nothing after AddListener can leave the
  // test early, so this line is reached.
  root->GetSystemEvent().RemoveListener(command);
}

TEST(LoadAudioPluginAction, LoadVSTThroughThePanelAndTheSlotsLoader) {
  const std::string folder = "/usr/lib/vst/lsp-plugins/";
  // No root widget: the editor of the loaded plug-in stays closed (LSP's
  // editors need an X display, which the null backend has not).
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  // The presenter is not handed to anything: while it exists, the messages the action would show
  // the user are recorded in it, in place of a dialog.
  Testing::CRecordingLoadPresenter presenter;
  null::ClearShownPanels();

  struct Case {
    std::string file;
    std::string error;
    double loaded;
    std::string name;
  };
  // The order matters. The first file loads; the second is refused, and its expected name and
  // loaded flag are those of the first, which shows that a failed load leaves the slot's plug-in
  // in place.
  for (const Case& c :
       {Case{"para-equalizer-x16-stereo.so", "", 1.0, "Parametric Equalizer x16 Stereo"},
        Case{"lsp-plugins-vst2-1.2.5.so",
             std::string(
                 "Error Loading the Plug-In: Could not load \"lsp-plugins-vst2-1.2.5\": the file offers "
                 "no VST plug-in.\n\nPlease check that this is a compatible 64-bit VST plug-in."),
             1.0, "Parametric Equalizer x16 Stereo"}}) {
    SCOPED_TRACE(c.file);
    // The presenter is shared by both rounds, so its list is emptied for each; undo steps are
    // compared as a difference for the same reason.
    presenter.errors.clear();
    const int steps = bench.undoSteps;
    null::QueuePanelAnswer(folder + c.file);
    bench.Action().LoadVST();
    ASSERT_FALSE(null::ShownPanels().empty());
    EXPECT_EQ(null::ShownPanels().back().allowedTypes, std::vector<std::string>{"so"});
    // A load either succeeds silently with one undo step, or reports one message with no step. A
    // refused file must not leave a step that undoes nothing.
    if (c.error.empty()) {
      EXPECT_TRUE(presenter.errors.empty());
      EXPECT_EQ(bench.undoSteps - steps, 1);
    } else {
      ASSERT_EQ(presenter.errors.size(), 1u);
      EXPECT_EQ(presenter.errors[0], c.error);
      EXPECT_EQ(bench.undoSteps, steps);
    }
    EXPECT_EQ(bench.Param("loaded"), c.loaded);
    EXPECT_EQ(bench.String("name"), c.name);
  }
  // Cancelling the panel loads nothing.
  const int steps = bench.undoSteps;
  // An empty answer stands for the user cancelling the panel.
  null::QueuePanelAnswer(std::nullopt);
  bench.Action().LoadVST();
  EXPECT_EQ(bench.undoSteps, steps);
  // "Load AU..." keeps its panel and finds no loader, which it says.
  null::ClearShownPanels();
  presenter.errors.clear();
  // The test does not create this file. The message checked below is about the slot having no
  // loader for the extension, not about a missing file.
  null::QueuePanelAnswer("/tmp/X.component");
  bench.Action().LoadAU();
  ASSERT_EQ(null::ShownPanels().size(), 1u);
  EXPECT_EQ(null::ShownPanels()[0].title, "Open Audio Unit (64-bit)");
  EXPECT_EQ(bench.undoSteps, steps);
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_NE(presenter.errors[0].find("has no loader for \".component\" files"), std::string::npos)
      << presenter.errors[0];
}

// A file chosen for the slot that cannot be loaded says why, and the slot
// keeps its plug-in: no loader for the file's extension, a file that is no
// plug-in, a path that is refused, a module whose trial load crashed, a
// library that offers no plug-in.
TEST(LoadAudioPluginAction, ALoadThatCannotHappenSaysWhy) {
  System::Testing::CTempFolder folder;
  const std::string text = folder.Path() + "/Notes.so";
  std::ofstream(text) << "not a shared object";
  const std::string loop = folder.Path() + "/Loop.so";
  // The link points to itself, so resolving its path can never end at a file.
  std::filesystem::create_symlink(loop, loop);
  const std::string bare = folder.Path() + "/README";
  std::ofstream(bare) << "no extension";
  const std::string crash = folder.Path() + "/Crash.so";
  // The copy gives the module the short name that the message repeats and the .so extension that
  // selects the slot's VST loader, so that the trial load is reached at all.
  std::filesystem::copy_file(OMBER_TRIAL_CRASH_MODULE, crash);
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  // The slot starts with a working plug-in so that each refusal below can be shown to leave it
  // there.
  bench.Action().LoadPluginFile(OMBER_TEST_VST2_PLUGIN);
  ASSERT_EQ(bench.Param("loaded"), 1.0);
  const std::string name = bench.String("name");
  Testing::CRecordingLoadPresenter presenter;
  struct Case {
    std::string path;
    std::string error;
  };
  // Begins with the full stop that ends the reason, because the cases append it directly to their
  // text. The first two cases go without it: there the loader could not be chosen, so the advice
  // about the file would not help.
  const std::string advice = ".\n\nPlease check that this is a compatible 64-bit VST plug-in.";
  for (const Case& c : {
           Case{"/usr/lib/vst3/ZamComp.vst3",
                "Could not load \"ZamComp\": the slot \"dsp.input_property0\" has no loader for \".vst3\" "
                "files.\n\nThe skin names a slot's loaders on its PROPERTY element: "
                "load_file_types=\"*.vst3\" "
                "and vst3_file_loader=\"<the loader's type id>\"."},
           Case{bare, "Could not load \"README\": the file has no extension, which names the slot's loader."},
           Case{text, "Could not load \"Notes\": the file is not a plug-in of this kind" + advice},
           Case{loop,
                "Could not load \"Loop\": the path cannot be resolved (a link loop or an unreadable folder)" +
                    advice},
           Case{folder.Path() + "/Gone.so", "Could not load \"Gone\": the plug-in is not there" + advice},
           Case{crash,
                "Could not load \"Crash\": the module stopped its loading process by signal 11 (SIGSEGV); it "
                "was not loaded" +
                    advice},
           Case{"/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so",
                "Could not load \"lsp-plugins-vst2-1.2.5\": the file offers no VST plug-in" + advice},
       }) {
    SCOPED_TRACE(c.path);
    presenter.errors.clear();
    const int steps = bench.undoSteps;
    bench.Action().LoadPluginFile(c.path.c_str());
    // Comparing the whole vector demands one message per attempt, with the common prefix, so a
    // second dialog for the same failure would be caught too.
    EXPECT_EQ(presenter.errors, std::vector<std::string>{"Error Loading the Plug-In: " + c.error});
    EXPECT_EQ(bench.undoSteps, steps);
    EXPECT_EQ(bench.Param("loaded"), 1.0);
    EXPECT_EQ(bench.String("name"), name);
  }
}

TEST(LoadAudioPluginAction, TheThirtyTwoBitDeliverableNamesTheProcessorsWidth) {
  // The flavour is the process's, set once: the test runs in a child.
  if (Testing::GetFreshProcessValue("PF_SLOT_FLAVOUR").empty()) {
    // The parent runs this same test again in a child with the variable set and expects exit
    // status 0. The child finds the variable, skips this branch and does the real work, so the
    // parent's flavour stays as it was for the tests that follow.
    EXPECT_EQ(Testing::RunTestInFreshProcess(Testing::GetCurrentTestName(), {{"PF_SLOT_FLAVOUR", "32"}}), 0);
    return;
  }
  // This has to happen before the bench is built, and it must succeed: with another flavour
  // already in force the rest would check the wrong thing.
  ASSERT_TRUE(SetHostingFlavour(EHostingFlavour::k32Bit));
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  Testing::CRecordingLoadPresenter presenter;
  null::ClearShownPanels();
  // A file that offers no plug-in is chosen deliberately, because the width appears in the panel's
  // title and again in the error message.
  null::QueuePanelAnswer("/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so");
  bench.Action().LoadVST();
  ASSERT_EQ(null::ShownPanels().size(), 1u);
  // The panel and the message name the process's own width: a 64-bit build hosts 64-bit plug-ins.
  const std::string width = sizeof(void*) == 8 ? "64-bit" : "32-bit";
  // The flavour is 32-bit, but the title follows the pointer size: with 8-byte pointers it reads
  // "Open VST (64-bit)".
  EXPECT_EQ(null::ShownPanels()[0].title, "Open VST (" + width + ")");
  ASSERT_EQ(presenter.errors.size(), 1u);
  EXPECT_EQ(presenter.errors[0],
            "Error Loading the Plug-In: Could not load \"lsp-plugins-vst2-1.2.5\": the file offers no VST "
            "plug-in.\n\n"
            "Please check that this is a compatible " +
                width + " VST plug-in.");
}

TEST(LoadAudioPluginAction, AShellListsItsPluginsAndACancelledChoiceLoadsNothing) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  // The test loads the module itself to reach its control function. The slot later loads the same
  // file, so a setting made through that function holds for the slot's plug-in as well.
  CFBundleRef bundle = HostedBundles::Load(OMBER_TEST_VST2_PLUGIN);
  // A bundle that did not load gives a null function here, which the ASSERT below catches before
  // it is called.
  auto control = reinterpret_cast<PfTestVst2ControlProc>(
      bundle != nullptr ? System::Module::LoadBundleSymbol(bundle, "PfTestVst2Control") : nullptr);
  ASSERT_NE(control, nullptr);
  control()->shell = 1;
  {
    // An answer of -1 is the cancelled choice: the list is shown once, and no error, undo step or
    // plug-in follows. Cancelling is not treated as a failed load.
    Testing::CRecordingLoadPresenter presenter(-1);
    null::QueuePanelAnswer(std::string(OMBER_TEST_VST2_PLUGIN));
    bench.Action().LoadVST();
    ASSERT_EQ(presenter.lists.size(), 1u);
    EXPECT_EQ(presenter.lists[0], (std::vector<std::string>{"Sub One", "Sub Two", "Sub Three"}));
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_EQ(bench.undoSteps, 0);
    EXPECT_EQ(bench.Param("loaded"), 0.0);
  }
  {
    // The answer is an index from 0, so 1 picks "Sub Two"; the module then reports that it built
    // sub-plug-in 2.
    Testing::CRecordingLoadPresenter presenter(1);
    null::QueuePanelAnswer(std::string(OMBER_TEST_VST2_PLUGIN));
    bench.Action().LoadVST();
    EXPECT_EQ(bench.undoSteps, 1);
    EXPECT_EQ(bench.Param("loaded"), 1.0);
    EXPECT_EQ(control()->subPluginBuilt, 2);
  }
  // The order is fixed: the plug-in leaves the slot while its code is still loaded, then the shell
  // setting is cleared, and the bundle goes last, since control points into it and cannot be
  // called afterwards.
  bench.Action().UnloadPlugin();
  // The setting lives in the module and not in the bench, so another test in this process could
  // otherwise meet a shell if the module stays loaded.
  control()->shell = 0;
  HostedBundles::Unload(bundle);
}

TEST(LoadAudioPluginAction, MoreInfoExplainsAPluginThatIsNotLoaded) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  const std::string path = "/usr/lib/vst/gone/Gone.so";
  // A plug-in that stopped a process now gone while opening its editor.
  pid_t child = fork();
  if (child == 0) _exit(0);
  // Waiting for the child removes it completely. Until then an exited child still holds its
  // process id, and the record below would seem to belong to a process that still exists.
  waitpid(child, nullptr, 0);
  const std::string journal = CrashJournal::GetFolder() + "/journal";
  std::filesystem::create_directories(journal);
  // The record names the stage, the plug-in, its path, its id and the process. The path and the id
  // 42 are the same ones the second case stores in its slot, and that match is what holds the
  // plug-in back.
  std::ofstream(journal + "/" + std::to_string(child) + "-0.record") << "editor\nGone\n"
                                                                     << path << "\n42\n"
                                                                     << child << "\n";

  // A plug-in that is not there is missing; one held back after it stopped the program is there,
  // and the slot says so, and how the user loads it again (not where to check its install).
  // A plug-in that is there but refused (here: outside the plug-in folders) says why.
  System::Testing::CTempFolder elsewhere;
  const std::string outside = elsewhere / "Gone.so";
  std::filesystem::copy_file(OMBER_TEST_VST2_PLUGIN, outside);
  VSTHost::CVSTPluginPropertyValue refused;
  {
    Serialization::CMemDataObject stored;
    stored.WriteAttribute("type", "vst");
    // Stored without the .so extension, while the expected message shows the full file name: the
    // extension is put back when the value is read.
    stored.WriteAttribute("path", (elsewhere / "Gone").c_str());
    stored.WriteAttribute("pluginID", 42);
    stored.WriteAttribute("savedState", false);
    stored.WriteAttribute("pluginName", "Gone");
    // Restoring is what makes the attempt to load, so the reason for the refusal is kept in this
    // value. The value is declared outside the block because the third case points to it.
    refused.DeSerializeFrom(stored);
  }
  struct Case {
    bool quarantined;
    const char* name;
    const char* title;
    std::string text;
    // Null in the first two cases, which build their slot from a path and an id; set where the
    // slot must come from stored data.
    const VSTHost::CVSTPluginPropertyValue* restored = nullptr;
  };
  for (const Case& c :
       {Case{
            false, "Plug-In Missing!", "Error Loading Gone",
            "Could not load the following plug-in:\n/usr/lib/vst/elsewhere/Gone.so\n\nPlease check that your "
            "VST plug-in is properly installed and 64-bit compatible.\n\nYou may also want to verify your "
            "vst "
            "plug-ins directory in the preferences."},
        Case{true, "Held Back After a Crash", "Held Back: Gone",
             "\"Gone\" stopped the program while opening its editor, so this slot holds it back: the slot "
             "keeps the plug-in and its settings, but does not load it.\n\nTo load it again, choose \"Load "
             "VST...\" in this slot's menu and pick its file:\n" +
                 path},
        Case{false, "Plug-In Refused", "Not Loaded: Gone",
             "\"Gone\" is not loaded: the plug-in lies outside the plug-in folders; load it once from the "
             "open "
             "panel to allow its folder.\n\nThe slot keeps the plug-in and its settings. Its file:\n" +
                 outside,
             &refused}}) {
    SCOPED_TRACE(c.name);
    VSTHost::CVSTPluginPropertyValue slot;
    // No plug-in object is given, just a path and an id. The held-back case uses the path in the
    // journal record; the other uses a path no record names, so it counts as simply missing.
    slot.StorePlugin(nullptr, c.quarantined ? path.c_str() : "/usr/lib/vst/elsewhere/Gone.so", 42);
    const VSTHost::CVSTPluginPropertyValue* shown = c.restored;
    if (shown == nullptr) shown = &slot;
    bench.Set(*shown);
    EXPECT_EQ(bench.Param("error"), 1.0);
    EXPECT_EQ(bench.String("name"), c.name);
    null::ClearShownAlerts();
    // Row 0 is "More Info" in the menu of a slot whose plug-in is not loaded; choosing it raises
    // the alert checked below.
    ShowMenu(bench, {0});
    ASSERT_EQ(null::ShownAlerts().size(), 1u);
    EXPECT_EQ(null::ShownAlerts()[0].messageText, c.title);
    EXPECT_EQ(null::ShownAlerts()[0].informativeText, c.text);
  }
}

// A slot restored without its plug-in (held back: here, a file outside the plug-in folders) keeps
// the settings it was stored with; "Load VST..." of the same file brings the plug-in back with them,
// not at its defaults.
TEST(LoadAudioPluginAction, LoadingAHeldBackPluginAgainKeepsItsSettings) {
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  System::Testing::CTempFolder elsewhere;
  const std::string file = elsewhere / "Held.so";
  std::filesystem::copy_file(OMBER_TEST_VST2_PLUGIN, file);
  constexpr int kTestID = 1348883506;  // 'PfT2'
  Serialization::CMemDataObject settings;
  settings.WriteAttribute("version", 2);
  settings.WriteAttribute("bypassed", false);
  settings.WriteAttribute("uniqueID", kTestID);
  // One parameter with an uncommon value is enough to tell restored settings from the plug-in's
  // defaults.
  settings.WriteAttribute("p0", 0.77);
  Serialization::CMemDataObject stored;
  stored.WriteAttribute("type", "vst");
  stored.WriteAttribute("path", (elsewhere / "Held").c_str());
  stored.WriteAttribute("pluginID", kTestID);
  stored.WriteAttribute("savedState", true);
  VSTHost::CVSTStateData state;
  state.GetData() = settings;
  // The settings are stored under a key made from the plug-in's id, and the same key reads them
  // back at the end of the test.
  stored.WriteAttribute(VSTHost::CVSTPluginPropertyValue::StateKey(kTestID).c_str(), state);
  VSTHost::CVSTPluginPropertyValue held;
  held.DeSerializeFrom(stored);
  // These two checks secure the starting point: the file was refused, yet its settings were kept.
  // If the plug-in had loaded here, the rest would pass without testing anything.
  ASSERT_EQ(held.GetRefCountPlugin(), nullptr);
  ASSERT_TRUE(held.HasRetainedState());
  bench.Set(held);

  // Choosing the file in the panel allows its folder, so the path that was refused during
  // restoring is accepted now.
  null::QueuePanelAnswer(file);
  bench.Action().LoadVST();
  EXPECT_EQ(bench.Param("loaded"), 1.0);
  // CastTo is asked for the exact value type, and the null check guards the static_cast result in
  // case the slot holds some other kind of value.
  const auto* loaded = static_cast<const VSTHost::CVSTPluginPropertyValue*>(
      bench.slot->GetValue().CastTo(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::id));
  ASSERT_NE(loaded, nullptr);
  Serialization::CMemDataObject written;
  // The loaded value is serialized again and the parameter read from that result, so the test sees
  // what would be saved with the project and not just what was handed in.
  loaded->SerializeTo(written);
  VSTHost::CVSTStateData plugin;
  ASSERT_TRUE(written.ReadAttribute(VSTHost::CVSTPluginPropertyValue::StateKey(kTestID).c_str(), plugin));
  double value = 0;
  EXPECT_TRUE(plugin.GetData().ReadAttribute("p0", value));
  // VST 2 parameters are single-precision, so 0.77 returns slightly changed; the tolerance is far
  // above that rounding and far below any real difference.
  EXPECT_NEAR(value, 0.77, 1e-6) << "the settings the slot kept";
  bench.Action().UnloadPlugin();
}

TEST(LoadAudioPluginAction, RelocatingToAnotherPluginSaysSoAndOffersThePanelAgain) {
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  VSTHost::CVSTPluginPropertyValue slot;
  slot.StorePlugin(nullptr, "/usr/lib/vst/gone/Gone.so", 42);
  bench.Set(slot);
  const int steps = bench.undoSteps;
  null::ClearShownPanels();
  null::ClearShownAlerts();
  // Two answers are queued because the panel comes twice: the first picks a real plug-in that is
  // not the missing one, the second cancels. The cancel is what ends the repeated asking.
  null::QueuePanelAnswer(std::string("/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so"));
  null::QueuePanelAnswer(std::nullopt);
  bench.Action().RelocateVST();
  // Two panels with one alert between them: the wrong choice is explained once, and the cancel
  // adds no message.
  ASSERT_EQ(null::ShownPanels().size(), 2u);
  EXPECT_EQ(null::ShownPanels()[0].title, "Locate Gone (64-bit)");
  ASSERT_EQ(null::ShownAlerts().size(), 1u);
  EXPECT_EQ(null::ShownAlerts()[0].messageText, "Error Relocating the Plug-In");
  EXPECT_EQ(null::ShownAlerts()[0].informativeText,
            "Could not reload \"Gone (64-bit)\" from this file.\n\nPlease select a compatible plug-in.");
  // The slot still names the missing plug-in, so the user can try to relocate it again later.
  EXPECT_EQ(bench.undoSteps, steps) << "the slot keeps its value";
  EXPECT_EQ(bench.Param("error"), 1.0);
}

TEST(LoadAudioPluginAction, AnotherPluginTakesTheOpenEditorWindow) {
  CBench bench(true);
  ASSERT_TRUE(bench.BuildFull());
  auto* first = new CTestPlugin("First", 0, true);
  bench.Set(CTestSlot(first));
  bench.Action().ShowEditor(true, true);
  // The address is kept to compare with after the change; an equal pointer shows that the window
  // was reused and not closed and reopened.
  CPluginEditorWindow* window = bench.Action().GetEditorWindow();
  ASSERT_NE(window, nullptr);
  auto* second = new CTestPlugin("Second", 0, true);
  // The slot is replaced while the editor is open, without unloading first, so the action itself
  // must detach the old editor and attach the new one.
  bench.Set(CTestSlot(second));
  EXPECT_EQ(bench.Action().GetEditorWindow(), window) << "the window stays";
  EXPECT_TRUE(window->IsOpened());
  // The window must refer to the second plug-in's editor; a reference left to the first would
  // outlast the plug-in it belongs to.
  EXPECT_EQ(window->GetEditor(), &second->editor);
  EXPECT_TRUE(second->editor.open);
  EXPECT_STREQ(window->GetTitle(), "Slot 1: Second");
  EXPECT_EQ(bench.Param("show"), 1.0);
}

TEST(LoadAudioPluginAction, ChosenPathsInsideBundlesStandForTheBundle) {
  struct Case {
    const char* chosen;
    const char* bundle;
  };
  // The first two paths lie inside a bundle and are cut back to it. In the third, the folder "vst"
  // has no dot and is no bundle, so the path stays whole; the fourth already names a bundle.
  for (const Case& c :
       {Case{"/usr/lib/vst3/ZamEQ2.vst3/Contents/x86_64-linux/ZamEQ2.so", "/usr/lib/vst3/ZamEQ2.vst3"},
        Case{"/x/MyVerb.vst/MyVerb.so", "/x/MyVerb.vst"}, Case{"/usr/lib/vst/a.so", "/usr/lib/vst/a.so"},
        Case{"/x/Y.vst3", "/x/Y.vst3"}})
    EXPECT_EQ(BundleOfChosenPath(c.chosen), c.bundle) << c.chosen;
}

TEST(LoadAudioPluginAction, SlotFilesAreSavedAndChosenInAFolderMenuThatSlotsShare) {
  System::Testing::CTempFolder folder;
  const std::string file = folder.Path() + "/Mine.slot";
  // Both benches are built from the same attributes, because slots share a folder menu when they
  // are configured alike.
  auto build = [&](CBench& bench) {
    return bench.Build({{"plugin_property_id", "dsp.input_property0"},
                        {"plugin_name_string_id", "name"},
                        {"plugin_show_editor_param_id", "show"},
                        {"plugin_loaded_param_id", "loaded"},
                        {"load_save_object_id", "dsp.input_property0"},
                        {"load_save_directories", folder.Path().c_str()},
                        {"load_save_file_types", "*.slot"}});
  };
  // The count belongs to the class and so covers the whole process; the test compares against this
  // start value in case other slots already hold menus.
  const int menusBefore = CLoadAudioPluginAction::GetPresetFolderMenusCount();
  // Held by pointer so that the two slots can be destroyed one at a time at the end.
  auto first = std::make_unique<CBench>(true);
  ASSERT_TRUE(build(*first));
  first->Action().LoadPluginFile(OMBER_TEST_VST2_PLUGIN);
  ASSERT_EQ(first->Param("loaded"), 1.0);
  const std::string name = first->String("name");

  // "Save As..." writes the slot where its panel says. The test plug-in has no
  // editor here: the menu offers to show one, which would say so.
  null::QueuePanelAnswer(file);
  // Row 5 is "Save As...", which takes its file name from the panel answer queued just before. The
  // returned rows are those shown while the plug-in was loaded.
  const auto loaded = ShowMenu(*first, {5});
  EXPECT_EQ(Titles(loaded),
            (std::vector<std::string>{"Show Editor", "Bypass", "Presets", "Cut", "Copy", "Save As...",
                                      "Center Editor", "-", "Select", "Load VST...", "Load VST3...", "Paste",
                                      "No Plug-in", "-", "Audio I/O...", "-", "Track Undo"}));
  ASSERT_TRUE(std::filesystem::exists(file));

  // Another slot configured alike shares the folder menu; choosing the file
  // there loads it into that slot and asks for its editor, which says that
  // there is none (and leaves the editor switch off).
  auto second = std::make_unique<CBench>(true);
  ASSERT_TRUE(build(*second));
  EXPECT_EQ(second->Action().GetPresetFolderBuilder(), first->Action().GetPresetFolderBuilder());
  EXPECT_EQ(CLoadAudioPluginAction::GetPresetFolderMenusCount(), menusBefore + 1);
  null::ClearShownAlerts();
  // Picks the first file of the "Select" submenu. The returned rows were recorded as the menu came
  // up, so they describe the slot while it was still empty, although the plug-in is loaded by the
  // time they are compared.
  const auto empty = ShowMenu(*second, {0, 0});
  EXPECT_EQ(Titles(empty),
            (std::vector<std::string>{"Select", "Load VST...", "Load VST3...", "Paste", "-", "Track Undo"}));
  ASSERT_FALSE(empty.empty());
  // The folder holds one file, so one row appears, titled without the .slot extension.
  ASSERT_EQ(empty[0].submenu.size(), 1u);
  EXPECT_EQ(empty[0].submenu[0].title, "Mine");
  EXPECT_EQ(second->Param("loaded"), 1.0);
  EXPECT_EQ(second->String("name"), name);
  ASSERT_EQ(null::ShownAlerts().size(), 1u);
  EXPECT_EQ(null::ShownAlerts()[0].messageText, "No Editor");
  // The request for an editor is turned down, so the switch must not stay on and claim a window
  // that does not exist.
  EXPECT_EQ(second->Param("show"), 0.0);

  // The menu lives while a slot uses it.
  first.reset();
  // With no menus at the start, the count goes from 1 with both slots, to 1 with the second slot
  // alone, to 0 once that is gone as well. The first slot built the menu, yet its end must not
  // take the menu from the other.
  EXPECT_EQ(CLoadAudioPluginAction::GetPresetFolderMenusCount(), menusBefore + 1);
  second.reset();
  EXPECT_EQ(CLoadAudioPluginAction::GetPresetFolderMenusCount(), menusBefore);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
