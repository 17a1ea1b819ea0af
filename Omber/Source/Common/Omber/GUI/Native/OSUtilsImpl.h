#pragma once
// The Cocoa implementation behind OSUtils: the same functions (see OSUtils.h
// for what each does), run on the native objects themselves, plus those that
// only the widget and window roots and the native widget and window classes
// use. The roots call these directly for their native work.
//
// Every function accepts a null reference (and a reference of the wrong
// class): operations do nothing, queries answer null, false, (0, 0) or an
// empty rectangle.
//
// Thread safety: the main thread only.

#include <Omber/GUI/Native/OSUtils.h>

struct objc_object;

namespace Omber::GUI {

class IWidget;
class IWindow;

namespace Private::OSUtilsImpl {

using OSUtils::CustomMessageBox;

// Views.
void InvalidateWidget(objc_object* view);
void InvalidateWidgetRect(objc_object* view, const Core::C2DRectangle& rectangle);
void MoveWidget(objc_object* view, const Core::C2DVector& vector);
// Places the view's top-left corner at a point of its superview's framework
// coordinates (nothing for a window's content view).
void MoveWidgetTo(objc_object* view, const Core::C2DPoint& point);
void ShowWidget(objc_object* view, bool show);
void EnableWidget(objc_object* view, bool enable);
void SetWidgetSize(objc_object* view, const Core::C2DSize& size);
void DestroyWidget(objc_object* view);
void BringWidgetToTop(objc_object* view);
void BringWidgetToBottom(objc_object* view);
void BringWidgetAbove(objc_object* view, objc_object* other);
void BringWidgetBelow(objc_object* view, objc_object* other);
void SetFocusToWidget(objc_object* view);
void ScreenToWidgetClient(objc_object* view, Core::C2DPoint& point);
void WidgetClientToScreen(objc_object* view, Core::C2DPoint& point);
void SetWidgetParent(objc_object* view, objc_object* parent);
bool IsWidgetVisible(objc_object* view);
bool IsWidgetOpaque(objc_object* view);
Core::C2DPoint GetWidgetPositionInParent(objc_object* view);
Core::C2DPoint GetWidgetAbsolutePositionInParentRect(objc_object* view);
Core::C2DPoint GetWidgetScreenPosition(objc_object* view);
Core::C2DSize GetWidgetSize(objc_object* view);
Core::C2DSize GetWidgetClientSize(objc_object* view);
Core::C2DRectangle GetWidgetClientArea(objc_object* view);
objc_object* GetWidgetParent(objc_object* view);
objc_object* GetWidgetOwner(objc_object* view);
bool HasWidgetFocus(objc_object* view);
bool DoesMouseHitWidget(objc_object* view, const Core::C2DPoint& point);
// The native event delivers itself to the view or window (nothing for null).
void SendEventToWidget(objc_object* view, INativeEvent& event);
void SendEventToWindow(objc_object* window, INativeEvent& event);
// A view that answers YES to vlmExtShouldNotMoveWhileResize keeps its Cocoa
// origin when its parent is resized; this asks a view that can be told so.
void OSXDisableMoveOnResize(objc_object* view);

// Windows.
void MoveWindowTo(objc_object* window, const Core::C2DPoint& point);
void MoveWindow(objc_object* window, const Core::C2DVector& vector);
void SetWindowSize(objc_object* window, const Core::C2DSize& size);
void SetWindowContentSize(objc_object* window, const Core::C2DSize& size);
void ShowWindow(objc_object* window, bool show);
void DestroyWindow(objc_object* window);
// Does nothing on this platform.
void EnableWindow(objc_object* window, bool enable);
void SetWindowOpacity(objc_object* window, float opacity);
void WindowClientToScreen(objc_object* window, Core::C2DPoint& point);
void ScreenToWindowClient(objc_object* window, Core::C2DPoint& point);
bool IsWindowVisible(objc_object* window);
bool IsWindowOpaque(objc_object* window);
Core::C2DSize GetWindowSize(objc_object* window);
Core::C2DSize GetWindowClientSize(objc_object* window);
// The client area in the window's client coordinates: (0, 0) and the client
// size.
Core::C2DRectangle GetWindowClientArea(objc_object* window);
Core::C2DPoint GetWindowScreenPosition(objc_object* window);
objc_object* GetWindowOwner(objc_object* window);
void SetWindowOwner(objc_object* window, objc_object* owner);
objc_object* GetActiveWindow();
IWidget* GetContentWidget(objc_object* window);
void SetWindowTitle(objc_object* window, const char* text);
void GetWindowTitle(objc_object* window, std::string& title);
// makeKeyAndOrderFront:; the top-most form first raises the window to the
// screen-saver level (1000).
void BringWindowToTop(objc_object* window);
void BringWindowToTopMost(objc_object* window);
// Makes the window key (null: nothing).
void ActivateWindow(objc_object* window);
bool IsWindowActive(objc_object* window);
Core::C2DPoint MoveWindowFrameToScreen(const Core::C2DRectangle& rectangle);

// Message boxes.
int32_t DisplayMessageBox(const CustomMessageBox& box);
void DisplayInfoMessageBox(objc_object* owner, const char* text, const char* title);
void DisplayWarningMessageBox(objc_object* owner, const char* text, const char* title);
void DisplayErrorMessageBox(objc_object* owner, const char* text, const char* title);

// Cursors, the mouse, the modifier keys, colours.
objc_object* GetMouseCursor();
void SetMouseCursor(objc_object* cursor);
Core::C2DPoint GetMouseCursorPosition(objc_object* view);
objc_object* LoadCursorFromFile(const char* path);
objc_object* LoadSystemCursor(Cursors::ESystemCursor kind);
bool IsMouseButtonDown(int button);
bool IsModifierKeyDown(Keys::EVirtualModifierKey key);
Core::CColor GetSystemColor(OSUtils::ESystemColor color);

// Framework objects attached to native ones. A view of a framework widget
// holds the widget in the instance variable named by
// GetGUIWidgetAttributeName ("m_GUIWidgetBaseMember", unique to this module),
// a window of a framework window likewise (GetGUIWindowAttributeName,
// "m_GUIWindowBaseMember"); the classes that build such views and windows add
// the variable. The getters fall back to the adapter lookups that the adapter
// classes install (none: null).
const char* GetGUIWidgetAttributeName();
const char* GetGUIWindowAttributeName();
void SetGUIWidgetPtr(objc_object* view, IWidget* widget);
IWidget* GetGUIWidgetPtr(objc_object* view);
void SetGUIWindowPtr(objc_object* window, IWindow* window_);
IWindow* GetGUIWindowPtr(objc_object* window);
// The widget and the window adapter classes each install their own lookup
// (null: none).
using WidgetAdapterLookup = IWidget* (*)(objc_object* view);
using WindowAdapterLookup = IWindow* (*)(objc_object* window);
void SetWidgetAdapterLookup(WidgetAdapterLookup widgets);
void SetWindowAdapterLookup(WindowAdapterLookup windows);

// The hidden null window is marked in the instance variable named by
// GetNullWindowAttributeName ("m_OmberGuiIsNullWindow", the same in every
// module, so that every plug-in in a host recognises it).
const char* GetNullWindowAttributeName();
void SetNullWindow(objc_object* window, bool on);
bool IsNullWindow(objc_object* window);

}  // namespace Private::OSUtilsImpl

}  // namespace Omber::GUI
