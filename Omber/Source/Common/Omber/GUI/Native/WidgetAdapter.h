#pragma once
// CWidgetAdapter: a foreign NSView (one the framework did not create: a
// host's view, a window's content view) used as a framework widget. Adopting
// the view switches its class to a run-time subclass of its own class that
// carries the framework's event methods, and records view -> adapter in the
// module's widget adapter table, through which the framework finds the
// adapter (the view has no widget variable of its own). Letting go gives the
// view its own class back.
//
// An adapter belongs to its view: it deletes itself when the view is
// deallocated, and the module's adapter manager detaches and deletes every
// adapter still alive when the module goes away. Callers never delete one;
// one that a destroy listener deletes as its view goes is not deleted again.
//
// Thread safety: adopting, deallocating and detaching run on the main
// thread; the table answers lookups from any thread under its lock.

#include <Omber/GUI/Native/NativeWidgetBase.h>
#include <Omber/GUI/ObjectAdapterManager.h>
#include <Omber/System/CriticalSection.h>

#include <boost/unordered_map.hpp>

namespace Omber::GUI {
class CWidgetAdapter;
}

// The module's map from adopted views to their adapters.
class COSXWidgetAdapterPointersTable {
 public:
  // Inserts the pair; a view already present keeps its first adapter.
  void RegisterPointer(objc_object* view, Omber::GUI::CWidgetAdapter* adapter);
  // Erases the view, whatever adapter it maps to.
  void UnRegisterPointer(objc_object* view, Omber::GUI::CWidgetAdapter* adapter);
  // The view's adapter, or null.
  Omber::GUI::CWidgetAdapter* GetPointerForNSView(objc_object* view);

 private:
  Omber::System::CCriticalSection lock_;
  boost::unordered_map<objc_object*, Omber::GUI::CWidgetAdapter*> adapters_;
};

namespace Omber::GUI {

class CWidgetAdapter : public CWidgetBase, protected virtual IObjectAdapter {
 public:
  // Adopts the view unless it already carries a framework widget (the
  // adapter then stays without a view).
  explicit CWidgetAdapter(objc_object* view);
  CWidgetAdapter(const CWidgetAdapter&) = delete;
  CWidgetAdapter& operator=(const CWidgetAdapter&) = delete;
  // An adapter deleted while it holds its view lets go of it first.
  ~CWidgetAdapter() override;

  // The framework widget of a view: its own, or its adapter, made now when
  // the view has none. Null for null and for an object that is not a view.
  static IWidget* FromOSWidgetRef(objc_object* view);
  // The adapter of an adopted view, or null.
  static CWidgetAdapter* OSXGetAdapterForView(objc_object* view);
  // The manager of the module's widget adapters.
  static CObjectAdapterManager& GetManager();

  void ForceEraseBackGround(bool) override {}
  void SetDoubleBuffering(EDrawMode) override {}
  // The view goes away: it gets its own class back and the adapter deletes
  // itself.
  void DispatchDeallocEvent(Private::COSXNativeEvent& event) override;
  // Gives the view its own class back and forgets it; it lives on as it was
  // before it was adopted.
  void DetachFromObject() override;

 protected:
  void SubClassWidget(objc_object* view);
  // Gives the view its own class back and leaves the table, keeping the
  // view; the base events are unregistered only when asked.
  void UnSubClassWidget(bool unregisterEvents);
};

}  // namespace Omber::GUI
