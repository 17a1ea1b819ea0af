/*
 * Builds the root class by hand: plain functions become the methods of NSObject and its metaclass,
 * and a static initialiser registers it together with the classes derived from it. Each instance
 * carries its reference count in an instance variable found through a recorded offset. Retain and
 * Release change that count atomically, and the last Release sends dealloc as a message, so that a
 * subclass's override runs before the memory is freed.
 */
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSObject.h>

#include <climits>
#include <cstdint>

namespace {

// The reference count is kept as "count - 1", so that the zero-filled memory of
// a new instance holds a count of 1.
ptrdiff_t gExtraRefsOffset = 0;

int32_t* ExtraRefs(id self) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(self) + gExtraRefsOffset);
}

using pf::foundation::Sel;

// Instance methods.
id Init(id self, SEL) {
  return self;
}
void Dealloc(id self, SEL) {
  object_dispose(self);
}
id Retain(id self, SEL) {
  // Relaxed order is enough, as a caller that retains already holds a reference and nothing is
  // freed on the strength of this step.
  __atomic_fetch_add(ExtraRefs(self), 1, __ATOMIC_RELAXED);
  return self;
}
void Release(id self, SEL) {
  // The test is on the value before the subtraction. With two references the stored value is 1:
  // the first release reads 1 and leaves 0, the second reads 0 and sends dealloc. Acquire-release
  // order makes writes by other threads that released earlier visible to the one that deallocates.
  if (__atomic_fetch_sub(ExtraRefs(self), 1, __ATOMIC_ACQ_REL) == 0) objc::Send<void>(self, Sel("dealloc"));
}
id Autorelease(id self, SEL) {
  return objc_autorelease(self);
}
NSUInteger RetainCount(id self, SEL) {
  // The cast comes before the addition, so the stored -1 of an object inside dealloc wraps round
  // to a count of 0.
  return static_cast<NSUInteger>(__atomic_load_n(ExtraRefs(self), __ATOMIC_RELAXED)) + 1;
}
Class GetClass(id self, SEL) {
  return object_getClass(self);
}
Class GetSuperclass(id self, SEL) {
  return class_getSuperclass(object_getClass(self));
}
id Self(id self, SEL) {
  return self;
}
BOOL IsKindOfClass(id self, SEL, Class cls) {
  // Walks from the object's own class up to the root, so the class itself counts as a match; a nil
  // class matches nothing.
  for (Class c = object_getClass(self); c; c = class_getSuperclass(c))
    if (c == cls) return YES;
  return NO;
}
BOOL IsMemberOfClass(id self, SEL, Class cls) {
  return object_getClass(self) == cls ? YES : NO;
}
BOOL RespondsToSelector(id self, SEL, SEL sel) {
  return class_respondsToSelector(object_getClass(self), sel);
}
BOOL ConformsToProtocol(id self, SEL, Protocol* protocol) {
  // The run time's check looks at one class only, hence the walk through the superclasses.
  for (Class c = object_getClass(self); c; c = class_getSuperclass(c))
    if (class_conformsToProtocol(c, protocol)) return YES;
  return NO;
}
BOOL IsEqual(id self, SEL, id other) {
  return self == other ? YES : NO;
}
NSUInteger Hash(id self, SEL) {
  // The address serves as the hash, which agrees with isEqual: comparing by identity. A subclass
  // that overrides one has to override the other.
  return reinterpret_cast<uintptr_t>(self);
}

// Class methods. Class objects are not reference counted.
id Alloc(id self, SEL) {
  // The memory comes zero-filled, which is what makes the new object's count 1.
  return class_createInstance(reinterpret_cast<Class>(self), 0);
}
id New(id self, SEL) {
  // Both steps are messages, so a subclass's own alloc or init is used.
  return objc::Send<id>(objc::Send<id>(self, Sel("alloc")), Sel("init"));
}
Class ClassSelf(id self, SEL) {
  return reinterpret_cast<Class>(self);
}
Class ClassSuperclass(id self, SEL) {
  return class_getSuperclass(reinterpret_cast<Class>(self));
}
BOOL IsSubclassOfClass(id self, SEL, Class cls) {
  for (Class c = reinterpret_cast<Class>(self); c; c = class_getSuperclass(c))
    if (c == cls) return YES;
  return NO;
}
BOOL InstancesRespondToSelector(id self, SEL, SEL sel) {
  return class_respondsToSelector(reinterpret_cast<Class>(self), sel);
}
id ClassRetain(id self, SEL) {
  return self;
}
void ClassRelease(id, SEL) {}
NSUInteger ClassRetainCount(id, SEL) {
  // The largest value, marking an object whose count means nothing.
  return ULONG_MAX;
}

template <typename F>
void Add(Class cls, const char* name, F function, const char* types) {
  // The type string lists the return type, the receiver, the selector and then the arguments:
  // "c@:#" is a BOOL result, an object, a selector and a Class argument. It must agree with the
  // function's signature, which the cast hides from the compiler.
  class_addMethod(cls, Sel(name), reinterpret_cast<IMP>(function), types);
}

Class RegisterNSObject() {
  // A null superclass makes this a root class.
  Class cls = objc_allocateClassPair(nullptr, "NSObject", 0);
  // Must precede registration, which fixes the instance layout; the 2 is the alignment as a power
  // of two, 4 bytes.
  class_addIvar(cls, "pf_extraRefs", sizeof(int32_t), 2, "i");
  gExtraRefsOffset = ivar_getOffset(class_getInstanceVariable(cls, "pf_extraRefs"));

  Add(cls, "init", Init, "@@:");
  Add(cls, "dealloc", Dealloc, "v@:");
  Add(cls, "retain", Retain, "@@:");
  Add(cls, "release", Release, "v@:");
  Add(cls, "autorelease", Autorelease, "@@:");
  Add(cls, "retainCount", RetainCount, "Q@:");
  Add(cls, "class", GetClass, "#@:");
  Add(cls, "superclass", GetSuperclass, "#@:");
  Add(cls, "self", Self, "@@:");
  Add(cls, "isKindOfClass:", IsKindOfClass, "c@:#");
  Add(cls, "isMemberOfClass:", IsMemberOfClass, "c@:#");
  Add(cls, "respondsToSelector:", RespondsToSelector, "c@::");
  Add(cls, "conformsToProtocol:", ConformsToProtocol, "c@:@");
  Add(cls, "isEqual:", IsEqual, "c@:@");
  Add(cls, "hash", Hash, "Q@:");

  // Class methods are instance methods of the metaclass. Those below take precedence over the
  // instance methods of the same name, which would otherwise look for a count inside a class
  // object.
  Class meta = object_getClass(reinterpret_cast<id>(cls));
  Add(meta, "alloc", Alloc, "@@:");
  Add(meta, "new", New, "@@:");
  Add(meta, "class", ClassSelf, "#@:");
  Add(meta, "superclass", ClassSuperclass, "#@:");
  Add(meta, "isSubclassOfClass:", IsSubclassOfClass, "c@:#");
  Add(meta, "instancesRespondToSelector:", InstancesRespondToSelector, "c@::");
  Add(meta, "retain", ClassRetain, "@@:");
  Add(meta, "release", ClassRelease, "v@:");
  Add(meta, "autorelease", ClassRetain, "@@:");
  Add(meta, "retainCount", ClassRetainCount, "Q@:");

  objc_registerClassPair(cls);
  return cls;
}

// Registers the Foundation classes while pfsystem loads, before any module that
// links it runs its own initialisers.
const bool gFoundationRegistered = [] {
  // Comes first, because the other three register functions take the class as their superclass or
  // add methods to it.
  Class nsObject = RegisterNSObject();
  pf::foundation::RegisterNSAutoreleasePool(nsObject);
  pf::foundation::RegisterNSThread(nsObject);
  pf::foundation::RegisterNSBundle(nsObject);
  return true;
}();

}  // namespace
