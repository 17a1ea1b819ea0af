#include <Omber/GUI/Native/OSXTimerProvider.h>

#include <Platform/Foundation/NSRunLoop.h>

namespace Omber::GUI {

namespace {

// The modes every timer is scheduled in.
const CFStringRef* Modes() {
  static const CFStringRef modes[] = {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode,
                                      NSEventTrackingRunLoopMode};
  return modes;
}
constexpr int kModeCount = 3;

}  // namespace

COSXTimerProvider::COSXTimerProvider(CFRunLoopRef runLoop) : runLoop_(runLoop) {}

COSXTimerProvider::~COSXTimerProvider() {
  RemoveTimersFromLoop();
  for (auto& [command, timer] : timers_)
    if (timer) CFRelease(timer);
}

void COSXTimerProvider::SetTimer(int milliseconds, Core::ICommand* command) {
  if (!command) return;
  KillTimer(command, false);
  const CFTimeInterval interval = milliseconds * 0.001;
  CFRunLoopTimerContext context = {0, command, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + interval,
                                                 interval, 0, 0, &COSXTimerProvider::OnTimer, &context);
  if (timer) AddTimerToLoop(timer);
  timers_[command] = timer;
}

void COSXTimerProvider::KillTimer(Core::ICommand* command, bool deleteCommand) {
  auto it = timers_.find(command);
  if (it != timers_.end()) {
    CFRunLoopTimerRef timer = it->second;
    timers_.erase(it);
    if (timer) {
      if (runLoop_)
        for (int i = 0; i < kModeCount; ++i) CFRunLoopRemoveTimer(runLoop_, timer, Modes()[i]);
      CFRelease(timer);
    }
  }
  if (command && deleteCommand) delete command;
}

void COSXTimerProvider::SetRunLoop(CFRunLoopRef runLoop) {
  if (runLoop == runLoop_) return;
  RemoveTimersFromLoop();
  runLoop_ = runLoop;
  AddTimersToLoop();
}

void COSXTimerProvider::OnTimer(CFRunLoopTimerRef, void* info) {
  if (info) static_cast<Core::ICommand*>(info)->Execute();
}

void COSXTimerProvider::AddTimerToLoop(CFRunLoopTimerRef timer) {
  if (!runLoop_ || !timer) return;
  for (int i = 0; i < kModeCount; ++i) CFRunLoopAddTimer(runLoop_, timer, Modes()[i]);
}

void COSXTimerProvider::AddTimersToLoop() {
  for (auto& [command, timer] : timers_) AddTimerToLoop(timer);
}

void COSXTimerProvider::RemoveTimersFromLoop() {
  if (!runLoop_) return;
  for (auto& [command, timer] : timers_)
    if (timer)
      for (int i = 0; i < kModeCount; ++i) CFRunLoopRemoveTimer(runLoop_, timer, Modes()[i]);
}

}  // namespace Omber::GUI
