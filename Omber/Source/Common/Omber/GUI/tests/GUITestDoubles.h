#pragma once
// Test doubles for light widgets: a plain drawable that paints one colour,
// a light widget over it, the native side of a tree (a native widget that
// records invalidations and an input manager that keeps the focus), and
// mouse and key events.

#include <Omber/GUI/LightWidget.h>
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

// The native side of a tree: records what reaches it.
class CNativeWidgetStandIn : public virtual IWidget {
 public:
  bool IsEnabled() const override { return true; }
  Core::IEventProvider& GetEnableChangedEvent() override { return event_; }
  void Enable(bool) override {}
  IWindow* GetOwner() const override { return nullptr; }
  void Show(bool) override {}
  bool GetShow() const override { return true; }
  bool IsVisible() const override { return true; }
  Core::IEventProvider& GetShowEvent() override { return event_; }
  void MoveTo(Core::C2DPoint const&) override {}
  void Move(Core::C2DVector const&) override {}
  Core::C2DPoint GetPosition() const override { return {}; }
  void BringToTop() override {}
  bool IsTransparent() const override { return false; }
  void SetFocus(bool) override {}
  bool HasFocus() const override { return false; }
  Core::IEventProvider& GetFocusEvent() override { return event_; }
  void SetOpacity(float) override {}
  float GetOpacity() const override { return 1.0f; }
  Core::IEventProvider& GetOpacityChangedEvent() override { return event_; }
  Core::TIArgEventProvider<IEvent const&>& GetSystemEvent() override { return systemEvent_; }
  void SetAcceptsFocus(bool) override {}
  bool AcceptsFocus() const override { return true; }
  void SetAutoFocus(bool) override {}
  bool IsAutoFocus() const override { return false; }
  bool IsMouseOver() const override { return false; }
  bool HasMouseCapture() const override { return false; }
  bool DoesMouseHit(Core::C2DPoint const&) const override { return true; }
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return pointEvent_; }
  Core::IEventProvider& GetMouseEnterLeaveEvent() override { return event_; }
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseMovedEvent() override { return pointEvent_; }
  Core::TIArgEventProvider<IMouseEvent const&>& GetMouseButtonsChangedEvent() override { return mouseEvent_; }
  Core::TIArgEventProvider<IMouseWheelEvent const&>& GetMouseWheelEvent() override { return wheelEvent_; }
  void SetMouseSensitive(bool) override {}
  bool IsMouseSensitive() const override { return true; }
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyDownEvent(IKeyEventFilter const*) override {
    return keyEvent_;
  }
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyUpEvent(IKeyEventFilter const*) override {
    return keyEvent_;
  }
  bool RegisterDragSource(IDragDropSource&) override { return false; }
  bool UnRegisterDragSource(IDragDropSource&) override { return false; }
  bool RegisterDropTarget(IDragDropTarget&) override { return false; }
  bool UnRegisterDropTarget(IDragDropTarget&) override { return false; }
  void InvalidateRect(Core::C2DRectangle const& rectangle) override { invalidated.push_back(rectangle); }
  void Invalidate() override {}
  void SetCursor(ICursor const*) override {}
  ICursor const* GetCursor() const override { return nullptr; }
  IWidget* GetParentWidget() const override { return nullptr; }
  Core::C2DPoint GetPositionInParentWidget() const override { return {}; }
  Core::IEventProvider& GetPositionInParentWidgetChangedEvent() override { return event_; }
  Core::C2DSize GetSize() const override { return {}; }
  Core::IEventProvider& GetSizeChangedEvent() override { return event_; }
  void SetSize(Core::C2DSize const&) override {}
  void ClientToScreen(Core::C2DPoint& point) const override { point.Move(Core::C2DVector(100, 200)); }
  bool IsInActiveWindow() const override { return active; }

  std::vector<Core::C2DRectangle> invalidated;
  bool active = true;

 private:
  Core::CEventProvider event_;
  Core::TArgEventProvider<IEvent const&> systemEvent_;
  Core::TArgEventProvider<Core::C2DPoint const&> pointEvent_;
  Core::TArgEventProvider<IMouseEvent const&> mouseEvent_;
  Core::TArgEventProvider<IMouseWheelEvent const&> wheelEvent_;
  Core::TArgEventProvider<IKeyEvent const&> keyEvent_;
};

class CTestEvent : public virtual IEvent, public INativeEvent {
 public:
  INativeEvent const& GetNativeEvent() const override { return *this; }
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
