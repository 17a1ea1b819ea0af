// Skin elements that show or edit a parameter as text: the read-only text,
// the text control changed by dragging and the wheel, and the native edit
// box. Each writes the value with its own converter, set up from the
// element's value-to-text attributes ("value_format", "content", ...).
//
// Sizes: without "width" the text is measured unbroken, with it the text is
// laid out at that width; "width" and "height" replace what was measured.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/DataModel/GUIWidgets/ParamTextControl.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;
using SkinParamElements::PixelsToUnits;
using SkinParamElements::ScaleToPixels;

namespace {

namespace State = Widgets::PushableWidget;

// The colour stacks hold colours packed as red | green << 8 | blue << 16.
Core::CColor UnpackColor(int packed) {
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

bool HasValue(IConstNamedAttributes const& attributes, char const* name) {
  char const* value = attributes.GetAttribute(name);
  return value != nullptr && *value != '\0';
}

// The default size of a text element in skin units: the text measured
// unbroken (word breaking turned off) without "width", laid out at "width"
// otherwise; then "width" and "height", when given, replace the measure.
Core::C2DSize MeasureText(Graphics::CTextDrawer& drawer, IConstNamedAttributes const& attributes,
                          double scale) {
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  int wrap = -1;
  if (width == -1) {
    Graphics::CTextFormat format = drawer.GetFormat();
    format.flags &= ~Graphics::CTextFormat::kWordBreak;
    drawer.SetFormat(format);
  } else {
    wrap = ScaleToPixels(width, scale);
  }
  Core::C2DSize size = PixelsToUnits(drawer.GetTextSize(wrap, nullptr), scale);
  if (height != -1) size.height = height;
  if (width != -1) size.width = width;
  return size;
}

}  // namespace

bool CSkinUIElementsHandler::StartParamText(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIParamTextWidget>(nullptr, true, false);
  ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", widget->GetTextViewer(), attributes,
                                                      nullptr);
  Graphics::CTextDrawer& drawer = widget->GetTextDrawer();
  SetupTextDrawer(drawer, attributes);
  const bool converter =
      modelFactory_.SetupParamTextConverter(widget->GetTextViewer().GetTextBuilder(), attributes, nullptr);
  const Core::C2DSize size = MeasureText(drawer, attributes, _GetScaleFactor());
  drawer.SetAutoSize(!HasValue(attributes, "width"), !HasValue(attributes, "height"));
  return AddLightWidgetCell(widget.Hand(), attributes, false, size, false, false,
                            attributes.GetAttribute("width") != nullptr, Core::kOwned) &&
         converter;
}

bool CSkinUIElementsHandler::StartParamTextControl(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIParamTextControl>(nullptr, true, false);
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", widget->GetControl(), attributes, nullptr);
  ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", widget->GetTextViewer(), attributes,
                                                      nullptr);
  Widgets::CTextControlGraphics& graphics = widget->GetTextGraphics();
  Graphics::CTextDrawer& drawer = graphics.GetTextDrawer();
  SetupTextDrawer(drawer, attributes);
  bool result =
      modelFactory_.SetupParamTextConverter(widget->GetTextViewer().GetTextBuilder(), attributes, nullptr);
  widget->GetMouseControl().SetResetModifierKey(SkinParamElements::ReadResetModifierKey(attributes));
  widget->GetMouseControl().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  const double scale = _GetScaleFactor();
  const Core::C2DSize size = MeasureText(drawer, attributes, scale);
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  drawer.SetAutoSize(width == -1, height == -1);
  // Each state's colour defaults to the one before it: hover to normal,
  // focus to hover, pushed to focus; disabled to normal.
  const Core::CColor normal = UnpackColor(GetCurrentColor());
  const Core::CColor hover = Utils::GetColorAttribute(attributes, "text_color_hover", normal);
  const Core::CColor focus = Utils::GetColorAttribute(attributes, "text_color_focus", hover);
  graphics.SetTextColor(State::kNormal, normal);
  graphics.SetTextColor(State::kDisabled,
                        Utils::GetColorAttribute(attributes, "text_color_disabled", normal));
  graphics.SetTextColor(State::kHover, hover);
  graphics.SetTextColor(State::kFocus, focus);
  graphics.SetTextColor(State::kPushed, Utils::GetColorAttribute(attributes, "text_color_pushed", focus));
  const int pixelRange = Utils::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1) widget->SetPixelsRange(ScaleToPixels(pixelRange, scale));
  widget->SetHorizontal(Utils::GetAttributeEquals(attributes, "orientation", "horizontal"));
  result = SetupParamControl(widget->GetControl(), attributes, nullptr) && result;
  return AddLightWidgetCell(widget.Hand(), attributes, true, size, false, false, width != -1, Core::kOwned) &&
         result;
}

bool CSkinUIElementsHandler::StartParamTextEdit(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto box = NewWidget<Widgets::CGUISysParamTextEditBox>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", box->GetTextControl(), attributes, nullptr);
  const bool converter =
      modelFactory_.SetupParamTextConverter(box->GetTextControl().GetTextBuilder(), attributes, nullptr);
  bool result = SetupSysTextEditBoxBase(*box, attributes);
  result = AddSysTextEditBoxCell(box.Hand(), attributes) && result;
  // What the user types is a gesture of the user on the skin.
  skinUI_.RegisterUserCaptureControl(box->GetTextControl());
  return converter && result;
}

}  // namespace Omber::AppEngine
