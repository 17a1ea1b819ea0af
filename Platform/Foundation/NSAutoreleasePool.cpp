#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSAutoreleasePool.h>

#include <Platform/objc/runtime.h>

namespace {

ptrdiff_t gTokenOffset = 0;

void*& Token(id self) {
  return *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + gTokenOffset);
}

// The pool object belongs to its level of the thread's pools: popping the
// level, by this pool's -release or an outer pool's, frees it.
id Init(id self, SEL) {
  Token(self) = objc::AutoreleasePoolPush(self);
  return self;
}

// Releasing a pool pops it and the pools opened after it; a pool has no
// reference count of its own.
void Release(id self, SEL) {
  objc_autoreleasePoolPop(Token(self));
}

id Retain(id self, SEL) {
  objc::Warn("NSAutoreleasePool: a pool cannot be retained; ignored");
  return self;
}

id Autorelease(id self, SEL) {
  objc::Warn("NSAutoreleasePool: a pool cannot be autoreleased; ignored");
  return self;
}

}  // namespace

namespace pf::foundation {

Class RegisterNSAutoreleasePool(Class nsObject) {
  Class cls = objc_allocateClassPair(nsObject, "NSAutoreleasePool", 0);
  class_addIvar(cls, "pf_token", sizeof(void*), 3, "^v");
  gTokenOffset = ivar_getOffset(class_getInstanceVariable(cls, "pf_token"));
  class_addMethod(cls, sel_registerName("init"), reinterpret_cast<IMP>(Init), "@@:");
  class_addMethod(cls, sel_registerName("release"), reinterpret_cast<IMP>(Release), "v@:");
  class_addMethod(cls, sel_registerName("drain"), reinterpret_cast<IMP>(Release), "v@:");
  class_addMethod(cls, sel_registerName("retain"), reinterpret_cast<IMP>(Retain), "@@:");
  class_addMethod(cls, sel_registerName("autorelease"), reinterpret_cast<IMP>(Autorelease), "@@:");
  objc_registerClassPair(cls);
  return cls;
}

}  // namespace pf::foundation
