#pragma once
// Free functions around the DSP framework's I/O configurations that the
// format glues, the editor and the hosting share: channel and bus counts
// unified for hosts that need both sides non-empty, side-chain tests, the
// choice of configurations offered to the AAX host, and the initialisation of
// a custom property value with metadata, preferences and the audio set-up.
//
// Threads: stateless; the value and info belong to the caller. Not
// real-time safe (the value initialisation may allocate).

#include <Omber/Core/Array.h>

namespace Omber::Audio::DSP {
class IIOConfiguration;
class IProcessInfo;
struct AudioInitData;
}  // namespace Omber::Audio::DSP
namespace Omber::DataModel::Objects {
class IDynamicPropertyValue;
class IConstCustomPropertyInfo;
class IConstParamInfo;
}  // namespace Omber::DataModel::Objects
namespace Omber::Runtime {
class INamedObjectsFactory;
}

namespace Omber::Audio::Plugin {

class IMIDICCSetting;

// What the framework core needs of the global skin model: the thread-safe
// view of its objects that custom property values take as their global
// preferences. The view lives as long as the model, so that a value may keep
// it after its initialisation.
class IGlobalModel {
 public:
  virtual const Runtime::INamedObjectsFactory& GetPreferences() const = 0;
  virtual ~IGlobalModel() = default;
};

namespace AudioPluginUtils {

// The configuration's input and output channel counts, unified.
void GetUnifiedIOCount(const DSP::IIOConfiguration& configuration, int& inputs, int& outputs);
// Unifies two counts in place: an empty side takes the other's count; two
// empty sides become stereo (2, 2).
void GetUnifiedIOCount(int& inputs, int& outputs);
// The largest numbers of input and output busses over the configurations,
// each at least 1.
void GetUnifiedIOBusCount(const DSP::IProcessInfo& info, int& inputBusses, int& outputBusses);
// More than one input bus.
bool HasConfigSideChain(const DSP::IIOConfiguration& configuration);
// Any configuration with more than one input bus; without configurations,
// the process information itself with two or more input busses.
bool HasSideChainInput(const DSP::IProcessInfo& info);
// Indexes of the configurations to offer to the AAX host, in the order of
// their main input then main output channel counts; [0] without list.
Core::Array<int> FilterConfigurationsForProTools(const DSP::IProcessInfo& info);
// Connects the value to the info's metadata and to the preferences when it
// offers the matching interfaces, then, with `init`, brings its sample rate
// up to date and initialises it for audio. Each interface the value does not
// offer is skipped. Host's main thread (or the thread that builds the value).
void InitAudioPropertyValueMinimal(DataModel::Objects::IDynamicPropertyValue& value,
                                   const DataModel::Objects::IConstCustomPropertyInfo* info,
                                   const Runtime::INamedObjectsFactory* preferences,
                                   const DSP::AudioInitData* init);
// The same with the global model's preferences (none without a model).
void InitAudioPropertyValue(DataModel::Objects::IDynamicPropertyValue& value,
                            const DataModel::Objects::IConstCustomPropertyInfo* info,
                            const IGlobalModel* model, const DSP::AudioInitData* init);

// The parameter value for a controller position (0 to 1, not clamped)
// through the setting's curve and its range (minimum at 0, maximum at 1; a
// minimum above the maximum reverses the controller), in the parameter's
// position space. Real-time safe.
double ComputeParamValueFromPosition(const DataModel::Objects::IConstParamInfo& info,
                                     const IMIDICCSetting& setting, double position);
// The controller position (0 to 1) of a parameter value: its place in the
// setting's range, clamped, through the curve's inverse. Real-time safe.
double ComputePositionFromParamValue(const DataModel::Objects::IConstParamInfo& info,
                                     const IMIDICCSetting& setting, double value);

// A value for a published parameter, whoever sets it (a state, a preset
// file, a skin's script, the host): false for a NaN, which is refused (the
// parameter keeps its value); otherwise true, with `value` limited to the
// info's range (infinities become its ends). Real-time safe.
bool LimitToParamRange(const DataModel::Objects::IConstParamInfo& info, double& value);

}  // namespace AudioPluginUtils
}  // namespace Omber::Audio::Plugin
