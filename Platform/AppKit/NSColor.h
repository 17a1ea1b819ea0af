#pragma once
// NSColor: colours with red, green, blue and alpha components from 0 to 1, all
// in the calibrated RGB colour space, and the system colours of the light
// theme that the toolkit draws with.
//
//   +colorWithCalibratedRed:green:blue:alpha: +colorWithDeviceRed:green:blue:alpha:
//   +textColor (black) +textBackgroundColor (white) +windowBackgroundColor
//   (236, 236, 236) +controlBackgroundColor (white)
//   -colorUsingColorSpaceName: (NSCalibratedRGBColorSpace or
//   NSDeviceRGBColorSpace: the colour itself; any other name: nil)
//   -colorSpaceName -redComponent -greenComponent -blueComponent -alphaComponent
//   -getRed:green:blue:alpha: (pointers to CGFloat; null ones are skipped)
//
// Colours made by class methods are autoreleased; the system colours live as
// long as the process. Thread safety: any thread.

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSColor;

extern "C" {
extern const CFStringRef NSCalibratedRGBColorSpace;
extern const CFStringRef NSDeviceRGBColorSpace;
}

namespace pf::appkit {

Class ColorClass();

}  // namespace pf::appkit
