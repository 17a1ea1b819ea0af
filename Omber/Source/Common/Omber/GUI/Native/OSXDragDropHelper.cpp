#include <Omber/GUI/Native/OSXDragDropHelper.h>

#include <Omber/GUI/Native/OSXEvents.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/System/Clipboard.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/Foundation/NSArray.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Omber::GUI {

namespace {

namespace Runtime = System::ObjCRuntime;

SEL Sel(char const* name) {
  return sel_registerName(name);
}

template <class T>
T*& IvarOf(objc_object* object, char const* name) {
  Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
  return *reinterpret_cast<T**>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar));
}

constexpr char kSourceIvar[] = "ObjCDraggingSourceClass_source";
constexpr char kMaskIvar[] = "ObjCDraggingSourceClass_allowedOperations";
constexpr char kProviderIvar[] = "ObjCDataProviderClass_provider";

// ---- the dragging source object

void SourceDealloc(objc_object* self, objc_selector* selector) {
  NSDragOperation*& mask = IvarOf<NSDragOperation>(self, kMaskIvar);
  std::free(mask);
  mask = nullptr;
  Class super = class_getSuperclass(object_getClass(self));
  if (super && class_respondsToSelector(super, selector)) {
    objc_super call = {self, super};
    objc::SendSuper<void>(&call, selector);
  }
}

NSDragOperation SourceMask(objc_object* self, objc_selector*, objc_object*, NSDraggingContext) {
  NSDragOperation const* mask = IvarOf<NSDragOperation>(self, kMaskIvar);
  return mask ? *mask : NSDragOperationNone;
}

void SourceNothing(objc_object*, objc_selector*, objc_object*, NSPoint) {}

DragDropOperation OperationFromCocoa(NSDragOperation operation) {
  switch (operation) {
    case NSDragOperationCopy:
      return kDragDropCopy;
    case NSDragOperationLink:
      return kDragDropLink;
    case NSDragOperationMove:
    case NSDragOperationDelete:
      return kDragDropMove;
    default:
      return kDragDropNone;
  }
}

NSDragOperation CocoaFromOperation(DragDropOperation operation) {
  switch (operation) {
    case kDragDropCopy:
      return NSDragOperationCopy;
    case kDragDropMove:
      return NSDragOperationMove;
    case kDragDropLink:
      return NSDragOperationLink;
    default:
      return NSDragOperationNone;
  }
}

void SourceEnded(objc_object* self, objc_selector*, objc_object*, NSPoint, NSDragOperation operation) {
  if (COSXDragDropHelper* helper = IvarOf<COSXDragDropHelper>(self, kSourceIvar))
    helper->OnEndedWithOperation(OperationFromCocoa(operation));
}

BOOL SourceIgnoresModifiers(objc_object*, objc_selector*, objc_object*) {
  return NO;
}

Class DraggingSourceClass() {
  std::unique_ptr<char[]> const name(Runtime::BuildUniqueClassName("ObjCDraggingSourceClass"));
  if (Class found = Runtime::GetClassFromName(name.get())) return found;
  Class cls = Runtime::AllocateClass(name.get(), "NSObject");
  if (!cls) return nullptr;
  class_addIvar(cls, kSourceIvar, sizeof(void*), 3, "^v");
  class_addIvar(cls, kMaskIvar, sizeof(void*), 3, "^Q");
  Runtime::AddMethod(cls, Sel("dealloc"), SourceDealloc);
  class_addMethod(cls, Sel("draggingSession:sourceOperationMaskForDraggingContext:"),
                  reinterpret_cast<IMP>(SourceMask), "Q@:@q");
  Runtime::AddMethod(cls, Sel("draggingSession:willBeginAtPoint:"), SourceNothing);
  Runtime::AddMethod(cls, Sel("draggingSession:movedToPoint:"), SourceNothing);
  class_addMethod(cls, Sel("draggingSession:endedAtPoint:operation:"), reinterpret_cast<IMP>(SourceEnded),
                  "v@:@{CGPoint=dd}Q");
  Runtime::AddMethod(cls, Sel("ignoreModifierKeysForDraggingSession:"), SourceIgnoresModifiers);
  Runtime::AddProtocol(cls, "NSDraggingSource");
  Runtime::RegisterClass(cls);
  return cls;
}

// ---- the data provider object

void ProvideData(objc_object* self, objc_selector*, objc_object* pasteboard, objc_object*, CFStringRef type) {
  IClipboardDataProvider* provider = IvarOf<IClipboardDataProvider>(self, kProviderIvar);
  if (!pasteboard || !provider || !type) return;
  System::CClipboard clipboard(pasteboard);
  std::unique_ptr<char[]> const decoded(System::OSXBuildUTIDecodedType(type));
  char const* name = decoded ? decoded.get() : CFStringGetCStringPtr(type, kCFStringEncodingUTF8);
  provider->SaveDataForType(clipboard, name);
}

void FinishedWithProvider(objc_object*, objc_selector*, objc_object*) {}

Class DataProviderClass() {
  std::unique_ptr<char[]> const name(Runtime::BuildUniqueClassName("ObjCDataProviderClass"));
  if (Class found = Runtime::GetClassFromName(name.get())) return found;
  Class cls = Runtime::AllocateClass(name.get(), "NSObject");
  if (!cls) return nullptr;
  class_addIvar(cls, kProviderIvar, sizeof(void*), 3, "^v");
  class_addMethod(cls, Sel("pasteboard:item:provideDataForType:"), reinterpret_cast<IMP>(ProvideData),
                  "v@:@@@");
  Runtime::AddMethod(cls, Sel("pasteboardFinishedWithDataProvider:"), FinishedWithProvider);
  Runtime::AddProtocol(cls, "NSPasteboardItemDataProvider");
  Runtime::RegisterClass(cls);
  return cls;
}

// ---- the mouse event of a drop

// The mouse event that drop targets get during a drag: the dragging location
// in the view's framework coordinates, and the modifiers that Cocoa's
// narrowing of the source's mask shows.
class COSXDropMouseEvent : public virtual IMouseEvent, public Private::COSXDummyNativeEvent {
 public:
  COSXDropMouseEvent(objc_object* view, objc_object* info, bool button)
      : mask_(objc::Send<NSDragOperation>(info, Sel("draggingSourceOperationMask"))), button_(button) {
    NSPoint const location = objc::Send<NSPoint>(info, Sel("draggingLocation"));
    NSPoint const inView =
        objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:fromView:"), location, nullptr);
    point_ = OSXGUIUtils::ConvertFromNSViewCoordinates(view, inView);
  }
  INativeEvent const& GetNativeEvent() const override { return *this; }
  Core::C2DPoint GetPoint() const override { return point_; }
  bool IsKeyDown(Keys::EVirtualModifierKey key) const override {
    switch (key) {
      case Keys::kModifierAlt:
        return mask_ == NSDragOperationCopy;
      case Keys::kModifierCtrl:
        return mask_ == NSDragOperationLink;
      case Keys::kModifierCmd:
        return mask_ == NSDragOperationGeneric;
      default:
        return false;
    }
  }
  bool IsButtonDown(EMouseButton button) const override { return button == kLeftButton && button_; }
  bool IsAnyButtonDown() const override { return button_; }
  NSDragOperation GetMask() const { return mask_; }

 private:
  Core::C2DPoint point_;
  NSDragOperation mask_;
  bool button_;
};

// The pasteboard types of a target's supported types.
std::vector<CFStringRef> PasteboardTypes(IDragDropTarget const& target) {
  std::vector<CFStringRef> types;
  std::unique_ptr<TypesIterator> const names(target.BuildSupportedTypesIterator());
  if (!names) return types;
  for (names->First(); !names->IsNull(); names->Next())
    if (CFStringRef type = System::OSXBuildUTIEncodedTypeNSString(names->Item())) types.push_back(type);
  return types;
}

void RegisterTypes(objc_object* view, std::vector<CFStringRef> const& types) {
  if (types.empty()) return;
  CFArrayRef array =
      CFArrayCreate(nullptr, reinterpret_cast<void const**>(const_cast<CFStringRef*>(types.data())),
                    static_cast<CFIndex>(types.size()), &kCFTypeArrayCallBacks);
  objc::Send<void, CFArrayRef>(view, Sel("registerForDraggedTypes:"), array);
  CFRelease(array);
}

void Release(std::vector<CFStringRef> const& types) {
  for (CFStringRef type : types) CFRelease(type);
}

}  // namespace

NSDragOperation CocoaMaskFromOperations(int allowed) {
  NSDragOperation mask = NSDragOperationNone;
  if (allowed & kDragDropCopy) mask |= NSDragOperationCopy;
  if (allowed & kDragDropLink) mask |= NSDragOperationLink;
  if (allowed & kDragDropMove) mask |= NSDragOperationMove | NSDragOperationDelete;
  if ((allowed & (kDragDropCopy | kDragDropMove | kDragDropLink)) ==
      (kDragDropCopy | kDragDropMove | kDragDropLink))
    mask |= NSDragOperationGeneric;
  return mask;
}

int OperationsFromCocoaMask(NSDragOperation mask) {
  if (mask & NSDragOperationGeneric) return kDragDropCopy | kDragDropMove | kDragDropLink;
  int allowed = 0;
  if (mask & NSDragOperationCopy) allowed |= kDragDropCopy;
  if (mask & NSDragOperationLink) allowed |= kDragDropLink;
  if (mask & (NSDragOperationMove | NSDragOperationDelete)) allowed |= kDragDropMove;
  return allowed;
}

COSXDragDropHelper::~COSXDragDropHelper() {
  EndSession();
  if (view_) objc::Send<void>(view_, Sel("unregisterDraggedTypes"));
}

void COSXDragDropHelper::SetGUIObject(objc_object* view) {
  if (view == view_) return;
  if (view_) objc::Send<void>(view_, Sel("unregisterDraggedTypes"));
  view_ = view;
  RegisterAllTargets();
}

void COSXDragDropHelper::RegisterAllTargets() {
  if (!view_ || registry_.GetDropTargets().empty()) return;
  void* pool = objc_autoreleasePoolPush();
  for (IDragDropTarget* target : registry_.GetDropTargets()) {
    std::vector<CFStringRef> const types = PasteboardTypes(*target);
    RegisterTypes(view_, types);
    Release(types);
  }
  objc_autoreleasePoolPop(pool);
}

bool COSXDragDropHelper::RegisterDragSource(IDragDropSource& source) {
  return registry_.RegisterDragSource(source);
}

bool COSXDragDropHelper::UnRegisterDragSource(IDragDropSource& source) {
  bool const removed = registry_.UnRegisterDragSource(source);
  if (dragSource_ == &source) {
    dragSource_ = nullptr;
    if (providerObject_) IvarOf<IClipboardDataProvider>(providerObject_, kProviderIvar) = nullptr;
  }
  return removed;
}

bool COSXDragDropHelper::RegisterDropTarget(IDragDropTarget& target) {
  bool const added = registry_.RegisterDropTarget(target);
  if (view_) {
    std::vector<CFStringRef> const types = PasteboardTypes(target);
    RegisterTypes(view_, types);
    Release(types);
  }
  return added;
}

bool COSXDragDropHelper::UnRegisterDropTarget(IDragDropTarget& target) {
  bool const removed = registry_.UnRegisterDropTarget(target);
  manager_.ForgetTarget(&target);
  if (view_) {
    objc::Send<void>(view_, Sel("unregisterDraggedTypes"));
    RegisterAllTargets();
  }
  return removed;
}

bool COSXDragDropHelper::FindDragSourceOnMouseDown(IMouseEvent const& event) {
  mouseDown_ = event.GetPoint();
  if (!registry_.HasDragSources() || !event.IsButtonDown(IMouseEvent::kLeftButton)) return false;
  dragSource_ = registry_.GetDragSourceAt(mouseDown_);
  return dragSource_ != nullptr;
}

bool COSXDragDropHelper::DoDragIfDraggable(IMouseEvent const& event) {
  if (!view_ || !dragSource_ || !event.IsButtonDown(IMouseEvent::kLeftButton)) return false;
  Core::C2DPoint const point = event.GetPoint();
  if (std::abs(point.x - mouseDown_.x) <= 2 && std::abs(point.y - mouseDown_.y) <= 2) return false;
  IDragDropSource& source = *dragSource_;
  int const allowed = source.DragStarted(event);
  if (allowed == 0) return false;

  void* pool = objc_autoreleasePoolPush();
  EndSession();  // a session whose end never came
  objc_object* sourceObject = Runtime::CreateInstance(class_getName(DraggingSourceClass()));
  IvarOf<COSXDragDropHelper>(sourceObject, kSourceIvar) = this;
  auto* mask = static_cast<NSDragOperation*>(std::malloc(sizeof(NSDragOperation)));
  *mask = CocoaMaskFromOperations(allowed);
  IvarOf<NSDragOperation>(sourceObject, kMaskIvar) = mask;

  objc_object* providerObject = Runtime::CreateInstance(class_getName(DataProviderClass()));
  IvarOf<IClipboardDataProvider>(providerObject, kProviderIvar) = &source;
  std::unique_ptr<TypesIterator> const names(source.BuildTypesIterator());
  if (!names) {
    objc::Send<void>(providerObject, Sel("release"));
    objc::Send<void>(sourceObject, Sel("release"));
    objc_autoreleasePoolPop(pool);
    source.DragEnded(kDragDropNone);  // the source does not stay dragging
    return false;
  }
  std::vector<CFStringRef> types;
  for (names->First(); !names->IsNull(); names->Next())
    if (CFStringRef type = System::OSXBuildUTIEncodedTypeNSString(names->Item())) types.push_back(type);
  CFArrayRef typeArray = CFArrayCreate(nullptr, reinterpret_cast<void const**>(types.data()),
                                       static_cast<CFIndex>(types.size()), &kCFTypeArrayCallBacks);
  Release(types);
  objc_object* item = objc::Send<id>(pf::appkit::PasteboardItemClass(), Sel("new"));
  objc::Send<BOOL, id, CFArrayRef>(item, Sel("setDataProvider:forTypes:"), providerObject, typeArray);
  CFRelease(typeArray);
  objc_object* draggingItem = objc::Send<id>(pf::appkit::DraggingItemClass(), Sel("alloc"));
  draggingItem = objc::Send<id, id>(draggingItem, Sel("initWithPasteboardWriter:"), item);

  if (Graphics::I2DGraphics* graphics = source.GetItemGraphics()) {
    Core::C2DSize const size = graphics->GetSize();
    if (CGContext* context = Graphics::GraphicsOSUtils::BuildDIBBitmap(size, 32)) {
      Graphics::CBitmapAdapter bitmap(context);
      bitmap.Erase();
      std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.BuildSurface(nullptr));
      if (surface) graphics->Draw(*surface);
      surface.reset();
      CGImage* image = Graphics::GraphicsOSUtils::ConvertBitmapToImage(bitmap.Detach());
      NSRect const frame =
          OSXGUIUtils::ConvertToNSViewCoordinates(view_, Core::C2DRectangle(source.GetItemPosition(), size));
      objc::Send<void, NSRect, CFTypeRef>(draggingItem, Sel("setDraggingFrame:contents:"), frame, image);
      Graphics::GraphicsOSUtils::DeleteImage(image);
    }
  }

  NSEvent* nsEvent = nullptr;
  if (auto const* native = dynamic_cast<Private::COSXDummyNativeEvent const*>(&event.GetNativeEvent()))
    nsEvent = native->GetNSEvent();
  NSArray* items = pf::foundation::NewArray(&draggingItem, 1);
  objc_object* session = objc::Send<id, NSArray*, NSEvent*, id>(
      view_, Sel("beginDraggingSessionWithItems:event:source:"), items, nsEvent, sourceObject);
  objc::Send<void>(items, Sel("release"));
  objc::Send<void>(draggingItem, Sel("release"));
  objc::Send<void>(item, Sel("release"));
  if (session) {
    sourceObject_ = sourceObject;
    providerObject_ = providerObject;
  } else {
    IvarOf<IClipboardDataProvider>(providerObject, kProviderIvar) = nullptr;
    objc::Send<void>(providerObject, Sel("release"));
    objc::Send<void>(sourceObject, Sel("release"));
  }
  objc_autoreleasePoolPop(pool);
  if (!session) source.DragEnded(kDragDropNone);
  return session != nullptr;
}

void COSXDragDropHelper::EndSession() {
  if (providerObject_) {
    IvarOf<IClipboardDataProvider>(providerObject_, kProviderIvar) = nullptr;
    objc::Send<void>(providerObject_, Sel("release"));
    providerObject_ = nullptr;
  }
  if (sourceObject_) {
    IvarOf<COSXDragDropHelper>(sourceObject_, kSourceIvar) = nullptr;
    objc::Send<void>(sourceObject_, Sel("release"));
    sourceObject_ = nullptr;
  }
}

void COSXDragDropHelper::OnEndedWithOperation(DragDropOperation operation) {
  EndSession();
  IDragDropSource* source = dragSource_;
  dragSource_ = nullptr;
  if (source) source->DragEnded(operation);
}

NSDragOperation COSXDragDropHelper::Destination(ECall call, objc_object* view, objc_selector* selector,
                                                objc_object* info) {
  IDragDropTarget* target = nullptr;
  std::unique_ptr<COSXDropMouseEvent> event;
  if (info) {
    event = std::make_unique<COSXDropMouseEvent>(view, info, false);
    target = registry_.GetDropTargetAt(event->GetPoint());
  }
  if (!info || (!target && call != ECall::kUpdate)) {
    Class super = class_getSuperclass(object_getClass(view));
    if (super && class_respondsToSelector(super, selector)) {
      objc_super next = {view, super};
      if (call == ECall::kPrepare || call == ECall::kPerform)
        return objc::SendSuper<BOOL, id>(&next, selector, info) ? 1 : 0;
      return objc::SendSuper<NSDragOperation, id>(&next, selector, info);
    }
    return NSDragOperationNone;
  }
  System::CClipboard clipboard(objc::Send<id>(info, Sel("draggingPasteboard")));
  int const allowed = OperationsFromCocoaMask(event->GetMask());
  switch (call) {
    case ECall::kEnter:
      return CocoaFromOperation(manager_.HandleDragEnterForTarget(target, clipboard, *event, allowed));
    case ECall::kUpdate:
      return CocoaFromOperation(manager_.HandleDragMovedForTarget(target, clipboard, *event, allowed));
    case ECall::kPrepare:
      return manager_.HandleDropStartedForTarget(target, clipboard, *event, allowed) != kDragDropNone ? 1 : 0;
    case ECall::kPerform:
      return manager_.HandleDropForTarget(target, clipboard, *event, allowed) != kDragDropNone ? 1 : 0;
  }
  return NSDragOperationNone;
}

NSDragOperation COSXDragDropHelper::OnDraggingEntered(objc_object* view, objc_selector* selector,
                                                      objc_object* info) {
  return Destination(ECall::kEnter, view, selector, info);
}

NSDragOperation COSXDragDropHelper::OnDraggingUpdated(objc_object* view, objc_selector* selector,
                                                      objc_object* info) {
  return Destination(ECall::kUpdate, view, selector, info);
}

void COSXDragDropHelper::OnDraggingExited(objc_object* view, objc_selector* selector, objc_object* info) {
  if (info && manager_.GetCurrentTarget()) {
    manager_.HandleDragLeave();
    return;
  }
  Class super = class_getSuperclass(object_getClass(view));
  if (super && class_respondsToSelector(super, selector)) {
    objc_super next = {view, super};
    objc::SendSuper<void, id>(&next, selector, info);
  }
}

bool COSXDragDropHelper::OnPrepareForDragOperation(objc_object* view, objc_selector* selector,
                                                   objc_object* info) {
  return Destination(ECall::kPrepare, view, selector, info) != 0;
}

bool COSXDragDropHelper::OnPerformDragOperation(objc_object* view, objc_selector* selector,
                                                objc_object* info) {
  return Destination(ECall::kPerform, view, selector, info) != 0;
}

}  // namespace Omber::GUI
