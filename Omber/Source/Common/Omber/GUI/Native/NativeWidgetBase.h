#pragma once
// CWidgetBase: the framework's native widget, one framework object bound to
// one NSView whose class is a run-time subclass of the view's own class. It
// builds that class (its methods reach the widget through the view's widget
// variable), turns every AppKit callback of the view into a virtual
// "Process" operation and the widget's events, keeps the children of a
// non-flipped view anchored to the top edge and repaints at once on request.
//
// The view itself comes from a derived class (a framework-drawn view or an
// adopted foreign view); that class binds the invoker and the timers to the
// current thread and registers the base events once the view exists.
//
// A listener of the destroy or system event raised as the view goes may
// delete the widget: the widget then stops touching itself, and a
// deallocation still reaches the view's class.
//
// Thread safety: the thread that created the view (the main thread) only.
// Other threads reach the widget through GetThreadInvoker().

#include <Omber/Core/Command.h>
#include <Omber/Core/Lifetime.h>
#include <Omber/GUI/Native/OSXDragDropHelper.h>
#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/OSXThreadInvoker.h>
#include <Omber/GUI/Native/OSXTimerProvider.h>
#include <Omber/GUI/Native/WidgetRoot.h>

namespace Omber::GUI {

class CWidgetBase;

// Draws a native widget's view with all its visible child views.
class CWidgetRecursiveDrawer : public virtual Graphics::I2DDrawer {
 public:
  explicit CWidgetRecursiveDrawer(CWidgetBase& widget) : widget_(widget) {}
  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double) override { return false; }

 private:
  CWidgetBase& widget_;
};

class CWidgetBase : public CWidgetRoot {
 public:
  CWidgetBase();
  CWidgetBase(const CWidgetBase&) = delete;
  CWidgetBase& operator=(const CWidgetBase&) = delete;
  ~CWidgetBase() override;

  // The name of the view's instance variable that holds the widget.
  static const char* GetOSXGUIWidgetBaseAttributeName();

  // The run-time class for views of `viewBaseClass`: found by name, else
  // built by BuildWidgetClass and registered. Records the view base class.
  objc_class* SpecifyWidgetClass(objc_class* viewBaseClass, const char* baseName);

  // Binds the invoker to the current thread and the timers to its run loop.
  void SetThreadToCurrent();
  bool IsCurrentThread() const { return invoker_.IsCurrentThread(); }

  // Sends displayIfNeeded to the view (the queued urgent repaint).
  void UpdateWindow();

  void OSXSetResizeAsNSView(bool resizeAsNSView) { shouldNotMoveWhileResize_ = resizeAsNSView; }
  bool OSXIsResizeAsNSView() const { return shouldNotMoveWhileResize_; }

  // CWidgetRoot overrides
  bool HasFocus() const override { return hasFocus_; }
  void SetOpacity(float opacity) override;
  bool HasMouseCapture() const override { return false; }
  bool RegisterDragSource(IDragDropSource& source) override;
  bool UnRegisterDragSource(IDragDropSource& source) override;
  bool RegisterDropTarget(IDragDropTarget& target) override;
  bool UnRegisterDropTarget(IDragDropTarget& target) override;
  void InvalidateRect(Core::C2DRectangle const& rectangle) override;
  void Invalidate() override;
  void SubInvalidateRect(Core::C2DRectangle const&, bool) override {}
  bool IsTabStop() const override;
  void SetTabStop(bool tabStop) override { tabStop_ = tabStop; }
  void SetHighPriorityPaint(bool highPriority) override { highPriorityPaint_ = highPriority; }
  Graphics::I2DDrawer& GetDrawerWithChildren() override { return childrenDrawer_; }
  void Destroy() override;

  // Own operations
  System::ITimerProvider& GetTimer() override { return timer_; }
  System::IThreadInvoker& GetThreadInvoker() override { return invoker_; }
  virtual Graphics::I2DDrawer* GetInternalDrawer() { return nullptr; }

  // Dispatch entries, called from the view class's methods.
  void DispatchNSEvent(Private::COSXNativeNSEvent& event);
  bool PreProcessNSEvent(Private::COSXNativeNSEvent& event, Core::INotify*& out);
  void PostProcessNSEvent(Private::COSXNativeNSEvent& event, Core::INotify* first);
  // From the tracking area: the mouse entered, moved over, left the view or
  // asks for its cursor.
  void DispatchAreaNSEvent(Private::COSXNativeNSEvent& event);
  virtual void DispatchDeallocEvent(Private::COSXNativeEvent& event);
  void DispatchFrameChangedEvent();
  void DispatchHitTestEvent(Private::COSXNativeHitTestEvent& event) { ProcessHitTestEvent(event); }
  void DispatchAcceptsFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) {
    ProcessAcceptsFirstResponderEvent(event);
  }
  void DispatchBecomeFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event);
  void DispatchResignFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event);
  BOOL DispatchCanBecomeKeyViewEvent() const { return tabStop_ ? YES : NO; }
  void DispatchDidShowHideEvent();
  void DispatchEnableEvent(Private::COSXNativeBoolEvent& event);
  void DispatchOwnerChangedEvent(Private::COSXNativeEvent& event);

 protected:
  // Allocates the view class under `className` with the view base class as
  // superclass and adds the base methods; derived classes add their own. The
  // class has no instance variable of its own, so that a foreign view of the
  // base class can take it; views that hold their widget add the variable.
  virtual objc_class* BuildWidgetClass(objc_class* viewBaseClass, const char* className);
  // Observes the view's frame changes and attaches the drag-and-drop member.
  virtual void RegisterBaseEvents();
  virtual void UnRegisterBaseEvents();
  // Whether a point of the widget's coordinates reaches the widget.
  virtual bool MouseHitTest(Core::C2DPoint const&) { return mouseSensitive_; }
  // Sends the event to the view base class, so that AppKit's own behaviour runs.
  void CallOldWindowProc(INativeEvent& event) override;
  virtual void ProcessNSEvent(Private::COSXNativeNSEvent& event);
  virtual void ProcessAreaNSEvent(Private::COSXNativeNSEvent&) {}
  virtual void ProcessDeallocEvent(INativeEvent& event);
  virtual void ProcessFrameChangedEvent() {}
  virtual void ProcessHitTestEvent(Private::COSXNativeHitTestEvent& event) { CallOldWindowProc(event); }
  virtual void ProcessAcceptsFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) {
    CallOldWindowProc(event);
  }
  virtual void ProcessBecomeFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) {
    CallOldWindowProc(event);
  }
  virtual void ProcessResignFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) {
    CallOldWindowProc(event);
  }
  virtual void ProcessEnableEvent(Private::COSXNativeBoolEvent&) {}
  virtual void ProcessOwnerChangedEvent(Private::COSXNativeEvent&) {}
  virtual void OnMouseCaptureLost() {}

  // Forgets the view and what belongs to it (after deallocation or destroy).
  void ForgetView();
  // For a derived class's own watch across a call that may delete the
  // widget.
  const Core::CLifetime& GetLifetime() const { return lifetime_; }

  objc_class* viewBaseClass_ = nullptr;
  COSXDragDropHelper dragDrop_;
  // The size and position in the parent seen at the last frame change.
  Core::C2DSize lastSize_;
  Core::C2DPoint lastPosition_;
  // The window last seen owning the view.
  objc_object* ownerWindow_ = nullptr;

 private:
  friend class CWidgetRecursiveDrawer;

  COSXTimerProvider timer_;
  COSXThreadInvoker invoker_;
  bool hasFocus_ = false;
  // The view's mouse tracking area (retained) and the object that receives
  // its callbacks (owned), which points back to this widget.
  objc_object* trackingArea_ = nullptr;
  objc_object* areaTracker_ = nullptr;
  bool baseEventsRegistered_ = false;
  bool tabStop_ = false;
  bool shouldNotMoveWhileResize_ = false;
  bool updatePending_ = false;
  bool highPriorityPaint_ = false;
  Core::TCommand<CWidgetBase> updateCommand_;
  CWidgetRecursiveDrawer childrenDrawer_;
  // Watched while the view goes, whose listeners may delete the widget.
  Core::CLifetime lifetime_;
};

}  // namespace Omber::GUI
