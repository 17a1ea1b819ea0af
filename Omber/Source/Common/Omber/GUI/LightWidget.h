#pragma once
// Light widgets: windowless widgets with a position, a size (that of their
// drawable), visibility, an enable state, an opacity, a blend mode, an
// ordered list of child light widgets and a drawable of their own. A tree of
// light widgets lives inside one native widget, which paints the root's
// picture with children and routes input through an input manager.
//
// Coordinates: a widget's position is its top-left corner in its parent (or,
// for a root, in the native widget); its drawable draws from (0, 0). The
// first child is drawn first (bottom), the last child last (top).
//
// A widget is free (no parents), a child (a light parent, through which it
// reaches the native widget and the input manager) or a root (a native
// parent and an input manager, set by SetParent(IWidget&, IInputManager&)).
// Invalidations climb to the native widget, moved into each parent's
// coordinates and clipped to its area.
//
// Ownership: a parent deletes the children it owns when it detaches all its
// children and when it is destroyed; DetachWidget hands the ownership back.
// A widget that is destroyed leaves its parent, and the input manager is
// told about it and about every widget of its subtree, so that the focus,
// capture and hover never point at a dead widget.
//
// Thread safety: the thread that runs the native widgets only; nothing is
// locked. Re-entrancy within that thread is expected.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/Ownership.h>
#include <Omber/GUI/KeyEventsManager.h>
#include <Omber/GUI/WidgetBase.h>
#include <Omber/Graphics/DrawSurface.h>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Omber::Graphics {
class IBitmap;
}

namespace Omber::GUI {

class ILightWidget;

// What a light widget sees of its host's input state.
class IInputManager {
 public:
  // The widget that gets the keyboard focus (null: none).
  virtual void SetFocus(ILightWidget* widget) = 0;
  virtual ILightWidget* GetCurrentFocus() const = 0;
  // The focus must be checked again (a widget was hidden, moved, disabled).
  virtual void InvalidateFocus() = 0;
  virtual void SetCapture(ILightWidget* widget) = 0;
  virtual ILightWidget* GetCurrentMouseCapture() const = 0;
  virtual bool HasWidgetCapture(ILightWidget const* widget) const = 0;
  virtual void EnableDragSource(bool enable) = 0;
  virtual void EnableDropTargetForType(char const* type, bool enable) = 0;
  // The widget leaves the tree: the manager forgets every reference to it.
  virtual void DismissWidget(ILightWidget* widget) = 0;
  virtual ~IInputManager() = default;
};

class ILightWidget : public virtual IWidgetBase {
 public:
  virtual IInputManager* GetInputManager() const = 0;
  // Makes the widget the root of a native widget's tree.
  virtual void SetParent(IWidget& widget, IInputManager& manager) = 0;
  virtual Core::C2DPoint GetPositionOnScreen() const = 0;
  virtual Core::IEventProvider& GetVisibilityInParentWidgetChangedEvent() = 0;
  // Notify the widget's event, then the same on every child.
  virtual void NotifyVisibilityInParentWidgetChanged() const = 0;
  virtual void NotifyPositionInParentWidgetChanged() const = 0;
  virtual ILightWidget* GetParent() const = 0;
  // Makes the widget a child of `parent` (none for null), inserted after
  // `after` (at the end when `after` is null or not a child).
  virtual void SetParent(ILightWidget* parent, Core::EOwnership ownership, ILightWidget* after) = 0;
  virtual void AddWidget(ILightWidget& child, Core::EOwnership ownership, ILightWidget* after) = 0;
  // Removes the child without deleting it and returns the ownership it had.
  virtual Core::EOwnership DetachWidget(ILightWidget& child) = 0;
  // Drops every child, deleting the owned ones.
  virtual void DetachChildren() = 0;
  // A new iterator over the children in drawing order; the caller deletes it.
  virtual Containers::I2WaysIterator<ILightWidget>* BuildChildrenIterator() = 0;
  // The widget's own drawable.
  virtual Graphics::I2DGraphics& GetGraphics() = 0;
  virtual Graphics::I2DGraphics const& GetGraphics() const = 0;
  // The drawable of the widget with all its children.
  virtual Graphics::I2DGraphics& GetGraphicsWithChildren() = 0;
  virtual Graphics::I2DGraphics const& GetGraphicsWithChildren() const = 0;
  // The targets the input manager calls, with events in widget coordinates.
  virtual IKeyboardTarget& GetKeyboardEventsHandler() = 0;
  virtual IMouseTarget& GetMouseEventsHandler() = 0;
  virtual IDragDropSource* GetDragSourceAt(Core::C2DPoint const& point) = 0;
  virtual IDragDropTarget* GetDropTargetAt(Core::C2DPoint const& point) = 0;
  virtual Core::TIConstValue<EWidgetState>& GetState() = 0;
  // A buffered widget keeps its picture with children in an offscreen
  // bitmap, redrawn only after an invalidation inside its subtree.
  virtual void SetBuffered(bool buffered) = 0;
  virtual bool IsBuffered() const = 0;
  virtual void SetBlendMode(Graphics::BlendMode mode) = 0;
  virtual Graphics::BlendMode GetBlendMode() const = 0;
};

class CLightWidget : public virtual ILightWidget {
 public:
  // The drawable of a widget with its children: draws the widget's own
  // drawable, then every shown child clipped to its rectangle, with the
  // widget's opacity and blend mode, through an offscreen buffer when the
  // own drawable cannot apply them (or when the widget is buffered).
  class CRecursiveGraphics : public virtual Graphics::I2DGraphics {
   public:
    explicit CRecursiveGraphics(CLightWidget& widget);
    CRecursiveGraphics(const CRecursiveGraphics&) = delete;
    CRecursiveGraphics& operator=(const CRecursiveGraphics&) = delete;
    ~CRecursiveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) const override;
    // The own drawable, then the children (shown or not) in list order.
    bool ContainsPoint(Core::C2DPoint const& point) const override;
    bool HandleOpacity(double opacity) override;
    Core::TIArgEventProvider<Core::C2DRectangle const&>& GetGraphicsChangedEvent() override {
      return changed_;
    }
    bool IsTransparent() const override;
    // Those of the widget's own drawable.
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() override;
    void SetSize(Core::C2DSize const& size) override;

    void SetBuffered(bool buffered);
    bool IsBuffered() const { return buffered_; }
    // The offscreen bitmap, or null.
    Graphics::IBitmap const* GetBuffer() const { return buffer_.get(); }

   private:
    void DoDraw(Graphics::IDrawSurface& surface) const;
    void DrawThroughBuffer(Graphics::IDrawSurface& surface, double opacity) const;
    void OnWidgetInvalidated(Core::C2DRectangle const& rectangle);

    CLightWidget& widget_;
    Core::TArgEventProvider<Core::C2DRectangle const&> changed_;
    Core::TArgCommand<CRecursiveGraphics, Core::C2DRectangle const&> invalidatedCommand_;
    bool buffered_ = false;
    mutable std::unique_ptr<Graphics::IBitmap> buffer_;
    mutable bool dirty_ = true;
  };

  CLightWidget();
  CLightWidget(const CLightWidget&) = delete;
  CLightWidget& operator=(const CLightWidget&) = delete;
  // Tells the input manager about the whole subtree, drops the children
  // (deleting the owned ones) and leaves the parent.
  ~CLightWidget() override;

  // --- enable, visibility, geometry
  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChanged_; }
  void Enable(bool enable) override;
  IWindow* GetOwner() const override;
  void Show(bool show) override;
  bool GetShow() const override { return shown_; }
  bool IsVisible() const override;
  Core::IEventProvider& GetShowEvent() override { return showEvent_; }
  void MoveTo(Core::C2DPoint const& point) override;
  void Move(Core::C2DVector const& vector) override;
  Core::C2DPoint GetPosition() const override { return position_; }
  void BringToTop() override;
  bool IsTransparent() const override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusEvent() override { return focusEvent_; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return static_cast<float>(opacity_); }
  Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChanged_; }
  Core::TIArgEventProvider<IEvent const&>& GetSystemEvent() override { return systemEvent_; }

  // --- input
  void SetAcceptsFocus(bool accepts) override { acceptsFocus_ = accepts; }
  bool AcceptsFocus() const override { return acceptsFocus_; }
  void SetAutoFocus(bool on) override;
  bool IsAutoFocus() const override { return mouseTarget_.autoFocus_; }
  bool IsMouseOver() const override { return mouseTarget_.mouseOver_; }
  bool HasMouseCapture() const override;
  // Inside the widget's area and on its own drawable; children not asked.
  bool DoesMouseHit(Core::C2DPoint const& point) const override;
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return mouseHover_; }
  Core::IEventProvider& GetMouseEnterLeaveEvent() override { return mouseEnterLeave_; }
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseMovedEvent() override { return mouseMoved_; }
  Core::TIArgEventProvider<IMouseEvent const&>& GetMouseButtonsChangedEvent() override {
    return mouseButtons_;
  }
  Core::TIArgEventProvider<IMouseWheelEvent const&>& GetMouseWheelEvent() override { return mouseWheel_; }
  void SetMouseSensitive(bool sensitive) override { mouseSensitive_ = sensitive; }
  bool IsMouseSensitive() const override { return mouseSensitive_; }
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyDownEvent(IKeyEventFilter const* filter) override;
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyUpEvent(IKeyEventFilter const* filter) override;
  bool RegisterDragSource(IDragDropSource& source) override;
  bool UnRegisterDragSource(IDragDropSource& source) override;
  bool RegisterDropTarget(IDragDropTarget& target) override;
  bool UnRegisterDropTarget(IDragDropTarget& target) override;

  // --- invalidation and cursor
  void InvalidateRect(Core::C2DRectangle const& rectangle) override;
  void Invalidate() override;
  void SetCursor(ICursor const* cursor) override;
  ICursor const* GetCursor() const override { return cursor_.get(); }

  // --- tree
  IWidget* GetParentWidget() const override;
  Core::C2DPoint GetPositionInParentWidget() const override;
  Core::IEventProvider& GetPositionInParentWidgetChangedEvent() override { return positionInParentChanged_; }
  IInputManager* GetInputManager() const override;
  void SetParent(IWidget& widget, IInputManager& manager) override;
  Core::C2DPoint GetPositionOnScreen() const override;
  Core::IEventProvider& GetVisibilityInParentWidgetChangedEvent() override {
    return visibilityInParentChanged_;
  }
  void NotifyVisibilityInParentWidgetChanged() const override;
  void NotifyPositionInParentWidgetChanged() const override;
  ILightWidget* GetParent() const override { return parent_; }
  void SetParent(ILightWidget* parent, Core::EOwnership ownership, ILightWidget* after) override;
  void AddWidget(ILightWidget& child, Core::EOwnership ownership, ILightWidget* after) override;
  Core::EOwnership DetachWidget(ILightWidget& child) override;
  void DetachChildren() override;
  Containers::I2WaysIterator<ILightWidget>* BuildChildrenIterator() override;

  // --- drawing
  Graphics::I2DGraphics& GetGraphics() override = 0;
  Graphics::I2DGraphics const& GetGraphics() const override;
  Graphics::I2DGraphics& GetGraphicsWithChildren() override { return recursiveGraphics_; }
  Graphics::I2DGraphics const& GetGraphicsWithChildren() const override { return recursiveGraphics_; }
  IKeyboardTarget& GetKeyboardEventsHandler() override { return keyboardTarget_; }
  IMouseTarget& GetMouseEventsHandler() override { return mouseTarget_; }
  // The most recently registered source (target) that contains the point,
  // when the point hits the widget; null otherwise.
  IDragDropSource* GetDragSourceAt(Core::C2DPoint const& point) override;
  IDragDropTarget* GetDropTargetAt(Core::C2DPoint const& point) override;
  Core::TIConstValue<EWidgetState>& GetState() override { return state_; }
  void SetBuffered(bool buffered) override { recursiveGraphics_.SetBuffered(buffered); }
  bool IsBuffered() const override { return recursiveGraphics_.IsBuffered(); }
  void SetBlendMode(Graphics::BlendMode mode) override;
  Graphics::BlendMode GetBlendMode() const override { return blendMode_; }

  virtual Core::IEventProvider& GetInvalidateEvent() { return invalidateEvent_; }
  virtual Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateRectEvent() {
    return invalidateRect_;
  }
  // The size of the widget's own drawable.
  Core::C2DSize GetSize() const override;
  void SetSize(Core::C2DSize const& size) override;
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged_; }

  // After a change of the own drawable, its changed rectangle is redrawn;
  // after a change of its size, the old and new areas are. A widget whose
  // drawable can change calls it once the drawable exists, and calls
  // UnRegisterGraphicsInvalidatedEvents before the drawable goes away.
  void RegisterGraphicsInvalidatedEvents();
  void UnRegisterGraphicsInvalidatedEvents();
  CRecursiveGraphics const& GetRecursiveGraphics() const { return recursiveGraphics_; }

 protected:
  // The widget's own input handlers; the plain forwarding targets (which do
  // nothing) unless a derived widget returns its own.
  virtual IKeyboardTarget& _GetKeyboardEventsHandler() { return plainKeyboardTarget_; }
  virtual IMouseTarget& _GetMouseEventsHandler() { return plainMouseTarget_; }
  // Redraws the widget's whole area in its parent without raising the
  // widget's own invalidation events: its picture did not change.
  void _InvalidateOthers();

 private:
  class CLightMouseTarget : public virtual IMouseTarget {
   public:
    explicit CLightMouseTarget(CLightWidget& widget) : widget_(widget) {}
    void OnLButtonDown(IMouseEvent const& event) override;
    void OnLButtonUp(IMouseEvent const& event) override;
    void OnLButtonClick(IMouseEvent const& event) override;
    void OnLButtonDoubleClick(IMouseEvent const& event) override;
    void OnRButtonDown(IMouseEvent const& event) override;
    void OnRButtonUp(IMouseEvent const& event) override;
    void OnRButtonClick(IMouseEvent const& event) override;
    void OnRButtonDoubleClick(IMouseEvent const& event) override;
    void OnMouseEnter(IMouseEvent const& event) override;
    void OnMouseMove(IMouseEvent const& event) override;
    void OnMouseHover(IMouseEvent const& event) override;
    void OnMouseLeave(IEvent const& event) override;
    bool OnMouseDrag(IMouseEvent const& event) override;
    void OnMouseWheel(IMouseWheelEvent const& event) override;

    CLightWidget& widget_;
    bool mouseOver_ = false;
    bool autoFocus_ = false;

   private:
    void ButtonDown(IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&));
    void AfterButton(IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&),
                     bool buttons);
  };

  class CLightKeyboardTarget : public virtual IKeyboardTarget {
   public:
    explicit CLightKeyboardTarget(CLightWidget& widget) : widget_(widget) {}
    void OnKeyDown(IKeyEvent const& event) override;
    void OnKeyUp(IKeyEvent const& event) override;
    void OnHotKey(IHotKeyEvent const& event) override;
    bool IsHandledKey(IKeyEvent const& event) const override;
    void OnSetFocus(IEvent const& event) override;
    void OnKillFocus(IEvent const& event) override;

   private:
    CLightWidget& widget_;
  };

  using Children = std::list<Core::TOwnership<ILightWidget>>;

  // The widget's state value from its flags: disabled, mouse over, focused
  // or normal.
  void UpdateState();
  // Forwards an invalidated rectangle; with `notify` the widget's own
  // invalidation events are raised too.
  void InvalidateRect(Core::C2DRectangle const& rectangle, bool notify);
  void OnSizeChanged();
  Children::iterator FindChild(ILightWidget const* child);
  // Takes a dying child's record out without asking the child anything.
  void ForgetChild(ILightWidget const* child);
  // Each registered source is announced once, each target with its types.
  void AnnounceRegistrations(IInputManager& manager, bool enable) const;
  static void AnnounceTypes(IInputManager& manager, IDragDropTarget const& target, bool enable);
  // Tells the manager that the widget and every widget under it leave.
  static void DismissSubtree(IInputManager& manager, ILightWidget& widget);

  Children children_;
  bool shown_ = true;
  bool enabled_ = true;
  bool mouseSensitive_ = true;
  Core::C2DPoint position_;
  double opacity_ = 1.0;
  Graphics::BlendMode blendMode_ = Graphics::kDrawOpOver;
  Core::TValue<EWidgetState> state_{kNormal};
  std::unique_ptr<ICursor> cursor_;
  ILightWidget* parent_ = nullptr;
  IWidget* parentWidget_ = nullptr;
  IInputManager* inputManager_ = nullptr;
  Core::CEventProvider showEvent_;
  Core::CEventProvider enableChanged_;
  Core::CEventProvider invalidateEvent_;
  Core::TArgEventProvider<Core::C2DRectangle const&> invalidateRect_;
  Core::CEventProvider sizeChanged_;
  Core::CEventProvider mouseEnterLeave_;
  Core::CEventProvider focusEvent_;
  Core::CEventProvider opacityChanged_;
  Core::CEventProvider positionInParentChanged_;
  Core::CEventProvider visibilityInParentChanged_;
  Core::TArgEventProvider<Core::C2DPoint const&> mouseHover_;
  Core::TArgEventProvider<Core::C2DPoint const&> mouseMoved_;
  Core::TArgEventProvider<IMouseEvent const&> mouseButtons_;
  Core::TArgEventProvider<IMouseWheelEvent const&> mouseWheel_;
  Core::TArgEventProvider<IEvent const&> systemEvent_;
  CKeyEventsManager keyDownManager_;
  CKeyEventsManager keyUpManager_;
  CKeyboardTarget plainKeyboardTarget_;
  CMouseTarget plainMouseTarget_;
  CLightMouseTarget mouseTarget_{*this};
  CLightKeyboardTarget keyboardTarget_{*this};
  CRecursiveGraphics recursiveGraphics_{*this};
  bool acceptsFocus_ = true;
  Core::TArgCommand<IWidgetBase, Core::C2DRectangle const&> invalidateCommand_;
  Core::TCommand<CLightWidget> sizeCommand_;
  Core::C2DSize lastKnownSize_;
  std::vector<IDragDropSource*> dragSources_;
  std::vector<IDragDropTarget*> dropTargets_;
  bool busy_ = false;
  bool registered_ = false;
  // Where each child's record lies in children_: finding a child costs the
  // same however many siblings it has.
  std::unordered_map<ILightWidget const*, Children::iterator> childIndex_;
};

// Takes out of `region` what the shown, opaque widgets of the subtree of
// `widget` cover inside `clip` (both in the coordinates of widget's parent),
// as far as the rest stays one rectangle. A transparent widget lets its
// children decide, each limited to its visible part; a hidden one takes
// nothing away.
void IntersectWithWidgetAndChildren(Core::C2DRectangle& region, ILightWidget& widget,
                                    Core::C2DRectangle const& clip);

}  // namespace Omber::GUI
