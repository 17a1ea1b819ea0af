// The VST3 editor adapter as a plug-in's view sees it, with a view of our own
// on the null backend (the embedded window is a made-up id): attach and
// removal order, size requests, and the frame's run loop.

#include <Omber/Audio/VST3Host/VST3EditorAdapter.h>
#include <Omber/Core/Command.h>

#include <Platform/AppKit/NSView.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::Audio::VST3Host {
namespace {

using namespace Steinberg;

// A view that logs its calls, answers getSize with `rect` and keeps its frame.
class CTestView : public IPlugView {
 public:
  tresult queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  // The count is only recorded: the view is a fixture member, so reaching 0 deletes nothing. It
  // starts at 1 for the test's own reference, and anything above that is held by the adapter.
  uint32 addRef() override { return ++refs; }
  uint32 release() override { return --refs; }
  tresult isPlatformTypeSupported(FIDString type) override {
    return std::strcmp(type, "X11EmbedWindowID") == 0 ? kResultOk : kResultFalse;
  }
  tresult attached(void* p, FIDString type) override {
    log.push_back(std::string("attached ") + type);
    parent = p;
    return kResultOk;
  }
  tresult removed() override {
    log.push_back("removed");
    return kResultOk;
  }
  tresult onWheel(float) override { return kResultOk; }
  tresult onKeyDown(char16, int16, int16) override { return kResultOk; }
  tresult onKeyUp(char16, int16, int16) override { return kResultOk; }
  tresult getSize(ViewRect* size) override {
    *size = rect;
    return kResultOk;
  }
  tresult onSize(ViewRect*) override {
    log.push_back("onSize");
    return kResultOk;
  }
  tresult onFocus(TBool) override { return kResultOk; }
  // The frame is stored before the optional request, so it is already set if the adapter calls
  // back. A null frame, as passed on disconnecting, makes no request.
  tresult setFrame(IPlugFrame* f) override {
    frame = f;
    if (f && requestInSetFrame) f->resizeView(this, &rect);
    return kResultOk;
  }
  tresult canResize() override { return kResultTrue; }
  tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

  int refs = 1;
  std::vector<std::string> log;
  ViewRect rect = {0, 0, 320, 240};
  bool requestInSetFrame = false;
  void* parent = nullptr;
  IPlugFrame* frame = nullptr;
};

// Records the editor's size at the moment its size-changed event fires. The destructor removes the
// listener through the editor reference, so the log must be destroyed before the editor.
class CSizeLog : public Core::ICommand {
 public:
  explicit CSizeLog(Plugin::IPluginEditor& editor) : editor_(editor) {
    editor.GetSizeChangedEvent().AddListener(*this);
  }
  ~CSizeLog() override { editor_.GetSizeChangedEvent().RemoveListener(*this); }
  void Execute() override { sizes.push_back({editor_.GetSize().GetWidth(), editor_.GetSize().GetHeight()}); }
  std::vector<std::pair<int, int>> sizes;

 private:
  Plugin::IPluginEditor& editor_;
};

class VST3EditorAdapterTest : public ::testing::Test {
 protected:
  // The view is created through the Objective-C runtime with alloc and init, which leaves one
  // owned reference for TearDown to release.
  void SetUp() override {
    nsView_ = objc::Send<id>(objc::Send<id>(pf::appkit::ViewClass(), sel_registerName("alloc")),
                             sel_registerName("init"));
  }
  void TearDown() override { objc::Send<void>(nsView_, sel_registerName("release")); }
  CTestView view_;
  id nsView_ = nullptr;
};

TEST_F(VST3EditorAdapterTest, AttachesToTheEmbeddedWindowAndFollowsTheViewsSizeRequests) {
  // Makes the view ask for its size from inside setFrame, which the adapter calls while it is
  // being constructed, well before Open.
  view_.requestInSetFrame = true;
  auto* adapter = new CVST3EditorAdapter(&view_);
  EXPECT_EQ(view_.refs, 2);
  EXPECT_EQ(view_.frame, static_cast<IPlugFrame*>(adapter));
  EXPECT_EQ(adapter->GetSize().GetWidth(), 320) << "a request before Open counts";
  auto log = std::make_unique<CSizeLog>(*adapter);

  ASSERT_TRUE(adapter->Open(nsView_));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(view_.parent), pf::appkit::GetEmbedWindowID(nsView_));
  // Opening again without a Close must detach the view before attaching it anew, hence the
  // "removed" between the two attachments in the log.
  ASSERT_TRUE(adapter->Open(nsView_));
  EXPECT_EQ(view_.log,
            (std::vector<std::string>{"attached X11EmbedWindowID", "removed", "attached X11EmbedWindowID"}));

  CTestView other;
  ViewRect big = {0, 0, 600, 400};
  struct Case {
    IPlugView* view;
    ViewRect* rect;
    tresult result;
  } cases[] = {{&view_, &big, kResultOk},
               {&view_, &big, kResultOk},
               {&other, &big, kInvalidArgument},
               {&view_, nullptr, kInvalidArgument}};
  // The first request changes the size to 600 by 400. Its repetition is also answered with
  // kResultOk but adds no second entry to the size log. A foreign view and a null rectangle are
  // refused.
  for (const Case& c : cases) EXPECT_EQ(view_.frame->resizeView(c.view, c.rect), c.result);
  // The widths are 0, 16385 and 5 - 10 = -5, the first with a height of 70000. These requests are
  // answered with kResultOk, yet none of them announces a size change, as the log below shows.
  for (ViewRect rect : {ViewRect{0, 0, 0, 70000}, ViewRect{0, 0, 16385, 10}, ViewRect{10, 0, 5, 10}})
    EXPECT_EQ(view_.frame->resizeView(&view_, &rect), kResultOk);
  // Each Open closes first (0 by 0), then takes the view's size.
  EXPECT_EQ(log->sizes,
            (std::vector<std::pair<int, int>>{{0, 0}, {320, 240}, {0, 0}, {320, 240}, {600, 400}}));
  // The view asked for the new size itself, so it is not told about it again through onSize.
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "onSize"), 0);

  adapter->Close();
  adapter->Close();
  EXPECT_EQ(log->sizes.back(), (std::pair<int, int>{0, 0}));
  // One removal comes from the second Open and one from the first Close.
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "removed"), 2)
      << "closing a closed view sends nothing";

  // The log goes first because its destructor still uses the adapter. Disconnect then gives back
  // the view's reference and clears its frame, while the adapter object itself lives on until
  // release and refuses to open.
  log.reset();
  adapter->Disconnect();
  EXPECT_EQ(view_.refs, 1);
  EXPECT_EQ(view_.frame, nullptr);
  EXPECT_FALSE(adapter->Open(nsView_));
  adapter->release();
}

TEST_F(VST3EditorAdapterTest, TheFramesRunLoopRunsTimersAndEventHandlersOnTheMainThread) {
  auto* adapter = new CVST3EditorAdapter(&view_);
  void* obj = nullptr;
  ASSERT_EQ(view_.frame->queryInterface(IRunLoop::iid.data(), &obj), kResultOk);
  auto* runLoop = static_cast<IRunLoop*>(obj);
  ASSERT_EQ(view_.frame->queryInterface(IPlugFrame::iid.data(), &obj), kResultOk);
  // A successful query hands out a reference. This one is returned at once, while the run loop's
  // is kept until the end of the test.
  static_cast<IPlugFrame*>(obj)->release();

  // One object serves as both timer and event handler, so its single count shows the references of
  // both registrations.
  struct CHandlers : public ITimerHandler, public IEventHandler {
    tresult queryInterface(const TUID, void** o) override {
      *o = nullptr;
      return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    void onTimer() override { timerThreads.push_back(std::this_thread::get_id()); }
    void onFDIsSet(FileDescriptor fd) override {
      char byte = 0;
      // Reading the byte empties the pipe. Left there, it would keep the descriptor readable and
      // the handler could be called again, breaking the expected count of one event.
      EXPECT_EQ(read(fd, &byte, 1), 1);
      eventThreads.push_back(std::this_thread::get_id());
    }
    int refs = 1;
    std::vector<std::thread::id> timerThreads, eventThreads;
  } handlers;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // Taken before the timer is registered, so the time measured from here is never shorter than the
  // timer's age. The upper bound on the ticks relies on this.
  const auto registered = std::chrono::steady_clock::now();
  EXPECT_EQ(runLoop->registerTimer(&handlers, 30), kResultOk);
  EXPECT_EQ(runLoop->registerEventHandler(&handlers, pipeFds[0]), kResultOk);
  EXPECT_EQ(runLoop->registerTimer(nullptr, 30), kInvalidArgument);
  EXPECT_EQ(runLoop->registerEventHandler(&handlers, -1), kInvalidArgument);
  // One reference is the test's own, one belongs to the timer and one to the event handler. The
  // two refused registrations add none.
  EXPECT_EQ(handlers.refs, 3);

  // Written from another thread, handled on this (the main) one.
  std::thread writer([&] { EXPECT_EQ(write(pipeFds[1], "x", 1), 1); });
  // Joined before the loop first runs, so the byte is already waiting in the pipe.
  writer.join();
  // Runs the loop until the timer ticked three times and the event was
  // handled (a safety net of 60 s against a loop that never gets there).
  const auto start = std::chrono::steady_clock::now();
  while ((handlers.timerThreads.size() < 3 || handlers.eventThreads.empty()) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
  // The division drops the remainder: after 95 ms the result is 3, so a fourth tick would be too
  // early.
  const auto periods = (std::chrono::steady_clock::now() - registered) / std::chrono::milliseconds(30);
  EXPECT_GE(handlers.timerThreads.size(), 3u);
  // The timer keeps its interval: at most one tick per 30 ms since it was registered.
  EXPECT_LE(static_cast<long long>(handlers.timerThreads.size()), static_cast<long long>(periods));
  ASSERT_EQ(handlers.eventThreads.size(), 1u);
  for (auto thread : handlers.timerThreads) EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(handlers.eventThreads[0], std::this_thread::get_id());

  EXPECT_EQ(runLoop->unregisterTimer(&handlers), kResultOk);
  EXPECT_EQ(runLoop->unregisterTimer(&handlers), kInvalidArgument);
  const size_t ticks = handlers.timerThreads.size();
  // Runs for 100 ms, more than three 30 ms intervals, so a timer that was still active would show
  // itself.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  EXPECT_EQ(handlers.timerThreads.size(), ticks);
  // Disconnecting drops what the plug-in left registered.
  runLoop->release();
  adapter->Disconnect();
  // The timer's reference went with unregisterTimer, so it is the event handler's that Disconnect
  // returns here.
  EXPECT_EQ(handlers.refs, 1);
  adapter->release();
  // The descriptors are closed after Disconnect, when the run loop no longer watches the reading
  // end.
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// The plug-in calls the run loop from a thread of its own: a registration is
// refused there and changes nothing; an unregistration is taken and done on
// the main thread, after which the handler is never called again.
TEST_F(VST3EditorAdapterTest, TheRunLoopTakesCallsFromAnotherThreadSafely) {
  auto* adapter = new CVST3EditorAdapter(&view_);
  void* obj = nullptr;
  ASSERT_EQ(view_.frame->queryInterface(IRunLoop::iid.data(), &obj), kResultOk);
  auto* runLoop = static_cast<IRunLoop*>(obj);

  struct CTimer : public ITimerHandler {
    tresult queryInterface(const TUID, void** o) override {
      *o = nullptr;
      return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    void onTimer() override { ++ticks; }
    // Atomic because the count may be changed from the calling thread as well as the main one. The
    // ticks are touched on the main thread alone and need no such care.
    std::atomic<int> refs{1};
    int ticks = 0;
  } timer;
  // The main thread waits in join during the call, so the refusal has to come without any help
  // from its run loop.
  std::thread([&] { EXPECT_EQ(runLoop->registerTimer(&timer, 10), kResultFalse); }).join();
  EXPECT_EQ(timer.refs.load(), 1);
  ASSERT_EQ(runLoop->registerTimer(&timer, 10), kResultOk);
  while (timer.ticks == 0) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  std::thread([&] { EXPECT_EQ(runLoop->unregisterTimer(&timer), kResultOk); }).join();
  // The main thread drops the registration at its next turn.
  while (timer.refs.load() != 1) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  // Read only after the reference is gone, since a tick may still arrive before the main thread
  // drops the registration. The 50 ms that follow would hold about five ticks of a live 10 ms
  // timer.
  const int ticks = timer.ticks;
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  EXPECT_EQ(timer.ticks, ticks);
  runLoop->release();
  adapter->Disconnect();
  adapter->release();
}

}  // namespace
}  // namespace Omber::Audio::VST3Host
