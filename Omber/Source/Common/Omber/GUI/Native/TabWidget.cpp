/*
 * Shows pages in a native tab view and keeps track of the selected index. A small Objective-C
 * delegate class, built at run time, carries a pointer to the widget's command; when the view
 * reports a selection, the delegate turns the tab item into an index and runs the command, which
 * ends in OnItemSelected. The widget owns the delegate and must detach it before it goes, since
 * the view does not retain it.
 */
#include <Omber/GUI/Native/TabWidget.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSTabView.h>
#include <Platform/CoreFoundation/CFString.h>

namespace Omber::GUI::Widgets {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

constexpr const char* kCallbackMember = "m_callbackMember";

// The tab view's delegate reports each selection through the command its
// instance variable holds.
void DidSelectTabViewItem(objc_object* self, objc_selector*, objc_object* tabView, objc_object* item) {
  // The class is made at run time, so the variable has no compile-time offset and is found by name
  // on each call.
  Ivar ivar = class_getInstanceVariable(object_getClass(self), kCallbackMember);
  auto* command =
      ivar
          ? *reinterpret_cast<Core::TIArgCommand<int>**>(reinterpret_cast<char*>(self) + ivar_getOffset(ivar))
          : nullptr;
  // Null before SetCallback has run and again once the widget's destructor has cleared it.
  if (!command) return;
  command->Execute(static_cast<int>(objc::Send<NSInteger, id>(tabView, Sel("indexOfTabViewItem:"), item)));
}

objc_class* DelegateClass() {
  // Built once per process, on first use. A class already registered under the name is reused,
  // because the runtime accepts a name only once.
  static objc_class* cls = [] {
    char* name = System::ObjCRuntime::BuildUniqueClassName("CTabWidget_COSXTabWidgetTarget");
    objc_class* found = System::ObjCRuntime::GetClassFromName(name);
    if (!found) {
      found = System::ObjCRuntime::AllocateClass(name, "NSObject");
      if (found) {
        // Variables can be added only between allocating and registering the class. The alignment
        // is given as a power of two: 3 means 1 << 3 = 8 bytes, that of a 64-bit pointer.
        class_addIvar(found, kCallbackMember, sizeof(void*), 3, "^v");
        System::ObjCRuntime::AddMethod(found, Sel("tabView:didSelectTabViewItem:"), &DidSelectTabViewItem);
        System::ObjCRuntime::RegisterClass(found);
      }
    }
    delete[] name;
    return found;
  }();
  return cls;
}

void SetCallback(objc_object* delegate, Core::TIArgCommand<int>* command) {
  if (!delegate) return;
  Ivar ivar = class_getInstanceVariable(object_getClass(delegate), kCallbackMember);
  if (ivar)
    *reinterpret_cast<Core::TIArgCommand<int>**>(reinterpret_cast<char*>(delegate) + ivar_getOffset(ivar)) =
        command;
}

}  // namespace

CTabWidget::CTabWidget() : selectedCommand_(this, &CTabWidget::OnItemSelected) {
  if (objc_class* cls = DelegateClass()) {
    delegate_ = objc::Send<id>(objc::Send<id>(cls, Sel("alloc")), Sel("init"));
    SetCallback(delegate_, &selectedCommand_);
  }
  SetSize(Core::C2DSize(200, 200));
  SetTabStop(true);
}

CTabWidget::~CTabWidget() {
  objc_object* view = GetOSRef();
  // The order matters: the view stops calling the delegate, the delegate loses its pointer to the
  // command, and only then is the reference released. A delegate kept alive elsewhere then finds
  // null instead of a destroyed command.
  if (view) objc::Send<void, id>(view, Sel("setDelegate:"), nullptr);
  SetCallback(delegate_, nullptr);
  objc::Send<void>(delegate_, Sel("release"));
  delegate_ = nullptr;
}

bool CTabWidget::CreateWithWidget(IWidget& parent) {
  const bool created =
      OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), objc_getClass("NSTabView"), "CTabWidget");
  objc_object* view = GetOSRef();
  if (!view) return created;
  objc::Send<void, id>(view, Sel("setDelegate:"), delegate_);
  if (currentIndex_ >= 0 && currentIndex_ < TabCount())
    objc::Send<void, NSInteger>(view, Sel("selectTabViewItemAtIndex:"), currentIndex_);
  return created;
}

int CTabWidget::TabCount() const {
  // Without a view the message goes to nil and gives 0, so every index fails the range tests that
  // use this count.
  return static_cast<int>(objc::Send<NSInteger>(GetOSRef(), Sel("numberOfTabViewItems")));
}

void CTabWidget::AddItem(ICreatableWidget& page, const char* label, Core::EOwnership,
                         Graphics::ISharedImage const*) {
  objc_object* view = GetOSRef();
  if (!view) return;
  objc_object* item = objc::Send<id, id>(objc::Send<id>(objc_getClass("NSTabViewItem"), Sel("alloc")),
                                         Sel("initWithIdentifier:"), nullptr);
  // A null label becomes an empty one, since CFString needs a valid C string.
  CFStringRef text = CFStringCreateWithCString(nullptr, label ? label : "", kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef>(item, Sel("setLabel:"), text);
  CFRelease(text);
  // A page not yet open is created as a child of this widget, then taken out of its superview
  // below, because the tab item puts the view in place itself.
  if (!page.IsOpened()) page.Create(*this);
  if (objc_object* pageView = page.GetOSRef()) {
    // removeFromSuperview releases the view, so this reference keeps it alive until the item holds
    // it.
    objc::Send<id>(pageView, Sel("retain"));
    objc::Send<void>(pageView, Sel("removeFromSuperview"));
    objc::Send<void, id>(item, Sel("setView:"), pageView);
    objc::Send<void>(pageView, Sel("release"));
  }
  objc::Send<void, id>(view, Sel("addTabViewItem:"), item);
  // The count includes the item just added, so 1 means this is the first page, which is shown at
  // once.
  if (TabCount() == 1) objc::Send<void, id>(view, Sel("selectTabViewItem:"), item);
  page.MoveTo(Core::C2DPoint(0, 0));
  objc::Send<void>(item, Sel("release"));
}

// The index is stored even when it cannot be selected. With three tabs, 0 to 2 reach the view; 5
// is only remembered, and the next GetCurrentIndex replaces it with the tab really selected.
void CTabWidget::SetCurrentIndex(int index) {
  currentIndex_ = index;
  objc_object* view = GetOSRef();
  if (view && index >= 0 && index < TabCount())
    objc::Send<void, NSInteger>(view, Sel("selectTabViewItemAtIndex:"), index);
}

int CTabWidget::GetCurrentIndex() {
  objc_object* view = GetOSRef();
  objc_object* selected = view ? objc::Send<id>(view, Sel("selectedTabViewItem")) : nullptr;
  // The view has the last word while it has a selection; otherwise the stored index is returned
  // unchanged.
  if (selected)
    currentIndex_ = static_cast<int>(objc::Send<NSInteger, id>(view, Sel("indexOfTabViewItem:"), selected));
  return currentIndex_;
}

void CTabWidget::Empty() {
  objc_object* view = GetOSRef();
  if (!view) return;
  // Removing the selected tab can make the view select another and report it. With the delegate
  // off, those passing selections do not overwrite currentIndex_.
  objc::Send<void, id>(view, Sel("setDelegate:"), nullptr);
  while (objc_object* item = objc::Send<id, NSInteger>(view, Sel("tabViewItemAtIndex:"), 0))
    objc::Send<void, id>(view, Sel("removeTabViewItem:"), item);
  objc::Send<void, id>(view, Sel("setDelegate:"), delegate_);
}

void CTabWidget::OnItemSelected(int index) {
  currentIndex_ = index;
}

}  // namespace Omber::GUI::Widgets
