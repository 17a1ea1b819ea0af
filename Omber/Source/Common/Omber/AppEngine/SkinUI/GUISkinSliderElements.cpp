// Skin elements that drag a parameter along a straight track: the image
// slider (a track, an optional selected part of it up to the value, and a
// thumb, each with an image per widget state) and the invisible slider.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/DataModel/GUIWidgets/ImageParamMeter.h>
#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/DataModel/GUIWidgets/LinearMeter.h>

#include <algorithm>
#include <memory>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;
using SkinParamElements::PixelsToUnits;
using SkinParamElements::ReadResetModifierKey;
using SkinParamElements::ScaleToPixels;

namespace {

// The images of the widget states of one catalog: the name parts `image`,
// `part` (may be null) and the state's suffix.
void LoadCatalogStates(CSkinUIElementsHandler& handler, Graphics::CDynamicImageCatalog& catalog,
                       IConstNamedAttributes const& attributes, char const* image, char const* part,
                       int statesCount = 4) {
  // Each entry pairs the number a catalog files an image under with the last name part of its
  // attribute. The order of the table, not the number, decides what a shorter statesCount covers:
  // 2 stops after disabled, which is how the linear meter leaves out hover and focus.
  struct CState {
    int state;
    char const* suffix;
  };
  // Normal, disabled, hover, focus (the values of the widget states).
  constexpr CState kStates[] = {{1, nullptr}, {0, "_disabled"}, {3, "_hover"}, {2, "_focus"}};
  // statesCount must stay within the four entries, since it bounds the index into the table.
  for (int i = 0; i < statesCount; ++i) {
    CState const& entry = kStates[i];
    // The parts are packed without a gap, since count tells how many are read. A selected track
    // image under the pointer gives "image", "_selected", "_hover" and count 3; the normal image
    // of a plain track gives "image" alone and count 1.
    char const* parts[3] = {image, nullptr, nullptr};
    int count = 1;
    if (part != nullptr) parts[count++] = part;
    if (entry.suffix != nullptr) parts[count++] = entry.suffix;
    Graphics::ISharedBitmap* bitmap = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    const bool transparent = handler.LoadBitmapFilesFromFileAttribute(
        attributes, CSkinParser::TNameParts(count, parts), bitmap, mouseMask);
    // Both bitmaps come back as raw pointers, so they are owned before the first way out of this
    // pass; a mask that arrives without a bitmap is freed too. They last only until the end of the
    // pass, so the catalog cannot count on these two objects afterwards.
    std::unique_ptr<Graphics::ISharedBitmap> ownedBitmap(bitmap);
    std::unique_ptr<Graphics::ISharedBitmap> ownedMask(mouseMask);
    // A state without an image is left unset in the catalog and is no failure: nothing is
    // returned, so the element does not hear of it.
    if (bitmap == nullptr) continue;
    if (transparent)
      catalog.SetAlphaImage(entry.state, *bitmap, mouseMask, 255);
    else
      catalog.SetImage(entry.state, *bitmap, mouseMask);
  }
}

// A centre point from two attributes, each scaled unless -1.
Core::C2DPoint ReadCenter(IConstNamedAttributes const& attributes, char const* x, char const* y,
                          double scale) {
  // -1 stands for a missing attribute and has to get through unscaled: at a scale factor of 2 it
  // would turn into -2 and no longer be recognised. The two coordinates are independent, so one
  // may be given without the other.
  const int h = Utils::GetIntAttribute(attributes, x, -1);
  const int v = Utils::GetIntAttribute(attributes, y, -1);
  return Core::C2DPoint(h == -1 ? -1 : ScaleToPixels(h, scale), v == -1 ? -1 : ScaleToPixels(v, scale));
}

// "width" and "height" (in skin units) replace the sides of the graphics'
// image size that they give.
template <class TGraphics>
void ApplySizeAttributes(TGraphics& graphics, IConstNamedAttributes const& attributes, double scale) {
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  // Leaving early keeps the exact pixel size. The way through skin units rounds twice: 100 pixels
  // at scale 1.5 become 67 units and then 101 pixels.
  if (width == -1 && height == -1) return;
  Core::C2DSize size = PixelsToUnits(graphics.GetSize(), scale);
  if (width != -1) size.width = width;
  if (height != -1) size.height = height;
  graphics.SetSize(Core::C2DSize(ScaleToPixels(size.width, scale), ScaleToPixels(size.height, scale)));
}

}  // namespace

// The calls that report success stand to the left of && so that each still runs after an earlier
// one has failed. The slider therefore gets its cell in any case, and the return value only says
// whether everything worked.
bool CSkinUIElementsHandler::StartParamSlider(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto slider = NewWidget<Widgets::CSkinLinearParamSlider>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", slider->GetControl(), attributes, nullptr);
  // A missing attribute is handed on as -1 here, unlike "pixel_range" further down, where -1 skips
  // the call.
  slider->GetControl().SetPositionsCount(Utils::GetIntAttribute(attributes, "positions_count", -1));
  slider->SetHorizontal(Utils::GetAttributeEquals(attributes, "orientation", "horizontal"));
  slider->GetMouseTarget().SetResetModifierKey(ReadResetModifierKey(attributes));
  slider->GetMouseTarget().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  bool result =
      modelFactory_.SetupAndRegisterIEnable(slider->GetKeyboardControl(), attributes, "default_keys_");
  result = SetupParamControl(slider->GetControl(), attributes, nullptr) && result;
  const double scale = _GetScaleFactor();
  Widgets::CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
  Widgets::CMultiBitmapLinearDrawer& track = graphics.GetChannel();
  track.SetMarginBefore(ScaleToPixels(Utils::GetIntAttribute(attributes, "margin_before", 0), scale));
  track.SetMarginAfter(ScaleToPixels(Utils::GetIntAttribute(attributes, "margin_after", 0), scale));
  graphics.SetChannelCenter(ReadCenter(attributes, "h_center", "v_center", scale));
  graphics.SetThumbCenter(ReadCenter(attributes, "thumb_h_center", "thumb_v_center", scale));
  // Three catalogs are filled from one set of attributes: the track, its selected part and the
  // thumb. Only the name parts tell them apart, and the selected part keeps the first part
  // "image".
  LoadCatalogStates(*this, track.GetNormalLook(), attributes, "image", nullptr);
  LoadCatalogStates(*this, track.GetSelectedLook(), attributes, "image", "_selected");
  LoadCatalogStates(*this, graphics.GetThumb().catalog, attributes, "thumb_image", nullptr);
  // The order of the sizes counts: the images are in place, track and thumb are sized, and the
  // whole takes their total. "width" and "height" come last because ApplySizeAttributes starts
  // from the size set here and keeps the side that is not given.
  track.AutoSize();
  graphics.GetThumb().AutoSize();
  graphics.SetSize(graphics.GetTotalSize());
  ApplySizeAttributes(graphics, attributes, scale);
  // Given in skin units, so 100 at scale 1.5 sets 150 pixels. Without the attribute the widget
  // keeps the range it was built with.
  const int pixelRange = Utils::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1) slider->SetPixelsRange(ScaleToPixels(pixelRange, scale));
  result = ExposePushAttribute(slider->GetPushableState(), attributes) && result;
  return AddLightWidgetCell(slider.Hand(), attributes, true, GetImageCellSize(graphics), false, false, true,
                            Core::kOwned) &&
         result;
}

// The same controls as the image slider but no images, so there is nothing to measure and the size
// rests on "width" and "height" alone.
bool CSkinUIElementsHandler::StartInvisibleParamSlider(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto slider = NewWidget<Widgets::CGUIInvisibleParamLinearSlider>();
  ConnectCaptureObject<DataModel::ICaptureParam>("param_id", slider->GetControl(), attributes, nullptr);
  slider->SetHorizontal(Utils::GetAttributeEquals(attributes, "orientation", "horizontal"));
  slider->GetMouseTarget().SetResetModifierKey(ReadResetModifierKey(attributes));
  slider->GetMouseTarget().SetMouseWheelReverse(
      Utils::GetAttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  bool result = SetupParamControl(slider->GetControl(), attributes, nullptr);
  result = modelFactory_.SetupAndRegisterIEnable(slider->GetKeyboardControl(), attributes, "default_keys_") &&
           result;
  const double scale = _GetScaleFactor();
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  // A side that is missing becomes 0 pixels: "width" 40 without "height" at scale 2 sets 80 x 0.
  // With neither, the size of the graphics is not touched.
  if (width != -1 || height != -1)
    slider->GetGraphics().SetSize(Core::C2DSize(width == -1 ? 0 : ScaleToPixels(width, scale),
                                                height == -1 ? 0 : ScaleToPixels(height, scale)));
  const int pixelRange = Utils::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1) slider->SetPixelsRange(ScaleToPixels(pixelRange, scale));
  result = ExposePushAttribute(slider->GetPushableState(), attributes) && result;
  // The cell is measured in skin units, so the attributes go in unscaled, with -1 raised to 0. The
  // two flags after the size mark the sides without an attribute: "width" 40 alone gives 40 x 0
  // with false and true.
  return AddLightWidgetCell(slider.Hand(), attributes, true,
                            Core::C2DSize(std::max(width, 0), std::max(height, 0)), width == -1, height == -1,
                            true, Core::kOwned) &&
         result;
}

// ---------------------------------------------------------------- meters

bool CSkinUIElementsHandler::StartParamMeter(IConstNamedAttributes const& attributes) {
  // A meter only shows the parameter: it connects the const interface to a viewer and needs
  // neither mouse nor keyboard setup.
  UpdateDefaultTextStacks(attributes, false);
  auto meter = NewWidget<Widgets::CGUIImageParamMeter>();
  ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", meter->GetViewer(), attributes, nullptr);
  Widgets::CGUIImageParamMeterGraphics& graphics = meter->GetMeterGraphics();
  graphics.SetStatesCount(Utils::GetIntAttribute(attributes, "images_count", 2));
  if (Utils::GetAttributeEquals(attributes, "image_orientation", "horizontal"))
    graphics.SetImageOrientation(Core::kHorizontal);
  const bool viewer = SetupParamViewer(meter->GetViewer(), attributes);
  // The graphics take the images themselves here instead of through a catalog, hence a loop of its
  // own. The count picks the name: 1 reads just "image" for normal, 2 adds "_disabled".
  for (auto state : {Widgets::InactiveWidget::kNormal, Widgets::InactiveWidget::kDisabled}) {
    char const* parts[] = {"image", "_disabled"};
    Graphics::ISharedBitmap* bitmap = nullptr;
    Graphics::ISharedBitmap* mouseMask = nullptr;
    const bool transparent = LoadBitmapFilesFromFileAttribute(
        attributes, CSkinParser::TNameParts(state == Widgets::InactiveWidget::kNormal ? 1 : 2, parts), bitmap,
        mouseMask);
    std::unique_ptr<Graphics::ISharedBitmap> ownedBitmap(bitmap);
    std::unique_ptr<Graphics::ISharedBitmap> ownedMask(mouseMask);
    if (bitmap == nullptr) continue;
    if (transparent)
      graphics.SetAlphaImage(state, *bitmap, mouseMask, 255);
    else
      graphics.SetImage(state, *bitmap, mouseMask);
  }
  // Has to follow the loop, as the size comes from the images loaded there; the cell size is then
  // taken from the result.
  graphics.AutoSize();
  return AddLightWidgetCell(meter.Hand(), attributes, false, GetImageCellSize(graphics), false, false, true,
                            Core::kOwned) &&
         viewer;
}

// Draws with the same kind of track and thumb as the image slider and sizes them in the same
// order, but is connected read-only like the other meter.
bool CSkinUIElementsHandler::StartLinearParamMeter(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto meter = NewWidget<Widgets::CGUIImageParamLinearMeter>();
  ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", meter->GetViewer(), attributes, nullptr);
  Widgets::CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
  Widgets::CMultiBitmapLinearDrawer& bar = graphics.GetChannel();
  bar.SetHorizontal(Utils::GetAttributeEquals(attributes, "orientation", "horizontal"));
  const bool viewer = SetupParamViewer(meter->GetViewer(), attributes);
  const double scale = _GetScaleFactor();
  bar.SetMarginBefore(ScaleToPixels(Utils::GetIntAttribute(attributes, "margin_before", 0), scale));
  bar.SetMarginAfter(ScaleToPixels(Utils::GetIntAttribute(attributes, "margin_after", 0), scale));
  // The 2 limits each catalog to normal and disabled, so "_hover" and "_focus" images are not
  // looked up for a meter.
  LoadCatalogStates(*this, bar.GetNormalLook(), attributes, "image", nullptr, 2);
  LoadCatalogStates(*this, bar.GetSelectedLook(), attributes, "image", "_selected", 2);
  LoadCatalogStates(*this, graphics.GetThumb().catalog, attributes, "thumb_image", nullptr, 2);
  bar.AutoSize();
  graphics.GetThumb().AutoSize();
  graphics.SetSize(graphics.GetTotalSize());
  ApplySizeAttributes(graphics, attributes, scale);
  return AddLightWidgetCell(meter.Hand(), attributes, false, GetImageCellSize(graphics), false, false, true,
                            Core::kOwned) &&
         viewer;
}

}  // namespace Omber::AppEngine
