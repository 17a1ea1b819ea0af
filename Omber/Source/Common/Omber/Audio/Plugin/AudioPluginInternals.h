#pragma once
// The plug-in internals: the format-independent core of one plug-in instance.
// A format glue (or the test host driver) builds one from a plug-in data
// record; the internals own the filter and the editor object, publish the
// filter's inputs and outputs to the editor side (host-side parameters given
// to MakeConnections, capture object factories for strings, curves, surfaces
// and custom properties), hand the editor and the plug-in model one
// connections record, and run the per-block sequence with its locks, the
// instance's timers on the shared message-loop thread, output data pacing
// and CPU-load measuring.
//
// Life cycle: constructed -> MakeConnections -> Initialize (repeatable) ->
// blocks -> Disconnect -> destroyed, all but the blocks on the host's main
// thread. The host never calls a block concurrently with Initialize,
// UnInitialize, Disconnect or the destructor.
//
// One block, as every glue runs it on the audio thread: EnterProcessCall;
// (MIDI events) HandleInputMIDIEvent; HandleInputMIDIEndCapture; the bypass
// manager's Bypass; FillInputPropertiesVariations; LockFilterState, the
// bypass manager's ProcessFilter (or ProcessFilterTail for a silent block),
// UnLockFilterState; ElapseSamples; RollVariations when variations were
// given; the glue's output update when GetOutputDataSync says it is due
// (ComputeOutputData under the filter-state lock, output parameters to the
// host, CopyOutputData without waiting); a retry of a pending copy;
// ExitProcessCall.
//
// Locks, in the only order in which they nest (a blocking Lock of a lower
// rank while holding a higher one fails a test build):
//   process (a block, Initialize, UnInitialize, the timers' work on the
//   filter) -> preset -> input (writers of input objects; the audio thread
//   only tries it) -> filter-state (only when the filter has a persistent
//   state) -> output-data (output object factories; the audio thread and the
//   timer only try it). Inside the output copy, which holds the output-data
//   lock, the filter-state lock is only tried.
//
// Audio thread: the block's calls allocate, free and block on nothing; what
// other threads must see of a block (output value notifications, private
// output parameters, gestures ended by MIDI hold times, the last received
// controller message) is handed to the shared message-loop thread through
// lock-free flags and delivered there every 20 ms.

#include <Omber/Audio/DSP/AudioInit.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterBypassManager.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/DSP/OutputDataSync.h>
#include <Omber/Audio/DSP/ParamsValues.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/Plugin/AtomicSnapshot.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioPluginConfig.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/AudioPluginModel.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/Plugin/MTCaptureObjectFactory.h>
#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Audio/Plugin/RankedLock.h>
#include <Omber/Containers/Collection.h>
#include <Omber/Containers/DirtyFlagList.h>
#include <Omber/Containers/Folder.h>
#include <Omber/Containers/VectorMux.h>
#include <Omber/Core/SingletonInstance.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/Serialization/IncrementalHistoryManager.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/PreciseCPUWatch.h>
#include <Omber/System/RootFilePathList.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Omber::Audio::Plugin {

class CAudioPluginInternalsBase;
class CSharedMessageLoop;

// One ".preset" file of a preset list: its absolute path, its name (the file
// name without extension) and its global index; loading goes through the
// instance it is connected to.
class CXMLPresetFile : public virtual IPreset {
 public:
  const char* GetPresetName() const override { return name_.GetChar(); }
  void UsePreset() override { UsePreset(nullptr); }
  void UsePreset(const char* context);
  void Connect(CAudioPluginInternalsBase* internals) { internals_ = internals; }
  void SetFile(int index, const char* path);
  const char* GetFilePath() const { return path_.GetChar(); }
  int GetIndex() const { return index_; }

 private:
  System::CFilePath path_;
  Core::CCharString name_;
  int index_ = -1;
  CAudioPluginInternalsBase* internals_ = nullptr;
};
class IGlobalModel;

// Lock ranks of one instance (see the top of this file).
enum ELockRank : int {
  kProcessLockRank = 10,
  kPresetLockRank = 20,
  kInputLockRank = 30,
  kFilterStateLockRank = 40,
  kOutputDataLockRank = 50,
};

// Finishes a freshly built input custom property value with the instance's
// current audio set-up and the global model's preferences.
class CAudioPluginCustomPropertyInit : public virtual DataModel::Objects::ICustomPropertyInit {
 public:
  explicit CAudioPluginCustomPropertyInit(const CAudioPluginInternalsBase& internals)
      : internals_(internals) {}
  void ConnectTo(const DataModel::Objects::IConstCustomPropertyInfo& info) override { info_ = &info; }
  void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

 private:
  const CAudioPluginInternalsBase& internals_;
  const DataModel::Objects::IConstCustomPropertyInfo* info_ = nullptr;
};

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IPresetsManager,
                                  public virtual ICustomPropertyFactory,
                                  public virtual IConnectNotify,
                                  public virtual ICpuMeter,
                                  public virtual IScriptStatus {
 public:
  using IStaticSettings = IAudioPluginStaticSettings;
  using HostParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using HostParams = Containers::IVector<HostParam>;
  using ParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;

  class CAudioCustomPropInitFactory : public virtual DataModel::Objects::ICustomPropertyInitFactory {
   public:
    explicit CAudioCustomPropInitFactory(const CAudioPluginInternalsBase& internals)
        : internals_(internals) {}
    DataModel::Objects::ICustomPropertyInit* BuildPropertyInit() const override {
      return new CAudioPluginCustomPropertyInit(internals_);
    }

   private:
    const CAudioPluginInternalsBase& internals_;
  };

  // Host's main thread. Takes ownership of the data's filter and editor.
  CAudioPluginInternalsBase(const CAudioPluginData& data, IStaticSettings& settings, const char* format);
  ~CAudioPluginInternalsBase() override;
  CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
  CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;

  // Connection (host's main thread) -------------------------------------
  // The host-side parameters (one per published input info, the bypass
  // first, and one per output info), not owned; the commands are optional:
  // the non-parameter change command follows every input object change, the
  // output-data update command pushes the output parameters to the host
  // (and lets output data flow from the timer while the host is stopped).
  void MakeConnections(HostParams& inputs, HostParams& outputs, Core::ICommand* nonParameterChange,
                       Core::ICommand* outputDataUpdate);
  // Change reports of the host's input parameters. A format glue whose input
  // parameters report every change of their value, on every path that writes
  // one, through NoteHostInputChanged declares so once after MakeConnections
  // and before processing starts: a block then compares only the reported
  // parameters with the values it last sent (same values, same events), so
  // that its cost does not grow with the number of parameters. Without the
  // declaration, and for blocks given value pointers, every block compares
  // all of them. A report that comes while a block reads the values is taken
  // by that block or the next.
  // SetHostInputsReportChanges: host's main thread, not during a block.
  void SetHostInputsReportChanges(bool on);
  bool DoHostInputsReportChanges() const { return hostInputsReportChanges_.load(std::memory_order_acquire); }
  // Any thread, real-time safe (one atomic operation), after the parameter
  // stored its new value; `index` is the host parameter's (0: the bypass).
  void NoteHostInputChanged(int index) {
    if (index < 0 || index >= hostInputChangeWords_ * 64) return;
    hostInputChanges_[index / 64].fetch_or(std::uint64_t{1} << (index % 64), std::memory_order_release);
  }
  void NotifyConnected(bool connected) override {
    editorConnected_.store(connected, std::memory_order_release);
  }
  bool IsEditorConnected() const { return editorConnected_.load(std::memory_order_acquire); }
  // The filter's status report says "2 Error": its script, and the error
  // lines of its log (PluginStatusReport.h). Host's main thread; takes the
  // process lock.
  bool GetScriptFailure(std::string& script, std::vector<std::string>& errors) override;
  // Kills the timers, detaches listeners and the editor, deletes the filter,
  // sweeps the remaining values. Idempotent.
  void Disconnect();

  // Queries ----------------------------------------------------------------
  const DSP::IConstFilterProductInfo& GetFXInfo() const;
  const CAudioPluginFeatures& GetFeatures() const { return features_; }
  const IPluginGUIConnections& GetConnections() const { return connections_; }
  const ParamInfos& GetInputParamsInfo() const { return inputParamsInfo_; }
  const ParamInfos& GetOutputParamsInfo() const { return *outputParamsInfo_; }
  DSP::IFilter* GetFilter() const { return filter_; }
  IPluginGUI* GetEditor() const { return editor_; }
  DSP::CFilterBypassManager& GetBypassManager() { return bypassManager_; }
  CMIDIController& GetMIDIController() { return midiController_; }
  IAudioPluginInstanceModel& GetModel() { return *model_; }
  IStaticSettings& GetStaticSettings() const { return settings_; }
  // The plug-in model's global model, or null.
  IGlobalModel* GetGlobalModel() const;
  // The sample rate, block size and channel counts as audio-aware values see them.
  void FillAudioInitData(DSP::AudioInitData& data) const;
  // A new property over the filter's persistent state, locked by the
  // filter-state lock; null without a filter. The caller owns it; it must
  // not outlive the instance.
  DataModel::Objects::CCaptureCustomProperty* BuildProperty() const override;
  void ResetAllInputDataToDefault();
  void ResetNonParamInputPropertiesToDefault();
  void ResetInputCustomPropertiesToDefault();

  // Processing ---------------------------------------------------------------
  // Host's main thread, never during a block.
  void Initialize(double sampleRate, const DSP::FilterInitData& init);
  void UnInitialize();
  // Audio thread: bracket every block.
  void EnterProcessCall();
  void ExitProcessCall(int samplesCount);
  void LockFilterState();
  void UnLockFilterState();
  void LockOutputData();
  void UnLockOutputData();
  // The changed inputs (all after Initialize) in the filter properties, or
  // null when nothing must be sent. `values` (may be null) overrides
  // parameter i + 1 with *values[i + 1] where that pointer is set.
  const DSP::IConstFilterProperties* FillInputProperties(double** values);
  // Audio thread: the same with the block's ramps, or null when nothing
  // changed or another thread holds the input lock (the inputs then come
  // with a later block).
  const DSP::IConstFilterPropertiesVariations* FillInputPropertiesVariations(int samplesCount,
                                                                             double** values);
  // Moves the variations on after a block that used them.
  void RollVariations() { variations_.Roll(true); }
  // Outside a block: sends changed inputs to the filter.
  void SetInputProperties();
  // Copies the filter's output objects to the output factories: false only
  // when the output-data (or, inside it, the filter-state) lock was busy.
  // `blocking` only off the audio thread.
  bool CopyOutputData(bool blocking);
  void ElapseSamples(int samplesCount);
  // Message-loop thread, under the process lock: computes and copies output
  // data while the host does not call blocks.
  void UpdateOutputDataFromTimer();
  DSP::IOutputDataSync& GetOutputDataSync();
  bool _HasInputData() const { return hasInputData_; }
  double GetCpuLoad() const override { return averageLoad_.load(std::memory_order_relaxed); }
  double GetMaxCpuLoad() const override { return maxLoad_.load(std::memory_order_relaxed); }
  bool IsOverloaded() const { return overload_.load(std::memory_order_relaxed); }
  // The clock the CPU meter reads (the system's by default); before processing.
  void SetCpuClock(System::IMonotonicClock& clock) { cpuWatch_ = System::CPreciseCPUWatch(clock); }
  void GetUnifiedIOCount(int& inputs, int& outputs) const;
  bool IsOutputCopyPending() const { return outputCopyPending_.load(std::memory_order_acquire); }
  void SetOutputCopyPending(bool pending) { outputCopyPending_.store(pending, std::memory_order_release); }
  bool IsInitialized() const { return initialized_.load(std::memory_order_acquire); }

  // MIDI (audio thread) --------------------------------------------------------
  // An incoming event: true when it was a control change, described in `message`.
  bool HandleInputMIDIEvent(const MIDI::IConstMIDIEvent& event, CMIDICCMessageData& message);
  void HandleInputMIDIEndCapture(int samplesCount);
  // Fills a MIDI event for output parameter `index`; false when none is due.
  bool FillMIDIEventForOutputParam(int index, MIDI::CMIDIEvent& event);
  // The value of input parameter `index` for a controller value (0 to 127)
  // and the controller value of output parameter `index` for a value, through
  // their CC settings.
  double ComputeInputParamValueFromMIDI(int index, int value);
  int ComputeOutputMIDIValueFromParam(int index, double value);
  // Records the last received control change; the message-loop thread stores
  // it (forced) into the MIDI controller's last message.
  void RecordLastCCMessage(const CMIDICCMessageData& message);
  // Gestures opened by MIDI on input parameter `index` (bypass included),
  // held for the gesture hold time; the gesture and the value reach the
  // host-side parameter on the message-loop thread.
  void DeferParameterChange(int index, double value);
  int GetGestureHoldTime() const { return gestureHoldTime_; }

  // Timers (message-loop thread) and the editor's idle ------------------------
  System::ITimerProvider& GetIdleTimerProvider();
  void OnGarbageCollect();
  void OnCheckRunningTimer();
  void OnMIDIIdle();
  void OnGUIIdle();
  // Delivers what blocks left for other threads.
  void OnDeferredNotifications();
  void OnDefaultMIDIInputChanged();
  void OnDefaultMIDIOutputChanged();
  void OnDefaultOutputRefreshRateChanged();
  Core::IEventProvider& GetInternalStateChangedEvent() { return internalStateChangedEvent_; }

  // Presets (AudioPluginPresets.cpp) -------------------------------------------
  // The lists and trees: factory presets are scanned once at construction,
  // user presets by RefreshUserPresets. Lists and trees change only on the
  // thread that calls RefreshUserPresets, SavePreset and ResetDefaultPreset
  // (the host's main thread); references to their presets stay valid until
  // the next of these calls. Program changes from the MIDI timer never
  // change them: they scan the user folder into a private list.
  Containers::IVector<IPreset>& GetFactoryPresets() override { return factoryPresets_; }
  Containers::IFolder<int>& GetFactoryPresetsTree() override { return factoryPresetsTree_; }
  Containers::IVector<IPreset>& GetUserPresets() override { return userPresets_; }
  Containers::IFolder<int>& GetUserPresetsTree() override { return userPresetsTree_; }
  void RefreshUserPresets() override;
  char* BuildLastLoadedPresetName() const override;
  char* BuildLastLoadedPresetFilePath() const override;
  int GetLastLoadedPresetIndex() const override { return lastLoadedPresetIndex_.load(); }
  bool PreviousPreset() override;
  bool NextPreset() override;
  // Notified with no preset lock held.
  Core::IEventProvider& GetPresetChangedEvent() override { return presetChangedEvent_; }
  void SetLastLoadedPresetFilePath(const char* path) override;
  // Writes the file through a temporary file renamed over it; on failure
  // nothing changes (name, path and the file as they were) and false.
  bool SavePreset(const char* path, const char* context) override;
  // False, with nothing changed, when the file cannot be read, does not
  // parse or is not a preset (root element other than "Preset").
  bool LoadPreset(const char* path, const char* context) override;
  bool SaveAsDefaultPreset() override;
  // Without a default preset: every input back to its default.
  bool LoadDefaultPreset() override;
  void ResetDefaultPreset() override;
  bool DoLoadPreset(const char* path, const char* context, int index);
  void StoreCurrentPresetIndex(int index);
  void RefreshCurrentPresetIndexFromPath();
  // A program change (bank, program) and a preset number.
  virtual void LoadMIDIProgram(int bank, int program);
  virtual bool _LoadPresetNumber(int index);
  int GetCurrentMIDIBank() const { return currentMIDIBank_.load(); }
  // Why the last preset or state load or save on the calling thread failed
  // (every instance shares the text of one thread).
  const char* GetLastError() const;

  // State (AudioPluginState.cpp) ----------------------------------------------
  // The whole state as the data object "Preset". The stream's metadata
  // "ApplicativeContext" ("Preset", "Init", "Undo") selects what is written
  // and read. DeSerializeFrom reads whatever the stream holds (the undo
  // history's steps included).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The format glues' entries. LoadFrom refuses, with nothing changed and
  // GetLastError telling why, an XML state whose root is not "Preset" or
  // whose values do not read as their types.
  bool SaveTo(Serialization::IWriteDataStream& stream) const { return SerializeTo(stream); }
  bool LoadFrom(const Serialization::IReadDataStream& stream);
  // The state as XML text, and back (LoadFrom's checks, plus a text that
  // does not parse); the text is read where it lies, not copied.
  bool SaveStateText(std::string& text) const;
  bool LoadStateText(std::string_view text);
  bool IsDeSerializing() const { return deserializing_.load(); }
  Serialization::CIncrementalHistoryManager& GetHistory() { return history_; }

  // For tests and the timers.
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  int GetIdleTickCount() const { return idleTicks_; }
  DSP::COutputDataSync& GetOwnOutputDataSync() { return ownOutputSync_; }
  const DSP::CParamsValues& GetMaxSlopes() const { return maxSlopes_; }
  CRankedLock& GetInputLock() { return inputLock_; }
  CRankedLock& GetOutputDataLock() { return outputDataLock_; }
  CRankedLock& GetProcessLock() { return processLock_; }
  CRankedLock& GetPresetLock() { return presetLock_; }
  Core::TIConstValue<double>& GetSampleRate() { return sampleRate_; }
  Core::TIConstValue<double>& GetMaxBlockSize() { return maxBlockSize_; }
  Core::TIValue<int>& GetMIDIProgramChangeChannel() { return programChangeChannel_; }
  CInputStringFactories& GetInputStrings() { return inputStrings_; }
  CInputCurveFactories& GetInputCurves() { return inputCurves_; }
  CInputSurfaceFactories& GetInputSurfaces() { return inputSurfaces_; }
  CInputCustomPropertyFactories& GetInputCustomProperties() { return inputCustomProperties_; }
  COutputStringFactories& GetOutputStrings() { return outputStrings_; }
  COutputCurveFactories& GetOutputCurves() { return outputCurves_; }
  Connections::Params& GetPrivateOutputParams() { return privateOutputParams_; }
  bool HasGarbageTimer() const { return garbageTimer_ != nullptr; }
  bool HasMIDITimer() const { return midiTimer_ != nullptr; }
  // The program change and preset steps that the MIDI handling records.
  void RecordProgramChange(int bank, int program);
  void RecordPresetSteps(int steps) { presetSteps_.fetch_add(steps, std::memory_order_acq_rel); }

 protected:
  using Observable = System::CMTEventProvider;

  // The shared message-loop thread of every instance of the module; the
  // last handle lets it go (never from the loop's own thread).
  class CLoopHandle : public Core::TSingletonInstance<CSharedMessageLoop, CAudioPluginInternalsBase,
                                                      System::CCriticalSection> {
   protected:
    CSharedMessageLoop* BuildObject() override;
  };

  // What a block hands to the message-loop thread for one input parameter:
  // a gesture to open, a value to set, a gesture to close.
  struct CDeferredParam {
    std::atomic<bool> begin{false};
    std::atomic<bool> set{false};
    std::atomic<bool> end{false};
    std::atomic<double> value{0.0};
    // Message-loop thread only: the open gesture is MIDI's own.
    bool ownsGesture = false;
  };

 private:
  void CopyCurrentItems(DSP::CFilterProperties& target);
  bool TransferInputItems(DSP::CFilterProperties& target);
  const DSP::IConstFilterProperties* FillInputPropertiesLocked(double** values, bool inputLockHeld);
  // Whether a block certainly has nothing to send: every input was applied,
  // the glue reports its parameter changes and reported none, no parameter
  // lags behind a slope limit and no input item changed. Lock-free reads.
  bool NoInputChangePending(double** values) const;
  void SendInputsToFilter();
  void ComputeLoad(int samplesCount);
  void CountDownGestures(int samplesCount);
  // The count-downs of one word of activeGestures_ with these bits set.
  [[gnu::noinline]] void CountDownGestures(int word, std::uint64_t bits, int samplesCount);
  // The changed inputs under the tried input lock (null when busy or nothing
  // changed); apart from the check, so that a block with nothing pending
  // pays only for the check.
  [[gnu::noinline]] const DSP::IConstFilterPropertiesVariations* TakeInputChanges(int samplesCount,
                                                                                  double** values);
  void SweepInputFactories(bool customProperties);
  void RunPendingMIDIWork();
  void DeliverParameterWork();
  // The private output values and output notifications left pending, on
  // one thread at a time (Initialize's or the message-loop thread).
  void DeliverOutputs();
  void DeliverPrivateOutputs();
  template <class Factories>
  void NotifyChanged(Factories& factories);
  void NotifyOutputChanges();
  void OnInternalStateChanged() { internalStateChangedEvent_.Notify(); }
  void ForEachInputFactoryEvent(void (*action)(Core::IEventProvider&, Core::ICommand&),
                                Core::ICommand& command);
  // State and presets.
  void BuildPresetRoots(System::CRootFilePathList& roots) const;
  void ReadPresetName(const Serialization::IReadDataStream& stream);
  void ReadMIDISettings(const Serialization::IReadDataStream& stream, const char* context);
  void ReadInputs(const Serialization::IReadDataStream& stream, int version);
  bool ReadFilterState(const Serialization::IReadDataStream& stream, int version);
  void ForEachInputGesture(bool begin);
  bool CheckStateStream(const Serialization::IReadDataStream& stream);
  void ScanUserPresets(CoreUtilities::TCollection<CXMLPresetFile, IPreset>& list,
                       Containers::Folder<int>& tree, std::vector<int>& bankStarts, bool connect);
  void ChooseDefaultPreset();
  void InitPresetLists();
  static void SetLastError(const char* a, const char* b = nullptr, const char* c = nullptr);

  std::atomic<bool> blockSeen_{false};
  DSP::IFilter* filter_;
  IPluginGUI* editor_;
  DSP::CFilterBypassManager bypassManager_;
  CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                    ParamInfos>
      bypassInfo_;
  Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo, ParamInfos> inputParamsInfo_;
  const ParamInfos* outputParamsInfo_;
  CGUIConnections connections_;
  std::atomic<bool> editorConnected_{false};
  IAudioPluginInstanceModel* model_;
  std::unique_ptr<DSP::CFilterProductInfo> productInfo_;
  CMIDIController midiController_;
  Core::TValue<bool, Observable> useDefaultMIDIInput_{true};
  Core::TValue<bool, Observable> useDefaultMIDIOutput_{true};
  Core::TValue<int, Observable> programChangeChannel_{-1};
  Core::TValue<int, Observable> connectedInputs_{0};
  Core::TValue<int, Observable> connectedOutputs_{0};
  Core::TValue<int, Observable> inputBusses_{0};
  Core::TValue<int, Observable> outputBusses_{0};
  Core::TValue<double, Observable> sampleRate_{0.0};
  Core::TValue<double, Observable> maxBlockSize_{0.0};
  std::unique_ptr<std::atomic<int>[]> gestureCounters_;
  // Bit i (word i / 64) is set while parameter i's gesture count-down runs,
  // so that a block counts down only the running ones.
  std::unique_ptr<std::atomic<std::uint64_t>[]> activeGestures_;
  // The words of activeGestures_, fixed with the parameters at construction.
  int gestureWords_ = 1;
  int gestureHoldTime_ = 1;
  std::unique_ptr<int[]> lastSentMIDIValues_;
  std::atomic<int> currentMIDIBank_{0};
  int bankMSB_ = -1;
  int bankLSB_ = -1;
  std::atomic<int> program_{-1};
  std::atomic<int> programPending_{0};
  std::atomic<int> bankPending_{0};
  std::atomic<int> presetSteps_{0};
  Serialization::CIncrementalHistoryManager history_;
  IStaticSettings& settings_;
  DSP::CFilterPropertiesVariations variations_;
  DSP::CParamsValues maxSlopes_;
  std::atomic<bool> outputCopyPending_{false};
  CPackageInfo packageInfo_;
  Core::CCharString currentProgramName_;
  Core::CCharString currentPresetPath_;
  std::atomic<int> lastLoadedPresetIndex_{-1};
  CRankedLock inputLock_{kInputLockRank, "input"};
  CRankedLock filterStateLock_{kFilterStateLockRank, "filter-state"};
  bool hasFilterState_ = false;
  CRankedLock outputDataLock_{kOutputDataLockRank, "output-data"};
  CRankedLock presetLock_{kPresetLockRank, "preset"};
  System::CMTEventProvider presetChangedEvent_;
  CInputCurveFactories inputCurves_;
  CInputStringFactories inputStrings_;
  CInputSurfaceFactories inputSurfaces_;
  CInputCustomPropertyFactories inputCustomProperties_;
  CoreUtilities::TCollection<DataModel::Objects::CMTCaptureParam, HostParam> privateOutputParams_;
  std::unique_ptr<std::atomic<double>[]> privateOutputValues_;
  // The filter's private values when they track their changes (null
  // otherwise): a copy then visits only the changed ones.
  const DSP::CChangeTrackingParamsValues* privateChanges_ = nullptr;
  // The filter's dirty flags of output strings, curves, surfaces and custom
  // properties where it keeps them in lists of the set flags (null
  // otherwise; the filter keeps the same flags for its lifetime): a copy then
  // visits only the set ones.
  Containers::CDirtyFlagList* outputDirtyLists_[4] = {nullptr, nullptr, nullptr, nullptr};
  // Whether there are input and output item factories (strings, curves,
  // surfaces, custom properties); fixed at construction.
  bool hasInputData_ = false;
  bool hasOutputData_ = false;
  COutputCurveFactories outputCurves_;
  COutputStringFactories outputStrings_;
  COutputSurfaceFactories outputSurfaces_;
  COutputCustomPropertyFactories outputCustomProperties_;
  Core::ICommand* defaultInputListener_ = nullptr;
  Core::ICommand* defaultOutputListener_ = nullptr;
  Core::ICommand* defaultRateListener_ = nullptr;
  Core::ICommand* nonParameterChange_ = nullptr;
  DSP::COutputDataSync ownOutputSync_;
  CoreUtilities::TCollection<CXMLPresetFile, IPreset> factoryPresets_;
  CoreUtilities::TCollection<CXMLPresetFile, IPreset> userPresets_;
  std::vector<int> bankStarts_;
  CXMLPresetFile* defaultPreset_ = nullptr;
  Containers::Folder<int> factoryPresetsTree_{"Factory Presets"};
  Containers::Folder<int> userPresetsTree_{"User Presets"};
  std::atomic<bool> inputsApplied_{false};
  CAudioPluginFeatures features_;
  System::CPreciseCPUWatch cpuWatch_;
  int holdCounter_ = 0;
  std::atomic<double> maxLoad_{0.0};
  std::atomic<bool> overload_{false};
  std::atomic<double> averageLoad_{0.0};
  CLoopHandle loop_;
  Core::ICommand* garbageTimer_ = nullptr;
  Core::ICommand* midiTimer_ = nullptr;
  Core::TCommand<CAudioPluginInternalsBase> guiIdleCommand_{this, &CAudioPluginInternalsBase::OnGUIIdle};
  Core::TCommand<CAudioPluginInternalsBase> internalStateCommand_{
      this, &CAudioPluginInternalsBase::OnInternalStateChanged};
  Core::CEventProvider internalStateChangedEvent_;
  std::atomic<bool> processed_{false};
  CRankedLock processLock_{kProcessLockRank, "process"};
  std::atomic<bool> running_{true};
  Core::ICommand* runningCheckTimer_ = nullptr;
  int idleTicks_ = 0;
  std::atomic<Core::ICommand*> outputDataUpdate_{nullptr};
  std::atomic<bool> disconnected_{false};
  std::atomic<bool> deserializing_{false};
  std::atomic<bool> initialized_{false};
  CAudioCustomPropInitFactory customPropertyInitFactory_{*this};
  // Hand-over from blocks to the message-loop thread.
  Core::ICommand* notifyTimer_ = nullptr;
  std::unique_ptr<CDeferredParam[]> deferredParams_;
  std::atomic<bool> parametersPending_{false};
  std::atomic<bool> outputsPending_{false};
  std::atomic<bool> privateOutputsPending_{false};
  // Set by every change of an input string, curve, surface or custom
  // property (under the input lock); taken by TransferInputItems.
  std::atomic<bool> inputItemsChanged_{true};
  std::atomic<bool> delivering_{false};
  TAtomicSnapshot<CMIDICCMessageData> lastMessage_;
  std::atomic<bool> lastMessagePending_{false};
  HostParams* hostInputs_ = nullptr;
  HostParams* hostOutputs_ = nullptr;
  // The host's input parameters, looked up once when connected, so that a
  // block reads each value with one call instead of two.
  std::vector<HostParam*> hostInputParams_;
  // The reported changes of host input parameters (one bit each, by host
  // index), and whether the glue reports them (see NoteHostInputChanged).
  // compareAllHostInputs_ makes the next block compare every parameter: set
  // whenever the values last sent may no longer be those of the host's
  // parameters (connection, initialisation).
  std::unique_ptr<std::atomic<std::uint64_t>[]> hostInputChanges_;
  int hostInputChangeWords_ = 0;
  std::atomic<bool> hostInputsReportChanges_{false};
  std::atomic<bool> compareAllHostInputs_{true};
  // The parameters with a slope limit: their value sent may lag behind the
  // host's, so every block compares them (built by Initialize).
  std::vector<int> slopedParams_;
};

class CAudioPluginInternals : public CAudioPluginInternalsBase {
 public:
  // The process-wide settings come from GetAudioPluginInternalsSettings with
  // the data's package info.
  CAudioPluginInternals(const CAudioPluginData& data, const char* format);
};

}  // namespace Omber::Audio::Plugin
