#pragma once
// NSWindow, as far as the toolkit's root windows use it. Every window of the
// null backend is off screen; its frame is in Cocoa screen coordinates (origin
// bottom left of the first screen).
//
//   -initWithContentRect:styleMask:backing:defer:  (the frame equals the
//                 content rectangle: the null backend draws no decorations)
//   -frame -setFrame:display: -contentView -setContentView: (retained)
//   -setContentSize: -title -setTitle: (CF strings) -isVisible -orderFront:
//   -orderOut: -makeKeyAndOrderFront: -makeKeyWindow -isKeyWindow -close
//   (orders out; with -setReleasedWhenClosed: YES, the default, also releases)
//   -setReleasedWhenClosed: -alphaValue -setAlphaValue: -level -setLevel:
//   -parentWindow -addChildWindow:ordered: -removeChildWindow:
//   -backingScaleFactor (1 or 2: PF_SCALE=2 doubles it)
//   NSApplication -keyWindow: the key window, or nil.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSWindow;

namespace pf::appkit {

Class WindowClass();
// The application's key window, nil when none.
id KeyWindow();

}  // namespace pf::appkit
