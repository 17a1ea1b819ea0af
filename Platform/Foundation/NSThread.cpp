/*
 * Gives each thread an object that carries its run loop, and lets any object have a selector
 * performed on another thread. Perform finds the target's run loop through the thread object,
 * queues a block there and, if asked, waits on a Completion that the block signals. Thread objects
 * are made on demand and kept for good, so comparing their pointers is enough to tell threads
 * apart. RegisterNSThread has to run before a thread object is created, since it sets the class
 * and the offset used for that.
 */
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSThread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {

const NSRunLoopMode NSDefaultRunLoopMode = CFSTR("kCFRunLoopDefaultMode");
const NSRunLoopMode NSRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");
const NSRunLoopMode NSModalPanelRunLoopMode = CFSTR("NSModalPanelRunLoopMode");
const NSRunLoopMode NSEventTrackingRunLoopMode = CFSTR("NSEventTrackingRunLoopMode");
}

namespace {

Class gThreadClass = nullptr;
ptrdiff_t gRunLoopOffset = 0;

using pf::foundation::Sel;

// Thread objects live as long as the process; the registry keeps them reachable.
id NewThreadObject(CFRunLoopRef rl) {
  static std::mutex mutex;
  static auto* all = new std::vector<id>;
  id thread = class_createInstance(gThreadClass, 0);
  *reinterpret_cast<CFRunLoopRef*>(reinterpret_cast<char*>(thread) + gRunLoopOffset) = rl;
  // Guards the list alone; the object is still private to the calling thread up to here.
  std::lock_guard<std::mutex> lock(mutex);
  all->push_back(thread);
  return thread;
}

id MainThreadObject() {
  static id main = NewThreadObject(CFRunLoopGetMain());  // never released
  return main;
}

id CurrentThreadObject() {
  // The main thread must share the object that mainThread returns. A second one would break the
  // pointer comparisons in IsMainThread and Perform.
  if (pf::cf::IsMainThread()) return MainThreadObject();
  thread_local id current = NewThreadObject(CFRunLoopGetCurrent());  // lives as long as the process
  return current;
}

id CurrentThread(id, SEL) {
  return CurrentThreadObject();
}
id MainThread(id, SEL) {
  return MainThreadObject();
}
BOOL ClassIsMainThread(id, SEL) {
  return pf::cf::IsMainThread() ? YES : NO;
}
BOOL IsMainThread(id self, SEL) {
  // Asks about the receiver, not the calling thread: sent to the main thread's object from a
  // worker, it still answers YES.
  return self == MainThreadObject() ? YES : NO;
}
// Thread objects are never freed: invokers and run loops refer to them unretained.
id KeepRetain(id self, SEL) {
  return self;
}
void KeepRelease(id, SEL) {}

// Lets the waiting caller and the queued block meet. It is shared by both, so it outlives
// whichever finishes last.
struct Completion {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

void Perform(id self, SEL, SEL selector, id thread, id argument, BOOL wait, CFArrayRef modes) {
  CFRunLoopRef rl = pf::foundation::RunLoopOfThread(thread);
  // A dropped request returns at once even when the caller asked to wait.
  if (!rl || !selector) return;
  // Waiting for one's own run loop would block for ever, since the thread that should run the
  // block is the one asleep. Without wait, a request to the current thread is queued like any
  // other.
  if (wait && thread == CurrentThreadObject()) {
    objc::Send<void, id>(self, selector, argument);
    return;
  }
  // The block captures bare pointers, so these references keep receiver and argument alive until
  // it has run; the block gives them back.
  objc::Send<id>(self, Sel("retain"));
  objc::Send<id>(argument, Sel("retain"));
  std::shared_ptr<Completion> completion = wait ? std::make_shared<Completion>() : nullptr;
  pf::cf::RunLoopPerform(rl, modes, [self, selector, argument, completion] {
    objc::Send<void, id>(self, selector, argument);
    objc::Send<void>(argument, Sel("release"));
    objc::Send<void>(self, Sel("release"));
    // Signalled after the selector and both releases, so a caller that wakes up knows that the
    // queue's references are gone.
    if (completion) {
      std::lock_guard<std::mutex> lock(completion->mutex);
      completion->finished = true;
      completion->done.notify_all();
    }
  });
  if (completion) {
    std::unique_lock<std::mutex> lock(completion->mutex);
    // The predicate covers a block that finished before the wait began, as well as spurious
    // wake-ups.
    completion->done.wait(lock, [&] { return completion->finished; });
  }
}

void PerformCommon(id self, SEL cmd, SEL selector, id thread, id argument, BOOL wait) {
  // The null modes stand for the common modes.
  Perform(self, cmd, selector, thread, argument, wait, nullptr);
}

void PerformOnMain(id self, SEL cmd, SEL selector, id argument, BOOL wait) {
  Perform(self, cmd, selector, MainThreadObject(), argument, wait, nullptr);
}

template <typename F>
void Add(Class cls, const char* name, F function, const char* types) {
  class_addMethod(cls, Sel(name), reinterpret_cast<IMP>(function), types);
}

}  // namespace

namespace pf::foundation {

CFRunLoopRef RunLoopOfThread(id thread) {
  // The class check has to come before the read below, which would take unrelated memory for a run
  // loop in any other object. Subclasses of NSThread pass, as they inherit the variable at the
  // same offset.
  if (!thread || !gThreadClass || !objc::Send<BOOL, Class>(thread, Sel("isKindOfClass:"), gThreadClass))
    return nullptr;
  return *reinterpret_cast<CFRunLoopRef*>(reinterpret_cast<char*>(thread) + gRunLoopOffset);
}

Class RegisterNSThread(Class nsObject) {
  // Added to the root class after its registration, so existing and later subclasses inherit them.
  Add(nsObject, "performSelector:onThread:withObject:waitUntilDone:modes:", Perform, "v@::@@c@");
  Add(nsObject, "performSelector:onThread:withObject:waitUntilDone:", PerformCommon, "v@::@@c");
  Add(nsObject, "performSelectorOnMainThread:withObject:waitUntilDone:", PerformOnMain, "v@::@c");

  Class cls = objc_allocateClassPair(nsObject, "NSThread", 0);
  class_addIvar(cls, "pf_runLoop", sizeof(void*), 3, "^v");
  gRunLoopOffset = ivar_getOffset(class_getInstanceVariable(cls, "pf_runLoop"));
  Add(cls, "isMainThread", IsMainThread, "c@:");
  // Override the counting methods inherited from NSObject, so a stray release cannot free an
  // object that the registry still lists.
  Add(cls, "retain", KeepRetain, "@@:");
  Add(cls, "release", KeepRelease, "v@:");
  Class meta = object_getClass(reinterpret_cast<id>(cls));
  Add(meta, "currentThread", CurrentThread, "@@:");
  Add(meta, "mainThread", MainThread, "@@:");
  Add(meta, "isMainThread", ClassIsMainThread, "c@:");
  objc_registerClassPair(cls);
  gThreadClass = cls;
  return cls;
}

}  // namespace pf::foundation
