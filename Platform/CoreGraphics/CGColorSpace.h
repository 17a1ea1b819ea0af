#pragma once
// Colour spaces: device gray and device RGB only. Colour spaces are CF
// objects (CFRetain/CFRelease or CGColorSpaceRetain/Release).

#include <Platform/CoreFoundation/CFBase.h>

typedef struct CGColorSpace* CGColorSpaceRef;

typedef enum {
  kCGColorSpaceModelUnknown = -1,
  kCGColorSpaceModelMonochrome = 0,
  kCGColorSpaceModelRGB = 1,
} CGColorSpaceModel;

extern "C" {

CGColorSpaceRef CGColorSpaceCreateDeviceGray(void);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
// The number of colour components (1 gray, 3 RGB; 0 for null).
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
}
