/*
 * Builds at run time the Cocoa class whose instances turn a menu item's action into a command
 * call. The command and the menu sit as raw pointers in two instance variables, written by
 * CreateInstance and SetMenu and read back by MenuItemSelected.
 */
#include <Omber/GUI/Native/NativeTargets.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/Foundation/NSObject.h>

namespace Omber::GUI::Private {

namespace {

constexpr const char* kCallback = "m_callbackMember";
constexpr const char* kMenu = "m_hMenuMember";

void MenuItemSelected(objc_object* self, objc_selector*, objc_object* sender) {
  void* command = nullptr;
  void* menu = nullptr;
  object_getInstanceVariable(self, kCallback, &command);
  object_getInstanceVariable(self, kMenu, &menu);
  if (!menu || !command) return;
  // For an item that is not in the menu indexOfItem: answers -1, and the command receives that
  // value as it is.
  const NSInteger index =
      objc::Send<NSInteger, id>(static_cast<id>(menu), sel_registerName("indexOfItem:"), sender);
  static_cast<Core::TIArgCommand<int>*>(command)->Execute(static_cast<int>(index));
}

}  // namespace

objc_class* COSXMenuItemTarget::GetClass() {
  // The lambda runs once and a null result is kept too, so after a failed build CreateInstance
  // goes on answering null.
  static objc_class* cls = [] {
    char* name = System::ObjCRuntime::BuildUniqueClassName("CPopupMenu_CMenuItemTarget");
    objc_class* result = System::ObjCRuntime::GetClassFromName(name);
    if (!result && (result = System::ObjCRuntime::AllocateClass(name, nullptr))) {
      // Instance variables can be added only before the class is registered. The alignment is a
      // power of two: 3 means 8 bytes.
      class_addIvar(result, kCallback, sizeof(void*), alignof(void*) == 8 ? 3 : 2, "^v");
      class_addIvar(result, kMenu, sizeof(void*), alignof(void*) == 8 ? 3 : 2, "@");
      System::ObjCRuntime::AddMethod(result, sel_registerName("menuItemSelected:"), MenuItemSelected);
      System::ObjCRuntime::RegisterClass(result);
    }
    delete[] name;
    return result;
  }();
  return cls;
}

objc_object* COSXMenuItemTarget::CreateInstance(Core::TIArgCommand<int>* command, objc_object* menu) {
  objc_class* cls = GetClass();
  if (!cls) return nullptr;
  objc_object* target = class_createInstance(cls, 0);
  if (!target) return nullptr;
  object_setInstanceVariable(target, kCallback, command);
  object_setInstanceVariable(target, kMenu, menu);
  return target;
}

void COSXMenuItemTarget::SetMenu(objc_object* target, objc_object* menu) {
  if (target) object_setInstanceVariable(target, kMenu, menu);
}

}  // namespace Omber::GUI::Private
