#pragma once
// Run loops: one per thread, created on first use, living as long as the
// process. A run loop runs in one mode at a time; a nested run (a modal panel
// or a tracking loop run from inside a callout) pushes its mode and pops it
// when it returns, so that the current mode is the innermost one.
//
// A run loop serves two kinds of work, each only in the modes it was added to:
// - timers (CFRunLoopAddTimer), fired on the run loop's thread;
// - performed work (pf::cf::RunLoopPerform, which the Foundation perform queue
//   uses), served in posting order, one item at a time.
// The common modes are kCFRunLoopDefaultMode, "NSModalPanelRunLoopMode" and
// "NSEventTrackingRunLoopMode"; work added for kCFRunLoopCommonModes is served
// in each of them.
//
// The perform queue counts as a source in every mode, so a run never ends for
// want of sources: it ends when it is stopped, when its time runs out, or
// (with returnAfterSourceHandled) after one item of work.
//
// Thread safety: CFRunLoopGetCurrent and CFRunLoopRunInMode belong to the
// calling thread; adding and removing timers, CFRunLoopStop, CFRunLoopWakeUp
// and RunLoopPerform may be called from any thread. Callouts run without any
// run-loop lock held, so they may add, remove and invalidate timers and post
// work to any run loop.

#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreFoundation/CFString.h>

#include <functional>

typedef double CFTimeInterval;
// Seconds since 1 January 2001, 00:00 UTC.
typedef double CFAbsoluteTime;

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);
typedef struct {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
} CFRunLoopTimerContext;

typedef enum : int32_t {
  kCFRunLoopRunFinished = 1,
  kCFRunLoopRunStopped = 2,
  kCFRunLoopRunTimedOut = 3,
  kCFRunLoopRunHandledSource = 4,
} CFRunLoopRunResult;

extern "C" {

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

CFTypeID CFRunLoopGetTypeID(void);
CFRunLoopRef CFRunLoopGetCurrent(void);
// The run loop of the process's main thread (the thread whose id is the
// process id), from any thread.
CFRunLoopRef CFRunLoopGetMain(void);
// The innermost mode the run loop is running in (a new reference), NULL when
// it is not running.
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef rl);
// Runs the current thread's run loop in `mode` for at most `seconds`, also
// while work and timers keep coming due (0 serves what is ready and returns).
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled);
// Runs in the default mode until stopped.
void CFRunLoopRun(void);
// Ends the innermost run of the run loop (or the next one to start).
void CFRunLoopStop(CFRunLoopRef rl);
void CFRunLoopWakeUp(CFRunLoopRef rl);
void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFStringRef mode);

// A timer first fires at fireDate, then every interval seconds; an interval of
// 0 or less makes a timer that fires once and is then invalidated. Flags and
// order are ignored; the context's callbacks are not used (info is kept as is).
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef alloc, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
CFTypeID CFRunLoopTimerGetTypeID(void);
// A timer belongs to one run loop at a time: adding it to another run loop
// while a mode of the first still holds it, or adding an invalidated timer,
// does nothing. The run loop retains the timer while it is scheduled in a mode.
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
// Removes the timer from every mode; it never fires again.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
}

namespace pf::cf {

// Queues `work` on the run loop, to run once on its thread when it runs in one
// of `modes` (CFStrings; kCFRunLoopCommonModes stands for the common modes; a
// null or empty array means the common modes), and wakes the run loop. Items
// run in posting order among those the current mode may serve.
void RunLoopPerform(CFRunLoopRef rl, CFArrayRef modes, std::function<void()> work);
// Whether the calling thread is the process's main thread.
bool IsMainThread();
// Tests: with the manual clock on, CFAbsoluteTimeGetCurrent stands still at
// the time it was switched on and moves only by AdvanceManualClock, so that
// timers fire when a test says so (any thread; the main run loop and the
// caller's are woken to look at their timers again).
void UseManualClock(bool manual);
void AdvanceManualClock(CFTimeInterval seconds);

}  // namespace pf::cf
