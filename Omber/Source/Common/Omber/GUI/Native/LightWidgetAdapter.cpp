/*
 * Hosts a tree of light widgets inside one native widget. Native mouse, keyboard and widget events
 * reach the adapter's targets, which pick a light widget by hit test, capture or focus and pass
 * the event on. The input manager holds focus and capture and the mouse target holds the hovered
 * widget; all three are plain pointers that DismissWidget clears when a widget leaves the tree.
 * Handlers may change the tree, so the code sets this state before it calls them and compares it
 * again afterwards. Once the root itself has left, Root() and the searches give null. Size and
 * enabled state are mirrored in both directions.
 */
#include <Omber/GUI/LightWidgetUtils.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSXEvents.h>

#include <Platform/AppKit/NSDragging.h>

namespace Omber::GUI {

using Core::C2DPoint;

namespace {

// Strictly inside the child's rectangle: a point on its left or top edge
// stays outside.
bool StrictlyInside(ILightWidget& child, C2DPoint const& point) {
  // A child at x 10 with width 20 is hit between 10 and 30, but not at 10 or 30. Two children that
  // touch at 30 therefore both miss that point, and it falls to what lies behind them.
  const C2DPoint position = child.GetPosition();
  const Core::C2DSize size = child.GetSize();
  return point.x > position.x && point.x < position.x + size.width && point.y > position.y &&
         point.y < position.y + size.height;
}

// Searches depth first and from the last child to the first, so where children overlap the later
// one wins. The point is in the widget's own coordinates. The widget itself is tested after its
// children, so a container that is disabled or not mouse-sensitive does not hide a child that
// qualifies.
template <class Accept>
ILightWidget* FindFromPoint(ILightWidget& widget, C2DPoint const& point, bool top, Accept accept) {
  // Below the top only the own flag is read: the search entered only shown
  // children of a visible widget.
  if (top ? !widget.IsVisible() : !widget.GetShow()) return nullptr;
  std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> children(widget.BuildChildrenIterator());
  for (children->Last(); !children->IsNull(); children->Previous()) {
    ILightWidget& child = *children->Item();
    if (!child.GetShow() || !StrictlyInside(child, point)) continue;
    // Moves the point into the child's coordinates: with the child at (10, 20), the point (15, 26)
    // becomes (5, 6).
    C2DPoint inChild = point;
    Core::C2DVector offset(child.GetPosition());
    offset.Reverse();
    inChild.Move(offset);
    if (ILightWidget* found = FindFromPoint(child, inChild, false, accept)) return found;
  }
  // Reached when no child took the point. A refusal here returns null, and the caller goes on with
  // the sibling below or with the parent.
  if (widget.IsEnabled() && widget.IsMouseSensitive() && accept(widget) && widget.DoesMouseHit(point))
    return &widget;
  return nullptr;
}

using CTranslated = LightWidgetUtils::CEventInWidget;

}  // namespace

// ---------------------------------------------------------------------------
// Hit tests

ILightWidget* CLightWidgetAdapter::FindEnabledChildWidgetFromPoint(ILightWidget& widget,
                                                                   C2DPoint const& point) {
  return FindFromPoint(widget, point, true, [](ILightWidget&) { return true; });
}

// A widget that does not accept the focus is passed over rather than ending the search, so the
// result can lie beneath the widget that FindEnabledChildWidgetFromPoint gives for the same point.
ILightWidget* CLightWidgetAdapter::FindFocusEnabledChildWidgetFromPoint(ILightWidget& widget,
                                                                        C2DPoint const& point) {
  return FindFromPoint(widget, point, true, [](ILightWidget& w) { return w.AcceptsFocus(); });
}

// The widget itself counts too, not just its children. An invisible widget rules out its whole
// subtree, while a disabled or insensitive one still has its children looked at.
bool CLightWidgetAdapter::HasEnabledMouseSensitiveChildren(ILightWidget& widget) {
  if (!widget.IsVisible()) return false;
  if (widget.IsEnabled() && widget.IsMouseSensitive()) return true;
  std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> children(widget.BuildChildrenIterator());
  for (children->First(); !children->IsNull(); children->Next())
    if (HasEnabledMouseSensitiveChildren(*children->Item())) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Input manager

CLightWidgetAdapter::CInputManager::CInputManager(IWidget& adapter, ILightWidget& root,
                                                  CMouseTarget& mouseTarget)
    : adapter_(adapter), root_(root), mouseTarget_(mouseTarget) {}

CLightWidgetAdapter::CInputManager::~CInputManager() {
  // The native widget must not keep pointers to them.
  if (dragSource_) adapter_.UnRegisterDragSource(*dragSource_);
  if (dropTarget_) adapter_.UnRegisterDropTarget(*dropTarget_);
}

// Moves the light focus and brings the native focus in line with it. Setting the widget that
// already has the focus sends no loss, but tells it OnSetFocus again if the native widget is
// focused.
void CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget) {
  focusInvalid_ = false;
  ILightWidget* previous = focus_;
  // Stored before any handler runs. When the native widget answers a withdrawal with OnKillFocus,
  // which calls SetFocus(nullptr) again, the focus is already null and no widget is told twice.
  focus_ = widget;
  if (previous != nullptr && previous != widget) {
    Private::CDummyEvent event;
    previous->GetKeyboardEventsHandler().OnKillFocus(event);
  }
  if ((widget != nullptr) != adapter_.HasFocus()) {
    // The native widget calls the keyboard target when its focus moved,
    // which tells the light focus.
    adapter_.SetFocus(widget != nullptr);
  } else if (widget != nullptr) {
    Private::CDummyEvent event;
    widget->GetKeyboardEventsHandler().OnSetFocus(event);
  }
}

// Looks for an auto-focus widget under the pointer after the tree has changed. If there is none,
// the current focus stays.
void CLightWidgetAdapter::CInputManager::ReevaluateFocus() {
  // Cleared first, because the SetFocus below can lead back to GetCurrentFocus, which would
  // otherwise start over.
  focusInvalid_ = false;
  if (rootLeft_ || !adapter_.IsInActiveWindow() || !adapter_.IsMouseOver()) return;
  // No event is at hand here, so the position is asked from the system in screen coordinates and
  // then converted.
  C2DPoint point = OSUtils::GetMouseCursorPosition(adapter_.GetOSRef());
  OSUtils::ScreenToWidgetClient(adapter_.GetOSRef(), point);
  ILightWidget* found = FindFocusEnabledChildWidgetFromPoint(root_, point);
  if (found != nullptr && found->IsAutoFocus()) found->SetFocus(true);
}

// Although const, this can move the focus and run focus handlers. Callers must use the returned
// widget and not one they fetched earlier.
ILightWidget* CLightWidgetAdapter::CInputManager::GetCurrentFocus() const {
  // Asking for the focus is where a change of the tree is looked at.
  if (focusInvalid_) const_cast<CInputManager*>(this)->ReevaluateFocus();
  return focus_;
}

// Clears the hovered widget along with the focus, without sending it a leave. It serves
// DetachChildren and OnWidgetDestroy, where the light widgets are about to lose their place.
void CLightWidgetAdapter::CInputManager::DropFocus() {
  focusInvalid_ = false;
  ILightWidget* previous = focus_;
  focus_ = nullptr;
  if (previous != nullptr) {
    Private::CDummyEvent event;
    previous->GetKeyboardEventsHandler().OnKillFocus(event);
  }
  // The light focus is already null here, so the OnKillFocus that may follow from the native side
  // finds no widget left to tell.
  if (adapter_.HasFocus()) adapter_.SetFocus(false);
  mouseTarget_.ForgetHovered();
}

// Forgets a leaving widget wherever it is remembered. None of its handlers is called, since it may
// be in the middle of its destruction.
void CLightWidgetAdapter::CInputManager::DismissWidget(ILightWidget* widget) {
  if (widget == nullptr) return;
  // From here on the root is not touched through this adapter's searches or Root().
  if (widget == &root_) rootLeft_ = true;
  if (focus_ == widget) focus_ = nullptr;
  if (capture_ == widget) capture_ = nullptr;
  if (mouseTarget_.GetHovered() == widget) mouseTarget_.ForgetHovered();
  if (dragSource_) dragSource_->DismissWidget(widget);
  if (dropTarget_) dropTarget_->DismissWidget(widget);
}

// Counts requests, so several light widgets can share one native registration. After two enables
// and one disable the count is 1 and the source stays; the second disable removes it.
void CLightWidgetAdapter::CInputManager::EnableDragSource(bool enable) {
  if (enable) {
    if (dragSourceCount_++ == 0) {
      dragSource_ = std::make_unique<CLightWidgetAdapterDragSource>(root_);
      adapter_.RegisterDragSource(*dragSource_);
    }
    return;
  }
  // An unbalanced withdrawal is ignored: the count never goes below zero.
  if (dragSourceCount_ == 0) return;
  if (--dragSourceCount_ == 0 && dragSource_) {
    // Unregistered before it is destroyed, as the native widget keeps a pointer to it.
    adapter_.UnRegisterDragSource(*dragSource_);
    dragSource_.reset();
  }
}

// The count covers the requests for all types together. Enabling "a" and "b" and then disabling
// "a" leaves 1, so the target stays and just gives up "a".
void CLightWidgetAdapter::CInputManager::EnableDropTargetForType(char const* type, bool enable) {
  if (enable) {
    if (dropTargetCount_++ == 0 || !dropTarget_) {
      dropTarget_ = std::make_unique<CLightWidgetAdapterDropTarget>(root_);
    }
    // Registered again so that the native side reads the new list of types.
    adapter_.UnRegisterDropTarget(*dropTarget_);
    dropTarget_->RegisterType(type, true);
    adapter_.RegisterDropTarget(*dropTarget_);
    return;
  }
  if (dropTargetCount_ == 0) return;
  --dropTargetCount_;
  if (!dropTarget_) return;
  adapter_.UnRegisterDropTarget(*dropTarget_);
  // With the last request gone the target is destroyed with its list, so the type need not be
  // taken out first.
  if (dropTargetCount_ == 0) {
    dropTarget_.reset();
  } else {
    dropTarget_->RegisterType(type, false);
    adapter_.RegisterDropTarget(*dropTarget_);
  }
}

// ---------------------------------------------------------------------------
// Mouse target

ILightWidget* CLightWidgetAdapter::CMouseTarget::Find(C2DPoint const& point) const {
  // The root may be destroyed once it has left, so the flag is asked before the reference is used.
  return inputManager_.HasRootLeft() ? nullptr : FindEnabledChildWidgetFromPoint(root_, point);
}

ILightWidget* CLightWidgetAdapter::CMouseTarget::FindFocus(C2DPoint const& point) const {
  return inputManager_.HasRootLeft() ? nullptr : FindFocusEnabledChildWidgetFromPoint(root_, point);
}

// The capture wins wherever the pointer is, so a button pressed on a widget and released outside
// it still reaches that widget.
ILightWidget* CLightWidgetAdapter::CMouseTarget::FindEnabledChildWidgetOrCaptureFromPoint(
    ILightWidget& widget, C2DPoint const& point) {
  if (ILightWidget* capture = inputManager_.GetCurrentMouseCapture()) return capture;
  return inputManager_.HasRootLeft() ? nullptr : FindEnabledChildWidgetFromPoint(widget, point);
}

// Shared by both buttons, with the handler to call passed in. The pressed widget becomes the
// capture and receives the moves and drags that follow.
void CLightWidgetAdapter::CMouseTarget::ButtonDown(IMouseEvent const& event,
                                                   void (IMouseTarget::*handler)(IMouseEvent const&)) {
  const C2DPoint point = event.GetPoint();
  ILightWidget* widget = Find(point);
  // Captured before the handler runs, so that a widget destroyed by it is dropped through
  // DismissWidget. A press that hits nothing clears an older capture.
  inputManager_.SetCapture(widget);
  if (widget == nullptr) return;
  // Read before the handler runs, which may delete the widget.
  const bool acceptsFocus = widget->AcceptsFocus();
  (widget->GetMouseEventsHandler().*handler)(CTranslated(event, *widget));
  // A widget that accepts the focus took it itself; pressing one that does
  // not (a label on a text field) focuses what lies below it.
  if (!acceptsFocus) {
    // Searched afresh from the point, because the handler may have changed the tree.
    if (ILightWidget* focusable = FindFocus(point)) focusable->SetFocus(true);
  }
}

void CLightWidgetAdapter::CMouseTarget::ButtonUp(IMouseEvent const& event,
                                                 void (IMouseTarget::*up)(IMouseEvent const&),
                                                 void (IMouseTarget::*click)(IMouseEvent const&)) {
  ILightWidget* widget = FindEnabledChildWidgetOrCaptureFromPoint(root_, event.GetPoint());
  if (widget != nullptr) {
    // Just a widget that holds the capture gets a click after its up event. One found by position,
    // after a press elsewhere that captured nothing, gets the up alone.
    const bool captured = widget == inputManager_.GetCurrentMouseCapture();
    (widget->GetMouseEventsHandler().*up)(CTranslated(event, *widget));
    // The up handler may have destroyed the widget: the capture tells.
    if (captured && widget == inputManager_.GetCurrentMouseCapture())
      (widget->GetMouseEventsHandler().*click)(CTranslated(event, *widget));
  }
  // While another button is still held the capture stays, so that its release reaches the captured
  // widget as well.
  if (!event.IsAnyButtonDown()) inputManager_.SetCapture(nullptr);
}

void CLightWidgetAdapter::CMouseTarget::OnLButtonDown(IMouseEvent const& event) {
  ButtonDown(event, &IMouseTarget::OnLButtonDown);
}

void CLightWidgetAdapter::CMouseTarget::OnRButtonDown(IMouseEvent const& event) {
  ButtonDown(event, &IMouseTarget::OnRButtonDown);
}

void CLightWidgetAdapter::CMouseTarget::OnLButtonUp(IMouseEvent const& event) {
  ButtonUp(event, &IMouseTarget::OnLButtonUp, &IMouseTarget::OnLButtonClick);
}

void CLightWidgetAdapter::CMouseTarget::OnRButtonUp(IMouseEvent const& event) {
  ButtonUp(event, &IMouseTarget::OnRButtonUp, &IMouseTarget::OnRButtonClick);
}

void CLightWidgetAdapter::CMouseTarget::OnLButtonDoubleClick(IMouseEvent const& event) {
  if (ILightWidget* widget = Find(event.GetPoint()))
    widget->GetMouseEventsHandler().OnLButtonDoubleClick(CTranslated(event, *widget));
}

void CLightWidgetAdapter::CMouseTarget::OnRButtonDoubleClick(IMouseEvent const& event) {
  if (ILightWidget* widget = FindEnabledChildWidgetOrCaptureFromPoint(root_, event.GetPoint()))
    widget->GetMouseEventsHandler().OnRButtonDoubleClick(CTranslated(event, *widget));
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(IMouseEvent const& event) {
  // The pointer comes from outside the native widget, so no light widget counts as hovered and
  // none is sent a leave.
  hovered_ = nullptr;
  const C2DPoint point = event.GetPoint();
  ILightWidget* widget = Find(point);
  if (widget == nullptr) return;
  // Hovered before the handler runs, so that a widget deleted by it is
  // forgotten again.
  hovered_ = widget;
  const bool acceptsFocus = widget->AcceptsFocus();
  widget->GetMouseEventsHandler().OnMouseEnter(CTranslated(event, *widget));
  if (acceptsFocus) return;
  IWidget* native = root_.GetParentWidget();
  // Hovering is weaker than pressing: it moves the focus just to an auto-focus widget, and just in
  // the active window, whereas ButtonDown focuses whatever accepts it.
  if (native != nullptr && native->IsInActiveWindow()) {
    ILightWidget* focusable = FindFocus(point);
    if (focusable != nullptr && focusable->IsAutoFocus()) focusable->SetFocus(true);
  }
}

// Turns native moves into enter, move and leave. Going from widget A to widget B, A gets a leave
// and B an enter from the same event; B gets its first move with the next one. With a capture the
// target is the captured widget, whatever lies under the pointer.
void CLightWidgetAdapter::CMouseTarget::OnMouseMove(IMouseEvent const& event) {
  const C2DPoint point = event.GetPoint();
  ILightWidget* capture = inputManager_.GetCurrentMouseCapture();
  ILightWidget* target = capture != nullptr ? capture : Find(point);
  bool hit = false;
  if (target != nullptr) {
    const CTranslated translated(event, *target);
    hit = target->DoesMouseHit(translated.GetPoint());
    if (target == capture && target->IsMouseOver() && !hit) {
      // The captured widget is left, but keeps receiving the moves.
      hovered_ = nullptr;
      target->GetMouseEventsHandler().OnMouseLeave(translated);
      if (capture != inputManager_.GetCurrentMouseCapture()) return;  // gone with its handler
    }
  }
  // In the captured case hovered_ may have been cleared just above; the code then falls through to
  // the branch that sends a plain move.
  ILightWidget* previous = hovered_;
  if (previous != nullptr && previous == target) {
    target->GetMouseEventsHandler().OnMouseMove(CTranslated(event, *target));
    return;
  }
  if (previous != nullptr) {
    // Cleared before the leave is sent, so that a handler that destroys the widget leaves no
    // pointer behind.
    hovered_ = nullptr;
    const Private::CEvent plain(event.GetNativeEvent());
    previous->GetMouseEventsHandler().OnMouseLeave(plain);
    // The leave may have changed the tree: the target is taken again.
    if (capture != nullptr) {
      // The captured widget was dropped by the leave handler, so target may no longer exist.
      if (capture != inputManager_.GetCurrentMouseCapture()) return;
    } else {
      target = Find(point);
    }
  }
  if (target == nullptr) {
    hovered_ = nullptr;
    return;
  }
  // Outside its own area the captured widget gets moves without an enter, and hovered_ stays null
  // until the pointer comes back.
  if (target == capture && !hit) {
    target->GetMouseEventsHandler().OnMouseMove(CTranslated(event, *target));
    return;
  }
  // The move that enters a widget reaches it as an enter.
  hovered_ = target;
  target->GetMouseEventsHandler().OnMouseEnter(CTranslated(event, *target));
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(IMouseEvent const& event) {
  if (ILightWidget* widget = Find(event.GetPoint()))
    widget->GetMouseEventsHandler().OnMouseHover(CTranslated(event, *widget));
}

// The pointer left the native widget. The light capture survives if the native widget still holds
// the mouse, so that a drag can go on outside the view.
void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(IEvent const& event) {
  IWidget* native = inputManager_.HasRootLeft() ? nullptr : root_.GetParentWidget();
  if (native == nullptr || !native->HasMouseCapture()) inputManager_.SetCapture(nullptr);
  if (ILightWidget* hovered = hovered_) {
    hovered_ = nullptr;
    hovered->GetMouseEventsHandler().OnMouseLeave(event);
  }
}

// Drags go to the captured widget alone. Dragged out of its area it gets the drag and then a
// leave; dragged back in, it gets an enter and then the drag.
bool CLightWidgetAdapter::CMouseTarget::OnMouseDrag(IMouseEvent const& event) {
  ILightWidget* capture = inputManager_.GetCurrentMouseCapture();
  if (capture == nullptr) return false;
  const CTranslated translated(event, *capture);
  if (hovered_ == nullptr && capture->DoesMouseHit(translated.GetPoint())) {
    hovered_ = capture;
    capture->GetMouseEventsHandler().OnMouseEnter(translated);
  }
  // Handlers may drop the capture (or destroy the widget): it is read again.
  if (capture != inputManager_.GetCurrentMouseCapture()) return false;
  const bool handled = capture->GetMouseEventsHandler().OnMouseDrag(translated);
  // The handler ended the capture, so the widget is not touched again, but its answer still
  // counts.
  if (capture != inputManager_.GetCurrentMouseCapture()) return handled;
  if (hovered_ != nullptr && capture->IsMouseOver() && !capture->DoesMouseHit(translated.GetPoint())) {
    capture->GetMouseEventsHandler().OnMouseLeave(translated);
    hovered_ = nullptr;
  }
  return handled;
}

// The wheel goes to the focused widget, not to the one under the pointer, and its event is passed
// on without translation.
void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(IMouseWheelEvent const& event) {
  if (ILightWidget* focus = inputManager_.GetCurrentFocus())
    focus->GetMouseEventsHandler().OnMouseWheel(event);
}

// ---------------------------------------------------------------------------
// Keyboard target

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(IKeyEvent const& event) {
  if (ILightWidget* focus = inputManager_.GetCurrentFocus())
    focus->GetKeyboardEventsHandler().OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(IKeyEvent const& event) {
  if (ILightWidget* focus = inputManager_.GetCurrentFocus()) focus->GetKeyboardEventsHandler().OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnHotKey(IHotKeyEvent const& event) {
  if (ILightWidget* focus = inputManager_.GetCurrentFocus())
    focus->GetKeyboardEventsHandler().OnHotKey(event);
}

// Without a focused light widget no key is claimed.
bool CLightWidgetAdapter::CKeyboardTarget::IsHandledKey(IKeyEvent const& event) const {
  ILightWidget* focus = inputManager_.GetCurrentFocus();
  return focus != nullptr && focus->GetKeyboardEventsHandler().IsHandledKey(event);
}

// The second half of SetFocus: when the native focus arrives, the light widget chosen beforehand
// is told here. That is why SetFocus does not tell it itself in that case.
void CLightWidgetAdapter::CKeyboardTarget::OnSetFocus(IEvent const& event) {
  if (ILightWidget* focus = inputManager_.GetCurrentFocus())
    focus->GetKeyboardEventsHandler().OnSetFocus(event);
}

// Losing the native focus ends the light focus, whose widget is told through SetFocus, and any
// capture with it.
void CLightWidgetAdapter::CKeyboardTarget::OnKillFocus(IEvent const&) {
  inputManager_.SetFocus(nullptr);
  inputManager_.SetCapture(nullptr);
}

// ---------------------------------------------------------------------------
// Adapter

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget& root, Core::EOwnership ownership)
    : CWidgetEventsTarget(CWidget::GetWidgetEventsHandler()),
      root_(&root, ownership),
      inputManager_(*this, root, mouseTarget_),
      mouseTarget_(root, inputManager_),
      keyboardTarget_(inputManager_),
      sizeCommand_(this, &CLightWidgetAdapter::OnLightWidgetSizeChanged),
      enableCommand_(this, &CLightWidgetAdapter::OnLightWidgetEnableChanged) {
  SetDoubleBuffering(kOwnBuffer);
  // From here on the root and its children report to the input manager.
  root.SetParent(static_cast<IWidget&>(*this), inputManager_);
  root.GetEnableChangedEvent().AddListener(enableCommand_);
  root.GetGraphics().GetSizeChangedEvent().AddListener(sizeCommand_);
  // The listeners tell of later changes, so the present size and enabled state are copied once by
  // hand.
  CWidget::SetSize(root.GetGraphics().GetSize());
  Enable(root.IsEnabled());
}

CLightWidgetAdapter::~CLightWidgetAdapter() {
  // A root that left (destroyed, or moved into another tree) is not touched:
  // it may be gone.
  if (!inputManager_.HasRootLeft()) {
    // The commands are members of the adapter; a root that is not owned can outlive it and must
    // not keep references to them.
    root_->GetGraphics().GetSizeChangedEvent().RemoveListener(sizeCommand_);
    root_->GetEnableChangedEvent().RemoveListener(enableCommand_);
    root_->SetParent(nullptr, Core::kOwned, nullptr);
  }
  // An owned root goes while the input manager it reports to still lives:
  // its destructor and its children's tell the manager that they leave.
  root_.Reset();
}

bool CLightWidgetAdapter::CreateWithWidget(IWidget& parent) {
  return CreateOSWidget(parent, true, true, 0);
}

// The one way the adapter's forwarding methods reach the root. Null means that it has left, and
// callers then do nothing or answer null or false.
ILightWidget* CLightWidgetAdapter::Root() const {
  return inputManager_.HasRootLeft() ? nullptr : root_.pointer;
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetGraphics() {
  ILightWidget* root = Root();
  return root != nullptr ? &root->GetGraphicsWithChildren() : nullptr;
}

void CLightWidgetAdapter::SetCursor(ICursor const* cursor) {
  if (ILightWidget* root = Root()) root->SetCursor(cursor);
}

// Asks the hovered light widget, which need not be the root that SetCursor changes. Null when none
// is hovered.
ICursor const* CLightWidgetAdapter::GetCursor() const {
  ILightWidget* hovered = mouseTarget_.GetHovered();
  return hovered != nullptr ? hovered->GetCursor() : nullptr;
}

void CLightWidgetAdapter::SetMouseSensitive(bool on) {
  if (ILightWidget* root = Root()) root->SetMouseSensitive(on);
  CWidget::SetMouseSensitive(on);
}

// The native widget also counts as sensitive if some shown light widget in it is, even when its
// own flag is off.
bool CLightWidgetAdapter::IsMouseSensitive() const {
  if (CWidget::IsMouseSensitive()) return true;
  ILightWidget* root = Root();
  return root != nullptr && HasEnabledMouseSensitiveChildren(*root);
}

bool CLightWidgetAdapter::MouseHitTest(C2DPoint const& point) {
  ILightWidget* root = Root();
  if (root == nullptr) return false;
  // A drag goes to the view under the pointer: while one runs, the view is
  // hit where a light widget takes drops, mouse-sensitive or not.
  if (pf::appkit::IsDragging() && FindDropTargetChildWidgetFromPoint(*root, point).second != nullptr)
    return true;
  if (!IsMouseSensitive()) return false;
  // The view is hit just where a light widget would take the mouse, so gaps between the light
  // widgets are not hit.
  return FindEnabledChildWidgetFromPoint(*root, point) != nullptr;
}

// The native capture is gone, so a light widget must not go on receiving moves as if it still had
// it.
void CLightWidgetAdapter::OnMouseCaptureLost() {
  CWidget::OnMouseCaptureLost();
  inputManager_.SetCapture(nullptr);
}

void CLightWidgetAdapter::DetachChildren() {
  // Comes first, so that the focused widget hears of its loss while it is still attached.
  inputManager_.DropFocus();
  if (ILightWidget* root = Root()) root->DetachChildren();
}

// Carries a native resize to the root. OnLightWidgetSizeChanged covers the other direction.
void CLightWidgetAdapter::OnWidgetSize(ISizeEvent const& event) {
  if (ILightWidget* root = Root()) root->GetGraphics().SetSize(event.GetSize());
  CWidgetEventsTarget::OnWidgetSize(event);
}

void CLightWidgetAdapter::OnWidgetEnable(IEnableEvent const& event) {
  if (ILightWidget* root = Root()) root->Enable(event.GetEnable());
  CWidgetEventsTarget::OnWidgetEnable(event);
}

void CLightWidgetAdapter::OnWidgetDestroy(IEvent const& event) {
  // Done before the event is passed on, while the light widget can still be told that it loses the
  // focus.
  inputManager_.DropFocus();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

void CLightWidgetAdapter::OnOwnerWindowChanged(IEvent const& event) {
  CWidgetEventsTarget::OnOwnerWindowChanged(event);
}

void CLightWidgetAdapter::OnLightWidgetSizeChanged() {
  CWidget::SetSize(root_->GetGraphics().GetSize());
}

// The counterpart of OnWidgetEnable: the root's own state is read again and applied to the native
// widget.
void CLightWidgetAdapter::OnLightWidgetEnableChanged() {
  Enable(root_->IsEnabled());
}

}  // namespace Omber::GUI
