/*
 * Implements the common widget operations by forwarding them to the native helpers with view_, and
 * keeps size and position usable when there is no view. Setters for state store the new value
 * before they touch the view and notify listeners last. Positions are relative to the light parent
 * when there is one, so its offset is added on the way to the view and subtracted on the way back.
 */
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WidgetAdapter.h>
#include <Omber/GUI/Native/WidgetIterator.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/GUI/Native/WindowRoot.h>

#include <algorithm>

namespace Omber::GUI {

namespace Impl = Private::OSUtilsImpl;

CWidgetRoot::~CWidgetRoot() {
  deleteEvent_.Notify();
  view_ = nullptr;
  delete cursor_;
  cursor_ = nullptr;
}

IWidget* CWidgetRoot::GetGUIWidget(objc_object* view) {
  return Impl::GetGUIWidgetPtr(view);
}

// The cached size and position are left alone, so the getters go on answering with the last known
// values after the view is gone.
void CWidgetRoot::Destroy() {
  Impl::DestroyWidget(view_);
  view_ = nullptr;
  lightWidgetParent_ = nullptr;
}

Core::C2DSize CWidgetRoot::GetClientSize() const {
  return view_ ? Impl::GetWidgetClientSize(view_) : size_;
}

Core::C2DRectangle CWidgetRoot::GetClientArea() const {
  return view_ ? Impl::GetWidgetClientArea(view_) : Core::C2DRectangle(0, 0, size_.width, size_.height);
}

void CWidgetRoot::SendNativeEvent(INativeEvent& event) {
  if (view_) Impl::SendEventToWidget(view_, event);
}

Core::C2DSize CWidgetRoot::GetSize() const {
  // Each read refreshes the cache, which is why this const method writes a mutable field.
  if (view_) size_ = Impl::GetWidgetSize(view_);
  return size_;
}

void CWidgetRoot::SetSize(Core::C2DSize const& size) {
  size_ = size;
  // The comparison is with the view's real size, not the cache, which may be stale if the view was
  // resized natively.
  if (view_ && Impl::GetWidgetSize(view_) != size) Impl::SetWidgetSize(view_, size);
}

void CWidgetRoot::Enable(bool enable) {
  if (enable == enabled_) return;
  // Stored before the notification, so a listener reads the new state, and one that calls Enable
  // with the same value returns at once.
  enabled_ = enable;
  Impl::EnableWidget(view_, enable);
  enableChangedEvent_.Notify();
}

IWindow* CWidgetRoot::GetOwner() const {
  return CWindowRoot::GetGUIWindow(Impl::GetWidgetOwner(view_));
}

// Records the requested state, which GetShow returns. IsVisible asks the view instead, so the two
// can differ.
void CWidgetRoot::Show(bool show) {
  if (show == shown_) return;
  shown_ = show;
  Impl::ShowWidget(view_, show);
  showEvent_.Notify();
}

bool CWidgetRoot::IsVisible() const {
  return Impl::IsWidgetVisible(view_);
}

void CWidgetRoot::MoveTo(Core::C2DPoint const& point) {
  if (point == GetPosition()) return;
  if (!view_) {
    position_ = point;
    return;
  }
  Core::C2DPoint inHost = point;
  // The view needs coordinates in its superview: with the light parent at (100, 50), MoveTo(10,
  // 20) puts the view at (110, 70).
  if (lightWidgetParent_) inHost.Move(Core::C2DVector(lightWidgetParent_->GetPositionInParentWidget()));
  Impl::MoveWidgetTo(view_, inHost);
}

void CWidgetRoot::Move(Core::C2DVector const& vector) {
  if (!view_) {
    position_.Move(vector);
    return;
  }
  // A relative move needs no light parent offset, since the offset is the same before and after.
  Impl::MoveWidget(view_, vector);
}

Core::C2DPoint CWidgetRoot::GetPosition() const {
  if (!view_) return position_;
  Core::C2DPoint position = Impl::GetWidgetPositionInParent(view_);
  if (lightWidgetParent_) {
    const Core::C2DPoint host = lightWidgetParent_->GetPositionInParentWidget();
    // Reverses the shift made in MoveTo: a view at (110, 70) with the light parent at (100, 50)
    // reports (10, 20).
    position.Move(Core::C2DVector(-host.x, -host.y));
  }
  position_ = position;
  return position;
}

void CWidgetRoot::BringToTop() {
  Impl::BringWidgetToTop(view_);
}

bool CWidgetRoot::IsTransparent() const {
  return !Impl::IsWidgetOpaque(view_);
}

void CWidgetRoot::SetFocus(bool focus) {
  if (focus)
    Impl::SetFocusToWidget(view_);
  else if (HasFocus())
    Impl::SetFocusToWidget(nullptr);  // leaves the focus where it is
}

bool CWidgetRoot::HasFocus() const {
  return Impl::HasWidgetFocus(view_);
}

void CWidgetRoot::SetOpacity(float opacity) {
  // Clamping comes before the comparison, so 1.5 on a fully opaque widget becomes 1.0 and causes
  // neither a redraw nor an event.
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  Invalidate();
  opacityChangedEvent_.Notify();
}

bool CWidgetRoot::DoesMouseHit(Core::C2DPoint const& point) const {
  return Impl::DoesMouseHitWidget(view_, point);
}

Core::TIArgEventProvider<IKeyEvent const&>& CWidgetRoot::GetKeyDownEvent(IKeyEventFilter const* filter) {
  return keyDownManager_.GetKeyEvent(filter);
}

Core::TIArgEventProvider<IKeyEvent const&>& CWidgetRoot::GetKeyUpEvent(IKeyEventFilter const* filter) {
  return keyUpManager_.GetKeyEvent(filter);
}

void CWidgetRoot::Invalidate() {
  if (view_) InvalidateRect(GetClientArea());
}

void CWidgetRoot::SetCursor(ICursor const* cursor) {
  delete cursor_;
  cursor_ = cursor ? cursor->GetSharedCopy() : nullptr;
}

IWidget* CWidgetRoot::GetParentWidget() const {
  // Asking for the parent can adopt a foreign superview and switch its class, even though this
  // getter is const. A view without a superview gives null.
  return CWidgetAdapter::FromOSWidgetRef(Impl::GetWidgetParent(view_));
}

Core::C2DPoint CWidgetRoot::GetPositionInParentWidget() const {
  Core::C2DPoint position = GetPosition();
  // Adds back the offset that GetPosition took off, so (10, 20) inside a light parent at (100, 50)
  // becomes (110, 70).
  if (lightWidgetParent_) position.Move(Core::C2DVector(lightWidgetParent_->GetPositionInParentWidget()));
  return position;
}

Containers::IIterator<IWidget>* CWidgetRoot::BuildChildrenIterator(bool allChildren) {
  // The iterator keeps a reference to this widget and must not outlive it.
  return new CWidgetIterator(*this, allChildren);
}

void CWidgetRoot::SetParentWidget(IWidget& parent) {
  // Without a view the request is dropped, not remembered for later as a size or position would
  // be.
  if (view_) Impl::SetWidgetParent(view_, parent.GetOSRef());
}

void CWidgetRoot::BringAbove(IWidget const& other) {
  Impl::BringWidgetAbove(view_, other.GetOSRef());
}

void CWidgetRoot::BringToBottom() {
  Impl::BringWidgetToBottom(view_);
}

void CWidgetRoot::BringBelow(IWidget const& other) {
  Impl::BringWidgetBelow(view_, other.GetOSRef());
}

Core::C2DPoint CWidgetRoot::GetPositionOnScreen() const {
  return Impl::GetWidgetScreenPosition(view_);
}

void CWidgetRoot::ClientToScreen(Core::C2DPoint& point) const {
  Impl::WidgetClientToScreen(view_, point);
}

bool CWidgetRoot::IsInActiveWindow() const {
  // Depends on the window that holds the view, whether or not this widget has the focus.
  return Impl::IsWindowActive(Impl::GetWidgetOwner(view_));
}

}  // namespace Omber::GUI
