#pragma once
// CSkinDSPProxyFactory: publishes the DSP side of one plug-in instance into a
// skin model, and the PLUGIN_* build-time variables that describe it.
//
// Every object goes into the model under a fixed id: "dsp.sample_rate",
// "dsp.max_block_size", the four channel and bus counts, "dsp.state",
// "dsp.load" and "dsp.max_load", and the families "dsp.input<N>",
// "dsp.output<N>", "dsp.private_output<N>", "dsp.input_curve<N>", ...,
// "dsp.output_property<N>" with their "<id>.paused" switches. Values cross
// from the instance's threads to the model's thread through timer proxies on
// the model's timer provider (50 ms); the writable proxies carry the skin's
// edits back at once, on the writer's thread. Only the ids that the exposure
// expects are built (all of them when it is null).
//
// Thread safety: BuildProxies runs on the thread of the model it fills;
// CreatePluginBuildTimeVariables on the caller's thread. Neither keeps state:
// everything published belongs to the model.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>

#include <functional>

namespace Omber::Audio::Plugin {

class CSkinDSPProxyFactory {
 public:
  // Publishes the DSP side of `connections` into `model`. The dirty command
  // follows every writable input, the undo-dirty command the same except
  // the inputs of trigger type; the MIDI commands follow the MIDI settings
  // (the connections of this system offer none to publish). Polling makes
  // the parameter proxies read their source on every tick.
  static void BuildProxies(IPluginGUIConnections const& connections, AppEngine::ISkinModel& model,
                           AppEngine::ISkinModelExposure const* exposure, Core::ICommand* dirty,
                           Core::ICommand* undoDirty, Core::ICommand* midiInput, Core::ICommand* midiOutput,
                           bool polling);

  // Defines the PLUGIN_* variables (channel counts, product texts, data
  // folders, object counts, format, transport control) in `variables`,
  // replacing older values of the same names.
  static void CreatePluginBuildTimeVariables(IPluginGUIConnections const& connections,
                                             Containers::INamedAttributes& variables);

  // Builds `model` from the model file at `path` after defining the PLUGIN_*
  // variables and publishing the DSP side and the exposed objects of the
  // shared and global models; `prepare` (may be null) registers the
  // caller's own model factories first. False when a pass failed (the
  // reasons are in the log).
  static bool LoadDSPModel(char const* path, AppEngine::ISkinModel& model,
                           IPluginGUIConnections const& connections, Core::IMessageLog& log,
                           Core::ICommand* dirty, Core::ICommand* undoDirty,
                           AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel,
                           std::function<void(AppEngine::ICustomAppModel&, char const*)> const& prepare);
};

}  // namespace Omber::Audio::Plugin
