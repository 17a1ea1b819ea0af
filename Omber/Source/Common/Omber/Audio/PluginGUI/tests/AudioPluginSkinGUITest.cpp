// The plug-in editor on a real instance (the gain test filter driven as a format glue drives it),
// opened in a window of AppKit's null backend: the skins it loads read the PLUGIN_* variables,
// drive dsp.* through the bridge, zoom through gui.zoom, and a failing skin is recovered from
// the main loop once the host call returned.
#include <Omber/Audio/PluginGUI/tests/EditorTestFixture.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin {
namespace {

using Testing::ServeFor;
using Testing::ServeRunLoop;

// Joins message and details as "message: details", the form in which the tests below compare
// alerts by their beginning or as a whole.
std::vector<std::string> AlertTexts() {
  std::vector<std::string> texts;
  for (auto const& alert : pf::appkit::null::ShownAlerts())
    texts.push_back(alert.messageText + ": " + alert.informativeText);
  return texts;
}

// Counts the times a file is opened, from the kernel's notifications.
class COpenCounter {
 public:
  // The descriptor is non-blocking so that Take can read until nothing is left and return, instead
  // of waiting for an open that may never come.
  explicit COpenCounter(std::string const& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~COpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  // The opens since the last call.
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    // One read may return several events of different lengths, so the inner loop advances by the
    // header plus the name length stored in each. The outer loop ends when read gives no more
    // data. The buffer is aligned because its bytes are read as event structures.
    for (ssize_t n; fd_ >= 0 && (n = read(fd_, buffer, sizeof(buffer))) > 0;)
      for (char* at = buffer; at < buffer + n;
           at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
    return opens;
  }
  bool Watching() const { return fd_ >= 0; }

 private:
  int fd_;
};

class AudioPluginSkinGUITest : public Testing::CEditorTestFixture {
 protected:
  // One block of constant input; the first output sample of channel 0.
  float ProcessBlock(float in) {
    // Both channels get the same constant, so the expected output is simply the input times the
    // gain. The sample returned is the last of the 64.
    std::vector<float> left(64, in), right(64, in), outLeft(64), outRight(64);
    const float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    host_->Process(inputs, outputs, 64);
    return outLeft[63];
  }
};

TEST_F(AudioPluginSkinGUITest, SkinsReadThePluginVariables) {
  struct CCase {
    char const* variable;
    char const* expected;
  };
  const CCase cases[] = {
      {"PLUGIN_FORMAT", "AU"},
      {"PLUGIN_INPUT_PARAMS_COUNT", "2"},
      {"PLUGIN_OUTPUT_PARAMS_COUNT", "1"},
      {"PLUGIN_TRANSPORT_CONTROL", "0"},
      {"SCRIPT_EDIT_MODE", "false"},
  };
  // Builds one exposed string for each variable, with the variable as both its id and its default.
  // PLUGIN_FORMAT, for example, gets the default "$PLUGIN_FORMAT$", which is replaced on loading
  // and reads back as "AU".
  std::string skin = "<SKIN>";
  for (CCase const& c : cases)
    skin +=
        std::string("<STRING id=\"") + c.variable + "\" exposed=\"true\" default=\"$" + c.variable + "$\"/>";
  WriteFactorySkin(skin + "<WIDGET width=\"100\" height=\"50\"/></SKIN>");
  StartInstance();
  // Variables are put into the skin's text while it loads, so this one has to be defined before
  // the editor opens.
  editor_->DefineBuildTimeVariable("SCRIPT_EDIT_MODE", "false");
  ASSERT_TRUE(OpenEditor());
  EXPECT_NE(editor_->GetSystemWidget(), nullptr);
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{100, 50}));
  for (CCase const& c : cases) EXPECT_EQ(String(c.variable), c.expected) << c.variable;
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(AudioPluginSkinGUITest, ScriptsDriveTheInstanceThroughDspInputs) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"dsp.input1.paused\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  // The skin requires just the paused switch, and the input it belongs to can be used by scripts
  // all the same.
  ASSERT_TRUE(Run("dsp.input1 = 0.5;"));
  // No run loop is served before the block: a write from the skin reaches the instance at once,
  // and 0.8 times 0.5 gives 0.4.
  EXPECT_NEAR(ProcessBlock(0.8f), 0.4f, 1e-6);
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 0.5);
  // 0.5 plus 10 would be 10.5; the parameter keeps it at 2.0, the top of its range.
  ASSERT_TRUE(Run("dsp.input1 += 10;"));
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 2.0);

  // Paused, the host's change stays unseen; after the switch is back, the next tick shows it.
  ASSERT_TRUE(Run("dsp.input1.paused = 1;"));
  host_->SetParameter(1, 0.75);
  // 150 ms spans about three ticks of the 50 ms proxies, enough for the change to show if the
  // pause did not hold it back.
  ServeFor(std::chrono::milliseconds(150));
  EXPECT_EQ(Param("dsp.input1"), 2.0);
  ASSERT_TRUE(Run("dsp.input1.paused = 0;"));
  ServeFor(std::chrono::milliseconds(150));
  EXPECT_EQ(Param("dsp.input1"), 0.75);
}

TEST_F(AudioPluginSkinGUITest, AMidiSettingChangedInTheSkinLeavesTheDefaultSettings) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"midi.input1.cc\" script=\"void f() {}\"/><WIDGET width=\"10\" "
      "height=\"10\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  Core::TIValue<bool>* useDefault = host_->Internals().GetConnections().GetUseDefaultMIDIInput();
  ASSERT_NE(useDefault, nullptr);
  EXPECT_TRUE(useDefault->GetValue());
  // Editing one controller number is enough to give up the defaults, and the flag follows within
  // the script's write, before any run loop is served.
  ASSERT_TRUE(Run("midi.input1.cc = 20;"));
  EXPECT_FALSE(useDefault->GetValue());
}

TEST_F(AudioPluginSkinGUITest, ZoomReloadsTheSkinWithinItsRange) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"gui.zoom\" script=\"void f() {}\"/><WIDGET width=\"100\" "
      "height=\"40\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  ASSERT_TRUE(Run("gui.zoom = 150;"));
  // The new zoom can be read at once, while the size changes after the run loop has been served,
  // when the skin is loaded again: 100 by 40 at 150 % is 150 by 60.
  EXPECT_EQ(editor_->GetZoom(), 150.0);
  ServeRunLoop();
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{150, 60}));
  EXPECT_EQ(Param("gui.zoom"), 150.0);

  Serialization::CMemDataObject state;
  ASSERT_TRUE(editor_->SerializeTo(state));
  double zoom = 0.0;
  EXPECT_TRUE(state.ReadAttribute("skinZoom", zoom));
  // The state stores a factor and the editor speaks in percent, so 150 % is written as 1.5.
  EXPECT_EQ(zoom, 1.5);

  struct CCase {
    double percent;
    double zoom;
  };
  // Kept within 70 to 200 %; NaN and infinities change nothing.
  const CCase cases[] = {{20.0, 70.0}, {std::nan(""), 70.0}, {HUGE_VAL, 70.0}, {500.0, 200.0}};
  // The cases build on each other: 20 is raised to 70, and the next two expect that 70 because a
  // value that is not finite leaves the zoom alone. The last one, cut to 200, is the zoom the size
  // below is checked against.
  for (CCase const& c : cases) {
    editor_->SetZoom(c.percent);
    EXPECT_EQ(editor_->GetZoom(), c.zoom) << c.percent;
  }
  ServeRunLoop();
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{200, 80}));
}

// A state's zoom is kept within the same range, and one clamped or ignored is said.
TEST_F(AudioPluginSkinGUITest, AStatesZoomOutOfRangeIsClampedAndSaid) {
  WriteFactorySkin("<SKIN><WIDGET width=\"100\" height=\"40\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  struct CCase {
    double stored;
    double zoom;
    const char* said;  // null: nothing said
  };
  // The first column is a factor and the second a percentage. The cases run in sequence on one
  // editor, so the last two expect the 70 % left by the third.
  const CCase cases[] = {
      {1.5, 150.0, nullptr},
      {3.0, 200.0, "The state's zoom 300 % is outside 70 to 200 %; it is clamped to 200 %"},
      {0.5, 70.0, "The state's zoom 50 % is outside 70 to 200 %; it is clamped to 70 %"},
      {std::nan(""), 70.0, "The state's zoom is not a finite number; the editor keeps 70 %"},
      {-HUGE_VAL, 70.0, "The state's zoom is not a finite number; the editor keeps 70 %"},
  };
  for (CCase const& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new recorder for each case makes the comparison exact: one message where one is expected,
    // and none for a zoom within the range.
    System::Testing::CDiagnosticRecorder diagnostics;
    Serialization::CMemDataObject state;
    state.WriteAttribute("version", 1);
    state.WriteAttribute("useDefault", true);
    state.WriteAttribute("skinZoom", c.stored);
    editor_->BeginDeSerialization();
    editor_->DeSerializeFrom(state);
    editor_->EndDeSerialization();
    EXPECT_EQ(editor_->GetZoom(), c.zoom);
    EXPECT_EQ(diagnostics.texts, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
  }
  ServeRunLoop();
  // The zoom ends at 70 %, so the skin of 100 by 40 is shown at 70 by 28.
  EXPECT_EQ(editor_->GetSize(), (Core::C2DSize{70, 28}));
}

TEST_F(AudioPluginSkinGUITest, AFailingSkinIsHandledFromTheMainLoopAfterOpenReturned) {
  WriteFactorySkin("<SKIN><WIDGET width=\"10\"");
  StartInstance();
  // The watch starts before the editor opens so that the first load is counted and shows the
  // counter to be working; a later count of zero would mean little otherwise.
  COpenCounter opens(Skins() + "/default.xml");
  ASSERT_TRUE(opens.Watching());
  ASSERT_TRUE(OpenEditor());
  EXPECT_TRUE(AlertTexts().empty()) << "nothing modal inside the host's call";
  // Take empties the queue, so the next call counts just the opens made during the recovery.
  const int opensOfOneLoad = opens.Take();
  EXPECT_GT(opensOfOneLoad, 0);
  ServeRunLoop();
  // The global skin and the factory skin are the file that failed: the
  // fall-backs do not load it again.
  EXPECT_EQ(opens.Take(), 0);
  std::vector<std::string> recovery;
  // Leaves out the alerts that begin with the loader's own heading, whose text depends on the
  // parser, and keeps the messages of the recovery in their order.
  for (std::string const& text : AlertTexts())
    if (text.rfind("OUIML Loading Error", 0) != 0) recovery.push_back(text);
  EXPECT_EQ(recovery,
            (std::vector<std::string>{
                "Error: Could not load skin. Please choose a valid skin file or cancel to load default.",
                "Error: Could not load factory default skin. Please reinstall the software."}));
  // No answer is queued for the panel, and the test expects the outcome of a cancelled choice: the
  // factory skin is tried next and reported as well.
  ASSERT_EQ(pf::appkit::null::ShownPanels().size(), 1u);
  EXPECT_EQ(pf::appkit::null::ShownPanels()[0].title, "Choose global skin");
  EXPECT_EQ(pf::appkit::null::ShownPanels()[0].allowedTypes, std::vector<std::string>{"xml"});
}

TEST_F(AudioPluginSkinGUITest, TheErrorsOfASkinAreShownFromTheMainLoopBeforeTheRecovery) {
  WriteFactorySkin("<SKIN><WIDGET width=\"10\"");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  EXPECT_TRUE(AlertTexts().empty()) << "nothing modal inside the host's call";
  ServeRunLoop();
  const std::vector<std::string> texts = AlertTexts();
  // Both entries are read by index below, so the test has to stop here if there are fewer.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("OUIML Loading Error: There were errors while loading default.xml:", 0), 0u)
      << texts[0];
  EXPECT_NE(texts[0].find("error: "), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1].rfind("Error: Could not load skin.", 0), 0u) << texts[1];
}

TEST_F(AudioPluginSkinGUITest, AStateSkinOutsideTheSkinsFoldersIsIgnored) {
  WriteFactorySkin("<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
  const std::string outside = settings_.GetFolder() + "/elsewhere.xml";
  std::ofstream(outside) << "<SKIN><WIDGET width=\"30\" height=\"30\"/></SKIN>";
  const std::string user = settings_.GetFolder() + "/docs/Skins/mine.xml";
  std::ofstream(user) << "<SKIN><WIDGET width=\"20\" height=\"20\"/></SKIN>";
  StartInstance();
  ASSERT_TRUE(OpenEditor());

  struct CCase {
    std::string file;
    Core::C2DSize size;
  };
  // The two rejected files must leave the 10 by 10 factory skin in place; a size of 30 would show
  // that the outside file was loaded. The accepted one comes last because the saved state is
  // checked against it.
  const CCase cases[] = {
      {outside, {10, 10}},
      {"../elsewhere.xml", {10, 10}},
      {"%USER_SKINS_PATH%/mine.xml", {20, 20}},
  };
  for (CCase const& c : cases) {
    SCOPED_TRACE(c.file);
    Serialization::CMemDataObject state;
    state.WriteAttribute("version", 1);
    state.WriteAttribute("useDefault", false);
    state.WriteAttribute("skinFile", c.file.c_str());
    editor_->BeginDeSerialization();
    editor_->DeSerializeFrom(state);
    editor_->EndDeSerialization();
    ServeRunLoop();
    EXPECT_EQ(editor_->GetSize(), c.size);
  }
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(editor_->SerializeTo(saved));
  char* file = nullptr;
  ASSERT_TRUE(saved.ReadAttribute("skinFile", file));
  // The path is saved with its placeholder, not as the absolute path it was resolved to, so the
  // state does not depend on where the user's folder lies.
  EXPECT_STREQ(file, "%USER_SKINS_PATH%/mine.xml");
  // The attribute is returned in an array that the caller has to release.
  delete[] file;
}

TEST_F(AudioPluginSkinGUITest, UndoStepsTheHistoryFromTheMainLoop) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"Undo.enabled;Redo.enabled;dsp.input1\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  auto* undo = Find<DataModel::Objects::IConstAction>("Undo");
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(Param("Undo.enabled"), 0.0);
  EXPECT_EQ(Param("Redo.enabled"), 0.0);

  // A gesture in the skin adds one history item.
  AppEngine::CGUISkinData& skin = editor_->GetSkinWidget().GetSkinData();
  // The capture pair makes the write one step of the history, which the single Undo below takes
  // back as a whole.
  skin.BeginCapture();
  ASSERT_TRUE(Run("dsp.input1 = 0.5;"));
  skin.EndCapture();
  ServeFor(std::chrono::milliseconds(100));
  ASSERT_EQ(Param("Undo.enabled"), 1.0);
  undo->Execute();
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 0.5) << "nothing happens inside the skin's own call";
  ServeRunLoop();
  // The gain returns to 1.0, the value it had before the gesture, and the step becomes available
  // to Redo.
  EXPECT_EQ(host_->Inputs().Parameter(1).GetValue(), 1.0);
  EXPECT_EQ(Param("Redo.enabled"), 1.0);
}

TEST_F(AudioPluginSkinGUITest, DisposingTheInstanceWithTheEditorOpen) {
  WriteFactorySkin(
      "<SKIN><SCRIPT requires=\"dsp.input1;dsp.output0\" script=\"void f() {}\"/>"
      "<WIDGET width=\"10\" height=\"10\"/></SKIN>");
  StartInstance();
  ASSERT_TRUE(OpenEditor());
  // Gives the output proxy a value from the instance before the instance goes away.
  ProcessBlock(0.5f);
  host_.reset();
  // There is nothing to compare: the run loop is served past the next timer ticks, and a proxy or
  // timer that still reached into the destroyed instance would show as a crash here.
  ServeFor(std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace Omber::Audio::Plugin
