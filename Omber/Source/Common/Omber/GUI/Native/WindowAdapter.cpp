#include <Omber/Core/Lock.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/WindowAdapter.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/objc/runtime.h>

void COSXWindowAdapterPointersTable::RegisterPointer(objc_object* window,
                                                     Omber::GUI::CWindowAdapter* adapter) {
  Omber::Core::CLockGuard guard(lock_);
  pointers_.emplace(window, adapter);
}

void COSXWindowAdapterPointersTable::UnRegisterPointer(objc_object* window, Omber::GUI::CWindowAdapter*) {
  Omber::Core::CLockGuard guard(lock_);
  pointers_.erase(window);
}

Omber::GUI::CWindowAdapter* COSXWindowAdapterPointersTable::GetPointerForNSWindow(objc_object* window) {
  Omber::Core::CLockGuard guard(lock_);
  auto found = pointers_.find(window);
  return found == pointers_.end() ? nullptr : found->second;
}

namespace Omber::GUI {

namespace Impl = Private::OSUtilsImpl;

namespace {

// The module's table and manager, and the lookup through which the
// framework finds adopted windows. Defined in this order, so that the
// manager, destroyed first as the module goes away, detaches every adapter
// while the table and the lookup still exist.
COSXWindowAdapterPointersTable gTable;

IWindow* LookUp(objc_object* window) {
  return CWindowAdapter::OSXGetAdapterForWindow(window);
}

struct CLookupInstaller {
  CLookupInstaller() { Impl::SetWindowAdapterLookup(&LookUp); }
  ~CLookupInstaller() { Impl::SetWindowAdapterLookup(nullptr); }
} gLookupInstaller;

CObjectAdapterManager gManager;

}  // namespace

IWindow* CWindowAdapter::FromOSWindowRef(objc_object* window) {
  if (!window) return nullptr;
  if (IWindow* found = CWindowRoot::GetGUIWindow(window)) return found;
  if (!OSXGUIUtils::NSWindowFromOSWindowRef(window)) return nullptr;
  auto* adapter = new CWindowAdapter(window);
  if (adapter->GetOSRef()) return adapter;
  // Adopted by someone else meanwhile: the window has its framework window.
  delete adapter;
  return CWindowRoot::GetGUIWindow(window);
}

CWindowAdapter* CWindowAdapter::OSXGetAdapterForWindow(objc_object* window) {
  return window ? gTable.GetPointerForNSWindow(window) : nullptr;
}

CObjectAdapterManager& CWindowAdapter::GetManager() {
  return gManager;
}

CWindowAdapter::CWindowAdapter(objc_object* window) {
  SubClassWindow(window);
  GetManager().RegisterObject(this);
}

CWindowAdapter::~CWindowAdapter() {
  GetManager().UnRegisterObject(this);
  // The window is not ours to close: the base part finds none.
  if (window_) DetachFromObject();
}

void CWindowAdapter::SubClassWindow(objc_object* window) {
  if (Impl::GetGUIWindowPtr(window)) return;
  window_ = OSXGUIUtils::NSWindowFromOSWindowRef(window);
  if (!window_) return;
  adapterClass_ = SpecifyWindowClass(object_getClass(window_), "GUIWindowAdapter");
  if (adapterClass_) System::ObjCRuntime::SetClass(window_, adapterClass_, true);
  SetThreadToCurrent();
  RegisterBaseEvents();
  gTable.RegisterPointer(window_, this);
}

void CWindowAdapter::RestoreClass() {
  if (!window_) return;
  // Only our own class is taken back: a class put on top later stays.
  if (adapterClass_ && windowBaseClass_ && object_getClass(window_) == adapterClass_)
    System::ObjCRuntime::SetClass(window_, windowBaseClass_, true);
  gTable.UnRegisterPointer(window_, this);
}

void CWindowAdapter::UnSubClassWindow() {
  UnRegisterBaseEvents();
  RestoreClass();
}

void CWindowAdapter::DetachFromObject() {
  UnSubClassWindow();
  ForgetWindow();
  adapterClass_ = nullptr;
}

void CWindowAdapter::Destroy() {
  objc_object* window = window_;
  if (!window) return;
  const Core::CLifetimeWatch watch(GetLifetime());
  Impl::DestroyWindow(window);
  // The close went through the will-close path, which deleted the adapter.
  if (watch.Ended() || OSXGetAdapterForWindow(window) != this) return;
  destroyEvent_.Notify();
  if (watch.Ended()) return;  // a listener deleted the adapter
  Private::COSXDummyNativeEvent nothing;
  ProcessDeallocEvent(nothing);
  DetachFromObject();
}

void CWindowAdapter::DispatchDeallocEvent(Private::COSXNativeEvent& event) {
  UnRegisterBaseEvents();
  RestoreClass();
  {
    const Core::CLifetimeWatch watch(GetLifetime());
    CWindowBase::DispatchDeallocEvent(event);
    // A listener deleted the adapter, whose destructor let go of the window.
    if (watch.Ended()) return;
  }
  adapterClass_ = nullptr;
  GetManager().UnRegisterObject(this);
  delete this;
}

}  // namespace Omber::GUI
