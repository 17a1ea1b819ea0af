/*
 * Bridges Cocoa's target/action to a command. GetClass registers a class with one pointer
 * variable, CreateInstance stores the command in it, and OnAction reads it back and executes it.
 */
#include <Omber/GUI/Native/ActionTarget.h>
#include <Omber/System/ObjCRuntime.h>

#include <memory>
#include <mutex>

namespace Omber::GUI::Widgets {

namespace {

constexpr const char* kCallbackIvar = "m_callbackMember";

void OnAction(objc_object* self, objc_selector*, objc_object*) {
  void* command = nullptr;
  object_getInstanceVariable(self, kCallbackIvar, &command);
  if (command) static_cast<Core::ICommand*>(command)->Execute();
}

}  // namespace

objc_class* COSXActionTarget::GetClass() {
  static std::once_flag once;
  // Stays null if the single attempt fails; later calls do not try again.
  static objc_class* built = nullptr;
  std::call_once(once, [] {
    std::unique_ptr<char[]> name(System::ObjCRuntime::BuildUniqueClassName("COSXActionTarget"));
    if (objc_class* existing = System::ObjCRuntime::GetClassFromName(name.get())) {
      built = existing;
      return;
    }
    objc_class* cls = System::ObjCRuntime::AllocateClass(name.get(), nullptr);
    if (!cls) return;
    // The alignment is given as a power of two: 3 means 8 bytes. Variables can be added only
    // between allocating and registering the class.
    class_addIvar(cls, kCallbackIvar, sizeof(void*), sizeof(void*) == 8 ? 3 : 2, "^v");
    System::ObjCRuntime::AddMethod(cls, sel_registerName("onAction:"), OnAction);
    if (System::ObjCRuntime::RegisterClass(cls)) built = cls;
  });
  return built;
}

objc_object* COSXActionTarget::CreateInstance(Core::ICommand& command) {
  objc_class* cls = GetClass();
  objc_object* target = cls ? class_createInstance(cls, 0) : nullptr;
  // Only the address is stored, so the command must outlive every action sent to the target.
  if (target) object_setInstanceVariable(target, kCallbackIvar, &command);
  return target;
}

}  // namespace Omber::GUI::Widgets
