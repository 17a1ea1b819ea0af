#pragma once
// The impulse-response capture of a hosted plug-in slot: the response of a
// clone of the slot's plug-in (a second instance with the same state) to a
// unit impulse, rendered offline and written as a 32-bit float WAV file
// "IRCapture<n>.wav" in the user's documents folder. The slot's own plug-in
// is never processed or changed.
//
// Files are never overwritten: the capture takes the first free name from
// the process-wide counter on and creates it exclusively. The rendering runs
// under the crash journal (operation "impulse capture"), so a plug-in that
// brings the process down while rendering is quarantined.
//
// Threads: everything runs synchronously on the calling (GUI) thread; the
// clone is a separate instance, so the slot's plug-in keeps running.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Audio/DSP/AudioInit.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/DataModel/DataModelTypeInfo.h>

#include <string>

namespace Omber::Runtime {
class INamedObjectsFactory;
}

namespace Omber::Audio::PluginHost {

class CCapturePluginAsImpulseAction : public AppEngine::CBaseCustomAction {
 public:
  CCapturePluginAsImpulseAction() = default;
  CCapturePluginAsImpulseAction(std::string pluginPropertyId, std::string sampleRateParamId,
                                std::string maxBlockSizeParamId);

  // One capture; writes nothing when the slot holds no plug-in, the clone
  // cannot be built, or the sample rate is 0 or less.
  void Execute() override;
  // True when the slot property and the sample-rate parameter were found.
  bool Connect(const AppEngine::IAppModelConnect& model) override;
  void Disconnect() override;

  // The sample rate, then maximum block size, connected inputs and outputs,
  // input and output busses from their parameters (truncated) when found,
  // else 0, -1, -1, 0, 0.
  DSP::AudioInitData GetAudioInit() const;
  // The path of the last file written, empty when none.
  const std::string& GetLastCapturePath() const { return lastPath_; }

 private:
  std::string pluginPropertyId_;
  std::string sampleRateParamId_ = "dsp.sample_rate";
  std::string maxBlockSizeParamId_ = "dsp.max_block_size";

  DataModel::IConstCaptureCustomProperty* slot_ = nullptr;
  DataModel::IConstCaptureParam* sampleRate_ = nullptr;
  DataModel::IConstCaptureParam* maxBlockSize_ = nullptr;
  DataModel::IConstCaptureParam* inputsCount_ = nullptr;
  DataModel::IConstCaptureParam* outputsCount_ = nullptr;
  DataModel::IConstCaptureParam* inputBussesCount_ = nullptr;
  DataModel::IConstCaptureParam* outputBussesCount_ = nullptr;
  Runtime::INamedObjectsFactory* global_ = nullptr;
  std::string lastPath_;
};

// Renders the processor's response to a unit impulse at `sampleRate` in
// blocks of `blockSize` samples (4096 when 0 or less) and writes it to
// `path`: about one second of silence first, then the impulse block and the
// tail until about one second stays below 1e-10, at most the latency plus
// 30 seconds; trimmed after its last sound, mono when every output carries
// the same signal. True when the file was written; nothing is written for a
// sample rate of 0 or less.
bool GenerateImpulse(Plugin::IAudioProcessor& processor, double sampleRate, int blockSize, const char* path);

class CCapturePluginAsImpulseActionFactory : public AppEngine::CBaseCustomActionFactory {
 public:
  // Reads "plugin_property_id", "sample_rate_param_id" and
  // "max_block_size_param_id" (the last two default to "dsp.sample_rate"
  // and "dsp.max_block_size").
  AppEngine::ICustomAction* BuildCustomAction(
      const Containers::IConstNamedAttributes& attributes) const override;
};

}  // namespace Omber::Audio::PluginHost
