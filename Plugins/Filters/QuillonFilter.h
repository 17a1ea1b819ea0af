#pragma once
// CQuillonFilter: the DSP filter that runs one script (an AngelScript source
// or a native library, see IDSPScriptImpl) on the host's audio, MIDI and
// transport, and publishes the script's parameters and strings.
//
// Published inputs: "Reload", "Enable Meters", "Reserved 2".."Reserved 6"
// and "Param 0".."Param 47" (percent parameters into which the script's
// input parameters are mapped), or, with custom parameters, the script's own
// declarations; with custom parameters and hidden unused ones, exactly the
// script's parameters. Input string 0 is "Script File", 1 to 16 the script's
// input strings. Published outputs: 32 output parameters (or the script's),
// private outputs (status, counts, ranges, meter levels, source type) and
// output strings (status message, script information, parameter texts and
// the script's output strings).
//
// Script loading runs on the filter's script thread. The construction-time
// load (custom parameters) and the first load asked for by input properties
// from outside a block are waited for; every other load runs while blocks
// keep coming, and until it has finished blocks pass audio and MIDI through.
// A load asked for inside a block is started once that block is done. A
// script path that comes from input properties is loaded only when it lies
// in the factory or the user scripts folder.
//
// Block processing: with a back-end that requires a single thread (the
// AngelScript one) everything one block asks of the script (input pushes,
// transport update, processing and the answers to latency, tail and silence)
// runs in one hand-off to the script thread while the audio thread waits;
// a native script runs on the calling thread. A failing script call
// disables the script until the next load: "Error: processing script failed"
// is logged once, and blocks pass audio through.
//
// Logging: the script log (CScriptLog) is lock-free for every thread; a
// writer thread writes it to "dsplog-<n>.txt" in the "Logs" folder of the
// user folder, a file each filter creates for itself and deletes at the end.
//
// Threads: the IFilter contract; the filter has no lock of its own and
// relies on the plug-in internals serialising its calls. GetTailSize,
// GetLatency and WantSilence may come from any such serialised caller.
// Real-time safety: blocks allocate nothing (an output string that outgrows
// its reservation allocates once and logs a warning); construction, copies,
// loads and initialisation allocate.

#include <Omber/Audio/DSP/BaseCoreDSPFilter.h>
#include <Omber/Audio/DSP/FilterProperties.h>
#include <Omber/Audio/DSP/ParamsValues.h>
#include <Omber/Audio/DSP/PeakMeter.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Containers/Collection.h>
#include <Omber/Containers/DirtyFlagList.h>
#include <Omber/Core/Array.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/DynamicVector.h>
#include <Omber/System/FileConfinement.h>
#include <Plugins/Filters/DSPScriptImpl.h>
#include <Plugins/Filters/FilterData.h>
#include <Plugins/Filters/ScriptLog.h>
#include <Plugins/Filters/ScriptThread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace PluginsFilters {

class CQuillonFilter : public Omber::Audio::DSP::CBaseCoreDSPFilter {
 public:
  using FilterData = QuillonFilter::FilterData;
  using TransportCache = QuillonFilter::TransportCache;
  using ProcessSampleData = QuillonFilter::ProcessSampleData;
  using Create = QuillonFilter::Create;
  using IDSPScriptImpl = QuillonFilter::IDSPScriptImpl;

  // Published layout constants.
  static constexpr int kFixedInputParamsCount = 7;
  static constexpr int kInputStringsCount = 17;
  static constexpr int kScriptStringsCount = 16;
  static constexpr int kDefaultScriptInputParams = 48;
  static constexpr int kDefaultScriptOutputParams = 32;

  // Builds the filter from the record; `meterInputChannels` and
  // `meterOutputChannels` size the published level outputs. With custom
  // parameters the script is loaded before the constructor returns.
  CQuillonFilter(const Create& create, int meterInputChannels, int meterOutputChannels);
  // A copy with its own script thread and log; it loads its script when its
  // first input properties arrive.
  CQuillonFilter(const CQuillonFilter& other);
  ~CQuillonFilter() override;
  CQuillonFilter& operator=(const CQuillonFilter&) = delete;

  Omber::Audio::DSP::IFilter* Clone() const override;
  // "Velmora Audio", "Velmora's Quillon", "2.0", shared by every filter.
  const Omber::Audio::DSP::IConstFilterProductInfo& GetFXInfo() const override;
  void SetInputProperties(const Omber::Audio::DSP::IConstFilterProperties& properties) override;

  // The Create record's process information, else nine configurations
  // (1/1 .. 8/8 and 1/2), stereo by default.
  const Omber::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
  int GetTailSize() const override;
  int GetLatency() const override;
  void _OnInit(const Omber::Audio::DSP::FilterInitData& init) override;
  void _OnResetState() override;
  void ProcessImpl(const Omber::Audio::DSP::FilterProcessData& data) override;
  bool WantSilence() const override;

  void ComputeOutputData() override;
  void CopyOutputData() override;
  const Values<double>& GetOutputParamsValues() const override { return outputValues_; }
  const Values<double>& GetPrivateOutputParamsValues() const override { return privateValues_; }
  const Values<const char*>& GetOutputStringsValues() const override { return outputStringValues_; }
  Omber::Containers::IVector<Omber::Core::IDirty>& GetOutputStringsDirtyStates() override {
    return outputStringsDirty_;
  }
  const Values<const Omber::Math::IFunction&>& GetOutputCurvesValues() const override;
  Omber::Containers::IVector<Omber::Core::IDirty>& GetOutputCurvesDirtyStates() override {
    return outputCurvesDirty_;
  }

  // The script the given input properties name: input string 0 ("" when
  // absent). The player names its project's script instead.
  virtual const char* GetScriptFilePath(const Omber::Audio::DSP::IConstFilterProperties& properties);

  // Loads the script at `path` (waiting) after an initialisation at
  // 44100 Hz with blocks of 64; with `takeCounts` the published parameter
  // counts become the script's.
  void InitScriptAndIOParamsCount(const char* path, bool takeCounts);
  // Starts loading the script at `path` on the script thread; with `wait`
  // returns once it is loaded. Not on the audio thread.
  void LaunchScriptLoad(const char* path, bool wait);
  // The script's declarations into the published infos.
  void UpdateIOParamsFromScript();
  void InitClass();
  void InitFileSystem();
  // Destroys the back-end on the script thread (its `shutdown` runs there).
  void CleanupScriptEngine();
  // Pushes every input value and string into a script that has not had them
  // since its load; true when the script has its inputs.
  bool DoInitScriptParamsIfRequired();

  // The limit of every call into an AngelScript script after its load, for
  // the scripts loaded from now on (zero: none).
  void SetScriptTimeBudget(std::chrono::nanoseconds budget) {
    timeBudget_ = budget;
    customTimeBudget_ = true;
  }

  // What the filter shares with its back-end (counts and declarations of the
  // loaded script). Read it only while no load is pending.
  const FilterData& GetFilterData() const { return data_; }
  bool IsLoadPending() const { return loadPending_.load(std::memory_order_acquire); }
  bool IsScriptEnabled() const { return scriptEnabled_.load(std::memory_order_acquire); }
  // Blocks until the script thread has nothing left to do.
  void WaitForScriptThread() { scriptThread_.Wait(); }
  // The script log and its file.
  QuillonFilter::CScriptLog& GetLog() { return log_; }
  const char* GetLogFilePath() const { return logFilePath_.GetChar(); }
  int GetFirstScriptOutputStringIndex() const { return firstScriptOutputStringIndex_; }

 protected:
  // The loader; runs on the script thread with the load already marked
  // pending.
  virtual void _DoLoadScript();
  // Opens a script path from input properties when it may be loaded: a plain
  // file (no FIFO, no device, no hard link to a file elsewhere) inside the
  // factory or the user scripts folder. The load reads this descriptor; when
  // it is not open, `why` says why.
  Omber::System::CFileDescriptor OpenAllowedScript(const char* expandedPath, std::string& why) const;

  // Folders, with a separator at the end.
  const Omber::Core::CCharString& GetFactoryScriptsPath() const { return factoryScriptsPath_; }
  const Omber::Core::CCharString& GetUserScriptsPath() const { return userScriptsPath_; }

 private:
  class COutputStrings : public Omber::Containers::IValueVector<const char*> {
   public:
    int GetCount() const override { return strings_.GetCount(); }
    const char* GetValue(int index) const override { return strings_[index].GetChar(); }
    void SetValue(int index, const char* value) override { strings_[index].Copy(value); }
    void SetCount(int count) override { strings_.SetCount(count, false); }
    Omber::Core::CCharString& Item(int index) { return strings_[index]; }

   private:
    Omber::Core::TDynamicVector<Omber::Core::CCharString, Omber::Core::CStepGrowthStrategy,
                                Omber::Core::TEqualOperatorCopier>
        strings_;
  };
  // Lists of the flags set since the instance last took them: its copy of
  // the outputs visits only the changed ones.
  using DirtyStates = Omber::Containers::CDirtyFlagList;

  // Calls into the back-end by the calling rule: on the script thread (the
  // caller waits) when the back-end requires a single thread, else here.
  template <class F>
  void RunScriptCall(F&& call);
  bool UsesScriptThread() const;

  void BuildInfos();
  void BuildPrivateOutputInfos();
  void BuildOutputStringInfos();
  void SetUpLogFile();
  void RequestLoad(const char* path, bool wait);
  void StartLoad(const char* path, bool wait, bool checkPath);
  void StartDeferredLoad();
  // A script path that input properties name while the filter runs another (GetScriptFilePath
  // overridden): kept here, said on the script thread once the block is done.
  void NoteUnusedScriptPath(const char* named, const char* running);
  void StartDeferredNote();
  void DoSayUnusedScriptPath();
  void DoUpdateIOInfoCountFromScript();
  void DoCleanupScriptEngine();
  void MapToInternals(const Omber::Containers::IConstValueVector<double>& values, int table);
  void PushInputs();
  void AndEnabled(bool result) {
    if (!result) scriptEnabled_.store(false, std::memory_order_release);
  }

  // The block, on the script thread or here.
  void DoBlock(const Omber::Audio::DSP::FilterProcessData& data);
  void DoProcessImpl(const Omber::Audio::DSP::FilterProcessData& data);
  void DoProcessEachSample(const Omber::Containers::IVector<Omber::Audio::DSP::IAudioStream>& inputs,
                           Omber::Containers::IVector<Omber::Audio::DSP::IAudioStream>& outputs,
                           int samplesCount, int derivativeOrders);
  void PassThrough(const Omber::Audio::DSP::FilterProcessData& data, bool zeroExtra);
  // Tail, latency and silence asked of the script, answered from the
  // block's hand-off when the script thread ran it.
  int AskTailSize();
  int AskLatency();
  bool AskWantSilence();
  void DoComputeOutputData();
  int DerivativeOrders(const Omber::Audio::DSP::FilterProcessData& data) const;

  void DoFlushLog() { log_.Flush(); }

  QuillonFilter::CScriptThread scriptThread_;
  std::atomic<bool> loadPending_{false};
  bool paramsPushed_ = false;
  Omber::Core::TCommand<CQuillonFilter> loadCommand_{this, &CQuillonFilter::_DoLoadScript};
  // The log a script engine back-end was loaded with (it passes everything on
  // to log_, keeping the load's messages): it outlives the back-end.
  std::unique_ptr<Omber::Core::IMessageLog> loadLog_;
  std::unique_ptr<IDSPScriptImpl> backEnd_;
  // The back-end runs on the calling thread (native); set by the loader.
  std::atomic<bool> directCalls_{false};
  FilterData data_;
  int meterInputChannels_ = 0;
  int meterOutputChannels_ = 0;
  int firstInputLevelIndex_ = 0;
  int firstOutputLevelIndex_ = 0;
  int inStringsCountIndex_ = 0;
  int outStringsCountIndex_ = 0;
  int sourceTypeIndex_ = 0;
  int privateOutputsCount_ = 0;
  int firstScriptOutputStringIndex_ = -1;
  std::unique_ptr<Omber::Audio::DSP::Filters::CPeakMeter> inputMeter_;
  std::unique_ptr<Omber::Audio::DSP::Filters::CPeakMeter> outputMeter_;
  bool metersEnabled_ = true;
  Omber::Core::Array<double> changeValues_[3];
  Omber::Core::Array<double> rawValues_;
  bool reloadState_ = false;
  QuillonFilter::CScriptLog log_;
  std::atomic<bool> scriptEnabled_{false};
  Omber::Core::CCharString logFilePath_;
  Omber::Core::CCharString factoryScriptsPath_;
  Omber::Core::CCharString userScriptsPath_;
  Omber::Core::CCharString pendingScriptPath_;
  Omber::Core::CCharString currentScriptPath_;
  Omber::Core::CCharString docFilePath_;
  Omber::Core::CCharString guiFilePath_;
  // The path last asked for by input properties, kept across
  // initialisations so that a changed initialisation reloads it.
  Omber::Core::CCharString requestedScriptPath_;
  bool requestedCheck_ = false;
  // The load in flight checks that its path lies in the script folders.
  bool checkPath_ = false;
  Omber::Audio::DSP::CParamsValues outputValues_;
  // Change-tracking: the internals copy only the values that changed.
  Omber::Audio::DSP::CChangeTrackingParamsValues privateValues_;
  COutputStrings outputStringValues_;
  DirtyStates outputStringsDirty_;
  DirtyStates outputCurvesDirty_;
  bool syncFirstLoad_ = true;
  Omber::Core::CCharString manufacturerName_;
  Omber::Core::CCharString productName_;
  bool enableMeters_ = true;
  std::unique_ptr<Omber::Audio::DSP::CProcessInfo> processInfo_;
  std::chrono::nanoseconds timeBudget_{0};
  bool customTimeBudget_ = false;

  // Set when a load starts; consumed by the compute step and the copy.
  bool outputInfosChanged_ = false;
  bool outputStringInfosChanged_ = false;
  // Capacities the loaded script asks for its output strings, applied by
  // the next CopyOutputData.
  int scriptStringCapacities_[kScriptStringsCount] = {};

  // Block state.
  const Omber::Audio::DSP::ITransportInfo* hostTransport_ = nullptr;
  bool transportChanged_ = false;
  bool deferredLoad_ = false;
  // The script path named by the input properties and not used (NoteUnusedScriptPath): written by
  // the caller only while no note is in flight, read by the script thread, which clears the flag.
  Omber::Core::CCharString unusedScriptPath_;
  Omber::Core::CCharString runningScriptPath_;
  bool deferredNote_ = false;
  std::atomic<bool> noteInFlight_{false};
  // The last path said, so that each is said once (script thread only).
  std::string unusedScriptSaid_;
  Omber::Core::TCommand<CQuillonFilter> noteCommand_{this, &CQuillonFilter::DoSayUnusedScriptPath};
  Omber::Core::CCharString deferredPath_;
  // Answers of the script gathered at the end of the block's hand-off.
  bool answersValid_ = false;
  // The script defines a callback behind one of the answers: they are asked
  // again after every block.
  bool answersVary_ = true;
  int cachedTail_ = 0;
  int cachedLatency_ = 0;
  bool cachedWantSilence_ = false;
  Omber::Core::TDynamicVector<const float*> inputPointers_;
  Omber::Core::TDynamicVector<float*> outputPointers_;
  Omber::Core::TDynamicVector<int> inputSteps_;
  Omber::Core::TDynamicVector<int> outputSteps_;
  Omber::Core::TDynamicVector<int> inputPositions_;
  Omber::Core::TDynamicVector<int> outputPositions_;
  // Whether the calling thread is inside ProcessImpl. Written twice a block
  // by that thread, so on a cache line of its own: the block state above,
  // which the script thread reads during the hand-off, stays where it is.
  alignas(64) bool inBlock_ = false;
};

}  // namespace PluginsFilters
