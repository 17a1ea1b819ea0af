// The "TOOLTIP" element: a hover text for the widget it is written in, a
// fixed text ("text") or the value of a string object ("string_id"); and
// "PARAM_TOOLTIP", the text of a parameter's value ("param_id", written as
// the value-format attributes say). A tooltip written where the level
// already has one and a light widget becomes an area of that tooltip, unless
// "shared" is false. The system draws its own tips: "balloon" is shown as a
// plain tip.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/DataModel/CaptureText.h>
#include <Omber/DataModel/Controls/ParamTextViewer.h>
#include <Omber/DataModel/Controls/StringViewer.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/Tooltip.h>

#include <cstring>
#include <string>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Connects the viewer to its string once the model is built.
class CConnectStringViewer : public virtual Core::TIReturnCommand<bool> {
 public:
  CConnectStringViewer(CSkinModelFactory& factory, DataModel::Controls::CStringViewer& viewer, std::string id)
      : factory_(factory), viewer_(viewer), id_(std::move(id)) {}
  bool Execute() override {
    Runtime::IDynamicObject* object = factory_.GetModel().GetObjects().FindObject(id_.c_str());
    auto* string = object != nullptr ? static_cast<DataModel::IConstCaptureString*>(object->CastTo(
                                           Runtime::TTypeInfo<DataModel::IConstCaptureString>::id))
                                     : nullptr;
    if (string == nullptr) {
      factory_.GetMessageLog().LogMessage(Core::IMessageLog::kError,
                                          (id_ + ": Unknown string identifier.").c_str(), 0);
      return false;
    }
    viewer_.ConnectTo(*string);
    return true;
  }

 private:
  CSkinModelFactory& factory_;
  DataModel::Controls::CStringViewer& viewer_;
  std::string id_;
};

// Disconnecting the skin lets the viewer go of its string before the model
// objects are destroyed.
class CDisconnectStringViewer : public virtual Core::ICommand {
 public:
  explicit CDisconnectStringViewer(DataModel::Controls::CStringViewer& viewer) : viewer_(viewer) {}
  void Execute() override { viewer_.Disconnect(); }

 private:
  DataModel::Controls::CStringViewer& viewer_;
};

}  // namespace

void CSkinUIElementsHandler::RegisterTooltipTags(bool prePass) {
  using H = CSkinUIElementsHandler;
  using CStart = Core::TArgReturnCommand<H, bool, IConstNamedAttributes const&>;
  if (prePass) {
    parser_.RegisterStartTag("TOOLTIP", *new CStart(this, &H::PreProTooltip));
    parser_.RegisterStartTag("PARAM_TOOLTIP", *new CStart(this, &H::PreProParamTooltip));
    return;
  }
  parser_.RegisterStartTag("TOOLTIP", *new CStart(this, &H::StartTooltip));
  RegisterEnd("TOOLTIP", &H::EndTooltip);
  parser_.RegisterStartTag("PARAM_TOOLTIP", *new CStart(this, &H::StartParamTooltip));
  RegisterEnd("PARAM_TOOLTIP", &H::EndTooltip);
}

bool CSkinUIElementsHandler::PreProParamTooltip(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "param_id", nullptr);
  return true;
}

bool CSkinUIElementsHandler::StartParamTooltip(IConstNamedAttributes const& attributes) {
  auto* viewer = new DataModel::Controls::CParamTextViewer;
  ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", *viewer, attributes, nullptr);
  // The tooltip owns the viewer before the converter's set-up may stop the load.
  AddTooltip(attributes, viewer);
  return modelFactory_.SetupParamTextConverter(viewer->GetTextBuilder(), attributes, nullptr);
}

bool CSkinUIElementsHandler::PreProTooltip(IConstNamedAttributes const& attributes) {
  modelFactory_.AddObjectsToExpect(attributes.GetAttribute("string_id"), nullptr);
  return true;
}

bool CSkinUIElementsHandler::StartTooltip(IConstNamedAttributes const& attributes) {
  Core::TIConstValue<const char*>* text = nullptr;
  char const* stringId = attributes.GetAttribute("string_id");
  if (stringId != nullptr && *stringId != '\0') {
    auto* viewer = new DataModel::Controls::CStringViewer;
    modelFactory_.AddLinkCommand(*new CConnectStringViewer(modelFactory_, *viewer, stringId));
    skinUI_.AddDisconnectCommand(*new CDisconnectStringViewer(*viewer));
    text = viewer;
  } else {
    text = new DataModel::CCaptureText(
        attributes.GetAttribute("text") != nullptr ? attributes.GetAttribute("text") : "");
  }
  AddTooltip(attributes, text);
  return true;
}

void CSkinUIElementsHandler::AddTooltip(IConstNamedAttributes const& attributes,
                                        Core::TIConstValue<const char*>* text) {
  char const* style = attributes.GetAttribute("tip_style");
  const auto tipStyle = style != nullptr && std::strcmp(style, "balloon") == 0 ? GUI::Widgets::kTooltipBalloon
                                                                               : GUI::Widgets::kTooltipPlain;
  CWidgetStackElement const& current = TopWidget();
  const bool shared = !NamedAttributesUtils::IsAttributeFalse(attributes, "shared");
  if (current.tooltip != nullptr && current.lightWidget != nullptr && shared) {
    static_cast<GUI::Widgets::CTooltipBase*>(current.tooltip)
        ->AddLightWidgetArea(*current.lightWidget, text, Core::kOwned);
    return;
  }
  auto* tooltip = new GUI::Widgets::CTooltipBase(text, tipStyle, Core::kOwned);
  skinUI_.AddGUIWindow(*tooltip);
  RequestChildOpen(*tooltip);
  if (!widgets_.empty()) widgets_.back().tooltip = tooltip;
}

bool CSkinUIElementsHandler::EndTooltip() {
  return true;
}

}  // namespace Omber::AppEngine
