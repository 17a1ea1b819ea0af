/*
 * Builds a window that starts hidden and marks its Cocoa window before the default handler rules
 * on the creation.
 */
#include <Omber/GUI/Native/NullWindow.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>

namespace Omber::GUI {

// The qualified call picks CWindow's handler; the override would return this object as its own
// default target.
CNullWindow::CNullWindow() : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()) {
  Show(false);
}

bool CNullWindow::OnWidgetCreate(IWindowCreateEvent const& event) {
  Private::OSUtilsImpl::SetNullWindow(window_, true);
  return CWidgetEventsTarget::OnWidgetCreate(event);
}

}  // namespace Omber::GUI
