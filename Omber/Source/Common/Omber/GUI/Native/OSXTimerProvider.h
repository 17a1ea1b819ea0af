#pragma once
// COSXTimerProvider: periodic commands on run-loop timers of the owner's
// thread. Each command has one timer, scheduled in the default, modal-panel and
// event-tracking modes, so it keeps firing during modal panels, control drags
// and open menus.
//
// Timers may be set before a run loop is bound: they are recorded and start
// firing once SetRunLoop binds one (a first fire date already past fires at
// once). SetRunLoop(null) keeps the timers but unschedules them. A time of 0 ms
// or less fires once, at once, and stays recorded until killed. The provider
// never owns the commands; destroying it unschedules and releases every timer.
//
// Thread safety: every operation runs on the owner's thread, the one whose run
// loop fires the timers.

#include <Omber/Core/Command.h>
#include <Omber/System/TimerProvider.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <unordered_map>

namespace Omber::GUI {

class COSXTimerProvider : public System::ITimerProvider {
 public:
  // Widgets and windows pass null: the timers are bound later.
  explicit COSXTimerProvider(CFRunLoopRef runLoop = nullptr);
  ~COSXTimerProvider() override;
  COSXTimerProvider(const COSXTimerProvider&) = delete;
  COSXTimerProvider& operator=(const COSXTimerProvider&) = delete;

  // (Re)starts the command's timer; a null command does nothing.
  void SetTimer(int milliseconds, Core::ICommand* command) override;
  // Stops the command's timer; with deleteCommand the command is deleted,
  // whether or not it had a timer.
  void KillTimer(Core::ICommand* command, bool deleteCommand) override;

  // Moves every timer to another run loop (null detaches them).
  void SetRunLoop(CFRunLoopRef runLoop);
  CFRunLoopRef GetRunLoop() const { return runLoop_; }

  // The timers' callout: executes the command that `info` points to.
  static void OnTimer(CFRunLoopTimerRef timer, void* info);

 private:
  void AddTimerToLoop(CFRunLoopTimerRef timer);
  void AddTimersToLoop();
  void RemoveTimersFromLoop();

  CFRunLoopRef runLoop_;
  std::unordered_map<Core::ICommand*, CFRunLoopTimerRef> timers_;  // each timer held once
};

}  // namespace Omber::GUI
