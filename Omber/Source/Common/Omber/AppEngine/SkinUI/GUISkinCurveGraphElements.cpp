// Skin elements that draw model curves and surfaces: "CURVE_GRAPH" (one
// curve as a line, bars or a filled area), "XY_CURVES_GRAPH" (two curves
// drawn against each other), "CURVE_OVER_TIME_COLOR_MAP" (the history of a
// curve scrolling over time as colours) and "SURFACE_COLORMAP_2DPLOT" (a
// surface as a colour map), with the viewer set-ups every curve or surface
// display shares.
//
// The displays are built unbound; the curve or surface named by the element
// is bound when the model has been built. A missing id or an object of
// another kind is reported then ("<id>: Unknown read only curve identifier
// (wrong object type).") and the display stays empty.
#include <Omber/AppEngine/SkinUI/GUISkinGraphElements.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/DataModel/Controls/SurfaceViewer.h>
#include <Omber/DataModel/GUIWidgets/ColorMaps.h>
#include <Omber/DataModel/GUIWidgets/CurveOverTimeColorMap.h>

#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
namespace Widgets = DataModel::GUIWidgets;
namespace Controls = DataModel::Controls;
using Containers::IConstNamedAttributes;
using namespace SkinGraphElements;

namespace {

std::string Prefixed(char const* prefix, char const* name) {
  return std::string(prefix != nullptr ? prefix : "") + name;
}

template <class TGraphics>
bool PublishExtraPixels(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                        TGraphics& graphics) {
  bool result = PublishReadOnlyCount(handler, attributes, ".x_extra_pixels", graphics,
                                     &TGraphics::GetXExtraPixels, &graphics.GetExtraPixelsChangedEvent());
  result = PublishReadOnlyCount(handler, attributes, ".y_extra_pixels", graphics, &TGraphics::GetYExtraPixels,
                                &graphics.GetExtraPixelsChangedEvent()) &&
           result;
  return result;
}

// The pen of both curve graphs: colour, pen style, antialiasing ("anti_alias" on unless "false"
// or "0"; "anti_alias_mode" "fast" is cairo's fast mode, anything else its best one) and the
// line width in skin units.
void SetupCurvePen(CSkinUIElementsHandler& handler, Widgets::CCurveStyleGraphics& graphics,
                   IConstNamedAttributes const& attributes) {
  graphics.SetColor(Utils::GetColorAttribute(attributes, "color", CurrentTextColor(handler)));
  graphics.SetPenStyle(GetPenStyle(attributes, "pen_style"));
  graphics.SetAntialias(!Utils::IsAttributeFalse(attributes, "anti_alias"));
  graphics.SetAntialiasMode(Utils::GetAttributeEquals(attributes, "anti_alias_mode", "fast")
                                ? Graphics::kAntialiasFast
                                : Graphics::kAntialiasBest);
  graphics.SetLineWidth(Utils::GetParamFloatAttribute(attributes, "line_width", 1.0) *
                        handler._GetScaleFactor());
}

// The cell of a curve graph and what both publish: extra pixels and antialiasing.
template <class TGraphics>
bool AddCurveGraphCell(CSkinUIElementsHandler& handler, TNewPartOf<GUI::ILightWidget>& widget,
                       TGraphics& graphics, IConstNamedAttributes const& attributes) {
  bool result = AddGraphCell(handler, widget, graphics, attributes, Core::C2DSize(0, 0), true);
  result = PublishExtraPixels(handler, attributes, graphics) && result;
  return PublishFlag(handler, attributes, ".anti_alias", "anti_alias", graphics,
                     &Widgets::CCurveStyleGraphics::IsAntialiased,
                     &Widgets::CCurveStyleGraphics::SetAntialias, nullptr, "Off;On") &&
         result;
}

// What both colour maps share: low and high colours, antialiasing ("anti_alias" on unless
// "false" or "0"), orientation and over-sampling; then the cell and the extra pixels.
template <class TDrawer>
void SetupColorMap(TDrawer& drawer, IConstNamedAttributes const& attributes) {
  drawer.SetLowColor(Utils::GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  drawer.SetHighColor(Utils::GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  drawer.SetAntialias(!Utils::IsAttributeFalse(attributes, "anti_alias"));
  drawer.SetOrientation(IsVertical(attributes) ? Core::kVertical : Core::kHorizontal);
}

template <class TDrawer>
bool AddColorMapCell(CSkinUIElementsHandler& handler, TNewPartOf<GUI::ILightWidget>& widget, TDrawer& drawer,
                     IConstNamedAttributes const& attributes) {
  drawer.SetOverSamplingRatio(Utils::GetFloatAttribute(attributes, "sample_rate", 1.0f));
  bool const result = AddGraphCell(handler, widget, drawer, attributes, Core::C2DSize(0, 0), true);
  return PublishExtraPixels(handler, attributes, drawer) && result;
}

}  // namespace

// ---------------------------------------------------------------- viewers

bool CSkinUIElementsHandler::SetupCurveViewer(Controls::ICurveViewer& viewer,
                                              IConstNamedAttributes const& attributes, char const* prefix) {
  bool result = SetupParamViewerConfig(viewer.GetXParamConfig(), attributes, Prefixed(prefix, "x_").c_str());
  result =
      SetupParamViewerConfig(viewer.GetYParamConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  viewer.SetVertical(IsVertical(attributes));
  std::string const orientation = Prefixed(prefix, "orientation");
  return PublishFlag(*this, attributes, ("." + orientation).c_str(), orientation.c_str(), viewer,
                     &Controls::ICurveViewer::IsVertical, &Controls::ICurveViewer::SetVertical,
                     &viewer.GetCurveViewSpecChangedEvent(), "horizontal;vertical") &&
         result;
}

bool CSkinUIElementsHandler::SetupSurfaceViewer(Controls::ISurfaceViewer& viewer,
                                                IConstNamedAttributes const& attributes, char const* prefix) {
  bool result = SetupParamViewerConfig(viewer.GetXParamConfig(), attributes, Prefixed(prefix, "x_").c_str());
  result =
      SetupParamViewerConfig(viewer.GetYParamConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  result =
      SetupParamViewerConfig(viewer.GetZParamConfig(), attributes, Prefixed(prefix, "z_").c_str()) && result;
  return result;
}

// ---------------------------------------------------------------- "CURVE_GRAPH"

bool CSkinUIElementsHandler::StartCurveView(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto view = NewWidget<Widgets::CGUICurveViewer>();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", view->GetViewer(), attributes, nullptr);
  bool result = SetupCurveViewer(view->GetViewer(), attributes, nullptr);
  Widgets::CCurveGraphics& graphics = view->GetCurveGraphics();
  SetupCurvePen(*this, graphics, attributes);
  graphics.SetGraphStyle(GetGraphStyle(attributes, "graph_style"));
  graphics.SetOverSamplingRatio(Utils::GetFloatAttribute(attributes, "sample_rate", 1.0f));
  return AddCurveGraphCell(*this, view, graphics, attributes) && result;
}

// ---------------------------------------------------------------- "XY_CURVES_GRAPH"

bool CSkinUIElementsHandler::StartXYCurvesView(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto view = NewWidget<Widgets::CXYCurvesViewer>();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", view->GetXViewer(), attributes, "x_");
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", view->GetYViewer(), attributes, "y_");
  bool result = SetupCurveViewer(view->GetXViewer(), attributes, "x_curve.");
  result = SetupCurveViewer(view->GetYViewer(), attributes, "y_curve.") && result;
  Widgets::CXYCurvesGraphics& graphics = view->GetXYGraphics();
  SetupCurvePen(*this, graphics, attributes);
  graphics.SetGraphStyle(GetXYGraphStyle(attributes, "graph_style"));
  graphics.SetPointsCount(Utils::GetIntAttribute(attributes, "positions_count", 1024));
  result = AddCurveGraphCell(*this, view, graphics, attributes) && result;
  result =
      PublishWritable(*this, attributes, ".graph_style", "graph_style", graphics,
                      &Widgets::CXYCurvesGraphics::GetGraphStyle, &Widgets::CXYCurvesGraphics::SetGraphStyle,
                      nullptr, "Dots;Curve", DataModel::Objects::kParamTypeInteger, 1.0) &&
      result;
  result = PublishWritable(*this, attributes, ".positions_count", "positions_count", graphics,
                           &Widgets::CXYCurvesGraphics::GetPointsCount,
                           &Widgets::CXYCurvesGraphics::SetPointsCount, nullptr, nullptr,
                           DataModel::Objects::kParamTypeInteger, INT_MAX) &&
           result;
  return result;
}

// ---------------------------------------------------------------- colour maps

bool CSkinUIElementsHandler::StartCurveOverTime2DColorMapPlot(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto map =
      NewWidget<Widgets::CGUICurveOverTimeColorMap>(modelFactory_.GetModel().GetTimerProvider(), nullptr);
  Controls::CCurveViewer& viewer = map->GetViewer();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", viewer, attributes, nullptr);
  // Time runs along x: the curve's input is the map's y axis, its output the colour.
  bool result = SetupParamViewerConfig(viewer.GetXParamConfig(), attributes, "y_");
  result = SetupParamViewerConfig(viewer.GetYParamConfig(), attributes, "z_") && result;
  Widgets::CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
  SetupColorMap(drawer, attributes);
  drawer.SetDurationMs(Utils::GetIntAttribute(attributes, "duration_ms", 5000));
  drawer.Pause(Utils::IsAttributeTrue(attributes, "paused"));
  result = AddColorMapCell(*this, map, drawer, attributes) && result;
  result = PublishFlag(*this, attributes, ".paused", "paused", drawer,
                       &Widgets::CGUICurveOverTimeColorMapDrawer::IsPaused,
                       &Widgets::CGUICurveOverTimeColorMapDrawer::Pause, nullptr, "running;paused") &&
           result;
  return result;
}

bool CSkinUIElementsHandler::StartSurface2DColorMapPlot(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto map = NewWidget<Widgets::CGUISurfaceColorMap>();
  ConnectCaptureObject<DataModel::IConstCaptureSurface>("surface_id", map->GetViewer(), attributes, nullptr);
  bool result = SetupSurfaceViewer(map->GetViewer(), attributes, nullptr);
  Widgets::CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
  SetupColorMap(drawer, attributes);
  return AddColorMapCell(*this, map, drawer, attributes) && result;
}

}  // namespace Omber::AppEngine
