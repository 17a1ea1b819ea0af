// Skin elements that draw the scales beside value displays: "RULER" (the
// labelled values of a parameter's range), "COLOR_SCALE" (a colour gradient
// over a parameter's range), and the grid and labelled axes of a curve graph
// ("CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE"), with the helpers that these,
// "GRID" and the curve and surface graphs share.
//
// Every widget is built with no model object; parameter infos and curves are
// bound by the deferred connections of the element handler, so that an
// element may name an object declared later in the file.
#include <Omber/AppEngine/SkinUI/GUISkinGraphElements.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/DataModel/GUIWidgets/ColorMaps.h>
#include <Omber/DataModel/GUIWidgets/Grid.h>
#include <Omber/DataModel/GUIWidgets/Rulers.h>

#include <cstring>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
namespace Widgets = DataModel::GUIWidgets;
using Containers::IConstNamedAttributes;

namespace SkinGraphElements {

namespace {

// One row of a style table: the attribute text and the value it stands for. The row keeps only the
// pointer, so the text must outlive the table; the tables below use string literals.
template <class T>
struct TName {
  char const* text;
  T value;
};

// Walks the table in order and returns the first row whose text matches exactly. An unknown name
// gives the same result as an absent attribute, so a misspelt style falls back without any report.
// N is deduced from the array, so a new row needs no count to be updated.
template <class T, std::size_t N>
T Lookup(IConstNamedAttributes const& attributes, char const* name, TName<T> const (&names)[N], T fallback) {
  char const* text = attributes.GetAttribute(name);
  // Must come before the loop, since strcmp may not be given a null pointer.
  if (text == nullptr) return fallback;
  for (TName<T> const& entry : names)
    if (std::strcmp(text, entry.text) == 0) return entry.value;
  return fallback;
}

}  // namespace

// Solid has no row of its own: "solid" written out reaches kPenSolid through the fallback, like
// any other unlisted text.
Graphics::EPenStyle GetPenStyle(IConstNamedAttributes const& attributes, char const* name) {
  static constexpr TName<Graphics::EPenStyle> kNames[] = {{"dash", Graphics::kPenDash},
                                                          {"dot", Graphics::kPenDot},
                                                          {"dash_dot", Graphics::kPenDashDot},
                                                          {"dash_dot_dot", Graphics::kPenDashDotDot}};
  return Lookup(attributes, name, kNames, Graphics::kPenSolid);
}

// The fallback is the line graph here, so "curve" needs no row; GetXYGraphStyle falls back to dots
// instead and has to list it.
Widgets::CCurveGraphics::EGraphStyle GetGraphStyle(IConstNamedAttributes const& attributes,
                                                   char const* name) {
  static constexpr TName<Widgets::CCurveGraphics::EGraphStyle> kNames[] = {
      {"bargraph", Widgets::CCurveGraphics::kBargraph}, {"filled", Widgets::CCurveGraphics::kFilled}};
  return Lookup(attributes, name, kNames, Widgets::CCurveGraphics::kCurve);
}

Widgets::CXYCurvesGraphics::EGraphStyle GetXYGraphStyle(IConstNamedAttributes const& attributes,
                                                        char const* name) {
  static constexpr TName<Widgets::CXYCurvesGraphics::EGraphStyle> kNames[] = {
      {"curve", Widgets::CXYCurvesGraphics::kCurve}};
  return Lookup(attributes, name, kNames, Widgets::CXYCurvesGraphics::kDots);
}

// Callers treat false as horizontal, so an orientation other than "vertical" lays the element out
// horizontally.
bool IsVertical(IConstNamedAttributes const& attributes) {
  return Utils::GetAttributeEquals(attributes, "orientation", "vertical");
}

// Unpacks the handler's integer colour from the lowest byte up: 0x00332211 gives the components
// 0x11, 0x22, 0x33 in that order. Bits 24 and above are dropped.
Core::CColor CurrentTextColor(CSkinUIElementsHandler const& handler) {
  int const packed = handler.GetCurrentColor();
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

// Works in two units: the graphics gets pixels, while the cell gets the unscaled skin size. With
// width="200", no height, a natural size of 0 x 0 and a scale of 1.5, the graphics is set to 300 x
// 0 pixels and the cell to 200 x 0 with an automatic height, if the caller allows one.
bool AddGraphCell(CSkinUIElementsHandler& handler, TNewPartOf<GUI::ILightWidget>& widget,
                  Graphics::I2DGraphics& graphics, IConstNamedAttributes const& attributes,
                  Core::C2DSize const& natural, bool autoHeightAllowed) {
  int const width = Utils::GetIntAttribute(attributes, "width", -1);
  int const height = Utils::GetIntAttribute(attributes, "height", -1);
  Core::C2DSize size = natural;
  if (width != -1) size.width = width;
  if (height != -1) size.height = height;
  double const scale = handler._GetScaleFactor();
  // Done before the hand-over below, while the holder still has the widget that the graphics
  // belongs to.
  graphics.SetSize(
      Core::C2DSize(Core::RoundDoubleToInt(size.width * scale), Core::RoundDoubleToInt(size.height * scale)));
  bool const autoWidth = width == -1;
  // A caller that passes false supplies a usable natural height, which then stands when "height"
  // is absent.
  bool const autoHeight = height == -1 && autoHeightAllowed;
  // Hand() gives the widget up and kOwned passes its ownership on, so the holder must not be
  // relied on for it afterwards. With only "width" given, the height is automatic and the cell
  // still counts as fixed.
  return handler.AddLightWidgetCell(widget.Hand(), attributes, false, size, autoWidth, autoHeight,
                                    !(autoWidth && autoHeight), Core::kOwned);
}

// For id "g" and suffix ".x_extra_pixels" the name is "g.x_extra_pixels". The publishing templates
// take an empty result as nothing to do and report success.
std::string PropertyName(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                         char const* suffix) {
  char const* id = attributes.GetAttribute("id");
  if (id == nullptr || *id == '\0') return {};
  std::string name = std::string(id) + suffix;
  // The question is asked with the full name, so a reference to one property of an element does
  // not cause its other properties to be made.
  if (!handler.GetModelFactory().GetModelExposure().IsObjectExpected(name.c_str())) return {};
  return name;
}

}  // namespace SkinGraphElements

using namespace SkinGraphElements;

// ---------------------------------------------------------------- tables

std::vector<std::pair<char const*, CSkinUIElementsHandler::GraphStart>>
CSkinUIElementsHandler::GraphElementStarts() {
  using H = CSkinUIElementsHandler;
  // Maps each element name to the member that builds it. The pre-pass table below lists the same
  // names; an element added here needs a row there too, or the object id it names gets no
  // pre-pass.
  return {{"RULER", &H::StartRuler},
          {"COLOR_SCALE", &H::StartColorScale},
          {"CURVE_GRID", &H::StartCurveGrid},
          {"CURVE_XSCALE", &H::StartXCurveRuler},
          {"CURVE_YSCALE", &H::StartYCurveRuler},
          {"CURVE_GRAPH", &H::StartCurveView},
          {"XY_CURVES_GRAPH", &H::StartXYCurvesView},
          {"CURVE_OVER_TIME_COLOR_MAP", &H::StartCurveOverTime2DColorMapPlot},
          {"SURFACE_COLORMAP_2DPLOT", &H::StartSurface2DColorMapPlot}};
}

std::vector<std::pair<char const*, CSkinUIElementsHandler::GraphStart>>
CSkinUIElementsHandler::GraphElementPrePasses() {
  using H = CSkinUIElementsHandler;
  // Rows share a handler when their elements name their model object through the same attribute:
  // the single-curve elements all use "curve_id", whatever they draw.
  return {{"RULER", &H::PreProParamInfoWidget},
          {"COLOR_SCALE", &H::PreProParamInfoWidget},
          {"CURVE_GRID", &H::PreProCurveWidget},
          {"CURVE_XSCALE", &H::PreProCurveWidget},
          {"CURVE_YSCALE", &H::PreProCurveWidget},
          {"CURVE_GRAPH", &H::PreProCurveWidget},
          {"XY_CURVES_GRAPH", &H::PreProXYCurvesWidget},
          {"CURVE_OVER_TIME_COLOR_MAP", &H::PreProCurveWidget},
          {"SURFACE_COLORMAP_2DPLOT", &H::PreProSurfaceWidget}};
}

bool CSkinUIElementsHandler::PreProParamInfoWidget(IConstNamedAttributes const& attributes) {
  // Only the common widget step decides the result; the connection's own outcome is not part of
  // it.
  PreProConnection(attributes, "param_info_id", nullptr);
  return PreProWidget(attributes);
}

bool CSkinUIElementsHandler::PreProCurveWidget(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "curve_id", nullptr);
  return PreProWidget(attributes);
}

bool CSkinUIElementsHandler::PreProXYCurvesWidget(IConstNamedAttributes const& attributes) {
  // One call per axis, told apart by the last argument, because this graph binds two curves where
  // the other curve elements bind one.
  PreProConnection(attributes, "curve_id", "x_");
  PreProConnection(attributes, "curve_id", "y_");
  return PreProWidget(attributes);
}

bool CSkinUIElementsHandler::PreProSurfaceWidget(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "surface_id", nullptr);
  return PreProWidget(attributes);
}

// ---------------------------------------------------------------- "RULER"

bool CSkinUIElementsHandler::StartRuler(IConstNamedAttributes const& attributes) {
  // Comes first because the current text colour and font read further down serve as this element's
  // defaults.
  UpdateDefaultTextStacks(attributes, false);
  auto ruler = NewWidget<Widgets::CGUIRuler>();
  ConnectParamInfo(ruler->GetConfig(), attributes, nullptr);
  // Kept rather than returned at once, so that a failed setup still leaves a ruler in the layout
  // while the element reports failure.
  bool result = SetupParamViewerConfig(ruler->GetConfig(), attributes, nullptr);
  Widgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
  // The converter's outcome does not fail the element: a bad format is a Warning.
  modelFactory_.SetupParamTextConverter(graphics.GetTextViewer().GetTextBuilder(), attributes, nullptr);
  Graphics::CTextDrawer& drawer = graphics.GetTextDrawer();
  SetupTextDrawer(drawer, attributes);
  graphics.SetColor(Utils::GetColorAttribute(attributes, "color", CurrentTextColor(*this)));

  bool const vertical = IsVertical(attributes);
  // A working copy, taken after SetupTextDrawer so that it holds the alignments read from the
  // attributes. Changes to it take effect only through SetFormat below.
  Graphics::CTextFormat format = drawer.GetFormat();
  int margin = 0;
  if (vertical) {
    graphics.SetOrientation(Core::kVertical);
    // The default alignment applies only when the attribute is absent; an explicit one, already in
    // the format, is kept.
    if (attributes.GetAttribute("text_h_align") == nullptr)
      format.horizontalAlignment = Graphics::CTextFormat::kAlignRight;
    // The direction's own margin wins over "margin", which wins over 0. With only margin="4" and a
    // scale of 2, the ruler gets 8 pixels.
    margin = Utils::GetIntAttribute(attributes, "v_margin", Utils::GetIntAttribute(attributes, "margin", 0));
    graphics.SetCenterText(Utils::GetAttributeEquals(attributes, "text_v_align", "center"));
  } else {
    graphics.SetOrientation(Core::kHorizontal);
    if (attributes.GetAttribute("text_v_align") == nullptr)
      format.verticalAlignment = Graphics::CTextFormat::kAlignTop;
    margin = Utils::GetIntAttribute(attributes, "h_margin", Utils::GetIntAttribute(attributes, "margin", 0));
    graphics.SetCenterText(Utils::GetAttributeEquals(attributes, "text_h_align", "center"));
  }
  drawer.SetFormat(format);
  double const scale = _GetScaleFactor();
  graphics.SetMargin(Core::RoundDoubleToInt(scale * margin));
  graphics.SetFont(GetCurrentFont());
  // Runs after orientation, format, margin and font are set, so that the size read back below
  // belongs to the finished setup.
  graphics.AutoSetHeight();

  // Converts the measured pixels back to skin units, because AddGraphCell multiplies by the scale
  // again: 30 pixels at 1.5 become 20 units and then 30 pixels. Rounding twice can shift the size
  // slightly: 20 pixels at 3 become 7 units and then 21 pixels. A scale of zero or less skips the
  // division and leaves 0 x 0.
  Core::C2DSize natural(0, 0);
  if (scale > 0.0) {
    Core::C2DSize const pixels = graphics.GetSize();
    natural = Core::C2DSize(Core::RoundDoubleToInt(pixels.width / scale),
                            Core::RoundDoubleToInt(pixels.height / scale));
  }
  // The cell is added first in the expression, since a false result on the left would skip the
  // call. Automatic height is refused because the measured height stands in for a missing one.
  return AddGraphCell(*this, ruler, graphics, attributes, natural, false) && result;
}

// ---------------------------------------------------------------- "COLOR_SCALE"

bool CSkinUIElementsHandler::StartColorScale(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto scale = NewWidget<Widgets::CGUIColorScaleViewer>();
  ConnectParamInfo(scale->GetConfig(), attributes, nullptr);
  bool const result = SetupParamViewerConfig(scale->GetConfig(), attributes, nullptr);
  Widgets::CColorScaleGraphics& graphics = scale->GetScaleGraphics();
  // Without colour attributes the gradient runs from black to white.
  graphics.SetLowColor(Utils::GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  graphics.SetHighColor(Utils::GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  graphics.SetOrientation(IsVertical(attributes) ? Core::kVertical : Core::kHorizontal);
  // There is no natural size to offer, so an absent side is left to the layout; with both absent
  // the cell is not fixed.
  return AddGraphCell(*this, scale, graphics, attributes, Core::C2DSize(0, 0), true) && result;
}

// ---------------------------------------------------------------- "CURVE_GRID"

bool CSkinUIElementsHandler::StartCurveGrid(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto grid = NewWidget<Widgets::CGUICurveGridViewer>();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", grid->GetViewer(), attributes, nullptr);
  bool result = SetupCurveViewer(grid->GetViewer(), attributes, nullptr);
  Widgets::CGridGraphics& graphics = grid->GetGridGraphics();
  Core::CColor const textColor = CurrentTextColor(*this);
  graphics.SetOriginColor(Utils::GetColorAttribute(attributes, "origin_color", textColor));
  graphics.SetOriginPenStyle(GetPenStyle(attributes, "origin_pen_style"));
  // Colours fall back in a chain: the main colour to the text colour, and the subdivisions to the
  // main colour. With only color="red" the subdivisions turn red too, while the origin lines keep
  // the text colour.
  Core::CColor const color = Utils::GetColorAttribute(attributes, "color", textColor);
  graphics.SetColor(color);
  graphics.SetPenStyle(GetPenStyle(attributes, "pen_style"));
  graphics.SetSubDivisionColor(Utils::GetColorAttribute(attributes, "subdiv_color", color));
  graphics.SetSubDivisionPenStyle(GetPenStyle(attributes, "subdiv_pen_style"));
  graphics.SetXSubDivCount(Utils::GetIntAttribute(attributes, "x_subdiv_count", 0));
  graphics.SetYSubDivCount(Utils::GetIntAttribute(attributes, "y_subdiv_count", 0));
  // From here on each call stands to the left of the earlier result, so one failure does not stop
  // the later steps from running.
  result = AddGraphCell(*this, grid, graphics, attributes, Core::C2DSize(0, 0), true) && result;
  // Both extra-pixel properties are given the same change event, and each reads its own value
  // through its getter. A grid whose properties are not referred to still succeeds here.
  result = PublishReadOnlyCount(*this, attributes, ".x_extra_pixels", graphics,
                                &Widgets::CGridGraphics::GetXExtraPixels,
                                &graphics.GetExtraPixelsChangedEvent()) &&
           result;
  result = PublishReadOnlyCount(*this, attributes, ".y_extra_pixels", graphics,
                                &Widgets::CGridGraphics::GetYExtraPixels,
                                &graphics.GetExtraPixelsChangedEvent()) &&
           result;
  return result;
}

// ---------------------------------------------------------------- "CURVE_XSCALE", "CURVE_YSCALE"

namespace {

// What the two curve rulers share once built: `vertical` picks the margin
// and centring attributes of the ruler's direction.
template <class TRuler>
bool SetupCurveRuler(CSkinUIElementsHandler& handler, CSkinModelFactory& factory, TNewPart<TRuler>& ruler,
                     IConstNamedAttributes const& attributes, bool vertical, bool& converted) {
  Widgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
  // Reported apart from the return value so that each caller can decide whether a failed text
  // converter fails its element.
  converted = factory.SetupParamTextConverter(graphics.GetTextViewer().GetTextBuilder(), attributes, nullptr);
  graphics.SetColor(Utils::GetColorAttribute(attributes, "color", CurrentTextColor(handler)));
  graphics.SetMargin(Utils::GetIntAttribute(attributes, vertical ? "v_margin" : "h_margin", 0));
  graphics.SetCenterText(
      Utils::GetAttributeEquals(attributes, vertical ? "text_v_align" : "text_h_align", "center"));
  graphics.SetFont(handler.GetCurrentFont());
  // Unlike "RULER", no size is measured here, so an absent height is left to the layout.
  return AddGraphCell(handler, ruler, graphics, attributes, Core::C2DSize(0, 0), true);
}

}  // namespace

// Succeeds only if the viewer setup, the cell and the text converter all do. The ruler is added to
// the layout even when the viewer setup or the converter has failed.
bool CSkinUIElementsHandler::StartXCurveRuler(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto ruler = NewWidget<Widgets::CGUIXCurveRuler>();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", ruler->GetViewer(), attributes, nullptr);
  bool result = SetupCurveViewer(ruler->GetViewer(), attributes, nullptr);
  bool converted = true;
  result = SetupCurveRuler(*this, modelFactory_, ruler, attributes, false, converted) && result;
  return result && converted;
}

// Follows the same steps as the horizontal scale, with true selecting "v_margin" and
// "text_v_align". The direction comes from the element name; neither curve scale reads
// "orientation".
bool CSkinUIElementsHandler::StartYCurveRuler(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto ruler = NewWidget<Widgets::CGUIYCurveRuler>();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", ruler->GetViewer(), attributes, nullptr);
  bool result = SetupCurveViewer(ruler->GetViewer(), attributes, nullptr);
  bool converted = true;
  // The vertical scale's outcome does not count its converter.
  return SetupCurveRuler(*this, modelFactory_, ruler, attributes, true, converted) && result;
}

}  // namespace Omber::AppEngine
