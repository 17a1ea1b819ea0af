/*
 * Builds the NSApplication, NSAlert and NSCursor classes at run time, runs nested modal loops and
 * chooses the backend that presents things. A modal run is a record on the stack of
 * RunModalForWindow, reachable through gModalRuns; whoever ends it only marks the record, and the
 * loop owning it then returns the code. An alert is recorded, then shown to the backend, and only
 * then run, so a backend that answers by ending the run has to post that answer for later.
 * Presented alerts are also gathered in a list that outlives the alert objects.
 */
#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSColor.h>
#include <Platform/AppKit/NSControl.h>
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSMenu.h>
#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/AppKit/NSResponder.h>
#include <Platform/AppKit/NSSavePanel.h>
#include <Platform/AppKit/NSScreen.h>
#include <Platform/AppKit/NSScrollView.h>
#include <Platform/AppKit/NSTabView.h>
#include <Platform/AppKit/NSTextField.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

using pf::foundation::Text;

// ---- NSApplication ----------------------------------------------------------

struct ModalRun {
  id window;
  bool ended = false;
  NSModalResponse code = 0;
};
// The pointers refer to locals of RunModalForWindow calls still on the stack, so an entry is valid
// only until its call returns.
std::vector<ModalRun*> gModalRuns;  // innermost last

// Marking a run does not unwind anything: an outer run marked while another runs inside it returns
// only after the inner one has.
void End(ModalRun& run, NSModalResponse code) {
  run.ended = true;
  run.code = code;
  CFRunLoopWakeUp(CFRunLoopGetMain());
}

// With no run in progress this does nothing; the stop is not remembered for the next run.
void EndInnermost(NSModalResponse code) {
  if (!gModalRuns.empty()) End(*gModalRuns.back(), code);
}

// The window whose modal run an alert or a panel is about to start: its
// backend was told already.
id gPresentedWindow = nullptr;

NSModalResponse RunModalForWindow(id, SEL, id window) {
  // An alert's window is a plain NSObject standing in for a panel, so the class is checked before
  // it is sent a window's message.
  if (window && objc::Send<BOOL, Class>(window, Sel("isKindOfClass:"), pf::appkit::WindowClass()))
    objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);
  ModalRun run{window};
  // Listed before the backend is told of the window, so that EndModalRunOf can already find the
  // run.
  gModalRuns.push_back(&run);
  // No window, an alert's window and a save panel (or a subclass of it) need no
  // PresentModalWindow; other windows are handed to the backend here.
  const bool presented = window == nullptr || window == gPresentedWindow ||
                         objc::Send<BOOL, Class>(window, Sel("isKindOfClass:"), objc_getClass("NSSavePanel"));
  // The mark counts for one run only: a later run of the same window, or of a new one at the same
  // address, is judged afresh.
  gPresentedWindow = nullptr;
  if (!presented) pf::appkit::Backend().PresentModalWindow(window);
  while (!run.ended) CFRunLoopRunInMode(NSModalPanelRunLoopMode, 0.05, true);
  // Runs nested inside the loop have popped their own entries by now, so the last entry is this
  // call's.
  gModalRuns.pop_back();
  return run.code;
}
void StopModalWithCode(id, SEL, NSModalResponse code) {
  EndInnermost(code);
}
void StopModal(id, SEL) {
  EndInnermost(NSModalResponseStop);
}
void AbortModal(id, SEL) {
  EndInnermost(NSModalResponseAbort);
}
void EndSheet(id, SEL, id window, NSModalResponse code) {
  // A sheet that is not the innermost run's window is ignored, so ending it cannot stop an
  // unrelated run.
  if (!gModalRuns.empty() && gModalRuns.back()->window == window) EndInnermost(code);
}
id ModalWindow(id, SEL) {
  return gModalRuns.empty() ? nullptr : gModalRuns.back()->window;
}
// Serves as retain, paired with Ignore as release, for the shared application and the cursors:
// their reference counts do not change through these messages, and they last as long as the
// process.
id KeepSelf(id self, SEL) {
  return self;
}
void SendEvent(id, SEL, id event) {
  id window = objc::Send<id>(event, Sel("window"));
  // An event without a window goes nowhere from here.
  if (window && objc::Send<BOOL, SEL>(window, Sel("respondsToSelector:"), Sel("sendEvent:")))
    objc::Send<void, id>(window, Sel("sendEvent:"), event);
}
void Ignore(id, SEL) {}
// An action with a target goes to it; without one it goes up the key window's
// responder chain from its first responder, then to the window's delegate,
// then to the application. YES when someone took it.
BOOL SendAction(id self, SEL, SEL action, id target, id sender) {
  auto answers = [action](id object) {
    return object && objc::Send<BOOL, SEL>(object, Sel("respondsToSelector:"), action);
  };
  if (target) {
    // A given target that lacks the action ends the search; there is no fall-back to the responder
    // chain.
    if (!answers(target)) return NO;
    objc::Send<void, id>(target, action, sender);
    return YES;
  }
  if (id window = pf::appkit::KeyWindow()) {
    id first = objc::Send<id>(window, Sel("firstResponder"));
    if (objc::Send<BOOL, SEL, id>(first, Sel("tryToPerform:with:"), action, sender)) return YES;
    id delegate = objc::Send<id>(window, Sel("delegate"));
    if (answers(delegate)) {
      objc::Send<void, id>(delegate, action, sender);
      return YES;
    }
  }
  if (!answers(self)) return NO;
  objc::Send<void, id>(self, action, sender);
  return YES;
}

}  // namespace

namespace pf::appkit {

// Searches from the innermost run outwards. If a box B runs inside window A's run, ending A leaves
// B open, and A's call returns once B's has. False tells the caller that the run had already ended
// or was not there.
bool EndModalRunOf(id window, NSModalResponse code) {
  if (!window) return false;
  for (auto run = gModalRuns.rbegin(); run != gModalRuns.rend(); ++run) {
    // Skipping ended runs matters when the same window is run twice, nested: a second call then
    // reaches the outer run.
    if ((*run)->window == window && !(*run)->ended) {
      End(**run, code);
      return true;
    }
  }
  return false;
}

}  // namespace pf::appkit

namespace {

Class ApplicationClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSApplication", 0);
    // The type string gives the result first, then self, the selector and the arguments: "q@:@" is
    // a 64-bit integer result and one object argument.
    Add(c, "runModalForWindow:", RunModalForWindow, "q@:@");
    Add(c, "stopModalWithCode:", StopModalWithCode, "v@:q");
    Add(c, "stopModal", StopModal, "v@:");
    Add(c, "abortModal", AbortModal, "v@:");
    Add(c, "endSheet:returnCode:", EndSheet, "v@:@q");
    Add(c, "modalWindow", ModalWindow, "@@:");
    Add(c, "sendEvent:", SendEvent, "v@:@");
    Add(c, "sendAction:to:from:", SendAction, "c@::@@");
    Add(
        c, "keyWindow", +[](id, SEL) -> id { return pf::appkit::KeyWindow(); }, "@@:");
    Add(c, "retain", KeepSelf, "@@:");
    Add(c, "release", Ignore, "v@:");
    // Class methods live on the metaclass, hence object_getClass of the class itself.
    Add(
        object_getClass(reinterpret_cast<id>(c)), "sharedApplication",
        +[](id self, SEL) -> id {
          // Created by the first call, with the class that received it; later calls return that
          // object whatever class they are sent to.
          static id app = objc::Send<id>(self, sel_registerName("new"));
          return app;
        },
        "@@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

id App() {
  return objc::Send<id>(ApplicationClass(), Sel("sharedApplication"));
}

// ---- NSAlert
// ------------------------------------------------------------------

struct AlertData {
  pf::appkit::AlertInfo info;
  id window = nullptr;  // the alert's panel: a plain object standing for its window
};
ptrdiff_t gAlertOffset = 0;
Class AlertClass();

AlertData& Alert(id self) {
  auto*& data = *reinterpret_cast<AlertData**>(reinterpret_cast<char*>(self) + gAlertOffset);
  if (!data) {
    data = new AlertData;
    data->info.alert = self;
    data->window = objc::Send<id>(objc_getClass("NSObject"), Sel("new"));
  }
  return *data;
}

void SetMessageText(id self, SEL, CFStringRef text) {
  Alert(self).info.messageText = Text(text);
}
void SetInformativeText(id self, SEL, CFStringRef text) {
  Alert(self).info.informativeText = Text(text);
}
id AddButtonWithTitle(id self, SEL, CFStringRef title) {
  // The order of the calls fixes the button indexes: the third button added has index 2, which the
  // null backend returns as NSAlertFirstButtonReturn + 2.
  Alert(self).info.buttons.push_back(Text(title));
  return nullptr;
}
void SetAlertStyle(id self, SEL, NSAlertStyle style) {
  Alert(self).info.style = style;
}
NSAlertStyle GetAlertStyle(id self, SEL) {
  return Alert(self).info.style;
}
id AlertWindow(id self, SEL) {
  return Alert(self).window;
}
std::vector<pf::appkit::AlertInfo>& PresentedAlerts() {
  // Allocated and not destroyed, so alerts run while the process is exiting still find the list.
  static auto* alerts = new std::vector<pf::appkit::AlertInfo>;
  return *alerts;
}

NSModalResponse AlertRunModal(id self, SEL) {
  AlertData& data = Alert(self);
  // Kept without the alert object, which may be gone when the list is read;
  // a process that never takes them keeps the first ones only.
  pf::appkit::RecordPresentedAlert(data.info);
  pf::appkit::Backend().PresentAlert(data.info);
  // Set after PresentAlert and just before the run: a modal run started during that call would
  // have cleared the mark.
  gPresentedWindow = data.window;
  return objc::Send<NSModalResponse, id>(App(), Sel("runModalForWindow:"), data.window);
}
void AlertDealloc(id self, SEL) {
  // Makes the data if no message had done so, so there is a window to release and data to delete
  // in either case.
  AlertData* data = &Alert(self);
  objc::Send<void>(data->window, Sel("release"));
  delete data;
  pf::foundation::DeallocSuper(self, AlertClass());
}

Class AlertClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSAlert", 0);
    // Instance variables can be added only before the class is registered. The 3 is the alignment
    // as a power of two, 8 bytes.
    class_addIvar(c, "pf_alertData", sizeof(void*), 3, "^v");
    Add(c, "setMessageText:", SetMessageText, "v@:@");
    Add(c, "setInformativeText:", SetInformativeText, "v@:@");
    Add(c, "addButtonWithTitle:", AddButtonWithTitle, "@@:@");
    Add(c, "setAlertStyle:", SetAlertStyle, "v@:Q");
    Add(c, "alertStyle", GetAlertStyle, "Q@:");
    Add(c, "window", AlertWindow, "@@:");
    Add(c, "runModal", AlertRunModal, "q@:");
    Add(c, "dealloc", AlertDealloc, "v@:");
    objc_registerClassPair(c);
    // Read after registration, when the layout is settled; Alert() relies on it for every access.
    gAlertOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_alertData"));
    return c;
  }();
  return cls;
}

// ---- NSCursor
// -------------------------------------------------------------------

const char* const kCursorNames[] = {
    "arrowCursor",           "pointingHandCursor", "crosshairCursor",           "resizeUpCursor",
    "resizeLeftRightCursor", "resizeUpDownCursor", "operationNotAllowedCursor", "IBeamCursor",
    "openHandCursor"};
ptrdiff_t gCursorOffset = 0;
id gCurrentCursor = nullptr;

Class CursorClass();

// One object per name, so the same cursor is returned each time and can be compared by pointer.
// The name is stored uncopied, which works because it comes from a selector or a literal, and both
// outlast the cursor.
id CursorNamed(const char* name) {
  static auto* cursors = new std::map<std::string, id>;  // never released
  id& cursor = (*cursors)[name];
  if (!cursor) {
    cursor = class_createInstance(CursorClass(), 0);
    *reinterpret_cast<const char**>(reinterpret_cast<char*>(cursor) + gCursorOffset) = name;
  }
  return cursor;
}
id ClassCursor(id, SEL cmd) {
  // One function serves the whole name table: the selector it was called by is the cursor's name.
  return CursorNamed(sel_getName(cmd));
}
id CurrentCursor(id, SEL) {
  return gCurrentCursor ? gCurrentCursor : CursorNamed("arrowCursor");
}
void SetCursor(id self, SEL) {
  // Not retained: cursors ignore retain and release, and the map keeps them.
  gCurrentCursor = self;
}
const char* CursorName(id self, SEL) {
  return *reinterpret_cast<const char**>(reinterpret_cast<char*>(self) + gCursorOffset);
}

Class CursorClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSCursor", 0);
    class_addIvar(c, "pf_cursorName", sizeof(void*), 3, "*");
    Add(c, "set", SetCursor, "v@:");
    Add(c, "pfName", CursorName, "*@:");
    Add(c, "retain", KeepSelf, "@@:");
    Add(c, "release", Ignore, "v@:");
    Class meta = object_getClass(reinterpret_cast<id>(c));
    for (const char* name : kCursorNames) Add(meta, name, ClassCursor, "@@:");
    Add(meta, "currentCursor", CurrentCursor, "@@:");
    objc_registerClassPair(c);
    gCursorOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_cursorName"));
    return c;
  }();
  return cls;
}

}  // namespace

namespace pf::appkit {

void RegisterAppKitClasses() {
  ApplicationClass();
  AlertClass();
  CursorClass();
  pf::foundation::NotificationCenterClass();
  ResponderClass();
  GraphicsContextClass();
  BitmapImageRepClass();
  ImageClass();
  TrackingAreaClass();
  ViewClass();
  WindowClass();
  MenuClass();
  MenuItemClass();
  PopUpButtonCellClass();
  ControlClass();
  ButtonClass();
  ButtonCellClass();
  PopUpButtonClass();
  SavePanelClass();
  OpenPanelClass();
  OpenGLPixelFormatClass();
  OpenGLContextClass();
  OpenGLViewClass();
  PanelClass();
  ScreenClass();
  ColorClass();
  TextFieldCellClass();
  TextFieldClass();
  TextViewClass();
  ClipViewClass();
  ScrollerClass();
  ScrollViewClass();
  TabViewItemClass();
  TabViewClass();
}

namespace {

// The GTK backend, from libpfgtk.so beside this library; null when it cannot
// be loaded or cannot open the display (a warning says why).
IBackend* LoadGtkBackend() {
  // Asks the loader which file holds this very function: from "/opt/lib/libx.so" the backend path
  // becomes "/opt/lib/libpfgtk.so", and a bare file name gives "./libpfgtk.so".
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LoadGtkBackend), &info) || !info.dli_fname) return nullptr;
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/libpfgtk.so";
  // RTLD_NOW makes unresolved symbols fail here, where the null backend can still be used, rather
  // than at a later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the life of the process
  if (!module) {
    objc::Warn("AppKit: the GTK backend %s could not be loaded (%s); using the null backend", path.c_str(),
               dlerror());
    return nullptr;
  }
  auto create = reinterpret_cast<IBackend* (*)()>(dlsym(module, "PfCreateGtkBackend"));
  IBackend* backend = create ? create() : nullptr;
  if (!backend) objc::Warn("AppKit: GTK cannot open the display; using the null backend");
  return backend;
}

IBackend* ChooseBackend() {
  const char* chosen = std::getenv("PF_BACKEND");
  const char* display = std::getenv("DISPLAY");
  // PF_BACKEND outranks DISPLAY: "null" wins even with a display. An empty DISPLAY counts as none,
  // whereas an empty PF_BACKEND counts as an unknown name and draws the warning.
  const bool gtk = chosen ? std::strcmp(chosen, "gtk") == 0 : display && *display;
  if (chosen && std::strcmp(chosen, "gtk") != 0 && std::strcmp(chosen, "null") != 0)
    objc::Warn("AppKit: unknown PF_BACKEND \"%s\"; using the null backend", chosen);
  // A failed load falls through to the null backend, even when GTK was asked for by name.
  if (gtk)
    if (IBackend* backend = LoadGtkBackend()) return backend;
  return new null::CNullBackend;
}

}  // namespace

IBackend& Backend() {
  // Chosen on first use: PF_BACKEND=gtk|null, gtk by default when DISPLAY is set.
  static IBackend* backend = ChooseBackend();
  return *backend;
}

void RecordPresentedAlert(const AlertInfo& alert) {
  std::vector<AlertInfo>& alerts = PresentedAlerts();
  for (AlertInfo& shown : alerts) {
    // Only the two texts are compared, not the buttons or style. The same box shown three times is
    // one entry with times 3, keeping the details of the first.
    if (shown.messageText == alert.messageText && shown.informativeText == alert.informativeText) {
      ++shown.times;
      return;
    }
  }
  // The limit stops new texts only; those already listed go on being counted above.
  if (alerts.size() >= kMaxPresentedAlerts) return;
  alerts.push_back(alert);
  alerts.back().alert = nullptr;
  alerts.back().times = 1;
}

std::vector<AlertInfo> TakePresentedAlerts() {
  // Leaves an empty list behind, so a box shown again after this starts a new entry at 1.
  return std::exchange(PresentedAlerts(), {});
}

}  // namespace pf::appkit

namespace {

// AppKit's classes are found by name, so they exist from load time. pfsystem
// links Foundation's objects first, so NSObject is registered by then.
const bool gRegistered = (objc_getClass("NSObject") ? pf::appkit::RegisterAppKitClasses() : void(), true);

}  // namespace
