/*
 * Provides a single NSScreen object, created on first use and shared by both class methods. Its
 * frame comes from the backend and its scale from the environment, each looked up on every call,
 * so the object holds no state of its own.
 */
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSScreen.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <cstdlib>
#include <cstring>

namespace {

using pf::foundation::Add;

// Replaces retain, as Ignore replaces release: counting is switched off, so an unbalanced release
// cannot destroy the shared screen.
id KeepSelf(id self, SEL) {
  return self;
}
void Ignore(id, SEL) {}

NSRect Frame(id, SEL) {
  return pf::appkit::Backend().ScreenFrame();
}
double BackingScaleFactor(id, SEL) {
  const char* scale = std::getenv("PF_SCALE");
  // The text must be exactly "2"; unset, "2.0" or "3" all give 1.
  return scale && std::strcmp(scale, "2") == 0 ? 2.0 : 1.0;
}

id FirstScreen() {
  static id screen = class_createInstance(pf::appkit::ScreenClass(), 0);
  return screen;
}
id MainScreen(id, SEL) {
  return FirstScreen();
}
CFArrayRef Screens(id, SEL) {
  static CFArrayRef screens = [] {
    const void* values[] = {FirstScreen()};
    // Null callbacks mean the array does not retain its element, which is fine for a screen that
    // is never freed.
    return CFArrayCreate(nullptr, values, 1, nullptr);
  }();
  return screens;
}

}  // namespace

namespace pf::appkit {

Class ScreenClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSScreen", 0);
    const char* rect = "{CGRect={CGPoint=dd}{CGSize=dd}}@:";
    Add(c, "frame", Frame, rect);
    Add(c, "visibleFrame", Frame, rect);
    Add(c, "backingScaleFactor", BackingScaleFactor, "d@:");
    Add(c, "retain", KeepSelf, "@@:");
    Add(c, "release", Ignore, "v@:");
    // Class methods belong to the metaclass, which is the class of the class object.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "screens", Screens, "@@:");
    Add(meta, "mainScreen", MainScreen, "@@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
