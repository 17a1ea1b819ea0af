#include <Omber/Core/CharString.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/System/CodeModule.h>
#include <Omber/System/ObjCClassManager.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/objc/message.h>

#include <mutex>

namespace Omber::System::ObjCRuntime {
namespace {

// "_" and the load address of the module that holds this code, computed once.
const Core::CCharString& ModuleSuffix() {
  static const Core::CCharString suffix = [] {
    Core::CCharString text;
    text.SetLength(50);
    text.PrintF("_%p", CCodeModule::GetCurrentModule().GetSystemModule());
    return text;
  }();
  return suffix;
}

SEL Selector(const char* name) {
  return sel_registerName(name);
}

}  // namespace

char* BuildUniqueClassName(const char* name) {
  if (!name) return nullptr;
  Core::CCharString unique(name);
  unique.Append(ModuleSuffix());
  return unique.Detach();
}

objc_class* GetClassFromName(const char* name) {
  if (!name) return nullptr;
  if (objc_class* cls = objc_getClass(name)) return cls;
  return CObjCClassManager::GetInstance().GetRegisteredClass(name);
}

bool ClassExists(const char* name) {
  return GetClassFromName(name) != nullptr;
}

objc_class* AllocateClass(const char* name, const char* superName) {
  if (!name) return nullptr;
  objc_class* superclass;
  if (superName) {
    // An unknown superclass gives no class rather than a root class that
    // would answer none of the messages its users send.
    superclass = objc_getClass(superName);
    if (!superclass) return nullptr;
  } else {
    superclass = objc_getClass("NSObject");
    // One NSObject is made and released before the first class derives from
    // it, so that the root class is fully set up.
    static std::once_flag warmUp;
    std::call_once(warmUp, [superclass] {
      objc_object* object =
          objc::Send<objc_object*>(objc::Send<objc_object*>(superclass, Selector("alloc")), Selector("init"));
      objc::Send<void>(object, Selector("release"));
    });
  }
  return objc_allocateClassPair(superclass, name, 0);
}

void DeAllocateClass(objc_class* cls) {
  objc_disposeClassPair(cls);
}

bool AddProtocol(objc_class* cls, const char* protocolName) {
  Protocol* protocol = objc_getProtocol(protocolName);
  return cls && protocol && class_addProtocol(cls, protocol);
}

bool RegisterClass(objc_class* cls) {
  return CObjCClassManager::GetInstance().RegisterClass(cls);
}

const char* GetClassName(objc_class* cls) {
  return class_getName(cls);
}

objc_class* ClassAboveImplementation(objc_object* self, objc_selector* sel, IMP imp) {
  objc_class* cls = object_getClass(self);
  while (cls && class_getMethodImplementation(cls, sel) == imp) {
    objc_class* super = class_getSuperclass(cls);
    if (!super || class_getMethodImplementation(super, sel) != imp) return super;
    cls = super;
  }
  return cls;
}

objc_object* CreateInstance(const char* name) {
  objc_class* cls = objc_getClass(name);
  return cls ? class_createInstance(cls, 0) : nullptr;
}

objc_class* SetClass(objc_object* object, objc_class* cls, bool) {
  return object ? object_setClass(object, cls) : nullptr;
}

objc_object* CastObjectTo(objc_object* object, objc_class* cls) {
  if (!object || !cls) return nullptr;
  SEL isKindOfClass = Selector("isKindOfClass:");
  if (class_respondsToSelector(object_getClass(object), isKindOfClass))
    return objc::Send<BOOL>(object, isKindOfClass, cls) ? object : nullptr;
  // A root class of its own has no isKindOfClass:; its class chain says the same.
  for (objc_class* c = object_getClass(object); c; c = class_getSuperclass(c))
    if (c == cls) return object;
  return nullptr;
}

}  // namespace Omber::System::ObjCRuntime
