#pragma once
// The run-time objects behind small model elements, owned by the model they serve:
//
// CEventConnector keeps a command subscribed to an event until Disconnect (the script that a
// parameter's "on_value_changed_script" runs on each change). Its destructor touches nothing, so
// the model may delete it after the event's owner, once it is disconnected.
//
// CActionTrigger runs an action when its event fires ("ACTION_TRIGGER"): not while paused (one
// run when resumed, however many events fired meanwhile), not while its condition reads 0 or NaN,
// later on the model's thread when asynchronous. When the user capture is idle it opens a gesture
// around the run and closes it afterwards; a gesture somebody else opened is left alone. Runs of
// triggers nest at most kMaxNesting deep on one thread: a deeper firing (a trigger that fires
// itself through its action) is dropped with one Warning. A pending asynchronous run of a trigger
// destroyed meanwhile does nothing. Its destructor releases nothing: Disconnect comes first.
//
// CAppEngineTimer is the model's periodic event ("TIMER"): armed on the timer provider while
// enabled with a period above 0 (a period of 0 would tick without pause), each tick notifying the
// elapsed event on the provider's thread. A tick is the skin's work: it is charged to the skin's
// share of a core by the steady clock (no system call), and dropped while the share is used up;
// the timer then rests, ticking every kRestMs until the share frees.
//
// COpenUrlFunctionWrapperCommand opens the text of a string object with the system's default
// application ("FUNCTION_INVOKE_ACTION" of the function "OpenUrl"), as one argument and without
// a shell, on the terms of OpenForSkin.
//
// CGroupModelListener keeps a group ("GROUP") filled with every object of a dictionary whose id
// matches a pattern ("*" any run of characters, "?" one character), under the alias made by
// putting into the alias pattern, "*" by "*", what the pattern's "*" matched. Objects already in
// the dictionary join at Connect, later ones when added; they leave when about to be removed.
// Objects already matched stay in the group after Disconnect.
//
// Thread safety: the thread of the model (timer ticks: the timer provider's).

#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/CoreShare.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/DisconnectAndPause.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

class CEventConnector : public virtual Core::IDisconnect {
 public:
  CEventConnector(Core::IEventProvider& event, Core::ICommand& command) : event_(&event), command_(&command) {
    event_->AddListener(*command_);
  }
  CEventConnector(CEventConnector const&) = delete;
  CEventConnector& operator=(CEventConnector const&) = delete;

  void Disconnect() override {
    if (event_ != nullptr) event_->RemoveListener(*command_);
    event_ = nullptr;
  }

 private:
  Core::IEventProvider* event_;
  Core::ICommand* command_;
};

class CActionTrigger : public virtual DataModel::IDisconnectAndPause, public virtual Core::ICommand {
 public:
  static constexpr int kMaxNesting = 32;
  // How many asynchronous runs may follow each other, each posted by a run of the one before (a
  // trigger that fires itself through its own asynchronous action, or a ring of them); a firing
  // past it is dropped, so such a ring ends instead of keeping the main loop busy for good.
  static constexpr int kMaxAsyncGenerations = 32;

  // Neither is owned; both may be null. `log` (may be null) receives the Warning of a dropped
  // firing.
  CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* capture, Core::IMessageLog* log = nullptr);
  ~CActionTrigger() override;
  CActionTrigger(CActionTrigger const&) = delete;
  CActionTrigger& operator=(CActionTrigger const&) = delete;

  // Leaves the event it listened to and listens to this one (null: none).
  void ConnectEvent(Core::IEventProvider* event);
  void ConnectAction(DataModel::Objects::IConstAction* action) { action_ = action; }
  void SetCondition(Core::TIConstValue<double>* condition) { condition_ = condition; }
  void SetAsync(bool async) { async_ = async; }
  // What the messages call the trigger (its event and place).
  void SetName(std::string name) { name_ = std::move(name); }
  // Leaves the event and forgets the action.
  void Disconnect() override;
  void Pause(bool pause) override;
  // What the event calls.
  void Execute() override;

 private:
  class CLaterRun;
  void DoExecute();

  Core::IEventProvider* event_ = nullptr;
  DataModel::Objects::IConstAction* action_ = nullptr;
  bool paused_ = false;
  bool pending_ = false;
  bool async_ = false;
  System::IThreadInvoker* invoker_;
  Core::TIConstValue<double>* condition_ = nullptr;
  Core::ICapture* capture_;
  int capturesBegun_ = 0;
  Core::IMessageLog* log_;
  bool warned_ = false;
  bool warnedAsync_ = false;
  std::string name_;
  // Shared with the pending asynchronous runs, which find null once the trigger is gone.
  std::shared_ptr<CActionTrigger*> self_;
};

class CAppEngineTimer : public virtual Core::IRefreshTime,
                        public virtual Core::IEnable,
                        public virtual Core::ICommand {
 public:
  // Disabled, period 0. With a share of a core (the skin's), each tick is charged to it, and a tick
  // that comes while the share is used up is dropped (said on the skin's log, which counts repeats).
  explicit CAppEngineTimer(System::ITimerProvider& timers, std::shared_ptr<Core::CCoreShare> share = nullptr)
      : timers_(&timers), share_(std::move(share)) {}
  // Stops the timer without telling the enable listeners.
  ~CAppEngineTimer() override;
  CAppEngineTimer(CAppEngineTimer const&) = delete;
  CAppEngineTimer& operator=(CAppEngineTimer const&) = delete;

  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() const override { return refreshTime_; }
  Core::IEventProvider& GetTimerElapsedEvent() { return elapsedEvent_; }
  void Enable(bool enable) override;
  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  // One tick: notifies the elapsed event.
  void Execute() override;

 private:
  void Arm();
  void Disarm();

  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider elapsedEvent_;
  System::ITimerProvider* timers_;
  // How long a timer rests while the skin's share is used up: one slot of the share.
  static constexpr int kRestMs =
      static_cast<int>(Core::CCoreShare::kWindow.count() / Core::CCoreShare::kSlots / 1000000);
  std::shared_ptr<Core::CCoreShare> share_;
  bool resting_ = false;
  int refreshTime_ = 0;
  bool enabled_ = false;
  bool armed_ = false;
};

// Whether a text may be handed to the system's opener: an http, https or mailto address, or an
// existing file or folder that is neither a program (a regular file with an execute permission,
// an application bundle) nor a launcher or script that the opener would run (".desktop", ".jar",
// ".sh", ".exe" and their kind, by extension).
bool IsOpenableTarget(char const* target);

// Opens `target` for a skin's element `element` (System::Shell::OpenUrl, which never starts a
// program of the skin's choosing: `application` counts only as an installed desktop application),
// on the terms of the skin's file access `access`:
//   - null (an action an owner runs on a target it chose) or a trusted skin (one that came with
//     the plug-in): what IsOpenableTarget accepts;
//   - a skin the user installed: only while a person's gesture runs (System::IsInUserGesture: a
//     click or a key on the control, never a load, a timer or a run no gesture started), only an
//     http, https or mailto address or a file or folder that `access` opens (inside the skin's
//     folders and the documents folder, links resolved), which is handed on by the path of the
//     descriptor that was checked; never with an application.
// A refusal is said once for the element and the target (CSkinFileAccess::SayRefused, on the
// diagnostic log). True when the target was handed on.
bool OpenForSkin(char const* target, char const* application, CSkinFileAccess const* access,
                 char const* element);

class COpenUrlFunctionWrapperCommand
    : public virtual Core::ICommand,
      public virtual Core::IDisconnect,
      public virtual Core::TIConnect<
          DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>> {
 public:
  using IUrl = DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>;
  COpenUrlFunctionWrapperCommand() = default;
  COpenUrlFunctionWrapperCommand(COpenUrlFunctionWrapperCommand const&) = delete;
  COpenUrlFunctionWrapperCommand& operator=(COpenUrlFunctionWrapperCommand const&) = delete;

  // Opens the string's current text when it is an openable target; nothing when not connected.
  void Execute() override;
  void ConnectTo(IUrl& url) override { url_ = &url; }
  void Disconnect() override { url_ = nullptr; }
  // The skin's file access and the element's id (OpenForSkin); none: an owner's command.
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) {
    access_ = std::move(access);
    element_ = element != nullptr ? element : "";
  }

 private:
  IUrl* url_ = nullptr;
  CSharedSkinFileAccess access_;
  std::string element_;
};

class CGroupModelListener : public virtual Core::IDisconnect {
 public:
  using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;
  // Neither is owned. A null alias pattern: the objects keep their ids.
  CGroupModelListener(IAppObjectsDictionary& dictionary, DataModel::IObjectsGroup& group, char const* pattern,
                      char const* aliasPattern);
  ~CGroupModelListener() override { Disconnect(); }
  CGroupModelListener(CGroupModelListener const&) = delete;
  CGroupModelListener& operator=(CGroupModelListener const&) = delete;

  // Adds the matching objects already there and follows the dictionary; false without one.
  bool Connect();
  void Disconnect() override;

 private:
  void OnObjectAdded(Entry& entry);
  void OnObjectWillBeRemoved(Entry& entry);
  // The alias of a matching id; false for an id that does not match.
  bool AliasOf(char const* id, Core::CCharString& alias) const;

  Core::TArgCommand<CGroupModelListener, Entry&> added_;
  Core::TArgCommand<CGroupModelListener, Entry&> removed_;
  IAppObjectsDictionary* dictionary_;
  DataModel::IObjectsGroup* group_;
  Core::CCharString pattern_;
  Core::CCharString aliasPattern_;
  bool listening_ = false;
};

}  // namespace Omber::AppEngine
