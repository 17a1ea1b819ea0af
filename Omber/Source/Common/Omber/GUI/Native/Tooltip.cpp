/*
 * Shows hover texts by registering tool-tip rectangles on native views and answering the system's
 * request for a string. Create makes an area if none matches and attaches through DoCreate, which
 * registers every area with its view and with the events of the widgets it depends on. Those
 * events lead to OnAreaChanged, which removes the old rectangle and places a new one. When the
 * pointer rests, the system calls StringForToolTip, which passes through the area to AnswerFor,
 * where the hit test and the choice of text happen. Areas use the tooltip's attached widget, so
 * they must be unregistered before it changes.
 */
#include <Omber/GUI/LightWidgetUtils.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/Tooltip.h>
#include <Omber/GUI/Window.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/AppKit/NSView.h>
#include <Platform/CoreFoundation/CFString.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace Omber::GUI::Widgets {

namespace {

// The name must be the same where the class gets the variable and where TTArea sets it.
constexpr const char* kAreaIvar = "m_CallbackDataMember";

SEL Sel(const char* name) {
  return sel_registerName(name);
}

CFStringRef StringForToolTip(objc_object* self, objc_selector*, objc_object* view, NSInteger, NSPoint point,
                             void* userData);

// The owner class of the tool-tip rectangles, built once per module.
objc_class* OwnerClass() {
  static std::once_flag once;
  static objc_class* built = nullptr;
  // Runs once even if it fails: when no class can be allocated, later calls return null without
  // another try. A class already registered under the name is reused, since the runtime allows one
  // class per name.
  std::call_once(once, [] {
    std::unique_ptr<char[]> name(System::ObjCRuntime::BuildUniqueClassName("CTooltipBase_COSXTooltipOwner"));
    if (objc_class* existing = System::ObjCRuntime::GetClassFromName(name.get())) {
      built = existing;
      return;
    }
    objc_class* cls = System::ObjCRuntime::AllocateClass(name.get(), nullptr);
    if (!cls) return;
    // Variables can be added only between allocation and registration. The alignment is a power of
    // two: 3 gives 8 bytes for 64-bit pointers, 2 gives 4 bytes.
    class_addIvar(cls, kAreaIvar, sizeof(void*), sizeof(void*) == 8 ? 3 : 2, "^v");
    class_addMethod(cls, Sel("view:stringForToolTip:point:userData:"),
                    reinterpret_cast<IMP>(StringForToolTip), "@@:@q{CGPoint=dd}^v");
    if (System::ObjCRuntime::RegisterClass(cls)) built = cls;
  });
  return built;
}

}  // namespace

// ---- CTooltipBase::TTArea -----------------------------------------------------

class CTooltipBase::TTArea {
 public:
  // Each area has an owner object of its own, which the system asks for the string. The area stays
  // unregistered until Register is called.
  TTArea(CTooltipBase& tooltip, ILightWidget* lightWidget, Core::TIConstValue<const char*>* text,
         Core::EOwnership ownership)
      : text(text, ownership),
        lightWidget(lightWidget),
        changedCommand_(this, &TTArea::OnAreaChanged),
        tooltip_(tooltip) {
    if (objc_class* cls = OwnerClass()) {
      owner_ = class_createInstance(cls, 0);
      object_setInstanceVariable(owner_, kAreaIvar, this);
    }
  }
  ~TTArea() {
    // The order matters: the view holds the area as raw user data and does not retain the owner,
    // so the rectangle has to go before either of them does.
    UnRegister(true);
    if (owner_) {
      object_setInstanceVariable(owner_, kAreaIvar, nullptr);
      objc::Send<void>(owner_, Sel("release"));
    }
  }
  TTArea(TTArea const&) = delete;
  TTArea& operator=(TTArea const&) = delete;

  void Register() {
    // A second call would add the same listeners twice.
    if (registered_) return;
    // The widget is remembered here so that UnRegister takes the listeners off the same widget
    // that got them, whatever the tooltip points to by then.
    if ((listenedWidget_ = tooltip_.widget_)) {
      listenedWidget_->GetSizeChangedEvent().AddListener(changedCommand_);
      listenedWidget_->GetPositionInParentWidgetChangedEvent().AddListener(changedCommand_);
    }
    if (lightWidget) {
      lightWidget->GetSizeChangedEvent().AddListener(changedCommand_);
      lightWidget->GetPositionInParentWidgetChangedEvent().AddListener(changedCommand_);
      lightWidget->GetVisibilityInParentWidgetChangedEvent().AddListener(changedCommand_);
    }
    registered_ = true;
    // Places the first rectangle. If there is nothing to cover yet, the listeners stay, and a
    // later size, position or visibility event tries again.
    OnAreaChanged();
  }

  // Takes the rectangle and the listeners away; with `releaseText` the text
  // goes too (deleted when owned).
  void UnRegister(bool releaseText) {
    // Without a registration only the text is handled, so repeated calls do no harm.
    if (registered_) {
      RemoveRectangle();
      if (listenedWidget_) {
        listenedWidget_->GetSizeChangedEvent().RemoveListener(changedCommand_);
        listenedWidget_->GetPositionInParentWidgetChangedEvent().RemoveListener(changedCommand_);
        listenedWidget_ = nullptr;
      }
      if (lightWidget) {
        lightWidget->GetSizeChangedEvent().RemoveListener(changedCommand_);
        lightWidget->GetPositionInParentWidgetChangedEvent().RemoveListener(changedCommand_);
        lightWidget->GetVisibilityInParentWidgetChangedEvent().RemoveListener(changedCommand_);
      }
      registered_ = false;
    }
    if (releaseText) text.Reset(nullptr);
  }

  // The system gives the point in the view's own coordinates, while the hit tests work in the
  // framework's, so it is converted first.
  CFStringRef Answer(objc_object* view, NSPoint point) {
    return tooltip_.AnswerFor(*this, OSXGUIUtils::ConvertFromNSViewCoordinates(view, point));
  }

  Core::TOwnership<Core::TIConstValue<const char*>> text;
  ILightWidget* const lightWidget;  // none: the area covers the whole native widget

 private:
  void RemoveRectangle() {
    if (view_) {
      // A tag of -1 means no rectangle. The removal goes to the view that issued the tag, which
      // may differ from the one the widget uses now, and the reference is released only
      // afterwards.
      if (tag_ != -1) objc::Send<void, NSInteger>(view_, Sel("removeToolTip:"), tag_);
      objc::Send<void>(view_, Sel("release"));
    }
    view_ = nullptr;
    tag_ = -1;
  }

  // Places the rectangle again: the light widget's visible part in the
  // native widget that hosts it, or the whole attached widget.
  void OnAreaChanged() {
    // Removed before the checks below, so an area that lost its parent or became invisible keeps
    // no stale rectangle.
    RemoveRectangle();
    objc_object* view = nullptr;
    Core::C2DRectangle rectangle;
    if (lightWidget) {
      IWidget* parent = lightWidget->GetParentWidget();
      if (!parent) return;
      view = parent->GetOSRef();
      rectangle = LightWidgetUtils::GetVisibleRectangleInParentWidget(*lightWidget);
    } else {
      if (!tooltip_.widget_) return;
      view = tooltip_.widget_->GetOSRef();
      rectangle = Core::C2DRectangle(Core::C2DPoint(0, 0), tooltip_.widget_->GetSize());
    }
    // A part that is less than one point wide or high gets no rectangle: 40 by 0 points, for
    // example, is left out.
    if (!view || rectangle.GetWidth() < 1 || rectangle.GetHeight() < 1) return;
    const NSRect native = OSXGUIUtils::ConvertToNSViewCoordinates(view, rectangle);
    // The view is kept until its rectangle is removed, even when its widget
    // goes first.
    view_ = objc::Send<id>(view, Sel("retain"));
    // The area itself travels as user data, which is how StringForToolTip finds it again. Its
    // address must stay valid until the tag is removed.
    tag_ = objc::Send<NSInteger, NSRect, id, void*>(view, Sel("addToolTipRect:owner:userData:"), native,
                                                    owner_, this);
  }

  Core::TCommand<TTArea> changedCommand_;
  NSInteger tag_ = -1;
  objc_object* owner_ = nullptr;
  CTooltipBase& tooltip_;
  bool registered_ = false;
  objc_object* view_ = nullptr;        // the view holding the rectangle (retained)
  IWidget* listenedWidget_ = nullptr;  // the attached widget whose events are listened to
};

namespace {

CFStringRef StringForToolTip(objc_object*, objc_selector*, objc_object* view, NSInteger, NSPoint point,
                             void* userData) {
  if (!userData || !view) return nullptr;
  return static_cast<CTooltipBase::TTArea*>(userData)->Answer(view, point);
}

}  // namespace

// ---- CTooltipBase -------------------------------------------------------------

CTooltipBase::CTooltipBase(Core::TIConstValue<const char*>* text, ETooltipStyle, Core::EOwnership ownership)
    : defaultText_(text, ownership), font_(new Graphics::CFont(static_cast<CTFontRef>(nullptr))) {}

// The areas go while the default text still exists, because those made by Create point to it
// without owning it. The last string is released after them, when no rectangle can ask for
// another.
CTooltipBase::~CTooltipBase() {
  delete font_;
  CleanUp(true);
  if (lastString_) CFRelease(lastString_);
}

bool CTooltipBase::Create(ILightWidget& widget) {
  widget.SetMouseSensitive(true);
  // The area is added before the parent is looked up. On a false return it stays in the list, and
  // the next successful attachment registers it.
  if (!IsInList(widget)) areas_.push_back(new TTArea(*this, &widget, defaultText_.pointer, Core::kNotOwned));
  IWidget* parent = widget.GetParentWidget();
  if (!parent) return false;
  return DoCreate(*parent);
}

bool CTooltipBase::Create(IWidget& widget) {
  widget.SetMouseSensitive(true);
  if (!IsInList(widget)) areas_.push_back(new TTArea(*this, nullptr, defaultText_.pointer, Core::kNotOwned));
  return DoCreate(widget);
}

bool CTooltipBase::Create(IWindow& window) {
  IWidget* content = window.GetContentWidget();
  return content && Create(*content);
}

bool CTooltipBase::DoCreate(IWidget& widget) {
  // Detaching first matters even for the same widget: Register ignores an area that is still
  // registered, so without this it would keep listening to the old widget.
  Destroy();
  widget_ = &widget;
  for (TTArea* area : areas_) area->Register();
  return true;
}

void CTooltipBase::Destroy() {
  // The areas let go before the widget is forgotten. Their texts stay, so a later Create can
  // register them again.
  for (TTArea* area : areas_) area->UnRegister(false);
  widget_ = nullptr;
}

void CTooltipBase::AddLightWidgetArea(ILightWidget& widget, Core::TIConstValue<const char*>* text,
                                      Core::EOwnership ownership) {
  widget.SetMouseSensitive(true);
  auto* area = new TTArea(*this, &widget, text, ownership);
  areas_.push_back(area);
  // A detached tooltip only stores the area; DoCreate registers it later.
  if (widget_) area->Register();
}

bool CTooltipBase::IsInList(IWidgetBase const& widget) const {
  return std::any_of(areas_.begin(), areas_.end(), [&widget](TTArea const* area) {
    // An area without a light widget matches whatever is asked for. Once a whole-widget area
    // exists, Create adds no further areas, while AddLightWidgetArea still does, because it does
    // not ask here.
    return !area->lightWidget || static_cast<IWidgetBase const*>(area->lightWidget) == &widget;
  });
}

void CTooltipBase::SetFont(Graphics::IFont const& font) {
  // Cloning before deleting keeps this correct when the caller passes the font that GetFont
  // returned.
  Graphics::IFont* clone = font.Clone();
  delete font_;
  font_ = clone;
}

void CTooltipBase::CleanUp(bool deleteAreas) {
  if (!deleteAreas) {
    // Unlike Destroy, this keeps the attached widget, so an area added afterwards is still
    // registered at once.
    for (TTArea* area : areas_) area->UnRegister(false);
    return;
  }
  std::vector<TTArea*> areas;
  // The list is emptied first, so code reached while the areas are being deleted finds no
  // half-destroyed ones in it.
  areas.swap(areas_);
  for (TTArea* area : areas) delete area;  // unregisters and releases the text
}

CFStringRef CTooltipBase::AnswerFor(TTArea const& area, Core::C2DPoint const& point) {
  if (ILightWidget* light = area.lightWidget) {
    const Core::C2DPoint origin = light->GetPositionInParentWidget();
    const Core::C2DSize size = light->GetSize();
    // The right and bottom edges are outside. A light widget at (10, 20) sized 30 by 15 accepts
    // (39, 34), which becomes (29, 14) for its own hit test, and rejects (40, 20). This check is
    // needed although the rectangle was placed to fit, because the widget's shape or visibility
    // may refuse the point.
    if (point.x < origin.x || point.y < origin.y || point.x >= origin.x + size.width ||
        point.y >= origin.y + size.height || !light->IsVisible())
      return nullptr;
    if (!light->DoesMouseHit(Core::C2DPoint(point.x - origin.x, point.y - origin.y))) return nullptr;
  } else if (!widget_ || !widget_->DoesMouseHit(point) || !widget_->IsVisible()) {
    return nullptr;
  }
  // An area without a text of its own falls back to the default; with neither there is no tip. A
  // text whose value is null gives an empty string instead.
  Core::TIConstValue<const char*>* text = area.text.pointer ? area.text.pointer : defaultText_.pointer;
  if (!text) return nullptr;
  // The string is returned without handing over ownership, so it is kept until the next answer
  // replaces it or the tooltip is destroyed.
  if (lastString_) CFRelease(lastString_);
  const char* value = text->GetValue();
  lastString_ = CFStringCreateWithCString(nullptr, value ? value : "", kCFStringEncodingUTF8);
  return lastString_;
}

}  // namespace Omber::GUI::Widgets
