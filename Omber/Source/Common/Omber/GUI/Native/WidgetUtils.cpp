#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/GUI/Window.h>

#include <Platform/objc/message.h>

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
