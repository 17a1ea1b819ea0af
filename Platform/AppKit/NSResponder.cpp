/*
 * Builds the NSResponder class at run time, on the first call of ResponderClass. Responders are
 * linked by an unretained pointer kept in an ivar, and an event message travels along these links
 * until a class overrides the method or the chain ends. The functions find that pointer through
 * one shared offset, so the class has to exist before they run.
 */
#include <Platform/AppKit/NSResponder.h>
#include <Platform/Foundation/FoundationClasses.h>

namespace {

using pf::foundation::Add;

// Set by ResponderClass. Until then it is 0, where an object's class pointer lies, so Next must
// not be used earlier.
ptrdiff_t gNextOffset = 0;

id& Next(id self) {
  return *reinterpret_cast<id*>(reinterpret_cast<char*>(self) + gNextOffset);
}

id NextResponder(id self, SEL) {
  return Next(self);
}
void SetNextResponder(id self, SEL, id next) {
  Next(self) = next;
}
BOOL No(id, SEL) {
  return NO;
}
BOOL Yes(id, SEL) {
  return YES;
}
// Every event method's default: the next responder gets the same message.
void PassOn(id self, SEL cmd, id event) {
  // Asked by message, so a subclass's own nextResponder counts. If the next object lacks the
  // method, the event stops here and responders beyond it are not tried.
  id next = objc::Send<id>(self, sel_registerName("nextResponder"));
  if (next && objc::Send<BOOL, SEL>(next, sel_registerName("respondsToSelector:"), cmd))
    objc::Send<void, id>(next, cmd, event);
}
BOOL TryToPerform(id self, SEL, SEL action, id argument) {
  // Unlike PassOn, this walks past responders that lack the method. If a view and its superview
  // lack the action and the window has it, the third turn sends it and returns YES.
  for (id responder = self; responder;
       responder = objc::Send<id>(responder, sel_registerName("nextResponder"))) {
    if (objc::Send<BOOL, SEL>(responder, sel_registerName("respondsToSelector:"), action)) {
      objc::Send<void, id>(responder, action, argument);
      return YES;
    }
  }
  return NO;
}

const char* const kEventSelectors[] = {
    "mouseDown:",    "mouseDragged:",    "mouseUp:",           "rightMouseDown:", "rightMouseDragged:",
    "rightMouseUp:", "otherMouseDown:",  "otherMouseDragged:", "otherMouseUp:",   "mouseMoved:",
    "mouseEntered:", "mouseExited:",     "scrollWheel:",       "keyDown:",        "keyUp:",
    "flagsChanged:", "cancelOperation:", "cursorUpdate:"};

}  // namespace

namespace pf::appkit {

Class ResponderClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSResponder", 0);
    class_addIvar(c, "pf_nextResponder", sizeof(id), 3, "@");
    Add(c, "nextResponder", NextResponder, "@@:");
    Add(c, "setNextResponder:", SetNextResponder, "v@:@");
    Add(c, "acceptsFirstResponder", No, "c@:");
    Add(c, "becomeFirstResponder", Yes, "c@:");
    Add(c, "resignFirstResponder", Yes, "c@:");
    Add(c, "tryToPerform:with:", TryToPerform, "c@::@");
    for (const char* name : kEventSelectors) Add(c, name, PassOn, "v@:@");
    objc_registerClassPair(c);
    gNextOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_nextResponder"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
