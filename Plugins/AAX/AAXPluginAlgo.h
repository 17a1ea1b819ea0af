#pragma once
// The AAX plug-in's algorithm: the process procedure that every component
// names, the context record the host fills for each instance, and the
// per-instance algorithm object that turns the host's buffers, MIDI nodes
// and transport into one block of the plug-in internals and hands output
// parameters, output MIDI and latency back.
//
// Blocks longer than the maximum block size the internals are initialised
// with (1024 samples) are processed as consecutive slices of at most that
// many samples, each a complete block for the internals, so that nothing is
// ever written past a buffer the filter sized for 1024 samples; MIDI events
// go to the slice their time stamp falls in.
//
// Threads: SetupMainIO and Initialize on the host's main thread (from
// EffectInit); Process on the host's audio thread; UpdateOutputParamsFromTimer
// on the internals' timer thread while no block runs. Process allocates
// nothing: streams and the MIDI list are reserved at construction.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/MIDI/MIDITarget.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Platform/SDK/AAX/AAX.h>
#include <Plugins/AAX/AAXPluginParams.h>

#include <memory>
#include <vector>

namespace OmberExt::AAXPlugin {

class CAAXPluginAlgo;

// One pointer-sized field per component field index, in this order.
struct AAXPlugin_Context {
  const float* bypass;                   // 0: master bypass packet (not read)
  CAAXPluginAlgo* const* algorithm;      // 1: packet holding the algorithm's address
  float* const* inputs;                  // 2: input channels (side chain among them)
  float* const* outputs;                 // 3: output channels (main, then auxiliary stems)
  const std::int32_t* bufferLength;      // 4: samples in the block
  AAX_IMIDINode* midiInput;              // 5
  AAX_IMIDINode* midiOutput;             // 6
  const std::int32_t* sideChainChannel;  // 7: index of the side chain in `inputs`
};
static_assert(sizeof(AAXPlugin_Context) == 8 * sizeof(void*));

enum : AAX_CFieldIndex {
  kAAXFieldBypass = 0,
  kAAXFieldAlgorithm = 1,
  kAAXFieldAudioIn = 2,
  kAAXFieldAudioOut = 3,
  kAAXFieldBufferLength = 4,
  kAAXFieldMIDIIn = 5,
  kAAXFieldMIDIOut = 6,
  kAAXFieldSideChain = 7,
};

// The process procedure: runs every context whose algorithm is known.
void AAXPlugin_AlgorithmProcessFunction(void* const instancesBegin[], const void* instancesEnd);

// MIDI output through one node; time stamps are moved by the slice offset.
class CAAXMIDITarget : public virtual Omber::Audio::MIDI::IMIDITarget {
 public:
  explicit CAAXMIDITarget(AAX_IMIDINode* node, int sampleOffset = 0) : node_(node), offset_(sampleOffset) {}
  bool WriteEvent(const Omber::Audio::MIDI::IConstMIDIEvent& event) override;
  bool WriteEvents(
      const Omber::Containers::IConstVector<Omber::Audio::MIDI::IConstMIDIEvent>& events) override;

 private:
  AAX_IMIDINode* node_;
  int offset_;
};

class CAAXPluginAlgo {
 public:
  static constexpr int kMaxBlockSize = 1024;
  static constexpr int kMaxMIDIEvents = 2048;

  CAAXPluginAlgo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals, CAAXPluginParamsAdapter& inputs,
                 CAAXPluginConstParamsAdapter& outputs);
  CAAXPluginAlgo(const CAAXPluginAlgo&) = delete;
  CAAXPluginAlgo& operator=(const CAAXPluginAlgo&) = delete;

  void SetupMainIO(int inputChannels, int outputChannels);
  void Initialize(double sampleRate, AAX_IController* controller, AAX_ITransport* transport);
  void Process(const AAXPlugin_Context& context);
  void UpdateOutputParamsFromTimer();

  // The processor configuration that matches the host's main channel
  // counts, -1 for none.
  int _GetFilterIOConfigIndex() const;
  int GetOutputChannelCount() const { return outputChannels_; }
  bool HasSideChain() const { return sideChain_; }
  int GetLastReportedLatency() const { return latency_; }

 private:
  void ProcessSlice(const AAXPlugin_Context& context, const AAX_CMidiStream* midi, int offset, int count,
                    bool last);
  void _ProcessInputMIDIEvents(const AAX_CMidiStream* midi, int offset, int count, bool last);
  void _ProcessBypass(const AAXPlugin_Context& context, int offset, int count);
  void _UpdateOutputValuesWhenElapsed(AAX_IMIDINode* midiOutput);
  void _UpdateOutputValues(AAX_IMIDINode* midiOutput, bool automation);
  void _UpdateLatency();

  Omber::Audio::Plugin::CAudioPluginInternalsBase& internals_;
  CAAXPluginParamsAdapter& inputs_;
  CAAXPluginConstParamsAdapter& outputs_;
  int hostInputs_ = 0;
  int hostOutputs_ = 0;
  int outputChannels_ = 0;
  bool sideChain_ = false;
  int inputStreamsCount_ = 0;
  int outputStreamsCount_ = 0;
  std::unique_ptr<Omber::Audio::DSP::CAudioStream[]> inputStreams_;
  std::unique_ptr<Omber::Audio::DSP::CAudioStream[]> outputStreams_;
  float zero_ = 0.0f;
  float scratch_ = 0.0f;
  double sampleRate_ = 0.0;
  Omber::Audio::MIDI::CMIDIEvent inputEvent_;
  Omber::Audio::MIDI::CMIDIEvent outputEvent_;
  std::vector<Omber::Audio::MIDI::CMIDIEvent> midiEvents_;
  class CEvents : public Omber::Containers::IConstVector<Omber::Audio::MIDI::IConstMIDIEvent> {
   public:
    explicit CEvents(const std::vector<Omber::Audio::MIDI::CMIDIEvent>& events) : events_(events) {}
    int GetCount() const override { return static_cast<int>(events_.size()); }
    const Omber::Audio::MIDI::IConstMIDIEvent& Item(int index) const override {
      return events_[static_cast<size_t>(index)];
    }

   private:
    const std::vector<Omber::Audio::MIDI::CMIDIEvent>& events_;
  } midiInput_{midiEvents_};
  AAX_IController* controller_ = nullptr;
  AAX_ITransport* transport_ = nullptr;
  int latency_ = 0;
};

}  // namespace OmberExt::AAXPlugin
