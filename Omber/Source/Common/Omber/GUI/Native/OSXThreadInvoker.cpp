#include <Omber/Core/Lock.h>
#include <Omber/GUI/Native/OSXThreadInvoker.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/Foundation/NSThread.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Omber::GUI {

namespace {

constexpr const char* kCallbackDataIvar = "ObjCCallbackClass_callbackData";

SEL CallbackSelector() {
  static SEL selector = sel_registerName("OnCallback:");
  return selector;
}

void SetRecord(objc_object* callbackObject, COSXThreadInvoker::CallbackStruct* record) {
  if (callbackObject) object_setInstanceVariable(callbackObject, kCallbackDataIvar, record);
}

// The callback object's method: runs its record (when it still has one), then
// releases the object, which was created for exactly this one request. The
// perform messages call it with their object argument (nil here), so it takes
// one.
void CallbackObjectOnCallback(objc_object* self, objc_selector*, objc_object*) {
  void* data = nullptr;
  object_getInstanceVariable(self, kCallbackDataIvar, &data);
  if (auto* record = static_cast<COSXThreadInvoker::CallbackStruct*>(data))
    record->invoker->OnCallback(record);
  objc::Send<void>(self, sel_registerName("release"));
}

}  // namespace

COSXThreadInvoker::CallbackStruct::CallbackStruct(COSXThreadInvoker& owner, Core::ICommand& cmd,
                                                  Core::EOwnership ownership)
    : command(&cmd, ownership), invoker(&owner) {}

objc_class* COSXThreadInvoker::ObjCCallbackClass::BuildClass() {
  static std::once_flag once;
  static objc_class* built = nullptr;
  std::call_once(once, [] {
    std::unique_ptr<char[]> name(System::ObjCRuntime::BuildUniqueClassName("COSXThreadInvoker_ObjCCallback"));
    if (objc_class* existing = System::ObjCRuntime::GetClassFromName(name.get())) {
      built = existing;
      return;
    }
    objc_class* cls = System::ObjCRuntime::AllocateClass(name.get(), nullptr);
    if (!cls) return;
    System::ObjCRuntime::AddMethod(cls, CallbackSelector(), CallbackObjectOnCallback);
    class_addIvar(cls, kCallbackDataIvar, sizeof(void*), sizeof(void*) == 8 ? 3 : 2, "^v");
    if (System::ObjCRuntime::RegisterClass(cls)) built = cls;
  });
  return built;
}

COSXThreadInvoker::COSXThreadInvoker(objc_object* thread) : thread_(thread) {}

COSXThreadInvoker::~COSXThreadInvoker() {
  Empty();
}

void COSXThreadInvoker::SetThread(objc_object* thread) {
  Core::CLockGuard lock(setLock_);
  thread_.store(thread);
}

objc_object* COSXThreadInvoker::GetThread() const {
  return thread_.load();
}

bool COSXThreadInvoker::IsCurrentThread() const {
  objc_object* target = thread_.load();
  return target && target == objc::Send<id>(objc_getClass("NSThread"), sel_registerName("currentThread"));
}

bool COSXThreadInvoker::InvokeLater(Core::ICommand& command, Core::EOwnership ownership) {
  return Post(command, ownership, false);
}

bool COSXThreadInvoker::InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) {
  return Post(command, ownership, true);
}

bool COSXThreadInvoker::Post(Core::ICommand& command, Core::EOwnership ownership, bool wait) {
  auto record = std::make_unique<CallbackStruct>(*this, command, ownership);
  objc_class* cls = ObjCCallbackClass::BuildClass();
  objc_object* callbackObject = cls ? class_createInstance(cls, 0) : nullptr;
  if (!callbackObject) return false;  // the record deletes an owned command
  SetRecord(callbackObject, record.get());
  record->callbackObject = callbackObject;

  // The target is read and the record enters the set under one lock, so that
  // nothing is added once StopAndFlush has unbound the invoker.
  objc_object* target = nullptr;
  {
    Core::CLockGuard lock(setLock_);
    target = GetNSThread(thread_.load());
    if (target) {
      record->sequence = nextSequence_++;
      pending_.emplace(record->sequence, record.get());
    }
  }
  if (!target) {
    object_dispose(callbackObject);
    return false;
  }
  record.release();  // the pending set holds it now

  const SEL perform = sel_registerName("performSelector:onThread:withObject:waitUntilDone:");
  if (!wait && IsCurrentThread() && objc::Send<BOOL>(target, sel_registerName("isMainThread"))) {
    const void* modes[] = {NSDefaultRunLoopMode, NSModalPanelRunLoopMode};
    CFArrayRef modeArray = CFArrayCreate(nullptr, modes, 2, &kCFTypeArrayCallBacks);
    objc::Send<void, SEL, id, id, BOOL, CFArrayRef>(
        callbackObject, sel_registerName("performSelector:onThread:withObject:waitUntilDone:modes:"),
        CallbackSelector(), target, nullptr, NO, modeArray);
    CFRelease(modeArray);
  } else {
    objc::Send<void, SEL, id, id, BOOL>(callbackObject, perform, CallbackSelector(), target, nullptr,
                                        wait ? YES : NO);
  }
  return true;
}

void COSXThreadInvoker::OnCallback(CallbackStruct* record) {
  Core::CLockGuard invoke(invokeLock_);
  {
    Core::CLockGuard set(setLock_);
    auto it = pending_.find(record->sequence);
    if (it == pending_.end() || it->second != record) return;  // flushed or emptied before its turn
    pending_.erase(it);
  }
  record->command->Execute();
  SetRecord(record->callbackObject, nullptr);
  delete record;
}

void COSXThreadInvoker::DestroyAll(bool run) {
  // Taken out first, so that a command posting again to this invoker while
  // it runs meets a consistent set.
  std::map<uint64_t, CallbackStruct*> records;
  records.swap(pending_);
  if (run)
    for (auto& [sequence, record] : records) record->command->Execute();
  for (auto& [sequence, record] : records) {
    SetRecord(record->callbackObject, nullptr);
    delete record;
  }
}

void COSXThreadInvoker::StopAndFlush() {
  Core::CLockGuard invoke(invokeLock_);
  Core::CLockGuard set(setLock_);
  thread_.store(nullptr);
  DestroyAll(true);
}

void COSXThreadInvoker::Empty() {
  Core::CLockGuard invoke(invokeLock_);
  Core::CLockGuard set(setLock_);
  DestroyAll(false);
}

objc_object* GetNSThread(objc_object* object) {
  Class threadClass = objc_getClass("NSThread");
  if (!object || !threadClass) return nullptr;
  return objc::Send<BOOL, Class>(object, sel_registerName("isKindOfClass:"), threadClass) ? object : nullptr;
}

}  // namespace Omber::GUI
