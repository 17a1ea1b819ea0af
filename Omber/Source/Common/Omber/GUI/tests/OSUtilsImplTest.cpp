/*
 * Drives the message-box, cursor and window helpers of OSUtilsImpl on the null backend and reads
 * the results back from recorded alerts or through Cocoa messages. A box test queues an answer,
 * calls DisplayMessageBox, which runs modally on the calling thread, and then looks at the alert
 * that was recorded. Where no answer is queued, a command posted to a thread invoker acts from
 * inside the modal run, with time moved by hand. The answer script and the alert record are shared
 * by the whole process, so the fixture empties both before each test. The window test works on
 * bare Cocoa windows and needs no fixture.
 */
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXThreadInvoker.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/tests/support/ManualClock.h>

#include <gtest/gtest.h>

#include <string>

namespace Omber::GUI::Private {
namespace {

using pf::appkit::null::QueueAlertAnswer;
using pf::appkit::null::ShownAlerts;

class OSUtilsImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::appkit::null::ClearAlertScript();
    pf::appkit::null::ClearShownAlerts();
  }
};

TEST_F(OSUtilsImplTest, CustomBoxShowsAtMostFourButtonsAndAnswersTheIndexPressed) {
  OSUtils::CustomMessageBox box;
  box.text = "Save the changes?";
  box.title = "Closing";
  const char* titles[] = {"Yes", "No", "Later", "Cancel"};
  for (int i = 0; i < 4; ++i) box.buttons[i] = titles[i];
  // Claims more buttons than the four titles set above; the box has to stop at four whatever the
  // count says.
  box.buttonsCount = 6;
  box.style = 2;
  // Answers are zero-based button indexes, so 2 presses "Later" and DisplayMessageBox has to
  // return the same 2.
  QueueAlertAnswer(2);
  EXPECT_EQ(OSUtilsImpl::DisplayMessageBox(box), 2);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  const pf::appkit::AlertInfo& shown = ShownAlerts().back();
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Yes", "No", "Later", "Cancel"}));
  // The box's title lands in the alert's message text and the box's text in its informative text;
  // swapping the two would still show a box, so both are checked.
  EXPECT_EQ(shown.messageText, "Closing");
  EXPECT_EQ(shown.informativeText, "Save the changes?");
  EXPECT_EQ(shown.style, NSAlertStyleCritical);

  // Without buttons of its own the system's default button answers 0; null
  // texts show empty.
  OSUtils::CustomMessageBox plain;
  QueueAlertAnswer(0);
  EXPECT_EQ(OSUtilsImpl::DisplayMessageBox(plain), 0);
  EXPECT_TRUE(ShownAlerts().back().buttons.empty());
  EXPECT_EQ(ShownAlerts().back().messageText, "");
  // A box whose style is left alone shows as informational, while style 2 above became critical.
  EXPECT_EQ(ShownAlerts().back().style, NSAlertStyleInformational);
}

TEST_F(OSUtilsImplTest, UnansweredBoxClosesItselfAfterItsTimeOutWhileTimersAndInvokersRun) {
  // On the manual clock: a post of the main thread's invoker, run inside the
  // box's modal run, moves the clock by 1.9 s; a probe timer due at 1.85 s
  // then finds the box still open and moves the clock past the time-out.
  pf::testing::CManualClock clock;
  COSXThreadInvoker invoker(nullptr);
  // Binding to the calling thread makes the post wait in this thread's run loop until the box's
  // modal run serves it; an unbound invoker would refuse it.
  invoker.SetThread(objc::Send<id>(objc_getClass("NSThread"), sel_registerName("currentThread")));
  class CAdvance : public Core::ICommand {
   public:
    void Execute() override {
      pf::testing::CManualClock::Advance(1.9);
      ran = true;
    }
    bool ran = false;
  } advance;
  // The command lives on the stack, so it is posted as not owned and the invoker must not delete
  // it.
  ASSERT_TRUE(invoker.InvokeLater(advance, Core::kNotOwned));
  bool openAtProbe = false;
  // The timer gets the bare address of the flag with no retain or release callbacks, so the flag
  // has to outlive the timer.
  CFRunLoopTimerContext context = {0, &openAtProbe, nullptr, nullptr, nullptr};
  // Times on the manual clock: the post jumps to 1.9 s, which makes this timer (1.85 s) due but
  // not the time-out (2 s). The probe then adds 0.2 s, and at 2.1 s the box has to close.
  CFRunLoopTimerRef probe = CFRunLoopTimerCreate(
      nullptr, CFAbsoluteTimeGetCurrent() + 1.85, 0, 0, 0,
      [](CFRunLoopTimerRef, void* info) {
        // A modal window still set on the application means the box has not been closed yet.
        id app = objc::Send<id>(objc_getClass("NSApplication"), sel_registerName("sharedApplication"));
        *static_cast<bool*>(info) = objc::Send<id>(app, sel_registerName("modalWindow")) != nullptr;
        pf::testing::CManualClock::Advance(0.2);
      },
      &context);
  // Added for the modal panel mode alone, so the probe can fire only while a modal run is in
  // progress.
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), probe, NSModalPanelRunLoopMode);

  OSUtils::CustomMessageBox box;
  const char* ok = "OK";
  box.buttons[0] = ok;
  box.buttonsCount = 1;
  box.timeOut = 2;
  QueueAlertAnswer(pf::appkit::null::kNoAnswer);
  // -1 tells a box that timed out from one whose first button, index 0, was pressed.
  EXPECT_EQ(OSUtilsImpl::DisplayMessageBox(box), -1);
  EXPECT_TRUE(advance.ran);
  EXPECT_TRUE(openAtProbe);
  CFRelease(probe);
  // `advance` is declared after the invoker and so destroyed before it; flushing here leaves the
  // invoker no pointer to a dead command.
  invoker.StopAndFlush();
}

TEST_F(OSUtilsImplTest, TimeOutOfZeroNeverClosesTheBox) {
  pf::testing::CManualClock clock;
  class CAnswerLater : public Core::ICommand {
   public:
    void Execute() override {
      // An hour passes inside the modal run, and the box, whose timeOut is left at its default,
      // must still be open to take the answer below.
      pf::testing::CManualClock::Advance(3600);
      id app = objc::Send<id>(objc_getClass("NSApplication"), sel_registerName("sharedApplication"));
      // Cocoa numbers the buttons upwards from NSAlertFirstButtonReturn; one more is the second
      // button, "B", which comes back as index 1.
      objc::Send<void, NSModalResponse>(app, sel_registerName("stopModalWithCode:"),
                                        NSAlertFirstButtonReturn + 1);
    }
  } answer;
  COSXThreadInvoker invoker(nullptr);
  invoker.SetThread(objc::Send<id>(objc_getClass("NSThread"), sel_registerName("currentThread")));
  ASSERT_TRUE(invoker.InvokeLater(answer, Core::kNotOwned));
  OSUtils::CustomMessageBox box;
  const char* titles[] = {"A", "B"};
  box.buttons[0] = titles[0];
  box.buttons[1] = titles[1];
  box.buttonsCount = 2;
  QueueAlertAnswer(pf::appkit::null::kNoAnswer);
  EXPECT_EQ(OSUtilsImpl::DisplayMessageBox(box), 1);
  invoker.StopAndFlush();
}

TEST_F(OSUtilsImplTest, SystemCursorsMapToTheirCocoaCursors) {
  // Kinds 99 and -1 lie outside the other values tried and, like 3, fall back to the arrow instead
  // of giving null.
  struct Case {
    int kind;
    const char* cursor;
  } cases[] = {{0, "arrowCursor"},           {1, "pointingHandCursor"}, {3, "arrowCursor"},
               {6, "resizeLeftRightCursor"}, {7, "resizeUpDownCursor"}, {10, "operationNotAllowedCursor"},
               {12, "IBeamCursor"},          {13, "openHandCursor"},    {99, "arrowCursor"},
               {-1, "arrowCursor"}};
  for (const Case& c : cases) {
    objc_object* cursor = OSUtilsImpl::LoadSystemCursor(static_cast<Cursors::ESystemCursor>(c.kind));
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(objc::Send<const char*>(cursor, sel_registerName("pfName")), c.cursor) << c.kind;
    // The test gives up the cursor itself, as LoadSystemCursor hands its caller a reference.
    objc::Send<void>(cursor, sel_registerName("release"));
  }
}

}  // namespace
}  // namespace Omber::GUI::Private

namespace Omber::GUI::Private {
namespace {

// Style mask 0 is a borderless window, so the frame equals the content rectangle and the tests can
// compare frames with the numbers given here.
id NewWindow(double x, double y, double width, double height) {
  return objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      objc::Send<id>(objc_getClass("NSWindow"), sel_registerName("alloc")),
      sel_registerName("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(x, y, width, height), 0, 2,
      NO);
}

TEST(OSUtilsImplWindowTest, ResizingKeepsTheTopEdgeAndOwnershipCarriesTheLevel) {
  id window = NewWindow(40, 100, 400, 300);
  // Cocoa's origin is the bottom-left corner with y going up. The top is at 100 + 300, so a height
  // of 200 needs the origin at 200 to keep it there.
  OSUtilsImpl::SetWindowSize(window, Core::C2DSize(500, 200));
  const NSRect frame = objc::Send<NSRect>(window, sel_registerName("frame"));
  EXPECT_EQ(frame.origin.y, 200);  // raised by 100: the top edge stays at 399
  EXPECT_EQ(frame.origin.x, 40);
  EXPECT_EQ(OSUtilsImpl::GetWindowSize(window), Core::C2DSize(500, 200));

  OSUtilsImpl::SetWindowTitle(window, "Editor");
  std::string title;
  OSUtilsImpl::GetWindowTitle(window, title);
  EXPECT_EQ(title, "Editor");
  OSUtilsImpl::ShowWindow(window, true);
  EXPECT_TRUE(OSUtilsImpl::IsWindowVisible(window));

  id owner = NewWindow(0, 0, 100, 100);
  // The level is set before the window gets its owner, so the 3 read from the window below can
  // only have come through SetWindowOwner.
  objc::Send<void, NSInteger>(owner, sel_registerName("setLevel:"), 3);
  OSUtilsImpl::SetWindowOwner(window, owner);
  EXPECT_EQ(objc::Send<id>(window, sel_registerName("parentWindow")), owner);
  EXPECT_EQ(objc::Send<NSInteger>(window, sel_registerName("level")), 3);
  // A null owner detaches the window, which also leaves the two windows independent before they
  // are destroyed.
  OSUtilsImpl::SetWindowOwner(window, nullptr);
  EXPECT_EQ(objc::Send<id>(window, sel_registerName("parentWindow")), nullptr);

  // Null and foreign objects are ignored.
  OSUtilsImpl::SetWindowSize(nullptr, Core::C2DSize(1, 1));
  // A content view is a valid Cocoa object but no window, so its size is answered as 0 x 0.
  EXPECT_EQ(OSUtilsImpl::GetWindowSize(objc::Send<id>(window, sel_registerName("contentView"))),
            Core::C2DSize(0, 0));
  OSUtilsImpl::DestroyWindow(window);  // released when closed
  OSUtilsImpl::DestroyWindow(owner);
}

}  // namespace
}  // namespace Omber::GUI::Private
