#include <Omber/GUI/Cursor.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/OSUtilsImpl.h>
#include <Omber/GUI/OSXGUIUtils.h>
#include <Omber/GUI/Widget.h>
#include <Omber/GUI/Window.h>
#include <Omber/Graphics/AdaptedDrawSurface.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/objc/message.h>

#include <cairo.h>

namespace Omber::GUI {

namespace Impl = Private::OSUtilsImpl;
using Private::COSXMouseEvent;
using Private::COSXNativeBoolEvent;
using Private::COSXNativeBoolReturnEvent;
using Private::COSXNativeDrawEvent;
using Private::COSXNativeEvent;
using Private::COSXNativeHitTestEvent;
using Private::COSXNativeNSEvent;

namespace {

// NSEvent types the view tells apart.
constexpr NSEventType kLeftMouseDown = 1;
constexpr NSEventType kLeftMouseUp = 2;
constexpr NSEventType kRightMouseDown = 3;
constexpr NSEventType kRightMouseUp = 4;
constexpr NSEventType kMouseMoved = 5;
constexpr NSEventType kLeftMouseDragged = 6;
constexpr NSEventType kRightMouseDragged = 7;
constexpr NSEventType kMouseEntered = 8;
constexpr NSEventType kMouseExited = 9;
constexpr NSEventType kKeyDown = 10;
constexpr NSEventType kKeyUp = 11;
constexpr NSEventType kFlagsChanged = 12;
constexpr NSEventType kScrollWheel = 22;
constexpr NSEventType kOtherMouseDown = 25;
constexpr NSEventType kOtherMouseUp = 26;
constexpr NSEventType kOtherMouseDragged = 27;

SEL Sel(const char* name) {
  return sel_registerName(name);
}

CWidget* WidgetOf(id view) {
  return dynamic_cast<CWidget*>(Impl::GetGUIWidgetPtr(view));
}

NSEventType TypeOf(NSEvent* event) {
  return objc::Send<NSEventType>(event, Sel("type"));
}

objc_class* ClassAbove(id self, SEL sel, IMP imp) {
  return System::ObjCRuntime::ClassAboveImplementation(self, sel, imp);
}

void OnDrawRect(id self, SEL sel, NSRect rect) {
  if (CWidget* widget = WidgetOf(self)) {
    COSXNativeDrawEvent event(self, sel, rect);
    widget->ProcessDrawEvent(event);
    return;
  }
  objc_super super{self, ClassAbove(self, sel, reinterpret_cast<IMP>(&OnDrawRect))};
  objc::SendSuper<void, NSRect>(&super, sel, rect);
}

BOOL OnIsOpaque(id self, SEL sel) {
  if (CWidget* widget = WidgetOf(self)) return widget->IsTransparent() ? NO : YES;
  objc_super super{self, ClassAbove(self, sel, reinterpret_cast<IMP>(&OnIsOpaque))};
  return objc::SendSuper<BOOL>(&super, sel);
}

BOOL OnAcceptsFirstMouse(id self, SEL, id) {
  return WidgetOf(self) ? YES : NO;
}

// The modifier keys a flags-changed event reports, in the order they are
// compared.
struct ModifierBit {
  NSEventModifierFlags flag;
  Keys::EVirtualKey key;
};
constexpr ModifierBit kModifierBits[] = {
    {0x80000, Keys::kAlt}, {0x20000, Keys::kShift}, {0x40000, Keys::kCtrl}, {0x100000, Keys::kCmd}};

}  // namespace

CWidget::CWidget() : widgetEventsTarget_(*this), mouseTarget_(*this), keyboardTarget_(*this) {
  cursor_ = new CCursor(Impl::LoadSystemCursor(Cursors::kNormal));
}

CWidget::~CWidget() {
  delete offscreenBitmap_;
  offscreenBitmap_ = nullptr;
}

// ---- creation ---------------------------------------------------------------

bool CWidget::Create(ILightWidget& host) {
  return CreateWithLightWidget(host);
}

bool CWidget::Create(IWindow& window) {
  return CreateWithWindow(window);
}

bool CWidget::Create(IWidget& parent) {
  return CreateWithWidget(parent);
}

bool CWidget::CreateWithLightWidget(ILightWidget& host) {
  IWidget* parent = host.GetParentWidget();
  if (!parent) return false;
  lightWidgetParent_ = &host;
  return Create(*parent);
}

bool CWidget::CreateWithWindow(IWindow& window) {
  bool created = false;
  if (IWidget* content = window.GetContentWidget()) {
    MoveTo(Core::C2DPoint(0, 0));
    created = Create(*content);
  }
  window.SetContentWidget(*this, Core::kNotOwned);
  return created;
}

bool CWidget::CreateOSWidget(IWidget& parent, bool, bool, int) {
  return OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), objc_getClass("NSView"), "CWidget");
}

bool CWidget::CreateOSWidgetWithOSParent(objc_object* parentView, bool, bool, int) {
  return OSXCreateOSWidgetWithBaseClass(parentView, objc_getClass("NSView"), "CWidget");
}

bool CWidget::OSXCreateOSWidgetWithBaseClass(objc_object* parentView, objc_class* cocoaClass,
                                             const char* baseName) {
  if (view_) {
    // Destroying forgets the hosting light widget, which the new view keeps.
    IWidgetBase* host = lightWidgetParent_;
    Destroy();
    lightWidgetParent_ = host;
  }
  const Core::C2DPoint position = GetPositionInParentWidget();
  const Core::C2DSize size = GetSize();
  objc_class* cls = SpecifyWidgetClass(cocoaClass, baseName);
  NSView* parent = OSXGUIUtils::NSViewFromOSWidgetRef(parentView);
  const Core::C2DRectangle rectangle(position.x, position.y, size.width, size.height);
  const NSRect frame = OSXGUIUtils::ConvertToNSViewCoordinates(parent, rectangle);

  id view = cls ? class_createInstance(cls, 0) : nullptr;
  if (view) view = objc::Send<id, NSRect>(view, Sel("initWithFrame:"), frame);
  if (view) {
    Impl::SetGUIWidgetPtr(view, this);
    objc::Send<void, BOOL>(view, Sel("setWantsLayer:"), YES);
    id layer = objc::Send<id>(view, Sel("layer"));
    SEL drawsAsynchronously = Sel("setDrawsAsynchronously:");
    if (layer && objc::Send<BOOL, SEL>(layer, Sel("respondsToSelector:"), drawsAsynchronously))
      objc::Send<void, BOOL>(layer, drawsAsynchronously, YES);
    Impl::ShowWidget(view, shown_);
    Impl::EnableWidget(view, enabled_);
    if (parent) {
      objc::Send<void, id>(parent, Sel("addSubview:"), view);
    } else {
      Impl::SetGUIWidgetPtr(view, nullptr);
      objc::Send<void>(view, Sel("release"));
      view = nullptr;
    }
  }

  view_ = view;
  if (view_) {
    ownerWindow_ = Impl::GetWidgetOwner(view_);
    SetOpacity(GetOpacity());
    SetThreadToCurrent();
    RegisterBaseEvents();
  }

  lastSize_ = GetSize();
  DispatchFrameChangedEvent();
  sizeChangedEvent_.Notify();

  Private::COSXOpenEvent open(rectangle);
  const bool accepted = ProcessOpenEvent(open);
  createEvent_.Notify();
  // The parent view keeps the view from here on.
  if (view) objc::Send<void>(view, Sel("release"));
  if (!accepted) Destroy();
  return view_ != nullptr;
}

bool CWidget::ProcessOpenEvent(Private::COSXOpenEvent& event) {
  return GetWidgetEventsHandler().OnWidgetCreate(event);
}

// ---- the view class ---------------------------------------------------------

objc_class* CWidget::BuildWidgetClass(objc_class* viewBaseClass, const char* className) {
  objc_class* cls = CWidgetBase::BuildWidgetClass(viewBaseClass, className);
  if (!cls) return nullptr;
  System::ObjCRuntime::AddMethod(cls, Sel("drawRect:"), &OnDrawRect);
  System::ObjCRuntime::AddMethod(cls, Sel("isOpaque"), &OnIsOpaque);
  System::ObjCRuntime::AddMethod(cls, Sel("acceptsFirstMouse:"), &OnAcceptsFirstMouse);
  class_addIvar(cls, GetOSXGUIWidgetBaseAttributeName(), sizeof(void*), 3, "^v");
  return cls;
}

// ---- drawing and appearance -------------------------------------------------

Graphics::I2DDrawer* CWidget::GetInternalDrawer() {
  return GetGraphics();
}

void CWidget::ProcessDrawEvent(COSXNativeDrawEvent& event) {
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (!graphics) {
    CallOldWindowProc(event);
    return;
  }
  objc_class* contextClass = objc_getClass("NSGraphicsContext");
  objc::Send<void>(contextClass, Sel("saveGraphicsState"));
  id current = objc::Send<id>(contextClass, Sel("currentContext"));
  CGContextRef context = current ? objc::Send<CGContextRef>(current, Sel("graphicsPort")) : nullptr;
  const CGAffineTransform textMatrix = context ? CGContextGetTextMatrix(context) : CGAffineTransformIdentity;
  auto restore = [&] {
    objc::Send<void>(contextClass, Sel("restoreGraphicsState"));
    if (context) CGContextSetTextMatrix(context, textMatrix);
  };

  const NSRect bounds = view_ ? objc::Send<NSRect>(view_, Sel("bounds")) : NSMakeRect(0, 0, 0, 0);
  if (context && view_ && !objc::Send<BOOL>(view_, Sel("isFlipped"))) {
    // Draw with the origin at the top left and y growing downwards.
    CGContextSetTextMatrix(context, CGAffineTransform{1, 0, 0, -1, 0, 0});
    CGContextTranslateCTM(context, 0, bounds.size.height);
    CGContextScaleCTM(context, 1, -1);
  }
  Graphics::IAdaptedDrawSurface* surface = Graphics::IAdaptedDrawSurface::BuildSurface(
      context, static_cast<int>(bounds.size.width), static_cast<int>(bounds.size.height));
  if (!surface) {
    restore();
    return;
  }

  // Images are matched to the screen of the window, when it names a colour
  // space.
  CGColorSpaceRef colorSpace = nullptr;
  auto* cr = static_cast<cairo_t*>(surface->CastTo(Runtime::TTypeInfo<_cairo>::id));
  id window = view_ ? objc::Send<id>(view_, Sel("window")) : nullptr;
  if (cr && window && objc::Send<BOOL, SEL>(window, Sel("respondsToSelector:"), Sel("colorSpace"))) {
    id space = objc::Send<id>(window, Sel("colorSpace"));
    if (space && objc::Send<BOOL, SEL>(space, Sel("respondsToSelector:"), Sel("CGColorSpace")))
      colorSpace = objc::Send<CGColorSpaceRef>(space, Sel("CGColorSpace"));
    if (colorSpace) {
      CGColorSpaceRetain(colorSpace);
      Graphics::CairoUtils::OSXSetPrivateContextColorSpace(cairo_get_target(cr), colorSpace);
    }
  }

  // Only the rectangles being drawn are painted.
  surface->path().Clear();
  const NSRect* rects = nullptr;
  NSInteger count = 0;
  if (view_)
    objc::Send<void, const NSRect**, NSInteger*>(view_, Sel("getRectsBeingDrawn:count:"), &rects, &count);
  for (NSInteger i = 0; rects && i < count; ++i) {
    const Core::C2DRectangle r = OSXGUIUtils::ConvertFromNSViewCoordinates(view_, rects[i]);
    surface->path().Rectangle(r.x, r.y, r.width, r.height);
  }
  surface->ClipWithPath();

  graphics->Draw(*surface);

  surface->DetachOSContext();
  delete surface;
  if (colorSpace) CGColorSpaceRelease(colorSpace);
  restore();
}

bool CWidget::IsTransparent() const {
  if (GetOpacity() < 1.0f) return true;
  if (auto* graphics = const_cast<CWidget*>(this)->GetGraphics()) return graphics->IsTransparent();
  if (!view_ || !viewBaseClass_) return false;
  objc_super super{view_, viewBaseClass_};
  return objc::SendSuper<BOOL>(&super, Sel("isOpaque")) == NO;
}

void CWidget::SetDoubleBuffering(EDrawMode mode) {
  drawMode_ = mode;
  if (mode != kOwnBuffer) {
    delete offscreenBitmap_;
    offscreenBitmap_ = nullptr;
  }
}

void CWidget::SetSize(Core::C2DSize const& size) {
  if (Graphics::I2DGraphics* graphics = GetGraphics(); graphics && !view_) graphics->SetSize(size);
  CWidgetRoot::SetSize(size);
}

// ---- input ------------------------------------------------------------------

bool CWidget::ViewContainsPoint(Graphics::I2DDrawer& drawer, Core::C2DPoint const& point, bool) {
  return drawer.ContainsPoint(point);
}

bool CWidget::ViewContainsPointOrCapture(Graphics::I2DDrawer& drawer, Core::C2DPoint const& point) {
  return drawer.ContainsPoint(point);
}

bool CWidget::MouseHitTest(Core::C2DPoint const& point) {
  if (!IsMouseSensitive()) return false;
  if (!IsTransparent()) return true;
  Graphics::I2DDrawer* drawer = GetInternalDrawer();
  return drawer ? drawer->ContainsPoint(point) : true;
}

bool CWidget::HasMouseCapture() const {
  return mouseCaptured_ && (leftButtonDown_ || middleButtonDown_ || rightButtonDown_);
}

void CWidget::OnMouseCaptureLost() {
  leftButtonDown_ = middleButtonDown_ = rightButtonDown_ = false;
}

bool CWidget::HasOwnInputTargets() {
  return &GetKeyboardEventsHandler() != &keyboardTarget_ || &GetMouseEventsHandler() != &mouseTarget_;
}

void CWidget::ProcessNSEvent(COSXNativeNSEvent& event) {
  NSEvent* nsEvent = event.GetNSEvent();
  const NSEventType type = TypeOf(nsEvent);
  const NSInteger clickCount = (type >= kLeftMouseDown && type <= kRightMouseUp)
                                   ? objc::Send<NSInteger>(nsEvent, Sel("clickCount"))
                                   : 0;
  auto mouse = [&] { return COSXMouseEvent(event, leftButtonDown_, middleButtonDown_, rightButtonDown_); };
  IMouseTarget& target = GetMouseEventsHandler();
  switch (type) {
    case kLeftMouseDown:
      leftButtonDown_ = true;
      if (clickCount % 2 == 1) {
        const COSXMouseEvent down = mouse();
        target.OnLButtonDown(down);
        mouseButtonsChangedEvent_.Notify(down);
      }
      break;
    case kLeftMouseUp: {
      const bool wasDown = leftButtonDown_;
      leftButtonDown_ = false;
      const COSXMouseEvent up = mouse();
      target.OnLButtonUp(up);
      if (wasDown && clickCount % 2 == 1)
        target.OnLButtonClick(up);
      else if (wasDown && clickCount != 0)
        target.OnLButtonDoubleClick(up);
      mouseButtonsChangedEvent_.Notify(up);
      break;
    }
    case kRightMouseDown:
      rightButtonDown_ = true;
      if (clickCount % 2 == 1) {
        const COSXMouseEvent down = mouse();
        target.OnRButtonDown(down);
        mouseButtonsChangedEvent_.Notify(down);
      }
      break;
    case kRightMouseUp: {
      const bool wasDown = rightButtonDown_;
      rightButtonDown_ = false;
      const COSXMouseEvent up = mouse();
      target.OnRButtonUp(up);
      if (wasDown && clickCount % 2 == 1)
        target.OnRButtonClick(up);
      else if (wasDown && clickCount == 2)
        target.OnRButtonDoubleClick(up);
      mouseButtonsChangedEvent_.Notify(up);
      break;
    }
    case kLeftMouseDragged:
    case kRightMouseDragged:
    case kOtherMouseDragged: {
      const COSXMouseEvent drag = mouse();
      target.OnMouseMove(drag);
      if (!target.OnMouseDrag(drag) && dragDrop_.DoDragIfDraggable(drag)) OnMouseCaptureLost();
      break;
    }
    case kKeyDown: {
      IKeyboardTarget& keyboard = GetKeyboardEventsHandler();
      const Private::COSXKeyEvent key(event);
      if (keyboard.IsHandledKey(key))
        keyboard.OnKeyDown(key);
      else if (!keyDownManager_.IsHandledKey(key))
        CWidgetBase::ProcessNSEvent(event);
      Private::COSXDummyCharKeyEvent character(event);
      if (Private::COSXDummyCharKeyEvent::TranslateEvent(key, character) && keyboard.IsHandledKey(character))
        keyboard.OnKeyDown(character);
      break;
    }
    case kKeyUp: {
      IKeyboardTarget& keyboard = GetKeyboardEventsHandler();
      const Private::COSXKeyEvent key(event);
      if (keyboard.IsHandledKey(key))
        keyboard.OnKeyUp(key);
      else if (!keyUpManager_.IsHandledKey(key))
        CWidgetBase::ProcessNSEvent(event);
      break;
    }
    case kFlagsChanged:
      ProcessModifierChange(event);
      break;
    case kScrollWheel:
      target.OnMouseWheel(Private::COSXMouseWheelEvent(event));
      break;
    case kOtherMouseDown:
    case kOtherMouseUp:
      CWidgetBase::ProcessNSEvent(event);
      mouseButtonsChangedEvent_.Notify(mouse());
      break;
    default:
      if (view_) CWidgetBase::ProcessNSEvent(event);
      break;
  }
}

void CWidget::ProcessModifierChange(COSXNativeNSEvent& event) {
  const auto flags =
      static_cast<std::uint32_t>(objc::Send<NSEventModifierFlags>(event.GetNSEvent(), Sel("modifierFlags")));
  IKeyboardTarget& keyboard = GetKeyboardEventsHandler();
  for (const ModifierBit& bit : kModifierBits) {
    if (((flags ^ lastModifierFlags_) & bit.flag) == 0) continue;
    const Private::COSXModifierKeyEvent key(event, bit.key);
    if (flags & bit.flag) {
      if (keyboard.IsHandledKey(key)) keyboard.OnKeyDown(key);
      keyDownManager_.Notify(key);
    } else {
      if (keyboard.IsHandledKey(key)) keyboard.OnKeyUp(key);
      keyUpManager_.Notify(key);
    }
  }
  lastModifierFlags_ = flags;
  CWidgetBase::ProcessNSEvent(event);
}

void CWidget::ProcessAreaNSEvent(COSXNativeNSEvent& event) {
  NSEvent* nsEvent = event.GetNSEvent();
  if (!view_ || !nsEvent) return;
  const NSEventType type = TypeOf(nsEvent);
  if (type != kMouseMoved && type != kMouseEntered && type != kMouseExited) return;
  auto readButtons = [&] {
    const auto pressed = objc::Send<NSUInteger>(objc_getClass("NSEvent"), Sel("pressedMouseButtons"));
    leftButtonDown_ = (pressed & 1) != 0;
    rightButtonDown_ = (pressed & 2) != 0;
    middleButtonDown_ = (pressed & 4) != 0;
  };
  IMouseTarget& target = GetMouseEventsHandler();
  // The tracking area's events reach the area tracker; points are the view's.
  COSXNativeNSEvent onView(view_, event.GetSelector(), nsEvent);
  if (type == kMouseExited) {
    readButtons();
    mouseCaptured_ = leftButtonDown_ || rightButtonDown_ || middleButtonDown_;
    if (mouseOver_) {
      mouseOver_ = false;
      target.OnMouseLeave(onView);
      mouseEnterLeaveEvent_.Notify();
    }
    return;
  }
  if (type == kMouseEntered) {
    mouseCaptured_ = true;
    readButtons();
  }
  const COSXMouseEvent mouse(onView, leftButtonDown_, middleButtonDown_, rightButtonDown_);
  if (MouseHitTest(mouse.GetPoint())) {
    if (!mouseOver_) {
      mouseOver_ = true;
      target.OnMouseEnter(mouse);
      mouseEnterLeaveEvent_.Notify();
    }
    target.OnMouseMove(mouse);
  } else if (mouseOver_) {
    mouseOver_ = false;
    target.OnMouseLeave(onView);
    mouseEnterLeaveEvent_.Notify();
  }
}

void CWidget::ProcessHitTestEvent(COSXNativeHitTestEvent& event) {
  CallOldWindowProc(event);
  if (!view_ || event.GetResult() != view_) return;
  const NSPoint inSuperview = *static_cast<NSPoint*>(event.GetArgument());
  id superview = objc::Send<id>(view_, Sel("superview"));
  const NSPoint inView =
      superview ? objc::Send<NSPoint, NSPoint, id>(superview, Sel("convertPoint:toView:"), inSuperview, view_)
                : inSuperview;
  if (!MouseHitTest(OSXGUIUtils::ConvertFromNSViewCoordinates(view_, inView))) event.SetResult(nullptr);
}

// ---- focus and notifications ------------------------------------------------

void CWidget::ProcessAcceptsFirstResponderEvent(COSXNativeBoolReturnEvent& event) {
  if (HasOwnInputTargets())
    event.SetResult(YES);
  else
    CallOldWindowProc(event);
}

void CWidget::ProcessBecomeFirstResponderEvent(COSXNativeBoolReturnEvent& event) {
  GetKeyboardEventsHandler().OnSetFocus(event);
  if (HasOwnInputTargets()) event.SetResult(YES);
}

void CWidget::ProcessResignFirstResponderEvent(COSXNativeBoolReturnEvent& event) {
  GetKeyboardEventsHandler().OnKillFocus(event);
  if (HasOwnInputTargets()) event.SetResult(YES);
}

void CWidget::ProcessFrameChangedEvent() {
  IWidgetEventsTarget& target = GetWidgetEventsHandler();
  target.OnWidgetSize(Private::COSXSizeEvent(GetSize()));
  const NSPoint origin = view_ ? objc::Send<NSRect>(view_, Sel("frame")).origin : NSMakePoint(0, 0);
  target.OnWidgetMove(Private::COSXPositionEvent(origin));
}

void CWidget::ProcessEnableEvent(COSXNativeBoolEvent& event) {
  CWidgetBase::ProcessEnableEvent(event);
  GetWidgetEventsHandler().OnWidgetEnable(Private::COSXEnableEvent(event));
}

void CWidget::ProcessOwnerChangedEvent(COSXNativeEvent& event) {
  CWidgetBase::ProcessOwnerChangedEvent(event);
  GetWidgetEventsHandler().OnOwnerWindowChanged(event);
}

void CWidget::ProcessDeallocEvent(INativeEvent& event) {
  GetWidgetEventsHandler().OnWidgetDestroy(Private::CEvent(event));
  CWidgetBase::ProcessDeallocEvent(event);
}

}  // namespace Omber::GUI

OMBER_DEFINE_TYPE_INFO(Omber::GUI::IWidget, "IWidget", "{838C3BCF-0F28-4675-90BB-05B52CF881C1}");
