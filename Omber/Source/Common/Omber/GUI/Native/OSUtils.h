#pragma once
// Operating-system services for the editor side, without Cocoa: geometry and
// state of native views and windows, message boxes, cursors, the mouse, the
// modifier keys and system colours.
//
// Native references are Cocoa objects passed as untyped object pointers: a
// widget reference is an NSView, a window reference an NSWindow, a cursor
// reference an NSCursor. When a view or window belongs to a framework widget
// or window, the request goes through that object's own operation (so its
// state, events and children stay in step); a bare view or window is handled
// by Private::OSUtilsImpl directly.
//
// Framework coordinates: integers, origin top left, y downwards; screen
// coordinates refer to the first screen (the one with the menu bar). Every
// function accepts null references: operations then do nothing and queries
// answer null, false, (0, 0) or an empty rectangle.
//
// Thread safety: the main thread only. Message boxes run a nested modal loop:
// timers and invokers of the main run loop keep running while one is open.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Color.h>
#include <Omber/GUI/Events.h>
#include <Omber/GUI/SystemColors.h>

#include <cstdint>
#include <string>

struct objc_object;

namespace Omber::GUI {

class IWidget;

namespace Cursors {

enum ESystemCursor : int {
  kNormal = 0,       // "system::normal"
  kHand = 1,         // "system::hand"
  kCross = 2,        // "system::cross"
  kWait = 3,         // "system::wait"
  kUp = 4,           // "system::up"
  kSize = 5,         // "system::size"
  kSizeH = 6,        // "system::size_h"
  kSizeV = 7,        // "system::size_v"
  kSizeUpLeft = 8,   // "system::size_up_left"
  kSizeUpRight = 9,  // "system::size_up_right"
  kNo = 10,          // "system::no"
  kWorking = 11,     // "system::working"
  kIBeam = 12,       // "system::Ibeam"
  kOpenHand = 13,    // "system::open_hand"
};

}  // namespace Cursors

namespace OSUtils {

// A message box with up to four buttons of one's own.
struct CustomMessageBox {
  objc_object* owner = nullptr;  // unused: the box is application-modal
  const char* text = nullptr;    // informative text; null shows nothing
  const char* title = nullptr;   // heading; null shows nothing
  const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t buttonsCount = 0;  // above 4 counts as 4; 0 or below: the system's one default button
  int32_t timeOut = 0;       // seconds; above 0 closes the box by itself, answering -1
  int32_t style = 0;         // 0 none, 1 info, 2 error, 3 warning
};

// Views.
void InvalidateWidget(objc_object* view);
void InvalidateWidgetRect(objc_object* view, const Core::C2DRectangle& rectangle);
void MoveWidget(objc_object* view, const Core::C2DVector& vector);
void ShowWidget(objc_object* view, bool show);
void EnableWidget(objc_object* view, bool enable);
// Keeps the view's top edge where it is.
void SetWidgetSize(objc_object* view, const Core::C2DSize& size);
void DestroyWidget(objc_object* view);
void BringWidgetToTop(objc_object* view);
void BringWidgetAbove(objc_object* view, objc_object* other);
void SetFocusToWidget(objc_object* view);
void ScreenToWidgetClient(objc_object* view, Core::C2DPoint& point);
void WidgetClientToScreen(objc_object* view, Core::C2DPoint& point);
void SetWidgetParent(objc_object* view, objc_object* parent);
bool IsWidgetVisible(objc_object* view);
bool IsWidgetOpaque(objc_object* view);
Core::C2DPoint GetWidgetPositionInParent(objc_object* view);
Core::C2DPoint GetWidgetScreenPosition(objc_object* view);
Core::C2DSize GetWidgetSize(objc_object* view);
Core::C2DSize GetWidgetClientSize(objc_object* view);
Core::C2DRectangle GetWidgetClientArea(objc_object* view);
objc_object* GetWidgetParent(objc_object* view);
// The Cocoa window that holds the view.
objc_object* GetWidgetOwner(objc_object* view);
bool HasWidgetFocus(objc_object* view);
bool DoesMouseHitWidget(objc_object* view, const Core::C2DPoint& point);

// Windows. Points are the window's top-left corner in screen coordinates.
void MoveWindowTo(objc_object* window, const Core::C2DPoint& point);
void MoveWindow(objc_object* window, const Core::C2DVector& vector);
// Both keep the window's top edge where it is.
void SetWindowSize(objc_object* window, const Core::C2DSize& size);
void SetWindowContentSize(objc_object* window, const Core::C2DSize& size);
void ShowWindow(objc_object* window, bool show);
// Detaches the window from its parent window, then closes it.
void DestroyWindow(objc_object* window);
void SetWindowOpacity(objc_object* window, float opacity);
void WindowClientToScreen(objc_object* window, Core::C2DPoint& point);
bool IsWindowVisible(objc_object* window);
bool IsWindowOpaque(objc_object* window);
Core::C2DSize GetWindowSize(objc_object* window);
Core::C2DPoint GetWindowScreenPosition(objc_object* window);
// The window that owns this one (the framework's owning window when the
// window answers for one, else its Cocoa parent window).
objc_object* GetWindowOwner(objc_object* window);
// Makes the window a child of owner (null: of nobody), at least at its level.
void SetWindowOwner(objc_object* window, objc_object* owner);
objc_object* GetActiveWindow();
// Always null on this platform.
IWidget* GetContentWidget(objc_object* window);
void GetWindowTitle(objc_object* window, std::string& title);
// The position unchanged: no screen clamping on this platform.
Core::C2DPoint MoveWindowFrameToScreen(const Core::C2DRectangle& rectangle);

// Message boxes: the simple ones have the system's single button and return
// once dismissed; the custom one returns the index of the button pressed (0
// for the system's default button when it has none of its own), or -1 when
// its time-out closed it. The owner is not used.
void DisplayInfoMessageBox(objc_object* owner, const char* text, const char* title);
void DisplayWarningMessageBox(objc_object* owner, const char* text, const char* title);
void DisplayErrorMessageBox(objc_object* owner, const char* text, const char* title);
int32_t DisplayMessageBox(const CustomMessageBox& box);

// Cursors and the mouse.
objc_object* GetMouseCursor();
// Sets the cursor unless it is the current one already.
void SetMouseCursor(objc_object* cursor);
// The mouse position in screen coordinates (the view is not used).
Core::C2DPoint GetMouseCursorPosition(objc_object* view);
// Always null: cursor files are not supported on this platform.
objc_object* LoadCursorFromFile(const char* path);
// The NSCursor of a system cursor, retained (the caller owns one reference);
// the arrow for values without a cursor of their own and out of range.
objc_object* LoadSystemCursor(Cursors::ESystemCursor kind);
// Mouse buttons as Cocoa numbers them: 0 left, 1 right, 2 and up the others.
bool IsMouseButtonDown(int button);
// The physical keys: Alt either Option key, Shift either Shift key, Cmd the
// left Command key only, Ctrl either Control key; false for other values.
bool IsModifierKeyDown(Keys::EVirtualModifierKey key);

// The current colour for that use; black for an unknown value.
Core::CColor GetSystemColor(ESystemColor color);

}  // namespace OSUtils

}  // namespace Omber::GUI
