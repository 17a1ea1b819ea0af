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
#include <Omber/AppEngine/GUISkinGraphElements.h>
#include <Omber/AppEngine/GUISkinParamConnections.h>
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

// A null prefix counts as empty, because building a std::string from a null pointer is undefined.
// "x_curve." and "x_" give "x_curve.x_"; null and "x_" give "x_". Callers pass c_str() of the
// returned temporary straight into a call, which works because the temporary lives until the end
// of that full expression; don't store the pointer.
std::string Prefixed(char const* prefix, char const* name) {
  return std::string(prefix != nullptr ? prefix : "") + name;
}

// "anti_alias" is on unless "false" or "0"; "anti_alias_mode" "fast" is
// cairo's fast mode, anything else its best one.
void SetupAntialias(Widgets::CCurveStyleGraphics& graphics, IConstNamedAttributes const& attributes) {
  // The test is negated so that a missing attribute leaves anti-aliasing on. Only the exact texts
  // "false" and "0" turn it off; "FALSE" or "off" do not.
  graphics.SetAntialias(!Utils::IsAttributeFalse(attributes, "anti_alias"));
  graphics.SetAntialiasMode(Utils::GetAttributeEquals(attributes, "anti_alias_mode", "fast")
                                ? Graphics::kAntialiasFast
                                : Graphics::kAntialiasBest);
}

// The colour-map attributes both maps share.
void SetupColorMap(Widgets::CColorMapDrawerBase& drawer, IConstNamedAttributes const& attributes) {
  // A text without "#", such as "red", gives the default just as a missing attribute does, so an
  // element that sets neither colour runs from black to white.
  drawer.SetLowColor(Utils::GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  drawer.SetHighColor(Utils::GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  drawer.SetAntialias(!Utils::IsAttributeFalse(attributes, "anti_alias"));
}

// A template, because the curve graphics and the colour-map drawers each bring their own
// GetXExtraPixels, GetYExtraPixels and change event. Both counts are published with the same
// event, so a listener to one also hears changes of the other.
template <class TGraphics>
bool PublishExtraPixels(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                        TGraphics& graphics) {
  bool result = PublishReadOnlyCount(handler, attributes, ".x_extra_pixels", graphics,
                                     &TGraphics::GetXExtraPixels, &graphics.GetExtraPixelsChangedEvent());
  // The call stands to the left of && so that the y count is published even when the x count
  // failed; with result first, short-circuiting would skip it. The set-up functions below
  // accumulate their results in the same order for the same reason.
  result = PublishReadOnlyCount(handler, attributes, ".y_extra_pixels", graphics, &TGraphics::GetYExtraPixels,
                                &graphics.GetExtraPixelsChangedEvent()) &&
           result;
  return result;
}

}  // namespace

// ---------------------------------------------------------------- viewers

bool CSkinUIElementsHandler::SetupCurveViewer(Controls::ICurveViewer& viewer,
                                              IConstNamedAttributes const& attributes, char const* prefix) {
  // The caller's prefix goes in front of the axis prefix: the y curve of an XY graph passes
  // "y_curve.", so its input axis is configured under "y_curve.x_" and its output axis under
  // "y_curve.y_".
  bool result = SetupParamViewerConfig(viewer.GetXParamConfig(), attributes, Prefixed(prefix, "x_").c_str());
  result =
      SetupParamViewerConfig(viewer.GetYParamConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  viewer.SetVertical(IsVertical(attributes));
  std::string const orientation = Prefixed(prefix, "orientation");
  // The prefix is part of the published name, ".x_curve.orientation" against
  // ".y_curve.orientation", so two viewers in one element stay apart. The texts list the false
  // state first, so "vertical" is the state in which IsVertical returns true.
  return PublishFlag(*this, attributes, ("." + orientation).c_str(), orientation.c_str(), viewer,
                     &Controls::ICurveViewer::IsVertical, &Controls::ICurveViewer::SetVertical,
                     &viewer.GetCurveViewSpecChangedEvent(), "horizontal;vertical") &&
         result;
}

// Configures three axes, the third under "z_". Unlike SetupCurveViewer it neither sets nor
// publishes an orientation; StartSurface2DColorMapPlot gives that to the drawer instead.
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
  auto* view = new Widgets::CGUICurveViewer();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", view->GetViewer(), attributes, nullptr);
  bool result = SetupCurveViewer(view->GetViewer(), attributes, nullptr);
  // The graphics belong to the view and are still used after AddGraphCell below, so the view has
  // to stay alive through the publishing calls, whatever AddGraphCell returned.
  Widgets::CCurveGraphics& graphics = view->GetCurveGraphics();
  graphics.SetColor(Utils::GetColorAttribute(attributes, "color", CurrentTextColor(*this)));
  graphics.SetPenStyle(GetPenStyle(attributes, "pen_style"));
  graphics.SetGraphStyle(GetGraphStyle(attributes, "graph_style"));
  SetupAntialias(graphics, attributes);
  // Unlike the line width, the sample rate is not multiplied by the skin's scale factor.
  graphics.SetOverSamplingRatio(Utils::GetFloatAttribute(attributes, "sample_rate", 1.0f));
  // The width is written in skin units and scaled here: "1.5" at a scale factor of 2 draws 3 wide.
  // Text after the number is ignored, so "2px" reads as 2.
  graphics.SetLineWidth(Utils::GetParamFloatAttribute(attributes, "line_width", 1.0) * _GetScaleFactor());
  // The cell is added even when an axis could not be set up; the failure only shows in the
  // returned result.
  result = AddGraphCell(*this, *view, graphics, attributes, Core::C2DSize(0, 0), true) && result;
  result = PublishExtraPixels(*this, attributes, graphics) && result;
  result = PublishFlag(*this, attributes, ".anti_alias", "anti_alias", graphics,
                       &Widgets::CCurveStyleGraphics::IsAntialiased,
                       &Widgets::CCurveStyleGraphics::SetAntialias, nullptr, "Off;On") &&
           result;
  return result;
}

// ---------------------------------------------------------------- "XY_CURVES_GRAPH"

bool CSkinUIElementsHandler::StartXYCurvesView(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto* view = new Widgets::CXYCurvesViewer();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", view->GetXViewer(), attributes, "x_");
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", view->GetYViewer(), attributes, "y_");
  // Each curve has a viewer with two axes of its own, so the set-up runs twice with different
  // prefixes. With one common prefix, both curves would read the same axis attributes.
  bool result = SetupCurveViewer(view->GetXViewer(), attributes, "x_curve.");
  result = SetupCurveViewer(view->GetYViewer(), attributes, "y_curve.") && result;
  Widgets::CXYCurvesGraphics& graphics = view->GetXYGraphics();
  graphics.SetColor(Utils::GetColorAttribute(attributes, "color", CurrentTextColor(*this)));
  graphics.SetPenStyle(GetPenStyle(attributes, "pen_style"));
  // XY graphs read "graph_style" through a reader of their own, since their styles are not those
  // of "CURVE_GRAPH".
  graphics.SetGraphStyle(GetXYGraphStyle(attributes, "graph_style"));
  SetupAntialias(graphics, attributes);
  graphics.SetLineWidth(Utils::GetParamFloatAttribute(attributes, "line_width", 1.0) * _GetScaleFactor());
  // Only the leading integer counts: "512.9" gives 512, while a missing or non-numeric text gives
  // 1024.
  graphics.SetPointsCount(Utils::GetIntAttribute(attributes, "positions_count", 1024));
  result = AddGraphCell(*this, *view, graphics, attributes, Core::C2DSize(0, 0), true) && result;
  result = PublishExtraPixels(*this, attributes, graphics) && result;
  result = PublishFlag(*this, attributes, ".anti_alias", "anti_alias", graphics,
                       &Widgets::CCurveStyleGraphics::IsAntialiased,
                       &Widgets::CCurveStyleGraphics::SetAntialias, nullptr, "Off;On") &&
           result;
  // The style is published as an integer over the two texts: 0 is "Dots" and 1 is "Curve". A
  // further style would need both another text and a higher last argument than 1.0.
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
  // The map takes the model's timer provider because its picture moves on with time; the other
  // displays here are built without one.
  auto* map = new Widgets::CGUICurveOverTimeColorMap(modelFactory_.GetModel().GetTimerProvider(), nullptr);
  Controls::CCurveViewer& viewer = map->GetViewer();
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", viewer, attributes, nullptr);
  // Time runs along x: the curve's input is the map's y axis, its output the colour.
  bool result = SetupParamViewerConfig(viewer.GetXParamConfig(), attributes, "y_");
  // The axes are configured directly instead of through SetupCurveViewer, which would read them
  // under "x_" and "y_" and put the orientation on the viewer.
  result = SetupParamViewerConfig(viewer.GetYParamConfig(), attributes, "z_") && result;
  Widgets::CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
  SetupColorMap(drawer, attributes);
  drawer.SetOrientation(IsVertical(attributes) ? Core::kVertical : Core::kHorizontal);
  // The value is in whole milliseconds, 5000 being five seconds. It is read as an integer, so
  // "2.5" means 2 ms, not two and a half seconds.
  drawer.SetDurationMs(Utils::GetIntAttribute(attributes, "duration_ms", 5000));
  // Only "true" or "1" starts the map paused; a missing attribute lets it run.
  drawer.Pause(Utils::IsAttributeTrue(attributes, "paused"));
  drawer.SetOverSamplingRatio(Utils::GetFloatAttribute(attributes, "sample_rate", 1.0f));
  result = AddGraphCell(*this, *map, drawer, attributes, Core::C2DSize(0, 0), true) && result;
  result = PublishExtraPixels(*this, attributes, drawer) && result;
  // Pause doubles as the setter: it takes the new state, so Pause(false) resumes. The texts follow
  // that order, "running" for false and "paused" for true.
  result = PublishFlag(*this, attributes, ".paused", "paused", drawer,
                       &Widgets::CGUICurveOverTimeColorMapDrawer::IsPaused,
                       &Widgets::CGUICurveOverTimeColorMapDrawer::Pause, nullptr, "running;paused") &&
           result;
  return result;
}

// Follows the steps of the curve map above, but the picture comes from the surface's own x, y and
// z axes and not from a history, so there is no timer, duration or pause.
bool CSkinUIElementsHandler::StartSurface2DColorMapPlot(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto* map = new Widgets::CGUISurfaceColorMap();
  ConnectCaptureObject<DataModel::IConstCaptureSurface>("surface_id", map->GetViewer(), attributes, nullptr);
  bool result = SetupSurfaceViewer(map->GetViewer(), attributes, nullptr);
  Widgets::CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
  SetupColorMap(drawer, attributes);
  drawer.SetOrientation(IsVertical(attributes) ? Core::kVertical : Core::kHorizontal);
  drawer.SetOverSamplingRatio(Utils::GetFloatAttribute(attributes, "sample_rate", 1.0f));
  result = AddGraphCell(*this, *map, drawer, attributes, Core::C2DSize(0, 0), true) && result;
  result = PublishExtraPixels(*this, attributes, drawer) && result;
  return result;
}

}  // namespace Omber::AppEngine
