/*
 * Checks which events an action control raises, and in what order, when it is connected, rebound
 * and disconnected and when its action changes. Each test attaches a log that turns the control's
 * three events into words in one list, then compares the whole list, so a missing, extra or
 * misplaced event fails.
 */
#include <Omber/DataModel/Controls/ActionControl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::DataModel::Controls {
namespace {

using Objects::CAction;

// Declared after the control in a test, so it is destroyed first and its destructor can still take
// the listeners off.
class CControlLog {
 public:
  explicit CControlLog(CActionControl& control) : control_(control) {
    control_.GetActionChangedEvent().AddListener(onAction_);
    control_.GetEnableChangedEvent().AddListener(onEnable_);
    control_.GetActionInfoChangedEvent().AddListener(onInfo_);
  }
  ~CControlLog() {
    control_.GetActionChangedEvent().RemoveListener(onAction_);
    control_.GetEnableChangedEvent().RemoveListener(onEnable_);
    control_.GetActionInfoChangedEvent().RemoveListener(onInfo_);
  }
  void OnAction() { log.push_back("action"); }
  void OnEnable() { log.push_back("enable"); }
  void OnInfo() { log.push_back("info"); }
  std::vector<std::string> log;

 private:
  CActionControl& control_;
  Core::TCommand<CControlLog> onAction_{this, &CControlLog::OnAction};
  Core::TCommand<CControlLog> onEnable_{this, &CControlLog::OnEnable};
  Core::TCommand<CControlLog> onInfo_{this, &CControlLog::OnInfo};
};

using Log = std::vector<std::string>;

TEST(ActionControlTest, ConnectingNotifiesInOrderAndEnableOnlyWhenItChanges) {
  CAction disabled, first, second;
  disabled.Enable(false);
  CActionControl control(&disabled);
  EXPECT_FALSE(control.IsEnabled());
  CControlLog log(control);
  // The state goes from disabled to enabled here, hence the enable entry; first and second are
  // both enabled, so the next connection has none.
  control.ConnectTo(first);
  EXPECT_EQ(log.log, (Log{"action", "enable", "info"}));
  log.log.clear();
  control.ConnectTo(second);
  EXPECT_EQ(log.log, (Log{"action", "info"}));
  log.log.clear();
  second.Enable(false);
  second.GetActionInfo().SetName("Renamed");
  EXPECT_EQ(log.log, (Log{"enable", "info"}));
}

TEST(ActionControlTest, DisconnectStopsFollowing) {
  CAction action;
  CActionControl control(&action);
  CControlLog log(control);
  control.Disconnect();
  EXPECT_EQ(control.GetAction(), nullptr);
  EXPECT_FALSE(control.IsEnabled());
  action.Enable(false);
  action.GetActionInfo().SetName("x");
  // The log was not cleared after Disconnect, so its emptiness also shows that disconnecting
  // raises none of the three events.
  EXPECT_EQ(log.log, Log{});
}

}  // namespace
}  // namespace Omber::DataModel::Controls
