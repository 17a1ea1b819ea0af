// The null backend's scripted answers when boxes open inside other boxes'
// modal runs (a box opened by work that the outer box's run serves, as an
// error box raised while another box is up): each answer ends its own box.

#include "AppKitTestSupport.h"

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSSavePanel.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pf::appkit::test;

enum EBox { kAlert, kPanel };

id App() {
  return objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
}

// Runs the box at `depth` of `chain`; the box after it opens from work that
// this box's modal run serves. Each box's answer goes to `results[depth]`.
void RunBox(const std::vector<EBox>& chain, size_t depth, std::vector<std::string>& results) {
  if (depth + 1 < chain.size()) {
    const CFStringRef modes[] = {NSModalPanelRunLoopMode};
    CFArrayRef modeArray = CFArrayCreate(
        nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
    pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray,
                           [&chain, depth, &results] { RunBox(chain, depth + 1, results); });
    CFRelease(modeArray);
  }
  if (chain[depth] == kAlert) {
    id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
    for (CFStringRef title : {CFSTR("First"), CFSTR("Second"), CFSTR("Third"), CFSTR("Fourth")})
      objc::Send<id, CFStringRef>(alert, Sel("addButtonWithTitle:"), title);
    results[depth] = "alert " + std::to_string(objc::Send<NSModalResponse>(alert, Sel("runModal")));
    objc::Send<void>(alert, Sel("release"));
  } else {
    id panel = objc::Send<id>(objc::Send<id>(objc_getClass("NSOpenPanel"), Sel("alloc")), Sel("init"));
    const NSInteger code = objc::Send<NSInteger>(panel, Sel("runModal"));
    results[depth] = "panel " + (code == NSModalResponseOK
                                     ? pf::foundation::Text(objc::Send<CFStringRef>(panel, Sel("filename")))
                                     : std::string("cancelled"));
    objc::Send<void>(panel, Sel("release"));
  }
}

// Past a time no passing run comes near, the innermost run is aborted again
// and again, so that a box nobody answers fails the test instead of hanging it.
void AbortInnermost(CFRunLoopTimerRef, void*) {
  objc::Send<void>(App(), Sel("abortModal"));
}

TEST(NullBackendModal, EachAnswerEndsItsOwnBoxWhateverOpensInsideIt) {
  struct Case {
    const char* what;
    std::vector<EBox> chain;  // outermost first
  } cases[] = {
      {"an alert within an alert", {kAlert, kAlert}},
      {"a panel within an alert", {kAlert, kPanel}},
      {"an alert within a panel", {kPanel, kAlert}},
      {"a panel within a panel", {kPanel, kPanel}},
      {"an alert within a panel within an alert", {kAlert, kPanel, kAlert}},
      {"four alerts", {kAlert, kAlert, kAlert, kAlert}},
  };
  for (const Case& c : cases) {
    pf::appkit::null::ClearAlertScript();
    pf::appkit::null::ClearPanelScript();
    // Box d answers with button d, or with the path "/box<d>"; the scripts
    // are taken in the order the boxes open, outermost first.
    std::vector<std::string> expected;
    for (size_t depth = 0; depth < c.chain.size(); ++depth) {
      if (c.chain[depth] == kAlert) {
        pf::appkit::null::QueueAlertAnswer(static_cast<int>(depth));
        expected.push_back("alert " + std::to_string(NSAlertFirstButtonReturn + depth));
      } else {
        pf::appkit::null::QueuePanelAnswer("/box" + std::to_string(depth));
        expected.push_back("panel /box" + std::to_string(depth));
      }
    }
    CFRunLoopTimerRef guard =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 10, 0.5, 0, 0, AbortInnermost, nullptr);
    CFRunLoopAddTimer(CFRunLoopGetMain(), guard, kCFRunLoopCommonModes);
    std::vector<std::string> results(c.chain.size());
    RunBox(c.chain, 0, results);
    CFRunLoopTimerInvalidate(guard);
    CFRelease(guard);
    EXPECT_EQ(results, expected) << c.what;
    EXPECT_EQ(objc::Send<id>(App(), Sel("modalWindow")), nullptr) << c.what;
  }
  pf::appkit::null::ClearShownAlerts();
  pf::appkit::null::ClearShownPanels();
}

// What a host prints of its plug-ins' boxes: every alert that ran, in order, with its texts,
// taken once; a process that never takes them keeps a bounded number.
TEST(NullBackendModal, TheAlertsThatRanAreTakenInOrderAndBounded) {
  pf::appkit::TakePresentedAlerts();
  auto run = [](const char* message, const char* text) {
    id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
    CFStringRef a = CFStringCreateWithCString(nullptr, message, kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    objc::Send<void, CFStringRef>(alert, Sel("setMessageText:"), a);
    objc::Send<void, CFStringRef>(alert, Sel("setInformativeText:"), b);
    objc::Send<NSModalResponse>(alert, Sel("runModal"));
    objc::Send<void>(alert, Sel("release"));
    CFRelease(a);
    CFRelease(b);
  };
  run("Skin Error", "line 3");
  run("Error", "Could not load skin.");
  const std::vector<pf::appkit::AlertInfo> taken = pf::appkit::TakePresentedAlerts();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].messageText, "Skin Error");
  EXPECT_EQ(taken[0].informativeText, "line 3");
  EXPECT_EQ(taken[1].informativeText, "Could not load skin.");
  EXPECT_EQ(taken[0].alert, nullptr) << "the record outlives the alert objects";
  EXPECT_TRUE(pf::appkit::TakePresentedAlerts().empty());

  for (std::size_t i = 0; i < pf::appkit::kMaxPresentedAlerts + 10; ++i)
    run("Box", std::to_string(i).c_str());
  const std::vector<pf::appkit::AlertInfo> many = pf::appkit::TakePresentedAlerts();
  ASSERT_EQ(many.size(), pf::appkit::kMaxPresentedAlerts);
  EXPECT_EQ(many.front().informativeText, "0") << "the first ones are kept";

  // A box shown again and again (a timer's) is kept once and counted.
  const std::string large(60000, 'x');
  for (int i = 0; i < 500; ++i) {
    run("Again", large.c_str());
    if (i == 3) run("Between", "other");
  }
  const std::vector<pf::appkit::AlertInfo> repeated = pf::appkit::TakePresentedAlerts();
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_EQ(repeated[0].informativeText, large);
  EXPECT_EQ(repeated[0].times, 500);
  EXPECT_EQ(repeated[1].messageText, "Between");
  EXPECT_EQ(repeated[1].times, 1);
  pf::appkit::null::ClearShownAlerts();
}

// Off-screen nobody closes a modal window of the application's own: its run
// is ended from the run itself (the window drawn, then closed, as a person
// would close it) and told as a box, so that whatever waits on it goes on.
TEST(NullBackendModal, AModalWindowIsDrawnClosedAndToldOffScreen) {
  pf::appkit::TakePresentedAlerts();
  pf::appkit::null::ClearShownAlerts();
  id window = NewWindow(NSMakeRect(0, 0, 40, 30), NSWindowStyleMaskTitled);
  objc::Send<void, BOOL>(window, Sel("setReleasedWhenClosed:"), NO);
  objc::Send<void, CFStringRef>(window, Sel("setTitle:"), CFSTR("Settings"));
  CFRunLoopTimerRef guard =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 10, 0.5, 0, 0, AbortInnermost, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetMain(), guard, kCFRunLoopCommonModes);
  const auto code = objc::Send<NSModalResponse, id>(App(), Sel("runModalForWindow:"), window);
  CFRunLoopTimerInvalidate(guard);
  CFRelease(guard);
  EXPECT_EQ(code, NSModalResponseAbort);
  EXPECT_FALSE(objc::Send<BOOL>(window, Sel("isVisible"))) << "closed";
  const std::vector<pf::appkit::AlertInfo> told = pf::appkit::TakePresentedAlerts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].messageText, "Settings");
  EXPECT_EQ(told[0].informativeText, "a modal window, drawn and closed off-screen");
  // An alert's own window is told once, as the alert.
  id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
  objc::Send<NSModalResponse>(alert, Sel("runModal"));
  objc::Send<void>(alert, Sel("release"));
  const std::vector<pf::appkit::AlertInfo> alerts = pf::appkit::TakePresentedAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].informativeText, told[0].informativeText);
  objc::Send<void>(window, Sel("release"));
  pf::appkit::null::ClearShownAlerts();
}

// A host shows menus and boxes for as long as it runs: without a test asking
// for them the null backend records none of them.
TEST(NullBackendModal, RecordsAreKeptOnlyWhileAsked) {
  ASSERT_TRUE(pf::appkit::null::KeepsRecords()) << "the test binaries ask for them";
  pf::appkit::null::KeepRecords(false);
  id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
  for (int i = 0; i < 3; ++i) objc::Send<NSModalResponse>(alert, Sel("runModal"));
  id panel = objc::Send<id>(objc::Send<id>(objc_getClass("NSOpenPanel"), Sel("alloc")), Sel("init"));
  objc::Send<NSInteger>(panel, Sel("runModal"));
  EXPECT_TRUE(pf::appkit::null::ShownAlerts().empty());
  EXPECT_TRUE(pf::appkit::null::ShownPanels().empty());
  pf::appkit::null::KeepRecords(true);
  objc::Send<NSModalResponse>(alert, Sel("runModal"));
  EXPECT_EQ(pf::appkit::null::ShownAlerts().size(), 1u);
  objc::Send<void>(panel, Sel("release"));
  objc::Send<void>(alert, Sel("release"));
  pf::appkit::TakePresentedAlerts();
  pf::appkit::null::ClearShownAlerts();
}

}  // namespace
