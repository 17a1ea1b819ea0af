#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

struct WindowData {
  NSRect frame = {{0, 0}, {0, 0}};
  id contentView = nullptr;  // retained
  std::string title;
  CFStringRef titleString = nullptr;
  bool visible = false;
  bool releasedWhenClosed = true;
  double alpha = 1;
  NSInteger level = 0;
  id parent = nullptr;       // not retained
  std::vector<id> children;  // not retained
};

ptrdiff_t gDataOffset = 0;
id gKeyWindow = nullptr;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

WindowData& Data(id self) {
  auto*& data = *reinterpret_cast<WindowData**>(reinterpret_cast<char*>(self) + gDataOffset);
  if (!data) data = new WindowData;
  return *data;
}

id InitWithContentRect(id self, SEL, NSRect rect, NSUInteger, NSUInteger, BOOL) {
  Data(self).frame = rect;
  id view =
      objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")), Sel("initWithFrame:"),
                             NSMakeRect(0, 0, rect.size.width, rect.size.height));
  Data(self).contentView = view;
  return self;
}
NSRect Frame(id self, SEL) {
  return Data(self).frame;
}
void SetFrameDisplay(id self, SEL, NSRect frame, BOOL) {
  Data(self).frame = frame;
  objc::Send<void, NSRect>(Data(self).contentView, Sel("setFrame:"),
                           NSMakeRect(0, 0, frame.size.width, frame.size.height));
}
void SetContentSize(id self, SEL, NSSize size) {
  NSRect frame = Data(self).frame;
  frame.size = size;
  SetFrameDisplay(self, nullptr, frame, YES);
}
id ContentView(id self, SEL) {
  return Data(self).contentView;
}
void SetContentView(id self, SEL, id view) {
  objc::Send<id>(view, Sel("retain"));
  objc::Send<void>(Data(self).contentView, Sel("release"));
  Data(self).contentView = view;
}
CFStringRef Title(id self, SEL) {
  WindowData& data = Data(self);
  if (!data.titleString)
    data.titleString = CFStringCreateWithCString(nullptr, data.title.c_str(), kCFStringEncodingUTF8);
  return data.titleString;
}
void SetTitle(id self, SEL, CFStringRef title) {
  WindowData& data = Data(self);
  const char* text = title ? CFStringGetCStringPtr(title, kCFStringEncodingUTF8) : nullptr;
  data.title = text ? text : "";
  CFRelease(data.titleString);
  data.titleString = nullptr;
}
BOOL IsVisible(id self, SEL) {
  return Data(self).visible ? YES : NO;
}
void OrderFront(id self, SEL, id) {
  Data(self).visible = true;
}
void OrderOut(id self, SEL, id) {
  Data(self).visible = false;
  if (gKeyWindow == self) gKeyWindow = nullptr;
}
void MakeKeyWindow(id self, SEL) {
  gKeyWindow = self;
}
void MakeKeyAndOrderFront(id self, SEL, id sender) {
  OrderFront(self, nullptr, sender);
  gKeyWindow = self;
}
BOOL IsKeyWindow(id self, SEL) {
  return gKeyWindow == self ? YES : NO;
}
void RemoveChildWindow(id self, SEL, id child) {
  auto& children = Data(self).children;
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
  if (child && Data(child).parent == self) Data(child).parent = nullptr;
}
void AddChildWindow(id self, SEL, id child, NSInteger) {
  if (!child || child == self) return;
  if (id old = Data(child).parent) RemoveChildWindow(old, nullptr, child);
  Data(child).parent = self;
  Data(self).children.push_back(child);
}
id ParentWindow(id self, SEL) {
  return Data(self).parent;
}
void Close(id self, SEL) {
  OrderOut(self, nullptr, nullptr);
  if (Data(self).parent) RemoveChildWindow(Data(self).parent, nullptr, self);
  if (Data(self).releasedWhenClosed) objc::Send<void>(self, Sel("release"));
}
void SetReleasedWhenClosed(id self, SEL, BOOL released) {
  Data(self).releasedWhenClosed = released != NO;
}
double AlphaValue(id self, SEL) {
  return Data(self).alpha;
}
void SetAlphaValue(id self, SEL, double alpha) {
  Data(self).alpha = alpha;
}
NSInteger Level(id self, SEL) {
  return Data(self).level;
}
void SetLevel(id self, SEL, NSInteger level) {
  Data(self).level = level;
}
double BackingScaleFactor(id, SEL) {
  const char* scale = std::getenv("PF_SCALE");
  return scale && std::strcmp(scale, "2") == 0 ? 2.0 : 1.0;
}
void Dealloc(id self, SEL) {
  WindowData* data = &Data(self);
  if (gKeyWindow == self) gKeyWindow = nullptr;
  for (id child : data->children) Data(child).parent = nullptr;
  if (data->parent) RemoveChildWindow(data->parent, nullptr, self);
  objc::Send<void>(data->contentView, Sel("release"));
  CFRelease(data->titleString);
  delete data;
  pf::foundation::DeallocSuper(self, pf::appkit::WindowClass());
}

}  // namespace

namespace pf::appkit {

Class WindowClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSWindow", 0);
    class_addIvar(c, "pf_windowData", sizeof(void*), 3, "^v");
    const std::string rect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
    Add(c, "initWithContentRect:styleMask:backing:defer:", InitWithContentRect,
        ("@@:" + rect + "QQc").c_str());
    Add(c, "frame", Frame, (rect + "@:").c_str());
    Add(c, "setFrame:display:", SetFrameDisplay, ("v@:" + rect + "c").c_str());
    Add(c, "setContentSize:", SetContentSize, "v@:{CGSize=dd}");
    Add(c, "contentView", ContentView, "@@:");
    Add(c, "setContentView:", SetContentView, "v@:@");
    Add(c, "title", Title, "@@:");
    Add(c, "setTitle:", SetTitle, "v@:@");
    Add(c, "isVisible", IsVisible, "c@:");
    Add(c, "orderFront:", OrderFront, "v@:@");
    Add(c, "orderOut:", OrderOut, "v@:@");
    Add(c, "makeKeyWindow", MakeKeyWindow, "v@:");
    Add(c, "makeKeyAndOrderFront:", MakeKeyAndOrderFront, "v@:@");
    Add(c, "isKeyWindow", IsKeyWindow, "c@:");
    Add(c, "close", Close, "v@:");
    Add(c, "setReleasedWhenClosed:", SetReleasedWhenClosed, "v@:c");
    Add(c, "alphaValue", AlphaValue, "d@:");
    Add(c, "setAlphaValue:", SetAlphaValue, "v@:d");
    Add(c, "level", Level, "q@:");
    Add(c, "setLevel:", SetLevel, "v@:q");
    Add(c, "parentWindow", ParentWindow, "@@:");
    Add(c, "addChildWindow:ordered:", AddChildWindow, "v@:@q");
    Add(c, "removeChildWindow:", RemoveChildWindow, "v@:@");
    Add(c, "backingScaleFactor", BackingScaleFactor, "d@:");
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_windowData"));
    return c;
  }();
  return cls;
}

id KeyWindow() {
  return gKeyWindow;
}

}  // namespace pf::appkit
