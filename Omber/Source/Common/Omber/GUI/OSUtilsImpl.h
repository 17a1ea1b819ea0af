#pragma once
// The Cocoa side of the operating-system helpers: message boxes and system
// cursors. (The facade OSUtils routes bare native objects here.)
//
// Thread safety: main thread only. A message box runs a nested modal loop:
// timers and invokers of the main run loop keep running while it is open.

#include <Omber/Core/2DGeometry.h>

#include <cstdint>
#include <string>

struct objc_object;

namespace Omber::GUI {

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

}  // namespace OSUtils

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

namespace Private::OSUtilsImpl {

// The index of the button pressed (0 for the system's default button when the
// box has none of its own), or -1 when the time-out closed the box.
int32_t DisplayMessageBox(const OSUtils::CustomMessageBox& box);
// Application-modal boxes with the system's single button; they return once
// the user dismissed them.
void DisplayInfoMessageBox(objc_object* owner, const char* text, const char* title);
void DisplayWarningMessageBox(objc_object* owner, const char* text, const char* title);
void DisplayErrorMessageBox(objc_object* owner, const char* text, const char* title);
// The NSCursor of a system cursor, retained (the caller owns one reference);
// the arrow for values without a cursor of their own and out of range.
objc_object* LoadSystemCursor(Cursors::ESystemCursor kind);

// Native windows (NSWindow). A null window does nothing and reads as empty.
// Resizing keeps the window's top edge where it is.
void SetWindowSize(objc_object* window, const Core::C2DSize& size);
void SetWindowContentSize(objc_object* window, const Core::C2DSize& size);
Core::C2DSize GetWindowSize(objc_object* window);
void ShowWindow(objc_object* window, bool show);
bool IsWindowVisible(objc_object* window);
// Detaches the window from its parent window, then closes it.
void DestroyWindow(objc_object* window);
void SetWindowTitle(objc_object* window, const char* text);
void GetWindowTitle(objc_object* window, std::string& title);
// Makes the window a child of owner (null: of nobody), at least at its level.
void SetWindowOwner(objc_object* window, objc_object* owner);
objc_object* GetActiveWindow();

}  // namespace Private::OSUtilsImpl

}  // namespace Omber::GUI
