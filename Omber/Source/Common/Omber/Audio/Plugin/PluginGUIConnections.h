#pragma once
// IPluginGUIConnections: the only view that the editor and the plug-in model
// have of a plug-in instance, and CGUIConnections, the record that the
// internals fill with what they publish. Every getter may return null (or an
// empty text) for what an instance does not offer.
//
// Threads: filled on the host's main thread before the editor and the model
// are connected, then only read. The objects it points to say for
// themselves which threads may use them.

#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureObjectFactory.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

#include <cstring>
#include <string>
#include <vector>

namespace Omber::Audio::DSP {
class IProcessInfo;
}
namespace Omber::Math {
class IFunction;
class IBinaryFunction;
}  // namespace Omber::Math
namespace Omber::Serialization {
class IHistoryManager;
class ISerializable;
}  // namespace Omber::Serialization
namespace Omber::DataModel::Objects {
class ICustomPropertyInitFactory;
class IDynamicPropertyValue;
}  // namespace Omber::DataModel::Objects

namespace Omber::Audio::Plugin {

class IAudioPluginModel;
class IMIDIController;
class IAudioPluginDefaultSettings;
class IAudioPluginDataPath;
class IPresetsManager;
class IAudioEngineControl;

// Builds a custom property value that presents the filter's persistent
// state; the caller owns it.
class ICustomPropertyFactory {
 public:
  // A new property (the caller owns it) over the instance's DSP state.
  virtual DataModel::Objects::CCaptureCustomProperty* BuildProperty() const = 0;
  virtual ~ICustomPropertyFactory() = default;
};

// Told whether an editor is connected (it then shows meters and loads).
class IConnectNotify {
 public:
  virtual void NotifyConnected(bool connected) = 0;
  virtual ~IConnectNotify() = default;
};

// What the processing side says of its script, for the editor.
class IScriptStatus {
 public:
  // True when the instance's script does not run (it did not compile or
  // load, or it stopped): `script` receives its path and `errors` its error
  // messages, first first, as its log gives them (with their file, line and
  // column); false, with both left alone, when it runs or there is none.
  virtual bool GetScriptFailure(std::string& script, std::vector<std::string>& errors) = 0;
  virtual ~IScriptStatus() = default;
};

// The instance's CPU load: 1.0 when a block takes as long as it lasts.
class ICpuMeter {
 public:
  virtual double GetCpuLoad() const = 0;
  virtual double GetMaxCpuLoad() const = 0;
  virtual ~ICpuMeter() = default;
};

namespace Connections {
using Param = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
using Params = Containers::IVector<Param>;
template <class T, class I>
using Inputs = Containers::IVector<DataModel::TICaptureObjectFactory<T, I>>;
template <class T, class I>
using Outputs = Containers::IVector<DataModel::TIConstCaptureObjectFactory<T, I>>;
using InputStrings = Inputs<const char*, DataModel::Objects::IConstStringInfo>;
using InputCurves = Inputs<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using InputSurfaces = Inputs<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using InputCustomProperties =
    Inputs<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;
using OutputStrings = Outputs<const char*, DataModel::Objects::IConstStringInfo>;
using OutputCurves = Outputs<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using OutputSurfaces = Outputs<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using OutputCustomProperties =
    Outputs<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;
}  // namespace Connections

class IPluginGUIConnections {
 public:
  virtual const DSP::IConstFilterProductInfo* GetFXInfo() const = 0;
  virtual const IPackageInfo* GetPackageInfo() const = 0;
  virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
  virtual const char* GetPluginFormat() const = 0;
  virtual Core::TIConstValue<int>* GetConnectedAudioInputsCount() const = 0;
  virtual Core::TIConstValue<int>* GetConnectedAudioOutputsCount() const = 0;
  virtual Core::TIConstValue<int>* GetAudioInputBussesCount() const = 0;
  virtual Core::TIConstValue<int>* GetAudioOutputBussesCount() const = 0;
  // The host-side input parameters, the bypass first.
  virtual Connections::Params* GetInputParams() const = 0;
  virtual Connections::InputStrings* GetInputStrings() const = 0;
  virtual Connections::InputCurves* GetInputCurves() const = 0;
  virtual Connections::InputSurfaces* GetInputSurfaces() const = 0;
  virtual Connections::InputCustomProperties* GetInputCustomProperties() const = 0;
  virtual Connections::Params* GetOutputParams() const = 0;
  virtual Connections::Params* GetPrivateOutputParams() const = 0;
  virtual Connections::OutputStrings* GetOutputStrings() const = 0;
  virtual Connections::OutputCurves* GetOutputCurves() const = 0;
  virtual Connections::OutputSurfaces* GetOutputSurfaces() const = 0;
  virtual Connections::OutputCustomProperties* GetOutputCustomProperties() const = 0;
  virtual IAudioPluginModel* GetModel() const = 0;
  virtual Serialization::ISerializable* GetSerializer() const = 0;
  virtual Serialization::IHistoryManager* GetHistory() const = 0;
  virtual IMIDIController* GetMIDIController() const = 0;
  virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
  virtual Core::TIValue<bool>* GetUseDefaultMIDIInput() const = 0;
  virtual Core::TIValue<bool>* GetUseDefaultMIDIOutput() const = 0;
  virtual Core::TIValue<int>* GetMIDIProgramChangeChannel() const = 0;
  virtual IPresetsManager* GetPresets() const = 0;
  virtual const IAudioPluginDataPath* GetDataPath() const = 0;
  virtual Core::TIConstValue<double>* GetSampleRate() const = 0;
  virtual Core::TIConstValue<double>* GetMaxBlockSize() const = 0;
  virtual CAudioPluginFeatures GetFeatures() const = 0;
  // The command the editor runs on each idle tick, or null when none is needed.
  virtual Core::ICommand* GetGUIIdleCommand() const = 0;
  virtual const DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertiesInitFactory() const = 0;
  virtual ICustomPropertyFactory* GetDSPStatePropertyFactory() const = 0;
  virtual IAudioEngineControl* GetAudioEngineControl() const = 0;
  virtual IConnectNotify* GetConnectionNotifier() const = 0;
  virtual ICpuMeter* GetCpuLoad() const = 0;
  virtual IScriptStatus* GetScriptStatus() const = 0;
  virtual ~IPluginGUIConnections() = default;
};

// A record with one field per getter, filled directly by its owner.
class CGUIConnections : public virtual IPluginGUIConnections {
 public:
  CGUIConnections() { SetPluginFormat(nullptr); }

  const DSP::IConstFilterProductInfo* GetFXInfo() const override { return fxInfo; }
  const IPackageInfo* GetPackageInfo() const override { return packageInfo; }
  const DSP::IProcessInfo* GetProcessInfo() const override { return processInfo; }
  const char* GetPluginFormat() const override { return pluginFormat; }
  Core::TIConstValue<int>* GetConnectedAudioInputsCount() const override { return connectedInputs; }
  Core::TIConstValue<int>* GetConnectedAudioOutputsCount() const override { return connectedOutputs; }
  Core::TIConstValue<int>* GetAudioInputBussesCount() const override { return inputBusses; }
  Core::TIConstValue<int>* GetAudioOutputBussesCount() const override { return outputBusses; }
  Connections::Params* GetInputParams() const override { return inputParams; }
  Connections::InputStrings* GetInputStrings() const override { return inputStrings; }
  Connections::InputCurves* GetInputCurves() const override { return inputCurves; }
  Connections::InputSurfaces* GetInputSurfaces() const override { return inputSurfaces; }
  Connections::InputCustomProperties* GetInputCustomProperties() const override {
    return inputCustomProperties;
  }
  Connections::Params* GetOutputParams() const override { return outputParams; }
  Connections::Params* GetPrivateOutputParams() const override { return privateOutputParams; }
  Connections::OutputStrings* GetOutputStrings() const override { return outputStrings; }
  Connections::OutputCurves* GetOutputCurves() const override { return outputCurves; }
  Connections::OutputSurfaces* GetOutputSurfaces() const override { return outputSurfaces; }
  Connections::OutputCustomProperties* GetOutputCustomProperties() const override {
    return outputCustomProperties;
  }
  IAudioPluginModel* GetModel() const override { return model; }
  Serialization::ISerializable* GetSerializer() const override { return serializer; }
  Serialization::IHistoryManager* GetHistory() const override { return history; }
  IMIDIController* GetMIDIController() const override { return midiController; }
  IAudioPluginDefaultSettings* GetDefaultSettings() const override { return defaultSettings; }
  Core::TIValue<bool>* GetUseDefaultMIDIInput() const override { return useDefaultMIDIInput; }
  Core::TIValue<bool>* GetUseDefaultMIDIOutput() const override { return useDefaultMIDIOutput; }
  Core::TIValue<int>* GetMIDIProgramChangeChannel() const override { return midiProgramChangeChannel; }
  IPresetsManager* GetPresets() const override { return presets; }
  const IAudioPluginDataPath* GetDataPath() const override { return dataPath; }
  Core::TIConstValue<double>* GetSampleRate() const override { return sampleRate; }
  Core::TIConstValue<double>* GetMaxBlockSize() const override { return maxBlockSize; }
  CAudioPluginFeatures GetFeatures() const override { return features; }
  Core::ICommand* GetGUIIdleCommand() const override { return guiIdleCommand; }
  const DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertiesInitFactory() const override {
    return customPropertiesInitFactory;
  }
  ICustomPropertyFactory* GetDSPStatePropertyFactory() const override { return dspStatePropertyFactory; }
  IAudioEngineControl* GetAudioEngineControl() const override { return audioEngineControl; }
  IConnectNotify* GetConnectionNotifier() const override { return connectionNotifier; }
  ICpuMeter* GetCpuLoad() const override { return cpuMeter; }
  IScriptStatus* GetScriptStatus() const override { return scriptStatus; }

  // Keeps at most 255 bytes of the name (empty for null).
  void SetPluginFormat(const char* format) {
    const char* text = format != nullptr ? format : "";
    std::size_t length = ::strnlen(text, sizeof(pluginFormat) - 1);
    std::memcpy(pluginFormat, text, length);
    pluginFormat[length] = 0;
  }

  const DSP::IConstFilterProductInfo* fxInfo = nullptr;
  const IPackageInfo* packageInfo = nullptr;
  const DSP::IProcessInfo* processInfo = nullptr;
  char pluginFormat[256];
  Core::TIConstValue<int>* connectedInputs = nullptr;
  Core::TIConstValue<int>* connectedOutputs = nullptr;
  Core::TIConstValue<int>* inputBusses = nullptr;
  Core::TIConstValue<int>* outputBusses = nullptr;
  Connections::Params* inputParams = nullptr;
  Connections::InputStrings* inputStrings = nullptr;
  Connections::InputCurves* inputCurves = nullptr;
  Connections::InputSurfaces* inputSurfaces = nullptr;
  Connections::InputCustomProperties* inputCustomProperties = nullptr;
  Connections::Params* outputParams = nullptr;
  Connections::Params* privateOutputParams = nullptr;
  Connections::OutputStrings* outputStrings = nullptr;
  Connections::OutputCurves* outputCurves = nullptr;
  Connections::OutputSurfaces* outputSurfaces = nullptr;
  Connections::OutputCustomProperties* outputCustomProperties = nullptr;
  IAudioPluginModel* model = nullptr;
  Serialization::ISerializable* serializer = nullptr;
  Serialization::IHistoryManager* history = nullptr;
  IMIDIController* midiController = nullptr;
  IAudioPluginDefaultSettings* defaultSettings = nullptr;
  Core::TIValue<bool>* useDefaultMIDIInput = nullptr;
  Core::TIValue<bool>* useDefaultMIDIOutput = nullptr;
  Core::TIValue<int>* midiProgramChangeChannel = nullptr;
  IPresetsManager* presets = nullptr;
  const IAudioPluginDataPath* dataPath = nullptr;
  Core::TIConstValue<double>* sampleRate = nullptr;
  Core::TIConstValue<double>* maxBlockSize = nullptr;
  CAudioPluginFeatures features;
  Core::ICommand* guiIdleCommand = nullptr;
  const DataModel::Objects::ICustomPropertyInitFactory* customPropertiesInitFactory = nullptr;
  ICustomPropertyFactory* dspStatePropertyFactory = nullptr;
  IAudioEngineControl* audioEngineControl = nullptr;
  IConnectNotify* connectionNotifier = nullptr;
  ICpuMeter* cpuMeter = nullptr;
  IScriptStatus* scriptStatus = nullptr;
};

}  // namespace Omber::Audio::Plugin
