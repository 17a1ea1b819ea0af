#pragma once
// CLightWidgetAdapter: the native widget that hosts a tree of light widgets.
// Its view paints the root light widget with all its children, its size
// follows the root's drawable (and the other way round), and its mouse,
// keyboard, focus, capture, cursor and drag-and-drop traffic goes to the
// light widgets:
// - the input manager (CInputManager) is what the light widgets see: the
//   focus, the mouse capture, the drag-and-drop registrations of the tree;
// - the mouse target (CMouseTarget) finds the light widget under the mouse
//   (or the one holding the capture) and hands it the event in its own
//   coordinates, turning presses and releases into clicks and moves into
//   enters and leaves;
// - the keyboard target (CKeyboardTarget) hands keys to the focused widget.
//
// Focus, capture and the hovered widget are plain pointers: the light
// widgets tell the input manager when they leave the tree (DismissWidget),
// and DetachChildren and the destruction of the view drop the focus and the
// hovered widget.
//
// Ownership: the root is deleted with the adapter when it was given with
// kOwned, before the input manager it reports to goes. A root the adapter
// does not own may be destroyed before the adapter (the adapter then leaves
// it alone); one that outlives the adapter must be given a new parent before
// it is used again.
//
// Thread safety: the thread that runs the native widgets only; nothing is
// locked. Handlers may change the tree, the focus or the capture while they
// run: every event reads them again.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/LightWidgetDragDrop.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>

namespace Omber::GUI {

class CLightWidgetAdapter : public CWidget, private CWidgetEventsTarget {
 public:
  class CMouseTarget;

  class CInputManager : public virtual IInputManager {
   public:
    CInputManager(IWidget& adapter, ILightWidget& root, CMouseTarget& mouseTarget);
    CInputManager(const CInputManager&) = delete;
    CInputManager& operator=(const CInputManager&) = delete;
    // Unregisters the adapter drag source and drop target from the native
    // widget and deletes them.
    ~CInputManager() override;

    // The previous focus loses it; the native focus follows whether there is
    // a light focus, and the new focus is told it has it.
    void SetFocus(ILightWidget* widget) override;
    // After a change of the tree, first gives the focus to the auto-focus
    // widget under the mouse, if any (once per InvalidateFocus).
    ILightWidget* GetCurrentFocus() const override;
    void InvalidateFocus() override { focusInvalid_ = true; }
    void SetCapture(ILightWidget* widget) override { capture_ = widget; }
    ILightWidget* GetCurrentMouseCapture() const override { return capture_; }
    bool HasWidgetCapture(ILightWidget const* widget) const override { return capture_ == widget; }
    // The first drag source of the tree registers one adapter drag source on
    // the native widget, the last one removes it; each drop target type is
    // counted, and the adapter drop target lists the types in use.
    void EnableDragSource(bool enable) override;
    void EnableDropTargetForType(char const* type, bool enable) override;
    // Forgets the widget as focus (without telling it), capture, hovered
    // widget and current drag source or drop target.
    void DismissWidget(ILightWidget* widget) override;

    // The focus becomes null (the previous one is told it lost it) and the
    // native focus is given up.
    void DropFocus();
    // Null while the tree has no drag source (no drop target type).
    CLightWidgetAdapterDragSource* GetDragSource() const { return dragSource_.get(); }
    CLightWidgetAdapterDropTarget* GetDropTarget() const { return dropTarget_.get(); }
    // Whether the root told the manager that it left (it was destroyed or
    // moved into another tree).
    bool HasRootLeft() const { return rootLeft_; }

   private:
    void ReevaluateFocus();

    ILightWidget* focus_ = nullptr;
    ILightWidget* capture_ = nullptr;
    IWidget& adapter_;
    ILightWidget& root_;
    CMouseTarget& mouseTarget_;
    int dragSourceCount_ = 0;
    int dropTargetCount_ = 0;
    std::unique_ptr<CLightWidgetAdapterDragSource> dragSource_;
    std::unique_ptr<CLightWidgetAdapterDropTarget> dropTarget_;
    bool focusInvalid_ = true;
    bool rootLeft_ = false;
  };

  class CMouseTarget : public virtual IMouseTarget {
   public:
    CMouseTarget(ILightWidget& root, CInputManager& inputManager)
        : root_(root), inputManager_(inputManager) {}

    // Presses capture the widget under the mouse; releases go to the capture
    // (and make a click of it); double clicks, hovers and drags go to the
    // widget under the mouse or the capture; moves become enters, moves and
    // leaves; the wheel goes to the focused widget. Clicks of the native
    // widget are ignored.
    void OnLButtonDown(IMouseEvent const& event) override;
    void OnLButtonUp(IMouseEvent const& event) override;
    void OnLButtonClick(IMouseEvent const&) override {}
    void OnLButtonDoubleClick(IMouseEvent const& event) override;
    void OnRButtonDown(IMouseEvent const& event) override;
    void OnRButtonUp(IMouseEvent const& event) override;
    void OnRButtonClick(IMouseEvent const&) override {}
    void OnRButtonDoubleClick(IMouseEvent const& event) override;
    void OnMouseEnter(IMouseEvent const& event) override;
    void OnMouseMove(IMouseEvent const& event) override;
    void OnMouseHover(IMouseEvent const& event) override;
    void OnMouseLeave(IEvent const& event) override;
    bool OnMouseDrag(IMouseEvent const& event) override;
    void OnMouseWheel(IMouseWheelEvent const& event) override;

    // The widget holding the capture, whatever the point; else the widget
    // under the point.
    ILightWidget* FindEnabledChildWidgetOrCaptureFromPoint(ILightWidget& widget, Core::C2DPoint const& point);
    // The light widget that last received OnMouseEnter and no OnMouseLeave.
    ILightWidget* GetHovered() const { return hovered_; }
    void ForgetHovered() { hovered_ = nullptr; }

   private:
    // The searches from the root; nothing once the root left.
    ILightWidget* Find(Core::C2DPoint const& point) const;
    ILightWidget* FindFocus(Core::C2DPoint const& point) const;
    void ButtonDown(IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&));
    void ButtonUp(IMouseEvent const& event, void (IMouseTarget::*up)(IMouseEvent const&),
                  void (IMouseTarget::*click)(IMouseEvent const&));

    ILightWidget& root_;
    ILightWidget* hovered_ = nullptr;
    CInputManager& inputManager_;
  };

  class CKeyboardTarget : public virtual IKeyboardTarget {
   public:
    explicit CKeyboardTarget(CInputManager& inputManager) : inputManager_(inputManager) {}
    // To the focused light widget; nothing (false) without one.
    void OnKeyDown(IKeyEvent const& event) override;
    void OnKeyUp(IKeyEvent const& event) override;
    void OnHotKey(IHotKeyEvent const& event) override;
    bool IsHandledKey(IKeyEvent const& event) const override;
    void OnSetFocus(IEvent const& event) override;
    // The native widget lost the keyboard focus: the light focus and the
    // capture are dropped.
    void OnKillFocus(IEvent const& event) override;

   private:
    CInputManager& inputManager_;
  };

  CLightWidgetAdapter(ILightWidget& root, Core::EOwnership ownership);
  CLightWidgetAdapter(const CLightWidgetAdapter&) = delete;
  CLightWidgetAdapter& operator=(const CLightWidgetAdapter&) = delete;
  ~CLightWidgetAdapter() override;

  bool CreateWithWidget(IWidget& parent) override;
  ILightWidget& GetLightWidget() const { return *root_.pointer; }
  CInputManager& GetInputManager() { return inputManager_; }

  // The root's picture with all its children (none once the root left).
  Graphics::I2DGraphics* GetGraphics() override;
  IWidgetEventsTarget& GetWidgetEventsHandler() override { return *this; }
  IMouseTarget& GetMouseEventsHandler() override { return mouseTarget_; }
  IKeyboardTarget& GetKeyboardEventsHandler() override { return keyboardTarget_; }

  // The root's cursor is set; the cursor shown is the hovered widget's
  // (none when no light widget is hovered).
  void SetCursor(ICursor const* cursor) override;
  ICursor const* GetCursor() const override;
  void SetMouseSensitive(bool on) override;
  // The native flag, or whether any light widget takes the mouse.
  bool IsMouseSensitive() const override;

  // Drops the focus and the hovered widget, then every child of the root.
  void DetachChildren();

  // The light widget that receives the mouse at a point of `widget`'s
  // coordinates: the deepest, topmost, visible, enabled and mouse-sensitive
  // widget whose drawable is hit there. A child is entered only when the
  // point lies strictly inside its rectangle (its left and top edges
  // excluded); disabled or insensitive widgets let the mouse through to
  // what lies below them, but not their children.
  static ILightWidget* FindEnabledChildWidgetFromPoint(ILightWidget& widget, Core::C2DPoint const& point);
  // The same search for a widget that accepts the focus.
  static ILightWidget* FindFocusEnabledChildWidgetFromPoint(ILightWidget& widget,
                                                            Core::C2DPoint const& point);
  // Whether a visible, enabled and mouse-sensitive widget exists in the
  // subtree.
  static bool HasEnabledMouseSensitiveChildren(ILightWidget& widget);

 protected:
  // False where no light widget takes the mouse, so that clicks there reach
  // the views behind the adapter; during a drag also true where a light
  // widget takes drops.
  bool MouseHitTest(Core::C2DPoint const& point) override;
  void OnMouseCaptureLost() override;

  // Widget events: the size and enable state go to the root, the
  // destruction of the view drops the focus and the hovered widget.
  void OnWidgetSize(ISizeEvent const& event) override;
  void OnWidgetEnable(IEnableEvent const& event) override;
  void OnWidgetDestroy(IEvent const& event) override;
  void OnOwnerWindowChanged(IEvent const& event) override;

 private:
  // The root, null once it left.
  ILightWidget* Root() const;
  void OnLightWidgetSizeChanged();
  void OnLightWidgetEnableChanged();

  Core::TOwnership<ILightWidget> root_;
  CInputManager inputManager_;
  CMouseTarget mouseTarget_;
  CKeyboardTarget keyboardTarget_;
  Core::TCommand<CLightWidgetAdapter> sizeCommand_;
  Core::TCommand<CLightWidgetAdapter> enableCommand_;
};

}  // namespace Omber::GUI
