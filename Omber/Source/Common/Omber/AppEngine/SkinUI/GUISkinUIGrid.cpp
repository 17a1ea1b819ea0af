// "GRID": graph paper over the positions of an x and a y parameter info. The lines' colours, pen
// styles and widths come from the element (widths in skin units), the colour from the text colour
// in force by default. A grid connected to neither axis draws nothing and says so in a Warning.
#include <Omber/AppEngine/SkinUI/GUISkinGraphElements.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/DataModel/GUIWidgets/Grid.h>

#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using namespace SkinGraphElements;

bool CSkinUIElementsHandler::PreProGrid(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "param_info_id", "x_");
  PreProConnection(attributes, "param_info_id", "y_");
  return PreProWidget(attributes);
}

bool CSkinUIElementsHandler::StartGrid(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto grid = NewWidget<DataModel::GUIWidgets::CGUIGrid>();
  DataModel::GUIWidgets::CGridGraphics& graphics = grid->GetGridGraphics();
  // An axis is bound when the model has been built; the outcome of its viewer set-up does not
  // fail the element.
  auto axis = [&](char const* prefix, DataModel::Controls::CParamViewerConfig& config) {
    if (attributes.GetAttribute((std::string(prefix) + "param_info_id").c_str()) == nullptr) return false;
    ConnectParamInfo(config, attributes, prefix);
    SetupParamViewerConfig(config, attributes, prefix);
    return true;
  };
  bool const hasX = axis("x_", grid->GetXConfig());
  bool const hasY = axis("y_", grid->GetYConfig());
  graphics.ShowX(hasX);
  graphics.ShowY(hasY);
  if (!hasX && !hasY) {
    char const* tag = parser_.GetCurrentTag();
    Log(Core::IMessageLog::kWarning,
        (std::string(tag != nullptr ? tag : "GRID") + ", not connected to any parameter information (x or y)")
            .c_str());
  }

  double const scale = _GetScaleFactor();
  Core::CColor const color = Utils::GetColorAttribute(attributes, "color", CurrentTextColor(*this));
  double const lineWidth = Utils::GetParamFloatAttribute(attributes, "line_width", 1.0);
  graphics.SetColor(color);
  graphics.SetPenStyle(GetPenStyle(attributes, "pen_style"));
  graphics.SetLineWidth(lineWidth * scale);
  graphics.SetOriginColor(Utils::GetColorAttribute(attributes, "origin_color", color));
  graphics.SetOriginPenStyle(GetPenStyle(attributes, "origin_pen_style"));
  graphics.SetOriginLineWidth(Utils::GetParamFloatAttribute(attributes, "origin_line_width", lineWidth) *
                              scale);
  graphics.SetSubDivisionColor(Utils::GetColorAttribute(attributes, "subdiv_color", color));
  graphics.SetSubDivisionPenStyle(GetPenStyle(attributes, "subdiv_pen_style"));
  graphics.SetSubDivisionLineWidth(Utils::GetParamFloatAttribute(attributes, "subdiv_line_width", lineWidth) *
                                   scale);
  graphics.SetXSubDivCount(Utils::GetIntAttribute(attributes, "x_subdiv_count", 0));
  graphics.SetYSubDivCount(Utils::GetIntAttribute(attributes, "y_subdiv_count", 0));

  using DataModel::GUIWidgets::CGridGraphics;
  bool result = AddGraphCell(*this, grid, graphics, attributes, Core::C2DSize(0, 0), true);
  result = PublishReadOnlyCount(*this, attributes, ".x_extra_pixels", graphics,
                                &CGridGraphics::GetXExtraPixels, &graphics.GetExtraPixelsChangedEvent()) &&
           result;
  result = PublishReadOnlyCount(*this, attributes, ".y_extra_pixels", graphics,
                                &CGridGraphics::GetYExtraPixels, &graphics.GetExtraPixelsChangedEvent()) &&
           result;
  result = PublishWritable(*this, attributes, ".x_subdiv_count", "x_subdiv_count", graphics,
                           &CGridGraphics::GetXSubDivCount, &CGridGraphics::SetXSubDivCount, nullptr, nullptr,
                           DataModel::Objects::kParamTypeInteger, INT_MAX) &&
           result;
  result = PublishWritable(*this, attributes, ".y_subdiv_count", "y_subdiv_count", graphics,
                           &CGridGraphics::GetYSubDivCount, &CGridGraphics::SetYSubDivCount, nullptr, nullptr,
                           DataModel::Objects::kParamTypeInteger, INT_MAX) &&
           result;
  return result;
}

}  // namespace Omber::AppEngine
