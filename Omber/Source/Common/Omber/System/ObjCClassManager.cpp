/*
 * Keeps a map from names to classes in step with the Objective-C run time: a class enters the map
 * as its pair is registered and leaves it as the pair is disposed of, both under one lock.
 */
#include <Omber/Core/Lock.h>
#include <Omber/System/ObjCClassManager.h>

namespace Omber::System {
CObjCClassManager& CObjCClassManager::GetInstance() {
  // A function-local static of this module: built on first use (thread-safe)
  // and destroyed when the module unloads, disposing of the module's classes.
  static CObjCClassManager manager;
  return manager;
}

CObjCClassManager::~CObjCClassManager() {
  UnRegisterAll();
}

bool CObjCClassManager::RegisterClass(objc_class* cls) {
  if (!cls) return false;
  Core::CLockGuard guard(lock_);
  const char* name = class_getName(cls);
  if (classes_.count(name)) return true;
  objc_registerClassPair(cls);
  classes_.Insert(name, cls);
  return true;
}

objc_class* CObjCClassManager::GetRegisteredClass(const char* name) {
  if (!name) return nullptr;
  Core::CLockGuard guard(lock_);
  auto found = classes_.find(name);
  return found == classes_.end() ? nullptr : found->second;
}

void CObjCClassManager::UnRegisterClass(const char* name) {
  if (!name) return;
  Core::CLockGuard guard(lock_);
  auto found = classes_.find(name);
  if (found == classes_.end()) return;
  // Read before the erase, since the entry that `found` points to is gone afterwards.
  objc_class* cls = found->second;
  classes_.Erase(found);
  objc_disposeClassPair(cls);
}

void CObjCClassManager::UnRegisterAll() {
  Core::CLockGuard guard(lock_);
  for (auto& entry : classes_) objc_disposeClassPair(entry.second);
  // Emptied under the same lock, so that a later call, such as the destructor's, disposes of no
  // class twice.
  classes_.Clear();
}

}  // namespace Omber::System
