#pragma once
// CNativeImpl: the script back-end for DSP scripts delivered as a native
// shared library with the plain exported symbols of NativeDSPScript.h.
//
// Initialize copies the library into a private folder of its own (created
// 0700 in the temporary folder, the copy created exclusively there) and
// loads that copy, so that every instance has its own library variables;
// writes the host values (channel counts, block size, sample rate, paths,
// `host`, `hostPrint`) into the library, runs its `initialize`, resolves its
// callbacks and reads its descriptions into FilterData. The operations then
// call the library's functions directly with records the back-end keeps for
// its whole life. Destruction runs `shutdown` (only after a successful
// load), unloads the copy and removes exactly the file and folder it created.
//
// Threads: RequiresSingleThread answers false; see IDSPScriptImpl. The
// library's callbacks run on the calling thread, `hostPrint` logs there.

#include <Omber/Core/Array.h>
#include <Omber/Core/CharString.h>
#include <Plugins/Filters/DSPScriptImpl.h>

#define QLN_NATIVE_DSP_SCRIPT_TYPES_ONLY
#include <Plugins/Filters/NativeDSPScript.h>

#include <string>

namespace PluginsFilters::QuillonFilter {

class CNativeImpl : public virtual IDSPScriptImpl {
 public:
  using DoubleArray = ::DoubleArray;
  using IntArray = ::IntArray;
  using StringArray = ::StringArray;
  using MidiEvent = ::MidiEvent;
  using MidiQueue = ::MidiQueue;
  using TransportInfo = ::TransportInfo;
  using BlockData = ::BlockData;

  explicit CNativeImpl(FilterData& data);
  ~CNativeImpl() override;
  CNativeImpl(const CNativeImpl&) = delete;
  CNativeImpl& operator=(const CNativeImpl&) = delete;

  // The private copy that was loaded (empty before Initialize made one).
  const char* GetLibraryCopyPath() const { return copyPath_.GetChar(); }

  bool Initialize(const char* path, Omber::Core::IMessageLog* log) override;
  bool RequiresSingleThread() const override { return false; }

  bool HasProcessBlockScript() const override { return processBlock_ != nullptr; }
  bool HasProcessSampleScript() const override { return processSample_ != nullptr; }
  bool HasComputeOutputDataScript() const override { return computeOutputData_ != nullptr; }
  bool HasUpdateInputParamsScript() const override { return updateInputParametersForBlock_ != nullptr; }
  bool HasUpdateInputParamsBlockScript() const override { return updateInputParametersForBlock_ != nullptr; }
  bool HasResetScript() const override { return reset_ != nullptr; }
  bool HasGetTailSizeScript() const override { return getTailSize_ != nullptr; }
  bool HasGetLatencyScript() const override { return getLatency_ != nullptr; }
  bool HasWantMIDIScript() const override { return wantSilence_ != nullptr; }

  int GetInputParamsCount() const override { return Length(inputParameters_); }
  int GetInputStringsCount() const override { return Length(inputStrings_); }
  int GetOutputParamsCount() const override { return Length(outputParameters_); }
  int GetOutputStringsCount() const override { return Length(outputStrings_); }
  bool HasOutputParams() const override { return outputParameters_ != nullptr; }
  bool GetOutputParamValue(int index, double& value) const override;
  bool HasOutputStrings() const override { return outputStrings_ != nullptr; }
  bool GetOutputStringValue(int index, const char*& text) const override;
  bool GetOutputStringMaxLength(int index, int& length) const override;

  bool DoResetState() override;
  bool DoPushInputPropertiesToScript() override;
  bool DoComputeParams() override;
  bool DoCacheInputParamsCount() override;
  bool DoGetTailSize(int& samples) const override;
  bool DoGetLatency(int& samples) const override;
  bool DoWantMIDI(bool& answer) const override;
  bool DoComputeOutputData() override;
  bool DoUpdateInputParamsForBlock() override;
  bool DoProcessBlock(const Omber::Audio::DSP::FilterProcessData& data) override;
  bool DoPrepareProcessSample() override;
  bool DoProcessSample(ProcessSampleData& data) override;
  // The frames without a call through the interface per frame.
  bool DoProcessSamples(ProcessSampleData& data, int count) override;

  // The library's print channel (`hostPrint`): logs the text as an Info
  // message of the back-end `host` when it has a log.
  static void HostPrint(void* host, const char* text);
  // `pushEvent` of both queues: appends a copy and updates the queue's view.
  static void PushEventToMidiQueue(MidiQueue* queue, const MidiEvent* event);
  static void FillTransportInfoStruct(TransportInfo& record,
                                      const Omber::Audio::DSP::ITransportInfo& transport);

 private:
  // A queue as the library sees it, followed by the plug-in's storage.
  struct HostMidiQueue : MidiQueue {
    HostMidiQueue();
    void Push(const MidiEvent& event);
    void SetCount(int count);
    // Empties the queue; nothing to do when it is empty and the library left
    // its view of it (pointer and length) as the plug-in set it.
    void Clear();
    void Sync();
    Omber::Core::Array<MidiEvent> storage;
  };

  template <class T>
  static int Length(const T* view) {
    return view ? static_cast<int>(view->length) : 0;
  }
  template <class T>
  T* Symbol(const char* name) const;
  bool Load(const char* path);
  void WriteHostValues();
  void BindAudioCallback();
  void BindCallbacks();
  void ReadTexts();
  void BindViews();
  void FillBeginEndValues(const Omber::Audio::DSP::FilterProcessData& data);

  FilterData& data_;
  Omber::Core::IMessageLog* log_ = nullptr;

  DoubleArray* inputParameters_ = nullptr;
  StringArray* inputStrings_ = nullptr;
  DoubleArray* outputParameters_ = nullptr;
  StringArray* outputStrings_ = nullptr;
  IntArray* outputStringsMaxLengths_ = nullptr;

  Omber::Core::Array<Omber::Core::CCharString> inputStringBuffers_;
  Omber::Core::Array<double> sampleFrame_;
  Omber::Core::Array<double*> channelTable_;
  Omber::Core::Array<Omber::Core::Array<double>> channelBuffers_;
  Omber::Core::Array<double> beginValues_;
  Omber::Core::Array<double> endValues_;
  HostMidiQueue inputQueue_;
  HostMidiQueue outputQueue_;
  // Kept for the library's life, so that a pointer a script keeps never
  // dangles.
  BlockData block_{};
  TransportInfo blockTransport_{};
  TransportInfo updateTransport_{};

  void (*processSample_)(double*) = nullptr;
  void (*processBlock_)(BlockData*) = nullptr;
  void (*computeOutputData_)() = nullptr;
  void (*updateInputParameters_)() = nullptr;
  void (*updateInputParametersForBlock_)(const TransportInfo*) = nullptr;
  void (*reset_)() = nullptr;
  std::int32_t (*getTailSize_)() = nullptr;
  std::int32_t (*getLatency_)() = nullptr;
  bool (*wantSilence_)() = nullptr;
  void (*shutdown_)() = nullptr;

  // The private folder and the copy in it; each is removed only when this
  // back-end created it.
  Omber::Core::CCharString folderPath_;
  Omber::Core::CCharString copyPath_;
  // The user's script file, which messages name in place of the private copy.
  std::string shownPath_;
  void* module_ = nullptr;
};

}  // namespace PluginsFilters::QuillonFilter
