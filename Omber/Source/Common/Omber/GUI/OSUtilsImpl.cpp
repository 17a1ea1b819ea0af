#include <Omber/GUI/OSUtilsImpl.h>

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSWindow.h>

#include <algorithm>

namespace Omber::GUI::Private::OSUtilsImpl {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

id App() {
  return objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
}

// Sends a UTF-8 text as a CF string (an empty one for null).
void SendText(id receiver, const char* selector, const char* text) {
  if (!receiver) return;
  CFStringRef string = CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
  if (!string) string = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  objc::Send<id, CFStringRef>(receiver, Sel(selector), string);
  CFRelease(string);
}

id NewAlert(const char* text, const char* title, NSAlertStyle style) {
  id alert = objc::Send<id>(objc_getClass("NSAlert"), Sel("new"));
  SendText(alert, "setInformativeText:", text);
  SendText(alert, "setMessageText:", title);
  objc::Send<void, NSAlertStyle>(alert, Sel("setAlertStyle:"), style);
  return alert;
}

void RunSimple(const char* text, const char* title, NSAlertStyle style) {
  void* pool = objc_autoreleasePoolPush();
  id alert = NewAlert(text, title, style);
  objc::Send<NSModalResponse>(alert, Sel("runModal"));
  objc::Send<void>(alert, Sel("release"));
  objc_autoreleasePoolPop(pool);
}

// The time-out's callout: ends the alert's modal run with -1.
void KillModalNSAlertWindow(CFRunLoopTimerRef, void* info) {
  id window = objc::Send<id>(static_cast<id>(info), Sel("window"));
  objc::Send<void, id, NSModalResponse>(App(), Sel("endSheet:returnCode:"), window, -1);
}

const CFStringRef* TimerModes() {
  static const CFStringRef modes[] = {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode,
                                      NSEventTrackingRunLoopMode};
  return modes;
}

}  // namespace

int32_t DisplayMessageBox(const OSUtils::CustomMessageBox& box) {
  void* pool = objc_autoreleasePoolPush();
  const NSAlertStyle style = box.style == 2   ? NSAlertStyleCritical
                             : box.style == 3 ? NSAlertStyleWarning
                                              : NSAlertStyleInformational;
  id alert = NewAlert(box.text, box.title, style);
  const int32_t count = box.buttonsCount > 4 ? 4 : box.buttonsCount;
  for (int32_t i = 0; i < count; ++i) SendText(alert, "addButtonWithTitle:", box.buttons[i]);

  CFRunLoopTimerRef timer = nullptr;
  CFRunLoopRef runLoop = CFRunLoopGetCurrent();
  if (box.timeOut > 0) {
    CFRunLoopTimerContext context = {0, alert, nullptr, nullptr, nullptr};
    timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + box.timeOut, 0, 0, 0,
                                 KillModalNSAlertWindow, &context);
    for (int i = 0; i < 3; ++i) CFRunLoopAddTimer(runLoop, timer, TimerModes()[i]);
  }
  const NSModalResponse response = objc::Send<NSModalResponse>(alert, Sel("runModal"));
  if (timer) {
    for (int i = 0; i < 3; ++i) CFRunLoopRemoveTimer(runLoop, timer, TimerModes()[i]);
    CFRelease(timer);
  }
  objc::Send<void>(alert, Sel("release"));
  objc_autoreleasePoolPop(pool);

  if (count <= 0 && response == 0) return 0;
  const NSModalResponse index = response - NSAlertFirstButtonReturn;
  return index >= 0 && index <= 3 ? static_cast<int32_t>(index) : -1;
}

void DisplayInfoMessageBox(objc_object*, const char* text, const char* title) {
  RunSimple(text, title, NSAlertStyleInformational);
}

void DisplayWarningMessageBox(objc_object*, const char* text, const char* title) {
  RunSimple(text, title, NSAlertStyleWarning);
}

void DisplayErrorMessageBox(objc_object*, const char* text, const char* title) {
  RunSimple(text, title, NSAlertStyleCritical);
}

objc_object* LoadSystemCursor(Cursors::ESystemCursor kind) {
  static const char* const kCursors[] = {
      "arrowCursor",    "pointingHandCursor",    "crosshairCursor",           "arrowCursor",
      "resizeUpCursor", "resizeLeftRightCursor", "resizeLeftRightCursor",     "resizeUpDownCursor",
      "arrowCursor",    "arrowCursor",           "operationNotAllowedCursor", "arrowCursor",
      "IBeamCursor",    "openHandCursor",
  };
  const char* name = kind >= 0 && kind <= 13 ? kCursors[kind] : "arrowCursor";
  id cursor = objc::Send<id>(objc_getClass("NSCursor"), Sel(name));
  return objc::Send<id>(cursor, Sel("retain"));
}

namespace {

objc_object* AsWindow(objc_object* object) {
  Class windowClass = objc_getClass("NSWindow");
  return object && windowClass && objc::Send<BOOL, Class>(object, Sel("isKindOfClass:"), windowClass)
             ? object
             : nullptr;
}

// Sets a frame of the new size whose top edge stays where it was.
void SetFrameKeepingTop(objc_object* window, double width, double height) {
  const NSRect old = objc::Send<NSRect>(window, Sel("frame"));
  const double y = old.origin.y + std::max(old.size.height - 1, 0.0) - std::max(height - 1, 0.0);
  objc::Send<void, NSRect, BOOL>(window, Sel("setFrame:display:"), NSMakeRect(old.origin.x, y, width, height),
                                 YES);
}

}  // namespace

void SetWindowSize(objc_object* window, const Core::C2DSize& size) {
  if (!(window = AsWindow(window))) return;
  SetFrameKeepingTop(window, size.width, size.height);
}

void SetWindowContentSize(objc_object* window, const Core::C2DSize& size) {
  // The null backend draws no decorations: the frame is the content rectangle.
  SetWindowSize(window, size);
}

Core::C2DSize GetWindowSize(objc_object* window) {
  if (!(window = AsWindow(window))) return Core::C2DSize(0, 0);
  const NSRect frame = objc::Send<NSRect>(window, Sel("frame"));
  return Core::C2DSize(static_cast<int>(frame.size.width + 0.5), static_cast<int>(frame.size.height + 0.5));
}

void ShowWindow(objc_object* window, bool show) {
  objc::Send<void, id>(AsWindow(window), Sel(show ? "orderFront:" : "orderOut:"), nullptr);
}

bool IsWindowVisible(objc_object* window) {
  return objc::Send<BOOL>(AsWindow(window), Sel("isVisible"));
}

void DestroyWindow(objc_object* window) {
  if (!(window = AsWindow(window))) return;
  void* pool = objc_autoreleasePoolPush();
  if (id parent = objc::Send<id>(window, Sel("parentWindow")))
    objc::Send<void, id>(parent, Sel("removeChildWindow:"), window);
  objc::Send<void>(window, Sel("close"));
  objc_autoreleasePoolPop(pool);
}

void SetWindowTitle(objc_object* window, const char* text) {
  if (!(window = AsWindow(window))) return;
  void* pool = objc_autoreleasePoolPush();
  SendText(window, "setTitle:", text);
  objc_autoreleasePoolPop(pool);
}

void GetWindowTitle(objc_object* window, std::string& title) {
  CFStringRef string = objc::Send<CFStringRef>(AsWindow(window), Sel("title"));
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  title = text ? text : "";
}

void SetWindowOwner(objc_object* window, objc_object* owner) {
  if (!(window = AsWindow(window))) return;
  if (id parent = objc::Send<id>(window, Sel("parentWindow")))
    objc::Send<void, id>(parent, Sel("removeChildWindow:"), window);
  if (!(owner = AsWindow(owner))) return;
  objc::Send<void, id, NSInteger>(owner, Sel("addChildWindow:ordered:"), window, 1);
  const NSInteger ownerLevel = objc::Send<NSInteger>(owner, Sel("level"));
  if (objc::Send<NSInteger>(window, Sel("level")) < ownerLevel)
    objc::Send<void, NSInteger>(window, Sel("setLevel:"), ownerLevel);
}

objc_object* GetActiveWindow() {
  return objc::Send<id>(App(), Sel("keyWindow"));
}

}  // namespace Omber::GUI::Private::OSUtilsImpl
