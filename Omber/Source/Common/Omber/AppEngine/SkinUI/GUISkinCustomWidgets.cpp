/*
 * Hosts a custom native widget inside a skin element and connects it to the model. A registered
 * tag makes a parser ask its factory for the widget, wrap it and add a cell; a command queued at
 * that moment connects the widget later, at the link step. The wrapper owns the widget, forwards
 * drawing, mouse and keyboard calls to it, and is also the notifier through which the widget
 * reports size changes and areas to redraw. A pre-pass runs the same factory on a short-lived
 * widget, which is connected, disconnected and destroyed at once. Nested handlers reuse the
 * factories of the handlers around them.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModelFactory/CustomActionConnect.h>
#include <Omber/AppEngine/SkinUI/GUISkinCustomWidgets.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Runtime/DynamicObject.h>

#include <Platform/CoreGraphics/CGContext.h>

#include <algorithm>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;

// ---------------------------------------------------------------- wrapper

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget& widget)
    : widget_(&widget), graphics_(widget), mouse_(widget), keyboard_(widget) {
  // A size the widget reports through SizeChanged reaches the layout cell
  // through the light widget's size event.
  RegisterGraphicsInvalidatedEvents();
}

// The wrapper owns the widget. graphics_, mouse_ and keyboard_ hold references to it and are
// destroyed after this body has deleted it, so their destructors must not call it.
CCustomWidgetWrapper::~CCustomWidgetWrapper() {
  UnRegisterGraphicsInvalidatedEvents();
  delete widget_;
}

void CCustomWidgetWrapper::InvalidateRect(int x, int y, int width, int height) {
  GUI::CLightWidget::InvalidateRect(Core::C2DRectangle(x, y, width, height));
}

// Called by the widget through the notifier. A negative side means the widget has no size of its
// own there, so the current one stays: a report of 120 by -1 over a current 80 by 40 gives 120 by
// 40. SetSize then writes that result back into the widget too.
void CCustomWidgetWrapper::SizeChanged() {
  ICustomWidgetGraphics* graphics = widget_->GetGraphics();
  if (graphics == nullptr) return;
  const Core::C2DSize current = graphics_.GetSize();
  const int width = graphics->GetWidth();
  const int height = graphics->GetHeight();
  graphics_.SetSize(Core::C2DSize(width < 0 ? current.width : width, height < 0 ? current.height : height));
}

// Draws nothing when the widget has no graphics or the surface offers no CGContext. The widget
// paints straight into the context, past the surface's own calls, hence Flush before and Refresh
// after it.
void CCustomWidgetWrapper::CGraphics::Draw(Graphics::IDrawSurface& surface) const {
  ICustomWidgetGraphics* graphics = widget_.GetGraphics();
  auto* context = static_cast<CGContext*>(surface.CastTo(Runtime::TTypeInfo<CGContext>::id));
  if (graphics == nullptr || context == nullptr) return;
  surface.Flush();
  // Clip, transform and colours set by the widget are undone by the matching restore, so they
  // cannot leak into whatever is drawn next in the same context.
  CGContextSaveGState(context);
  graphics->Draw(context);
  CGContextRestoreGState(context);
  surface.Refresh();
}

// A widget without graphics counts as transparent, since it paints nothing over what lies behind
// it; for the same reason ContainsPoint answers false for it.
bool CCustomWidgetWrapper::CGraphics::IsTransparent() const {
  ICustomWidgetGraphics* graphics = widget_.GetGraphics();
  return graphics == nullptr || graphics->IsTransparent();
}

bool CCustomWidgetWrapper::CGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  ICustomWidgetGraphics* graphics = widget_.GetGraphics();
  return graphics != nullptr && graphics->ContainsPoint(point.x, point.y);
}

// The widget is given its size before the base class records it. A negative side reaches the
// widget as 0, so it never sees -1 here, the value its own getters use for no size.
void CCustomWidgetWrapper::CGraphics::SetSize(Core::C2DSize const& size) {
  if (ICustomWidgetGraphics* graphics = widget_.GetGraphics()) {
    graphics->SetWidth(std::max(size.width, 0));
    graphics->SetHeight(std::max(size.height, 0));
  }
  Graphics::C2DGraphicsBase::SetSize(size);
}

// Each event goes to the widget's handler first; unhandled, to the default.
#define OMBER_CUSTOM_MOUSE(NAME, EVENT)                                              \
  void CCustomWidgetWrapper::CMouse::NAME(EVENT const& event) {                      \
    ICustomWidgetMouseHandler* handler = widget_.GetMouseHandler();                  \
    if (handler == nullptr || !handler->NAME(event)) GUI::CMouseTarget::NAME(event); \
  }
// A handler returns true once it has dealt with the event, which stops the default. OnMouseDrag
// stands apart below because it must itself return a result.
OMBER_CUSTOM_MOUSE(OnLButtonDown, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnLButtonUp, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnLButtonClick, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnLButtonDoubleClick, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnRButtonDown, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnRButtonUp, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnRButtonClick, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnRButtonDoubleClick, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnMouseEnter, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnMouseMove, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnMouseHover, GUI::IMouseEvent)
OMBER_CUSTOM_MOUSE(OnMouseLeave, GUI::IEvent)
OMBER_CUSTOM_MOUSE(OnMouseWheel, GUI::IMouseWheelEvent)
#undef OMBER_CUSTOM_MOUSE

bool CCustomWidgetWrapper::CMouse::OnMouseDrag(GUI::IMouseEvent const& event) {
  ICustomWidgetMouseHandler* handler = widget_.GetMouseHandler();
  if (handler != nullptr && handler->OnMouseDrag(event)) return true;
  return GUI::CMouseTarget::OnMouseDrag(event);
}

void CCustomWidgetWrapper::CKeyboard::OnKeyDown(GUI::IKeyEvent const& event) {
  ICustomWidgetKeyboardHandler* handler = widget_.GetKeyboardHandler();
  if (handler == nullptr || !handler->OnKeyDown(event)) GUI::CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetWrapper::CKeyboard::OnKeyUp(GUI::IKeyEvent const& event) {
  ICustomWidgetKeyboardHandler* handler = widget_.GetKeyboardHandler();
  if (handler == nullptr || !handler->OnKeyUp(event)) GUI::CKeyboardTarget::OnKeyUp(event);
}

// Here the handler's answer is final: a false from it does not fall back to the default, unlike in
// OnKeyDown and OnKeyUp.
bool CCustomWidgetWrapper::CKeyboard::IsHandledKey(GUI::IKeyEvent const& event) const {
  ICustomWidgetKeyboardHandler* handler = widget_.GetKeyboardHandler();
  return handler != nullptr ? handler->IsHandledKey(event) : GUI::CKeyboardTarget::IsHandledKey(event);
}

// Focus changes go to both sides, because the handler returns nothing that could stop the default;
// the same holds for OnKillFocus.
void CCustomWidgetWrapper::CKeyboard::OnSetFocus(GUI::IEvent const& event) {
  if (ICustomWidgetKeyboardHandler* handler = widget_.GetKeyboardHandler()) handler->OnSetFocus(event);
  GUI::CKeyboardTarget::OnSetFocus(event);
}

void CCustomWidgetWrapper::CKeyboard::OnKillFocus(GUI::IEvent const& event) {
  if (ICustomWidgetKeyboardHandler* handler = widget_.GetKeyboardHandler()) handler->OnKillFocus(event);
  GUI::CKeyboardTarget::OnKillFocus(event);
}

// ---------------------------------------------------------------- connection

namespace {

// Passed to Connect as a temporary, so it is gone when that call returns. A widget may keep the
// notifier, which is its wrapper, but not this object.
class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect {
 public:
  CLinkGuiConnect(CSkinModelFactory& factory, IAppGuiNotifier& notifier)
      : CLinkAppModel(factory), notifier_(notifier) {}
  IAppGuiNotifier* GetGuiNotifier() const override { return &notifier_; }

 private:
  IAppGuiNotifier& notifier_;
};

class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect {
 public:
  CPreProGuiConnect(CSkinModelFactory& factory, IAppGuiNotifier& notifier)
      : CPreProAppModel(factory), notifier_(notifier) {}
  IAppGuiNotifier* GetGuiNotifier() const override { return &notifier_; }

 private:
  IAppGuiNotifier& notifier_;
};

// Connects the widget at the model's link step; while it connects,
// "omberUI.current_widget" offers the native widget that hosts it.
class CCustomWidgetConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  CCustomWidgetConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper)
      : factory_(factory), wrapper_(wrapper) {}
  bool Execute() override {
    IAppObjectsDictionary& objects = factory_.GetModel().GetObjects();
    // Looked up when the command runs, not when it is created: the command is queued before the
    // wrapper has been added to a cell. Without a host the widget still connects, just without the
    // dictionary entry.
    GUI::IWidget* host = wrapper_.GetParentWidget();
    bool added = false;
    if (host != nullptr) {
      auto* current = new Runtime::CDynamicObject;
      // Two ownerships meet here: the dictionary owns the dynamic object, which only refers to the
      // host, so deleting the entry leaves the host widget alive.
      current->AddObject(new Core::TOwnership<GUI::IWidget>(host, Core::kNotOwned),
                         Runtime::TTypeInfo<GUI::IWidget>::id);
      added = objects.AddObject("omberUI.current_widget", *current, Core::kOwned);
    }
    ICustomWidget& widget = wrapper_.GetCustomWidget();
    // The widget logs to the model factory's log only while it connects; its former log is put
    // back whatever the result.
    Core::IMessageLog* previous = widget.SetMessageLog(&factory_.GetMessageLog());
    const bool result = widget.Connect(CLinkGuiConnect(factory_, wrapper_));
    widget.SetMessageLog(previous);
    // Deletes the entry only if this command added it, so an entry that was already there is left
    // alone. Removing it also lets the next widget offer its own host under the same name.
    if (added) objects.DeleteObject("omberUI.current_widget");
    return result;
  }

 private:
  CSkinModelFactory& factory_;
  CCustomWidgetWrapper& wrapper_;
};

}  // namespace

// ---------------------------------------------------------------- parser

CCustomWidgetParser::CCustomWidgetParser(char const* tag, ICustomWidgetFactory const& factory,
                                         Core::EOwnership ownership, CSkinUIElementsHandler& handler)
    : factory_(&factory, ownership), handler_(handler), tag_(tag != nullptr ? tag : "") {}

// Makes a parser for another handler from an existing registration. The factory is borrowed, and
// inherited_ keeps the registration that supplied it alive for as long as this parser exists.
// inherited_ has to be initialised last, because the move empties the pointer that the other
// members read.
CCustomWidgetParser::CCustomWidgetParser(std::shared_ptr<CCustomWidgetParser const> inherited,
                                         CSkinUIElementsHandler& handler)
    : factory_(inherited->factory_.pointer, Core::kNotOwned),
      handler_(handler),
      tag_(inherited->tag_),
      inherited_(std::move(inherited)) {}

CCustomWidgetParser::~CCustomWidgetParser() = default;

// Builds the widget and its cell at the start tag. Returns false when the factory yields no
// widget, but still pushes stack entries, because EndWidget runs for the element either way.
bool CCustomWidgetParser::StartCustomWidget(IConstNamedAttributes const& attributes) {
  handler_.UpdateDefaultTextStacks(attributes, false);
  ICustomWidget* widget = factory_->BuildCustomWidget(attributes);
  if (widget == nullptr) {
    // Neutral entries, so that the element's end pops only them.
    handler_.PushWidget(CSkinUIElementsHandler::CWidgetStackElement(),
                        CSkinUIElementsHandler::CWidgetStackElement());
    handler_.AddCell(nullptr, attributes);
    return false;
  }
  auto wrapper = handler_.NewWidget<CCustomWidgetWrapper>(*widget);
  CSkinModelFactory& model = handler_.GetModelFactory();
  // The command refers to the wrapper and runs at the link step, so the wrapper must still exist
  // then.
  model.AddLinkCommand(*new CCustomWidgetConnect(model, *wrapper));
  ICustomWidgetGraphics* graphics = widget->GetGraphics();
  int width = NamedAttributesUtils::GetIntAttribute(attributes, "width", -1);
  int height = NamedAttributesUtils::GetIntAttribute(attributes, "height", -1);
  // The attribute wins, then the widget's own size, then 0 without graphics. A side can stay -1
  // only if the widget itself reports -1. With no attributes and a widget of 200 by -1, width is
  // 200, height -1, size 200 by 0 and fixed is true, and the cell is told that only the height is
  // open.
  if (width == -1) width = graphics != nullptr ? graphics->GetWidth() : 0;
  if (height == -1) height = graphics != nullptr ? graphics->GetHeight() : 0;
  const bool fixed = graphics != nullptr && (graphics->GetWidth() == -1 || graphics->GetHeight() == -1);
  // Without a fixed size the cell follows the wrapper's size, which starts
  // empty: give it the widget's own size (or the attributes') first.
  const Core::C2DSize size(std::max(width, 0), std::max(height, 0));
  if (!fixed) wrapper->GetGraphics().SetSize(size);
  const bool result =
      handler_.AddLightWidgetCell(wrapper.Hand(), attributes, widget->GetMouseHandler() != nullptr, size,
                                  width == -1, height == -1, fixed, Core::kOwned);
  // The cell was given ownership of the wrapper above, so the model only gets a reference for
  // disconnecting it.
  model.GetModel().AttachIDisconnect(*wrapper, Core::kNotOwned);
  return result;
}

// Lets the widget run its connection code against the pre-pass model. The local wrapper deletes
// the widget on return, so Disconnect must come first. The result of Connect is ignored: only a
// missing widget makes this return false.
bool CCustomWidgetParser::PreProCustomWidget(IConstNamedAttributes const& attributes) {
  handler_.PreProWidget(attributes);
  ICustomWidget* widget = factory_->BuildCustomWidget(attributes);
  if (widget == nullptr) return false;
  CCustomWidgetWrapper wrapper(*widget);
  Core::IMessageLog* previous = widget->SetMessageLog(nullptr);
  widget->Connect(CPreProGuiConnect(handler_.GetModelFactory(), wrapper));
  widget->Disconnect();
  widget->SetMessageLog(previous);
  return true;
}

// ---------------------------------------------------------------- handler

bool CSkinUIElementsHandler::RegisterCustomWidgetFactory(char const* tag, ICustomWidgetFactory const& factory,
                                                         Core::EOwnership ownership) {
  // Only stores the registration; the tag has no effect until RegisterCustomWidgetTags runs.
  customWidgets_.push_back(std::make_shared<CCustomWidgetParser>(tag, factory, ownership, *this));
  return true;
}

void CSkinUIElementsHandler::InheritCustomWidgets(
    std::vector<std::shared_ptr<CCustomWidgetParser>> const& registrations) {
  // Replaces the earlier list, so a second call does not pile up duplicates. Each registration is
  // wrapped anew because a parser works on one handler, and these elements must land in this one.
  inheritedWidgets_.clear();
  for (std::shared_ptr<CCustomWidgetParser> const& registration : registrations)
    inheritedWidgets_.push_back(std::make_shared<CCustomWidgetParser>(registration, *this));
  // A handler that parses without registering its tags again (a collection
  // item) has them at once.
  if (!inheritedWidgets_.empty()) RegisterCustomWidgetTags(false);
}

std::vector<std::shared_ptr<CCustomWidgetParser>> CSkinUIElementsHandler::GetCustomWidgetRegistrations()
    const {
  // Outer registrations come first and this handler's own last, the order in which a later tag
  // wins. If both define the same tag, the inner one stays in force for nested handlers too.
  std::vector<std::shared_ptr<CCustomWidgetParser>> registrations = parentState_.customWidgets;
  registrations.insert(registrations.end(), customWidgets_.begin(), customWidgets_.end());
  return registrations;
}

void CSkinUIElementsHandler::RegisterCustomWidgetTags(bool prePass) {
  using CStart = Core::TArgReturnCommand<CCustomWidgetParser, bool, IConstNamedAttributes const&>;
  // The enclosing documents' tags first: a tag of this handler's own wins.
  std::vector<std::shared_ptr<CCustomWidgetParser>> parsers = inheritedWidgets_;
  parsers.insert(parsers.end(), customWidgets_.begin(), customWidgets_.end());
  for (std::shared_ptr<CCustomWidgetParser> const& parser : parsers) {
    // The pre-pass needs no end tag from here, as its widget is gone when the start call returns.
    // The building pass pairs each start with EndWidget, which pops what the start pushed.
    if (prePass) {
      parser_.RegisterStartTag(parser->GetTag(),
                               *new CStart(parser.get(), &CCustomWidgetParser::PreProCustomWidget));
    } else {
      // The command holds a bare pointer. The local list ends with this function, so the parser
      // lives on only through inheritedWidgets_ or customWidgets_ and must stay there while the
      // tag is in use.
      parser_.RegisterStartTag(parser->GetTag(),
                               *new CStart(parser.get(), &CCustomWidgetParser::StartCustomWidget));
      RegisterEnd(parser->GetTag(), &CSkinUIElementsHandler::EndWidget);
    }
  }
}

}  // namespace Omber::AppEngine
