/*
 * Checks when an action notifies, when it runs its command and when it deletes it. A recorder
 * listens to the action's events and notes the state it reads at that moment, while a counting
 * command counts its runs and, through a pointer, its deletions. The last test looks at ownership
 * in the same way for the icon of an action info, where a replaceable deleter does the counting.
 */
#include <Omber/DataModel/Objects/Action.h>

#include <Omber/Core/Command.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

class CRecorder {
 public:
  explicit CRecorder(CAction& action) : action_(action) {}
  void OnRunning() { log.push_back(action_.IsRunning() ? "on" : "off"); }
  void OnEnable() { log.push_back(action_.IsEnabled() ? "enabled" : "disabled"); }
  std::vector<std::string> log;

 private:
  CAction& action_;
};

class CCountingCommand : public Core::ICommand {
 public:
  // The deletion counter lives outside the command, so it can still be read once the command is
  // gone. With null, deletions are not counted.
  explicit CCountingCommand(int* deleted = nullptr) : deleted_(deleted) {}
  ~CCountingCommand() override {
    if (deleted_) ++*deleted_;
  }
  void Execute() override {
    ++runs;
    // The run count has already gone up, so only the first run re-enters. That ends the recursion
    // and gives 1 + 2 = 3 runs.
    if (reenter != nullptr && runs == 1) {
      reenter->Execute();
      reenter->Execute();
    }
  }
  int runs = 0;
  CAction* reenter = nullptr;

 private:
  int* deleted_;
};

TEST(ActionTest, EnableNotifiesOnlyOnChangeAndDisabledActionDoesNotRun) {
  CCountingCommand command;
  CAction action(&command, Core::kNotOwned);
  CRecorder recorder(action);
  Core::TCommand<CRecorder> onEnable(recorder, &CRecorder::OnEnable);
  action.GetEnableChangedEvent().AddListener(onEnable);
  EXPECT_TRUE(action.IsEnabled());
  EXPECT_FALSE(action.IsRunning());
  // The action starts enabled, so this call changes nothing, and neither does the second
  // Enable(false); one word is left in the log.
  action.Enable(true);
  action.Enable(false);
  action.Enable(false);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"disabled"}));
  action.Execute();
  EXPECT_EQ(command.runs, 0);
  action.GetEnableChangedEvent().RemoveListener(onEnable);
}

TEST(ActionTest, RunningStateBracketsOutermostExecution) {
  CCountingCommand command;
  CAction action(&command, Core::kNotOwned);
  command.reenter = &action;
  CRecorder recorder(action);
  Core::TCommand<CRecorder> onRunning(recorder, &CRecorder::OnRunning);
  action.GetRunningChangedEvent().AddListener(onRunning);
  // The two inner runs start while the outer one is still going, so they must not report; three
  // runs give one "on" and one "off".
  action.Execute();
  EXPECT_EQ(command.runs, 3);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"on", "off"}));
  EXPECT_FALSE(action.IsRunning());
  action.GetRunningChangedEvent().RemoveListener(onRunning);
}

TEST(ActionTest, CommandOwnership) {
  int deleted = 0;
  {
    auto* owned = new CCountingCommand(&deleted);
    CAction action(owned, Core::kOwned);
    // Deleting the old command before looking at the new one would leave the action with a
    // dangling pointer here.
    action.SetCommand(owned, Core::kOwned);  // the same command stays alive
    EXPECT_EQ(deleted, 0);
    // Declared after the action, so it is destroyed before it. The action has to let go of it
    // earlier, which the next SetCommand does.
    CCountingCommand notOwned(&deleted);
    action.SetCommand(&notOwned, Core::kNotOwned);  // the owned one goes
    EXPECT_EQ(deleted, 1);
    action.SetCommand(new CCountingCommand(&deleted), Core::kOwned);  // nothing deleted
    EXPECT_EQ(deleted, 1);
    action.Disconnect();  // deletes the owned one
    EXPECT_EQ(deleted, 2);
    action.Execute();  // no command: nothing
  }
  EXPECT_EQ(deleted, 3);  // notOwned's own destructor
  CCountingCommand kept;
  {
    CAction action(&kept, Core::kNotOwned);
    action.Disconnect();
  }
  kept.Execute();  // still alive
  EXPECT_EQ(kept.runs, 1);
}

TEST(ActionTest, InfoNamesTheActionAndReleasesOwnedIconsThroughTheDeleter) {
  // Static, so that the deleter can count without a capture.
  static int released = 0;
  CActionInfo::SetIconDeleter([](const Graphics::I2DGraphics*) { ++released; });
  // The icons are only two different addresses. No graphics object is needed, because the deleter
  // counts and never looks at its argument.
  const auto* icon = reinterpret_cast<const Graphics::I2DGraphics*>(&released);
  const auto* other = reinterpret_cast<const Graphics::I2DGraphics*>(&icon);
  {
    CActionInfo info("Save", "Saves the preset", icon, Core::kOwned);
    EXPECT_STREQ(info.GetName(), "Save");
    info.SetIcon(icon, Core::kOwned);  // the same icon is kept
    EXPECT_EQ(released, 0);
    info.SetIcon(other, Core::kNotOwned);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(info.GetIcon(), other);
  }
  EXPECT_EQ(released, 1);  // a not-owned icon is left alone
  // The deleter is set for the class and not for one info, so it is put back for the tests that
  // follow.
  CActionInfo::SetIconDeleter(nullptr);
}

}  // namespace
}  // namespace Omber::DataModel::Objects
