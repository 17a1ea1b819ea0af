#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/PopupMenu.h>
#include <Omber/System/OSXAutoReleasePool.h>

namespace Omber::GUI {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// The height of the main screen in points, 0 when there is no screen.
double MainScreenHeight() {
  Class screenClass = objc_getClass("NSScreen");
  if (!screenClass) return 0;
  id screen = objc::Send<id>(screenClass, Sel("mainScreen"));
  return screen ? objc::Send<NSRect>(screen, Sel("frame")).size.height : 0;
}

// A point of the screen (framework orientation) in the view's client
// coordinates.
Core::C2DPoint ScreenToViewClient(NSView* view, Core::C2DPoint const& point) {
  NSPoint cocoa = {static_cast<double>(point.x), MainScreenHeight() - point.y};
  if (objc::Send<BOOL, SEL>(view, Sel("respondsToSelector:"), Sel("window"))) {
    if (id window = objc::Send<id>(view, Sel("window"))) {
      const NSRect frame = objc::Send<NSRect>(window, Sel("frame"));
      cocoa.x -= frame.origin.x;
      cocoa.y -= frame.origin.y;
    }
  }
  const NSPoint local = objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:fromView:"), cocoa, nullptr);
  return OSXGUIUtils::ConvertFromNSViewCoordinates(view, local);
}

}  // namespace

CPopupMenu::CPopupMenu() : CMenuBase("") {}

int CPopupMenu::Popup(IWidget& widget, Core::C2DPoint const& screenPoint) {
  return Popup(widget.GetOSRef(), screenPoint);
}

int CPopupMenu::Popup(objc_object* view, Core::C2DPoint const& screenPoint) {
  selectedIndex_ = -1;
  NSView* nativeView = OSXGUIUtils::NSViewFromOSWidgetRef(view);
  NSRect frame = {{0, 0}, {10, 10}};
  if (nativeView) {
    const Core::C2DPoint client = ScreenToViewClient(nativeView, screenPoint);
    frame = OSXGUIUtils::ConvertToNSViewCoordinates(nativeView,
                                                    Core::C2DRectangle(client, Core::C2DSize(10, 10)));
  }
  System::COSXAutoReleasePool pool;
  CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  id cell =
      objc::Send<id, CFStringRef, BOOL>(objc::Send<id>(pf::appkit::PopUpButtonCellClass(), Sel("alloc")),
                                        Sel("initTextCell:pullsDown:"), empty, NO);
  CFRelease(empty);
  objc::Send<void, BOOL>(cell, Sel("setAltersStateOfSelectedItem:"), NO);
  objc::Send<void, BOOL>(cell, Sel("setAutoenablesItems:"), NO);
  objc::Send<void, id>(cell, Sel("setMenu:"), GetOSRef());
  objc::Send<void, NSInteger>(cell, Sel("selectItemAtIndex:"), 0);
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  objc::Send<void, NSRect, id>(cell, Sel("performClickWithFrame:inView:"), frame, nativeView);
  objc::Send<void>(cell, Sel("release"));
  return selectedIndex_;
}

void CPopupMenu::OnItemSelected(int index) {
  if (Core::ICommand* command = GetItemCommand(index)) command->Execute();
  selectedIndex_ = index;
}

}  // namespace Omber::GUI
