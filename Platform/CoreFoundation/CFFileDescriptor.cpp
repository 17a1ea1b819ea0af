/*
 * Watches file descriptors for reading and writing and has a run loop call their callouts.
 * Enabling callbacks and adding the source to a mode both change the descriptor's state under the
 * watcher's mutex and then call Watcher::Update, which decides whether it is watched. The watcher
 * thread polls a snapshot of the watched list, switches off the callback types that fired and
 * posts the callout to the run loop. References to be dropped are collected under the mutex and
 * released after it is unlocked, as a last release runs a destructor.
 */
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFFileDescriptor.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct __CFFileDescriptor : pf::cf::Object {
  __CFFileDescriptor() : Object(pf::cf::kFileDescriptorTypeID) {}
  ~__CFFileDescriptor() override;

  CFFileDescriptorNativeDescriptor fd = -1;
  bool closeOnInvalidate = false;
  CFFileDescriptorCallBack callout = nullptr;
  CFFileDescriptorContext context{};
  std::atomic<bool> valid{true};
  CFRunLoopSourceRef source = nullptr;  // not retained: the source retains the descriptor
  // Guarded by the watcher's mutex.
  CFOptionFlags enabled = 0;
  // Set with the first mode and cleared with the last; no reference is taken on the run loop.
  CFRunLoopRef runLoop = nullptr;
  std::set<std::string> modes;
};

struct __CFRunLoopSource : pf::cf::Object {
  __CFRunLoopSource() : Object(pf::cf::kRunLoopSourceTypeID) {}
  ~__CFRunLoopSource() override {
    if (descriptor) {
      descriptor->source = nullptr;
      CFRelease(descriptor);
    }
  }
  CFFileDescriptorRef descriptor = nullptr;  // one reference
  std::atomic<bool> valid{true};
};

namespace {

// Modes are kept as text so that two mode strings with the same characters count as one mode,
// whichever objects they are.
std::string ModeName(CFStringRef mode) {
  const char* text = mode ? CFStringGetCStringPtr(mode, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// The watcher: every descriptor that is valid, has a callback enabled and a
// source in some mode, with one reference each, and the thread that waits on
// them. Never destroyed: the thread may still wait while the process exits.
struct Watcher {
  std::mutex mutex;
  std::vector<CFFileDescriptorRef> watched;
  int wake = -1;
  pid_t threadOf = 0;  // the process that started the thread (a forked child starts its own)

  static Watcher& Get() {
    static Watcher* watcher = new Watcher;
    return *watcher;
  }

  // Brings the descriptor's membership up to date; call with the mutex held.
  // The reference dropped, if any, is returned for release outside the lock.
  CFFileDescriptorRef Update(CFFileDescriptorRef f) {
    const bool wanted = f->valid && f->enabled != 0 && f->runLoop != nullptr && !f->modes.empty();
    auto it = std::find(watched.begin(), watched.end(), f);
    CFFileDescriptorRef dropped = nullptr;
    if (wanted && it == watched.end()) {
      CFRetain(f);
      watched.push_back(f);
      StartThread();
    } else if (!wanted && it != watched.end()) {
      watched.erase(it);
      dropped = f;
    }
    // Also needed when the membership stays the same: enabling writing on a descriptor already
    // watched for reading changes the events, and the thread sits in poll with the old ones until
    // woken.
    Wake();
    return dropped;
  }

  void Wake() {
    if (wake < 0) return;
    const uint64_t one = 1;
    while (write(wake, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
  }

  // Call with the mutex held. A forked child inherits this object but not the thread, and its
  // eventfd is still shared with the parent; it therefore closes its copy and makes a new one, so
  // that its wake-ups do not go to the parent.
  void StartThread() {
    if (threadOf == getpid()) return;
    if (wake >= 0) close(wake);
    wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    threadOf = getpid();
    std::thread([this] { Run(); }).detach();
  }

  // Entry 0 of fds is the wake eventfd, so polled[i] belongs to fds[i + 1]. The mutex is not held
  // during poll, which lets other threads change the watched list meanwhile.
  void Run() {
    std::vector<pollfd> fds;
    std::vector<CFFileDescriptorRef> polled;
    for (;;) {
      fds.clear();
      polled.clear();
      {
        std::lock_guard<std::mutex> lock(mutex);
        fds.push_back({wake, POLLIN, 0});
        for (CFFileDescriptorRef f : watched) {
          CFRetain(f);  // alive while polled, even when dropped meanwhile
          short events = 0;
          if (f->enabled & kCFFileDescriptorReadCallBack) events |= POLLIN;
          if (f->enabled & kCFFileDescriptorWriteCallBack) events |= POLLOUT;
          fds.push_back({f->fd, events, 0});
          polled.push_back(f);
        }
      }
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents & POLLIN) {
        uint64_t count = 0;
        // The first read resets the counter to zero; the next fails because the eventfd is
        // non-blocking, which ends the loop. An undrained counter would make later polls return at
        // once.
        while (read(wake, &count, sizeof(count)) > 0) {
        }
      }
      std::vector<CFFileDescriptorRef> dropped;
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < polled.size(); ++i) {
          CFFileDescriptorRef f = polled[i];
          const short revents = fds[i + 1].revents;
          // The descriptor may have left the watch during the poll. For the same reason ready is
          // masked below with the types enabled now, not those of the snapshot.
          if (revents == 0 || std::find(watched.begin(), watched.end(), f) == watched.end()) continue;
          CFOptionFlags ready = 0;
          if (revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ready |= kCFFileDescriptorReadCallBack;
          if (revents & (POLLOUT | POLLERR | POLLNVAL)) ready |= kCFFileDescriptorWriteCallBack;
          ready &= f->enabled;
          // A descriptor closed under us is no longer watched at all.
          if (revents & POLLNVAL) ready = f->enabled;
          if (ready == 0) continue;
          // A descriptor stays ready until its data is read, so a type left on would fire again at
          // the next poll. With reading and writing both enabled and only POLLIN reported, ready
          // is the read bit, the write bit stays and Update keeps the descriptor watched.
          f->enabled &= ~ready;
          Post(f, ready);
          if (CFFileDescriptorRef gone = Update(f)) dropped.push_back(gone);
        }
      }
      for (CFFileDescriptorRef f : dropped) CFRelease(f);
      for (CFFileDescriptorRef f : polled) CFRelease(f);
    }
  }

  // Hands the callout to the run loop; call with the mutex held.
  static void Post(CFFileDescriptorRef f, CFOptionFlags types) {
    std::vector<CFStringRef> names;
    for (const std::string& mode : f->modes)
      names.push_back(CFStringCreateWithCString(nullptr, mode.c_str(), kCFStringEncodingUTF8));
    CFArrayRef modes = CFArrayCreate(nullptr, reinterpret_cast<const void**>(names.data()),
                                     static_cast<CFIndex>(names.size()), &kCFTypeArrayCallBacks);
    for (CFStringRef name : names) CFRelease(name);
    // This reference keeps the descriptor alive until the posted work has run. The work itself
    // tests valid, so an invalidation in between still suppresses the callout.
    CFRetain(f);
    pf::cf::RunLoopPerform(f->runLoop, modes, [f, types] {
      if (f->valid && f->callout) f->callout(f, types, f->context.info);
      CFRelease(f);
    });
    CFRelease(modes);
  }
};

void Invalidate(CFFileDescriptorRef f) {
  // The exchange lets one caller through, so the native descriptor is closed once and the
  // references are given back once.
  if (!f || !f->valid.exchange(false)) return;
  Watcher& watcher = Watcher::Get();
  CFFileDescriptorRef dropped = nullptr;
  CFRunLoopSourceRef scheduled = nullptr;
  {
    std::lock_guard<std::mutex> lock(watcher.mutex);
    // The reference the source's modes held goes with them.
    if (!f->modes.empty()) scheduled = f->source;
    f->enabled = 0;
    f->runLoop = nullptr;
    f->modes.clear();
    if (f->source) f->source->valid = false;
    dropped = watcher.Update(f);
  }
  // By now the descriptor has left the watched list, so a later snapshot cannot pick up a number
  // the system may reuse. The releases come last because they may destroy f.
  if (f->closeOnInvalidate && f->fd >= 0) close(f->fd);
  CFRelease(dropped);
  CFRelease(scheduled);
}

}  // namespace

__CFFileDescriptor::~__CFFileDescriptor() {
  // When valid is false, Invalidate has taken over the closing; a second close could hit a number
  // already reused elsewhere.
  if (valid && closeOnInvalidate && fd >= 0) close(fd);
}

extern "C" {

CFTypeID CFFileDescriptorGetTypeID(void) {
  return pf::cf::kFileDescriptorTypeID;
}

CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef, CFFileDescriptorNativeDescriptor fd,
                                           Boolean closeOnInvalidate, CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext* context) {
  if (fd < 0) return nullptr;
  auto* f = new __CFFileDescriptor;
  f->fd = fd;
  f->closeOnInvalidate = closeOnInvalidate;
  f->callout = callout;
  if (context) f->context = *context;
  return f;
}

CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef f) {
  return f ? f->fd : -1;
}

void CFFileDescriptorGetContext(CFFileDescriptorRef f, CFFileDescriptorContext* context) {
  if (f && context) *context = f->context;
}

void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes) {
  if (!f || !f->valid) return;
  Watcher& watcher = Watcher::Get();
  CFFileDescriptorRef dropped = nullptr;
  {
    std::lock_guard<std::mutex> lock(watcher.mutex);
    // Other bits are masked out: they would make enabled non-zero and keep the descriptor watched
    // with no event to wait for.
    f->enabled |= callBackTypes & (kCFFileDescriptorReadCallBack | kCFFileDescriptorWriteCallBack);
    dropped = watcher.Update(f);
  }
  CFRelease(dropped);
}

void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes) {
  if (!f) return;
  Watcher& watcher = Watcher::Get();
  CFFileDescriptorRef dropped = nullptr;
  {
    std::lock_guard<std::mutex> lock(watcher.mutex);
    f->enabled &= ~callBackTypes;
    dropped = watcher.Update(f);
  }
  CFRelease(dropped);
}

void CFFileDescriptorInvalidate(CFFileDescriptorRef f) {
  Invalidate(f);
}

Boolean CFFileDescriptorIsValid(CFFileDescriptorRef f) {
  return f && f->valid;
}

CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, CFFileDescriptorRef f, CFIndex) {
  if (!f) return nullptr;
  std::lock_guard<std::mutex> lock(Watcher::Get().mutex);
  if (f->source) {
    CFRetain(f->source);
    return f->source;
  }
  auto* source = new __CFRunLoopSource;
  CFRetain(f);
  source->descriptor = f;
  source->valid = f->valid.load();
  f->source = source;
  return source;
}

CFTypeID CFRunLoopSourceGetTypeID(void) {
  return pf::cf::kRunLoopSourceTypeID;
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  if (!rl || !source || !mode || !source->valid) return;
  CFFileDescriptorRef f = source->descriptor;
  Watcher& watcher = Watcher::Get();
  CFFileDescriptorRef dropped = nullptr;
  {
    std::lock_guard<std::mutex> lock(watcher.mutex);
    if (f->runLoop && f->runLoop != rl) return;
    // One reference stands for all modes together. Adding the source to two modes retains it once;
    // removing the first mode leaves one in the set, and removing the second releases it.
    if (f->modes.empty()) CFRetain(source);
    f->runLoop = rl;
    f->modes.insert(ModeName(mode));
    dropped = watcher.Update(f);
  }
  CFRelease(dropped);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  if (!rl || !source || !mode) return;
  CFFileDescriptorRef f = source->descriptor;
  Watcher& watcher = Watcher::Get();
  CFFileDescriptorRef dropped = nullptr;
  bool releaseSource = false;
  {
    std::lock_guard<std::mutex> lock(watcher.mutex);
    if (f->runLoop != rl || f->modes.erase(ModeName(mode)) == 0) return;
    if (f->modes.empty()) {
      f->runLoop = nullptr;
      releaseSource = true;
    }
    dropped = watcher.Update(f);
  }
  CFRelease(dropped);
  if (releaseSource) CFRelease(source);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  if (!rl || !source || !mode) return false;
  std::lock_guard<std::mutex> lock(Watcher::Get().mutex);
  return source->descriptor->runLoop == rl && source->descriptor->modes.count(ModeName(mode)) > 0;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  if (!source) return;
  source->valid = false;
  // Invalidate gives back the reference the modes held, which may be the last; this one keeps the
  // source alive until the call is over.
  CFRetain(source);
  Invalidate(source->descriptor);
  CFRelease(source);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
  return source && source->valid;
}
}
