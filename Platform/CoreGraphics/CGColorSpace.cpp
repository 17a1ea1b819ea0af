/*
 * Creates device gray and RGB colour spaces and answers queries on them, while their lifetime is
 * left to the CF reference count.
 */
#include <Platform/CoreGraphics/CGObjects.h>

extern "C" {

CGColorSpaceRef CGColorSpaceCreateDeviceGray(void) {
  return new CGColorSpace(kCGColorSpaceModelMonochrome);
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
  return new CGColorSpace(kCGColorSpaceModelRGB);
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
  return space ? space->model : kCGColorSpaceModelUnknown;
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
  if (!space) return 0;
  // Any model other than monochrome counts as three components.
  return space->model == kCGColorSpaceModelMonochrome ? 1 : 3;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
  CFRetain(space);
  return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
  CFRelease(space);
}
}
