// The element handler's layout work: adding widgets and their cells, the
// layout elements and the attributes every cell takes.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidgetAttributes.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;

namespace {

// A missing attribute equals nothing, not even an empty text, and the match is exact and
// case-sensitive. Callers therefore let their default branch cover missing, misspelt and
// differently cased values alike.
bool Equals(IConstNamedAttributes const& attributes, char const* name, char const* value) {
  char const* text = attributes.GetAttribute(name);
  return text != nullptr && std::strcmp(text, value) == 0;
}

// "Row" with a capital, "column" or no layout_type at all give the vertical layout, as just the
// two texts tested here select another one.
Layout::ELayoutType ReadLayoutType(IConstNamedAttributes const& attributes) {
  if (Equals(attributes, "layout_type", "row")) return Layout::kHorizontal;
  if (Equals(attributes, "layout_type", "layer_stack")) return Layout::kStack;
  return Layout::kVertical;
}

// A percentage: a text that ends with '%' and starts with a number.
bool ReadPercentage(char const* text, double& value) {
  // The empty text has to be ruled out before the last character is looked at, as strlen - 1 would
  // otherwise index in front of the string.
  if (text == nullptr || *text == '\0' || text[std::strlen(text) - 1] != '%') return false;
  char* end = nullptr;
  // strtod stops at the first character that is no part of a number: "50%" gives 50 with end at
  // the '%'. A lone "%" leaves end at the start of the text, so the result is false, though value
  // has been overwritten with 0 by then. Callers must use value only after a true result.
  value = std::strtod(text, &end);
  return end != text;
}

namespace Objects = DataModel::Objects;

// A published property of a cell, read and written through functions; it is
// handed to the model, which destroys it with its objects (before the cells).
class CCellProperty : public virtual Core::IDestroy {
 public:
  // set may be an empty function; Set then does nothing, which is how a read-only property is
  // expressed. get must be callable, since Get calls it without a test.
  CCellProperty(std::function<double()> get, std::function<void(double)> set)
      : get_(std::move(get)), set_(std::move(set)) {}
  double Get() const { return get_(); }
  void Set(double value) {
    if (set_) set_(value);
  }

 private:
  std::function<double()> get_;
  std::function<void(double)> set_;
};

using CCellParam = DataModel::TCaptureValueWrapper<CCellProperty, Objects::IConstParamInfo,
                                                   Objects::CParamInfo, double, double>;
using CConstCellParam = DataModel::TConstCaptureValueWrapper<CCellProperty, Objects::IConstParamInfo,
                                                             Objects::CParamInfo, double>;

// Held as a double because the bounds of a property row are doubles; a 32-bit INT_MAX is
// represented exactly in one.
constexpr double kIntMax = INT_MAX;

// Works on its own copy of the size, so the height passes through unchanged and the caller's size
// is not touched. The cast cuts towards zero: 12.9 becomes 12.
Core::C2DSize WithWidth(Core::C2DSize size, double width) {
  size.width = static_cast<int>(width);
  return size;
}

Core::C2DSize WithHeight(Core::C2DSize size, double height) {
  size.height = static_cast<int>(height);
  return size;
}

}  // namespace

// One row of a table of published properties.
struct CSkinUIElementsHandler::CPropertyRow {
  // Serves twice: it completes the published name after the element's id and a dot, and it is
  // handed to the info's set-up together with the element's attributes.
  char const* suffix;
  char const* displayName;
  Objects::EParamType type;
  double minimum;
  double maximum;
  // Normally the value the object has while the skin is loaded, taken when the row is built; later
  // changes do not move it.
  double defaultValue;
  // An enumeration ("left;center;right"), or null for "%.0f" / "{value}"
  // (none at all with noText).
  char const* enumeration;
  // Called whenever the parameter is read, long after the table of rows is gone. It must capture a
  // pointer to the object, not anything local to the method that builds the row.
  std::function<double()> get;
  std::function<void(double)> set;  // empty: read-only
  // The event that tells listeners of a change the object makes by itself, such as a new size
  // after a layout. Null where the row offers no such event.
  Core::IEventProvider* changed = nullptr;
  // Looked at only when enumeration is null; an enumeration always brings its own texts.
  bool noText = false;
};

// Turns a table of rows into model parameters named id + "." + suffix: id "panel" and suffix
// "spacing" give "panel.spacing". The first row that fails ends the work with false, and the rows
// before it stay published.
bool CSkinUIElementsHandler::PublishProperties(char const* id, IConstNamedAttributes const& attributes,
                                               std::vector<CPropertyRow> const& rows) {
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  ISkinModel& model = modelFactory_.GetModel();
  for (CPropertyRow const& row : rows) {
    const std::string name = std::string(id) + "." + row.suffix;
    // A property nobody expects costs no objects and is no error, so callers can offer their whole
    // table for any element with an id.
    if (!exposure.IsObjectExpected(name.c_str())) continue;
    auto* access = new CCellProperty(row.get, row.set);
    // The model takes the accessor before the parameter that refers to it exists, so the early
    // return below cannot leak it.
    model.AttachObject(*access);
    // The presence of a setter decides the wrapper's type. The cast to CCellParam further down
    // relies on the same test of row.set, so the two conditions must stay alike.
    CConstCellParam* param =
        row.set ? new CCellParam(*access, &CCellProperty::Get, &CCellProperty::Set, row.changed, nullptr)
                : new CConstCellParam(*access, &CCellProperty::Get, row.changed, nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(row.displayName);
    info.SetType(row.type);
    info.SetMin(row.minimum);
    info.SetMax(row.maximum);
    info.SetDefault(row.defaultValue);
    if (row.enumeration != nullptr) {
      // The info becomes the owner of the text builder; nothing here keeps or deletes it.
      info.SetTextValueBuilder(*new Objects::CEnumToText(row.enumeration, 0), Core::kOwned);
    } else if (!row.noText) {
      info.SetTextValueBuilder(*new Objects::CParamValueToText("%.0f", false, "{value}"), Core::kOwned);
    }
    // Enumerations are typed as integers in the rows, so the type alone does not tell them from
    // plain numbers; the enumeration text has to be tested as well. Booleans and enumerations take
    // the object set-up, plain numbers the parameter set-up.
    const bool numeric = row.enumeration == nullptr && row.type != Objects::kParamTypeBoolean;
    bool ok = numeric ? modelFactory_.SetupExposedParamInfo(info, attributes, row.suffix)
                      : modelFactory_.SetupExposedObjectInfo(info, attributes, row.suffix);
    if (row.set) {
      // The call stands to the left of "&& ok" on purpose: the parameter is handed over with its
      // ownership even when its set-up failed. Swapping the operands would leave it without an
      // owner in that case.
      ok = model.AddWrappedParam(name.c_str(), *static_cast<CCellParam*>(param), &exposure, Core::kOwned) &&
           ok;
    } else {
      ok = model.AddConstParam(name.c_str(), *param, &exposure, Core::kOwned) && ok;
    }
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------- widgets

bool CSkinUIElementsHandler::SetupGUIWidget(GUI::IWidget& widget, IConstNamedAttributes const& attributes,
                                            bool mouseSensitiveByDefault) {
  // The tests run from weakest to strongest and the last that applies wins. offscreen_type="card"
  // with buffered="false" ends as kNoBuffer. anti_flicker and buffered can only switch buffering
  // off here: set to true, they leave the mode chosen so far as it is.
  GUI::IWidget::EDrawMode mode = GUI::IWidget::kOwnBuffer;
  if (Equals(attributes, "offscreen_type", "card")) mode = GUI::IWidget::kSystemBuffer;
  if (Equals(attributes, "offscreen_type", "none")) mode = GUI::IWidget::kNoBuffer;
  if (attributes.GetAttribute("anti_flicker") != nullptr &&
      !Utils::IsAttributeTrue(attributes, "anti_flicker"))
    mode = GUI::IWidget::kNoBuffer;
  if (attributes.GetAttribute("buffered") != nullptr && !Utils::IsAttributeTrue(attributes, "buffered"))
    mode = GUI::IWidget::kNoBuffer;
  widget.SetDoubleBuffering(mode);
  if (skinUI_.GetRefreshPriority() >= ISkinUI::kHigh) widget.SetHighPriorityPaint(true);
  // A drag from a native widget shows the widget drawn with its children.
  Graphics::I2DGraphics* dragImage = nullptr;
  if (attributes.GetAttribute("drag_source_ids") != nullptr) {
    // The drag image is used after this method has returned, so it lives on the heap and the model
    // destroys it through the adapter. Without drag_source_ids none is built and null is passed
    // on.
    auto* image = new CRecursiveWidgetGraphics(widget);
    modelFactory_.GetModel().AttachObject(
        *new CoreUtilities::TDestroyAdapter<CRecursiveWidgetGraphics>(image));
    dragImage = image;
  }
  return SetupGUIWidgetBase(widget, attributes, mouseSensitiveByDefault, dragImage);
}

bool CSkinUIElementsHandler::SetupGUILightWidget(GUI::ILightWidget& widget,
                                                 IConstNamedAttributes const& attributes,
                                                 bool mouseSensitiveByDefault) {
  // Once buffered is present it alone decides: buffered="false" with anti_flicker="true" does not
  // switch buffering on. anti_flicker counts only when buffered is missing.
  if (attributes.GetAttribute("buffered") != nullptr) {
    if (Utils::IsAttributeTrue(attributes, "buffered")) widget.SetBuffered(true);
  } else if (Utils::IsAttributeTrue(attributes, "anti_flicker")) {
    widget.SetBuffered(true);
  }
  widget.SetBlendMode(GetBlendMode(attributes.GetAttribute("blend_mode")));
  // A light widget can supply graphics that include its children, so unlike the native case no
  // separate drag image object is needed.
  return SetupGUIWidgetBase(widget, attributes, mouseSensitiveByDefault, &widget.GetGraphicsWithChildren());
}

// The common path for light and native widgets: build the cell, apply its attributes, place it in
// the current cell, then publish its visibility. Null reports a failure, but the cell may already
// be placed by then, so null does not mean that nothing was added.
template <class TCell, class TWidget>
TCell* CSkinUIElementsHandler::InternalAddTCell(TWidget& widget, IConstNamedAttributes const& attributes,
                                                Core::C2DSize const& size, bool autoWidth, bool autoHeight,
                                                bool fixedSize) {
  // Every widget is charged to the skin's memory: a skin of a million small widgets ends at its ceiling.
  if (!parser_.ChargeMemory(CSkinLoadBudget::kWidgetCost)) return nullptr;
  // margin is the fallback for both directions: margin="4" with h_margin="10" gives 10
  // horizontally and 4 vertically.
  const int margin = Utils::GetIntAttribute(attributes, "margin", 0);
  auto cell = NewCell<TCell>(widget, Utils::GetIntAttribute(attributes, "h_margin", margin),
                             Utils::GetIntAttribute(attributes, "v_margin", margin),
                             Utils::GetIntAttribute(attributes, "spacing", 0), ReadLayoutType(attributes));
  cell->SetAutoSizeX(autoWidth);
  cell->SetAutoSizeY(autoHeight);
  // One axis with a given extent is enough to set the fixed size. With width 100 and an automatic
  // height the size is (100, 0), and the 0 belongs to the axis marked automatic.
  if (!(autoWidth && autoHeight) && fixedSize) cell->SetFixedSize(size);
  if (Utils::IsAttributeTrue(attributes, "enable_resize")) cell->resizeEnabled = true;
  bool ok = SetupGroupCell(*cell, attributes);
  // AddCell runs even after a failed set-up, because it also pushes the cell onto the stack that
  // the element's end pops.
  ok = AddCell(&cell.Hand(), attributes) && ok;
  char const* id = attributes.GetAttribute("id");
  if (ok && id != nullptr && *id != '\0') ok = PublishCellVisibility(*cell, attributes, id);
  return ok ? cell.get() : nullptr;
}

// Binds "<id>.visible" straight to the cell's GetShow and Show, so no CCellProperty is needed as
// it is for the rows of PublishProperties. The parameter refers to the cell itself, which must
// therefore outlive it.
template <class TCell>
bool CSkinUIElementsHandler::PublishCellVisibility(TCell& cell, IConstNamedAttributes const& attributes,
                                                   char const* id) {
  const std::string name = std::string(id) + ".visible";
  ISkinModel& model = modelFactory_.GetModel();
  // Not being expected is the normal case and counts as success.
  if (!modelFactory_.GetModelExposure().IsObjectExpected(name.c_str())) return true;
  using CVisibleParam = DataModel::TCaptureValueWrapper<TCell, DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, bool, bool>;
  auto* param = new CVisibleParam(cell, &TCell::GetShow, &TCell::Show, nullptr, nullptr);
  DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(name.c_str());
  bool result = modelFactory_.SetupExposedObjectInfo(info, attributes, "visible");
  // Type, range, texts and default are written after the set-up call, so these values stand over
  // anything it may have put into the info.
  info.SetType(DataModel::Objects::kParamTypeBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetTextValueBuilder(*new DataModel::Objects::CEnumToText("Hide;Show", 0), Core::kOwned);
  // The default is the visibility at load time, so an element that starts hidden has 0, "Hide", as
  // its default.
  info.SetDefault(cell.GetShow() ? 1.0 : 0.0);
  result =
      model.AddWrappedParam(name.c_str(), *param, &modelFactory_.GetModelExposure(), Core::kOwned) && result;
  return result;
}

// A missing width or height reads as -1 and makes that axis automatic. width="80" alone gives the
// size (80, 0) with a fixed width and an automatic height. Other negative values are not
// automatic: -5 is raised to a fixed 0.
bool CSkinUIElementsHandler::AddAttributeSizedLightWidgetCell(GUI::ILightWidget& widget,
                                                              IConstNamedAttributes const& attributes,
                                                              bool mouseSensitiveByDefault) {
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  return AddLightWidgetCell(widget, attributes, mouseSensitiveByDefault,
                            Core::C2DSize(std::max(width, 0), std::max(height, 0)), width == -1, height == -1,
                            true, Core::kOwned);
}

// Takes one of two routes. Inside a light parent the widget is added to that parent directly; with
// no light parent, outside light mode, or when a system widget is asked for, it is wrapped in an
// adapter that acts as a native widget.
bool CSkinUIElementsHandler::AddLightWidgetCell(GUI::ILightWidget& widget,
                                                IConstNamedAttributes const& attributes,
                                                bool mouseSensitiveByDefault, Core::C2DSize const& size,
                                                bool autoWidth, bool autoHeight, bool fixedSize,
                                                Core::EOwnership ownership) {
  GUI::ILightWidget* parent = GetCurrentLightWidget();
  // opengl asks for a native widget of its own only while the surrounding one is not OpenGL
  // already; system_widget asks for it unconditionally.
  const bool systemWidget = (Utils::IsAttributeTrue(attributes, "opengl") && !parentState_.widget.openGL) ||
                            Utils::IsAttributeTrue(attributes, "system_widget");
  if (parent != nullptr && !systemWidget && parentState_.lightMode) {
    // The skin owns the widget before its set-up and cell may stop the load.
    if (ownership == Core::kOwned) skinUI_.AddLightWidget(widget);
    bool result = SetupGUILightWidget(widget, attributes, mouseSensitiveByDefault);
    GUI::CLightWidgetLayoutCell* cell = InternalAddTCell<GUI::CLightWidgetLayoutCell>(
        widget, attributes, size, autoWidth, autoHeight, fixedSize);
    // The widget joins its parent even when its cell could not be made. The current light sibling
    // goes along as the neighbour, so this must come before the push below, which starts a new
    // sibling level.
    parent->AddWidget(widget, Core::kOwned, GetCurrentSiblingWidget().lightWidget);
    // Starting from a copy of the top keeps the native widget and the window, since a light widget
    // lives inside the same ones as its parent.
    CWidgetStackElement element = TopWidget();
    element.lightWidget = &widget;
    element.openGL = false;
    CWidgetStackElement sibling = GetCurrentSiblingWidget();
    // Children of the new widget have no light sibling yet. The native sibling is kept, because
    // native children nested here still share the outer native parent.
    sibling.lightWidget = nullptr;
    PushWidget(element, sibling);
    return result && cell != nullptr;
  }
  // The adapter receives the caller's ownership of the widget, and the skin receives the adapter
  // before set-up can fail.
  auto* adapter = new GUI::CLightWidgetAdapter(widget, ownership);
  skinUI_.AddGUIWidget(*adapter);
  // The adapter is set up as mouse sensitive whatever the caller's default says. The outcome is
  // kept in a variable so that the cell is added in either case.
  const bool setup = SetupGUIWidget(*adapter, attributes, true);
  return AddAdaptedWidgetCell(*adapter, widget, attributes, size, autoWidth, autoHeight, fixedSize, true) &&
         setup;
}

// Places a native widget and makes it the parent for what follows. When open is set and the widget
// has no system handle yet, the skin takes it and its opening is queued; otherwise both steps are
// skipped and ownership stays as the caller arranged it.
bool CSkinUIElementsHandler::AddWidgetCell(GUI::CWidget& widget, IConstNamedAttributes const& attributes,
                                           Core::C2DSize const& size, bool autoWidth, bool autoHeight,
                                           bool fixedSize, bool open) {
  // A widget to open is the skin's, from before its cell may stop the load.
  const bool opened = open && widget.GetOSRef() == nullptr;
  if (opened) skinUI_.AddGUIWidget(widget);
  GUI::CWidgetLayoutCell* cell = InternalAddTCell<GUI::CWidgetLayoutCell>(
      static_cast<GUI::IWidget&>(widget), attributes, size, autoWidth, autoHeight, fixedSize);
  if (cell != nullptr) cell->SetParentLightWidget(GetCurrentLightWidget());
  // Has to come before PushWidget: the request looks up the current parent and sibling, and after
  // the push the widget would be found as its own parent.
  if (opened) RequestWidgetOpen(widget);
  CWidgetStackElement element;
  element.window = GetCurrentWindow();
  element.widget = &widget;
  CWidgetStackElement sibling = GetCurrentSiblingWidget();
  // A new native widget is a new parent for native and light children alike, so both sibling
  // entries start empty. Only the window's entry carries on.
  sibling.widget = nullptr;
  sibling.lightWidget = nullptr;
  PushWidget(element, sibling);
  return cell != nullptr;
}

// Like AddWidgetCell, but the stack entry holds both the adapter and its content, so nested light
// widgets find the content as their parent. It does not register the adapter with the skin;
// AddLightWidgetCell does so before calling.
bool CSkinUIElementsHandler::AddAdaptedWidgetCell(GUI::CWidget& adapter, GUI::ILightWidget& content,
                                                  IConstNamedAttributes const& attributes,
                                                  Core::C2DSize const& size, bool autoWidth, bool autoHeight,
                                                  bool fixedSize, bool open) {
  GUI::CWidgetLayoutCell* cell = InternalAddTCell<GUI::CWidgetLayoutCell>(
      static_cast<GUI::IWidget&>(adapter), attributes, size, autoWidth, autoHeight, fixedSize);
  if (cell != nullptr) cell->SetParentLightWidget(GetCurrentLightWidget());
  if (open && adapter.GetOSRef() == nullptr) RequestWidgetOpen(adapter);
  CWidgetStackElement element;
  element.window = GetCurrentWindow();
  element.widget = &adapter;
  element.lightWidget = &content;
  // An adapter without the opengl attribute takes the flag over from the surrounding state, so
  // that nested elements see it.
  element.openGL = Utils::IsAttributeTrue(attributes, "opengl") ? true : parentState_.widget.openGL;
  CWidgetStackElement sibling = GetCurrentSiblingWidget();
  sibling.widget = nullptr;
  sibling.lightWidget = nullptr;
  PushWidget(element, sibling);
  return cell != nullptr;
}

// Queues the opening instead of doing it now. While precompiling or without a list the request is
// dropped silently.
void CSkinUIElementsHandler::RequestWidgetOpen(GUI::CWidget& widget) {
  if (IsPreCompiling()) return;
  ISkinWidgetOpenList* list = GetCurrentOpenList();
  if (list == nullptr) return;
  GUI::IWidget* above = GetCurrentSiblingWidget().widget;
  Core::TIReturnCommand<bool>* command = nullptr;
  // The innermost kind of parent wins: a light widget before the native widget it lies in, and
  // that before the window. With none of the three, command stays null and nothing is queued.
  if (GUI::ILightWidget* light = GetCurrentLightWidget()) {
    command = new TOpenWidgetCommand<GUI::ILightWidget>(widget, *light, above);
  } else if (GUI::IWidget* native = GetCurrentWidget()) {
    command = new TOpenWidgetCommand<GUI::IWidget>(widget, *native, above);
  } else if (GUI::IWindow* window = GetCurrentWindow()) {
    command = new TOpenWidgetCommand<GUI::IWindow>(widget, *window, above);
  }
  if (command != nullptr) list->AddOpenRequest(*command);
}

// Follows the same choice of parent as RequestWidgetOpen, but passes no sibling, so the order
// among children is not part of the request.
void CSkinUIElementsHandler::RequestChildOpen(GUI::IChildCreate& child) {
  if (IsPreCompiling()) return;
  ISkinWidgetOpenList* list = GetCurrentOpenList();
  if (list == nullptr) return;
  Core::TIReturnCommand<bool>* command = nullptr;
  if (GUI::ILightWidget* light = GetCurrentLightWidget()) {
    command = new TOpenWindowCommand<GUI::ILightWidget>(child, *light);
  } else if (GUI::IWidget* native = GetCurrentWidget()) {
    command = new TOpenWindowCommand<GUI::IWidget>(child, *native);
  } else if (GUI::IWindow* window = GetCurrentWindow()) {
    command = new TOpenWindowCommand<GUI::IWindow>(child, *window);
  }
  if (command != nullptr) list->AddOpenRequest(*command);
}

// Both stacks grow together. The top of siblings_ belongs to the children of the top of widgets_,
// so pushing to one alone would pair later entries with the wrong parent.
void CSkinUIElementsHandler::PushWidget(CWidgetStackElement const& widget,
                                        CWidgetStackElement const& sibling) {
  widgets_.push_back(widget);
  siblings_.push_back(sibling);
}

// Leaves the current widget and records it as the latest sibling one level further out, where the
// next element will look for its neighbour.
void CSkinUIElementsHandler::PopWidget() {
  if (widgets_.empty()) return;
  // A copy is needed, since pop_back destroys the entry that a reference would point to.
  const CWidgetStackElement w = widgets_.back();
  widgets_.pop_back();
  if (siblings_.empty()) return;
  const CWidgetStackElement s = siblings_.back();
  siblings_.pop_back();
  if (siblings_.empty()) return;
  // After the pops, p is the parent of the widget that just ended and t holds the latest siblings
  // among that parent's children.
  CWidgetStackElement const& p = TopWidget();
  CWidgetStackElement& t = siblings_.back();
  // An entry with another native widget than its parent's is itself the new sibling. A light
  // widget shares the native one, so the last native child inside it moves up instead. With native
  // A holding light L holding native N, N is recorded in L's level when it ends, then in A's level
  // when L ends, and the next native child of A finds N.
  if (w.widget != nullptr) {
    if (w.widget != p.widget) {
      t.widget = w.widget;
    } else if (s.widget != nullptr) {
      t.widget = s.widget;
    }
    if (w.lightWidget != nullptr && w.lightWidget != p.lightWidget) t.lightWidget = w.lightWidget;
    // A light widget in the same native widget passes its tooltip on to its parent's entry, from
    // where it can travel further up as the outer ones end.
    if (w.lightWidget != nullptr && !widgets_.empty() && w.widget == p.widget && w.tooltip != nullptr)
      widgets_.back().tooltip = w.tooltip;
  }
  // The same rule for windows: a new window becomes the sibling, a shared one hands up the last
  // window found inside it.
  if (w.window != nullptr) {
    if (w.window != p.window) {
      t.window = w.window;
    } else if (s.window != nullptr) {
      t.window = s.window;
    }
  }
}

// Undoes the two pushes of a widget element, the widget with its siblings and the cell; it suits
// elements that made both.
bool CSkinUIElementsHandler::EndWidget() {
  PopWidget();
  PopCell();
  return true;
}

// ---------------------------------------------------------------- cells

bool CSkinUIElementsHandler::SetupCell(Layout::IGroupLayoutCell& cell,
                                       IConstNamedAttributes const& attributes) {
  // Centring is the fallback in both directions, so a missing or unknown alignment text is not an
  // error.
  Core::C2DAlignment alignment;
  alignment.horizontal = Equals(attributes, "internal_h_align", "left")    ? Core::Align::kLeft
                         : Equals(attributes, "internal_h_align", "right") ? Core::Align::kRight
                                                                           : Core::Align::kHCenter;
  alignment.vertical = Equals(attributes, "internal_v_align", "top")      ? Core::Align::kTop
                       : Equals(attributes, "internal_v_align", "bottom") ? Core::Align::kBottom
                                                                          : Core::Align::kVCenter;
  cell.SetInternalAlign(alignment);
  // A cell is displayed unless the attribute is explicitly false; a missing attribute leaves it
  // displayed.
  cell.Display(!Utils::IsAttributeFalse(attributes, "display"));
  cell.SetOffset(Core::C2DVector(Utils::GetIntAttribute(attributes, "h_offset", 0),
                                 Utils::GetIntAttribute(attributes, "v_offset", 0)));
  double scaling = 1.0;
  // A formula that cannot be read falls back to a scale of 1 and makes the method fail, yet the
  // remaining plain attributes are still applied. Only the publishing below is skipped.
  const bool result = parser_.ReadDoubleFormulaAttribute(attributes, "scaling", scaling);
  cell.SetScaleFactor(result ? scaling : 1.0);
  cell.SetMinSize(Core::C2DSize(Utils::GetIntAttribute(attributes, "min_width", -1),
                                Utils::GetIntAttribute(attributes, "min_height", -1)));
  cell.SetMaxSize(Core::C2DSize(Utils::GetIntAttribute(attributes, "max_width", -1),
                                Utils::GetIntAttribute(attributes, "max_height", -1)));
  char const* id = attributes.GetAttribute("id");
  if (!result || id == nullptr || *id == '\0') return result;
  // The functions in the rows outlive this call, so they capture this pointer by value; a capture
  // by reference would refer to a local that is gone.
  Layout::IGroupLayoutCell* c = &cell;
  const Core::C2DSize size = cell.GetSize();
  const Core::C2DSize minSize = cell.GetMinSize();
  const Core::C2DSize maxSize = cell.GetMaxSize();
  const auto integer = Objects::kParamTypeInteger;
  // The attributes above must be applied first, since the rows take their defaults and bounds from
  // the cell. min_width="50" without max_width gives the width a range of 50 to INT_MAX, because a
  // negative maximum means no limit. Written alignments are clamped before the cast to the
  // enumeration, so 7 becomes 2. Positions have no setter and are read-only. Scaling gets no
  // "%.0f" text, which would show 1.25 as 1.
  const std::vector<CPropertyRow> rows = {
      {"h_margin", "H Margin", integer,
       static_cast<double>(Utils::GetIntAttribute(attributes, "min_h_margin", -100)),
       static_cast<double>(Utils::GetIntAttribute(attributes, "max_h_margin", 100)),
       static_cast<double>(cell.GetXMargin()), nullptr, [c] { return double(c->GetXMargin()); },
       [c](double v) { c->SetXMargin(static_cast<int>(v)); }},
      {"v_margin", "V Margin", integer,
       static_cast<double>(Utils::GetIntAttribute(attributes, "min_v_margin", -100)),
       static_cast<double>(Utils::GetIntAttribute(attributes, "max_v_margin", 100)),
       static_cast<double>(cell.GetYMargin()), nullptr, [c] { return double(c->GetYMargin()); },
       [c](double v) { c->SetYMargin(static_cast<int>(v)); }},
      {"internal_h_align", "Internal H-Align", integer, 0, 2, static_cast<double>(cell.GetXInternalAlign()),
       "left;center;right", [c] { return double(c->GetXInternalAlign()); },
       [c](double v) { c->SetXInternalAlign(static_cast<Core::Align::EHAlign>(std::clamp(int(v), 0, 2))); }},
      {"internal_v_align", "Internal V-Align", integer, 0, 2, static_cast<double>(cell.GetYInternalAlign()),
       "top;center;bottom", [c] { return double(c->GetYInternalAlign()); },
       [c](double v) { c->SetYInternalAlign(static_cast<Core::Align::EVAlign>(std::clamp(int(v), 0, 2))); }},
      {"display", "Display", Objects::kParamTypeBoolean, 0, 1, cell.GetDisplay() ? 1.0 : 0.0, "false;true",
       [c] { return c->GetDisplay() ? 1.0 : 0.0; }, [c](double v) { c->Display(v >= 0.5); }},
      {"scaling", "Scaling", Objects::kParamTypeReal, 0, std::max(cell.GetScaleFactor(), 100.0),
       cell.GetScaleFactor(), nullptr, [c] { return c->GetScaleFactor(); },
       [c](double v) { c->SetScaleFactor(v); }, nullptr, true},
      {"width", "Width", integer, static_cast<double>(std::max(0, minSize.width)),
       maxSize.width < 0 ? kIntMax : static_cast<double>(maxSize.width), static_cast<double>(size.width),
       nullptr, [c] { return double(c->GetSize().width); },
       [c](double v) { c->ForceWidth(WithWidth(c->GetSize(), v)); }, &cell.GetSizeChangedEvent()},
      {"height", "Height", integer, static_cast<double>(std::max(0, minSize.height)),
       maxSize.height < 0 ? kIntMax : static_cast<double>(maxSize.height), static_cast<double>(size.height),
       nullptr, [c] { return double(c->GetSize().height); },
       [c](double v) { c->ForceHeight(WithHeight(c->GetSize(), v)); }, &cell.GetSizeChangedEvent()},
      {"min_width", "Min Width", integer, -1, kIntMax, static_cast<double>(minSize.width), nullptr,
       [c] { return double(c->GetMinSize().width); },
       [c](double v) { c->SetMinSize(WithWidth(c->GetMinSize(), v)); }},
      {"min_height", "Min Height", integer, -1, kIntMax, static_cast<double>(minSize.height), nullptr,
       [c] { return double(c->GetMinSize().height); },
       [c](double v) { c->SetMinSize(WithHeight(c->GetMinSize(), v)); }},
      {"max_width", "Max Width", integer, -1, kIntMax, static_cast<double>(maxSize.width), nullptr,
       [c] { return double(c->GetMaxSize().width); },
       [c](double v) { c->SetMaxSize(WithWidth(c->GetMaxSize(), v)); }},
      {"max_height", "Max Height", integer, -1, kIntMax, static_cast<double>(maxSize.height), nullptr,
       [c] { return double(c->GetMaxSize().height); },
       [c](double v) { c->SetMaxSize(WithHeight(c->GetMaxSize(), v)); }},
      {"h_position", "H Position", integer, 0, kIntMax, static_cast<double>(cell.GetPosition().x), nullptr,
       [c] { return double(c->GetPosition().x); }, nullptr, &cell.GetPositionChangedEvent()},
      {"v_position", "V Position", integer, 0, kIntMax, static_cast<double>(cell.GetPosition().y), nullptr,
       [c] { return double(c->GetPosition().y); }, nullptr, &cell.GetPositionChangedEvent()},
      {"h_offset", "Horizontal Offset", integer, 0, kIntMax, 0, nullptr,
       [c] { return double(c->GetOffset().x); },
       [c](double v) {
         // Reads the current offset and changes one part, so a vertical offset set in the meantime
         // survives.
         Core::C2DVector offset = c->GetOffset();
         offset.x = static_cast<int>(v);
         c->SetOffset(offset);
       }},
      {"v_offset", "Vertical Offset", integer, 0, kIntMax, 0, nullptr,
       [c] { return double(c->GetOffset().y); },
       [c](double v) {
         Core::C2DVector offset = c->GetOffset();
         offset.y = static_cast<int>(v);
         c->SetOffset(offset);
       }},
  };
  return PublishProperties(id, attributes, rows);
}

// Adds what only group cells have to SetupCell. Reflow, flip and flex are applied even when
// SetupCell failed; the extra properties are published only after it succeeded.
bool CSkinUIElementsHandler::SetupGroupCell(Layout::CGroupLayoutCell& cell,
                                            IConstNamedAttributes const& attributes) {
  const bool result = SetupCell(cell, attributes);
  cell.SetReflowable(Utils::IsAttributeTrue(attributes, "reflow"));
  cell.SetFlipped(Utils::IsAttributeTrue(attributes, "flip"));
  cell.SetSpacingFlex(Utils::GetParamFloatAttribute(attributes, "spacing_flex", 0.0));
  char const* id = attributes.GetAttribute("id");
  if (!result || id == nullptr || *id == '\0') return result;
  Layout::CGroupLayoutCell* c = &cell;
  // The texts are listed in the order of the layout values 0 to 2, and written values are clamped
  // to that range before the cast. The reflow default is read back from the cell, which is why the
  // attribute is applied earlier.
  const std::vector<CPropertyRow> rows = {
      {"layout_type", "Layout", Objects::kParamTypeInteger, 0, 2, static_cast<double>(cell.GetLayoutType()),
       "horizontal;vertical;stack", [c] { return double(c->GetLayoutType()); },
       [c](double v) { c->SetLayoutType(static_cast<Layout::ELayoutType>(std::clamp(int(v), 0, 2))); }},
      {"spacing", "Spacing", Objects::kParamTypeInteger,
       static_cast<double>(Utils::GetIntAttribute(attributes, "min_spacing", -100)),
       static_cast<double>(Utils::GetIntAttribute(attributes, "max_spacing", 100)),
       static_cast<double>(cell.GetSpacing()), nullptr, [c] { return double(c->GetSpacing()); },
       [c](double v) { c->SetSpacing(static_cast<int>(v)); }},
      {"reflow", "Reflow", Objects::kParamTypeBoolean, 0, 1, cell.IsReflowable() ? 1.0 : 0.0, "Off;On",
       [c] { return c->IsReflowable() ? 1.0 : 0.0; }, [c](double v) { c->SetReflowable(v >= 0.5); }},
  };
  return PublishProperties(id, attributes, rows);
}

bool CSkinUIElementsHandler::SetupLayoutOptions(Layout::ILayoutOptions* options,
                                                IConstNamedAttributes const& attributes) {
  // A root cell has no parent to hold options for it, so null is a normal case and counts as
  // success.
  if (options == nullptr) return true;
  // Only the outer positions are written; a centred, missing or unknown alignment leaves what the
  // default options hold.
  if (Equals(attributes, "h_align", "left")) options->SetHAlign(Core::Align::kLeft);
  if (Equals(attributes, "h_align", "right")) options->SetHAlign(Core::Align::kRight);
  if (Equals(attributes, "v_align", "top")) options->SetVAlign(Core::Align::kTop);
  if (Equals(attributes, "v_align", "bottom")) options->SetVAlign(Core::Align::kBottom);
  // atoi reads leading digits, so "12px" gives 12, and a text without a number gives 0. A missing
  // attribute leaves the position unset.
  if (char const* x = attributes.GetAttribute("h_position")) options->SetXPosition(std::atoi(x));
  if (char const* y = attributes.GetAttribute("v_position")) options->SetYPosition(std::atoi(y));
  double relative = 0.0;
  // Only percentages matter here: "25%" becomes the relative size 0.25. A plain number is left to
  // the code that sets the cell's fixed size.
  if (ReadPercentage(attributes.GetAttribute("width"), relative))
    options->SetRelSizeX(static_cast<float>(relative * 0.01));
  if (ReadPercentage(attributes.GetAttribute("height"), relative))
    options->SetRelSizeY(static_cast<float>(relative * 0.01));
  options->SetFlexValue(static_cast<float>(Utils::GetParamFloatAttribute(attributes, "flex", 0.0)));
  char const* id = attributes.GetAttribute("id");
  if (id == nullptr || *id == '\0') return true;
  // The options live with the parent's entry for the cell, and the published functions write to
  // them there, so they must stay in place as long as the parameters exist.
  Layout::ILayoutOptions* o = options;
  const std::vector<CPropertyRow> rows = {
      {"h_align", "H Align", Objects::kParamTypeInteger, 0, 2, static_cast<double>(options->GetHAlign()),
       "left;center;right", [o] { return double(o->GetHAlign()); },
       [o](double v) { o->SetHAlign(static_cast<Core::Align::EHAlign>(std::clamp(int(v), 0, 2))); }},
      {"v_align", "V Align", Objects::kParamTypeInteger, 0, 2, static_cast<double>(options->GetVAlign()),
       "top;center;bottom", [o] { return double(o->GetVAlign()); },
       [o](double v) { o->SetVAlign(static_cast<Core::Align::EVAlign>(std::clamp(int(v), 0, 2))); }},
      {"flex", "Flex", Objects::kParamTypeReal, 0, 100, static_cast<double>(options->GetFlexValue()), nullptr,
       [o] { return double(o->GetFlexValue()); }, [o](double v) { o->SetFlexValue(static_cast<float>(v)); }},
  };
  return PublishProperties(id, attributes, rows);
}

// Hands a cell to the current cell, or makes it a root when there is none, and then pushes it as
// the new current cell. The cell enters with default options that are filled in afterwards through
// the returned pointer.
bool CSkinUIElementsHandler::AddCell(Layout::ILayoutCell* cell, IConstNamedAttributes const& attributes) {
  Layout::IGroupLayoutCell* parent = GetCurrentCell();
  // The cell's parent and the skin take it before its options may stop the load.
  Layout::ILayoutOptions* options = nullptr;
  if (parent != nullptr && cell != nullptr)
    options = parent->AddCell(cell, Layout::CLayoutOptions(), Core::kOwned);
  if (cell != nullptr && (parent == nullptr || parent == parentState_.groupCell))
    skinUI_.AddTopLevelCell(*cell);
  // Remembers the cells put directly into the group cell given by the surrounding state; cells
  // nested deeper and roots are not listed.
  if (cell != nullptr && parent != nullptr && parent == parentState_.groupCell) placedCells_.push_back(cell);
  if (parent == nullptr && cell != nullptr) {
    // The zoom is multiplied into root cells only: a scaling of 1.5 under a zoom of 2 gives 3.
    // Applying it to nested cells as well would count it again at every level.
    cell->SetScaleFactor(cell->GetScaleFactor() * skinUI_.GetZoomFactor());
    AddRootCell(*cell);
  }
  const bool result = SetupLayoutOptions(options, attributes);
  // Pushed even when the options failed or the cell is no group cell, in which case the entry is
  // null. One push for each call keeps the stack in step with PopCell.
  cells_.push_back(dynamic_cast<Layout::IGroupLayoutCell*>(cell));
  return result;
}

// ---------------------------------------------------------------- layout elements

bool CSkinUIElementsHandler::StartGroupCell(IConstNamedAttributes const& attributes,
                                            Layout::ELayoutType type) {
  // The shared start of columns, rows, layer stacks and blank cells, which differ only in the
  // layout type they pass. EndGroupCell is the counterpart that pops the cell again.
  UpdateDefaultTextStacks(attributes, false);
  const int margin = Utils::GetIntAttribute(attributes, "margin", 0);
  auto cell = NewCell<Layout::CGroupLayoutCell>(Utils::GetIntAttribute(attributes, "width", 0),
                                                Utils::GetIntAttribute(attributes, "height", 0),
                                                Utils::GetIntAttribute(attributes, "h_margin", margin),
                                                Utils::GetIntAttribute(attributes, "v_margin", margin),
                                                Utils::GetIntAttribute(attributes, "spacing", 0), type);
  bool result = SetupGroupCell(*cell, attributes);
  // Read a second time with -1 as the default, to tell a missing extent from a given 0.
  // width="200" alone gives a fixed width of 200 and an automatic height.
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  cell->SetAutoSizeX(width == -1);
  cell->SetAutoSizeY(height == -1);
  cell->SetFixedSize(Core::C2DSize(width, height));
  result = AddCell(&cell.Hand(), attributes) && result;
  return result;
}

bool CSkinUIElementsHandler::StartColumn(IConstNamedAttributes const& attributes) {
  return StartGroupCell(attributes, Layout::kVertical);
}

bool CSkinUIElementsHandler::StartRow(IConstNamedAttributes const& attributes) {
  return StartGroupCell(attributes, Layout::kHorizontal);
}

bool CSkinUIElementsHandler::StartLayerStack(IConstNamedAttributes const& attributes) {
  return StartGroupCell(attributes, Layout::kStack);
}

// The one group element whose direction comes from the layout_type attribute instead of from its
// tag.
bool CSkinUIElementsHandler::StartBlankCell(IConstNamedAttributes const& attributes) {
  return StartGroupCell(attributes, ReadLayoutType(attributes));
}

bool CSkinUIElementsHandler::EndGroupCell() {
  PopCell();
  return true;
}

bool CSkinUIElementsHandler::StartTable(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  const int margin = Utils::GetIntAttribute(attributes, "margin", 0);
  const int spacing = Utils::GetIntAttribute(attributes, "spacing", 0);
  // -1 stands for "not given" and falls back to spacing: spacing="4" with h_spacing="0" gives 0
  // between columns and 4 between rows.
  const int hSpacing = Utils::GetIntAttribute(attributes, "h_spacing", -1);
  const int vSpacing = Utils::GetIntAttribute(attributes, "v_spacing", -1);
  auto table = NewCell<Layout::CTableLayoutCell>(0, 0, Utils::GetIntAttribute(attributes, "h_margin", margin),
                                                 Utils::GetIntAttribute(attributes, "v_margin", margin),
                                                 hSpacing == -1 ? spacing : hSpacing,
                                                 vSpacing == -1 ? spacing : vSpacing);
  // Makes this the table that the rows inside it are added to. EndTable removes it again, so a
  // table nested in another hands back to the outer one.
  tables_.push_back(table.get());
  // Uses the plain cell set-up, so a table takes no reflow, flip, spacing_flex or layout_type.
  SetupCell(*table, attributes);
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  table->SetAutoSizeX(width == -1);
  table->SetAutoSizeY(height == -1);
  table->SetFixedSize(Core::C2DSize(width, height));
  return AddCell(&table.Hand(), attributes);
}

// Drops the table and its cell, the two entries that StartTable added.
bool CSkinUIElementsHandler::EndTable() {
  if (!tables_.empty()) tables_.pop_back();
  PopCell();
  return true;
}

bool CSkinUIElementsHandler::StartTableRow(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  Layout::CTableLayoutCell* table = GetCurrentTable();
  // A row has no meaning without a table to receive it, so this is logged as an error and fails
  // the element.
  if (table == nullptr) {
    Log(Core::IMessageLog::kError, "Cannot TABLE_ROW element outside a TABLE element.");
    return false;
  }
  Layout::CTableRowOptions options;
  char const* height = attributes.GetAttribute("height");
  double relative = 0.0;
  // "30%" gives a relative height of 0.3; "24" and "24px" both give a height of 24. A text without
  // a leading number leaves the options' default height in place, as a missing attribute does.
  if (ReadPercentage(height, relative)) {
    options.relativeHeight = static_cast<float>(relative * 0.01);
  } else if (height != nullptr) {
    char* end = nullptr;
    const long value = std::strtol(height, &end, 10);
    if (end != height) options.height = static_cast<int>(value);
  }
  options.flex = Utils::GetParamFloatAttribute(attributes, "flex", 0.0);
  // The row becomes the table's current row but is not pushed as a cell: the table stays the
  // current cell, and the cells that follow are added to it.
  table->AddRow(options);
  // Must follow AddRow, as it registers the row just made. It applies only to rows added to the
  // table of the surrounding state; rows of tables opened further in are left out.
  if (table == parentState_.table && table->GetCurrentRow() != nullptr)
    skinUI_.AddTopLevelTableRow(*table->GetCurrentRow());
  return true;
}

bool CSkinUIElementsHandler::EndTableRow() {
  // A row is no cell: only the text stacks go.
  if (!fonts_.empty()) fonts_.pop_back();
  // Each stack is tested by itself, so one that is already empty does not keep the others from
  // being popped.
  if (!textAngles_.empty()) textAngles_.pop_back();
  if (!textColors_.empty()) textColors_.pop_back();
  return true;
}

}  // namespace Omber::AppEngine
