#pragma once
// CWidget: the native widget that the framework draws itself. Its view is an
// instance of a run-time subclass of NSView (or of the Cocoa class a derived
// widget chooses) whose drawRect: hands a drawing surface over the view's
// graphics context to the widget's graphics, clipped to the rectangles being
// drawn, and whose mouse, key, modifier, wheel and tracking events become
// calls on three replaceable targets (widget events, mouse, keyboard) and the
// widget's framework events.
//
// It is the base of every native widget that creates its own view: derived
// classes create the view in CreateWithWidget (through CreateOSWidget or
// OSXCreateOSWidgetWithBaseClass), return their graphics from GetGraphics and
// their own targets from the Get...EventsHandler operations, and may add
// methods to the view class in BuildWidgetClass.
//
// Coordinates are the framework's: whole points, origin at the top left,
// y downwards, whatever the view's flipping.
//
// Thread safety: create the widget on the thread that will own the view (the
// main thread); everything runs there. Other threads use GetThreadInvoker().

#include <Omber/GUI/Native/NativeTargets.h>
#include <Omber/GUI/Native/NativeWidgetBase.h>

namespace Omber::Graphics {
class IBitmap;
}

namespace Omber::GUI {

class ILightWidget;

class CWidget : public CWidgetBase, public virtual ICreatableWidget {
 public:
  CWidget();
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;
  ~CWidget() override;

  // CWidgetBase overrides
  bool IsTransparent() const override;
  // True while the pointer is (or was, when it left with a button held)
  // inside the view and one of the buttons seen going down is still down.
  bool HasMouseCapture() const override;
  void ForceEraseBackGround(bool) override {}
  // Records the mode; drawing always goes straight into the view.
  void SetDoubleBuffering(EDrawMode mode) override;
  // Before the view exists the graphics get the size too.
  void SetSize(Core::C2DSize const& size) override;
  // The drawer of GetGraphics(), or null.
  Graphics::I2DDrawer* GetInternalDrawer() override;

  // Creation inside a light widget's native widget, inside a window's
  // content widget (this widget becomes the content widget, not owned) or
  // inside a native widget. False when no view was made.
  virtual bool Create(ILightWidget& host);
  virtual bool Create(IWindow& window);
  bool Create(IWidget& parent) override;
  virtual bool CreateWithLightWidget(ILightWidget& host);
  virtual bool CreateWithWindow(IWindow& window);
  // Every concrete widget creates its view here.
  virtual bool CreateWithWidget(IWidget& parent) = 0;

  // A plain framework view (NSView) in the parent widget's view or in the
  // given native view. The flags and the style are not used on this
  // platform.
  bool CreateOSWidget(IWidget& parent, bool = false, bool = false, int = 0);
  bool CreateOSWidgetWithOSParent(objc_object* parentView, bool = false, bool = false, int = 0);
  // Creates a view of the run-time class over `cocoaClass` named after
  // `baseName` in `parentView`, at the stored position and size, applying
  // the stored show, enable and opacity values. Without a parent view the
  // new view is released and the widget stays without one (the size,
  // open and create notifications still run). False when no view exists
  // afterwards.
  bool OSXCreateOSWidgetWithBaseClass(objc_object* parentView, objc_class* cocoaClass, const char* baseName);

  // Asks the widget events target whether the creation may go on.
  virtual bool ProcessOpenEvent(Private::COSXOpenEvent& event);
  // drawRect: of the view.
  virtual void ProcessDrawEvent(Private::COSXNativeDrawEvent& event);
  // What the view draws (not owned); null: the view base class draws.
  virtual Graphics::I2DGraphics* GetGraphics() { return nullptr; }
  // The targets that receive the view's events; the defaults hand what
  // they get back to the view base class.
  virtual IWidgetEventsTarget& GetWidgetEventsHandler() { return widgetEventsTarget_; }
  virtual IMouseTarget& GetMouseEventsHandler() { return mouseTarget_; }
  virtual IKeyboardTarget& GetKeyboardEventsHandler() { return keyboardTarget_; }

  // The drawer's ContainsPoint for the point, offered to derived widgets.
  static bool ViewContainsPoint(Graphics::I2DDrawer& drawer, Core::C2DPoint const& point, bool = false);
  static bool ViewContainsPointOrCapture(Graphics::I2DDrawer& drawer, Core::C2DPoint const& point);

 protected:
  // Adds drawRect:, isOpaque, acceptsFirstMouse: and the widget variable.
  objc_class* BuildWidgetClass(objc_class* viewBaseClass, const char* className) override;
  // Not mouse-sensitive: no; opaque: yes; else the drawer's answer.
  bool MouseHitTest(Core::C2DPoint const& point) override;
  void ProcessNSEvent(Private::COSXNativeNSEvent& event) override;
  void ProcessAreaNSEvent(Private::COSXNativeNSEvent& event) override;
  void ProcessDeallocEvent(INativeEvent& event) override;
  void ProcessFrameChangedEvent() override;
  void ProcessHitTestEvent(Private::COSXNativeHitTestEvent& event) override;
  void ProcessAcceptsFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) override;
  void ProcessBecomeFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) override;
  void ProcessResignFirstResponderEvent(Private::COSXNativeBoolReturnEvent& event) override;
  void ProcessEnableEvent(Private::COSXNativeBoolEvent& event) override;
  void ProcessOwnerChangedEvent(Private::COSXNativeEvent& event) override;
  void OnMouseCaptureLost() override;

  // Whether a derived widget replaced one of the input targets.
  bool HasOwnInputTargets();

 private:
  // Turns each modifier key whose flag changed into a key down or up.
  void ProcessModifierChange(Private::COSXNativeNSEvent& event);

  CNativeWidgetEventsHandler widgetEventsTarget_;
  CNativeMouseTarget mouseTarget_;
  CNativeKeyboardTarget keyboardTarget_;
  bool rightButtonDown_ = false;
  bool leftButtonDown_ = false;
  bool middleButtonDown_ = false;
  std::uint32_t lastModifierFlags_ = 0;
  // Never built on this platform; the member keeps the recorded mode's meaning.
  Graphics::IBitmap* offscreenBitmap_ = nullptr;
  EDrawMode drawMode_ = kSystemBuffer;
  bool mouseCaptured_ = false;
};

}  // namespace Omber::GUI
