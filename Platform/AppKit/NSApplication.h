#pragma once
// NSApplication (one shared instance, NSApp) with modal runs, NSAlert and
// NSCursor, as far as the toolkit's message boxes and cursors use them.
//
// NSApplication:
//   +sharedApplication
//   -runModalForWindow:   runs the main run loop in NSModalPanelRunLoopMode
//                         until -stopModalWithCode:, -abortModal or
//                         -endSheet:returnCode: ends this run; returns the code
//                         (an NSWindow is ordered front and made key first)
//   -stopModal (code -1000) -stopModalWithCode: -abortModal (code -1001)
//   -endSheet:returnCode:
//   -modalWindow          the window of the innermost modal run, or nil
//   -keyWindow            the key window, or nil
//   -sendEvent:           hands an event to its window's -sendEvent:
//   -sendAction:to:from:  sends an action to its target; a nil target is
//                         the key window's first responder and the responders
//                         after it, then the window's delegate, then NSApp;
//                         NO when none answers
// Modal runs nest; each call ends the innermost one (EndModalRunOf, below,
// ends the run of a given window).
//
// NSAlert:
//   -setMessageText: -setInformativeText: (CF strings; the alert copies them)
//   -addButtonWithTitle: (the first button is the default one)
//   -setAlertStyle: -alertStyle -window -runModal
// -runModal shows the alert through the backend and runs it modally; a button
// ends the run with 1000 + its index (NSAlertFirstButtonReturn and up).
//
// NSCursor: +arrowCursor +pointingHandCursor +crosshairCursor +resizeUpCursor
//   +resizeLeftRightCursor +resizeUpDownCursor +operationNotAllowedCursor
//   +IBeamCursor +openHandCursor +currentCursor; -set; -pfName (the class
//   method's name). Cursors live as long as the process.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>
#include <Platform/Foundation/NSRunLoop.h>

#include <cstddef>
#include <string>
#include <vector>

typedef struct objc_object NSApplication;
typedef struct objc_object NSAlert;
typedef struct objc_object NSCursor;
typedef NSInteger NSModalResponse;

enum : NSModalResponse {
  NSModalResponseStop = -1000,
  NSModalResponseAbort = -1001,
  NSAlertFirstButtonReturn = 1000,
  NSAlertSecondButtonReturn = 1001,
  NSAlertThirdButtonReturn = 1002,
};

typedef NSUInteger NSAlertStyle;
enum : NSAlertStyle {
  NSAlertStyleWarning = 0,
  NSAlertStyleInformational = 1,
  NSAlertStyleCritical = 2,
};

namespace pf::appkit {

struct MenuInfo;       // <Platform/AppKit/NSMenu.h>
struct PanelInfo;      // <Platform/AppKit/NSSavePanel.h>
struct DragStartInfo;  // <Platform/AppKit/NSDragging.h>

// What the backend is shown when an alert starts its modal run.
struct AlertInfo {
  id alert = nullptr;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;
  NSAlertStyle style = NSAlertStyleWarning;
  // How many times this box was shown since the list was last taken (an
  // alert of the same texts shown again is counted, not kept again).
  int times = 1;
};

// Where a view's embedded native window belongs: its view, the view's window
// (nil while the view is in none), the view's frame in that window's
// coordinates (Cocoa's: origin bottom left), whether the view shows (in a
// window, neither it nor an ancestor hidden), and the native id (0 before
// the backend gave one).
struct EmbedWindowPlace {
  id view = nullptr;
  id window = nullptr;
  NSRect frame = {{0, 0}, {0, 0}};
  bool visible = false;
  unsigned long windowID = 0;
};

// The windowing backend behind AppKit, chosen on first use from PF_BACKEND
// ("gtk" or "null"; unset: "gtk" when DISPLAY is set, else "null"). A
// backend that is not registered (or whose factory returns null) gives way to
// the null backend, with a warning when it was asked for by name.
class IBackend {
 public:
  virtual ~IBackend() = default;
  // Called on the main thread as the alert's modal run starts; the backend
  // ends it later with -stopModalWithCode: (or leaves that to a timer).
  virtual void PresentAlert(const AlertInfo& alert) = 0;
  // Called on the main thread as a menu's tracking run starts; the backend
  // ends it later with EndMenuTracking. By default every menu is dismissed.
  virtual void PresentMenu(const MenuInfo& menu);
  // Called on the main thread when the tracking of `menu` has ended, however
  // it ended (a choice, a dismissal, -cancelTracking): what the backend still
  // shows of the menu goes.
  virtual void MenuTrackingEnded(id /*menu*/) {}
  // Called on the main thread as an open or save panel's modal run starts;
  // the backend ends it later with EndPanel. By default every panel is
  // cancelled.
  virtual void PresentPanel(const PanelInfo& panel);
  // Called on the main thread when the modal run of `panel` has ended,
  // however it ended: what the backend still shows of the panel goes.
  virtual void PanelEnded(id /*panel*/) {}
  // Called on the main thread as the modal run of a window starts that is
  // neither an alert's nor a panel's (-runModalForWindow: on a window of the
  // application's own). With a screen a person ends it; by default nothing
  // is done.
  virtual void PresentModalWindow(id /*window*/) {}
  // Called on the main thread when a view began a dragging session. A
  // backend that runs the drag itself (the pointer moves it over windows of
  // this and other applications) answers true and ends it later (never
  // before returning), through the dragging calls of NSDragging.h; false leaves the drag to MoveDrag and
  // EndDrag (the null backend).
  virtual bool DragBegan(const DragStartInfo& /*drag*/) { return false; }
  // Windows (main thread): what the backend shows follows these calls. A
  // window's pixels are in its backing store (WindowBackingStore) once it was
  // displayed; every display pass ends with WindowDisplayed.
  virtual void WindowCreated(id /*window*/) {}
  virtual void WindowDestroyed(id /*window*/) {}
  virtual void WindowOrdered(id /*window*/, bool /*visible*/) {}
  virtual void WindowFrameChanged(id /*window*/) {}
  virtual void WindowTitleChanged(id /*window*/) {}
  virtual void WindowStyleChanged(id /*window*/) {}
  // The window's owner changed (its parent window or its transient owner,
  // SetTransientOwner in NSWindow.h).
  virtual void WindowOwnerChanged(id /*window*/) {}
  virtual void WindowAlphaChanged(id /*window*/) {}
  virtual void WindowMadeKey(id /*window*/) {}
  virtual void WindowDisplayed(id /*window*/) {}
  // The frame of the first screen (the one with the menu bar), in Cocoa
  // screen coordinates (origin bottom left).
  virtual NSRect ScreenFrame() const { return NSMakeRect(0, 0, 1920, 1080); }
  // Embedded foreign windows (main thread; see GetEmbedWindowID in NSView.h):
  // a new native window for the view, placed as `place` says; 0 when the
  // backend has none to give. Then every change of the view's place, and the
  // end, once, before the view goes.
  virtual unsigned long EmbedWindowCreated(const EmbedWindowPlace& /*place*/) { return 0; }
  virtual void EmbedWindowChanged(const EmbedWindowPlace& /*place*/) {}
  virtual void EmbedWindowDestroyed(const EmbedWindowPlace& /*place*/) {}
};

// Ends the modal run of `window` with `code`, wherever it is among the nested
// runs (the innermost one when the window runs more than once): the answer of
// a box ends that box's run, never another. A run ended while runs inside it
// are still under way returns once they have returned. False, and nothing
// ends, when the window has no modal run under way.
bool EndModalRunOf(id window, NSModalResponse code);

IBackend& Backend();

// The alerts whose modal run started, in order, whatever the backend: a host
// prints them (what its plug-ins told the user). Taking them empties the list;
// it holds the first kMaxPresentedAlerts since it was last taken, each text
// once (a box shown again counts its times).
void RecordPresentedAlert(const AlertInfo& alert);
constexpr std::size_t kMaxPresentedAlerts = 256;
std::vector<AlertInfo> TakePresentedAlerts();

// Registers NSApplication, NSAlert, NSCursor, NSResponder, NSView, NSWindow,
// NSPanel, the drawing classes and the notification center (done while
// pfsystem loads).
void RegisterAppKitClasses();

}  // namespace pf::appkit
