#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WindowRoot.h>

#include <algorithm>
#include <string>

namespace Omber::GUI {

namespace Impl = Private::OSUtilsImpl;

CWindowRoot::CWindowRoot() : contentSizeCommand_(this, &CWindowRoot::OnContentChildSizeChanged) {}

CWindowRoot::~CWindowRoot() {
  defaultButtons_.RemoveAll();
  deleteEvent_.Notify();
  window_ = nullptr;
}

IWindow* CWindowRoot::GetGUIWindow(objc_object* window) {
  return Impl::GetGUIWindowPtr(window);
}

void CWindowRoot::OnContentChildSizeChanged() {
  if (contentWidget_.pointer) Impl::SetWindowContentSize(window_, contentWidget_.pointer->GetSize());
}

void CWindowRoot::Destroy() {
  Impl::DestroyWindow(window_);
}

Core::C2DSize CWindowRoot::GetClientSize() const {
  return window_ ? Impl::GetWindowClientSize(window_) : Core::C2DSize(0, 0);
}

Core::C2DRectangle CWindowRoot::GetClientArea() const {
  return Impl::GetWindowClientArea(window_);
}

void CWindowRoot::SendNativeEvent(INativeEvent& event) {
  if (window_) Impl::SendEventToWindow(window_, event);
}

Core::C2DSize CWindowRoot::GetSize() const {
  if (!window_) return Core::C2DSize(0, 0);
  size_ = Impl::GetWindowSize(window_);
  return size_;
}

void CWindowRoot::SetSize(Core::C2DSize const& size) {
  size_ = size;
  if (window_ && Impl::GetWindowSize(window_) != size) Impl::SetWindowSize(window_, size);
}

void CWindowRoot::Enable(bool enable) {
  if (enable == enabled_) return;
  enabled_ = enable;
  Impl::EnableWidget(window_, enable);  // leaves a window as it is
  enableChangedEvent_.Notify();
}

IWindow* CWindowRoot::GetOwner() const {
  return GetGUIWindow(Impl::GetWindowOwner(window_));
}

void CWindowRoot::Show(bool show) {
  if (show == shown_) return;
  shown_ = show;
  Impl::ShowWindow(window_, show);
  showEvent_.Notify();
}

bool CWindowRoot::IsVisible() const {
  return Impl::IsWindowVisible(window_);
}

void CWindowRoot::MoveTo(Core::C2DPoint const& point) {
  const bool moved = point != GetPosition();
  position_ = point;
  if (moved && window_) Impl::MoveWindowTo(window_, point);
}

void CWindowRoot::Move(Core::C2DVector const& vector) {
  if (!window_) {
    position_.Move(vector);
    return;
  }
  Impl::MoveWindow(window_, vector);
}

Core::C2DPoint CWindowRoot::GetPosition() const {
  if (window_) position_ = Impl::GetWindowScreenPosition(window_);
  return position_;
}

void CWindowRoot::BringToTop() {
  Impl::BringWindowToTop(window_);
}

bool CWindowRoot::IsTransparent() const {
  return !Impl::IsWindowOpaque(window_);
}

void CWindowRoot::SetFocus(bool focus) {
  if (focus)
    Impl::ActivateWindow(window_);
  else if (HasFocus())
    Impl::ActivateWindow(nullptr);  // leaves the key window as it is
}

bool CWindowRoot::HasFocus() const {
  return Impl::IsWindowActive(window_);
}

void CWindowRoot::SetOpacity(float opacity) {
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  Impl::SetWindowOpacity(window_, opacity);
  opacityChangedEvent_.Notify();
}

void CWindowRoot::BringToTopMost() {
  Impl::BringWindowToTopMost(window_);
}

void CWindowRoot::SetTitle(char const* title) {
  title_ = title ? title : "";
  Impl::SetWindowTitle(window_, title);
}

char const* CWindowRoot::GetTitle() const {
  if (window_) {
    std::string title;
    Impl::GetWindowTitle(window_, title);
    title_ = title.c_str();
  }
  return title_.GetChar();
}

}  // namespace Omber::GUI
