#pragma once
// The adapters that wrap foreign Cocoa views and windows register with an
// object-adapter manager, so that they can be detached and deleted together
// (when the module that made them goes away, say).
//
// Thread safety: the list is guarded by the manager's lock, so adapters may
// register and unregister from any thread; detaching and deleting run under
// the lock.

#include <Omber/System/CriticalSection.h>

#include <vector>

namespace Omber::GUI {

class IObjectAdapter {
 public:
  // Gives the foreign object back its own behaviour.
  virtual void DetachFromObject() = 0;
  virtual ~IObjectAdapter() = default;
};

class CObjectAdapterManager {
 public:
  CObjectAdapterManager() = default;
  CObjectAdapterManager(CObjectAdapterManager const&) = delete;
  CObjectAdapterManager& operator=(CObjectAdapterManager const&) = delete;
  // As CleanWidgets.
  virtual ~CObjectAdapterManager();

  void RegisterObject(IObjectAdapter* adapter);
  // Removes every entry of the adapter, without deleting it.
  void UnRegisterObject(IObjectAdapter* adapter);
  // Detaches and deletes every adapter still registered, in registration
  // order, and empties the list.
  void CleanWidgets();
  int GetCount() const;

 private:
  mutable System::CCriticalSection lock_;
  std::vector<IObjectAdapter*> adapters_;
};

}  // namespace Omber::GUI
