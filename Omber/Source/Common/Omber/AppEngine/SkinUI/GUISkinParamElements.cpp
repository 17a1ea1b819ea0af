// Skin elements that put parameter widgets into a skin: the invisible click
// areas (buttons and toggle switches), the mouse-coordinates pad and the
// native check box, with the pushed state and loop setting they publish to
// the skin model.
//
// Every widget is built with no parameter; its controls are bound by the
// deferred connections of the element handler, so that an element may name a
// parameter declared later in the file. A missing parameter is reported by
// the connection; the widget is still built and laid out.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/Core/Round.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/DataModel/GUIWidgets/ParamButton.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/GUI/DefaultButtonManager.h>

#include <algorithm>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Objects = DataModel::Objects;
namespace Widgets = DataModel::GUIWidgets;

namespace SkinParamElements {

GUI::Keys::EVirtualModifierKey ReadResetModifierKey(IConstNamedAttributes const& attributes) {
  char const* key = attributes.GetAttribute("reset_modifier_key");
  // Only the exact lower-case text "ctrl" selects Ctrl. An absent attribute or any other text,
  // "CTRL" included, falls back to Alt.
  return key != nullptr && std::string(key) == "ctrl" ? GUI::Keys::kModifierCtrl : GUI::Keys::kModifierAlt;
}

int ScaleToPixels(double units, double scale) {
  // Skin sizes are in unscaled units and widgets are sized in pixels, so 100 units at a scale of
  // 1.25 become 125 pixels. Negative input is not clamped here; callers that can get it must do
  // that themselves.
  return Core::RoundDoubleToInt(units * scale);
}

Core::C2DSize PixelsToUnits(Core::C2DSize const& pixels, double scale) {
  // A zero scale would divide by zero and a negative one would give negative sizes, so both yield
  // an empty size. The conversion rounds and does not always reverse exactly: at a scale of 3, 13
  // pixels become 4 units, which turn back into 12 pixels.
  if (scale <= 0.0) return Core::C2DSize(0, 0);
  return Core::C2DSize(Core::RoundDoubleToInt(pixels.width / scale),
                       Core::RoundDoubleToInt(pixels.height / scale));
}

}  // namespace SkinParamElements

namespace {

using SkinParamElements::PixelsToUnits;
using SkinParamElements::ReadResetModifierKey;

char const* ElementId(IConstNamedAttributes const& attributes) {
  char const* id = attributes.GetAttribute("id");
  return id != nullptr && *id != '\0' ? id : nullptr;
}

// A boolean parameter info: range 0 to 1, value texts owned by the info.
void SetupBooleanInfo(Objects::CParamInfo& info, char const* name, char const* texts, bool value) {
  info.SetName(name);
  info.SetMin(0.0);
  info.SetMax(1.0);
  // The info owns the text builder allocated here, so each info needs its own; sharing one between
  // two infos would free it twice.
  info.SetTextValueBuilder(*new Objects::CEnumToText(texts, 0), Core::kOwned);
  // The boolean is published as a number within the range above: true gives a default of 1.0,
  // false gives 0.0.
  info.SetDefault(value ? 1.0 : 0.0);
  info.SetType(Objects::kParamTypeBoolean);
}

}  // namespace

// ---------------------------------------------------------------- published state

bool CSkinUIElementsHandler::ExposePushAttribute(Widgets::CPushableWidgetState& state,
                                                 IConstNamedAttributes const& attributes) {
  // The function takes the pushable state rather than the widget, so buttons, switches, knobs and
  // menu buttons can all share it. Without an id, or when the skin never refers to "<id>.pushed",
  // it succeeds without allocating anything.
  char const* id = ElementId(attributes);
  if (id == nullptr) return true;
  const std::string name = std::string(id) + ".pushed";
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  if (!exposure.IsObjectExpected(name.c_str())) return true;
  using CPushedParam =
      DataModel::TConstCaptureValueWrapper<Widgets::CPushableWidgetState, Objects::IConstParamInfo,
                                           Objects::CParamInfo, bool>;
  // The wrapper has a getter and the change event but no setter: the skin can show whether the
  // widget is pushed and follow changes, but cannot push it.
  auto* param = new CPushedParam(state, &Widgets::CPushableWidgetState::IsPushed,
                                 &state.GetPushedChangedEvent(), nullptr);
  // "Pushed" is the name held in the info; the model finds the object under the full
  // "<id>.pushed". No info attributes are read here, unlike for the loop setting.
  SetupBooleanInfo(param->GetWritableInfo(), "Pushed", "up;down", state.IsPushed());
  return modelFactory_.GetModel().AddConstParam(name.c_str(), *param, &exposure, Core::kOwned);
}

// The template is defined in this source file, so another widget type can use it only if it is
// instantiated at the end of the file. The type must offer IsLoopEnabled and EnableLoop with
// matching bool signatures.
template <class TWidget>
bool CSkinUIElementsHandler::ExposeLoopAttribute(TWidget& widget, IConstNamedAttributes const& attributes) {
  char const* id = ElementId(attributes);
  if (id == nullptr) return true;
  const std::string name = std::string(id) + ".loop";
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  if (!exposure.IsObjectExpected(name.c_str())) return true;
  using CLoopParam =
      DataModel::TCaptureValueWrapper<TWidget, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;
  // The value is writable, so the skin can switch looping at run time. No change event is passed,
  // so a direct EnableLoop call on the widget is not announced through this wrapper.
  auto* param = new CLoopParam(widget, &TWidget::IsLoopEnabled, &TWidget::EnableLoop, nullptr, nullptr);
  Objects::CParamInfo& info = param->GetWritableInfo();
  // The current setting becomes the default, so the widget's loop attribute must have been applied
  // before this function is called.
  SetupBooleanInfo(info, "Loop", "false;true", widget.IsLoopEnabled());
  bool result = modelFactory_.SetupExposedObjectInfo(info, attributes, "loop");
  result = modelFactory_.GetModel().AddWrappedParam(name.c_str(), *param, &exposure, Core::kOwned) && result;
  return result;
}

// ---------------------------------------------------------------- pre-pass

bool CSkinUIElementsHandler::PreProParamWidget(IConstNamedAttributes const& attributes) {
  // Announces the id that the start method will later connect. The attribute name and null prefix
  // must match those given to ConnectCaptureObject, or the model is told to expect a different
  // object.
  PreProConnection(attributes, "param_id", nullptr);
  return PreProWidget(attributes);
}

bool CSkinUIElementsHandler::PreProXYZParamWidget(IConstNamedAttributes const& attributes) {
  // All three axes are tried for any element using this pre-pass. An axis whose attribute is
  // absent is skipped by PreProConnection, so a pad with only "x_param_id" announces one object.
  for (char const* prefix : {"x_", "y_", "z_"}) PreProConnection(attributes, "param_id", prefix);
  return PreProWidget(attributes);
}

// ---------------------------------------------------------------- invisible areas

bool CSkinUIElementsHandler::StartInvisibleParamToggleSwitch(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIInvisibleParamToggleSwitch>();
  // The control is set up before its connection is queued, while other widgets do it the other way
  // round. Both orders work because the connection is only recorded here and runs later, at
  // linking.
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  // The "default_keys_" prefix gives the user control enable attributes of its own, separate from
  // those of the element as a whole.
  result =
      modelFactory_.SetupAndRegisterIEnable(widget->GetUserControl(), attributes, "default_keys_") && result;
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
  // The widget is added to the layout even if an earlier step failed, because the call is the left
  // operand. The failure is still returned.
  return AddAttributeSizedLightWidgetCell(widget.Hand(), attributes, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIInvisibleParamButton>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  // Looping is on unless the attribute is explicitly false. It has to be set before
  // ExposeLoopAttribute, which reads the widget's state as the default of the published value.
  widget->EnableLoop(!Utils::IsAttributeFalse(attributes, "loop"));
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  result =
      modelFactory_.SetupAndRegisterIEnable(widget->GetUserControl(), attributes, "default_keys_") && result;
  // Both published values are named after the id, so without one neither call has anything to do.
  if (ElementId(attributes) != nullptr) {
    result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
    result = ExposeLoopAttribute(*widget, attributes) && result;
  }
  return AddAttributeSizedLightWidgetCell(widget.Hand(), attributes, true) && result;
}

// ---------------------------------------------------------------- invisible knob and menu button

bool CSkinUIElementsHandler::StartInvisibleParamKnob(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIInvisibleParamKnob>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  // Keyboard handling is enabled through a control of its own, so the "default_keys_" attributes
  // go to that control and not to the parameter control or the mouse control.
  result = modelFactory_.SetupAndRegisterIEnable(widget->GetKeyboardControl(), attributes, "default_keys_") &&
           result;
  const int pixelRange = Utils::GetIntAttribute(attributes, "pixel_range", -1);
  // Without the attribute the widget keeps its own range. A given range is in skin units and is
  // scaled, so that dragging matches the drawn size: 200 at a scale of 1.5 becomes 300 pixels.
  if (pixelRange != -1)
    widget->SetPixelsRange(SkinParamElements::ScaleToPixels(pixelRange, _GetScaleFactor()));
  widget->GetMouseControl().SetResetModifierKey(ReadResetModifierKey(attributes));
  // Anything other than "true", including an absent attribute, leaves the wheel direction normal.
  // Likewise, the knob is horizontal only for the exact value "horizontal".
  widget->GetMouseControl().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  widget->SetHorizontal(Utils::GetAttributeEquals(attributes, "orientation", "horizontal"));
  result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
  return AddAttributeSizedLightWidgetCell(widget.Hand(), attributes, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamMenuButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIInvisibleParamDropDownList>();
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  result = modelFactory_.SetupAndRegisterIEnable(widget->GetDropDownControl(), attributes, "default_keys_") &&
           result;
  // The converter attributes are applied to the text builder of the viewer held inside the button.
  // Only the control is connected to the parameter below, whereas the system drop-down list also
  // connects its text viewer.
  result = modelFactory_.SetupParamTextConverter(widget->GetHeld().GetTextViewer().GetTextBuilder(),
                                                 attributes, nullptr) &&
           result;
  widget->GetDropDownControl().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
  return AddAttributeSizedLightWidgetCell(widget.Hand(), attributes, true) && result;
}

// ---------------------------------------------------------------- "XY_PARAM_PAD"

bool CSkinUIElementsHandler::StartParamMouseCoords(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIParamMouseCoordinates>();
  // Only presence is tested: an empty "x_param_id" still counts as given, so its connection is
  // queued and its lookup fails at linking. An axis without the attribute queues nothing and so
  // causes no error.
  const bool hasX = attributes.GetAttribute("x_param_id") != nullptr;
  const bool hasY = attributes.GetAttribute("y_param_id") != nullptr;
  if (hasX)
    ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetXControl(), attributes, "x_");
  if (hasY)
    ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetYControl(), attributes, "y_");
  // A pad with no axis connected is a warning only and does not change the result; the pad is
  // still built.
  if (!hasX && !hasY) {
    char const* tag = parser_.GetCurrentTag();
    // The tag may be null, and constructing a std::string from a null pointer is undefined, hence
    // the fallback to an empty text.
    Log(Core::IMessageLog::kWarning,
        (std::string(tag != nullptr ? tag : "") + ", not connected to any parameter (x or y)").c_str());
  }
  // Both axes are configured even when unconnected, so the skin can still read and move their
  // positions as "<id>.x_value" and "<id>.y_value".
  bool result = SetupParamControl(widget->GetXControl(), attributes, "x_");
  result = SetupParamControl(widget->GetYControl(), attributes, "y_") && result;
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  // The marker -1 must not reach the widget as a size, so negatives become 0. The raw values are
  // kept for the tests below: with a width of 120 and no height, the size is 120 by 0 and only the
  // height is flagged as not given.
  const Core::C2DSize size(std::max(width, 0), std::max(height, 0));
  const double scale = _GetScaleFactor();
  // The graphics object gets pixels, while the layout cell below gets the same size in unscaled
  // units.
  widget->GetGraphics().SetSize(Core::C2DSize(SkinParamElements::ScaleToPixels(size.width, scale),
                                              SkinParamElements::ScaleToPixels(size.height, scale)));
  return AddLightWidgetCell(widget.Hand(), attributes, true, size, width == -1, height == -1, true,
                            Core::kOwned) &&
         result;
}

// ---------------------------------------------------------------- "SYSTEM_PARAM_CHECKBOX"

bool CSkinUIElementsHandler::StartSysParamCheckBox(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto box = NewWidget<Widgets::CGUISysParamCheckBox>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", box->GetControl(), attributes, nullptr);
  bool result = SetupParamControl(box->GetControl(), attributes, nullptr);
  // The style is chosen before the size is read below, so the natural size is that of the check
  // box in its final style.
  if (Utils::IsAttributeTrue(attributes, "button_style")) box->SetButtonStyle(true);
  const double scale = _GetScaleFactor();
  // The widget reports pixels but the attributes are in units, so the natural size is converted
  // before it serves as the default. At a scale of 1.5, a 30 pixel box gives 20 units, which scale
  // back to 30 pixels; without the conversion it would end up at 45.
  const Core::C2DSize natural = PixelsToUnits(box->GetSize(), scale);
  const int width = Utils::GetIntAttribute(attributes, "width", natural.width);
  const int height = Utils::GetIntAttribute(attributes, "height", natural.height);
  box->SetSize(Core::C2DSize(SkinParamElements::ScaleToPixels(width, scale),
                             SkinParamElements::ScaleToPixels(height, scale)));
  result = SetupGUIWidget(*box, attributes, true) && result;
  return AddWidgetCell(box.Hand(), attributes, Core::C2DSize(0, 0), false, false, false, true) && result;
}

// ---------------------------------------------------------------- tags

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::ParamElementStarts() {
  using H = CSkinUIElementsHandler;
  // Each tag here needs an entry in ParamElementPrePasses as well. Without one, the element would
  // start but the objects it names would not be announced as expected beforehand.
  return {
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::StartInvisibleParamToggleSwitch},
      {"INVISIBLE_PARAM_BUTTON", &H::StartInvisibleParamButton},
      {"INVISIBLE_PARAM_KNOB", &H::StartInvisibleParamKnob},
      {"INVISIBLE_PARAM_SLIDER", &H::StartInvisibleParamSlider},
      {"INVISIBLE_PARAM_MENU_BUTTON", &H::StartInvisibleParamMenuButton},
      {"XY_PARAM_PAD", &H::StartParamMouseCoords},
      {"PARAM_TEXT", &H::StartParamText},
      {"PARAM_TEXT_CONTROL", &H::StartParamTextControl},
      {"PARAM_TEXT_EDIT_BOX", &H::StartParamTextEdit},
      {"SYSTEM_PARAM_CHECKBOX", &H::StartSysParamCheckBox},
      {"SYSTEM_PARAM_DROPDOWN_LIST", &H::StartSysParamDropDownList},
      {"SYSTEM_ACTION_BUTTON", &H::StartSysActionButton},
  };
}

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::ParamElementPrePasses() {
  using H = CSkinUIElementsHandler;
  // The tags match those of ParamElementStarts. The pad has its own pre-pass because its ids carry
  // axis prefixes, and the action button because it names actions instead of a parameter.
  return {
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::PreProParamWidget},
      {"INVISIBLE_PARAM_BUTTON", &H::PreProParamWidget},
      {"INVISIBLE_PARAM_KNOB", &H::PreProParamWidget},
      {"INVISIBLE_PARAM_SLIDER", &H::PreProParamWidget},
      {"INVISIBLE_PARAM_MENU_BUTTON", &H::PreProParamWidget},
      {"XY_PARAM_PAD", &H::PreProXYZParamWidget},
      {"PARAM_TEXT", &H::PreProParamWidget},
      {"PARAM_TEXT_CONTROL", &H::PreProParamWidget},
      {"PARAM_TEXT_EDIT_BOX", &H::PreProParamWidget},
      {"SYSTEM_PARAM_CHECKBOX", &H::PreProParamWidget},
      {"SYSTEM_PARAM_DROPDOWN_LIST", &H::PreProParamWidget},
      {"SYSTEM_ACTION_BUTTON", &H::PreProActionWidget},
  };
}

// ---------------------------------------------------------------- "SYSTEM_PARAM_DROPDOWN_LIST"

bool CSkinUIElementsHandler::StartSysParamDropDownList(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto list = NewWidget<Widgets::CGUISysParamDropDownList>(nullptr, true);
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", list->GetControl(), attributes, nullptr);
  // The same parameter is bound twice: writable for the control that changes the choice, and read
  // only for the viewer that supplies the text. Each binding has its own link and disconnect
  // commands, so dropping one would leave that half unbound.
  ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", list->GetTextViewer(), attributes, nullptr);
  bool result = SetupParamControl(list->GetControl(), attributes, nullptr);
  // The text converter is set up on the viewer connected above, since that is the part which turns
  // parameter values into text.
  result =
      modelFactory_.SetupParamTextConverter(list->GetTextViewer().GetTextBuilder(), attributes, nullptr) &&
      result;
  const Core::C2DSize natural = list->GetSize();
  const int width = Utils::GetIntAttribute(attributes, "width", natural.width);
  const int height = Utils::GetIntAttribute(attributes, "height", natural.height);
  list->SetFont(GetCurrentFont());
  const double scale = _GetScaleFactor();
  list->SetSize(Core::C2DSize(SkinParamElements::ScaleToPixels(width, scale),
                              SkinParamElements::ScaleToPixels(height, scale)));
  result = SetupGUIWidget(*list, attributes, true) && result;
  return AddWidgetCell(list.Hand(), attributes, Core::C2DSize(0, 0), false, false, false, true) && result;
}

// ---------------------------------------------------------------- "SYSTEM_ACTION_BUTTON"

bool CSkinUIElementsHandler::StartSysActionButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto button = NewWidget<Widgets::CGUISysActionButton>();
  // Because the name is "action_id", an "action" attribute on the element takes precedence. The
  // target is the button's action control, whose enabled state is read again further down.
  ConnectCaptureObject<Objects::IConstAction>("action_id", button->GetActionControl(), attributes, nullptr);
  const bool isDefault = Utils::IsAttributeTrue(attributes, "default_button");
  // Inside a window, every action button joins the window's default button manager, and the one
  // marked as default is then made its default. Without a current window there is no manager, so a
  // marked button carries the default state itself.
  if (GUI::IWindow* window = GetCurrentWindow()) {
    window->GetDefaultButtonManager().Add(*button);
    if (isDefault) window->GetDefaultButtonManager().SetDefault(button.get());
  } else if (isDefault) {
    button->SetDefault(true);
  }
  const Core::C2DSize natural = button->GetSize();
  const int width = Utils::GetIntAttribute(attributes, "width", natural.width);
  const int height = Utils::GetIntAttribute(attributes, "height", natural.height);
  button->SetFont(GetCurrentFont());
  const double scale = _GetScaleFactor();
  button->SetSize(Core::C2DSize(SkinParamElements::ScaleToPixels(width, scale),
                                SkinParamElements::ScaleToPixels(height, scale)));
  bool result = SetupGUIWidget(*button, attributes, true);
  result = AddWidgetCell(button.Hand(), attributes, Core::C2DSize(0, 0), false, false, false, true) && result;
  // Disabled until the action is linked.
  button->Enable(button->GetActionControl().IsEnabled());
  // The action control is registered like the parameter controls in SetupParamControl, so that its
  // gestures count as the user's.
  skinUI_.RegisterUserCaptureControl(button->GetActionControl());
  return result;
}

bool CSkinUIElementsHandler::PreProActionWidget(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "action_id", nullptr);
  // The "action" alternative applies only to the exact name "action_id", so this key is read as
  // written. When it is absent, nothing is announced.
  PreProConnection(attributes, "right_click_action_id", nullptr);
  return PreProWidget(attributes);
}

// The template body is visible only in this file, so calls from other source files link only for
// the types instantiated here. Another looping widget needs a line of its own.
template bool CSkinUIElementsHandler::ExposeLoopAttribute(Widgets::CGUIInvisibleParamButton&,
                                                          IConstNamedAttributes const&);
// Nothing in this file calls the template with this type, so without this line no definition for
// it would be generated here.
template bool CSkinUIElementsHandler::ExposeLoopAttribute(Widgets::CGUIImageParamButton&,
                                                          IConstNamedAttributes const&);

}  // namespace Omber::AppEngine
