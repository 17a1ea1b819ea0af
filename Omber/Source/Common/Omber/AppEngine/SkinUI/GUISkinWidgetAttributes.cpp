// The element handler's common widget step: cursor, visibility, focus, mouse
// sensitivity, enabling, opacity, drag source and drop target, and the
// widget's input published to the skin model.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinDragDrop.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidgetAttributes.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidgetEvents.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/System/FileConfinement.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
namespace Objects = DataModel::Objects;
using Containers::IConstNamedAttributes;

namespace {

struct CBlendModeName {
  char const* name;
  Graphics::BlendMode mode;
};

// GetBlendMode walks these rows and takes the first whose name is equal. Each row carries its own
// mode, so the order of rows is free and a new row may go anywhere. The names are not all those of
// the constants: "value" selects kDrawOpLuminosity and "plus" selects kDrawOpAdd.
constexpr CBlendModeName kBlendModes[] = {
    {"clear", Graphics::kDrawOpClear},
    {"src", Graphics::kDrawOpSource},
    {"src_over", Graphics::kDrawOpOver},
    {"src_in", Graphics::kDrawOpIn},
    {"src_out", Graphics::kDrawOpOut},
    {"src_atop", Graphics::kDrawOpAtop},
    {"dst", Graphics::kDrawOpDest},
    {"dst_over", Graphics::kDrawOpDestOver},
    {"dst_in", Graphics::kDrawOpDestIn},
    {"dst_out", Graphics::kDrawOpDestOut},
    {"dst_atop", Graphics::kDrawOpDestAtop},
    {"xor", Graphics::kDrawOpXor},
    {"plus", Graphics::kDrawOpAdd},
    {"multiply", Graphics::kDrawOpMultiply},
    {"screen", Graphics::kDrawOpScreen},
    {"overlay", Graphics::kDrawOpOverlay},
    {"darken", Graphics::kDrawOpDarken},
    {"lighten", Graphics::kDrawOpLighten},
    {"color_dodge", Graphics::kDrawOpColorDodge},
    {"color_burn", Graphics::kDrawOpColorBurn},
    {"hard_light", Graphics::kDrawOpHardLight},
    {"soft_light", Graphics::kDrawOpSoftLight},
    {"difference", Graphics::kDrawOpDifference},
    {"exclusion", Graphics::kDrawOpExclusion},
    {"hue", Graphics::kDrawOpHue},
    {"saturation", Graphics::kDrawOpSaturation},
    {"color", Graphics::kDrawOpColor},
    {"value", Graphics::kDrawOpLuminosity},
};

// The order matters here: GetSystemCursor casts the index of the matching name straight to
// ESystemCursor, so "normal" gives 0, "hand" 1 and "open_hand" 13. A name inserted in the middle
// shifts the value of each name after it, so this list has to follow the enumeration.
constexpr char const* kSystemCursors[] = {"normal", "hand",    "cross",  "wait",         "up",
                                          "size",   "size_h",  "size_v", "size_up_left", "size_up_right",
                                          "no",     "working", "Ibeam",  "open_hand"};

// "50%" gives 0.5, "0.5" gives 0.5; a text that is no number gives 1.
double ReadOpacity(char const* text) {
  // The sign is looked for in the whole text, while strtod below reads the leading number and
  // stops at the first character that is not part of it.
  const bool percent = std::strchr(text, '%') != nullptr;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // Nothing was read. The fallback is given in the unit of the text so that the scaling below
  // still ends at full opacity: "%" alone becomes 100 and then 1, and "abc" becomes 1 directly.
  if (end == text) value = percent ? 100.0 : 1.0;
  if (percent) value *= 0.01;
  // Values out of range are limited, not refused: "250%" becomes 2.5 and then 1, and "-0.2"
  // becomes 0.
  return std::clamp(value, 0.0, 1.0);
}

using CReal = DataModel::TConstCaptureValueWrapper<CWidgetMousePositionWrapper, Objects::IConstParamInfo,
                                                   Objects::CParamInfo, double>;
using CButtons = DataModel::TConstCaptureValueWrapper<CWidgetMouseButtonsState, Objects::IConstParamInfo,
                                                      Objects::CParamInfo, double>;
using CMouseOver = DataModel::TConstCaptureValueWrapper<GUI::IWidgetBase, Objects::IConstParamInfo,
                                                        Objects::CParamInfo, bool>;
using CKeyCode = DataModel::TConstCaptureValueWrapper<CWidgetKeyEventsWrapper, Objects::IConstParamInfo,
                                                      Objects::CParamInfo, double>;
using CKeyCharacters =
    DataModel::TConstCaptureValueWrapper<CWidgetKeyEventsWrapper, Objects::IConstStringInfo,
                                         Objects::CStringInfo, char const*>;
using CFocus =
    DataModel::TCaptureValueWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;
using COpacity = DataModel::TCaptureValueWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo,
                                                 float, float>;

// What one widget publishes: the exposure checks, info setup and registration
// of its objects, and the listeners they read, made on demand.
class CWidgetPublisher {
 public:
  // The publisher keeps references to the factory, widget and attributes and copies only the id
  // and the scale. It lives on the stack of SetupGUIWidgetBase, so what it registers must refer to
  // the widget or to attached objects, not to the publisher itself.
  CWidgetPublisher(CSkinModelFactory& factory, GUI::IWidgetBase& widget,
                   IConstNamedAttributes const& attributes, char const* id, double scale)
      : factory_(factory),
        model_(factory.GetModel()),
        exposure_(factory.GetModelExposure()),
        widget_(widget),
        attributes_(attributes),
        id_(id),
        scale_(scale) {}

  // The skin's references are asked for by full name: with the id "knob", the suffix ".focus" is
  // looked up as "knob.focus". The publishing methods ask this before they build a listener, so a
  // widget that the skin does not refer to costs no event handling.
  bool Expected(char const* suffix) const { return exposure_.IsObjectExpected(Name(suffix).c_str()); }
  std::string Name(char const* suffix) const { return id_ + suffix; }

  // A read-only parameter over `param`, its info from the attributes that
  // start with `infoPrefix` and a dot (none when null).
  template <class TParam>
  bool AddReadOnly(char const* suffix, TParam* param, char const* infoPrefix, Objects::EParamType type,
                   double minimum, double maximum, char const* texts = nullptr, bool checkExposure = true) {
    const std::string name = Name(suffix);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(name.c_str());
    // A failure here is only remembered. The method goes on to the registration below, because
    // that is the step which hands `param` over to the model; returning early would leave it
    // without an owner.
    bool ok = infoPrefix == nullptr || factory_.SetupExposedObjectInfo(info, attributes_, infoPrefix);
    // Type, range and default are written after the attributes have been applied, so the values
    // passed by the caller are the ones that stand.
    info.SetType(type);
    info.SetMin(minimum);
    info.SetMax(maximum);
    info.SetDefault(0.0);
    if (texts != nullptr) info.SetTextValueBuilder(*new Objects::CEnumToText(texts, 0), Core::kOwned);
    // The registration stands on the left of && so that it runs even when the info setup failed.
    // The result is true only if both steps succeeded.
    return model_.AddConstParam(name.c_str(), *param, checkExposure ? &exposure_ : nullptr, Core::kOwned) &&
           ok;
  }

  // A read-only state of a drag source or drop target, when the skin refers
  // to it.
  template <class TObject, class TGet>
  bool AddState(char const* suffix, TObject& object, TGet (TObject::*getter)() const,
                Core::IEventProvider& changed, Objects::EParamType type, double maximum) {
    // A state that the skin does not refer to is simply left out. That counts as success, so
    // callers can combine the results with &&.
    if (!Expected(suffix)) return true;
    using CState =
        DataModel::TConstCaptureValueWrapper<TObject, Objects::IConstParamInfo, Objects::CParamInfo, TGet>;
    // No info prefix is passed, so drag and drop states take nothing from the attributes. The
    // minimum is 0 for each of them; the maximum is 1 for the booleans and 4 for the operations.
    return AddReadOnly(suffix, new CState(object, getter, &changed, nullptr), nullptr, type, 0.0, maximum);
  }

  // Ties a helper object to the model by wrapping it in an adapter that the model holds. The
  // returned reference can therefore be captured by parameters registered in the same model, and
  // the caller must not delete the object.
  template <class T>
  T& Attach(T* object) {
    model_.AttachObject(*new CoreUtilities::TDestroyAdapter<T>(object));
    return *object;
  }

  // The four position parameters share one wrapper, made on the first call. The widget thus gets a
  // single mouse move listener however many of the positions are published, and none if this is
  // not called.
  CWidgetMousePositionWrapper& Position() {
    if (position_ == nullptr) position_ = &Attach(new CWidgetMousePositionWrapper(widget_, scale_));
    return *position_;
  }

  // Publishes the mouse parameters and events in turn. The first failure stops the rest, since
  // each later step tests `ok` before it does anything.
  bool PublishMouse() {
    bool ok = true;
    // This one needs no attached listener: the widget itself has both the getter and the event
    // that announces a change.
    if (Expected(".mouse_over"))
      ok = AddReadOnly(".mouse_over",
                       new CMouseOver(widget_, &GUI::IWidgetBase::IsMouseOver,
                                      &widget_.GetMouseEnterLeaveEvent(), nullptr),
                       nullptr, Objects::kParamTypeBoolean, 0.0, 1.0);
    // One row for each position parameter: its suffix, the getter to capture and the axis, which
    // selects the change event.
    struct CPositionRow {
      char const* suffix;
      double (CWidgetMousePositionWrapper::*getter)() const;
      bool horizontal;
    };
    const CPositionRow rows[] = {
        {".mouse_position.x", &CWidgetMousePositionWrapper::GetXPosition, true},
        {".mouse_position.y", &CWidgetMousePositionWrapper::GetYPosition, false},
        {".mouse_screen_position.x", &CWidgetMousePositionWrapper::GetXScreenPosition, true},
        {".mouse_screen_position.y", &CWidgetMousePositionWrapper::GetYScreenPosition, false},
    };
    for (CPositionRow const& row : rows) {
      // After a failure the remaining rows are skipped, so the false result is not overwritten by
      // a later success.
      if (!ok || !Expected(row.suffix)) continue;
      CWidgetMousePositionWrapper& position = Position();
      // The local and the screen position on one axis are announced by the same event: when the x
      // inside the widget changes, both ".mouse_position.x" and ".mouse_screen_position.x" are
      // notified.
      Core::IEventProvider& changed =
          row.horizontal ? position.GetXChangedEvent() : position.GetYChangedEvent();
      // Adding 1 to the suffix skips its leading dot, so ".mouse_position.x" reads its info from
      // attributes that start with "mouse_position.x". The range is that of a double, which leaves
      // negative positions possible.
      ok = AddReadOnly(row.suffix, new CReal(position, row.getter, &changed, nullptr), row.suffix + 1,
                       Objects::kParamTypeReal, -DBL_MAX, DBL_MAX);
    }
    if (ok && Expected(".mouse_down")) {
      // The state object turns the button events of the widget into one number. It is attached
      // first because the parameter captures both its getter and its change event.
      CWidgetMouseButtonsState& buttons = Attach(new CWidgetMouseButtonsState(widget_));
      // Left, middle and right together make 7.
      ok = AddReadOnly(".mouse_down",
                       new CButtons(buttons, &CWidgetMouseButtonsState::GetMouseDownState,
                                    &buttons.GetChangedEvent(), nullptr),
                       "mouse_down", Objects::kParamTypeReal, 0.0, 7.0);
    }
    const bool up = Expected(".mouse_wheel_up");
    const bool down = Expected(".mouse_wheel_down");
    // One wrapper serves both directions, so it is made when either event is referred to, and then
    // only the events asked for are registered.
    if (ok && (up || down)) {
      CWidgetMouseWheelEventsWrapper& wheel = Attach(new CWidgetMouseWheelEventsWrapper(widget_));
      // The events belong to the wrapper, which the model already holds through Attach. They are
      // registered as not owned so that they are not destroyed a second time.
      if (up)
        ok =
            model_.AddEvent(Name(".mouse_wheel_up").c_str(), wheel.GetUpEvent(), &exposure_, Core::kNotOwned);
      if (ok && down)
        ok = model_.AddEvent(Name(".mouse_wheel_down").c_str(), wheel.GetDownEvent(), &exposure_,
                             Core::kNotOwned);
    }
    return ok;
  }

  // Publishes one key direction: the event, its characters and its key code. The event's own name
  // decides for all three, so ".key_pressed.characters" is published only if ".key_pressed" is
  // expected too.
  bool PublishKeys(char const* suffix, bool pressed) {
    if (!Expected(suffix)) return true;
    char const* handled = attributes_.GetAttribute("handled_keys");
    // Both wrappers are handled through their common base, so the code below is the same for
    // presses and releases. Only the class made here decides which widget event is listened to.
    CWidgetKeyEventsWrapper& keys =
        pressed
            ? static_cast<CWidgetKeyEventsWrapper&>(Attach(new CWidgetKeyDownEventsWrapper(widget_, handled)))
            : static_cast<CWidgetKeyEventsWrapper&>(Attach(new CWidgetKeyUpEventsWrapper(widget_, handled)));
    bool ok = model_.AddEvent(Name(suffix).c_str(), keys.GetKeyEvent(), &exposure_, Core::kNotOwned);
    const std::string characters = std::string(suffix) + ".characters";
    if (ok && Expected(characters.c_str())) {
      auto* text = new CKeyCharacters(keys, &CWidgetKeyEventsWrapper::GetCharacter,
                                      &keys.GetCharacterChangedEvent(), nullptr);
      // Only the name is set for the characters; unlike the key code below, they take no info from
      // the attributes.
      text->GetWritableInfo().SetName(Name(characters.c_str()).c_str());
      ok = model_.AddConstString(Name(characters.c_str()).c_str(), *text, &exposure_, Core::kOwned);
    }
    // The key code comes with the event, referred to or not.
    const std::string code = std::string(suffix) + ".key";
    // The last argument, false, makes AddReadOnly pass no exposure to the model. The range 0 to 38
    // covers the 38 key names at 0 to 37 and the closing "unknown" at 38, so it has to grow with
    // the list in GetKeyCodeValueTexts.
    if (ok)
      ok =
          AddReadOnly(code.c_str(),
                      new CKeyCode(keys, &CWidgetKeyEventsWrapper::GetKeyCodeValue,
                                   &keys.GetKeyCodeChangedEvent(), nullptr),
                      code.c_str() + 1, Objects::kParamTypeInteger, 0.0, 38.0, GetKeyCodeValueTexts(), false);
    return ok;
  }

  bool PublishFocusAndOpacity() {
    bool ok = true;
    if (Expected(".focus")) {
      // The wrapper has a setter as well as a getter and goes in through AddWrappedParam, so the
      // model can give the widget the focus and not just read it.
      auto* focus = new CFocus(widget_, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                               &widget_.GetFocusEvent(), nullptr);
      Objects::CParamInfo& info = focus->GetWritableInfo();
      info.SetName(Name(".focus").c_str());
      ok = factory_.SetupExposedObjectInfo(info, attributes_, "focus");
      info.SetType(Objects::kParamTypeBoolean);
      info.SetMin(0.0);
      info.SetMax(1.0);
      info.SetDefault(0.0);
      // As in AddReadOnly, the wrapper is handed over before `ok` is looked at, so a failed info
      // setup does not leave it without an owner.
      ok = model_.AddWrappedParam(Name(".focus").c_str(), *focus, &exposure_, Core::kOwned) && ok;
    }
    if (ok && Expected(".opacity")) {
      auto* opacity = new COpacity(widget_, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                                   &widget_.GetOpacityChangedEvent(), nullptr);
      Objects::CParamInfo& info = opacity->GetWritableInfo();
      info.SetName(Name(".opacity").c_str());
      ok = factory_.SetupExposedObjectInfo(info, attributes_, "opacity");
      info.SetType(Objects::kParamTypeReal);
      info.SetMin(0.0);
      info.SetMax(1.0);
      // The default is the opacity the widget has now. SetupGUIWidgetBase applies the "opacity"
      // attribute before it publishes, so a widget declared with "50%" gets 0.5 as its default;
      // publishing first would record the earlier value.
      info.SetDefault(widget_.GetOpacity());
      ok = model_.AddWrappedParam(Name(".opacity").c_str(), *opacity, &exposure_, Core::kOwned) && ok;
    }
    return ok;
  }

 private:
  CSkinModelFactory& factory_;
  ISkinModel& model_;
  ISkinModelExposure& exposure_;
  GUI::IWidgetBase& widget_;
  IConstNamedAttributes const& attributes_;
  std::string id_;
  double scale_;
  // Points to an object held by the model through Attach, so there is nothing to delete here. Null
  // means that no position has been asked for yet.
  CWidgetMousePositionWrapper* position_ = nullptr;
};

// Lets the widget go of its drag source or drop target before the model
// that owns it is destroyed.
template <class T>
class CUnregisterFromWidget : public virtual Core::ICommand {
 public:
  using Unregister = bool (GUI::IWidgetBase::*)(T&);
  // Keeps plain references, so both the widget and the object must still exist when the command is
  // executed. The member pointer lets one template serve drag sources and drop targets.
  CUnregisterFromWidget(GUI::IWidgetBase& widget, T& object, Unregister unregister)
      : widget_(widget), object_(object), unregister_(unregister) {}
  void Execute() override { (widget_.*unregister_)(object_); }

 private:
  GUI::IWidgetBase& widget_;
  T& object_;
  Unregister unregister_;
};

// Turns an absent attribute into an empty text, so the fields of the connect commands are not
// assigned from a null pointer.
char const* Text(IConstNamedAttributes const& attributes, char const* name) {
  char const* text = attributes.GetAttribute(name);
  return text != nullptr ? text : "";
}

}  // namespace

Graphics::BlendMode GetBlendMode(char const* name) {
  // The null test comes first because strcmp may not be given a null pointer.
  if (name != nullptr)
    for (CBlendModeName const& entry : kBlendModes)
      if (std::strcmp(entry.name, name) == 0) return entry.mode;
  return Graphics::kDrawOpOver;
}

// `cursor` is written only when the name is found, so on false the caller keeps the value it had
// set.
bool GetSystemCursor(char const* name, GUI::Cursors::ESystemCursor& cursor) {
  if (name == nullptr) return false;
  for (int i = 0; i < static_cast<int>(std::size(kSystemCursors)); ++i) {
    if (std::strcmp(kSystemCursors[i], name) == 0) {
      cursor = static_cast<GUI::Cursors::ESystemCursor>(i);
      return true;
    }
  }
  return false;
}

int GetDragOperations(char const* list) {
  int operations = 0;
  // A null list is read as an empty one, gives no items and so returns 0.
  std::stringstream items(list != nullptr ? list : "");
  std::string item;
  while (std::getline(items, item, ';')) {
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF, which a plain char may hold for text outside ASCII.
    std::transform(item.begin(), item.end(), item.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Items are compared whole, with no trimming: "Copy;LINK" gives 1 | 4 = 5, but "copy; move"
    // gives 1, since " move" keeps its space. The bits are joined with OR, so a repeated item
    // changes nothing.
    if (item == "copy") operations |= 1;
    if (item == "move") operations |= 2;
    if (item == "link") operations |= 4;
  }
  return operations;
}

// ---------------------------------------------------------------- drag image

void CRecursiveWidgetGraphics::Draw(Graphics::IDrawSurface& surface) const {
  widget_.GetDrawerWithChildren().Draw(surface);
}

bool CRecursiveWidgetGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  return widget_.GetDrawerWithChildren().ContainsPoint(point);
}

bool CRecursiveWidgetGraphics::HandleOpacity(double opacity) {
  // The caller owns the iterator, and the code allows for getting none, which counts as having no
  // children.
  std::unique_ptr<Containers::IIterator<GUI::IWidget>> children(widget_.BuildChildrenIterator(false));
  bool hasChildren = false;
  if (children) {
    children->First();
    hasChildren = !children->IsNull();
  }
  Graphics::I2DDrawer& drawer = widget_.GetDrawerWithChildren();
  if (hasChildren) return drawer.HandleOpacity(1.0);
  // The two opacities multiply: a widget at 0.5 drawn with an `opacity` of 0.5 hands 0.25 to its
  // drawer.
  drawer.HandleOpacity(widget_.GetOpacity() * opacity);
  return false;
}

// ---------------------------------------------------------------- handler

GUI::ICursor* CSkinUIElementsHandler::BuildCursor(IConstNamedAttributes const& attributes) {
  // Returns a cursor that the caller must delete, or null when there is no "cursor" attribute or
  // it could not be resolved. A null leaves the widget with the cursor it has.
  std::unique_ptr<char[]> path(parser_.GetFilePathAttribute(attributes, "cursor", nullptr, nullptr));
  if (path == nullptr || path[0] == '\0') return nullptr;
  const std::string text = path.get();
  // The marker is searched for anywhere in the resolved path and whatever precedes it is dropped,
  // so "skin/system::hand" also gives "hand".
  if (const std::size_t at = text.find("system::"); at != std::string::npos) {
    const std::string name = text.substr(at + std::strlen("system::"));
    GUI::Cursors::ESystemCursor kind = GUI::Cursors::kNormal;
    if (GetSystemCursor(name.c_str(), kind)) return GUI::CResourcesManager::LoadSystemGUICursor(kind);
    Log(Core::IMessageLog::kWarning,
        ("'" + name + "': unknown system cursor. Using default cursor instead.").c_str());
    return nullptr;
  }
  // A cursor file is read only from the skin's allowed folders: it is opened once through them (no
  // link out, no FIFO or device, no hard link to a file elsewhere), and a loader that reads it by
  // name reads that descriptor.
  std::string why;
  System::CFileDescriptor const file = parser_.OpenAllowedFile(text.c_str(), why);
  GUI::ICursor* cursor = nullptr;
  if (file.IsOpen()) {
    // `opened` has to stay alive during the load, and both must use the same text, because the
    // loader finds the descriptor by that name.
    System::COpenedFileName const opened(text, file.Get());
    cursor = resources_.LoadSharedGUICursor(text.c_str());
  }
  // An empty `why` means that no refusal was reported, so the plain warning is enough. Otherwise
  // the reason goes out through SayRefusedFile.
  if (cursor == nullptr && why.empty())
    Log(Core::IMessageLog::kWarning,
        ("'" + text + "': could not load cursor. Using default cursor instead.").c_str());
  else if (cursor == nullptr)
    SayRefusedFile("'" + text +
                   "': could not load cursor. Using default cursor instead. The file is refused: " + why +
                   ".");
  return cursor;
}

bool CSkinUIElementsHandler::SetupGUIWidgetBase(GUI::IWidgetBase& widget,
                                                IConstNamedAttributes const& attributes,
                                                bool mouseSensitiveByDefault,
                                                Graphics::I2DGraphics* dragImage) {
  // The cursor is deleted as soon as this statement ends, right after it has been given to the
  // widget.
  if (std::unique_ptr<GUI::ICursor> cursor(BuildCursor(attributes)); cursor != nullptr)
    widget.SetCursor(cursor.get());
  if (Utils::IsAttributeFalse(attributes, "visible")) widget.Show(false);
  // An absent attribute leaves the widget's own setting alone. Once present, any text not read as
  // false turns the setting on; "accept_focus" below works the same way.
  if (attributes.GetAttribute("auto_focus") != nullptr)
    widget.SetAutoFocus(!Utils::IsAttributeFalse(attributes, "auto_focus"));
  if (attributes.GetAttribute("accept_focus") != nullptr)
    widget.SetAcceptsFocus(!Utils::IsAttributeFalse(attributes, "accept_focus"));
  // The explicit attribute is read after the defaults and so wins over them: a drag source with
  // "mouse_sensitive" set to false ends up insensitive.
  bool sensitive = mouseSensitiveByDefault || attributes.GetAttribute("drag_source_ids") != nullptr;
  if (Utils::IsAttributeTrue(attributes, "mouse_sensitive")) sensitive = true;
  if (Utils::IsAttributeFalse(attributes, "mouse_sensitive")) sensitive = false;
  widget.SetMouseSensitive(sensitive);
  // Its own messages report a failure; it does not fail the widget.
  modelFactory_.SetupAndRegisterIEnable(widget, attributes, nullptr);
  if (char const* opacity = attributes.GetAttribute("opacity"); opacity != nullptr && *opacity != '\0')
    widget.SetOpacity(static_cast<float>(ReadOpacity(opacity)));

  char const* id = attributes.GetAttribute("id");
  const bool hasId = id != nullptr && *id != '\0';
  // Built even without an id, because Attach is needed for drag sources and drop targets in either
  // case. The named objects below are all guarded by `hasId`.
  CWidgetPublisher publisher(modelFactory_, widget, attributes, hasId ? id : "", _GetScaleFactor());
  // Drag source and drop target: built now, connected to the model's objects
  // in the model build's link step. Their objects are published whatever
  // the result so far.
  bool result = true;
  if (char const* ids = attributes.GetAttribute("drag_source_ids"); ids != nullptr && *ids != '\0') {
    CModelDragSourceCapture& source = publisher.Attach(new CModelDragSourceCapture);
    // Without the attribute the source keeps the operations it was constructed with. A list with
    // no known item sets 0.
    if (char const* operations = attributes.GetAttribute("drag_operations"))
      source.SetAllowedOperations(GetDragOperations(operations));
    source.SetItemGraphics(dragImage);
    skinUI_.RegisterUserCaptureControl(source);
    // The ids cannot be resolved yet, so they are stored as text in a command that runs in the
    // link step. Its fields are filled in before it is handed over.
    auto* connect = new CDragSourcesConnect(source, *this, widget);
    connect->ids = ids;
    connect->context = Text(attributes, "drag_context");
    connect->applicativeTypes = Text(attributes, "drag_applicative_types");
    modelFactory_.AddLinkCommand(*connect);
    // The widget is given a reference to the source, which the model destroys. This command is
    // queued along with the connection so that the two are separated first.
    skinUI_.AddDisconnectCommand(*new CUnregisterFromWidget<GUI::IDragDropSource>(
        widget, source, &GUI::IWidgetBase::UnRegisterDragSource));
    if (hasId) {
      modelFactory_.SetupAndRegisterIEnable(source, attributes, "drag_");
      // The cast to the base is needed for the template: AddState deduces its object type from
      // both the object and the getter, and the two must agree.
      result = publisher.AddState(".dragging", static_cast<GUI::CDragDropSourceBase&>(source),
                                  &GUI::CDragDropSourceBase::IsDragging, source.GetDraggingChangedEvent(),
                                  Objects::kParamTypeBoolean, 1.0);
      // The call stands to the left of `result`, so the operation is published even when
      // ".dragging" failed, while the failure is still kept.
      result =
          publisher.AddState(".drag_operation", static_cast<GUI::CDragDropSourceBase&>(source),
                             &GUI::CDragDropSourceBase::GetCurrentOperation,
                             source.GetCurrentOperationChangedEvent(), Objects::kParamTypeInteger, 4.0) &&
          result;
    }
  }
  // Only presence is tested here, so an empty list still makes a drop target, whereas an empty
  // "drag_source_ids" makes no drag source.
  if (char const* ids = attributes.GetAttribute("drop_target_ids"); ids != nullptr) {
    CModelDropTargetCapture& target = publisher.Attach(new CModelDropTargetCapture);
    skinUI_.RegisterUserCaptureControl(target);
    auto* connect = new CDropTargetsConnect(target, *this, widget);
    connect->ids = ids;
    connect->context = Text(attributes, "drop_context");
    connect->applicativeTypes = Text(attributes, "drop_applicative_types");
    connect->fileTypes = Text(attributes, "drop_file_types");
    connect->filePathStringIds = Text(attributes, "dropped_file_path_string_ids");
    connect->fileNameStringIds = Text(attributes, "dropped_file_name_string_ids");
    connect->rootPaths = Text(attributes, "dropped_file_root_paths");
    modelFactory_.AddLinkCommand(*connect);
    skinUI_.AddDisconnectCommand(*new CUnregisterFromWidget<GUI::IDragDropTarget>(
        widget, target, &GUI::IWidgetBase::UnRegisterDropTarget));
    if (hasId) {
      modelFactory_.SetupAndRegisterIEnable(target, attributes, "drop_");
      result = publisher.AddState(".dropping", static_cast<GUI::CDragDropTargetBase&>(target),
                                  &GUI::CDragDropTargetBase::IsDropping, target.GetDroppingChangedEvent(),
                                  Objects::kParamTypeBoolean, 1.0) &&
               result;
      result =
          publisher.AddState(".drop_operation", static_cast<GUI::CDragDropTargetBase&>(target),
                             &GUI::CDragDropTargetBase::GetCurrentOperation,
                             target.GetCurrentOperationChangedEvent(), Objects::kParamTypeInteger, 4.0) &&
          result;
    }
  }
  // What follows is published under the id, so without one the work ends here. The drag and drop
  // connections above have been queued by then.
  if (!hasId) return result;
  // From here on a failure stops the rest, because `result` stands on the left. This includes a
  // failure left by the drag and drop states above.
  result = result && publisher.PublishMouse();
  result = result && publisher.PublishKeys(".key_pressed", true);
  result = result && publisher.PublishKeys(".key_released", false);
  result = result && publisher.PublishFocusAndOpacity();
  return result;
}

}  // namespace Omber::AppEngine
