#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreGraphics/CGEventSource.h>

namespace pf::appkit::null {

namespace {

bool gKeepRecords = false;
bool gLeaveModalWindowsOpen = false;
std::deque<int> gScript;
std::deque<AlertInfo> gShown;
std::deque<EmbedWindowCall> gEmbedCalls;
unsigned long gLastEmbedID = 0x5e00000;
bool gMadeUpEmbedIDs = false;

}  // namespace

unsigned long CNullBackend::EmbedWindowCreated(const EmbedWindowPlace& place) {
  // Without a screen there is no window a foreign editor could live in: a
  // plug-in given a made-up id would try to draw into it on the X server (or
  // crash), so only tests of our own test plug-ins are given one.
  EmbedWindowCall call{EmbedWindowCall::kCreated, place};
  call.place.windowID = gMadeUpEmbedIDs ? ++gLastEmbedID : 0;
  if (gKeepRecords && call.place.windowID != 0) gEmbedCalls.push_back(call);
  return call.place.windowID;
}

void GiveMadeUpEmbedIDs(bool give) {
  gMadeUpEmbedIDs = give;
}

void CNullBackend::EmbedWindowChanged(const EmbedWindowPlace& place) {
  if (gKeepRecords) gEmbedCalls.push_back({EmbedWindowCall::kChanged, place});
}

void CNullBackend::EmbedWindowDestroyed(const EmbedWindowPlace& place) {
  if (gKeepRecords) gEmbedCalls.push_back({EmbedWindowCall::kDestroyed, place});
}

const std::deque<EmbedWindowCall>& EmbedWindowCalls() {
  return gEmbedCalls;
}

void ClearEmbedWindowCalls() {
  gEmbedCalls.clear();
}

void CNullBackend::PresentAlert(const AlertInfo& alert) {
  if (gKeepRecords) gShown.push_back(alert);
  int answer = 0;
  if (!gScript.empty()) {
    answer = gScript.front();
    gScript.pop_front();
  }
  if (answer == kNoAnswer) return;
  const CFStringRef modes[] = {NSModalPanelRunLoopMode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  // The answer ends this alert's own run, even when boxes opened after it are
  // running inside it: the script's answers go to the boxes in the order they
  // opened, whatever runs when an answer comes.
  id window = objc::Send<id>(alert.alert, sel_registerName("window"));
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray,
                         [window, answer] { EndModalRunOf(window, NSAlertFirstButtonReturn + answer); });
  CFRelease(modeArray);
}

void CNullBackend::PresentModalWindow(id window) {
  if (gLeaveModalWindowsOpen) return;
  // Told to the hosts as the boxes are: the window's title, and that it was
  // closed here.
  AlertInfo told;
  if (CFStringRef title = objc::Send<CFStringRef>(window, sel_registerName("title")))
    if (const char* text = CFStringGetCStringPtr(title, kCFStringEncodingUTF8)) told.messageText = text;
  if (told.messageText.empty()) told.messageText = "Window";
  told.informativeText = "a modal window, drawn and closed off-screen";
  RecordPresentedAlert(told);
  const CFStringRef modes[] = {NSModalPanelRunLoopMode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  // From the run itself, as the boxes' answers: the run ends, the window is
  // drawn once and closed, as a person closing it would. A run that ended
  // otherwise meanwhile leaves the window alone (it is compared, never
  // touched, then).
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray, [window] {
    if (!EndModalRunOf(window, NSModalResponseAbort)) return;
    if (objc::Send<BOOL>(window, sel_registerName("isVisible")))
      objc::Send<void>(window, sel_registerName("display"));
    objc::Send<void>(window, sel_registerName("close"));
  });
  CFRelease(modeArray);
}

void KeepRecords(bool keep) {
  gKeepRecords = keep;
  if (keep) return;
  gShown.clear();
  gEmbedCalls.clear();
  ClearShownMenus();
  ClearShownPanels();
}

bool KeepsRecords() {
  return gKeepRecords;
}

void LeaveModalWindowsOpen(bool leave) {
  gLeaveModalWindowsOpen = leave;
}

void InjectEvent(const EventDescription& description) {
  SetModifierFlags(description.modifierFlags);
  switch (description.type) {
    case NSEventTypeFlagsChanged:
      // The key that changed goes down when its side's flag is now set.
      pf::cg::SetKeyState(description.keyCode, [&] {
        switch (description.keyCode) {
          case 55:
          case 54:
            return (description.modifierFlags & NSEventModifierFlagCommand) != 0;
          case 56:
          case 60:
            return (description.modifierFlags & NSEventModifierFlagShift) != 0;
          case 58:
          case 61:
            return (description.modifierFlags & NSEventModifierFlagOption) != 0;
          case 59:
          case 62:
            return (description.modifierFlags & NSEventModifierFlagControl) != 0;
          default:
            return false;
        }
      }());
      break;
    default:
      break;
  }
  NSUInteger buttons =
      objc::Send<NSUInteger>(objc_getClass("NSEvent"), sel_registerName("pressedMouseButtons"));
  switch (description.type) {
    case NSEventTypeLeftMouseDown:
      buttons |= 1;
      break;
    case NSEventTypeLeftMouseUp:
      buttons &= ~NSUInteger{1};
      break;
    case NSEventTypeRightMouseDown:
      buttons |= 2;
      break;
    case NSEventTypeRightMouseUp:
      buttons &= ~NSUInteger{2};
      break;
    case NSEventTypeOtherMouseDown:
      buttons |= 4;
      break;
    case NSEventTypeOtherMouseUp:
      buttons &= ~NSUInteger{4};
      break;
    default:
      break;
  }
  SetPressedMouseButtons(buttons);
  const bool keyEvent = description.type == NSEventTypeKeyDown || description.type == NSEventTypeKeyUp ||
                        description.type == NSEventTypeFlagsChanged;
  if (!keyEvent && description.window)
    SetMouseLocation(objc::Send<NSPoint, NSPoint>(
        description.window, sel_registerName("convertPointToScreen:"), description.locationInWindow));
  void* pool = objc_autoreleasePoolPush();
  NSEvent* event = CreateEvent(description);
  id app = objc::Send<id>(objc_getClass("NSApplication"), sel_registerName("sharedApplication"));
  objc::Send<void, id>(app, sel_registerName("sendEvent:"), event);
  objc::Send<void>(event, sel_registerName("release"));
  objc_autoreleasePoolPop(pool);
}

void QueueAlertAnswer(int answer) {
  gScript.push_back(answer);
}

void ClearAlertScript() {
  gScript.clear();
}

const std::deque<AlertInfo>& ShownAlerts() {
  return gShown;
}

void ClearShownAlerts() {
  gShown.clear();
}

}  // namespace pf::appkit::null
