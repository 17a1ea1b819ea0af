// Skin elements that move two or three parameters at once: the click pad
// (x and y follow the pressed point), the scratch pad (x, y and z follow the
// drag), the joystick (a thumb image dragged over an area) and the zoom
// selector (a rectangle drawn over an area sets the zoom and offset of two
// axes). Each axis is named by "x_param_id", "y_param_id" and "z_param_id"
// and configured by the parameter-control attributes with the prefixes
// "x_", "y_" and "z_".
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/GUIWidgets/ImageJoystick.h>
#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/DataModel/GUIWidgets/ScratchPad.h>
#include <Omber/DataModel/GUIWidgets/ZoomSelector.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <algorithm>
#include <memory>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;
using SkinParamElements::ReadResetModifierKey;
using SkinParamElements::ScaleToPixels;

namespace {

// The order matches the controls array in SetupXYZPad, where one index selects both the prefix and
// the control, and index 2 is tested as z.
constexpr char const* kAxes[] = {"x_", "y_", "z_"};

// Tests that the attribute is present and not that it has a value, so an empty "x_param_id" still
// counts as a parameter for x.
bool HasParam(IConstNamedAttributes const& attributes, char const* prefix) {
  return attributes.GetAttribute((std::string(prefix) + "param_id").c_str()) != nullptr;
}

enum class EPad { kClick, kScratch, kJoystick };

}  // namespace

// Shared setup for the click pad, the scratch pad and the joystick. The kind arrives as an int
// holding an EPad value, since that enum is local to this file. The pad type must offer x, y and z
// controls, a keyboard control and EnableFineEdit.
template <class TPad>
bool CSkinUIElementsHandler::SetupXYZPad(TPad& pad, IConstNamedAttributes const& attributes, int kind) {
  const auto padKind = static_cast<EPad>(kind);
  bool result = true;
  DataModel::Controls::CParamControl* controls[] = {&pad.GetXControl(), &pad.GetYControl(),
                                                    &pad.GetZControl()};
  bool any = false;
  for (int axis = 0; axis < 3; ++axis) {
    if (HasParam(attributes, kAxes[axis])) {
      any = true;
      ConnectCaptureObject<DataModel::ICaptureParam>("param_id", *controls[axis], attributes, kAxes[axis]);
      // The click pad and the joystick manage each axis's enabled state: a connected axis is set
      // up from its prefixed attributes, and an unconnected one is disabled. The scratch pad skips
      // both, so its axis controls keep the state they had.
      if (padKind != EPad::kScratch)
        result = modelFactory_.SetupAndRegisterIEnable(*controls[axis], attributes, kAxes[axis]) && result;
    } else {
      if (padKind != EPad::kScratch) controls[axis]->Enable(false);
      // No z: a double click opens no fine-edit dialog for it.
      if (axis == 2) pad.EnableFineEdit(false);
    }
  }
  // A lambda called on the spot, which picks the mouse object by pad type. The choice must be made
  // at compile time, as the branch not taken may name a member the pad lacks. Returning auto&
  // avoids a copy, so the settings below reach the pad itself.
  auto& mouse = [&pad]() -> auto& {
    if constexpr (std::is_same_v<TPad, Widgets::CGUIInvisibleParamPad>)
      return pad.GetMouseTarget();
    else
      return pad.GetMouseControl();
  }
  ();
  mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
  mouse.SetMouseWheelReverse(Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  result =
      modelFactory_.SetupAndRegisterIEnable(pad.GetKeyboardControl(), attributes, "default_keys_") && result;
  // A pad with no parameter at all is reported but still built, and the warning does not make the
  // result false.
  if (!any) {
    char const* tag = parser_.GetCurrentTag();
    Log(Core::IMessageLog::kWarning,
        (std::string(tag != nullptr ? tag : "") + ", not connected to any parameter (x, y or z)").c_str());
  }
  // Runs for all three axes, also the unconnected ones, and only after the connections were made.
  // The setup call stands before "&& result", so a failure on x does not keep y and z from being
  // set up.
  for (int axis = 0; axis < 3; ++axis)
    result = SetupParamControl(*controls[axis], attributes, kAxes[axis]) && result;
  return result;
}

// The pad's size from "width" and "height", its pushed state and its cell.
template <class TPad>
bool CSkinUIElementsHandler::AddPadCell(TNewPart<TPad>& pad, IConstNamedAttributes const& attributes,
                                        bool pushed) {
  // A missing or negative size becomes 0 here. With width 200, no height and a scale of 2, the
  // graphics is set to 400 by 0 pixels, and the cell is 200 units wide with an automatic height.
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  const Core::C2DSize size(std::max(width, 0), std::max(height, 0));
  bool result = true;
  // Lets the template compile for pad types without a pushable state. Where there is one, the
  // caller's flag still decides whether it is exposed; the zoom selector passes false.
  if constexpr (requires { pad->GetPushableState(); }) {
    if (pushed) result = ExposePushAttribute(pad->GetPushableState(), attributes);
  }
  const double scale = _GetScaleFactor();
  pad->GetGraphics().SetSize(
      Core::C2DSize(ScaleToPixels(size.width, scale), ScaleToPixels(size.height, scale)));
  // Automatic sizing depends on the attribute being absent, not on its value, so a written "0" is
  // a fixed size of zero. The cell is added even if exposing the pushed state failed.
  return AddLightWidgetCell(pad.Hand(), attributes, true, size, attributes.GetAttribute("width") == nullptr,
                            attributes.GetAttribute("height") == nullptr, true, Core::kOwned) &&
         result;
}

bool CSkinUIElementsHandler::StartParamClickPad(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto pad = NewWidget<Widgets::CGUIInvisibleParamPad>();
  // The result is kept and combined after AddPadCell, so the pad gets its cell even when part of
  // its setup failed. The other pads in this file follow the same order.
  const bool result = SetupXYZPad(*pad, attributes, static_cast<int>(EPad::kClick));
  return AddPadCell(pad, attributes, true) && result;
}

bool CSkinUIElementsHandler::StartParamScratchPad(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto pad = NewWidget<Widgets::CParamScratchPad>();
  bool result = SetupXYZPad(*pad, attributes, static_cast<int>(EPad::kScratch));
  const double scale = _GetScaleFactor();
  // The ranges are read in skin units, and -1 keeps the pad's own. An x_pixel_range of 100 at a
  // scale of 1.5 sets 150 pixels. This must come before the loop below, which reads the current
  // ranges as defaults.
  const int x = Utils::GetIntAttribute(attributes, "x_pixel_range", -1);
  const int y = Utils::GetIntAttribute(attributes, "y_pixel_range", -1);
  const int z = Utils::GetIntAttribute(attributes, "z_pixel_range", -1);
  if (x != -1) pad->SetXPixelsRange(ScaleToPixels(x, scale));
  if (y != -1) pad->SetYPixelsRange(ScaleToPixels(y, scale));
  if (z != -1) pad->SetZPixelsRange(ScaleToPixels(z, scale));
  // "<id>.<axis>pixel_range": each axis's drag range, writable.
  using Pad = Widgets::CParamScratchPad;
  using CRangeParam = DataModel::TCaptureValueWrapper<Pad, DataModel::Objects::IConstParamInfo,
                                                      DataModel::Objects::CParamInfo, int, int>;
  // Pairs an axis prefix with the pad's getter and setter as member pointers, so one loop can
  // build all three range parameters.
  struct CRange {
    char const* prefix;
    int (Pad::*get)() const;
    void (Pad::*set)(int);
  };
  const CRange ranges[] = {{"x_", &Pad::GetXPixelsRange, &Pad::SetXPixelsRange},
                           {"y_", &Pad::GetYPixelsRange, &Pad::SetYPixelsRange},
                           {"z_", &Pad::GetZPixelsRange, &Pad::SetZPixelsRange}};
  char const* id = attributes.GetAttribute("id");
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  for (CRange const& range : ranges) {
    // Without an id there is no name to expose the ranges under, so the loop ends at its first
    // turn.
    if (id == nullptr || *id == '\0') break;
    const std::string property = std::string(range.prefix) + "pixel_range";
    const std::string name = std::string(id) + "." + property;
    // A parameter is created just for a name the exposure expects. For an element with id "pad1",
    // the x axis is checked as "pad1.x_pixel_range"; the other axes are still tried if it is not
    // expected.
    if (!exposure.IsObjectExpected(name.c_str())) continue;
    // Reads and writes go through the pad's own getter and setter, so the parameter works on the
    // live range. Ownership passes on in AddWrappedParam below, which is why nothing deletes it
    // here.
    auto* param = new CRangeParam(*pad, range.get, range.set, nullptr, nullptr);
    DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(name.c_str());
    info.SetType(DataModel::Objects::kParamTypeInteger);
    info.SetMin(0.0);
    // The upper bound is the largest 32-bit signed int, matching the int the setter takes.
    info.SetMax(2147483647.0);
    // Reads the range as it stands, in pixels and with the attributes already applied, so the
    // default is the pad's starting range.
    info.SetDefault(static_cast<double>(((*pad).*range.get)()));
    // Runs after the name, type, bounds and default are filled in and before the parameter is
    // added to the model, so the element's attributes act on complete info.
    result = modelFactory_.SetupExposedParamInfo(info, attributes, property.c_str()) && result;
    result =
        modelFactory_.GetModel().AddWrappedParam(name.c_str(), *param, &exposure, Core::kOwned) && result;
  }
  return AddPadCell(pad, attributes, true) && result;
}

bool CSkinUIElementsHandler::StartParamJoystick(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto pad = NewWidget<Widgets::CGUIImageParamJoystick>();
  bool result = SetupXYZPad(*pad, attributes, static_cast<int>(EPad::kJoystick));
  Widgets::CImageJoystickGraphics& graphics = pad->GetJoystickGraphics();
  struct CStateImage {
    Widgets::PushableWidget::EStateValue state;
    char const* suffix;
  };
  namespace State = Widgets::PushableWidget;
  // The same states and suffixes as for the image widgets, but the base name is "thumb_image": the
  // pushed thumb is named by "thumb_image" and "_pushed". The null suffix marks the normal state,
  // which uses one name part.
  const CStateImage states[] = {{State::kNormal, nullptr},
                                {State::kDisabled, "_disabled"},
                                {State::kHover, "_hover"},
                                {State::kFocus, "_focus"},
                                {State::kPushed, "_pushed"}};
  for (CStateImage const& entry : states) {
    char const* parts[] = {"thumb_image", entry.suffix};
    Graphics::ISharedBitmap* bitmap = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    const bool transparent = LoadBitmapFilesFromFileAttribute(
        attributes, CSkinParser::TNameParts(entry.suffix != nullptr ? 2 : 1, parts), bitmap, mouseMask);
    // Deletes the loaded bitmap and mask at the end of each turn, so the thumb setters must take
    // what they need during the call. No automatic sizing follows the loop: the images are just
    // the thumb, and the area's size comes from "width" and "height" in AddPadCell.
    std::unique_ptr<Graphics::ISharedBitmap> ownedBitmap(bitmap);
    std::unique_ptr<Graphics::ISharedBitmap> ownedMask(mouseMask);
    if (bitmap == nullptr) continue;
    if (transparent)
      graphics.SetThumbAlphaImage(entry.state, *bitmap, mouseMask, 255);
    else
      graphics.SetThumbImage(entry.state, *bitmap, mouseMask);
  }
  const double scale = _GetScaleFactor();
  // The common margin is the default for each direction. With margin 4, h_margin 10 and a scale of
  // 2, the margins are 20 pixels horizontally and 8 vertically.
  const int margin = Utils::GetIntAttribute(attributes, "margin", 0);
  graphics.SetXMargin(ScaleToPixels(Utils::GetIntAttribute(attributes, "h_margin", margin), scale));
  graphics.SetYMargin(ScaleToPixels(Utils::GetIntAttribute(attributes, "v_margin", margin), scale));
  graphics.SetForcedThumbSize(Core::C2DSize(Utils::GetIntAttribute(attributes, "thumb_width", -1),
                                            Utils::GetIntAttribute(attributes, "thumb_height", -1)));
  return AddPadCell(pad, attributes, true) && result;
}

// Does not use SetupXYZPad, because it has six controls in place of three: position, zoom and
// offset for x and for y. An axis without a parameter is simply left unconnected, with no warning.
bool CSkinUIElementsHandler::StartXYZoomSelectPad(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto pad = NewWidget<Widgets::CGUIXYZoomSelector>();
  struct CAxis {
    char const* prefix;
    DataModel::Controls::CParamControl& control;
  };
  // The entries hold references to controls inside the pad, so the table is valid just while the
  // pad lives. The prefix serves both the connection and the setup: "x_zoom_" leads to
  // "x_zoom_param_id".
  const CAxis axes[] = {{"x_", pad->GetXControl()},
                        {"y_", pad->GetYControl()},
                        {"x_zoom_", pad->GetXZoomControl()},
                        {"y_zoom_", pad->GetYZoomControl()},
                        {"x_offset_", pad->GetXOffsetControl()},
                        {"y_offset_", pad->GetYOffsetControl()}};
  for (CAxis const& axis : axes)
    if (HasParam(attributes, axis.prefix))
      ConnectCaptureObject<DataModel::ICaptureParam>("param_id", axis.control, attributes, axis.prefix);
  // The selection frame is white when no color is given.
  pad->GetSelectorGraphics().GetFrame().SetColor(
      Utils::GetColorAttribute(attributes, "color", Core::CColor(255, 255, 255)));
  pad->GetMouseControl().SetResetModifierKey(ReadResetModifierKey(attributes));
  bool result = true;
  // A second pass, so that all connections exist before any control is configured. Controls
  // without a parameter are configured too.
  for (CAxis const& axis : axes) result = SetupParamControl(axis.control, attributes, axis.prefix) && result;
  return AddPadCell(pad, attributes, false) && result;
}

bool CSkinUIElementsHandler::PreProXYZoomSelectPad(IConstNamedAttributes const& attributes) {
  // The prefixes must match the table in StartXYZoomSelectPad: an axis added there needs its
  // prefix here too, or its parameter is not announced in the pre-pass.
  for (char const* prefix : {"x_", "y_", "x_zoom_", "y_zoom_", "x_offset_", "y_offset_"})
    PreProConnection(attributes, "param_id", prefix);
  return PreProWidget(attributes);
}

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::PadElementStarts() {
  using H = CSkinUIElementsHandler;
  // The tags here are the same four as in PadElementPrePasses, so a new pad needs an entry in
  // both.
  return {{"XYZ_PARAM_CLICK_PAD", &H::StartParamClickPad},
          {"XYZ_PARAM_SCRATCH_PAD", &H::StartParamScratchPad},
          {"XYZ_IMAGE_PARAM_JOYSTICK", &H::StartParamJoystick},
          {"XY_ZOOM_SELECT_PAD", &H::StartXYZoomSelectPad}};
}

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::PadElementPrePasses() {
  using H = CSkinUIElementsHandler;
  // The first three share one pre-pass because they use the same x, y and z parameters. The zoom
  // selector has its own for its six prefixes.
  return {{"XYZ_PARAM_CLICK_PAD", &H::PreProXYZParamWidget},
          {"XYZ_PARAM_SCRATCH_PAD", &H::PreProXYZParamWidget},
          {"XYZ_IMAGE_PARAM_JOYSTICK", &H::PreProXYZParamWidget},
          {"XY_ZOOM_SELECT_PAD", &H::PreProXYZoomSelectPad}};
}

}  // namespace Omber::AppEngine
