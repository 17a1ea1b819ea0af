#pragma once
// Inside pfsystem only: the Foundation classes are built once, in order, while
// the library loads (NSObject first, the other classes derive from it).

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <string>

namespace pf::foundation {

Class RegisterNSAutoreleasePool(Class nsObject);
// NSThread, and the perform queue's methods on NSObject.
Class RegisterNSThread(Class nsObject);
// NSBundle (bundleForClass:, bundlePath).
Class RegisterNSBundle(Class nsObject);

// The selector of a method name.
inline SEL Sel(const char* name) {
  return sel_registerName(name);
}

// The UTF-8 text of a CF string ("" for none).
inline std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// Adds a method implemented by a plain function to a class being built.
template <typename F>
void Add(Class cls, const char* name, F function, const char* types) {
  class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(function), types);
}

// Ends a -dealloc of class `cls`: runs the superclass's -dealloc on self.
inline void DeallocSuper(id self, Class cls) {
  objc_super super = {self, class_getSuperclass(cls)};
  objc::SendSuper<void>(&super, sel_registerName("dealloc"));
}

}  // namespace pf::foundation
