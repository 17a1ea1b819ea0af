/*
 * Builds the NSColor class at run time, with four RGBA components stored inside each object and no
 * setter to change them. Class methods create colours through Make, and the instance methods read
 * the components back through Of. The colour space is not stored: the calibrated and device names
 * are treated as one space, so no values are converted.
 */
#include <Platform/AppKit/NSColor.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <cstring>

extern "C" {
const CFStringRef NSCalibratedRGBColorSpace = CFSTR("NSCalibratedRGBColorSpace");
const CFStringRef NSDeviceRGBColorSpace = CFSTR("NSDeviceRGBColorSpace");
}

namespace {

using pf::foundation::Add;

struct Components {
  CGFloat red, green, blue, alpha;
};

// Set once ColorClass() has registered the class; while it is 0, Of would point at the object's
// isa.
ptrdiff_t gOffset = 0;

Components& Of(id self) {
  return *reinterpret_cast<Components*>(reinterpret_cast<char*>(self) + gOffset);
}

id Make(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  // The ColorClass() call also makes sure the offset is set before Of uses it. The caller owns the
  // new object.
  id color = class_createInstance(pf::appkit::ColorClass(), 0);
  Of(color) = {red, green, blue, alpha};
  return color;
}

id WithRGBA(id, SEL, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  return objc_autorelease(Make(red, green, blue, alpha));
}

// A system colour: one object per process, never released.
template <int R, int G, int B>
id SystemColor(id, SEL) {
  // Each set of template arguments has its own static, so textBackgroundColor and
  // controlBackgroundColor, both 255, 255, 255, return the same object. 236 becomes 236 / 255,
  // about 0.925.
  static id color = Make(R / 255.0, G / 255.0, B / 255.0, 1.0);
  return color;
}

bool SameName(CFStringRef a, CFStringRef b) {
  const char* x = a ? CFStringGetCStringPtr(a, kCFStringEncodingUTF8) : nullptr;
  const char* y = b ? CFStringGetCStringPtr(b, kCFStringEncodingUTF8) : nullptr;
  return x && y && std::strcmp(x, y) == 0;
}

id UsingColorSpaceName(id self, SEL, CFStringRef name) {
  // Answers with the colour itself, not a copy; another name, or null, gives nil.
  return SameName(name, NSCalibratedRGBColorSpace) || SameName(name, NSDeviceRGBColorSpace) ? self : nullptr;
}
CFStringRef ColorSpaceName(id, SEL) {
  return NSCalibratedRGBColorSpace;
}
CGFloat Red(id self, SEL) {
  return Of(self).red;
}
CGFloat Green(id self, SEL) {
  return Of(self).green;
}
CGFloat Blue(id self, SEL) {
  return Of(self).blue;
}
CGFloat Alpha(id self, SEL) {
  return Of(self).alpha;
}
void GetRGBA(id self, SEL, CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) {
  const Components& c = Of(self);
  if (red) *red = c.red;
  if (green) *green = c.green;
  if (blue) *blue = c.blue;
  if (alpha) *alpha = c.alpha;
}

}  // namespace

namespace pf::appkit {

Class ColorClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSColor", 0);
    class_addIvar(c, "pf_components", sizeof(Components), 3, "[4d]");
    Add(c, "colorUsingColorSpaceName:", UsingColorSpaceName, "@@:@");
    Add(c, "colorSpaceName", ColorSpaceName, "@@:");
    Add(c, "redComponent", Red, "d@:");
    Add(c, "greenComponent", Green, "d@:");
    Add(c, "blueComponent", Blue, "d@:");
    Add(c, "alphaComponent", Alpha, "d@:");
    Add(c, "getRed:green:blue:alpha:", GetRGBA, "v@:^d^d^d^d");
    // Class methods live on the metaclass, which is what object_getClass returns for a class.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "colorWithCalibratedRed:green:blue:alpha:", WithRGBA, "@@:dddd");
    Add(meta, "colorWithDeviceRed:green:blue:alpha:", WithRGBA, "@@:dddd");
    Add(meta, "textColor", SystemColor<0, 0, 0>, "@@:");
    Add(meta, "textBackgroundColor", SystemColor<255, 255, 255>, "@@:");
    Add(meta, "windowBackgroundColor", SystemColor<236, 236, 236>, "@@:");
    Add(meta, "controlBackgroundColor", SystemColor<255, 255, 255>, "@@:");
    objc_registerClassPair(c);
    gOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_components"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
