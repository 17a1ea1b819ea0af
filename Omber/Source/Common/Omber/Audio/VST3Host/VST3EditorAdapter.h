#pragma once
// CVST3EditorAdapter: a hosted VST3 plug-in's own view inside one of our
// views. On Linux the view is attached to the view's embedded X window
// (pf::appkit::GetEmbedWindowID) as platform type "X11EmbedWindowID".
//
// Towards the plug-in the adapter is the view's frame: resizeView requests
// (from any view of another plug-in or with a null rectangle: refused, 2;
// sizes outside 1 to 16384 pixels a side: ignored) become the adapter's size
// and its size-changed event. The frame also answers IRunLoop: the plug-in's
// timers run from timers of the main run loop, its event handlers when their
// file descriptor is readable (a CFFileDescriptor source of the main run
// loop), all on the main thread and in the common modes.
//
// Lifetime: reference counted (FObject, 1 at start). Disconnect (called
// before the controller is terminated) closes the view, drops the plug-in's
// handlers and releases the view; it is final.
//
// Threads: main thread only, but for the run loop's calls, which a plug-in
// may make from any thread: a registration from another thread is refused
// (kResultFalse, nothing registered); an unregistration from another thread
// is accepted and takes effect on the main thread soon after (until then the
// handler may still be called there; the adapter keeps its reference).

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/EventProvider.h>

#include <Platform/CoreFoundation/CFFileDescriptor.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/SDK/VST3/VST3HostClasses.h>
#include <Platform/SDK/VST3/VST3Interfaces.h>

#include <functional>
#include <memory>
#include <vector>

namespace Omber::Audio::VST3Host {

class CVST3EditorAdapter : public Steinberg::FObject,
                           public Steinberg::IPlugFrame,
                           public Steinberg::IRunLoop,
                           public virtual Plugin::IPluginEditor {
 public:
  // The platform type of the parent handed to attached on Linux.
  static constexpr const char* kPlatformType = "X11EmbedWindowID";

  // Whether the view can be attached to our windows.
  static bool IsPlugViewCompatible(Steinberg::IPlugView* view);

  // Takes a reference on the view and becomes its frame.
  explicit CVST3EditorAdapter(Steinberg::IPlugView* view);
  CVST3EditorAdapter(const CVST3EditorAdapter&) = delete;
  CVST3EditorAdapter& operator=(const CVST3EditorAdapter&) = delete;

  Core::C2DSize GetSize() const override { return size_; }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged_; }
  // `parent` is the NSView to attach to; false without a view, for a view that
  // does not take X windows, when the view has no embedded window (off-screen:
  // the view is then not attached), or when attached fails (removed is still called
  // on the next Close).
  bool Open(void* parent) override;
  void Close() override;
  void SetContentScaleFactor(double) override {}
  // Runs the idle work, when one is set.
  void OnIdle() override;
  // Work for every idle tick of the window (main thread); Disconnect drops it.
  void SetIdleWork(std::function<void()> work) { idleWork_ = std::move(work); }
  void Disconnect();
  // The crash journal's record of the plug-in: attached runs under it
  // (operation "editor"). Without one, opening is not journalled.
  void SetJournalRecord(const PluginHost::CrashRecord& record) {
    journal_ = std::make_unique<PluginHost::CrashRecord>(record);
  }

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override { return FObject::addRef(); }
  Steinberg::uint32 release() override { return FObject::release(); }
  const char* isA() const override { return "CVST3EditorAdapter"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override;

  Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

  Steinberg::tresult registerEventHandler(Steinberg::IEventHandler* handler,
                                          Steinberg::FileDescriptor fd) override;
  Steinberg::tresult unregisterEventHandler(Steinberg::IEventHandler* handler) override;
  Steinberg::tresult registerTimer(Steinberg::ITimerHandler* handler,
                                   Steinberg::TimerInterval milliseconds) override;
  Steinberg::tresult unregisterTimer(Steinberg::ITimerHandler* handler) override;

 protected:
  ~CVST3EditorAdapter() override;

 private:
  struct EventHandler {
    Steinberg::IEventHandler* handler;  // one reference
    Steinberg::FileDescriptor fd;
    CFFileDescriptorRef watch;  // one reference; its source is in the main run loop
  };
  struct Timer {
    Steinberg::ITimerHandler* handler;  // one reference
    CFRunLoopTimerRef timer;
  };

  void UpdateSize(const Steinberg::ViewRect& rect);
  void StoreSize(Core::C2DSize size);
  void DropHandlers();
  // Main thread: drop every registration of the handler; false when none.
  bool RemoveEventHandler(Steinberg::IEventHandler* handler);
  bool RemoveTimer(Steinberg::ITimerHandler* handler);
  // Runs `work` on the main thread's run loop, keeping the adapter alive.
  void OnMainThread(std::function<void()> work);
  static void OnTimer(CFRunLoopTimerRef timer, void* info);
  static void OnDescriptorReady(CFFileDescriptorRef watch, CFOptionFlags types, void* info);

  Steinberg::IPlugView* view_ = nullptr;
  std::function<void()> idleWork_;
  Core::CEventProvider sizeChanged_;
  Core::C2DSize size_{0, 0};
  void* parent_ = nullptr;
  std::vector<EventHandler> eventHandlers_;
  std::vector<Timer> timers_;
  std::unique_ptr<PluginHost::CrashRecord> journal_;
};

}  // namespace Omber::Audio::VST3Host
