#pragma once
// The per-instance object of the AAX plug-in: the AAX library creates it
// through the creation procedure of the effect description and deletes it
// when the instance goes away. It owns the plug-in internals (built with the
// format name "AAX" from the plug-in factory, with the filter and the
// editor), the two adapter collections and, through the library's parameter
// manager, the AAX parameters, the algorithm object that the process
// procedure drives, and the plug-in state chunk.
//
// State chunk (one chunk after the library's own, id = the project's AAX
// manufacturer id): bytes 0-3 the size (text length + 59), 20-23 the chunk
// id (the host's), 24-55 the name "Velmora Audio Plugin State" padded with
// zero bytes, from 56 the state's XML text (data object "Preset"), its
// terminating zero and two more zero bytes. GetChunkSize measures the text
// and GetChunk writes exactly that text, refusing a buffer too small for it;
// SetChunk reads no byte past the chunk's size and refuses, changing nothing,
// a chunk shorter than 59 bytes, one whose text does not end with its zero
// at size - 3 (truncated or oversized) and one that does not load.
//
// Threads: construction, EffectInit, Uninitialize, the chunk, curve and
// custom-data calls and destruction on the host's main (non-audio) threads;
// the chunk lock guards only the cached text.

#include <Omber/Audio/Plugin/AudioPluginConfig.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Core/Command.h>
#include <Omber/System/CriticalSection.h>
#include <Platform/SDK/AAX/AAX_CEffectParameters.h>
#include <Plugins/AAX/AAXPluginAlgo.h>
#include <Plugins/AAX/AAXPluginParams.h>

#include <memory>
#include <string>
#include <vector>

namespace OmberExt::AAXPlugin {

// Custom data type through which the editor container finds the editor.
constexpr AAX_CTypeID kAAXCustomDataEditor = 0x69677569;  // 'igui'
// Custom data type through which a host reads the plug-in's status report
// (Omber/Audio/Plugin/PluginStatusReport.h): its text, cut to the buffer.
constexpr AAX_CTypeID kAAXCustomDataStatus = 0x69737374;  // 'isst'
constexpr const char* kAAXStateChunkName = "Velmora Audio Plugin State";
// Bytes of the chunk besides the text: the 56 before it, its zero and 2 more.
constexpr std::uint32_t kAAXStateChunkOverhead = 59;

class CAAXPluginParameters : public AAX_CEffectParameters {
 public:
  // The creation procedure: null when the factory refuses the instance.
  static AAX_CEffectParameters* Create();

  // Builds everything from the plug-in factory. `settings` (kept by the
  // caller) replaces the process-wide settings when given (tests).
  explicit CAAXPluginParameters(Omber::Audio::Plugin::IAudioPluginStaticSettings* settings = nullptr);
  ~CAAXPluginParameters() override;

  AAX_Result Uninitialize() override;
  AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* equal) const override;
  AAX_Result GetCurveData(AAX_CTypeID type, const float* values, std::uint32_t count,
                          float* results) const override;
  // 'igui' with a pointer-sized buffer: the editor (possibly null).
  AAX_Result GetCustomData(AAX_CTypeID type, std::uint32_t size, void* data,
                           std::uint32_t* written) const override;

  // The internals' state-changed event: the host sees one more change.
  void OnAnythingInternalChanged() { AddChange(); }

  Omber::Audio::Plugin::CAudioPluginInternalsBase& Internals() { return *internals_; }
  CAAXPluginParamsAdapter& Inputs() { return inputs_; }
  CAAXPluginConstParamsAdapter& Outputs() { return outputs_; }
  CAAXPluginAlgo& Algorithm() { return *algorithm_; }
  AAX_CTypeID GetStateChunkID() const { return chunkID_; }

 protected:
  AAX_Result EffectInit() override;

 private:
  // The state's XML text; false when it cannot be written.
  bool SerializeState(std::string& text) const;

  std::unique_ptr<Omber::Audio::Plugin::CAudioPluginInternalsBase> internals_;
  CAAXPluginParamsAdapter inputs_;
  CAAXPluginConstParamsAdapter outputs_;
  std::unique_ptr<Omber::Core::TCommand<CAAXPluginParameters>> stateChangedCommand_;
  std::unique_ptr<Omber::Core::TCommand<CAAXPluginAlgo>> timerCommand_;
  std::unique_ptr<CAAXPluginAlgo> algorithm_;
  std::vector<CAAXPluginParameter*> parameters_;
  AAX_CTypeID chunkID_ = 0;
  mutable Omber::System::CCriticalSection chunkLock_;
  mutable std::string cachedText_;
};

}  // namespace OmberExt::AAXPlugin
