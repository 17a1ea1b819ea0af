/*
 * Adopts foreign views as widgets and lets them go again, with one locked table mapping each
 * adopted view to its adapter. FromOSWidgetRef first looks for an existing widget and otherwise
 * constructs an adapter, which switches the view's class, enters the table and joins the manager.
 * The way out is either DetachFromObject, which leaves the view alive, or DispatchDeallocEvent,
 * which ends with the adapter deleting itself.
 */
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/WidgetAdapter.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/objc/message.h>

namespace Impl = Omber::GUI::Private::OSUtilsImpl;

namespace {

// Made when the module is loaded, gone when it is unloaded (after the
// adapter manager, which is made later).
COSXWidgetAdapterPointersTable gWidgetAdapters;

Omber::GUI::IWidget* LookUpAdapter(objc_object* view) {
  return gWidgetAdapters.GetPointerForNSView(view);
}

}  // namespace

void COSXWidgetAdapterPointersTable::RegisterPointer(objc_object* view, Omber::GUI::CWidgetAdapter* adapter) {
  Omber::Core::CLockGuard guard(lock_);
  adapters_.emplace(view, adapter);
}

void COSXWidgetAdapterPointersTable::UnRegisterPointer(objc_object* view, Omber::GUI::CWidgetAdapter*) {
  Omber::Core::CLockGuard guard(lock_);
  adapters_.erase(view);
}

Omber::GUI::CWidgetAdapter* COSXWidgetAdapterPointersTable::GetPointerForNSView(objc_object* view) {
  // The lock covers the map alone. The returned pointer does not keep the adapter alive once the
  // lock is released.
  Omber::Core::CLockGuard guard(lock_);
  auto found = adapters_.find(view);
  return found == adapters_.end() ? nullptr : found->second;
}

namespace Omber::GUI {

CWidgetAdapter::CWidgetAdapter(objc_object* view) {
  // From the first adapter on, views without a widget variable are looked
  // up in the table.
  Impl::SetWidgetAdapterLookup(&LookUpAdapter);
  SubClassWidget(view);
  // Read after the view is adopted, because without view_ both getters answer from the cached
  // fields instead of the view.
  lastSize_ = GetSize();
  lastPosition_ = GetPosition();
  GetManager().RegisterObject(this);
}

CWidgetAdapter::~CWidgetAdapter() {
  if (view_) {
    GetManager().UnRegisterObject(this);
    DetachFromObject();
  }
}

IWidget* CWidgetAdapter::FromOSWidgetRef(objc_object* view) {
  if (!view) return nullptr;
  // This lookup comes first so that a second call for the same view returns the adapter made by
  // the first one.
  if (IWidget* widget = CWidgetRoot::GetGUIWidget(view)) return widget;
  // Anything else would get an adapter that never goes away.
  if (!OSXGUIUtils::NSViewFromOSWidgetRef(view)) return nullptr;
  return new CWidgetAdapter(view);
}

CWidgetAdapter* CWidgetAdapter::OSXGetAdapterForView(objc_object* view) {
  return gWidgetAdapters.GetPointerForNSView(view);
}

CObjectAdapterManager& CWidgetAdapter::GetManager() {
  static CObjectAdapterManager manager;
  return manager;
}

void CWidgetAdapter::SubClassWidget(objc_object* view) {
  if (Impl::GetGUIWidgetPtr(view)) return;
  view_ = OSXGUIUtils::NSViewFromOSWidgetRef(view);
  if (view_) {
    ownerWindow_ = Impl::GetWidgetOwner(view_);
    SetTabStop(objc::Send<BOOL>(view_, sel_registerName("canBecomeKeyView")) != NO);
    // This is the view's actual run-time class, which may already be a subclass put there by
    // something else, such as key-value observing.
    objc_class* own = object_getClass(view_);
    if (objc_class* cls = SpecifyWidgetClass(own, "GUIWidgetAdapter"))
      System::ObjCRuntime::SetClass(view_, cls, false);
    SetThreadToCurrent();
  }
  RegisterBaseEvents();
  if (view_) gWidgetAdapters.RegisterPointer(view_, this);
}

void CWidgetAdapter::UnSubClassWidget(bool unregisterEvents) {
  if (unregisterEvents) UnRegisterBaseEvents();
  if (view_ && viewBaseClass_) object_setClass(view_, viewBaseClass_);
  if (view_) gWidgetAdapters.UnRegisterPointer(view_, this);
}

void CWidgetAdapter::DetachFromObject() {
  // Must precede ForgetView, because restoring the class and erasing the table entry both need
  // view_.
  UnSubClassWidget(true);
  ForgetView();
}

void CWidgetAdapter::DispatchDeallocEvent(Private::COSXNativeEvent& event) {
  // Class and table entry go before the base dispatch, so a listener that looks the view up in the
  // table no longer finds a dying adapter.
  if (view_ && viewBaseClass_) object_setClass(view_, viewBaseClass_);
  if (view_) gWidgetAdapters.UnRegisterPointer(view_, this);
  {
    // The watch is confined to this block so that it is gone before the adapter deletes itself
    // below.
    const Core::CLifetimeWatch watch(GetLifetime());
    CWidgetBase::DispatchDeallocEvent(event);
    // A listener deleted the adapter, whose destructor let go of the view.
    if (watch.Ended()) return;
  }
  ForgetView();
  // Done here because the destructor leaves the manager only while view_ is still set.
  GetManager().UnRegisterObject(this);
  delete this;
}

}  // namespace Omber::GUI
