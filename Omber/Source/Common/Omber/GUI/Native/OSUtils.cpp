/*
 * Gives callers one set of functions for native views and windows, whether or not a framework
 * object stands behind them. Many calls first look up that object: if there is one, its own
 * virtual method does the work, otherwise Impl acts on the native reference. Calls with no such
 * choice, among them those for the cursor, keys and message boxes, go straight to Impl. No state
 * is kept here between calls, but initialising this unit also installs GetSystemColor as the
 * colour source of SystemColors.
 */
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WidgetRoot.h>
#include <Omber/GUI/Native/WindowRoot.h>

namespace Omber::GUI::OSUtils {

namespace Impl = Private::OSUtilsImpl;

namespace {

// A null result is the signal for the native path, so callers test it before use. The pointer is
// borrowed and looked up afresh on each call; nothing here stores or deletes it.
IWidget* WidgetOf(objc_object* view) {
  return CWidgetRoot::GetGUIWidget(view);
}

// The counterpart of WidgetOf for windows: null sends the caller to Impl with the same native
// reference.
IWindow* WindowOf(objc_object* window) {
  return CWindowRoot::GetGUIWindow(window);
}

// The light widgets take the system colours from here (see SystemColors.h).
[[maybe_unused]] const bool systemColorsInstalled = (SystemColors::SetSource(&GetSystemColor), true);

}  // namespace

void InvalidateWidget(objc_object*) {}

void InvalidateWidgetRect(objc_object*, const Core::C2DRectangle&) {}

void MoveWidget(objc_object* view, const Core::C2DVector& vector) {
  if (IWidget* widget = WidgetOf(view))
    widget->Move(vector);
  else
    Impl::MoveWidget(view, vector);
}

void ShowWidget(objc_object* view, bool show) {
  if (IWidget* widget = WidgetOf(view))
    widget->Show(show);
  else
    Impl::ShowWidget(view, show);
}

void EnableWidget(objc_object* view, bool enable) {
  if (IWidget* widget = WidgetOf(view))
    widget->Enable(enable);
  else
    Impl::EnableWidget(view, enable);
}

void SetWidgetSize(objc_object* view, const Core::C2DSize& size) {
  if (IWidget* widget = WidgetOf(view))
    widget->SetSize(size);
  else
    Impl::SetWidgetSize(view, size);
}

// The widget pointer is not used again after Destroy, so the call may end the widget's life
// without harm to this function.
void DestroyWidget(objc_object* view) {
  if (IWidget* widget = WidgetOf(view))
    widget->Destroy();
  else
    Impl::DestroyWidget(view);
}

void BringWidgetToTop(objc_object* view) {
  if (IWidget* widget = WidgetOf(view))
    widget->BringToTop();
  else
    Impl::BringWidgetToTop(view);
}

// Stays native even when both views have framework widgets, unlike BringWidgetToTop, so no widget
// method runs for this change of order.
void BringWidgetAbove(objc_object* view, objc_object* other) {
  Impl::BringWidgetAbove(view, other);
}

void SetFocusToWidget(objc_object* view) {
  if (IWidget* widget = WidgetOf(view))
    widget->SetFocus(true);
  else
    Impl::SetFocusToWidget(view);
}

void ScreenToWidgetClient(objc_object* view, Core::C2DPoint& point) {
  Impl::ScreenToWidgetClient(view, point);
}

void WidgetClientToScreen(objc_object* view, Core::C2DPoint& point) {
  Impl::WidgetClientToScreen(view, point);
}

// SetParentWidget takes a framework widget by reference, so both lookups must succeed. A framework
// view put into a foreign parent, for example, takes the native path although its own widget was
// found.
void SetWidgetParent(objc_object* view, objc_object* parent) {
  IWidget* widget = WidgetOf(view);
  IWidget* parentWidget = WidgetOf(parent);
  if (widget && parentWidget)
    widget->SetParentWidget(*parentWidget);
  else
    Impl::SetWidgetParent(view, parent);
}

bool IsWidgetVisible(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->IsVisible() : Impl::IsWidgetVisible(view);
}

// The framework asks the opposite question, hence the negation: a widget whose IsTransparent is
// true gives false here. The native branch already answers for opacity and is not negated.
bool IsWidgetOpaque(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? !widget->IsTransparent() : Impl::IsWidgetOpaque(view);
}

Core::C2DPoint GetWidgetPositionInParent(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->GetPosition() : Impl::GetWidgetPositionInParent(view);
}

Core::C2DPoint GetWidgetScreenPosition(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->GetPositionOnScreen() : Impl::GetWidgetScreenPosition(view);
}

Core::C2DSize GetWidgetSize(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->GetSize() : Impl::GetWidgetSize(view);
}

Core::C2DSize GetWidgetClientSize(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->GetClientSize() : Impl::GetWidgetClientSize(view);
}

Core::C2DRectangle GetWidgetClientArea(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->GetClientArea() : Impl::GetWidgetClientArea(view);
}

// Returns the native parent for framework views too; a caller that wants a widget has to look it
// up from the result.
objc_object* GetWidgetParent(objc_object* view) {
  return Impl::GetWidgetParent(view);
}

// The framework's owner comes first, and the native lookup covers a foreign view as well as a
// widget whose GetOwner is null. Once an owner is found its GetOSRef is final: if that is null,
// null is returned with no native lookup.
objc_object* GetWidgetOwner(objc_object* view) {
  if (IWidget* widget = WidgetOf(view)) {
    IWindow* owner = widget->GetOwner();
    return owner ? owner->GetOSRef() : Impl::GetWidgetOwner(view);
  }
  return Impl::GetWidgetOwner(view);
}

bool HasWidgetFocus(objc_object* view) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->HasFocus() : Impl::HasWidgetFocus(view);
}

bool DoesMouseHitWidget(objc_object* view, const Core::C2DPoint& point) {
  IWidget* widget = WidgetOf(view);
  return widget ? widget->DoesMouseHit(point) : Impl::DoesMouseHitWidget(view, point);
}

void MoveWindowTo(objc_object* window, const Core::C2DPoint& point) {
  if (IWindow* framework = WindowOf(window))
    framework->MoveTo(point);
  else
    Impl::MoveWindowTo(window, point);
}

void MoveWindow(objc_object* window, const Core::C2DVector& vector) {
  if (IWindow* framework = WindowOf(window))
    framework->Move(vector);
  else
    Impl::MoveWindow(window, vector);
}

// Sizes are set natively for framework windows as well, whereas MoveWindowTo and MoveWindow go
// through the window object.
void SetWindowSize(objc_object* window, const Core::C2DSize& size) {
  Impl::SetWindowSize(window, size);
}

void SetWindowContentSize(objc_object* window, const Core::C2DSize& size) {
  Impl::SetWindowContentSize(window, size);
}

void ShowWindow(objc_object* window, bool show) {
  if (IWindow* framework = WindowOf(window))
    framework->Show(show);
  else
    Impl::ShowWindow(window, show);
}

// Does not call IWindow::Destroy for a framework window, in contrast to DestroyWidget, which hands
// over to the widget's own Destroy.
void DestroyWindow(objc_object* window) {
  Impl::DestroyWindow(window);
}

void SetWindowOpacity(objc_object* window, float opacity) {
  if (IWindow* framework = WindowOf(window))
    framework->SetOpacity(opacity);
  else
    Impl::SetWindowOpacity(window, opacity);
}

void WindowClientToScreen(objc_object* window, Core::C2DPoint& point) {
  Impl::WindowClientToScreen(window, point);
}

bool IsWindowVisible(objc_object* window) {
  IWindow* framework = WindowOf(window);
  return framework ? framework->IsVisible() : Impl::IsWindowVisible(window);
}

// Negated for the same reason as in IsWidgetOpaque: only the framework branch reports
// transparency.
bool IsWindowOpaque(objc_object* window) {
  IWindow* framework = WindowOf(window);
  return framework ? !framework->IsTransparent() : Impl::IsWindowOpaque(window);
}

// Read natively in every case, which matches SetWindowSize: neither consults the framework window.
Core::C2DSize GetWindowSize(objc_object* window) {
  return Impl::GetWindowSize(window);
}

Core::C2DPoint GetWindowScreenPosition(objc_object* window) {
  return Impl::GetWindowScreenPosition(window);
}

// Follows the rule of GetWidgetOwner: a framework window without a framework owner is still asked
// natively.
objc_object* GetWindowOwner(objc_object* window) {
  if (IWindow* framework = WindowOf(window)) {
    IWindow* owner = framework->GetOwner();
    return owner ? owner->GetOSRef() : Impl::GetWindowOwner(window);
  }
  return Impl::GetWindowOwner(window);
}

// The owner stays a native reference, so it needs no framework window of its own. For a
// CWindowBase, SetOwner ends in SetParentWindow with asChildWindow false: the window is destroyed
// with its owner but does not move with it.
void SetWindowOwner(objc_object* window, objc_object* owner) {
  if (IWindow* framework = WindowOf(window))
    framework->SetOwner(owner);
  else
    Impl::SetWindowOwner(window, owner);
}

objc_object* GetActiveWindow() {
  return Impl::GetActiveWindow();
}

// The one lookup here that hands out a framework widget instead of a native reference; Impl finds
// it for framework and foreign windows alike.
IWidget* GetContentWidget(objc_object* window) {
  return Impl::GetContentWidget(window);
}

// The framework branch replaces whatever the string held. On the native branch Impl receives the
// string as the caller left it.
void GetWindowTitle(objc_object* window, std::string& title) {
  if (IWindow* framework = WindowOf(window))
    title = framework->GetTitle();
  else
    Impl::GetWindowTitle(window, title);
}

// Needs no window, so a frame can be placed before one exists. Only a position comes back; the
// rectangle is const and keeps its values.
Core::C2DPoint MoveWindowFrameToScreen(const Core::C2DRectangle& rectangle) {
  return Impl::MoveWindowFrameToScreen(rectangle);
}

void DisplayInfoMessageBox(objc_object* owner, const char* text, const char* title) {
  Impl::DisplayInfoMessageBox(owner, text, title);
}

void DisplayWarningMessageBox(objc_object* owner, const char* text, const char* title) {
  Impl::DisplayWarningMessageBox(owner, text, title);
}

void DisplayErrorMessageBox(objc_object* owner, const char* text, const char* title) {
  Impl::DisplayErrorMessageBox(owner, text, title);
}

int32_t DisplayMessageBox(const CustomMessageBox& box) {
  return Impl::DisplayMessageBox(box);
}

objc_object* GetMouseCursor() {
  return Impl::GetMouseCursor();
}

void SetMouseCursor(objc_object* cursor) {
  Impl::SetMouseCursor(cursor);
}

Core::C2DPoint GetMouseCursorPosition(objc_object* view) {
  return Impl::GetMouseCursorPosition(view);
}

objc_object* LoadCursorFromFile(const char* path) {
  return Impl::LoadCursorFromFile(path);
}

objc_object* LoadSystemCursor(Cursors::ESystemCursor kind) {
  return Impl::LoadSystemCursor(kind);
}

bool IsMouseButtonDown(int button) {
  return Impl::IsMouseButtonDown(button);
}

bool IsModifierKeyDown(Keys::EVirtualModifierKey key) {
  return Impl::IsModifierKeyDown(key);
}

// Also called through SystemColors, which holds this function's address from static initialisation
// on, so a change of signature must suit SetSource too.
Core::CColor GetSystemColor(ESystemColor color) {
  return Impl::GetSystemColor(color);
}

}  // namespace Omber::GUI::OSUtils
