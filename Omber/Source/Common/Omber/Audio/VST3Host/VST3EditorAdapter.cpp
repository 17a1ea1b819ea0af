/*
 * Attaches a plug-in's view to a window and serves as its frame, so that size requests, timers and
 * descriptor callbacks from the plug-in reach the host's main run loop. Sizes from the view pass a
 * range check before they are stored, and a change raises the size event. Registrations sit in two
 * lists that own a reference on their handler, while the run loop callouts get the bare handler
 * pointer, so a source is invalidated before its handler is released. Disconnect ends it all in a
 * fixed order, after which opening and registering are refused.
 */
#include <Omber/Audio/VST3Host/VST3EditorAdapter.h>

#include <Platform/AppKit/NSView.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace Omber::Audio::VST3Host {

using namespace Steinberg;

namespace {

// What a plug-in asks of its view's size is taken only within this range.
constexpr int32 kMaxEditorSide = 16384;

template <class I, class O>
bool Answer(const TUID iid, void** obj, O* object) {
  if (!IidEqual(iid, I::iid.data())) return false;
  object->addRef();
  *obj = static_cast<I*>(object);
  return true;
}

// First fires one full interval from now, then repeats. The context has no retain callback, so
// info must outlive the timer. The caller owns the returned reference and gives it back through
// RemoveMainTimer.
CFRunLoopTimerRef AddMainTimer(CFTimeInterval interval, CFRunLoopTimerCallBack callout, void* info) {
  CFRunLoopTimerContext context = {0, info, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0, callout, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
  return timer;
}

void RemoveMainTimer(CFRunLoopTimerRef timer) {
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

}  // namespace

bool CVST3EditorAdapter::IsPlugViewCompatible(IPlugView* view) {
  return view && view->isPlatformTypeSupported(kPlatformType) == kResultOk;
}

CVST3EditorAdapter::CVST3EditorAdapter(IPlugView* view) : view_(view) {
  if (view_) {
    view_->addRef();
    view_->setFrame(this);
  }
}

CVST3EditorAdapter::~CVST3EditorAdapter() {
  Disconnect();
}

tresult CVST3EditorAdapter::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (Answer<IPlugFrame>(iid, obj, this) || Answer<IRunLoop>(iid, obj, this)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

bool CVST3EditorAdapter::isTypeOf(const char* name, bool askBaseClass) const {
  if (name && std::strcmp(name, "CVST3EditorAdapter") == 0) return true;
  return askBaseClass && FObject::isTypeOf(name, askBaseClass);
}

// An unchanged size raises no event, so closing an already closed editor stays silent.
void CVST3EditorAdapter::StoreSize(Core::C2DSize size) {
  if (size.GetWidth() == size_.GetWidth() && size.GetHeight() == size_.GetHeight()) return;
  size_ = size;
  sizeChanged_.Notify();
}

void CVST3EditorAdapter::UpdateSize(const ViewRect& rect) {
  // Widened before subtracting: right 2147483647 with left -1 would overflow 32 bits, but here
  // gives 2147483648 and is rejected.
  const int64 width = int64{rect.right} - rect.left;
  const int64 height = int64{rect.bottom} - rect.top;
  if (width < 1 || width > kMaxEditorSide || height < 1 || height > kMaxEditorSide) return;
  StoreSize({static_cast<int>(width), static_cast<int>(height)});
}

bool CVST3EditorAdapter::Open(void* parent) {
  if (!IsPlugViewCompatible(view_)) return false;
  Close();
  // Without a native window to live in (off-screen, no display) the view is
  // not attached: nothing of the plug-in's editor runs.
  const unsigned long window = pf::appkit::GetEmbedWindowID(static_cast<objc_object*>(parent));
  if (window == 0) return false;
  parent_ = parent;
  ViewRect rect = {};
  if (view_->getSize(&rect) == kResultOk) UpdateSize(rect);
  std::unique_ptr<PluginHost::CCrashJournalEntry> entry;
  if (journal_) entry = std::make_unique<PluginHost::CCrashJournalEntry>(*journal_);
  const bool attached = view_->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)),
                                        kPlatformType) == kResultOk;
  // Ends the journal entry here so that it covers the attached call alone, not the size query
  // below.
  entry.reset();
  // Asked again because the size may differ once attached. Cleared first, so a view that leaves
  // the rectangle untouched yields 0 by 0, which UpdateSize ignores.
  rect = {};
  if (view_->getSize(&rect) == kResultOk) UpdateSize(rect);
  return attached;
}

void CVST3EditorAdapter::Close() {
  if (parent_ && view_) {
    view_->removed();
    parent_ = nullptr;
  }
  StoreSize({0, 0});
}

void CVST3EditorAdapter::OnIdle() {
  if (idleWork_) idleWork_();
}

void CVST3EditorAdapter::Disconnect() {
  idleWork_ = nullptr;
  if (!view_) return;
  // Close comes first because it needs view_ to call removed, and the plug-in can still unregister
  // its handlers during that call. DropHandlers then takes what is left, and the frame is unset
  // while the view is still referenced.
  Close();
  DropHandlers();
  view_->setFrame(nullptr);
  view_->release();
  view_ = nullptr;
}

tresult CVST3EditorAdapter::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!newSize || !view || view != view_) return kInvalidArgument;
  UpdateSize(*newSize);
  return kResultOk;
}

// ---- IRunLoop ----------------------------------------------------------------------

void CVST3EditorAdapter::OnMainThread(std::function<void()> work) {
  // The adapter lives until the work has run.
  addRef();
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), nullptr, [this, work = std::move(work)] {
    work();
    // This may be the last reference, so nothing may touch the adapter after it.
    release();
  });
}

tresult CVST3EditorAdapter::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
  if (!pf::cf::IsMainThread()) return kResultFalse;
  // The view_ test refuses registrations after Disconnect, when DropHandlers has already run.
  if (!handler || fd < 0 || !view_) return kInvalidArgument;
  // The descriptor's callout gets the handler; the handler lives while the
  // descriptor is valid (it is invalidated before the handler is released).
  CFFileDescriptorContext context = {0, handler, nullptr, nullptr, nullptr};
  // The false argument leaves the descriptor open on invalidation: closing it stays with the
  // plug-in.
  CFFileDescriptorRef watch = CFFileDescriptorCreate(nullptr, fd, false, &OnDescriptorReady, &context);
  if (!watch) return kInvalidArgument;
  handler->addRef();
  eventHandlers_.push_back({handler, fd, watch});
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, watch, 0);
  CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);
  // The run loop retains the source, so only the watch is kept for later removal.
  CFRelease(source);
  // Callbacks of a CFFileDescriptor are one-shot: this arms the first, and OnDescriptorReady arms
  // each next one.
  CFFileDescriptorEnableCallBacks(watch, kCFFileDescriptorReadCallBack);
  return kResultOk;
}

tresult CVST3EditorAdapter::unregisterEventHandler(IEventHandler* handler) {
  if (!pf::cf::IsMainThread()) {
    if (!handler) return kInvalidArgument;
    // Keeps the pointer valid until the queued work has run, even if the plug-in drops its own
    // reference meanwhile. The result is kResultOk even for a handler that was not registered.
    handler->addRef();
    OnMainThread([this, handler] {
      RemoveEventHandler(handler);
      handler->release();
    });
    return kResultOk;
  }
  return RemoveEventHandler(handler) ? kResultOk : kInvalidArgument;
}

// A handler registered for descriptors 5 and 7 loses both in one call.
bool CVST3EditorAdapter::RemoveEventHandler(IEventHandler* handler) {
  bool found = false;
  for (auto it = eventHandlers_.begin(); it != eventHandlers_.end();) {
    if (it->handler != handler) {
      ++it;
      continue;
    }
    found = true;
    // Copied because erase destroys the element while its watch and handler are still needed.
    const EventHandler gone = *it;
    it = eventHandlers_.erase(it);
    CFFileDescriptorInvalidate(gone.watch);
    CFRelease(gone.watch);
    gone.handler->release();
  }
  return found;
}

tresult CVST3EditorAdapter::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
  if (!pf::cf::IsMainThread()) return kResultFalse;
  if (!handler || milliseconds == 0 || !view_) return kInvalidArgument;
  handler->addRef();
  timers_.push_back({handler, nullptr});
  // Milliseconds become seconds, capped at one hour: 16 gives 0.016, and 7200000 gives 3600.
  timers_.back().timer =
      AddMainTimer(static_cast<CFTimeInterval>(std::min<TimerInterval>(milliseconds, 3600000)) / 1000.0,
                   &CVST3EditorAdapter::OnTimer, handler);
  return kResultOk;
}

tresult CVST3EditorAdapter::unregisterTimer(ITimerHandler* handler) {
  if (!pf::cf::IsMainThread()) {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    OnMainThread([this, handler] {
      RemoveTimer(handler);
      handler->release();
    });
    return kResultOk;
  }
  return RemoveTimer(handler) ? kResultOk : kInvalidArgument;
}

bool CVST3EditorAdapter::RemoveTimer(ITimerHandler* handler) {
  bool found = false;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->handler != handler) {
      ++it;
      continue;
    }
    found = true;
    RemoveMainTimer(it->timer);
    it->handler->release();
    it = timers_.erase(it);
  }
  return found;
}

// Takes the front entry until the list is empty instead of iterating, since one removal can erase
// several entries. Each pass removes at least the front one, so the loops end.
void CVST3EditorAdapter::DropHandlers() {
  while (!eventHandlers_.empty()) RemoveEventHandler(eventHandlers_.front().handler);
  while (!timers_.empty()) RemoveTimer(timers_.front().handler);
}

void CVST3EditorAdapter::OnTimer(CFRunLoopTimerRef, void* info) {
  // The timer is invalidated before its handler is released: the handler lives.
  auto* handler = static_cast<ITimerHandler*>(info);
  // The handler may unregister itself inside onTimer, which drops the list's reference; this one
  // keeps it alive until the call returns.
  handler->addRef();
  handler->onTimer();
  handler->release();
}

void CVST3EditorAdapter::OnDescriptorReady(CFFileDescriptorRef watch, CFOptionFlags, void* info) {
  // The handler may unregister itself (or close the view) while it runs.
  auto* handler = static_cast<IEventHandler*>(info);
  handler->addRef();
  handler->onFDIsSet(CFFileDescriptorGetNativeDescriptor(watch));
  // Rearms the one-shot callback, unless the handler's own unregistration has invalidated the
  // watch.
  if (CFFileDescriptorIsValid(watch)) CFFileDescriptorEnableCallBacks(watch, kCFFileDescriptorReadCallBack);
  handler->release();
}

}  // namespace Omber::Audio::VST3Host
