#include <Omber/GUI/ObjectAdapterManager.h>

#include <Omber/Core/Lock.h>

#include <algorithm>

namespace Omber::GUI {

CObjectAdapterManager::~CObjectAdapterManager() {
  CleanWidgets();
}

void CObjectAdapterManager::RegisterObject(IObjectAdapter* adapter) {
  Core::CLockGuard guard(lock_);
  adapters_.push_back(adapter);
}

void CObjectAdapterManager::UnRegisterObject(IObjectAdapter* adapter) {
  Core::CLockGuard guard(lock_);
  adapters_.erase(std::remove(adapters_.begin(), adapters_.end(), adapter), adapters_.end());
}

void CObjectAdapterManager::CleanWidgets() {
  Core::CLockGuard guard(lock_);
  // An adapter may unregister itself while it is detached or deleted: each
  // one leaves the list before it is told.
  while (!adapters_.empty()) {
    IObjectAdapter* adapter = adapters_.front();
    adapters_.erase(std::remove(adapters_.begin(), adapters_.end(), adapter), adapters_.end());
    if (adapter == nullptr) continue;
    adapter->DetachFromObject();
    delete adapter;
  }
}

int CObjectAdapterManager::GetCount() const {
  Core::CLockGuard guard(lock_);
  return static_cast<int>(adapters_.size());
}

}  // namespace Omber::GUI
