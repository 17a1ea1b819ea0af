#pragma once
// CWindowAdapter: makes a Cocoa window that the framework did not create (a
// host's window, the owner of an editor) usable as a framework window without
// replacing it. The window's class is switched at run time to a subclass of
// its own class that carries the window methods of CWindowBase (and no
// instance variable, so that an existing instance can take it); the pair
// window -> adapter is kept in a module-wide table, through which
// OSUtilsImpl::GetGUIWindowPtr finds the adapter.
//
// Adapters are made on demand by FromOSWindowRef and belong to their window:
// an adapter deletes itself when its window closes or deallocates, and the
// module's adapter manager gives every window still adopted its own class
// back and deletes its adapter when the module goes away. Callers never
// delete an adapter; one that a destroy listener deletes as its window ends
// is not deleted again.
//
// Thread safety: adopting, closing and detaching run on the main thread; the
// table is locked, so OSXGetAdapterForWindow may be called from any thread.

#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/ObjectAdapterManager.h>
#include <Omber/System/CriticalSection.h>

#include <boost/unordered_map.hpp>

namespace Omber::GUI {
class CWindowAdapter;
}

// The module's table from adopted windows to their adapters.
class COSXWindowAdapterPointersTable {
 public:
  // A window that is already present keeps its first adapter.
  void RegisterPointer(objc_object* window, Omber::GUI::CWindowAdapter* adapter);
  // Erases the window whichever adapter it maps to.
  void UnRegisterPointer(objc_object* window, Omber::GUI::CWindowAdapter* adapter);
  Omber::GUI::CWindowAdapter* GetPointerForNSWindow(objc_object* window);

 private:
  Omber::System::CCriticalSection lock_;
  boost::unordered_map<objc_object*, Omber::GUI::CWindowAdapter*> pointers_;
};

namespace Omber::GUI {

class CWindowAdapter : public CWindowBase, protected virtual IObjectAdapter {
 public:
  // The framework window of `window`: its own framework window, else its
  // adapter, made now when there is none (null for null and for an object
  // that is not a window).
  static IWindow* FromOSWindowRef(objc_object* window);
  static CWindowAdapter* OSXGetAdapterForWindow(objc_object* window);
  // The module's window adapter manager.
  static CObjectAdapterManager& GetManager();

  explicit CWindowAdapter(objc_object* window);
  // Detaches from a window it still holds (without closing it).
  ~CWindowAdapter() override;

  // Adopts the window unless it already has a framework window (the adapter
  // then stays without one).
  void SubClassWindow(objc_object* window);
  // Gives the window its own class back and ends the observations; the
  // adapter keeps the window.
  void UnSubClassWindow();
  // As UnSubClassWindow, then forgets the window: it lives on as it was
  // before it was adopted.
  void DetachFromObject() override;
  // Closes the window; the close deletes the adapter.
  void Destroy() override;
  // The window closes or deallocates: gives it its own class back, runs the
  // window's deallocation dispatch and deletes the adapter.
  void DispatchDeallocEvent(Private::COSXNativeEvent& event) override;

 private:
  void RestoreClass();
  objc_class* adapterClass_ = nullptr;
};

}  // namespace Omber::GUI
