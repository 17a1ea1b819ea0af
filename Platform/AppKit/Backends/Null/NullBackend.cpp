#include <Platform/AppKit/Backends/Null/NullBackend.h>

namespace pf::appkit::null {

namespace {

std::deque<int> gScript;
std::deque<AlertInfo> gShown;

}  // namespace

void CNullBackend::PresentAlert(const AlertInfo& alert) {
  gShown.push_back(alert);
  int answer = 0;
  if (!gScript.empty()) {
    answer = gScript.front();
    gScript.pop_front();
  }
  if (answer == kNoAnswer) return;
  const CFStringRef modes[] = {NSModalPanelRunLoopMode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray, [answer] {
    id app = objc::Send<id>(objc_getClass("NSApplication"), sel_registerName("sharedApplication"));
    objc::Send<void, NSModalResponse>(app, sel_registerName("stopModalWithCode:"),
                                      NSAlertFirstButtonReturn + answer);
  });
  CFRelease(modeArray);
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
