#pragma once
// Cocoa helpers of the native widgets: checked casts of platform references,
// the key code and modifiers of an NSEvent, and conversions between the
// framework's coordinates (origin top left, y downwards, whole pixels) and
// Cocoa's (origin bottom left unless the view is flipped).
//
// Every function accepts nil and then returns its neutral value.
// Thread safety: main thread only.

#include <Omber/Core/2DGeometry.h>
#include <Omber/GUI/Events.h>

#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSView.h>

namespace Omber::GUI::OSXGUIUtils {

// The object when it is of that class (or a subclass), else nil.
NSView* NSViewFromOSWidgetRef(objc_object* object);
NSEvent* NSEventFromOSEventRef(objc_object* object);

// The virtual key of a key-down, key-up or flags-changed event; kUnknown for
// other events and nil.
Keys::EVirtualKey KeyCodeForEvent(NSEvent* event);
// Whether the modifier is held in the event's flags (false for nil or a value
// that is not a modifier). Alt is Option, Cmd is Command, Ctrl is Control.
bool IsKeyModifierDownForEvent(Keys::EVirtualModifierKey modifier, NSEvent* event);
// The Cocoa flag of a modifier, 0 for other values.
NSEventModifierFlags ModifierFlag(Keys::EVirtualModifierKey modifier);

// Cocoa coordinates of the view to the framework's and back. H is the view's
// frame height; a flipped view or nil keeps y and only truncates.
Core::C2DPoint ConvertFromNSViewCoordinates(NSView* view, NSPoint point);
Core::C2DRectangle ConvertFromNSViewCoordinates(NSView* view, NSRect rect);
NSPoint ConvertToNSViewCoordinates(NSView* view, const Core::C2DPoint& point);
NSRect ConvertToNSViewCoordinates(NSView* view, const Core::C2DRectangle& rect);
// The same against a height of one's own (a window's or a screen's frame).
Core::C2DPoint ConvertFromCocoa(NSPoint point, double height, bool flipped);
Core::C2DRectangle ConvertFromCocoa(NSRect rect, double height, bool flipped);
NSPoint ConvertToCocoa(const Core::C2DPoint& point, double height, bool flipped);
NSRect ConvertToCocoa(const Core::C2DRectangle& rect, double height, bool flipped);

}  // namespace Omber::GUI::OSXGUIUtils
