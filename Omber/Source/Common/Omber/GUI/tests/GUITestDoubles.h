#pragma once
// Test doubles for light widgets: a plain drawable that paints one colour,
// a light widget over it, a root widget with trivial native parts, the native
// side of a tree (a native widget that records invalidations and an input
// manager that keeps the focus), and mouse and key events.

#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurface.h>

#include <string>
#include <vector>

namespace Omber::GUI::Testing {

// Paints its whole rectangle with one opaque colour.
class CColourGraphics : public Graphics::C2DGraphicsBase {
 public:
  CColourGraphics(Core::C2DSize size, double r, double g, double b) : r_(r), g_(g), b_(b) { SetSize(size); }
  void Draw(Graphics::IDrawSurface& surface) const override {
    ++draws;
    surface.source().SetRGBA(r_, g_, b_, 1.0);
    surface.Paint();
  }
  bool ContainsPoint(Core::C2DPoint const& point) const override {
    return !(hole && point.x == 0 && point.y == 0);
  }
  bool HandleOpacity(double) override { return acceptsOpacity; }
  bool IsTransparent() const override { return false; }
  void Change() { NotifyGraphicsChanged(); }

  mutable int draws = 0;
  bool acceptsOpacity = false;
  bool hole = false;  // (0, 0) is not hit

 private:
  double r_, g_, b_;
};

class CTestWidget : public CLightWidget {
 public:
  explicit CTestWidget(Core::C2DSize size, double r = 1.0, double g = 0.0, double b = 0.0)
      : graphics(size, r, g, b) {
    RegisterGraphicsInvalidatedEvents();
  }
  ~CTestWidget() override { UnRegisterGraphicsInvalidatedEvents(); }
  Graphics::I2DGraphics& GetGraphics() override { return graphics; }
  using CLightWidget::GetGraphics;

  CColourGraphics graphics;
};

// Timers that never fire, and an invoker that runs every command at once.
class CNoTimers : public System::ITimerProvider {
 public:
  void SetTimer(int, Core::ICommand*) override {}
  void KillTimer(Core::ICommand*, bool) override {}
};
class CRunNow : public System::IThreadInvoker {
 public:
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override {
    command.Execute();
    if (ownership == Core::kOwned) delete &command;
    return true;
  }
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override {
    return InvokeAndWait(command, ownership);
  }
  bool IsCurrentThread() const override { return true; }
};

// A root widget with what the native widget classes add left trivial: no
// drawing, no capture, timers that never fire and an invoker that runs at
// once. Attach binds it to a view as a native widget does.
class CTestNativeWidget : public CWidgetRoot {
 public:
  ~CTestNativeWidget() override { Attach(nullptr); }
  void Attach(objc_object* view) {
    Private::OSUtilsImpl::SetGUIWidgetPtr(view_, nullptr);
    view_ = view;
    Private::OSUtilsImpl::SetGUIWidgetPtr(view_, this);
  }
  void SetLightWidgetParent(IWidgetBase* parent) { lightWidgetParent_ = parent; }
  void SetMouseOver(bool over) { mouseOver_ = over; }

  bool HasMouseCapture() const override { return false; }
  bool RegisterDragSource(IDragDropSource&) override { return false; }
  bool UnRegisterDragSource(IDragDropSource&) override { return false; }
  bool RegisterDropTarget(IDragDropTarget&) override { return false; }
  bool UnRegisterDropTarget(IDragDropTarget&) override { return false; }
  void InvalidateRect(Core::C2DRectangle const& rectangle) override { invalidated.push_back(rectangle); }
  void SubInvalidateRect(Core::C2DRectangle const&, bool) override {}
  Containers::IIterator<IWidget>* BuildChildrenIterator(bool) override { return nullptr; }
  bool IsTabStop() const override { return false; }
  void SetTabStop(bool) override {}
  void ForceEraseBackGround(bool) override {}
  void SetDoubleBuffering(EDrawMode) override {}
  void SetHighPriorityPaint(bool) override {}
  Graphics::I2DDrawer& GetDrawerWithChildren() override { return drawer_; }
  System::ITimerProvider& GetTimer() override { return timer_; }
  System::IThreadInvoker& GetThreadInvoker() override { return invoker_; }
  void CallOldWindowProc(INativeEvent&) override {}

  std::vector<Core::C2DRectangle> invalidated;

 private:
  CColourGraphics drawer_{Core::C2DSize(0, 0), 0, 0, 0};
  CNoTimers timer_;
  CRunNow invoker_;
};

// The native side of a tree: a widget without a view, visible and hit
// everywhere, that records the invalidations reaching it.
class CNativeWidgetStandIn : public CTestNativeWidget {
 public:
  bool DoesMouseHit(Core::C2DPoint const&) const override { return true; }
  bool IsVisible() const override { return true; }
  void ClientToScreen(Core::C2DPoint& point) const override { point.Move(Core::C2DVector(100, 200)); }
  bool IsInActiveWindow() const override { return active; }

  bool active = true;
};

class CTestEvent : public virtual IEvent, public INativeEvent {
 public:
  INativeEvent const& GetNativeEvent() const override { return *this; }
  void SendToSuperClass(objc_class*) override {}
  void SendToTarget(objc_object*) override {}
  objc_object* GetObject() const override { return nullptr; }
  objc_selector* GetSelector() const override { return nullptr; }
  objc_object* GetNSEvent() const override { return nullptr; }
  void* GetArgument() const override { return nullptr; }
};

// Keeps the focus and tells the widgets that gain and lose it; remembers
// the widgets it was told to forget.
class CInputManagerStandIn : public IInputManager {
 public:
  void SetFocus(ILightWidget* widget) override {
    if (widget == focus) return;
    ILightWidget* previous = focus;
    focus = widget;
    CTestEvent event;
    if (previous != nullptr) previous->GetKeyboardEventsHandler().OnKillFocus(event);
    if (focus != nullptr) focus->GetKeyboardEventsHandler().OnSetFocus(event);
  }
  ILightWidget* GetCurrentFocus() const override { return focus; }
  void InvalidateFocus() override { ++focusChecks; }
  void SetCapture(ILightWidget* widget) override { capture = widget; }
  ILightWidget* GetCurrentMouseCapture() const override { return capture; }
  bool HasWidgetCapture(ILightWidget const* widget) const override {
    return widget != nullptr && widget == capture;
  }
  void EnableDragSource(bool) override {}
  void EnableDropTargetForType(char const*, bool) override {}
  void DismissWidget(ILightWidget* widget) override {
    dismissed.push_back(widget);
    if (widget == focus) focus = nullptr;
    if (widget == capture) capture = nullptr;
  }

  ILightWidget* focus = nullptr;
  ILightWidget* capture = nullptr;
  int focusChecks = 0;
  std::vector<ILightWidget*> dismissed;
};

class CTestMouseEvent : public virtual IMouseEvent, public CTestEvent {
 public:
  explicit CTestMouseEvent(Core::C2DPoint point = {}) : point_(point) {}
  Core::C2DPoint GetPoint() const override { return point_; }
  bool IsKeyDown(Keys::EVirtualModifierKey) const override { return false; }
  bool IsButtonDown(EMouseButton button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }

 private:
  Core::C2DPoint point_;
};

class CTestKeyEvent : public virtual IKeyEvent, public CTestEvent {
 public:
  explicit CTestKeyEvent(Keys::EVirtualKey key) : key_(key) {}
  Keys::EVirtualKey GetVirtualKey() const override { return key_; }
  char GetChar() const override { return -1; }
  char const* GetUniChar() const override { return nullptr; }
  bool IsKeyDown(Keys::EVirtualModifierKey) const override { return false; }
  int GetRepetitionCount() const override { return 1; }

 private:
  Keys::EVirtualKey key_;
};

}  // namespace Omber::GUI::Testing
