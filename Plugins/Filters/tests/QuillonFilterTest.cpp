/*
 * Runs the whole CQuillonFilter inside a test host: parameter layout, loading on the script
 * thread, block processing and the outputs and logs it publishes. A script is named by a create
 * record or later by input string 0; loads run beside the audio blocks, so tests wait with
 * WaitForScriptThread before they look at a result. Audio values tell whether the script ran or
 * the input passed through, and the log file and diagnostic recorder tell why. HOME is redirected
 * for each test, so user scripts and logs stay in its temporary folder.
 */
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/System/tests/support/AllocationCounter.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/QuillonFilter.h>
#include <Plugins/Filters/ScriptFiles.h>

#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters {
namespace {

namespace DSP = Omber::Audio::DSP;
using Omber::Audio::Plugin::CAudioPluginData;
using Omber::Audio::Plugin::Testing::CHostDriver;
using Omber::Audio::Plugin::Testing::CTestSettings;
using Omber::Audio::Plugin::Testing::DataWithFilter;

// Ends in a slash because script names are appended to it directly.
const std::string kScripts = std::string(OMBER_FIXTURES_DIR) + "/filter/";

// Host parameter indexes: the internals' bypass comes first.
constexpr int kReload = 1;
constexpr int kEnableMeters = 2;
// Host indexes are one higher than the filter's own: "Param 0" is item 7 of the filter and
// parameter 8 of the host.
constexpr int kParam0 = 8;

// Counts the loads and can hold one on the script thread before it starts.
class CCountingFilter : public CQuillonFilter {
 public:
  using CQuillonFilter::CQuillonFilter;
  // holding tells the test that the script thread has arrived and is waiting. The count goes up
  // before the real load starts, so a changed count means that a load has begun; its end needs
  // WaitForScriptThread.
  void _DoLoadScript() override {
    holding = true;
    while (hold.load()) std::this_thread::yield();
    holding = false;
    loads.fetch_add(1);
    CQuillonFilter::_DoLoadScript();
  }
  // Atomic because the script thread and the test's thread both use these three with no lock
  // between them.
  std::atomic<int> loads{0};
  std::atomic<bool> hold{false};
  std::atomic<bool> holding{false};
};

// custom publishes the script's own parameter declarations in place of the general "Param n" ones,
// and hide leaves out the slots that the script does not declare.
CQuillonFilter::Create MakeCreate(const std::string& script, bool custom = false, bool hide = false,
                                  const std::string& folder = kScripts) {
  CQuillonFilter::Create create;
  create.factoryScriptsPath = folder.c_str();
  create.scriptFile = script.c_str();
  create.useCustomParameters = custom;
  create.hideUnusedParameters = hide;
  return create;
}

// A file that cannot be opened gives an empty text, so a missing log appears as a count of 0 or a
// search that finds nothing.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Counts the lines that contain the text, not its occurrences: two in one line count once.
int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);)
    if (l.find(line) != std::string::npos) ++count;
  return count;
}

class QuillonFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filter's user folder and log files go to a home of the test's own.
    setenv("HOME", home_.Path().c_str(), 1);
    // Under the XDG rules this variable would take precedence over HOME and lead the filter out of
    // the test's folder.
    unsetenv("XDG_CONFIG_HOME");
  }

  // A host over the filter, initialised for stereo blocks of up to 64 samples.
  std::unique_ptr<CHostDriver> Host(CQuillonFilter* filter, int maxBlock = 64) {
    // Tests pass in a filter made with new and do not delete it themselves, so they use that
    // pointer while the host exists. Initialising the host also brings the first inputs, which
    // start the first load.
    auto host = std::make_unique<CHostDriver>(DataWithFilter(filter), "Test", &settings_);
    host->Initialize(48000.0, maxBlock, 2, 2);
    return host;
  }

  // One block of `samples` with input channel c holding `value` + c; the outputs.
  std::vector<std::vector<float>> Block(CHostDriver& host, int samples = 64, float value = 0.5f,
                                        const std::vector<Omber::Audio::MIDI::CMIDIEvent>* midi = nullptr,
                                        Omber::Audio::MIDI::IMIDITarget* midiOut = nullptr) {
    std::vector<std::vector<float>> in(2, std::vector<float>(samples));
    // The outputs begin at -9, a value no test feeds in, so an output that was not written cannot
    // be taken for audio.
    std::vector<std::vector<float>> out(2, std::vector<float>(samples, -9.0f));
    // The channels differ by 1, so a swapped or doubled channel would show: with the default value
    // they hold 0.5 and 1.5.
    for (int c = 0; c < 2; ++c)
      for (auto& s : in[c]) s = value + static_cast<float>(c);
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    host.Process(inputs, outputs, samples, midi, nullptr, midiOut);
    return out;
  }

  Omber::System::Testing::CTempFolder home_;
  // Hosts get a pointer to this and are locals of the test bodies, so they are gone before it is.
  CTestSettings settings_;
};

TEST_F(QuillonFilterTest, PublishesTheFixedLayoutAndLoadsOnItsFirstInputs) {
  auto* filter = new CQuillonFilter(MakeCreate("Empty.cxx"), 2, 2);
  const auto& inputs = filter->GetInputParamsInfo();
  // Seven fixed parameters and 48 script slots make 55; the first slot is therefore item 7 and the
  // last one item 54.
  ASSERT_EQ(inputs.GetCount(), 55);
  const std::pair<int, const char*> names[] = {{0, "Reload"},     {1, "Enable Meters"}, {2, "Reserved 2"},
                                               {6, "Reserved 6"}, {7, "Param 0"},       {54, "Param 47"}};
  for (const auto& [index, name] : names) EXPECT_STREQ(inputs.Item(index).GetName(), name);
  EXPECT_EQ(inputs.Item(0).GetType(), Omber::DataModel::Objects::kParamTypeTrigger);
  EXPECT_EQ(inputs.Item(1).GetType(), Omber::DataModel::Objects::kParamTypeBoolean);
  EXPECT_EQ(inputs.Item(1).GetDefault(), 1.0);
  EXPECT_EQ(inputs.Item(7).GetMax(), 100.0);
  EXPECT_STREQ(inputs.Item(7).GetUnit(), "%");
  EXPECT_EQ(filter->GetOutputParamsInfo().GetCount(), 32);
  EXPECT_STREQ(filter->GetOutputParamsInfo().Item(31).GetName(), "Param 31");
  const auto& privates = filter->GetPrivateOutputParamsInfo();
  // The layout is 3 general values, 4 for each of 48 inputs, 3 for each of 32 outputs, 2 for each
  // of the 2 + 2 channels and 3 at the end: 3 + 192 + 96 + 8 + 3 = 302. The indexes below are
  // built from the same sums.
  ASSERT_EQ(privates.GetCount(), 3 + 4 * 48 + 3 * 32 + 2 * (2 + 2) + 3);
  EXPECT_STREQ(privates.Item(0).GetName(), "Status");
  EXPECT_STREQ(privates.Item(3 + 4 * 48).GetName(), "Output Min 0");
  EXPECT_STREQ(privates.Item(3 + 4 * 48 + 3 * 32).GetName(), "Level");
  EXPECT_STREQ(privates.Item(privates.GetCount() - 1).GetName(), "Source Type");
  // Item 0 is the script file and items 1 to 16 are the script's strings, so script string n is
  // item n + 1.
  ASSERT_EQ(filter->GetInputStringsInfo().GetCount(), 17);
  EXPECT_STREQ(filter->GetInputStringsInfo().Item(0).GetDefault(), "%FACTORY_SCRIPTS_PATH%/Empty.cxx");
  EXPECT_STREQ(filter->GetInputStringsInfo().Item(16).GetName(), "Input String 15");
  // 56 + 192 + 128 is 376, and the script's own strings start at 360, which leaves the last 16 for
  // them.
  EXPECT_EQ(filter->GetOutputStringsInfo().GetCount(), 56 + 4 * 48 + 4 * 32);
  EXPECT_EQ(filter->GetFirstScriptOutputStringIndex(), 40 + 4 * 48 + 4 * 32);
  EXPECT_STREQ(filter->GetFilterData().name.GetChar(), "") << "nothing loaded before the first inputs";

  auto host = Host(filter);
  EXPECT_FALSE(filter->IsLoadPending()) << "the first load is waited for";
  EXPECT_STREQ(filter->GetFilterData().name.GetChar(), "Empty");
  EXPECT_TRUE(filter->IsScriptEnabled());
  const auto out = Block(*host);
  EXPECT_EQ(out[0][10], 0.5f);
  EXPECT_EQ(out[1][63], 1.5f);
  // The texts are read after both calls, in this order. Some tests below read numeric outputs
  // after ComputeOutputData alone.
  filter->ComputeOutputData();
  filter->CopyOutputData();
  EXPECT_STREQ(filter->GetOutputStringsValues().GetValue(0), "Script successfully loaded");
  // Status values seen in these tests: 0 for a loaded script, 1 for a warning, 2 for a failure and
  // 3 while a load is pending.
  EXPECT_EQ(filter->GetPrivateOutputParamsValues().GetValue(0), 0.0);
  EXPECT_EQ(std::string(filter->GetOutputStringsValues().GetValue(4)), kScripts + "Empty.cxx");
  EXPECT_EQ(std::string(filter->GetOutputStringsValues().GetValue(5)), filter->GetLogFilePath());
  EXPECT_NE(std::string(filter->GetLogFilePath()).find("/Logs/dsplog-"), std::string::npos);
}

TEST_F(QuillonFilterTest, CustomParametersPublishTheScriptsDeclarations) {
  // No host is involved here: with custom parameters the counts and names have to be known once
  // the constructor returns, so the script's declarations are read that early.
  CQuillonFilter hidden(MakeCreate("Declared.cxx", true, true), 2, 2);
  const auto& inputs = hidden.GetInputParamsInfo();
  ASSERT_EQ(inputs.GetCount(), 3) << "no Reload, no Enable Meters";
  ASSERT_EQ(hidden.GetOutputParamsInfo().GetCount(), 1);
  EXPECT_STREQ(hidden.GetOutputParamsInfo().Item(0).GetName(), "Level");
  EXPECT_STREQ(inputs.Item(0).GetName(), "Cutoff");
  EXPECT_STREQ(inputs.Item(0).GetUnit(), "Hz");
  EXPECT_EQ(inputs.Item(0).GetMin(), 20.0);
  EXPECT_EQ(inputs.Item(0).GetMax(), 20000.0);
  EXPECT_EQ(inputs.Item(0).GetDefault(), 1000.0);
  EXPECT_EQ(inputs.Item(0).GetType(), Omber::DataModel::Objects::kParamTypeReal);
  EXPECT_EQ(inputs.Item(1).GetType(), Omber::DataModel::Objects::kParamTypeInteger);
  EXPECT_EQ(inputs.Item(2).GetType(), Omber::DataModel::Objects::kParamTypeBoolean);
  char* text = nullptr;
  // The builder hands back an array made with new[], which the caller has to delete.
  inputs.Item(1).GetTextValueBuilder().ParamValueToText(2.0, text);
  EXPECT_STREQ(text, "C");
  delete[] text;
  // The declared names cover the first string; the next slot falls back to its general name.
  EXPECT_STREQ(hidden.GetInputStringsInfo().Item(1).GetName(), "First");
  EXPECT_STREQ(hidden.GetInputStringsInfo().Item(2).GetName(), "Input String 1");

  // Without hiding, the fixed parameters come back and all 48 slots are listed. Declared ones
  // replace the first three, items 7 to 9, and the undeclared fourth slot, item 10, is named "C
  // 3".
  CQuillonFilter shown(MakeCreate("Declared.cxx", true, false), 2, 2);
  ASSERT_EQ(shown.GetInputParamsInfo().GetCount(), 55);
  EXPECT_STREQ(shown.GetInputParamsInfo().Item(7).GetName(), "Cutoff");
  EXPECT_STREQ(shown.GetInputParamsInfo().Item(10).GetName(), "C 3");
  EXPECT_EQ(shown.GetOutputParamsInfo().GetCount(), 32);
}

TEST_F(QuillonFilterTest, ReloadPressAndReleaseEachLoadAndTheScriptFileIsFollowed) {
  auto* filter = new CCountingFilter(MakeCreate("Empty.cxx"), 2, 2);
  auto host = Host(filter);
  ASSERT_EQ(filter->loads.load(), 1);
  // Any change of this trigger asks for a load, so press and release count as one each. The filter
  // sees the change in the next block, which is why a block runs before each wait.
  host->SetParameter(kReload, 1.0);
  Block(*host);
  filter->WaitForScriptThread();
  EXPECT_EQ(filter->loads.load(), 2);
  host->SetParameter(kReload, 0.0);
  Block(*host);
  filter->WaitForScriptThread();
  EXPECT_EQ(filter->loads.load(), 3);

  // Input string 0 holds the script's path, and SetInputProperties is what hands a new value to
  // the filter.
  auto& path = host->Internals().GetInputStrings().Factory(0);
  path.SetValue("%FACTORY_SCRIPTS_PATH%/Empty.cxx");
  host->Internals().SetInputProperties();
  filter->WaitForScriptThread();
  EXPECT_EQ(filter->loads.load(), 3) << "the same path does not reload";

  // This time a full path without the placeholder. It lies inside the factory folder and is
  // accepted, and being a different file it causes a load.
  path.SetValue((kScripts + "Fails.cxx").c_str());
  host->Internals().SetInputProperties();
  filter->WaitForScriptThread();
  EXPECT_EQ(filter->loads.load(), 4);
  EXPECT_STREQ(filter->GetFilterData().name.GetChar(), "Fails");
  // The script halves its input, so 0.25 means that it ran and 0.5 that the audio passed through.
  EXPECT_EQ(Block(*host)[0][0], 0.25f);

  // A path from outside the script folders (a state or preset may carry
  // one) is refused; audio passes through.
  const std::string outside = home_.File("elsewhere/Gain.cxx", ReadFile(kScripts + "Fails.cxx"));
  path.SetValue(outside.c_str());
  host->Internals().SetInputProperties();
  filter->WaitForScriptThread();
  // The refusal happens inside a load, so the count goes up although no script results from it.
  EXPECT_EQ(filter->loads.load(), 5);
  EXPECT_FALSE(filter->IsScriptEnabled());
  EXPECT_EQ(Block(*host)[0][0], 0.5f);
  // The filter's log has to be flushed before its file is read, or the last lines may not be there
  // yet.
  filter->GetLog().Flush();
  EXPECT_EQ(CountLines(ReadFile(filter->GetLogFilePath()), "outside the factory and user scripts folders"),
            1);
}

// A state naming a script that is no plain file of the script folders (outside, climbing out, a
// FIFO, a hard link to a file elsewhere) loads no script and says why, on the diagnostic log too.
TEST_F(QuillonFilterTest, AScriptPathRefusedFromAStateIsSaid) {
  auto* filter = new CCountingFilter(MakeCreate("Empty.cxx"), 2, 2);
  auto host = Host(filter);
  Omber::Core::CCharString user;
  JSFilterPaths::GetUserScriptsPath(user);
  const std::string scripts = user.GetChar();
  // The home folder is new for each test, so the user scripts folder has to be made before files
  // can be put into it.
  std::filesystem::create_directories(scripts);
  // The content is a script that loads elsewhere in these tests, so the place of the file and not
  // its text must be the reason for the refusal.
  const std::string outside = home_.File("elsewhere/Gain.cxx", ReadFile(kScripts + "Fails.cxx"));
  ASSERT_EQ(::mkfifo((scripts + "fifo.cxx").c_str(), 0600), 0);
  // The name lies inside the user folder, but the same file can still be changed through its other
  // name outside. Its link count is 2, reported below as 1 other link.
  ASSERT_EQ(::link(outside.c_str(), (scripts + "hard.cxx").c_str()), 0);
  struct Case {
    std::string path;
    const char* why;
  } const cases[] = {
      {outside, "it lies outside the factory and user scripts folders"},
      {scripts + "../elsewhere/Gain.cxx", "it lies outside the factory and user scripts folders"},
      {scripts + "fifo.cxx", "it is not a regular file"},
      {scripts + "hard.cxx", "it has 1 other hard link(s)"},
  };
  auto& path = host->Internals().GetInputStrings().Factory(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new recorder for each case, so the count of 1 belongs to this refusal alone.
    Omber::System::Testing::CDiagnosticRecorder diagnostics;
    path.SetValue(c.path.c_str());
    host->Internals().SetInputProperties();
    filter->WaitForScriptThread();
    EXPECT_FALSE(filter->IsScriptEnabled());
    EXPECT_EQ(diagnostics.Count(std::string("is refused: ") + c.why), 1)
        << ::testing::PrintToString(diagnostics.texts);
  }
}

// The factory scripts are installed files, which an install or a copy may deploy by hard links
// (cp -al, package stores): a state naming one loads it whatever its link count.
TEST_F(QuillonFilterTest, AHardLinkedFactoryScriptNamedByAStateLoads) {
  const std::string factory = home_.Folder("factory") + "/";
  std::filesystem::copy_file(kScripts + "Fails.cxx", factory + "Gain.cxx");
  std::filesystem::copy_file(kScripts + "Empty.cxx", factory + "Empty.cxx");
  // Gives the factory file a link count of 2, the same condition for which a script in the user
  // folder is refused.
  ASSERT_EQ(::link((factory + "Gain.cxx").c_str(), (home_.Folder("copy") + "/Gain.cxx").c_str()), 0);
  auto* filter = new CCountingFilter(MakeCreate("Empty.cxx", false, false, factory), 2, 2);
  auto host = Host(filter);
  // Created after the first load, so it records what the state's path causes and nothing earlier.
  Omber::System::Testing::CDiagnosticRecorder diagnostics;
  host->Internals().GetInputStrings().Factory(0).SetValue("%FACTORY_SCRIPTS_PATH%/Gain.cxx");
  host->Internals().SetInputProperties();
  filter->WaitForScriptThread();
  EXPECT_TRUE(filter->IsScriptEnabled()) << ::testing::PrintToString(diagnostics.texts);
  EXPECT_EQ(diagnostics.Count("is refused"), 0) << ::testing::PrintToString(diagnostics.texts);
}

TEST_F(QuillonFilterTest, BlocksPassThroughWhileALoadRunsAndTheFirstBlockAfterPushesTheInputs) {
  auto* filter = new CCountingFilter(MakeCreate("Ramp.cxx"), 2, 2);
  auto host = Host(filter);
  // Set after the first load is over; otherwise Host, which waits for that load, would not return.
  filter->hold = true;
  host->SetParameter(kReload, 1.0);
  Block(*host);  // the reload is asked for in this block and starts after it
  while (!filter->holding.load()) std::this_thread::yield();
  ASSERT_TRUE(filter->IsLoadPending());

  // Changed while no script can receive it. The value must be kept and handed over once the load
  // is done.
  host->SetParameter(kParam0, 50.0);
  std::vector<Omber::Audio::MIDI::CMIDIEvent> midi(1);
  midi[0].GetData()[0] = 0x90;
  midi[0].GetData()[1] = 60;
  midi[0].GetData()[2] = 100;
  Omber::Audio::MIDI::CBufferMIDITarget midiOut(16);
  for (int i = 0; i < 3; ++i) {
    // Both audio and MIDI pass unchanged while the script is out of reach: three blocks with one
    // event each give the three events counted below.
    const auto out = Block(*host, 64, 0.5f, &midi, &midiOut);
    EXPECT_EQ(out[0][7], 0.5f);
    EXPECT_EQ(out[1][7], 1.5f);
  }
  EXPECT_EQ(midiOut.GetMIDIEvents().GetCount(), 3);
  filter->ComputeOutputData();
  filter->CopyOutputData();
  EXPECT_EQ(filter->GetPrivateOutputParamsValues().GetValue(0), 3.0);
  EXPECT_STREQ(filter->GetOutputStringsValues().GetValue(0), "Loading script file");
  EXPECT_EQ(filter->WantSilence(), false);

  // The script thread spins until this is cleared, so waiting for it first would never end.
  filter->hold = false;
  filter->WaitForScriptThread();
  // The next block has to give 500 at sample 20, which is 50 % of 0 to 1000 in full. A ramp from 0
  // would have reached no more than 500 * 20 / 64 = 156.25 there.
  EXPECT_FALSE(filter->IsLoadPending());
  // The first block after the load hands the script the value set meanwhile.
  EXPECT_FLOAT_EQ(Block(*host)[0][20], 500.0f);
}

TEST_F(QuillonFilterTest, AReloadAskedForInABlockStartsAfterItWithoutAllocatingOnTheAudioThread) {
  auto* filter = new CCountingFilter(MakeCreate("Empty.cxx"), 2, 2);
  auto host = Host(filter);
  // The buffers are made once out here because the Block helper allocates its own and would spoil
  // the count.
  std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.5f));
  std::vector<std::vector<float>> out(2, std::vector<float>(64));
  const float* inputs[2] = {in[0].data(), in[1].data()};
  float* outputs[2] = {out[0].data(), out[1].data()};
  // One block before counting, so that whatever the first block sets up is not charged to the
  // reload.
  host->Process(inputs, outputs, 64);
  for (const double reload : {1.0, 0.0}) {
    host->SetParameter(kReload, reload);
    Omber::System::Testing::CAllocationCounter counter;
    // Process alone runs between Start and Stop; setting the parameter and waiting for the script
    // thread stay outside the measured part.
    counter.Start();
    host->Process(inputs, outputs, 64);
    counter.Stop();
    EXPECT_EQ(counter.GetAllocations(), 0) << "reload " << reload;
    filter->WaitForScriptThread();
  }
  // The first load plus one for the press and one for the release. The count shows that both
  // measured blocks really asked for a reload.
  EXPECT_EQ(filter->loads.load(), 3);
  EXPECT_STREQ(filter->GetFilterData().name.GetChar(), "Empty");
}

TEST_F(QuillonFilterTest, AFailingScriptIsReportedOnceAndThenPassesAudioThrough) {
  auto* filter = new CQuillonFilter(MakeCreate("Fails.cxx"), 2, 2);
  auto host = Host(filter);
  // The first block succeeds and halves the input, so the script is known to work before it fails
  // in the second.
  EXPECT_EQ(Block(*host)[0][3], 0.25f);
  Block(*host);  // fails
  EXPECT_FALSE(filter->IsScriptEnabled());
  for (int i = 0; i < 3; ++i) {
    // Another block length and value than before, so an output kept from an earlier block could
    // not pass for the input.
    const auto out = Block(*host, 32, 0.125f);
    EXPECT_EQ(out[0][31], 0.125f);
    EXPECT_EQ(out[1][0], 1.125f);
  }
  filter->ComputeOutputData();
  filter->CopyOutputData();
  EXPECT_EQ(filter->GetPrivateOutputParamsValues().GetValue(0), 2.0);
  EXPECT_STREQ(filter->GetOutputStringsValues().GetValue(0), "Error: processing script failed");
  filter->GetLog().Flush();
  // Three more blocks ran after the failure and added no line: a disabled script is not tried
  // again.
  EXPECT_EQ(CountLines(ReadFile(filter->GetLogFilePath()), "Error: processing script failed"), 1);
}

TEST_F(QuillonFilterTest, AScriptOfOnlyACommentLoadsAndPassesAudioThrough) {
  const std::string script = home_.File("scripts/Draft.cxx", "// to be written\n");
  auto* filter = new CQuillonFilter(MakeCreate("Draft.cxx", false, false, home_.Path() + "/scripts/"), 2, 2);
  auto host = Host(filter);
  // A script with no callbacks counts as loaded and enabled; its blocks pass audio through, and
  // the status stays at 0 rather than at a failure.
  EXPECT_TRUE(filter->IsScriptEnabled());
  const auto out = Block(*host, 32, 0.125f);
  EXPECT_EQ(out[0][31], 0.125f);
  EXPECT_EQ(out[1][0], 1.125f);
  filter->ComputeOutputData();
  filter->CopyOutputData();
  EXPECT_EQ(filter->GetPrivateOutputParamsValues().GetValue(0), 0.0);
  EXPECT_STREQ(filter->GetOutputStringsValues().GetValue(0), "Script successfully loaded");
  EXPECT_EQ(std::string(filter->GetOutputStringsValues().GetValue(4)), script);
}

TEST_F(QuillonFilterTest, AScriptThatNeverReturnsCostsItsBudgetOnceAndBlocksKeepComing) {
  auto* filter = new CQuillonFilter(MakeCreate("Endless.cxx"), 2, 2);
  // Set before Host, since the first load takes place there. The script loads normally; its block
  // callback is what does not return.
  filter->SetScriptTimeBudget(std::chrono::milliseconds(20));
  auto host = Host(filter);
  ASSERT_TRUE(filter->IsScriptEnabled());
  Block(*host);  // aborted once its budget is spent
  EXPECT_FALSE(filter->IsScriptEnabled());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Block(*host)[0][0], 0.5f);  // the script is not entered again
  filter->GetLog().Flush();
  EXPECT_EQ(CountLines(ReadFile(filter->GetLogFilePath()), "Error: processing script failed"), 1);
}

// Whatever stops a block's script for good, the log says why, before the
// processing failure: its exception, its time budget, or its own memory
// limit (what it keeps from block to block counts).
TEST_F(QuillonFilterTest, AScriptDisabledForGoodSaysWhy) {
  // The memory case has two rows because each row looks for one text: the exception and, with it,
  // the limit that caused it.
  struct Case {
    const char* script;
    int budget;  // ms
    const char* reason;
  } const cases[] = {
      {"Fails.cxx", 5000, "Exception: Index out of bounds"},
      {"Endless.cxx", 20, "Error: Script aborted: it ran longer than its time budget of 20 ms"},
      {"KeepsGrowing.cxx", 5000, "Exception: Out of memory"},
      {"KeepsGrowing.cxx", 5000, "(the script memory limit of 128 MiB is reached)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto* filter = new CQuillonFilter(MakeCreate(c.script), 2, 2);
    // 5000 ms keep the time budget out of the way of the other causes; the endless script gets 20
    // ms so that it is stopped soon.
    filter->SetScriptTimeBudget(std::chrono::milliseconds(c.budget));
    auto host = Host(filter);
    ASSERT_TRUE(filter->IsScriptEnabled());
    // A script may take several blocks to fail, as the growing one keeps more each time. The loop
    // ends as soon as the filter disables it, and after 8 blocks at the latest.
    for (int i = 0; i < 8 && filter->IsScriptEnabled(); ++i) Block(*host);
    EXPECT_FALSE(filter->IsScriptEnabled());
    filter->GetLog().Flush();
    const std::string log = ReadFile(filter->GetLogFilePath());
    const std::size_t reason = log.find(c.reason);
    EXPECT_NE(reason, std::string::npos) << log;
    // The cause has to stand before the general failure line, so that someone reading the log
    // meets the reason first.
    EXPECT_LT(reason, log.find("Error: processing script failed")) << log;
  }
}

// A load whose initialize() runs texts without end is stopped at the load's
// budget like any other run, and says so once: the first compile that finds
// the budget spent ends the run (rather than every compile being refused
// until the watchdog wakes, a flood that crowded the reason out of the
// filter's bounded log), and a text whose own run is stopped stops the run
// that ran it (rather than the loop going on to the next text).
TEST_F(QuillonFilterTest, ALoadThatRunsTextsWithoutEndStopsAtItsBudgetAndSaysIt) {
  // Sanitized builds run slower by this factor, so the budget and the time limits below are scaled
  // by it alike.
  constexpr int kSlowdown = Omber::Core::CWorkBudget::kBuildSlowdown;
  const std::chrono::milliseconds budget(300 * kSlowdown);
  struct Case {
    const char* name;
    // The first script compiles a new text each time round; the second compiles one endless text
    // and runs it again and again. They reach the budget in different places: in a compile, and in
    // the run of a nested text.
    const char* initialize;
  } const cases[] = {
      {"new texts", "for (int i = 0; i < 1000000; i++) exec(\"int v\" + i + \" = \" + i + \";\");"},
      {"endless texts",
       "bytecode@ b = compile(\"for (int k = 0; true; k++) {}\"); for (int i = 0; i < 1000; i++) exec(b);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Omber::System::Testing::CTempFolder scripts;
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the filter reads it.
    std::ofstream(scripts.Path() + "/Runs.cxx") << "void initialize() {\n  " << c.initialize << "\n}\n";
    auto* filter = new CCountingFilter(MakeCreate("Runs.cxx", false, false, scripts.Path() + "/"), 2, 2);
    // The load happens inside Host, so the variable has to be set before that call.
    setenv("OMBER_SCRIPT_TIME_BUDGET_MS", std::to_string(budget.count()).c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto host = Host(filter);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Removed before the first assertion, because a failing ASSERT leaves the test at once and the
    // variable would then reach later tests.
    unsetenv("OMBER_SCRIPT_TIME_BUDGET_MS");
    ASSERT_EQ(filter->loads.load(), 1);
    EXPECT_FALSE(filter->IsScriptEnabled());
    // With no slowdown this is 2 * 300 + 2000 = 2600 ms: enough for start-up and for noticing the
    // stop, far too little for all the texts to run.
    EXPECT_LT(elapsed, 2 * budget + std::chrono::seconds(2) * kSlowdown);
    filter->GetLog().Flush();
    const std::string log = ReadFile(filter->GetLogFilePath());
    EXPECT_EQ(CountLines(log, "Error: Script aborted: it ran longer than its time budget of " +
                                  std::to_string(budget.count()) + " ms"),
              1)
        << log;
    // The texts tried when little is left are refused for the run's time (each trial waits at
    // most half of what is left: a few), then the first that finds it spent ends the run.
    const int cut = CountLines(log, "its trial needs more than half of what the running script has left");
    EXPECT_LE(cut, 12) << log;
    EXPECT_LE(CountLines(log, "has spent its time budget"), 1) << log;
    // Every refused compile has to be explained by one of the two reasons counted above, so a
    // third kind of refusal would break the sum.
    EXPECT_EQ(CountLines(log, "Error: Script not compiled"),
              cut + CountLines(log, "has spent its time budget"))
        << log;
    // The word appears when the bounded log had to leave lines out, which would mean that a flood
    // of messages had come back.
    EXPECT_EQ(log.find("dropped"), std::string::npos) << log;
    EXPECT_LT(log.find("time budget of"), log.find("Error: failed to initialize script")) << log;
  }
}

// A filter with the script's own parameters loads it twice (for its counts,
// then at the host's initialisation): a load stopped by its budget the
// first time is not run again for the same text, and says its reason once;
// a changed text is run again.
TEST_F(QuillonFilterTest, AScriptRefusedForItsBudgetIsNotRunAgainForTheSameText) {
  constexpr int kSlowdown = Omber::Core::CWorkBudget::kBuildSlowdown;
  const std::chrono::milliseconds budget(300 * kSlowdown);
  Omber::System::Testing::CTempFolder scripts;
  const std::string path = scripts.Path() + "/Runs.cxx";
  std::ofstream(path)
      << "void initialize() {\n  for (int i = 0; i < 20000; i++) exec(\"int v\" + i + \" = \" + i "
         "+ \";\");\n}\n";
  // Set before the filter is constructed: with custom parameters the script is needed for its
  // declarations before a host exists.
  setenv("OMBER_SCRIPT_TIME_BUDGET_MS", std::to_string(budget.count()).c_str(), 1);
  auto* filter = new CCountingFilter(MakeCreate("Runs.cxx", true, false, scripts.Path() + "/"), 2, 2);
  const auto start = std::chrono::steady_clock::now();
  auto host = Host(filter);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Both loads are counted, although the second one does not run the script's text again.
  ASSERT_EQ(filter->loads.load(), 2);
  EXPECT_FALSE(filter->IsScriptEnabled());
  EXPECT_LT(elapsed, budget + budget / 2 + std::chrono::seconds(1) * kSlowdown) << "one budget, not two";
  filter->GetLog().Flush();
  const std::string log = ReadFile(filter->GetLogFilePath());
  EXPECT_EQ(CountLines(log, "Error: Script aborted: it ran longer than its time budget of " +
                                std::to_string(budget.count()) + " ms"),
            1)
      << log;
  // Two loads and one line: the second load repeats neither the abort message nor this one.
  EXPECT_EQ(CountLines(log, "Error: failed to initialize script"), 1) << log;
  // The same path with another text runs.
  host.reset();
  // Opening the file for writing empties it first, so the old text is gone. Path and budget stay
  // the same, which leaves the text as the one thing that differs.
  std::ofstream(path) << "void initialize() {}\n";
  // A new filter instance, so the earlier refusal must not stick to the path alone.
  auto* fixed = new CCountingFilter(MakeCreate("Runs.cxx", true, false, scripts.Path() + "/"), 2, 2);
  host = Host(fixed);
  unsetenv("OMBER_SCRIPT_TIME_BUDGET_MS");
  EXPECT_TRUE(fixed->IsScriptEnabled());
}

// The objects a processing script makes are charged to its limit of 128 MiB
// before they are made: each of these scripts is stopped at the limit with
// "Out of memory", at its first block, and the host goes on. Each case is a
// test of its own, so that a sanitized build runs them side by side; their
// bounds of time grow with the build's slowdown, as the budgets do.
struct CHostileBlock {
  // Becomes part of the test's name, so it may hold letters, digits and underscores only.
  const char* name;
  // Pasted between the braces of processBlock, so it has to be complete statements.
  const char* block;
};

class QuillonFilterHostileBlock : public QuillonFilterTest,
                                  public ::testing::WithParamInterface<CHostileBlock> {};

TEST_P(QuillonFilterHostileBlock, ObjectsAProcessingScriptMakesAreRefusedAtItsLimit) {
  constexpr int kSlowdown = Omber::Core::CWorkBudget::kBuildSlowdown;
  Omber::System::Testing::CTempFolder scripts;
  std::ofstream(scripts.Path() + "/Hostile.cxx")
      << "void processBlock(BlockData& data) { " << GetParam().block << " }\n";
  auto* filter = new CQuillonFilter(MakeCreate("Hostile.cxx", false, false, scripts.Path() + "/"), 2, 2);
  // Longer than the 10 seconds allowed below, so that the memory limit and not the time budget is
  // what ends the script.
  filter->SetScriptTimeBudget(std::chrono::milliseconds(15000) * kSlowdown);
  auto host = Host(filter);
  ASSERT_TRUE(filter->IsScriptEnabled());
  // The counter belongs to the class and not to this filter, so the growth across the block is
  // compared and not its absolute value.
  const long long pastBefore = Omber::AngelScriptEngine::CScriptHeap::GetServedPastCeiling();
  const auto start = std::chrono::steady_clock::now();
  Block(*host);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10) * kSlowdown);
  // 64 << 20 is 64 MiB. The heap may have served a little beyond its ceiling while the script was
  // being stopped, but not the objects themselves.
  EXPECT_LT(Omber::AngelScriptEngine::CScriptHeap::GetServedPastCeiling() - pastBefore, 64LL << 20)
      << "the refused objects were made";
  EXPECT_FALSE(filter->IsScriptEnabled());
  filter->GetLog().Flush();
  const std::string log = ReadFile(filter->GetLogFilePath());
  EXPECT_NE(log.find("Exception: Out of memory"), std::string::npos) << log;
  EXPECT_NE(log.find("(the script memory limit of 128 MiB is reached)"), std::string::npos) << log;
  // No mention of a time budget proves that the script was stopped for its memory and not for
  // being slow.
  EXPECT_EQ(log.find("time budget"), std::string::npos) << log;
}

// The first case asks for 15 million strings at once, while both dictionaries grow entry by entry
// without end, one with long keys and one with short. The last builds a text of only about 3 MB,
// five characters for each of 600000 rounds, whose parsed tree is what passes the limit.
INSTANTIATE_TEST_SUITE_P(
    Blocks, QuillonFilterHostileBlock,
    ::testing::Values(
        CHostileBlock{"StringsOfAnArray", "array<string> a(15000000);"},
        CHostileBlock{
            "DictionaryKeys",
            "dictionary d; string k; k.resize(200); for (int i = 0; true; i++) d.set(formatInt(i) + k, i);"},
        CHostileBlock{"DictionaryEntriesWithSmallKeys",
                      "dictionary d; for (int i = 0; true; i++) d[formatInt(i)] = i;"},
        CHostileBlock{"AParsedFlatDocument",
                      "string s = \"<r>\"; for (int i = 0; i < 600000; i++) s += \"<a/>x\"; s += \"</r>\"; "
                      "XmlNode@ root = XmlParse(s);"}),
    [](const ::testing::TestParamInfo<CHostileBlock>& info) { return std::string(info.param.name); });

TEST_F(QuillonFilterTest, ParameterChangesRampThroughTheBlockSampleBySample) {
  auto* filter = new CQuillonFilter(MakeCreate("Ramp.cxx"), 2, 2);
  auto host = Host(filter);
  auto out = Block(*host);
  EXPECT_EQ(out[0][0], 0.0f);
  EXPECT_EQ(out[1][5], 0.5f) << "channel 1 carries the input";
  host->SetParameter(kParam0, 50.0);  // 0 to 50 % of 0..1000 within the next block
  out = Block(*host);
  // The ramp divides by the block length: sample 32 is at 250 and sample 63 at about 492.2. The
  // target of 500 is first reached at sample 0 of the next block, which is checked next.
  for (int k : {0, 1, 32, 63}) EXPECT_NEAR(out[0][k], 500.0 * k / 64.0, 1e-3) << k;
  out = Block(*host);
  EXPECT_FLOAT_EQ(out[0][0], 500.0f);
  EXPECT_FLOAT_EQ(out[0][63], 500.0f);
}

TEST_F(QuillonFilterTest, OutputParametersAreMappedAndClampedAndOutputStringsCopied) {
  auto* filter = new CQuillonFilter(MakeCreate("Outputs.cxx", true), 2, 2);
  auto host = Host(filter);
  host->SetParameter(kParam0, 50.0);
  host->Internals().GetInputStrings().Factory(1).SetValue("abc");
  host->Internals().SetInputProperties();
  Block(*host);
  filter->ComputeOutputData();
  filter->CopyOutputData();
  const auto& values = filter->GetOutputParamsValues();
  // Half of the parameter's range gives 0.5 * 40 - 12 = 8, which lies inside the declared range
  // and is published as it is.
  EXPECT_NEAR(values.GetValue(0), 0.5 * 40 - 12, 1e-6) << "ranged: unchanged";
  EXPECT_DOUBLE_EQ(values.GetValue(1), 25.0) << "no range: percent";
  EXPECT_NEAR(values.GetValue(3), 50.0, 1e-5);
  // The script declares four outputs; the other slots exist all the same and have to read 0.
  for (int j = 4; j < 32; ++j) EXPECT_EQ(values.GetValue(j), 0.0) << j;
  host->SetParameter(kParam0, 100.0);
  // The first block ramps to the new value and the second holds it, so the script has seen the
  // full 100 % by then. Output 0 would be 40 - 12 = 28 and is held at its maximum, 12.
  Block(*host);
  Block(*host);
  filter->ComputeOutputData();
  EXPECT_DOUBLE_EQ(filter->GetOutputParamsValues().GetValue(0), 12.0) << "28 limited to the range";

  const int first = filter->GetFirstScriptOutputStringIndex();
  const auto& strings = filter->GetOutputStringsValues();
  // Longer than the script's declared maximum, yet the text arrives whole; the cost is an
  // allocation, which the warning below points out.
  EXPECT_EQ(std::string(strings.GetValue(first)), std::string(300, 'x'));
  EXPECT_STREQ(strings.GetValue(first + 1), "in:abc");
  EXPECT_STREQ(strings.GetValue(1), "Outputs");
  EXPECT_STREQ(strings.GetValue(2), "Output data");
  EXPECT_STREQ(strings.GetValue(3), "Tests");
  // Each parameter takes four strings in a row: output 0 starts at 8 + 192 = 200 and output 1 four
  // later, at 204.
  EXPECT_STREQ(strings.GetValue(8 + 4 * 48), "Ranged");
  EXPECT_STREQ(strings.GetValue(8 + 4 * 48 + 4), "Plain");
  EXPECT_STREQ(strings.GetValue(24 + 4 * 48 + 4 * 32), "Long");
  // A further round of both calls, after which the warning raised by the long string can be read
  // as status and text.
  filter->ComputeOutputData();
  filter->CopyOutputData();
  EXPECT_EQ(filter->GetPrivateOutputParamsValues().GetValue(0), 1.0) << "a warning was logged";
  EXPECT_STREQ(
      strings.GetValue(0),
      "Warning: output string #0 larger than max length. Increase outputStringsMaxLengths[0] to avoid "
      "allocations in the DSP");
  const auto& privates = filter->GetPrivateOutputParamsValues();
  EXPECT_EQ(privates.GetValue(1), 1.0) << "in params";
  EXPECT_EQ(privates.GetValue(2), 4.0) << "out params";
  // Outputs follow the 192 input values with three values each: output 0 has its minimum at 195,
  // and output 1 its maximum at 195 + 3 + 1 = 199.
  EXPECT_EQ(privates.GetValue(3 + 4 * 48), -12.0) << "ranged output min";
  EXPECT_EQ(privates.GetValue(4 + 4 * 48 + 3), 100.0) << "percent output max";
  // Index 6 is the last of the four values that describe input 0, which start at index 3.
  EXPECT_EQ(privates.GetValue(6), 101.0) << "no steps: 101";
}

TEST_F(QuillonFilterTest, TailLatencyAndSilenceComeFromTheScript) {
  auto* filter = new CQuillonFilter(MakeCreate("Answers.cxx"), 2, 2);
  auto host = Host(filter);
  host->SetParameter(kEnableMeters, 0.0);
  Block(*host);
  EXPECT_EQ(filter->GetTailSize(), 100);
  EXPECT_EQ(filter->GetLatency(), 32);
  EXPECT_FALSE(filter->WantSilence());
  host->SetParameter(kParam0, 60.0);
  // Two blocks: the first still ramps towards 60, and the second runs with it from start to end,
  // so the answers read below belong to the new value.
  Block(*host);
  Block(*host);
  EXPECT_EQ(filter->GetTailSize(), -1);
  EXPECT_EQ(filter->GetLatency(), 64);
  EXPECT_TRUE(filter->WantSilence());
  // The host has to report the changed latency as well, not just the filter that asked the script
  // for it.
  EXPECT_EQ(host->GetLatency(), 64);

  auto* sampleOnly = new CQuillonFilter(MakeCreate("SampleOnly.cxx"), 2, 2);
  auto other = Host(sampleOnly);
  Block(*other);
  EXPECT_FALSE(sampleOnly->WantSilence()) << "only asked when a block callback exists";
}

TEST_F(QuillonFilterTest, OffersNineDefaultConfigurationsOrTheCreateRecords) {
  CQuillonFilter filter(MakeCreate("Empty.cxx"), 2, 2);
  const auto& info = filter.GetProcessInfo();
  ASSERT_EQ(info.GetIOConfigurations().GetCount(), 9);
  EXPECT_EQ(info.GetDefaultConfiguration(), 1);
  // Eight symmetric layouts from 1 to 8 channels and then mono to stereo. The default, index 1, is
  // therefore stereo in and out.
  const int expected[9][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {1, 2}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(info.GetIOConfigurations().Item(i).GetInputsInfo().GetCount(), expected[i][0]) << i;
    EXPECT_EQ(info.GetIOConfigurations().Item(i).GetOutputsInfo().GetCount(), expected[i][1]) << i;
  }
  // A record of the caller's own replaces the nine layouts. It is a local variable here, so the
  // filter must not keep its address, which the last check compares.
  DSP::CProcessInfo own(4, 4);
  CQuillonFilter::Create create = MakeCreate("Empty.cxx");
  create.processInfo = &own;
  CQuillonFilter configured(create, 4, 4);
  EXPECT_EQ(configured.GetProcessInfo().GetInputsInfo().GetCount(), 4);
  EXPECT_NE(&configured.GetProcessInfo(), static_cast<const DSP::IProcessInfo*>(&own)) << "a copy";
}

TEST_F(QuillonFilterTest, ANewInitialisationReachesTheScriptBeforeItsNextBlock) {
  const std::string scripts = home_.Folder("scripts");
  home_.File("scripts/Rate.cxx",
             "array<double> outputParameters(2);\n"
             "array<double> outputParametersMin = {0, 0};\n"
             "array<double> outputParametersMax = {1000000, 100000};\n"
             "void computeOutputData() {\n"
             "  outputParameters[0] = sampleRate;\n"
             "  outputParameters[1] = audioOutputsCount * 1000 + auxAudioOutputsCount;\n"
             "}\n");
  // The maxima in the script lie above the expected numbers on purpose: published values are
  // limited to the declared range, and 96000 must come through whole.
  auto* filter = new CQuillonFilter(MakeCreate("Rate.cxx", true, false, scripts), 2, 2);
  auto host = Host(filter);
  filter->ComputeOutputData();
  EXPECT_EQ(filter->GetOutputParamsValues().GetValue(0), 48000.0);
  // The filter has 2 outputs and the host now offers 6, so 4 are auxiliary: 2 * 1000 + 4 = 2004.
  host->Initialize(96000.0, 128, 2, 6);
  // No block runs between the two calls, so the new rate has to reach the script by way of the
  // output computation itself.
  filter->ComputeOutputData();
  EXPECT_EQ(filter->GetOutputParamsValues().GetValue(0), 96000.0);
  EXPECT_EQ(filter->GetOutputParamsValues().GetValue(1), 2004.0) << "2 main outputs, 4 auxiliary";
}

TEST_F(QuillonFilterTest, ACloneLoadsItsOwnScript) {
  CQuillonFilter original(MakeCreate("Fails.cxx"), 2, 2);
  // The original has had no inputs yet and so has loaded nothing; the script that the clone runs
  // must come from its own load.
  auto* clone = dynamic_cast<CQuillonFilter*>(original.Clone());
  EXPECT_EQ(clone->GetInputParamsInfo().GetCount(), 55);
  auto host = Host(clone);
  EXPECT_STREQ(clone->GetFilterData().name.GetChar(), "Fails");
  EXPECT_EQ(Block(*host)[0][0], 0.25f);
  // Two filters writing to one log file would mix their messages, so each instance has a name of
  // its own.
  EXPECT_STRNE(clone->GetLogFilePath(), original.GetLogFilePath());
}

// The copy keeps the original's own budget for its script's calls: the
// block that never returns is aborted past that budget, which the log names.
TEST_F(QuillonFilterTest, ACloneKeepsTheCustomScriptTimeBudget) {
  CQuillonFilter original(MakeCreate("Endless.cxx"), 2, 2);
  // Set on the original before it is cloned; the clone gets no call of its own, so the 50 ms in
  // its log can only have come along with the copy.
  original.SetScriptTimeBudget(std::chrono::milliseconds(50));
  auto* clone = dynamic_cast<CQuillonFilter*>(original.Clone());
  ASSERT_NE(clone, nullptr);
  auto host = Host(clone);
  ASSERT_TRUE(clone->IsScriptEnabled());
  Block(*host);
  EXPECT_FALSE(clone->IsScriptEnabled());
  clone->GetLog().Flush();
  const std::string log = ReadFile(clone->GetLogFilePath());
  EXPECT_EQ(CountLines(log, "it ran longer than its time budget of 50 ms"), 1) << log;
}

TEST_F(QuillonFilterTest, ANativeScriptRunsOnTheCallingThread) {
  auto* filter = new CQuillonFilter(MakeCreate("Gain.bin", false, false, NATIVE_SCRIPTS_DIR), 2, 2);
  auto host = Host(filter);
  ASSERT_TRUE(filter->IsScriptEnabled());
  // Source type 1 marks a binary script; the last private output publishes the same number.
  EXPECT_EQ(filter->GetFilterData().scriptSourceType, 1u);
  host->SetParameter(kParam0, 0.0);  // -24 dB
  // This block still ramps down to the new gain. The next one holds it throughout, so sample 10 is
  // 0.5 * 10^(-1.2), about 0.0315.
  Block(*host);
  EXPECT_NEAR(Block(*host)[0][10], 0.5 * std::pow(10.0, -24.0 / 20.0), 1e-6);
  filter->ComputeOutputData();
  const auto& privates = filter->GetPrivateOutputParamsValues();
  EXPECT_EQ(privates.GetValue(privates.GetCount() - 1), 1.0) << "binary source";
}

// Reloads asked for again and again from the host while blocks run on an
// audio thread: clean under the thread and address sanitizers.
TEST_F(QuillonFilterTest, ReloadsWhileBlocksRunOnAnotherThread) {
  auto* filter = new CCountingFilter(MakeCreate("Outputs.cxx", true), 2, 2);
  auto host = Host(filter);
  std::atomic<bool> stop{false};
  // From here until join, this thread alone processes blocks; the test's thread does no more than
  // set the parameter and read atomic counters.
  std::thread audio([&] {
    while (!stop.load()) Block(*host, 32);
  });
  const int wanted = filter->loads.load() + 20;
  // Alternates between 1 and 0 because a load follows a change of the trigger; setting the same
  // value twice would ask for nothing, and the wait below would not end.
  double state = 1.0;
  while (filter->loads.load() < wanted) {
    // Read the count before the press: the load it starts may begin at once.
    const int before = filter->loads.load();
    // The audio thread picks the change up in its next block. Waiting for the count to move before
    // the next change keeps two requests from merging into one load.
    host->SetParameter(kReload, state);
    state = 1.0 - state;
    while (filter->loads.load() == before) std::this_thread::yield();
  }
  // The order matters: once the audio thread has been joined, no block can ask for another load,
  // so the wait that follows covers the last one, and this thread may then run a block itself.
  stop = true;
  audio.join();
  filter->WaitForScriptThread();
  EXPECT_TRUE(filter->IsScriptEnabled());
  Block(*host);
}

}  // namespace
}  // namespace PluginsFilters
