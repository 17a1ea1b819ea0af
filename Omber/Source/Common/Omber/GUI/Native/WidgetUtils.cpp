#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/GUI/Window.h>

#include <Platform/objc/message.h>

#include <algorithm>

namespace Omber::GUI::WidgetUtils {

namespace Impl = Private::OSUtilsImpl;

void ScreenToClient(IWidget const& widget, Core::C2DPoint& point) {
  Impl::ScreenToWidgetClient(widget.GetOSRef(), point);
}

void ClientToScreen(IWidget const& widget, Core::C2DPoint& point) {
  Impl::WidgetClientToScreen(widget.GetOSRef(), point);
}

void CenterWindow(IWindow& window) {
  if (objc_object* native = window.GetOSRef()) objc::Send<void>(native, sel_registerName("center"));
}

void CenterWindowClearOf(IWindow& window, objc_object* owner) {
  CenterWindow(window);
  if (owner == nullptr || owner == window.GetOSRef()) return;
  const Core::C2DRectangle taken(Impl::GetWindowScreenPosition(owner), Impl::GetWindowSize(owner));
  const Core::C2DSize size = window.GetSize();
  constexpr int kGap = 16;
  // The gap around the owner counts as the owner's: a window manager's frames (title bars) take
  // some of it.
  const Core::C2DRectangle kept(taken.x - kGap, taken.y - kGap, taken.width + 2 * kGap,
                                taken.height + 2 * kGap);
  if (taken.IsEmpty() ||
      Core::IntersectRectangles(Core::C2DRectangle(window.GetPosition(), size), kept).IsEmpty())
    return;
  const Core::C2DRectangle screen = OSXGUIUtils::GetScreenRect(nullptr);
  // Right or left of the owner the window's top is the owner's, moved as far as the screen needs
  // (its left edge likewise below or above it); a side where it still leaves the screen is
  // passed over.
  const auto slid = [](int at, int length, int start, int extent) {
    return std::max(start, std::min(at, start + extent - length));
  };
  const int x = slid(taken.x, size.width, screen.x, screen.width);
  const int y = slid(taken.y, size.height, screen.y, screen.height);
  const Core::C2DPoint sides[] = {
      {taken.x + taken.width + kGap, y},
      {x, taken.y + taken.height + kGap},
      {taken.x - kGap - size.width, y},
      {x, taken.y - kGap - size.height},
  };
  for (const Core::C2DPoint& at : sides) {
    if (at.x < screen.x || at.y < screen.y || at.x + size.width > screen.x + screen.width ||
        at.y + size.height > screen.y + screen.height)
      continue;
    window.MoveTo(at);
    return;
  }
}

bool IsInActiveWindow(IWidget& widget) {
  objc_object* window = Impl::GetWidgetOwner(widget.GetOSRef());
  return window && objc::Send<BOOL>(window, sel_registerName("isKeyWindow"));
}

bool IsGUIWidget(objc_object* view) {
  return CWidgetRoot::GetGUIWidget(view) != nullptr;
}

objc_object* GetFirstNonChildParentHWND(IWidget const&) {
  return nullptr;
}

void UpdateIntersectingSiblings(IWidget*, Core::C2DRectangle const&) {}

}  // namespace Omber::GUI::WidgetUtils
