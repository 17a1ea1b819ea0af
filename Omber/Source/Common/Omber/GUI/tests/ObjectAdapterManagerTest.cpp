/*
 * Checks two separate things: how the adapter manager registers and cleans up its adapters, and
 * how a widget events target hands events on to the next target. Both tests compare a log of
 * strings with the expected calls, so order and omissions count as well as presence. Adapters
 * write to a global log, because they are deleted before the test looks at it, while the recording
 * target keeps its own.
 */
#include <Omber/GUI/ObjectAdapterManager.h>
#include <Omber/GUI/WidgetEventsTarget.h>
#include <Omber/GUI/tests/GUITestDoubles.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

std::vector<std::string> gLog;

// Records its detaching and deletion; unregisters itself when deleted, as
// the widget adapters do.
class CTestAdapter : public IObjectAdapter {
 public:
  CTestAdapter(std::string name, CObjectAdapterManager* manager)
      : name_(std::move(name)), manager_(manager) {}
  ~CTestAdapter() override {
    gLog.push_back("delete " + name_);
    // CleanWidgets deletes adapters, so this call comes back into the manager in the middle of its
    // cleaning. The manager has to cope with its entries changing at that point.
    if (manager_ != nullptr) manager_->UnRegisterObject(this);
  }
  void DetachFromObject() override { gLog.push_back("detach " + name_); }

 private:
  std::string name_;
  CObjectAdapterManager* manager_;
};

TEST(ObjectAdapterManager, UnregisteringRemovesEveryEntryAndCleaningDetachesThenDeletesInOrder) {
  gLog.clear();
  CObjectAdapterManager manager;
  // Lives on the stack, so it must be unregistered before CleanWidgets, which deletes what is
  // registered. With a null manager its destructor does not call back.
  CTestAdapter kept("kept", nullptr);
  manager.RegisterObject(&kept);
  // Registered twice but unregistered once: a count of 0 shows that one call drops both entries.
  manager.RegisterObject(&kept);
  manager.UnRegisterObject(&kept);
  EXPECT_EQ(manager.GetCount(), 0);

  manager.RegisterObject(new CTestAdapter("a", &manager));
  manager.RegisterObject(new CTestAdapter("b", &manager));
  manager.CleanWidgets();
  EXPECT_EQ(gLog, (std::vector<std::string>{"detach a", "delete a", "detach b", "delete b"}));
  EXPECT_EQ(manager.GetCount(), 0);
  gLog.clear();
}

// Records the events that reach it.
class CRecordingTarget : public virtual IWidgetEventsTarget {
 public:
  void OnWidgetSize(ISizeEvent const&) override { log.emplace_back("size"); }
  void OnWidgetMove(IPositionEvent const&) override { log.emplace_back("move"); }
  void OnWidgetEnable(IEnableEvent const&) override { log.emplace_back("enable"); }
  void OnWidgetSetCursor(IEvent const&) override { log.emplace_back("cursor"); }
  bool OnWidgetCreate(IWindowCreateEvent const&) override {
    log.emplace_back("create");
    return true;
  }
  void OnWidgetDestroy(IEvent const&) override { log.emplace_back("destroy"); }
  void OnOwnerWindowChanged(IEvent const&) override { log.emplace_back("owner"); }
  std::vector<std::string> log;
};

// One object can be passed to all the handlers. Its sizes and positions are mere defaults, since
// the targets here ignore the event's contents.
class CTestEvents : public virtual ISizeEvent,
                    public virtual IPositionEvent,
                    public virtual IEnableEvent,
                    public virtual IWindowCreateEvent,
                    public Testing::CTestEvent {
 public:
  Core::C2DSize GetSize() const override { return {}; }
  Core::C2DPoint GetPoint() const override { return {}; }
  bool GetEnable() const override { return true; }
  Core::C2DRectangle GetRectangle() const override { return {}; }
};

TEST(WidgetEventsTarget, PassesOnWhatADerivedTargetDoesNotHandle) {
  class CCreateOnly : public CWidgetEventsTarget {
   public:
    using CWidgetEventsTarget::CWidgetEventsTarget;
    // Returns the opposite of CRecordingTarget, so a false result shows that this override
    // answered; the missing "create" in the log shows that the event was not passed on.
    bool OnWidgetCreate(IWindowCreateEvent const&) override { return false; }
  };
  CRecordingTarget next;
  CCreateOnly target(next);
  CTestEvents event;
  IWidgetEventsTarget& events = target;
  EXPECT_FALSE(events.OnWidgetCreate(event));
  events.OnWidgetSize(event);
  events.OnWidgetMove(event);
  events.OnWidgetEnable(event);
  events.OnWidgetSetCursor(event);
  events.OnWidgetDestroy(event);
  events.OnOwnerWindowChanged(event);
  EXPECT_EQ(next.log, (std::vector<std::string>{"size", "move", "enable", "cursor", "destroy", "owner"}));
}

}  // namespace
}  // namespace Omber::GUI
