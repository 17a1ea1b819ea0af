// The element handler's parameter connections: deferred bindings of controls
// and viewers, and the configuration and published values of parameter
// controls and viewers.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/SkinLanguageStrings.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <climits>
#include <cstring>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
namespace Objects = DataModel::Objects;
namespace Controls = DataModel::Controls;
using Containers::IConstNamedAttributes;

namespace {

// A null prefix counts as no prefix, so Key(nullptr, "zoom") gives "zoom" and Key("x_", "zoom")
// gives "x_zoom". The name has no such check and must not be null.
std::string Key(char const* prefix, char const* name) {
  return std::string(prefix != nullptr ? prefix : "") + name;
}

// The element's "id", or null when it is missing or empty.
char const* ElementId(IConstNamedAttributes const& attributes) {
  char const* id = attributes.GetAttribute("id");
  return id != nullptr && *id != '\0' ? id : nullptr;
}

// Wrappers over a control's or a configuration's own getters and setters.
using CControlValue = DataModel::TCaptureValueWrapper<Controls::CParamControl, Objects::IConstParamInfo,
                                                      Objects::CParamInfo, double, double>;
using CViewerValue = DataModel::TConstCaptureValueWrapper<Controls::IParamViewer, Objects::IConstParamInfo,
                                                          Objects::CParamInfo, double>;
using CConfigReal = DataModel::TCaptureValueWrapper<Controls::IParamViewerConfig, Objects::IConstParamInfo,
                                                    Objects::CParamInfo, double, double>;
using CConfigInt = DataModel::TCaptureValueWrapper<Controls::IParamViewerConfig, Objects::IConstParamInfo,
                                                   Objects::CParamInfo, int, int>;

}  // namespace

std::string ParamConnections::ConnectionKey(IConstNamedAttributes const& attributes,
                                            char const* attributeName, char const* prefix) {
  // The pre-pass and the connection templates both take their key from here, so the id announced
  // as expected is the id looked up later. Only the exact name "action_id" gets the choice.
  // Presence alone decides it: an "action" attribute with an empty value still wins over
  // "action_id".
  if (attributeName != nullptr && std::strcmp(attributeName, "action_id") == 0) {
    const std::string action = Key(prefix, "action");
    if (attributes.GetAttribute(action.c_str()) != nullptr) return action;
  }
  return Key(prefix, attributeName != nullptr ? attributeName : "");
}

void CSkinUIElementsHandler::PreProConnection(IConstNamedAttributes const& attributes,
                                              char const* attributeName, char const* prefix) {
  const std::string key = ParamConnections::ConnectionKey(attributes, attributeName, prefix);
  char const* id = attributes.GetAttribute(key.c_str());
  // An absent or empty attribute announces nothing, so callers may try keys that the element does
  // not have, such as those of an unused axis.
  if (id != nullptr && *id != '\0') modelFactory_.AddObjectsToExpect(id, nullptr);
}

IConstAppObjectsDictionary const& CSkinUIElementsHandler::GetObjectsDictionary() const {
  return modelFactory_.GetTargetModel().GetObjects();
}

void CSkinUIElementsHandler::ConnectParamInfo(Controls::CParamViewerConfig& config,
                                              IConstNamedAttributes const& attributes, char const* prefix) {
  // The key is built directly rather than through ConnectionKey, because the "action" choice has
  // no meaning here. Presence is not tested: an element without the attribute still queues a
  // lookup, with a null id.
  const std::string key = Key(prefix, "param_info_id");
  modelFactory_.AddLinkCommand(
      *new TConnectByRefCommand<Controls::CParamViewerConfig, Objects::IConstParamInfo>(
          GetObjectsDictionary(), config, &Controls::CParamViewerConfig::ConnectParamInfo,
          attributes.GetAttribute(key.c_str())));
  // The disconnect command is recorded now, before the link command has run, so Disconnect may
  // reach a configuration that was never bound. Both commands refer to the configuration itself,
  // which must therefore still exist when they run.
  Core::IDisconnect& disconnect = config;
  skinUI_.AddDisconnectCommand(
      *new Core::TCommand<Core::IDisconnect>(disconnect, &Core::IDisconnect::Disconnect));
}

bool CSkinUIElementsHandler::SetupParamControl(Controls::CParamControl& control,
                                               IConstNamedAttributes const& attributes, char const* prefix) {
  // The configuration comes first because AddParamControlToDic reads the control's position as the
  // default of the published value, and that should be read from a configured control.
  bool result = SetupParamViewerConfig(control, attributes, prefix);
  control.SetFineModeRatio(Utils::GetIntAttribute(attributes, Key(prefix, "fine_ratio").c_str(), 10));
  // The call stands to the left of && so that it runs even when an earlier step failed. Swapping
  // the operands would skip the publication after a failure. The same order is kept in the other
  // setup functions.
  result = AddParamControlToDic(control, attributes, prefix) && result;
  skinUI_.RegisterUserCaptureControl(control);
  return result;
}

bool CSkinUIElementsHandler::AddParamControlToDic(Controls::CParamControl& control,
                                                  IConstNamedAttributes const& attributes,
                                                  char const* prefix) {
  char const* id = ElementId(attributes);
  // Nothing to publish is a success, not a failure: an element without an id, or one whose value
  // nobody refers to, returns true. Both tests come before the wrapper is allocated, so an early
  // return leaves nothing to free.
  if (id == nullptr) return true;
  // With the id "pad" and the prefix "x_" the name is "pad.x_value"; with a null prefix it is
  // "pad.value".
  const std::string name = std::string(id) + "." + Key(prefix, "value");
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  if (!exposure.IsObjectExpected(name.c_str())) return true;
  auto* param =
      new CControlValue(control, &Controls::CParamControl::GetPosition, &Controls::CParamControl::SetPosition,
                        &control.GetPositionChangedEvent(), &control.GetPositionCapture());
  Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetType(Objects::kParamTypeReal);
  info.SetName(name.c_str());
  // The object info comes from the "value." attributes, whatever the prefix.
  bool result = modelFactory_.SetupExposedObjectInfo(info, attributes, "value");
  // Range and default are set after the attributes have been applied, so the skin cannot change
  // them: they describe the control's position, which runs from 0 to 1 whatever the range of the
  // bound parameter.
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetDefault(control.GetPosition());
  // A position between two steps is a real: the value stays real so that
  // readers honouring the type do not round it to an end.
  info.SetType(Objects::kParamTypeReal);
  // The wrapper is handed over with kOwned, so this function must not delete it or use it
  // afterwards.
  result = modelFactory_.GetModel().AddWrappedParam(name.c_str(), *param, &exposure, Core::kOwned) && result;
  return result;
}

bool CSkinUIElementsHandler::SetupParamViewerConfig(Controls::IParamViewerConfig& config,
                                                    IConstNamedAttributes const& attributes,
                                                    char const* prefix) {
  // Each call returns a temporary string, so its c_str() is valid only until the end of the full
  // expression. Passing it straight to a call is fine; keeping the pointer in a variable would
  // leave it dangling.
  auto key = [prefix](char const* name) { return Key(prefix, name); };
  // Here -1 stands for "not given" and leaves the configuration's own count alone. An explicit -1
  // in the skin has the same effect, while 0 is passed on.
  const int positions = Utils::GetIntAttribute(attributes, key("positions_count").c_str(), -1);
  if (positions != -1) config.SetPositionsCount(positions);
  config.SetValueCurve(
      Private::SkinLanguageStrings::GetParamValueCurve(attributes, key("response_curve").c_str()));
  bool result = modelFactory_.SetupAndRegisterIReverse(config, attributes, prefix);
  // Unlike the positions count, zoom and offset are set even when their attributes are absent, so
  // any earlier values are replaced by 1.0 and 0.0.
  config.SetZoomFactor(Utils::GetParamFloatAttribute(attributes, key("zoom").c_str(), 1.0));
  config.SetOffset(Utils::GetParamFloatAttribute(attributes, key("offset").c_str(), 0.0));
  config.EnablePositionsZoom(Utils::IsAttributeTrue(attributes, key("enable_positions_zoom").c_str()));
  config.SetPositionsZoomBaseRatio(
      Utils::GetIntAttribute(attributes, key("positions_zoom_base_factor").c_str(), 1));
  config.SetPositionsZoomMaxRatio(Utils::GetIntAttribute(attributes, key("max_positions_zoom").c_str(), -1));
  config.SetLogScale(Utils::GetAttributeEquals(attributes, key("scale").c_str(), "log"));
  // The two switches have opposite defaults: mapping stays on unless the attribute is explicitly
  // false, whereas the positions zoom above stays off unless its attribute is true.
  config.UseParamPositionMapping(!Utils::IsAttributeFalse(attributes, key("use_parameter_curve").c_str()));

  char const* id = ElementId(attributes);
  // All settings are applied by now, which matters because the published infos below take their
  // defaults from the configuration. An element without an id is configured but publishes nothing.
  if (id == nullptr) return result;
  // This bounds only the range of the published zoom, 1 to 10 when absent. It is not passed to the
  // configuration, so the "zoom" attribute applied above is not limited by it.
  const double maxZoom = Utils::GetParamFloatAttribute(attributes, key("max_zoom").c_str(), 10.0);
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  ISkinModel& model = modelFactory_.GetModel();
  const std::string base = std::string(id) + ".";

  const std::string positionsName = base + key("positions_count");
  if (exposure.IsObjectExpected(positionsName.c_str())) {
    // The wrapper gets neither a change event nor a capture, so it has no source from which to
    // tell readers that the count has changed. Zoom and offset do pass their change events.
    auto* param = new CConfigInt(config, &Controls::IParamViewerConfig::GetPositionsCount,
                                 &Controls::IParamViewerConfig::SetPositionsCount, nullptr, nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(positionsName.c_str());
    info.SetMin(0.0);
    info.SetMax(INT_MAX);
    info.SetDefault(config.GetTotalPositionsCount());
    // The attributes are applied after the initial range and default, which serve as starting
    // values. The type is set last so that it stays integer whatever the attributes say.
    result = modelFactory_.SetupExposedParamInfo(info, attributes, key("positions_count").c_str()) && result;
    info.SetType(Objects::kParamTypeInteger);
    result = model.AddWrappedParam(positionsName.c_str(), *param, &exposure, Core::kOwned) && result;
  }
  const std::string zoomName = base + key("zoom");
  if (exposure.IsObjectExpected(zoomName.c_str())) {
    auto* param =
        new CConfigReal(config, &Controls::IParamViewerConfig::GetZoomFactor,
                        &Controls::IParamViewerConfig::SetZoomFactor, &config.GetZoomChangedEvent(), nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(zoomName.c_str());
    info.SetMin(1.0);
    info.SetMax(maxZoom);
    info.SetDefault(config.GetZoomFactor());
    result = modelFactory_.SetupExposedParamInfo(info, attributes, key("zoom").c_str()) && result;
    info.SetType(Objects::kParamTypeReal);
    result = model.AddWrappedParam(zoomName.c_str(), *param, &exposure, Core::kOwned) && result;
  }
  const std::string offsetName = base + key("offset");
  if (exposure.IsObjectExpected(offsetName.c_str())) {
    auto* param =
        new CConfigReal(config, &Controls::IParamViewerConfig::GetOffset,
                        &Controls::IParamViewerConfig::SetOffset, &config.GetOffsetChangedEvent(), nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(offsetName.c_str());
    // The order differs from zoom: the attributes come first and the range afterwards, so the
    // published offset keeps the range 0 to 1.
    result = modelFactory_.SetupExposedObjectInfo(info, attributes, key("offset").c_str()) && result;
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetDefault(config.GetOffset());
    info.SetType(Objects::kParamTypeReal);
    result = model.AddWrappedParam(offsetName.c_str(), *param, &exposure, Core::kOwned) && result;
  }
  return result;
}

bool CSkinUIElementsHandler::SetupParamViewer(Controls::IParamViewer& viewer,
                                              IConstNamedAttributes const& attributes) {
  // The null prefix gives a viewer a single set of unprefixed keys, and its configuration values
  // are published under names such as "<id>.zoom".
  bool result = SetupParamViewerConfig(viewer, attributes, nullptr);
  char const* id = ElementId(attributes);
  if (id == nullptr) return result;
  const std::string name = std::string(id) + ".value";
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  if (!exposure.IsObjectExpected(name.c_str())) return result;
  // Only a getter is wrapped, and the value is added through AddConstParam, so the skin can follow
  // the viewer's position but not move it. A control is published with a setter instead.
  auto* param = new CViewerValue(viewer, &Controls::IParamViewer::GetPosition,
                                 &viewer.GetPositionChangedEvent(), &viewer.GetConstPositionCapture());
  Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(name.c_str());
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetDefault(viewer.GetPosition());
  info.SetType(Objects::kParamTypeReal);
  return modelFactory_.GetModel().AddConstParam(name.c_str(), *param, &exposure, Core::kOwned) && result;
}

bool CSkinUIElementsHandler::SetupCommonParamViewer(Controls::IParamViewer& viewer,
                                                    IConstNamedAttributes const& attributes,
                                                    char const* prefix) {
  // No position is published here: a viewer set up this way offers its configuration values, but
  // no "<id>.<prefix>value".
  return SetupParamViewerConfig(viewer, attributes, prefix);
}

}  // namespace Omber::AppEngine
