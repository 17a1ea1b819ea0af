#pragma once
// Parameter connections: how skin elements bind their data-model controls and
// viewers to the model objects they name by id.
//
// A binding is never made while the element is parsed: the model is still
// being built then, and the element may name an object declared later in the
// file or made only when the model is finished. ConnectCaptureObject records
// a connection command on the model factory's link list, which runs in the
// model build's step "Linking objects..." (before any widget opens), and a
// disconnect command with the skin data, which unbinds the target when the
// skin is disconnected. The lookup logs an unknown id as an Error
// ("<id>: Unknown identifier (object does not exist).") and an object of
// another kind as "<id>: Unknown <kind> identifier (wrong object type).", and
// the failed command fails the model build (hence the skin load); the widget
// stays, unbound.
//
// Instances (the target's ConnectTo takes the object):
//   CParamControl, CParamTextControl        DataModel::ICaptureParam ("parameter")
//   CParamViewer, CParamTextViewer          DataModel::IConstCaptureParam ("read only parameter")
//   CStringControl                          DataModel::ICaptureString ("string")
//   CStringViewer                           DataModel::IConstCaptureString ("read only string")
//   CCurveViewer                            DataModel::IConstCaptureCurve ("read only curve")
//   CSurfaceViewer                          DataModel::IConstCaptureSurface ("read only surface")
// ConnectParamInfo binds a viewer configuration to the parameter info named
// by prefix + "param_info_id". For the attribute name "action_id" the key is
// prefix + "action" when the element has it, else prefix + "action_id".
//
// The element's pre-pass calls PreProConnection with the same attribute name
// and prefix, so that the model keeps the object the binding names.
//
// Setup functions (prefix null, or "x_", "y_", "z_" for the axes):
//   SetupParamViewerConfig  positions_count, response_curve, reverse, zoom, offset,
//                           enable_positions_zoom, positions_zoom_base_factor,
//                           max_positions_zoom, scale ("log"), use_parameter_curve,
//                           max_zoom; publishes "<id>.<prefix>positions_count",
//                           "<id>.<prefix>zoom", "<id>.<prefix>offset" and
//                           "<id>.<prefix>reverse" when the skin refers to them
//   SetupParamControl       the above, "fine_ratio" (10), publishes "<id>.<prefix>value"
//                           (writable real 0..1, the control's position; its info from
//                           the "value." attributes whatever the prefix), and counts
//                           the control's gestures as the user's
//   SetupParamViewer        the above without prefix, publishes "<id>.value" (read only)
//   SetupCommonParamViewer  SetupParamViewerConfig only
// Each returns false when a published object was refused by the model (an id
// used twice) or its info attributes could not be applied; the widget still
// works.
//
// Thread safety: the thread that loads the skin.
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/Controls/ParamViewer.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>

#include <string>

namespace Omber::AppEngine {

namespace ParamConnections {
// The attribute key of a connection: prefix + name, with the "action" /
// "action_id" choice.
std::string ConnectionKey(Containers::IConstNamedAttributes const& attributes, char const* attributeName,
                          char const* prefix);
}  // namespace ParamConnections

template <class TObject, class TTarget>
void CSkinUIElementsHandler::ConnectCaptureObject(char const* attributeName, TTarget& target,
                                                  IConstNamedAttributes const& attributes,
                                                  char const* prefix) {
  const std::string key = ParamConnections::ConnectionKey(attributes, attributeName, prefix);
  Core::TIConnect<TObject>& connect = target;
  // The command looks a null id up as "", which reads ": Unknown identifier ...".
  modelFactory_.AddLinkCommand(*new TConnectByRefCommand<Core::TIConnect<TObject>, TObject>(
      GetObjectsDictionary(), connect, &Core::TIConnect<TObject>::ConnectTo,
      attributes.GetAttribute(key.c_str())));
  Core::IDisconnect& disconnect = target;
  skinUI_.AddDisconnectCommand(
      *new Core::TCommand<Core::IDisconnect>(disconnect, &Core::IDisconnect::Disconnect));
}

}  // namespace Omber::AppEngine
