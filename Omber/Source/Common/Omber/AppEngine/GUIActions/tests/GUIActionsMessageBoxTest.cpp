// The message box action: answers, time-outs and the actions of the buttons.
#include <Omber/AppEngine/GUIActions/GUIActionsMessageBox.h>
#include <Omber/AppEngine/GUIActions/tests/GUIActionsTestSupport.h>

#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/tests/support/ManualClock.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::AppEngine::GUIActions {
namespace {

using pf::appkit::null::QueueAlertAnswer;
using pf::appkit::null::ShownAlerts;

// Runs the message box action against scripted alerts and checks where an answer goes: into the
// result parameter, into the action of the chosen button, and into the record of the alert shown.
// An answer has to be queued before Execute, which runs the box to its end. For time-outs a timer
// moves a manual clock during that run, so no test really waits. The capture parameter "g" is the
// witness for button actions: it is capturing only if "g.BeginCapture" ran.
class MessageBoxAction : public Testing::CActionTest {
 protected:
  // Runs the action while nobody answers: a timer of the modal run moves the clock on by
  // `seconds` at once.
  static void RunUnanswered(ICustomAction& action, double seconds) {
    // The timer gets a bare pointer to the local `seconds`, with no retain or release callbacks,
    // so it must not outlive this call.
    CFRunLoopTimerContext context = {0, &seconds, nullptr, nullptr, nullptr};
    // Due at once and with interval 0, so it fires a single time, on an early pass of the run loop
    // inside Execute.
    CFRunLoopTimerRef advance = CFRunLoopTimerCreate(
        nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) {
          pf::testing::CManualClock::Advance(*static_cast<double*>(info));
        },
        &context);
    // Added to the common modes, since a modal run may spin the loop in a mode other than the
    // default one, where a default-mode timer would stay silent.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), advance, kCFRunLoopCommonModes);
    QueueAlertAnswer(pf::appkit::null::kNoAnswer);
    action.Execute();
    // Invalidating takes the timer off the run loop even if it never fired; otherwise it could
    // fire later with a pointer into a finished stack frame. The release then drops the reference
    // from the creation.
    CFRunLoopTimerInvalidate(advance);
    CFRelease(advance);
  }
};

TEST_F(MessageBoxAction, TheAnswerGoesToTheParameterAndRunsItsButtonsAction) {
  Param("g");
  auto& result = Param("r", 5.0);
  // An initializer list only refers to its elements; naming it here keeps them alive until Build
  // has read them.
  Testing::Attributes const common = {{"title", "Capture?"},
                                      {"message", "Start now."},
                                      {"button0", "Yes"},
                                      {"button1", "No"},
                                      {"button1_action_id", "g.BeginCapture"},
                                      {"result_param_id", "r"},
                                      {"style", "warning"}};
  bool connected = false;
  auto action = Build<CShowMessageBoxActionFactory>(common, &connected);
  EXPECT_TRUE(connected);
  // Answers are button indices from zero, so 1 is "No": the parameter goes from 5 to 1 and the
  // action of button1 runs.
  QueueAlertAnswer(1);
  action->Execute();
  EXPECT_EQ(result.GetValue(), 1.0);
  EXPECT_TRUE(f_.Find<DataModel::IConstCaptureParam>("g")->IsCapturing());
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts().back().messageText, "Capture?");
  EXPECT_EQ(ShownAlerts().back().informativeText, "Start now.");
  EXPECT_EQ(ShownAlerts().back().buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(ShownAlerts().back().style, NSAlertStyleWarning);
  EXPECT_EQ(Errors(), "");
}

TEST_F(MessageBoxAction, ATimeOutAnswersTheCloseButtonOrMinusOne) {
  // Stands before the first case and lasts through the loop, as RunUnanswered moves the clock by a
  // static call and is handed no clock of its own.
  pf::testing::CManualClock clock;
  // On a time-out the close button counts as pressed: "button1" gives 1 and runs its action. An
  // empty name, or "button7", which the box does not have, gives -1 and runs nothing.
  struct Case {
    char const* closeButton;
    double result;
    bool runs;
  } const cases[] = {{"button1", 1.0, true}, {"", -1.0, false}, {"button7", -1.0, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.closeButton);
    f_.model.Destroy();
    Param("g");
    auto& result = Param("r", 5.0);
    auto action = Build<CShowMessageBoxActionFactory>({{"button0", "Yes"},
                                                       {"button1", "No"},
                                                       {"button1_action_id", "g.BeginCapture"},
                                                       {"result_param_id", "r"},
                                                       {"timeout", "5"},
                                                       {"close_button", c.closeButton}});
    // 5.5 seconds lie just past the time-out of 5.
    RunUnanswered(*action, 5.5);
    EXPECT_EQ(result.GetValue(), c.result);
    EXPECT_EQ(f_.Find<DataModel::IConstCaptureParam>("g")->IsCapturing(), c.runs);
  }
}

TEST_F(MessageBoxAction, ButtonsEndAtTheFirstGapAndOnlyTheirActionsAreLookedUp) {
  bool connected = false;
  // Without a button1 the list ends after "A". Button2 is dropped together with its action, so
  // "nope" is never looked up and only "missing" is logged. The unknown style "loud" falls back to
  // informational, and the box still works although Connect returned false.
  auto action = Build<CShowMessageBoxActionFactory>({{"button0", "A"},
                                                     {"button2", "C"},
                                                     {"button2_action_id", "nope"},
                                                     {"button0_action_id", "missing"},
                                                     {"style", "loud"}},
                                                    &connected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(Errors(), "missing: Unknown identifier (object does not exist).\n");
  QueueAlertAnswer(0);
  action->Execute();
  EXPECT_EQ(ShownAlerts().back().buttons, std::vector<std::string>{"A"});
  EXPECT_EQ(ShownAlerts().back().style, NSAlertStyleInformational);
}

}  // namespace
}  // namespace Omber::AppEngine::GUIActions
