/*
 * Implements run loops, their timers and the clock the timers follow. Other threads change a run
 * loop's queue, timers or flags under its mutex, set `woken` and notify; CFRunLoopRunInMode, on
 * the loop's own thread, then looks at everything again. The mutex is released around callouts, so
 * nothing read before one may be relied on after it. Each mode that holds a timer owns one
 * reference to it, and code that takes timers out counts these references and releases them after
 * unlocking.
 */
#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kAbsoluteTimeEpoch = 978307200.0;  // 2001-01-01 in Unix time
std::atomic<bool> gManualClock{false};
std::atomic<double> gManualTime{0};

// Modes are compared by their text, so two different string objects with equal characters name the
// same mode. A null mode becomes the empty name.
std::string ModeName(CFStringRef mode) {
  const char* text = mode ? CFStringGetCStringPtr(mode, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

const std::string kCommon = "kCFRunLoopCommonModes";

// The timers of one mode, in the order they were added (the earliest added
// fires first of those due at one date), each at most once. Finding and
// taking out one timer cost the same however many there are, so that a
// thread that made many timers removes them in time linear in their number.
class TimerList {
 public:
  using const_iterator = std::list<CFRunLoopTimerRef>::const_iterator;
  const_iterator begin() const { return order_.begin(); }
  const_iterator end() const { return order_.end(); }
  bool Contains(CFRunLoopTimerRef timer) const { return index_.count(timer) != 0; }
  // False when the timer was there already.
  bool Add(CFRunLoopTimerRef timer) {
    if (Contains(timer)) return false;
    index_.emplace(timer, order_.insert(order_.end(), timer));
    return true;
  }
  // False when the timer was not there.
  bool Remove(CFRunLoopTimerRef timer) {
    // The list node goes first, because its iterator is stored in the index entry that is erased
    // next.
    auto found = index_.find(timer);
    if (found == index_.end()) return false;
    order_.erase(found->second);
    index_.erase(found);
    return true;
  }

 private:
  std::list<CFRunLoopTimerRef> order_;
  // Iterators of a std::list stay valid while other elements come and go, which is what allows
  // them to be stored here. A copied TimerList would hold iterators into the list of the original,
  // so an object must stay where it was made.
  std::unordered_map<CFRunLoopTimerRef, std::list<CFRunLoopTimerRef>::iterator> index_;
};

}  // namespace

// The reference from construction belongs to the creator; those of the modes come on top. One fire
// date serves all the modes that hold the timer.
struct __CFRunLoopTimer : pf::cf::Object {
  __CFRunLoopTimer() : Object(pf::cf::kRunLoopTimerTypeID) {}
  // Guarded by the owning run loop's mutex once the timer was added to one.
  CFAbsoluteTime fireDate = 0;
  // Set at creation and not changed later, so it is read without a lock.
  CFTimeInterval interval = 0;
  CFRunLoopTimerCallBack callout = nullptr;
  void* info = nullptr;
  std::atomic<bool> valid{true};
  // The run loop the timer was last added to. Removal does not clear it, so a set pointer does not
  // mean that the timer is scheduled.
  std::atomic<CFRunLoopRef> runLoop{nullptr};
};

// Constructed as immortal: retaining and releasing a run loop change nothing, and it is never
// destroyed through its reference count.
struct __CFRunLoop : pf::cf::Object {
  __CFRunLoop() : Object(pf::cf::kRunLoopTypeID, true) {}

  struct Work {
    std::vector<std::string> modes;
    std::function<void()> run;
  };

  std::mutex mutex;
  std::condition_variable wake;
  // Remembers a wake-up that comes while the loop is not waiting, so that its next wait returns at
  // once.
  bool woken = false;
  bool stopRequested = false;
  // One entry for each run in progress, the innermost last.
  std::vector<std::string> modeStack;
  std::set<std::string> commonModes{"kCFRunLoopDefaultMode", "NSModalPanelRunLoopMode",
                                    "NSEventTrackingRunLoopMode"};
  std::deque<Work> work;
  std::map<std::string, TimerList> timers;  // each entry holds one reference

  // The modes that `name` stands for (the common modes for kCFRunLoopCommonModes).
  std::vector<std::string> Expand(const std::string& name) const {
    // The answer is the set of common modes at this moment; callers file or look up a timer under
    // each name in it.
    if (name == kCommon) return {commonModes.begin(), commonModes.end()};
    return {name};
  }
  // The common name is resolved when the item is served, not when it is posted, so waiting work
  // can also run in a mode that was made common in the meantime.
  bool Serves(const Work& item, const std::string& mode) const {
    for (const std::string& m : item.modes)
      if (m == mode || (m == kCommon && commonModes.count(mode))) return true;
    return false;
  }
  // Takes the timer out of every mode; call with the mutex held. The references
  // the modes held are returned for release outside the lock.
  int RemoveEverywhere(CFRunLoopTimerRef timer) {
    // The count is the number of references the caller has to give up. Emptied lists stay in the
    // map.
    int removed = 0;
    for (auto& [name, list] : timers)
      if (list.Remove(timer)) ++removed;
    return removed;
  }
};

namespace {

std::mutex gMainMutex;
CFRunLoopRef gMainRunLoop = nullptr;

CFRunLoopRef MainRunLoop() {
  // The lock keeps two threads that ask first at the same time from creating two main run loops.
  // The same mutex guards the registry of the other run loops.
  std::lock_guard<std::mutex> lock(gMainMutex);
  if (!gMainRunLoop) gMainRunLoop = new __CFRunLoop;
  return gMainRunLoop;
}

// A run loop of a thread other than the main one; the registry keeps it reachable.
CFRunLoopRef NewThreadRunLoop() {
  static auto* all = new std::vector<CFRunLoopRef>;
  CFRunLoopRef rl = new __CFRunLoop;
  std::lock_guard<std::mutex> lock(gMainMutex);
  all->push_back(rl);
  return rl;
}

// Call without the run loop's mutex, since the last release destroys the timer. A count of 0 is
// fine.
void ReleaseTimer(CFRunLoopTimerRef timer, int count) {
  for (int i = 0; i < count; ++i) CFRelease(timer);
}

}  // namespace

namespace pf::cf {

bool IsMainThread() {
  // On Linux the first thread of a process has a thread id equal to the process id.
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

void UseManualClock(bool manual) {
  if (manual) {
    // The manual clock is switched off first so that the next line reads the system time;
    // otherwise a second call would only read back the frozen value.
    gManualClock = false;
    gManualTime = CFAbsoluteTimeGetCurrent();
  }
  gManualClock = manual;
  CFRunLoopWakeUp(MainRunLoop());
}

void AdvanceManualClock(CFTimeInterval seconds) {
  double now = gManualTime.load();
  // A failed exchange reloads `now`, so when two threads advance the clock at once both steps
  // count.
  while (!gManualTime.compare_exchange_weak(now, now + seconds)) {
  }
  CFRunLoopWakeUp(MainRunLoop());
  CFRunLoopWakeUp(CFRunLoopGetCurrent());
}

void RunLoopPerform(CFRunLoopRef rl, CFArrayRef modes, std::function<void()> work) {
  if (!rl || !work) return;
  __CFRunLoop::Work item;
  for (CFIndex i = 0; i < CFArrayGetCount(modes); ++i)
    item.modes.push_back(ModeName(static_cast<CFStringRef>(CFArrayGetValueAtIndex(modes, i))));
  // An item without modes would match no run and wait forever.
  if (item.modes.empty()) item.modes.push_back(kCommon);
  item.run = std::move(work);
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    rl->work.push_back(std::move(item));
    rl->woken = true;
  }
  rl->wake.notify_all();
}

}  // namespace pf::cf

extern "C" {

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  using namespace std::chrono;
  if (gManualClock.load()) return gManualTime.load();
  // For example, Unix time 978307260 gives 60.
  return duration<double>(system_clock::now().time_since_epoch()).count() - kAbsoluteTimeEpoch;
}

CFTypeID CFRunLoopGetTypeID(void) {
  return pf::cf::kRunLoopTypeID;
}

CFRunLoopRef CFRunLoopGetMain(void) {
  return MainRunLoop();
}

CFRunLoopRef CFRunLoopGetCurrent(void) {
  // Run loops of other threads live as long as the process, like the
  // thread objects that refer to them.
  thread_local CFRunLoopRef current = pf::cf::IsMainThread() ? MainRunLoop() : NewThreadRunLoop();
  return current;
}

CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef rl) {
  if (!rl) return nullptr;
  std::lock_guard<std::mutex> lock(rl->mutex);
  if (rl->modeStack.empty()) return nullptr;
  return CFStringCreateWithCString(nullptr, rl->modeStack.back().c_str(), kCFStringEncodingUTF8);
}

// Each pass takes the first thing that applies: a stop request, one item of work, one due timer,
// the end of the time, or a wait. After a callout the pass starts over, so a stop or newly posted
// work comes before the next timer.
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef modeName, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled) {
  using Clock = std::chrono::steady_clock;
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  const std::string mode = ModeName(modeName);
  // Negative times count as 0. The steady clock keeps the limit independent of changes to the
  // system time and of the manual clock.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(0.0, seconds)));
  // A run of some time ends at its time even while work or timers keep
  // coming due; a run of 0 seconds serves what is ready.
  const bool timed = seconds > 0;
  std::unique_lock<std::mutex> lock(rl->mutex);
  rl->modeStack.push_back(mode);
  CFRunLoopRunResult result = kCFRunLoopRunTimedOut;
  for (;;) {
    // Clearing the flag makes one request end one run: a nested run consumes it and the outer run
    // goes on.
    if (rl->stopRequested) {
      rl->stopRequested = false;
      result = kCFRunLoopRunStopped;
      break;
    }
    // Performed work first, oldest first.
    auto item = std::find_if(rl->work.begin(), rl->work.end(),
                             [&](const __CFRunLoop::Work& w) { return rl->Serves(w, mode); });
    if (item != rl->work.end()) {
      // The item leaves the queue before the lock is released. The callout may post work, which
      // would invalidate the iterator, or start a nested run, which would otherwise serve the same
      // item again.
      std::function<void()> run = std::move(item->run);
      rl->work.erase(item);
      lock.unlock();
      run();
      lock.lock();
      if (returnAfterSourceHandled) {
        result = kCFRunLoopRunHandledSource;
        break;
      }
      if (timed && Clock::now() >= deadline) break;
      continue;
    }
    // Then the earliest timer that is due in this mode.
    const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    // The strict comparison below keeps the first timer found among equal dates, which is the one
    // added earliest.
    CFRunLoopTimerRef next = nullptr;
    auto list = rl->timers.find(mode);
    if (list != rl->timers.end())
      for (CFRunLoopTimerRef timer : list->second)
        if (!next || timer->fireDate < next->fireDate) next = timer;
    if (next && next->fireDate <= now) {
      // This reference keeps the timer alive through the callout, even if the modes' references go
      // now or the callout invalidates the timer and drops the last other one.
      CFRetain(next);
      int released = 0;
      // Missed dates are merged into one firing: date 10, interval 5 and time 22 move the date to
      // 25 and call once. The date changes before the callout, so a nested run does not fire the
      // timer again for the same date, and a date set by the callout stands.
      if (next->interval > 0) {
        while (next->fireDate <= now) next->fireDate += next->interval;
      } else {
        // A timer that fires once is already invalid, and out of all modes, when its callout runs.
        next->valid = false;
        released = rl->RemoveEverywhere(next);
      }
      lock.unlock();
      ReleaseTimer(next, released);
      if (next->callout) next->callout(next, next->info);
      CFRelease(next);
      lock.lock();
      if (returnAfterSourceHandled) {
        result = kCFRunLoopRunHandledSource;
        break;
      }
      // (A timer whose work takes longer than its interval is always due.)
      if (timed && Clock::now() >= deadline) break;
      continue;
    }
    if (Clock::now() >= deadline) {
      result = kCFRunLoopRunTimedOut;
      break;
    }
    auto until = deadline;
    // Sleep until the earlier of the next timer and the end of the run.
    if (next) {
      const auto toTimer =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next->fireDate - now));
      until = std::min(until, Clock::now() + toTimer);
    }
    // The flag is tested and cleared under the mutex, so a wake-up sent just before the wait is
    // not lost. One flag serves all reasons, because the next pass checks each of them.
    rl->wake.wait_until(lock, until, [&] { return rl->woken; });
    rl->woken = false;
  }
  rl->modeStack.pop_back();
  return result;
}

void CFRunLoopRun(void) {
  // A run that ends for another reason than a stop is simply started again.
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false) != kCFRunLoopRunStopped) {
  }
}

void CFRunLoopStop(CFRunLoopRef rl) {
  if (!rl) return;
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    rl->stopRequested = true;
    rl->woken = true;
  }
  rl->wake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
  if (!rl) return;
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    rl->woken = true;
  }
  rl->wake.notify_all();
}

void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFStringRef mode) {
  if (!rl || !mode) return;
  std::lock_guard<std::mutex> lock(rl->mutex);
  rl->commonModes.insert(ModeName(mode));
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
  auto* timer = new __CFRunLoopTimer;
  timer->fireDate = fireDate;
  timer->interval = interval;
  timer->callout = callout;
  timer->info = context ? context->info : nullptr;
  return timer;
}

CFTypeID CFRunLoopTimerGetTypeID(void) {
  return pf::cf::kRunLoopTimerTypeID;
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode) {
  if (!rl || !timer || !mode || !timer->valid) return;
  CFRunLoopRef owner = timer->runLoop.load();
  if (owner && owner != rl) {
    // A timer moves to another run loop only once no mode of its own holds it.
    std::lock_guard<std::mutex> lock(owner->mutex);
    for (const auto& [name, list] : owner->timers)
      if (list.Contains(timer)) return;
  }
  // Succeeds when the timer has no run loop yet, already belongs to this one, or may move here. On
  // failure `owner` receives the current value, and adding goes on only if another thread has set
  // this same run loop.
  if (!timer->runLoop.compare_exchange_strong(owner, rl) && owner != rl) return;
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    for (const std::string& name : rl->Expand(ModeName(mode))) {
      // Only a mode that did not hold the timer yet takes a reference. With the three initial
      // common modes, a first add for the common modes takes three, and a repeated one takes none.
      if (rl->timers[name].Add(timer)) CFRetain(timer);
    }
    rl->woken = true;
  }
  rl->wake.notify_all();
}

// The timer stays valid and can be added again. No wake-up is needed: a loop asleep until this
// timer's date finds nothing due then and waits on.
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode) {
  if (!rl || !timer || !mode || timer->runLoop.load() != rl) return;
  int released = 0;
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    for (const std::string& name : rl->Expand(ModeName(mode))) {
      auto list = rl->timers.find(name);
      if (list != rl->timers.end() && list->second.Remove(timer)) ++released;
    }
  }
  ReleaseTimer(timer, released);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode) {
  if (!rl || !timer || !mode) return false;
  std::lock_guard<std::mutex> lock(rl->mutex);
  // For the common modes the timer must be in each of them; one added only to the default mode
  // gives false.
  for (const std::string& name : rl->Expand(ModeName(mode))) {
    auto list = rl->timers.find(name);
    if (list == rl->timers.end() || !list->second.Contains(timer)) return false;
  }
  return true;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  if (!timer) return;
  // Cleared before the timer is taken out, so that an add that begins after this point is refused.
  // A second call finds nothing to remove and releases nothing.
  timer->valid = false;
  CFRunLoopRef rl = timer->runLoop.load();
  if (!rl) return;
  int released = 0;
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    released = rl->RemoveEverywhere(timer);
  }
  ReleaseTimer(timer, released);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  return timer && timer->valid;
}

Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer) {
  return timer && timer->interval > 0;
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
  return timer ? timer->interval : 0;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
  if (!timer) return 0;
  CFRunLoopRef rl = timer->runLoop.load();
  // Before a timer is first added no run loop's mutex guards its date, so it is read directly.
  if (!rl) return timer->fireDate;
  std::lock_guard<std::mutex> lock(rl->mutex);
  return timer->fireDate;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
  if (!timer) return;
  CFRunLoopRef rl = timer->runLoop.load();
  if (!rl) {
    timer->fireDate = fireDate;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(rl->mutex);
    timer->fireDate = fireDate;
    // A loop may be asleep until the old date, so it has to wake and work out its wait again.
    rl->woken = true;
  }
  rl->wake.notify_all();
}
}
