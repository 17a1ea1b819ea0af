#pragma once
// NSScreen: the screens of the system. The null backend has one screen, whose
// frame the backend reports (1920 by 1080 unless it says otherwise); the first
// screen is the one with the menu bar, and Cocoa screen coordinates have their
// origin at its bottom left.
//
//   +screens      a CFArrayRef of the screens (first screen first; owned by
//                 the class, never released)
//   +mainScreen   the first screen
//   -frame -visibleFrame (the frame: no menu bar or dock takes room)
//   -backingScaleFactor (1 or 2: PF_SCALE=2 doubles it)
//
// Screens live as long as the process. Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSScreen;

namespace pf::appkit {

Class ScreenClass();

}  // namespace pf::appkit
