#pragma once
// Cocoa helpers of the native widgets: checked casts of platform references,
// the key code and modifiers of an NSEvent, colours, strings, the screen,
// simple alerts, flipped view classes, and conversions between the
// framework's coordinates (origin top left, y downwards, whole pixels) and
// Cocoa's (origin bottom left unless the view is flipped).
//
// Every function accepts nil and then returns its neutral value.
// Thread safety: main thread only.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Color.h>
#include <Omber/GUI/Events.h>

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSColor.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSScreen.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>

namespace Omber::GUI::OSXGUIUtils {

// The object when it is of that class (or a subclass), else nil.
NSView* NSViewFromOSWidgetRef(objc_object* object);
NSEvent* NSEventFromOSEventRef(objc_object* object);
NSWindow* NSWindowFromOSWindowRef(objc_object* object);
NSCursor* NSCursorFromOSCursorRef(objc_object* object);

// A new, retained NSColor (the caller releases it): calibrated RGB of the
// colour's 8-bit components, alpha 1.
NSColor* BuildNSColorFromColor(const Core::CColor& color);
// The colour's RGB components (calibrated, else device RGB) times 255,
// truncated; black when it has none (or for nil).
Core::CColor GetColorFromNSColor(NSColor* color);
// A new CF string (NSString's counterpart) owned by the caller; null text
// gives an empty string.
CFStringRef BuildNSStringFromChar(const char* text);

// The first screen of the system's screen list (the window is not consulted),
// its frame (all zero without a screen), and that frame with its origin
// truncated and its size rounded.
NSScreen* GetNSScreen(NSWindow* window);
NSRect GetNSScreenRect(NSWindow* window);
Core::C2DRectangle GetScreenRect(NSWindow* window);

// An application-modal alert with the text as informative text and the
// title as heading (empty for null), of that style, with the system's single
// button; returns once it was dismissed. The owner is not used.
void DisplayMessageBox(objc_object* owner, const char* text, const char* title, NSAlertStyle style);

// A subclass of `viewClass` whose isFlipped answers YES, named after the
// class and unique to this module; built once and found by name afterwards.
objc_class* BuildFlippedViewSubClass(objc_class* viewClass);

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
// The same against a window's frame height and a screen's frame height.
Core::C2DPoint ConvertFromNSWindowCoordinates(NSWindow* window, NSPoint point);
NSPoint ConvertToNSWindowCoordinates(NSWindow* window, const Core::C2DPoint& point);
Core::C2DPoint ConvertFromNSScreenCoordinates(NSScreen* screen, NSPoint point);
Core::C2DRectangle ConvertFromNSScreenCoordinates(NSScreen* screen, NSRect rect);
NSPoint ConvertToNSScreenCoordinates(NSScreen* screen, const Core::C2DPoint& point);
NSRect ConvertToNSScreenCoordinates(NSScreen* screen, const Core::C2DRectangle& rect);
// The same against a height of one's own.
Core::C2DPoint ConvertFromCocoa(NSPoint point, double height, bool flipped);
Core::C2DRectangle ConvertFromCocoa(NSRect rect, double height, bool flipped);
NSPoint ConvertToCocoa(const Core::C2DPoint& point, double height, bool flipped);
NSRect ConvertToCocoa(const Core::C2DRectangle& rect, double height, bool flipped);

}  // namespace Omber::GUI::OSXGUIUtils
