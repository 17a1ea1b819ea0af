#pragma once
// ObjCRuntime: building, finding and registering Cocoa classes at run time.
//
// Several plug-ins built on the framework (or several copies of one) may live
// in one host process, and a class name exists only once per process, so every
// class the framework builds is named with a suffix unique to the loaded
// module (BuildUniqueClassName). A class is built once per module, on the main
// thread, following the same steps:
//   1. name = BuildUniqueClassName(base name);
//   2. GetClassFromName(name): when found, use it;
//   3. AllocateClass(name, superclass name); give up when it returns null;
//   4. AddMethod, class_addIvar, AddProtocol;
//   5. RegisterClass: the class then lives until the module unloads
//      (CObjCClassManager disposes of it).
//
// Every function accepts a null name, class or object and returns null or
// false. Thread safety: look-ups and registration may run on any thread;
// building one class (steps 1 to 5) is not atomic.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/objc/runtime.h>

#include <string>
#include <type_traits>

namespace Omber::System::ObjCRuntime {

// The type encoding of a method's result or argument type.
template <class T, class Enable = void>
struct TTypeEncoding {
  static_assert(sizeof(T) == 0, "no Objective-C type encoding for this type");
};
template <>
struct TTypeEncoding<void> {
  static constexpr const char* kValue = "v";
};
template <>
struct TTypeEncoding<signed char> {  // BOOL
  static constexpr const char* kValue = "c";
};
template <>
struct TTypeEncoding<bool> {
  static constexpr const char* kValue = "B";
};
template <>
struct TTypeEncoding<int> {
  static constexpr const char* kValue = "i";
};
template <>
struct TTypeEncoding<unsigned int> {
  static constexpr const char* kValue = "I";
};
template <class E>  // int-based enumerations (NSDraggingContext, ...), as C passes them
struct TTypeEncoding<E, std::enable_if_t<std::is_enum_v<E>>> {
  static_assert(sizeof(E) == sizeof(int), "only int-sized enumerations have an encoding");
  static constexpr const char* kValue = "i";
};
template <>
struct TTypeEncoding<objc_object*> {  // id, NSString*, NSView*, ...
  static constexpr const char* kValue = "@";
};
template <>
struct TTypeEncoding<void*> {
  static constexpr const char* kValue = "^v";
};
template <>
struct TTypeEncoding<NSPoint> {
  static constexpr const char* kValue = sizeof(void*) == 8 ? "{CGPoint=dd}" : "{_NSPoint=ff}";
};
template <>
struct TTypeEncoding<NSRect> {
  static constexpr const char* kValue =
      sizeof(void*) == 8 ? "{CGRect={CGPoint=dd}{CGSize=dd}}" : "{_NSRect={_NSPoint=ff}{_NSSize=ff}}";
};

// The method type string: result, "@:" (receiver and selector), arguments.
template <class R, class... A>
std::string BuildMethodTypes() {
  std::string types = TTypeEncoding<R>::kValue;
  types += "@:";
  ((types += TTypeEncoding<A>::kValue), ...);
  return types;
}

// A new[] text: `name` followed by the module suffix "_<load address as %p>";
// null for a null name. The same name always gives the same text in one
// loaded module; another loaded copy of the module gives another.
char* BuildUniqueClassName(const char* name);
// The run time's class of that name, else the class of that name registered by
// this module, else null.
objc_class* GetClassFromName(const char* name);
bool ClassExists(const char* name);
// A new class (not registered yet) under the run time's class named
// `superName`, or under NSObject when `superName` is null. Null when the name
// is null or taken, or when no class is named `superName`.
objc_class* AllocateClass(const char* name, const char* superName);
// Disposes of a class that was allocated and never registered.
void DeAllocateClass(objc_class* cls);
// Adds a method implemented by function(self, _cmd, arguments...), typed from
// the function's signature; the run time's result is ignored.
template <class R, class... A>
void AddMethod(objc_class* cls, objc_selector* selector, R (*function)(objc_object*, objc_selector*, A...)) {
  if (!cls || !selector || !function) return;
  class_addMethod(cls, selector, reinterpret_cast<IMP>(function), BuildMethodTypes<R, A...>().c_str());
}
// False when no protocol of that name exists; otherwise whether the run time added it.
bool AddProtocol(objc_class* cls, const char* protocolName);
// Registers the class through this module's class manager.
bool RegisterClass(objc_class* cls);
const char* GetClassName(objc_class* cls);
// A new instance (no extra bytes) of the run time's class of that name; null
// for a name that the run time does not know.
objc_object* CreateInstance(const char* name);
// The class a framework subclass of `cocoaClass` takes for one base name:
// BuildUniqueClassName(baseName) + "_" + the Cocoa class's name, found when
// it exists, otherwise made by `build` (given the Cocoa class and the name)
// and registered. Null for a null class or base name, or when `build` fails.
template <class Build>
objc_class* FindOrBuildSubclass(objc_class* cocoaClass, const char* baseName, Build&& build);
// For a method implementation `imp` installed in a run-time subclass: the
// class above the nearest class of `self` whose `sel` is not `imp`, so that a
// call the framework does not take over still reaches the Cocoa class (and a
// subclass of a subclass never calls itself).
objc_class* ClassAboveImplementation(objc_object* self, objc_selector* sel, IMP imp);
// Changes the object's class and returns the previous one (the bool is unused).
objc_class* SetClass(objc_object* object, objc_class* cls, bool);
// The object when it is of that class or a subclass (isKindOfClass:), else null.
objc_object* CastObjectTo(objc_object* object, objc_class* cls);

template <class Build>
objc_class* FindOrBuildSubclass(objc_class* cocoaClass, const char* baseName, Build&& build) {
  if (!cocoaClass || !baseName) return nullptr;
  char* unique = BuildUniqueClassName(baseName);
  std::string name = std::string(unique) + "_" + GetClassName(cocoaClass);
  delete[] unique;
  if (objc_class* cls = GetClassFromName(name.c_str())) return cls;
  objc_class* cls = build(cocoaClass, name.c_str());
  if (cls) RegisterClass(cls);
  return cls;
}

}  // namespace Omber::System::ObjCRuntime
