// Skin elements that draw parameter and action widgets from images: the
// parameter button (film strips stepped by clicks), the toggle switch, the
// knob, the menu button and the action button. Each state of the widget
// (normal, disabled, hover, focus, pushed) has its own image, named by
// "image" and the state's suffix; a state whose file is missing has none.
// The cell takes the size of one frame, in skin units.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/DataModel/GUIWidgets/ImageActionButton.h>
#include <Omber/DataModel/GUIWidgets/ParamButton.h>
#include <Omber/DataModel/GUIWidgets/ParamDropDownList.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>

#include <memory>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Objects = DataModel::Objects;
namespace Widgets = DataModel::GUIWidgets;
using SkinParamElements::PixelsToUnits;
using SkinParamElements::ReadResetModifierKey;

namespace {

namespace State = Widgets::PushableWidget;

// The states in the order their images load, with their name suffixes.
struct CStateImage {
  State::EStateValue state;
  char const* suffix;
};
// The normal state has no suffix of its own, so its entry holds nullptr. LoadStateImages tests for
// that before it builds the image's name, and an entry added here is loaded with no other change
// to the loop.
constexpr CStateImage kStateImages[] = {{State::kNormal, nullptr},
                                        {State::kDisabled, "_disabled"},
                                        {State::kHover, "_hover"},
                                        {State::kFocus, "_focus"},
                                        {State::kPushed, "_pushed"}};

// Loads the five state images into graphics with SetImage and SetAlphaImage
// by state (a transparent image is drawn with its alpha), then sizes the
// graphics to them.
template <class TGraphics>
void LoadStateImages(CSkinUIElementsHandler& handler, TGraphics& graphics,
                     IConstNamedAttributes const& attributes) {
  // Each turn handles one state on its own. For kHover the name parts are "image" and "_hover";
  // for kNormal just "image" is passed, because the part count is then 1 and the null second part
  // is left out.
  for (CStateImage const& entry : kStateImages) {
    char const* parts[] = {"image", entry.suffix};
    // Both pointers are outputs of the load call, which sets them to null before anything else, so
    // a state without files leaves them null.
    Graphics::ISharedBitmap* bitmap = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    const bool transparent = handler.LoadBitmapFilesFromFileAttribute(
        attributes, CSkinParser::TNameParts(entry.suffix != nullptr ? 2 : 1, parts), bitmap, mouseMask);
    // The loaded objects belong to this function and are deleted at the end of each turn, also on
    // the continue below. The graphics gets them by reference or pointer, so its setters have to
    // take what they need during the call.
    std::unique_ptr<Graphics::ISharedBitmap> ownedBitmap(bitmap);
    std::unique_ptr<Graphics::ISharedBitmap> ownedMask(mouseMask);
    // The state is then left unset in the graphics, and the loop goes on, since a skin may supply
    // just some of the five images. The mouse mask may be null even when there is a bitmap, which
    // is why it is passed as a pointer.
    if (bitmap == nullptr) continue;
    if (transparent)
      graphics.SetAlphaImage(entry.state, *bitmap, mouseMask, 255);
    else
      graphics.SetImage(entry.state, *bitmap, mouseMask);
  }
  // Sizing comes after the loop so that it sees the images of all states. Callers read the
  // graphics' size right after this, so whatever affects the size of a frame, such as the number
  // of frames and their orientation, must be set before LoadStateImages is called.
  graphics.AutoSize();
}

}  // namespace

// Gives the file-local template a member that takes any CPushableImageWidgetGraphics. The toggle
// switch, the menu button and the action button come through here; the parameter button and the
// knob call the template directly with their CParamKnobGraphics, after setting the strip's layout.
void CSkinUIElementsHandler::SetupGUISkinPushableWidgetGraphics(
    Widgets::CPushableImageWidgetGraphics& graphics, IConstNamedAttributes const& attributes) {
  LoadStateImages(*this, graphics, attributes);
}

// Turns the graphics' pixel size back into skin units by the current scale factor: a frame of 96
// by 96 pixels at a factor of 1.5 makes a cell of 64 by 64. It is meaningful once the images are
// loaded and the graphics has sized itself.
Core::C2DSize CSkinUIElementsHandler::GetImageCellSize(Graphics::I2DGraphics const& graphics) const {
  return PixelsToUnits(graphics.GetSize(), _GetScaleFactor());
}

// ---------------------------------------------------------------- "IMAGE_PARAM_BUTTON"

bool CSkinUIElementsHandler::StartParamButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIImageParamButton>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  Widgets::CParamKnobGraphics& graphics = widget->GetButtonGraphics();
  // The count and the orientation are set before LoadStateImages so that its AutoSize can work out
  // one frame. For example, a horizontal strip of 640 by 64 pixels with images_count 10 has frames
  // of 64 by 64. Without the attribute the strip counts as two frames.
  graphics.SetStatesCount(Utils::GetIntAttribute(attributes, "images_count", 2));
  if (Utils::GetAttributeEquals(attributes, "image_orientation", "horizontal"))
    graphics.SetImageOrientation(Core::kHorizontal);
  // Looping is on unless the attribute says "false"; an absent attribute or another value leaves
  // it on.
  widget->EnableLoop(!Utils::GetAttributeEquals(attributes, "loop", "false"));
  widget->GetUserControl().SetResetModifierKey(ReadResetModifierKey(attributes));
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  // The call stands to the left of "&& result" so that it runs even after an earlier step failed.
  // With the operands swapped, one failed step would skip the later ones and leave the widget half
  // configured.
  result =
      modelFactory_.SetupAndRegisterIEnable(widget->GetUserControl(), attributes, "default_keys_") && result;
  LoadStateImages(*this, graphics, attributes);
  // The pushed state and the loop setting are exposed just for an element with a non-empty id. The
  // null test has to come first because the second test reads the first character.
  if (attributes.GetAttribute("id") != nullptr && *attributes.GetAttribute("id") != '\0') {
    result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
    result = ExposeLoopAttribute(*widget, attributes) && result;
  }
  // The cell is added whatever result holds, so a widget with a faulty attribute still takes its
  // place in the layout while the method returns false. Core::kOwned passes the widget's ownership
  // along with widget.Hand().
  return AddLightWidgetCell(widget.Hand(), attributes, true, GetImageCellSize(graphics), false, false, true,
                            Core::kOwned) &&
         result;
}

// ---------------------------------------------------------------- "IMAGE_PARAM_TOGGLE_SWITCH"

bool CSkinUIElementsHandler::StartParamToggleSwitch(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIImageParamToggleSwitch>();
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  result =
      modelFactory_.SetupAndRegisterIEnable(widget->GetUserControl(), attributes, "default_keys_") && result;
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  // A toggle sets no frame count or strip orientation, unlike the parameter button and the knob,
  // so its images go through the shared pushable-widget path.
  SetupGUISkinPushableWidgetGraphics(widget->GetSwitchGraphics(), attributes);
  result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
  return AddLightWidgetCell(widget.Hand(), attributes, true, GetImageCellSize(widget->GetSwitchGraphics()),
                            false, false, true, Core::kOwned) &&
         result;
}

// ---------------------------------------------------------------- "IMAGE_PARAM_KNOB"

bool CSkinUIElementsHandler::StartParamKnob(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIImageParamKnob>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  Widgets::CParamKnobGraphics& graphics = widget->GetKnobGraphics();
  // As with the parameter button, the frame count and the orientation must both be in place before
  // LoadStateImages. The orientation is set further down, but still ahead of that call.
  graphics.SetStatesCount(Utils::GetIntAttribute(attributes, "images_count", 2));
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  // The knob has separate keyboard and mouse controls: enabling and the "default_keys_" attributes
  // go to the keyboard one, while the reset modifier and the wheel direction go to the mouse one.
  result = modelFactory_.SetupAndRegisterIEnable(widget->GetKeyboardControl(), attributes, "default_keys_") &&
           result;
  // Here -1 stands for "not given" and keeps the knob's own range. Any other value is in skin
  // units and is scaled to pixels, so 120 at a factor of 1.5 becomes 180, and the range grows with
  // the interface.
  const int pixelRange = Utils::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1)
    widget->SetPixelsRange(SkinParamElements::ScaleToPixels(pixelRange, _GetScaleFactor()));
  widget->GetMouseControl().SetResetModifierKey(ReadResetModifierKey(attributes));
  widget->GetMouseControl().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  // "orientation" applies to the widget and "image_orientation" to the layout of frames in the
  // strip. They are independent, so a horizontal strip can serve a knob that is not horizontal.
  widget->SetHorizontal(Utils::GetAttributeEquals(attributes, "orientation", "horizontal"));
  if (Utils::GetAttributeEquals(attributes, "image_orientation", "horizontal"))
    graphics.SetImageOrientation(Core::kHorizontal);
  LoadStateImages(*this, graphics, attributes);
  result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
  return AddLightWidgetCell(widget.Hand(), attributes, true, GetImageCellSize(graphics), false, false, true,
                            Core::kOwned) &&
         result;
}

// ---------------------------------------------------------------- "IMAGE_PARAM_MENU_BUTTON"

bool CSkinUIElementsHandler::StartParamMenuButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIImageParamDropDownList>();
  bool result = SetupParamControl(widget->GetControl(), attributes, nullptr);
  result = modelFactory_.SetupAndRegisterIEnable(widget->GetDropDownControl(), attributes, "default_keys_") &&
           result;
  // The converter is set on the text builder of the list's own text viewer, so the texts shown in
  // the list follow the element's text attributes. A failure here makes the method return false
  // but does not stop the setup.
  result = modelFactory_.SetupParamTextConverter(widget->GetListAction().GetTextViewer().GetTextBuilder(),
                                                 attributes, nullptr) &&
           result;
  widget->GetDropDownControl().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  SetupGUISkinPushableWidgetGraphics(widget->GetButtonGraphics(), attributes);
  result = ExposePushAttribute(widget->GetPushableState(), attributes) && result;
  return AddLightWidgetCell(widget.Hand(), attributes, true, GetImageCellSize(widget->GetButtonGraphics()),
                            false, false, true, Core::kOwned) &&
         result;
}

// ---------------------------------------------------------------- "IMAGE_ACTION_BUTTON"

bool CSkinUIElementsHandler::StartActionButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIImageActionButton>();
  // Either attribute is enough to make the connection, though the name handed on is "action_id" in
  // both cases. With neither, the main action control stays unconnected and the button is still
  // built.
  if (attributes.GetAttribute("action_id") != nullptr || attributes.GetAttribute("action") != nullptr)
    ConnectCaptureObject<Objects::IConstAction>("action_id", widget->GetActionControl(), attributes, nullptr);
  if (attributes.GetAttribute("right_click_action_id") != nullptr)
    ConnectCaptureObject<Objects::IConstAction>("right_click_action_id", widget->GetRightClickActionControl(),
                                                attributes, nullptr);
  SetupGUISkinPushableWidgetGraphics(widget->GetButtonGraphics(), attributes);
  bool result = ExposePushAttribute(widget->GetPushableState(), attributes);
  widget->GetUserControl().SetExecuteOnMouseDown(Utils::IsAttributeTrue(attributes, "execute_on_mouse_down"));
  result =
      modelFactory_.SetupAndRegisterIEnable(widget->GetUserControl(), attributes, "default_keys_") && result;
  // The result is stored instead of returned at once because two steps on the action control must
  // still follow, and they run even when adding the cell failed.
  result = AddLightWidgetCell(widget.Hand(), attributes, true, GetImageCellSize(widget->GetButtonGraphics()),
                              false, false, true, Core::kOwned) &&
           result;
  // The widget takes its initial enabled state from the action control, so this has to come after
  // the action has been connected above.
  widget->Enable(widget->GetActionControl().IsEnabled());
  skinUI_.RegisterUserCaptureControl(widget->GetActionControl());
  return result;
}

// Maps each element tag to the member that builds its widget. The names are string literals, so
// the pointers stay valid after the vector is copied or destroyed.
std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::ImageElementStarts() {
  using H = CSkinUIElementsHandler;
  return {
      {"IMAGE_PARAM_BUTTON", &H::StartParamButton},
      {"IMAGE_PARAM_TOGGLE_SWITCH", &H::StartParamToggleSwitch},
      {"IMAGE_PARAM_KNOB", &H::StartParamKnob},
      {"IMAGE_PARAM_SLIDER", &H::StartParamSlider},
      {"IMAGE_PARAM_METER", &H::StartParamMeter},
      {"IMAGE_PARAM_LINEAR_METER", &H::StartLinearParamMeter},
      {"IMAGE_PARAM_MENU_BUTTON", &H::StartParamMenuButton},
      {"IMAGE_ACTION_BUTTON", &H::StartActionButton},
  };
}

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::ImageElementPrePasses() {
  using H = CSkinUIElementsHandler;
  // Holds the same eight tags as ImageElementStarts, so keep the two in step when adding one. The
  // action button has its own pre-pass because it refers to actions, while the other seven refer
  // to parameters.
  return {
      {"IMAGE_PARAM_BUTTON", &H::PreProParamWidget},
      {"IMAGE_PARAM_TOGGLE_SWITCH", &H::PreProParamWidget},
      {"IMAGE_PARAM_KNOB", &H::PreProParamWidget},
      {"IMAGE_PARAM_SLIDER", &H::PreProParamWidget},
      {"IMAGE_PARAM_METER", &H::PreProParamWidget},
      {"IMAGE_PARAM_LINEAR_METER", &H::PreProParamWidget},
      {"IMAGE_PARAM_MENU_BUTTON", &H::PreProParamWidget},
      {"IMAGE_ACTION_BUTTON", &H::PreProActionWidget},
  };
}

}  // namespace Omber::AppEngine
