#pragma once
// The stand-in AAX host: opens a plug-in module built on our AAX library
// stand-in, reads its description, creates instances of its effect with a
// controller, transport, automation delegate and MIDI nodes of its own, runs
// blocks through the component's process procedure, and saves and restores
// state chunks.
//
// Threads: everything on the calling thread (the tool's main thread); blocks
// run on that thread too. The plug-in may call the controller and the
// automation delegate from any thread (its message loop posts the changes of
// MIDI-learned parameters): automation requests wait in a bounded queue that
// never blocks nor, once the parameters are known, allocates, and the main
// thread applies them after each block and each host call that changes the
// plug-in, as a host applies them on its main thread; packets wait beside the
// block's ports until a block starts.

#include <Platform/Hosts/Common/PostQueue.h>
#include <Platform/SDK/AAX/AAX_CEffectGUI.h>
#include <Platform/SDK/AAX/AAX_Module.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AAXHost {

// A loaded module and its description.
class CAAXModule {
 public:
  CAAXModule() = default;
  ~CAAXModule();
  CAAXModule(const CAAXModule&) = delete;
  CAAXModule& operator=(const CAAXModule&) = delete;

  // A module file, or a bundle folder "X.aaxplugin" (its Contents/MacOS/X).
  // False with `error` ("<path>: <reason>").
  bool Load(const std::string& path, std::string& error);
  const AAX_SCollectionRecord& Description() const { return *description_; }
  // ACFCanUnloadNow: true when no instance lives.
  bool CanUnloadNow() const;
  const std::string& GetPath() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
  const AAX_SCollectionRecord* description_ = nullptr;
  AAX_ACFShutdownProc shutdown_ = nullptr;
  AAX_ACFCanUnloadNowProc canUnload_ = nullptr;
};

// Names of the numbers a description dump shows.
const char* CategoryName(std::uint32_t bit);
const char* PropertyName(AAX_EProperty property);
const char* FieldKindName(AAX_EFieldKind kind);
std::string DescribeCollection(const AAX_SCollectionRecord& record);

// The component of the effect whose main input and output stem formats carry
// these channel counts (negative: any); -1 when none.
int FindComponent(const AAX_SEffectRecord& effect, int inputs, int outputs);

struct CMidiPacketOut {
  std::int64_t sample = 0;
  AAX_CMidiPacket packet;
};

// The host's musical state for one block.
struct CHostTransportState {
  double tempo = 120.0;
  int numerator = 4;
  int denominator = 4;
  bool playing = true;
  bool looping = false;
  double loopStart = 0.0;
  double loopEnd = 0.0;
  std::int64_t samplePosition = 0;
  double beat = 0.0;
  double measureDownbeat = 0.0;
};

// The custom data type of this system's plug-ins' status report.
inline constexpr AAX_CTypeID kHostStatusReportData = 0x69737374;  // 'isst'

// Automation requests on their way from the plug-in to the host's main
// thread (HostCommon::TPostQueue: any thread posts, never waiting; a full
// queue refuses and counts). A request holds its parameter identifier as a
// pointer to a copy that the queue keeps for its own life: the first post of
// an identifier allocates that copy (Intern makes it ahead of time), later
// ones find it without a lock.
class CAutomationQueue {
 public:
  explicit CAutomationQueue(std::size_t capacity = 1024) : requests_(capacity) {}
  ~CAutomationQueue();
  CAutomationQueue(const CAutomationQueue&) = delete;
  CAutomationQueue& operator=(const CAutomationQueue&) = delete;

  // Any thread.
  bool Post(const char* id, double normalized);
  // Keeps a copy of the identifier, so that posting it never allocates.
  void Intern(const char* id);
  std::uint64_t GetRefused() const { return requests_.GetRefused(); }
  std::uint64_t GetTaken() const { return requests_.GetTaken(); }

  // The taking thread only (see TPostQueue). `id` lives as long as the queue.
  std::size_t GetWaiting() const { return requests_.GetWaiting(); }
  bool Take(const char*& id, double& normalized);

 private:
  struct CId;
  struct CRequest {
    const CId* id;
    double normalized;
  };
  const CId* FindOrAdd(const char* id);

  HostCommon::TPostQueue<CRequest> requests_;
  std::atomic<CId*> ids_{nullptr};
};

// One instance of the effect on one component.
class CAAXInstance : private AAX_IController, private AAX_ITransport, private AAX_IAutomationDelegate {
 public:
  CAAXInstance(const AAX_SEffectRecord& effect, int component, double sampleRate);
  ~CAAXInstance() override;
  CAAXInstance(const CAAXInstance&) = delete;
  CAAXInstance& operator=(const CAAXInstance&) = delete;

  // Creates and initialises the effect parameters (and the editor object);
  // false with `error` when the plug-in refuses.
  bool Create(std::string& error);
  AAX_IEffectParameters& Effect() { return *effect_; }
  int GetInputChannels() const { return inputs_; }
  int GetOutputChannels() const { return outputs_; }
  // Auxiliary output channels after the main ones.
  int GetAuxOutputChannels() const { return auxOutputs_; }
  int GetLatency() const { return latency_.load(std::memory_order_relaxed); }
  bool HasEditorObject() const { return gui_ != nullptr; }
  // The plug-in's editor object, or null.
  AAX_CEffectGUI* EditorObject() const { return gui_.get(); }

  // Parameters.
  struct CParameter {
    std::string id;
    std::string name;
    double normalized = 0.0;
    double defaultNormalized = 0.0;
    std::string text;
    std::int32_t steps = 0;
    std::int32_t type = 0;
  };
  std::vector<CParameter> ListParameters() const;
  // A value in the parameter's own units, given as text (through the
  // plug-in's text conversion); false with `error`.
  bool SetParameterFromText(const std::string& id, const std::string& text, std::string& error);
  bool SetParameterNormalized(const std::string& id, double normalized, std::string& error);
  // The plug-in's conversions between a value text and a normalized value
  // (without setting anything); false with `error` when it refuses.
  bool TextToNormalized(const std::string& id, const std::string& text, double& normalized,
                        std::string& error) const;
  std::string NormalizedToText(const std::string& id, double normalized) const;

  // One block of `frames` samples: `inputs` holds GetInputChannels()
  // channels, `outputs` GetOutputChannels() + GetAuxOutputChannels();
  // `midi` the packets of the block (time stamps into it). Output packets are
  // appended to MidiOutput() with their render position.
  void Process(float* const* inputs, float* const* outputs, int frames,
               const std::vector<AAX_CMidiPacket>& midi, const CHostTransportState& transport,
               std::int64_t renderPosition);
  const std::vector<CMidiPacketOut>& MidiOutput() const { return midiOutput_; }
  // Applies the set-value requests waiting in the queue (main thread): done
  // after each block and each host call that changes the plug-in, and by the
  // host's own main loop while the editor runs.
  void ApplyAutomationRequests();
  // Set-value requests the plug-in posted and the host took (any thread may
  // ask).
  int GetAutomationRequests() const { return static_cast<int>(automation_.GetTaken()); }
  // Set-value requests refused because the queue was full (the plug-in
  // posted more between two blocks than it holds).
  std::uint64_t GetRefusedAutomationRequests() const { return automation_.GetRefused(); }

  // The plug-in's own chunk (the last one): the whole record's bytes.
  bool SaveState(std::vector<char>& bytes, std::string& error);
  // Refuses a record whose size field is not the number of bytes given.
  bool RestoreState(const std::vector<char>& bytes, std::string& error);
  AAX_CTypeID GetStateChunkID() const;
  bool CompareState(const std::vector<char>& bytes) const;

  // The plug-in's status report (custom data 'isst'; the text of
  // Platform/Hosts/Common/ScriptStatus.h), empty when it gives none.
  std::string GetStatusReport() const;

 private:
  // Controller.
  AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override;
  AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override;
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override;
  AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override;
  AAX_Result SetSignalLatency(std::int32_t samples) override;
  AAX_Result GetSignalLatency(std::int32_t* samples) const override;
  // Transport.
  AAX_Result GetCurrentTempo(double* bpm) const override;
  AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const override;
  AAX_Result IsTransportPlaying(bool* playing) const override;
  AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const override;
  AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* start, std::int64_t* end) const override;
  AAX_Result GetCurrentNativeSampleLocation(std::int64_t* location) const override;
  AAX_Result GetBarBeatPosition(std::int32_t* bars, std::int32_t* beats, std::int64_t* displayTicks,
                                std::int64_t location) const override;
  AAX_Result GetCurrentTicksPerBeat(std::uint32_t* ticks) const override;
  AAX_Result GetTimeCodeInfo(std::int32_t* frameRate, std::int32_t* offset) const override;
  // Automation.
  AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override;
  AAX_Result PostCurrentValue(AAX_CParamID id, double normalized) override;
  AAX_Result PostTouchRequest(AAX_CParamID id) override;
  AAX_Result PostReleaseRequest(AAX_CParamID id) override;

  class CMIDINode;

  const AAX_SEffectRecord& effectRecord_;
  const AAX_SComponentRecord& component_;
  double sampleRate_;
  int inputs_ = 0;
  int outputs_ = 0;
  int auxOutputs_ = 0;
  std::atomic<int> latency_{0};
  std::unique_ptr<AAX_CEffectParameters> effect_;
  std::unique_ptr<AAX_CEffectGUI> gui_;
  // The block's data-in ports (main thread); packets posted from any thread
  // wait in `posted_` (under `postedLock_`, held only to copy a packet) until
  // a block starts and finds the lock free.
  std::map<AAX_CFieldIndex, std::vector<unsigned char>> ports_;
  struct CPostedPacket {
    std::vector<unsigned char> bytes;
    bool fresh = false;
  };
  std::mutex postedLock_;
  std::map<AAX_CFieldIndex, CPostedPacket> posted_;
  void TakePostedPackets();
  std::unique_ptr<CMIDINode> midiIn_;
  std::unique_ptr<CMIDINode> midiOut_;
  std::vector<CMidiPacketOut> midiOutput_;
  CAutomationQueue automation_;
  CHostTransportState transport_;
  std::int64_t renderPosition_ = 0;
};

}  // namespace AAXHost
