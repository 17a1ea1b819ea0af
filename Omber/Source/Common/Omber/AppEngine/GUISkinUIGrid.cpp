// "GRID": graph paper over the positions of an x and a y parameter info. The lines' colours, pen
// styles and widths come from the element (widths in skin units), the colour from the text colour
// in force by default. A grid connected to neither axis draws nothing and says so in a Warning.
#include <Omber/AppEngine/AppObjectsDictionary.h>
#include <Omber/AppEngine/GUISkinUIFactory.h>
#include <Omber/AppEngine/NamedAttributesUtils.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/GUIWidgets/Grid.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <cstring>
#include <string>

namespace Omber::AppEngine {

namespace {

namespace Utils = NamedAttributesUtils;

// Pen style names, compared byte for byte; anything else draws solid lines.
Graphics::EPenStyle GetPenStyle(Containers::IConstNamedAttributes const& attributes, char const* name) {
  struct Entry {
    char const* text;
    Graphics::EPenStyle style;
  };
  static constexpr Entry kStyles[] = {{"dash", Graphics::kPenDash},
                                      {"dot", Graphics::kPenDot},
                                      {"dash_dot", Graphics::kPenDashDot},
                                      {"dash_dot_dot", Graphics::kPenDashDotDot}};
  char const* text = attributes.GetAttribute(name);
  if (text == nullptr) return Graphics::kPenSolid;
  for (Entry const& entry : kStyles)
    if (std::strcmp(text, entry.text) == 0) return entry.style;
  return Graphics::kPenSolid;
}

Core::CColor UnpackTextColor(int packed) {
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

}  // namespace

bool CSkinUIElementsHandler::PreProGrid(IConstNamedAttributes const& attributes) {
  modelFactory_.AddSingleObjectToExpect(attributes, "x_param_info_id");
  modelFactory_.AddSingleObjectToExpect(attributes, "y_param_info_id");
  return true;
}

bool CSkinUIElementsHandler::StartGrid(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto* grid = new DataModel::GUIWidgets::CGUIGrid();
  DataModel::GUIWidgets::CGridGraphics& graphics = grid->GetGridGraphics();
  IConstAppObjectsDictionary& objects = modelFactory_.GetTargetModel().GetObjects();
  // The id names a parameter info, or a parameter whose info is taken; an id that names neither
  // is reported by the lookup, and the axis then stays empty.
  auto connect = [&](char const* name, DataModel::Controls::CParamViewerConfig& config) {
    char const* id = attributes.GetAttribute(name);
    if (id == nullptr) return false;
    DataModel::Objects::IConstParamInfo* info =
        objects.FindTObject<DataModel::Objects::IConstParamInfo>(id, false);
    if (info == nullptr) {
      if (auto* param = objects.FindTObject<DataModel::IConstCaptureParam>(id, true))
        info = &param->GetInfo();
    }
    if (info != nullptr) {
      config.ConnectParamInfo(*info);
      // The skin's widgets outlive its model: the model cuts the connection before it goes.
      modelFactory_.GetTargetModel().AttachIDisconnect(config, Core::kNotOwned);
    }
    return true;
  };
  bool const hasX = connect("x_param_info_id", grid->GetXConfig());
  bool const hasY = connect("y_param_info_id", grid->GetYConfig());
  graphics.ShowX(hasX);
  graphics.ShowY(hasY);
  if (!hasX && !hasY) {
    char const* tag = parser_.GetCurrentTag();
    Log(Core::IMessageLog::kWarning,
        (std::string(tag != nullptr ? tag : "GRID") + ", not connected to any parameter information (x or y)")
            .c_str());
  }

  double const scale = _GetScaleFactor();
  Core::CColor const color =
      Utils::GetColorAttribute(attributes, "color", UnpackTextColor(GetCurrentColor()));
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

  int const width = Utils::GetIntAttribute(attributes, "width", -1);
  int const height = Utils::GetIntAttribute(attributes, "height", -1);
  Core::C2DSize const size(width != -1 ? width : 0, height != -1 ? height : 0);
  graphics.SetSize(
      Core::C2DSize(Core::RoundDoubleToInt(size.width * scale), Core::RoundDoubleToInt(size.height * scale)));
  bool const autoWidth = width == -1;
  bool const autoHeight = height == -1;
  return AddLightWidgetCell(*grid, attributes, false, size, autoWidth, autoHeight, !(autoWidth && autoHeight),
                            Core::kOwned);
}

}  // namespace Omber::AppEngine
