#include <Platform/AppKit/NSView.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

struct ViewData {
  NSRect frame = {{0, 0}, {0, 0}};
  id superview = nullptr;    // not retained
  std::vector<id> subviews;  // retained
  bool hidden = false;
};

ptrdiff_t gDataOffset = 0;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

ViewData& Data(id self) {
  auto*& data = *reinterpret_cast<ViewData**>(reinterpret_cast<char*>(self) + gDataOffset);
  if (!data) data = new ViewData;
  return *data;
}

id InitWithFrame(id self, SEL, NSRect frame) {
  Data(self).frame = frame;
  return self;
}
NSRect Frame(id self, SEL) {
  return Data(self).frame;
}
void SetFrame(id self, SEL, NSRect frame) {
  Data(self).frame = frame;
}
NSRect Bounds(id self, SEL) {
  return {{0, 0}, Data(self).frame.size};
}
BOOL IsFlipped(id, SEL) {
  return NO;
}
id Superview(id self, SEL) {
  return Data(self).superview;
}
NSUInteger SubviewCount(id self, SEL) {
  return Data(self).subviews.size();
}
void RemoveFromSuperview(id self, SEL) {
  id parent = Data(self).superview;
  if (!parent) return;
  auto& siblings = Data(parent).subviews;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  Data(self).superview = nullptr;
  objc::Send<void>(self, Sel("release"));
}
void AddSubview(id self, SEL, id view) {
  if (!view || view == self) return;
  objc::Send<id>(view, Sel("retain"));
  RemoveFromSuperview(view, nullptr);
  Data(view).superview = self;
  Data(self).subviews.push_back(view);
}
BOOL IsHidden(id self, SEL) {
  return Data(self).hidden ? YES : NO;
}
void SetHidden(id self, SEL, BOOL hidden) {
  Data(self).hidden = hidden != NO;
}

// From the superview's coordinates (or the window's, at the top) to the view's.
NSPoint FromWindow(id view, NSPoint point) {
  id parent = Data(view).superview;
  if (parent) point = FromWindow(parent, point);
  const NSRect frame = Data(view).frame;
  NSPoint local = {point.x - frame.origin.x, point.y - frame.origin.y};
  if (objc::Send<BOOL>(view, Sel("isFlipped"))) local.y = frame.size.height - local.y;
  return local;
}
NSPoint ToWindow(id view, NSPoint local) {
  const NSRect frame = Data(view).frame;
  if (objc::Send<BOOL>(view, Sel("isFlipped"))) local.y = frame.size.height - local.y;
  NSPoint point = {local.x + frame.origin.x, local.y + frame.origin.y};
  id parent = Data(view).superview;
  return parent ? ToWindow(parent, point) : point;
}
NSPoint ConvertPointFromView(id self, SEL, NSPoint point, id other) {
  if (other) point = ToWindow(other, point);
  return FromWindow(self, point);
}

void Dealloc(id self, SEL) {
  ViewData* data = &Data(self);
  for (id view : data->subviews) {
    Data(view).superview = nullptr;
    objc::Send<void>(view, Sel("release"));
  }
  delete data;
  pf::foundation::DeallocSuper(self, pf::appkit::ViewClass());
}

}  // namespace

namespace pf::appkit {

Class ViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSView", 0);
    class_addIvar(c, "pf_viewData", sizeof(void*), 3, "^v");
    const char* rect = "{CGRect={CGPoint=dd}{CGSize=dd}}";
    const char* point = "{CGPoint=dd}";
    std::string initTypes = std::string("@@:") + rect;
    std::string frameTypes = std::string(rect) + "@:";
    std::string setFrameTypes = std::string("v@:") + rect;
    std::string convertTypes = std::string(point) + "@:" + point + "@";
    Add(c, "initWithFrame:", InitWithFrame, initTypes.c_str());
    Add(c, "frame", Frame, frameTypes.c_str());
    Add(c, "bounds", Bounds, frameTypes.c_str());
    Add(c, "setFrame:", SetFrame, setFrameTypes.c_str());
    Add(c, "isFlipped", IsFlipped, "c@:");
    Add(c, "superview", Superview, "@@:");
    Add(c, "subviewCount", SubviewCount, "Q@:");
    Add(c, "addSubview:", AddSubview, "v@:@");
    Add(c, "removeFromSuperview", RemoveFromSuperview, "v@:");
    Add(c, "isHidden", IsHidden, "c@:");
    Add(c, "setHidden:", SetHidden, "v@:c");
    Add(c, "convertPoint:fromView:", ConvertPointFromView, convertTypes.c_str());
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_viewData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
