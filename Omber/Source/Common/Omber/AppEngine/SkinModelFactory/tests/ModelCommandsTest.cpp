// The run-time objects of triggers, timers and the OpenUrl action, driven directly.
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>

#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/System/UserGesture.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/LinuxSpecifics.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

// A condition the test sets.
struct CCondition : public virtual Core::TIConstValue<double> {
  // Tests write this directly, without notifying the event below, so a trigger has to read the
  // value when it fires to see the change.
  double value = 0.0;
  Core::CEventProvider changed;
  double GetValue() const override { return value; }
  Core::IEventProvider& GetValueChangedEvent() override { return changed; }
};

// A trigger on its own event, running an action that counts its runs and records whether the
// user capture was open meanwhile.
struct CTriggerFixture {
  // Members are destroyed in reverse order, so the trigger, declared last, goes before the
  // invoker, capture, log, event and action it was given.
  System::Testing::CManualInvoker invoker;
  Core::CCapture capture;
  CoreUtilities::CMemMessageLog log;
  Core::CEventProvider event;
  int runs = 0;
  bool capturedDuringRun = false;
  std::function<void()> onRun;
  // The lambda holds this, so a fixture must stay where it was built. The capture state is
  // recorded before onRun, which may fire the trigger again.
  Core::Testing::CFunctionCommand command{[this] {
    ++runs;
    capturedDuringRun = capture.IsCapturing();
    if (onRun) onRun();
  }};
  DataModel::Objects::CAction action{&command, Core::kNotOwned};
  CActionTrigger trigger{&invoker, &capture, &log};
  CTriggerFixture() {
    trigger.ConnectEvent(&event);
    trigger.ConnectAction(&action);
  }
  // Runs before any member is destroyed, so the trigger lets go of an event and an action that
  // still exist.
  ~CTriggerFixture() { trigger.Disconnect(); }
};

// Zero and NaN hold the action back, while any sign of a non-zero number lets it run: -1 runs as 2
// does.
TEST(ActionTrigger, RunsUnlessItsConditionIsZeroAndOpensTheUserCaptureOnlyWhenIdle) {
  CTriggerFixture x;
  CCondition condition;
  struct CCase {
    double condition;
    bool runs;
  };
  CCase const cases[] = {{0.0, false}, {std::nan(""), false}, {-1.0, true}, {2.0, true}};
  x.trigger.SetCondition(&condition);
  for (CCase const& c : cases) {
    condition.value = c.condition;
    x.runs = 0;
    x.event.Notify();
    EXPECT_EQ(x.runs, c.runs ? 1 : 0) << c.condition;
    EXPECT_FALSE(x.capture.IsCapturing()) << "a capture it opened is closed, also when the action is skipped";
  }
  EXPECT_TRUE(x.capturedDuringRun);
  // A gesture of the user stays open.
  x.capture.BeginCapture();
  // The condition is still 2 from the last case, so the action runs inside a capture the trigger
  // did not open and must not close.
  x.event.Notify();
  EXPECT_TRUE(x.capture.IsCapturing());
}

// Firings during a pause are merged into one pending run, not counted: three notifications give
// one run.
TEST(ActionTrigger, PausedFiringsGiveOneRunWhenResumed) {
  CTriggerFixture x;
  x.trigger.Pause(true);
  for (int i = 0; i < 3; ++i) x.event.Notify();
  EXPECT_EQ(x.runs, 0);
  x.trigger.Pause(false);
  EXPECT_EQ(x.runs, 1);
  // The first resume used up the pending run, so resuming again runs nothing.
  x.trigger.Pause(false);
  EXPECT_EQ(x.runs, 1);
}

TEST(ActionTrigger, ATriggerFiringItselfStopsAtTheNestingLimitWithOneWarning) {
  CTriggerFixture x;
  // An event provider never re-enters a busy listener, so the action fires the trigger itself, as
  // a chain of distinct events would.
  x.onRun = [&x] { x.trigger.Execute(); };
  x.event.Notify();
  // The firing by the event is the first level. Each run fires once more until the limit, where
  // the next call is refused, so the runs equal the limit.
  EXPECT_EQ(x.runs, CActionTrigger::kMaxNesting);
  ASSERT_EQ(x.log.GetMessages().size(), 1u);
  EXPECT_EQ(x.log.GetMessages().front().type, Core::IMessageLog::kWarning);
  EXPECT_FALSE(x.capture.IsCapturing());
}

TEST(ActionTrigger, AsynchronousRunsHappenOnTheInvokerAndNeverReachADestroyedTrigger) {
  CTriggerFixture x;
  x.trigger.SetAsync(true);
  x.event.Notify();
  EXPECT_EQ(x.runs, 0);
  // The capture opens at the firing and stays open until the queued run has finished, so the
  // delayed action still belongs to the gesture.
  EXPECT_TRUE(x.capture.IsCapturing());
  x.invoker.RunAll();
  EXPECT_EQ(x.runs, 1);
  EXPECT_FALSE(x.capture.IsCapturing());
  auto gone = std::make_unique<CActionTrigger>(&x.invoker, nullptr);
  gone->ConnectEvent(&x.event);
  gone->ConnectAction(&x.action);
  gone->SetAsync(true);
  // Leaves the second trigger as the one listener, so the next firing queues just its run.
  x.trigger.Disconnect();
  x.event.Notify();
  gone->Disconnect();
  // Destroyed while its run is still queued on the invoker.
  gone.reset();
  // The invoker still executes the queued item, but the item no longer reaches the action: the
  // count stays at 1.
  EXPECT_EQ(x.invoker.RunAll(), 1);
  EXPECT_EQ(x.runs, 1);
}

TEST(ActionTrigger, AnAsynchronousTriggerThatFiresItselfEndsWithOneWarningNamingIt) {
  CTriggerFixture x;
  x.trigger.SetAsync(true);
  x.trigger.SetName("on p.value_changed (default.xml:3)");
  // Each run changes what the trigger listens to, as `p = 1 - p` on p.value_changed does; bounded,
  // so that a trigger that never stops fails here instead of hanging.
  x.onRun = [&x] {
    // The bound of 1000 has to stay above kMaxAsyncGenerations, or the test would end the chain
    // itself and see no warning.
    if (x.runs < 1000) x.event.Notify();
  };
  x.event.Notify();
  // RunAll also executes what is queued while it works, so one call follows the chain to its end.
  x.invoker.RunAll();
  EXPECT_EQ(x.runs, CActionTrigger::kMaxAsyncGenerations);
  EXPECT_EQ(x.invoker.RunAll(), 0) << "nothing is left queued";
  ASSERT_EQ(x.log.GetMessages().size(), 1u);
  EXPECT_EQ(x.log.GetMessages().front().type, Core::IMessageLog::kWarning);
  EXPECT_THAT(std::string(x.log.GetMessages().front().text.GetChar()),
              testing::HasSubstr("on p.value_changed (default.xml:3)"));
  EXPECT_FALSE(x.capture.IsCapturing());
  // A firing from outside starts a new chain.
  x.runs = 0;
  // Without this, the firing below would start another endless chain instead of a single run.
  x.onRun = nullptr;
  x.event.Notify();
  x.invoker.RunAll();
  EXPECT_EQ(x.runs, 1);
}

TEST(AppEngineTimer, IsArmedOnlyWhileEnabledWithAPeriod) {
  System::Testing::CManualTimerProvider timers;
  int ticks = 0;
  {
    CAppEngineTimer timer(timers);
    Core::Testing::CFunctionCommand count([&] { ++ticks; });
    timer.GetTimerElapsedEvent().AddListener(count);
    timer.Enable(true);
    EXPECT_EQ(timers.GetTimerCount(), 0u) << "a period of 0 is not armed";
    // The timer is already enabled, so giving it a period is what arms it.
    timer.SetRefreshTime(20);
    EXPECT_EQ(timers.PeriodOf(&timer), 20);
    timers.TickAll();
    EXPECT_EQ(ticks, 1);
    timer.SetRefreshTime(30);
    EXPECT_EQ(timers.PeriodOf(&timer), 30);
    timer.Enable(false);
    EXPECT_EQ(timers.GetTimerCount(), 0u);
    // A period set while disabled is kept but arms nothing; enabling the timer afterwards uses the
    // 40.
    timer.SetRefreshTime(40);
    EXPECT_EQ(timers.GetTimerCount(), 0u);
    timer.Enable(true);
    EXPECT_EQ(timers.PeriodOf(&timer), 40);
    // The listener is a local declared after the timer and is destroyed first, so it is taken off
    // the event beforehand. The timer itself is left armed for the check after the block.
    timer.GetTimerElapsedEvent().RemoveListener(count);
  }
  EXPECT_EQ(timers.GetTimerCount(), 0u) << "destroyed timers are stopped";
}

// The system opener replaced by a script that records its arguments, one a line.
class OpenUrlCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char const* const previous = std::getenv("PF_OPENER");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    if (previous != nullptr) previous_ = previous;
    record_ = folder_.Path() + "/record";
    // Appends each argument on a line of its own, so an address split at a space would show as two
    // lines. The mode makes the script executable.
    opener_ = Make("opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_ + "'\n", 0700);
    setenv("PF_OPENER", opener_.c_str(), 1);
  }
  void TearDown() override {
    // An empty previous value is treated as unset.
    if (previous_.empty())
      unsetenv("PF_OPENER");
    else
      setenv("PF_OPENER", previous_.c_str(), 1);
  }
  std::string Make(std::string const& name, std::string const& content, mode_t mode) {
    std::string const path = folder_.Path() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is on disk and
    // the file no longer open for writing before a script is run.
    std::ofstream(path) << content;
    chmod(path.c_str(), mode);
    return path;
  }
  // What the opener received, once every opener started has ended.
  std::string Recorded() const {
    // Openers are separate processes, so the record is read only after they have ended.
    EXPECT_TRUE(LinuxSpecifics::WaitForStartedPrograms(std::chrono::seconds(10)));
    // If nothing was opened the record does not exist, and reading it gives an empty text.
    std::ifstream file(record_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static std::vector<std::string> SortedLines(std::string const& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  System::Testing::CTempFolder folder_;
  std::string record_, opener_, previous_;
};

TEST_F(OpenUrlCommand, OpensAddressesAndDocumentsButNoProgram) {
  std::string const document = Make("notes.txt", "text", 0600);
  std::string const launcher = Make("run.desktop", "[Desktop Entry]", 0600);
  std::string const archive = Make("tool.JAR", "PK", 0600);
  struct CCase {
    std::string target;
    bool opened;
  };
  CCase const cases[] = {
      {"https://example.org/a b", true},
      {"MAILTO:someone@example.org", true},
      {document, true},
      {folder_.Path(), true},
      {opener_, false},
      {launcher, false},
      {archive, false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {folder_.Path() + "/missing.txt", false},
      {"", false},
  };
  COpenUrlFunctionWrapperCommand command;
  command.Execute();  // not connected: nothing
  DataModel::Objects::CCaptureString url;
  command.ConnectTo(url);
  for (CCase const& c : cases) {
    // The opener appends, so each case starts without a record and sees only its own call.
    std::filesystem::remove(record_);
    url.SetValue(c.target.c_str());
    command.Execute();
    EXPECT_EQ(Recorded(), c.opened ? c.target + "\n" : "") << c.target;
  }
  command.Disconnect();
  std::filesystem::remove(record_);
  command.Execute();
  EXPECT_EQ(Recorded(), "");
}

// The action opens a quoted text or a string's value; a skin the user installed (one its parser
// does not trust) only on a person's gesture, and only what lies inside its folders.
TEST_F(OpenUrlCommand, TheOpenUrlActionOpensAQuotedTextOrAString) {
  std::string const document = Make("a b.txt", "text", 0600);
  // A lone quote is too short to be a quoted text, so the third action looks up the string whose
  // id is that quote. Its value is the opener script, a program, which no case expects to be
  // opened.
  std::string const skin =
      "<MODEL><FUNCTION_INVOKE_ACTION id=\"web\" function=\"OpenUrl\" arg_url=\"'https://example.org/a b'\"/>"
      "<STRING id=\"path\" default=\"" +
      document +
      "\"/><FUNCTION_INVOKE_ACTION id=\"doc\" function=\"OpenUrl\" arg_url=\"path\"/>"
      "<STRING id=\"'\" default=\"" +
      opener_ + "\"/><FUNCTION_INVOKE_ACTION id=\"program\" function=\"OpenUrl\" arg_url=\"'\"/></MODEL>";
  struct Case {
    char const* name;
    bool trusted, gesture;
    std::string opened;
  } const cases[] = {
      {"the plug-in's skin", true, false, "https://example.org/a b\n" + document + "\n"},
      {"the user's skin, no gesture", false, false, ""},
      {"the user's skin, on a gesture", false, true, "https://example.org/a b\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(record_);
    Testing::CModelFixture f;
    CSkinParser parser(f.log);
    parser.SetTrustedSkin(c.trusted);
    CSkinModelFactory factory(f.log, parser, f.model, nullptr);
    ASSERT_TRUE(factory.BuildFromString(skin.c_str(), false));
    {
      // The gesture covers just the three actions and ends with this block, so it does not reach
      // the next case.
      std::optional<System::CUserGestureScope> gesture;
      if (c.gesture) gesture.emplace();
      for (char const* id : {"web", "doc", "program"})
        f.Find<DataModel::Objects::IConstAction>(id)->Execute();
    }
    // Each open starts an opener of its own, which may end before the one started ahead of it.
    EXPECT_EQ(SortedLines(Recorded()), SortedLines(c.opened));
    // The parser and factory were declared after the fixture and are destroyed first, so the model
    // is taken down while they still exist.
    f.model.Destroy();
  }
}

}  // namespace
}  // namespace Omber::AppEngine
