#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/Plugin/DSPStateProperty.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Serialization/NamedAttributesSerializer.h>
#include <Omber/System/Threading.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

namespace Omber::Audio::Plugin {

using DataModel::Objects::IDynamicPropertyValue;
using DSP::FilterProperties::EType;

namespace {

template <class I>
class CNoInfos : public Containers::IConstVector<I> {
 public:
  int GetCount() const override { return 0; }
  const I& Item(int) const override { std::abort(); }
};

template <class V>
class CNoValues : public Containers::IConstValueVector<V> {
 public:
  int GetCount() const override { return 0; }
  V GetValue(int) const override { std::abort(); }
};

// What an instance asks of its filter, with empty answers without a filter.
template <class I>
const Containers::IConstVector<I>& Infos(const Containers::IConstVector<I>* infos) {
  static const CNoInfos<I> none;
  return infos != nullptr ? *infos : none;
}
template <class V>
const Containers::IConstValueVector<V>& Values(const Containers::IConstValueVector<V>* values) {
  static const CNoValues<V> none;
  return values != nullptr ? *values : none;
}

DataModel::Objects::CParamInfo BuildBypassInfo() {
  DataModel::Objects::CMTSharedMetadata metadata;
  DataModel::Objects::Meta::AddConstLockAttr(metadata);
  return DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "Bypass", "",
                                        "", new DataModel::Objects::CEnumToText("Off;On"), nullptr,
                                        &metadata);
}

// The value of a parameter item named `name` in the info's metadata, when it has one.
bool ReadMetadataParam(const DataModel::Objects::IConstParamInfo& info, const char* name, double& value) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadata();
  if (metadata == nullptr) return false;
  const char* id = Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id;
  void* object = metadata->BuildObjectWithType(name, id, nullptr);
  if (object == nullptr) return false;
  value = static_cast<DataModel::IConstCaptureParam*>(object)->GetValue();
  metadata->DestroyObjectWithType(object, id);
  return true;
}

template <class I>
I* Find(IDynamicPropertyValue& value) {
  return static_cast<I*>(value.CastTo(Runtime::TTypeInfo<I>::id));
}

bool Differ(double a, double b) {
  return a < b || a > b || (std::isnan(a) != std::isnan(b));
}

// A message loop deleted from a thread of its own when its last holder lets
// it go on the loop's thread, so that the loop never joins itself.
void DeleteLoop(System::CMessageLoopThread* loop) {
  if (!loop->IsCurrentThread()) {
    delete loop;
    return;
  }
  loop->ASyncStop();
  std::thread([loop] { delete loop; }).detach();
}

}  // namespace

// The shared loop, with a destructor that never joins from the loop's own thread.
class CSharedMessageLoop {
 public:
  CSharedMessageLoop() : loop_(new System::CMessageLoopThread()) {}
  ~CSharedMessageLoop() { DeleteLoop(loop_); }
  CSharedMessageLoop(const CSharedMessageLoop&) = delete;
  CSharedMessageLoop& operator=(const CSharedMessageLoop&) = delete;
  System::CMessageLoopThread& Loop() { return *loop_; }

 private:
  System::CMessageLoopThread* loop_;
};

CSharedMessageLoop* CAudioPluginInternalsBase::CLoopHandle::BuildObject() {
  return new CSharedMessageLoop();
}

void CAudioPluginCustomPropertyInit::Execute(IDynamicPropertyValue* value) {
  if (value == nullptr) return;
  DSP::AudioInitData init;
  internals_.FillAudioInitData(init);
  AudioPluginUtils::InitAudioPropertyValue(*value, info_, internals_.GetGlobalModel(), &init);
}

// The constructor builds everything that the audio thread later only reads
// or writes in place, so that no block allocates: the parameter lists (the
// bypass first), the MIDI mapping, the gesture counters and their bit set,
// the item factories of strings, curves, surfaces and custom properties, the
// published private outputs and the variations of the input properties.
// Then it reads the stored default settings, starts the idle timers (garbage
// of replaced items, running check, MIDI, deferred notifications) and listens
// for changes that make the stored state dirty.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginData& data, IStaticSettings& settings,
                                                     const char* format)
    : filter_(data.filter),
      editor_(data.editor),
      bypassInfo_(1),
      inputParamsInfo_(&bypassInfo_, filter_ != nullptr ? &filter_->GetInputParamsInfo() : nullptr),
      outputParamsInfo_(&Infos<DataModel::Objects::IConstParamInfo>(
          filter_ != nullptr ? &filter_->GetOutputParamsInfo() : nullptr)),
      model_(data.model != nullptr ? data.model : new CNullAudioPluginModel()),
      midiController_(inputParamsInfo_.GetCount(), outputParamsInfo_->GetCount()),
      gestureCounters_(new std::atomic<int>[static_cast<size_t>(inputParamsInfo_.GetCount())]),
      activeGestures_(
          new std::atomic<std::uint64_t>[static_cast<size_t>(inputParamsInfo_.GetCount() / 64 + 1)]),
      lastSentMIDIValues_(new int[static_cast<size_t>(outputParamsInfo_->GetCount())]),
      history_(this),
      settings_(settings),
      maxSlopes_(filter_ != nullptr ? filter_->GetInputParamsInfo().GetCount() : 0, nullptr),
      currentProgramName_("Default Settings"),
      inputCurves_(Infos(filter_ ? &filter_->GetInputCurvesInfo() : nullptr), &inputLock_),
      inputStrings_(Infos(filter_ ? &filter_->GetInputStringsInfo() : nullptr), &inputLock_),
      inputSurfaces_(Infos(filter_ ? &filter_->GetInputSurfacesInfo() : nullptr), &inputLock_),
      inputCustomProperties_(Infos(filter_ ? &filter_->GetInputCustomPropertiesInfo() : nullptr),
                             &inputLock_),
      outputCurves_(Infos(filter_ ? &filter_->GetOutputCurvesInfo() : nullptr),
                    Values(filter_ ? &filter_->GetOutputCurvesValues() : nullptr), &outputDataLock_),
      outputStrings_(Infos(filter_ ? &filter_->GetOutputStringsInfo() : nullptr),
                     Values(filter_ ? &filter_->GetOutputStringsValues() : nullptr), &outputDataLock_),
      outputSurfaces_(Infos(filter_ ? &filter_->GetOutputSurfacesInfo() : nullptr),
                      Values(filter_ ? &filter_->GetOutputSurfacesValues() : nullptr), &outputDataLock_),
      outputCustomProperties_(Infos(filter_ ? &filter_->GetOutputCustomPropertiesInfo() : nullptr),
                              Values(filter_ ? &filter_->GetOutputCustomPropertiesValues() : nullptr),
                              &outputDataLock_),
      features_(data.features),
      deferredParams_(new CDeferredParam[static_cast<size_t>(inputParamsInfo_.GetCount())]) {
  bypassInfo_[0] = BuildBypassInfo();
  // The item factories are made once, here: whether there are any is known
  // from now on, and no block counts them again.
  hasInputData_ = inputStrings_.GetCount() + inputCurves_.GetCount() + inputSurfaces_.GetCount() +
                      inputCustomProperties_.GetCount() >
                  0;
  hasOutputData_ = outputStrings_.GetCount() + outputCurves_.GetCount() + outputSurfaces_.GetCount() +
                       outputCustomProperties_.GetCount() >
                   0;
  for (int i = 0; i < inputParamsInfo_.GetCount(); ++i) gestureCounters_[i].store(0);
  gestureWords_ = inputParamsInfo_.GetCount() / 64 + 1;
  for (int i = 0; i < gestureWords_; ++i) activeGestures_[i].store(0);
  inputStrings_.SetChangeSummary(&inputItemsChanged_);
  inputCurves_.SetChangeSummary(&inputItemsChanged_);
  inputSurfaces_.SetChangeSummary(&inputItemsChanged_);
  inputCustomProperties_.SetChangeSummary(&inputItemsChanged_);
  for (int i = 0; i < outputParamsInfo_->GetCount(); ++i) lastSentMIDIValues_[i] = -1;
  history_.SetLimit(features_.undoHistoryLimit);
  history_.SetDiffMode(true);

  if (data.packageInfo != nullptr) {
    packageInfo_.SetInfo(*data.packageInfo);
    connections_.packageInfo = &packageInfo_;
  }
  connections_.SetPluginFormat(format);

  if (filter_ != nullptr) {
    privateChanges_ =
        dynamic_cast<const DSP::CChangeTrackingParamsValues*>(&filter_->GetPrivateOutputParamsValues());
    outputDirtyLists_[0] = dynamic_cast<Containers::CDirtyFlagList*>(&filter_->GetOutputStringsDirtyStates());
    outputDirtyLists_[1] = dynamic_cast<Containers::CDirtyFlagList*>(&filter_->GetOutputCurvesDirtyStates());
    outputDirtyLists_[2] =
        dynamic_cast<Containers::CDirtyFlagList*>(&filter_->GetOutputSurfacesDirtyStates());
    outputDirtyLists_[3] =
        dynamic_cast<Containers::CDirtyFlagList*>(&filter_->GetOutputCustomPropertiesDirtyStates());
  }
  const auto& privateInfos = Infos(filter_ ? &filter_->GetPrivateOutputParamsInfo() : nullptr);
  privateOutputValues_.reset(new std::atomic<double>[static_cast<size_t>(privateInfos.GetCount())]);
  for (int i = 0; i < privateInfos.GetCount(); ++i) {
    auto* param = new DataModel::Objects::CMTCaptureParam(nullptr);
    param->SetInfo(privateInfos.Item(i));
    param->SetValue(privateInfos.Item(i).GetDefault());
    privateOutputParams_.Add(param);
    privateOutputValues_[i].store(privateInfos.Item(i).GetDefault());
  }

  for (int i = 0; i < inputCustomProperties_.GetCount(); ++i) {
    auto& factory = inputCustomProperties_.Factory(i);
    auto* init = new CAudioPluginCustomPropertyInit(*this);
    init->ConnectTo(factory.GetInfo());
    factory.SetPostCreateCallback(init);
    IDynamicPropertyValue* value = factory.BuildValue();
    AudioPluginUtils::InitAudioPropertyValue(*value, &factory.GetInfo(), GetGlobalModel(), nullptr);
    factory.SetValueNoCopy(value);
  }

  CAudioPluginDefaultSettings& defaults = settings_.GetDefaultSettings();
  defaultInputListener_ = new Core::TCommand<CAudioPluginInternalsBase>(
      this, &CAudioPluginInternalsBase::OnDefaultMIDIInputChanged);
  defaultOutputListener_ = new Core::TCommand<CAudioPluginInternalsBase>(
      this, &CAudioPluginInternalsBase::OnDefaultMIDIOutputChanged);
  defaultRateListener_ = new Core::TCommand<CAudioPluginInternalsBase>(
      this, &CAudioPluginInternalsBase::OnDefaultOutputRefreshRateChanged);
  defaults.GetInputCCSettingsChangedEvent().AddListener(defaultInputListener_);
  defaults.GetOutputCCSettingsChangedEvent().AddListener(defaultOutputListener_);
  defaults.GetOutputRefreshRateChangedEvent().AddListener(defaultRateListener_);

  if (data.productInfo != nullptr)
    productInfo_ = std::make_unique<DSP::CFilterProductInfo>(*data.productInfo);

  if (filter_ != nullptr) {
    // Every slot of the variations holds a factory's item from the start, so
    // that no block ever releases the last reference to an item.
    DSP::FilterPropertiesVariationsUtils::Allocate(variations_, *filter_, 2);
    for (DSP::CFilterProperties* properties : {&variations_.GetBegin(), &variations_.GetEnd()}) {
      for (int i = 0; i < properties->params.GetCount(); ++i)
        properties->params.SetValue(i, filter_->GetInputParamsInfo().Item(i).GetDefault());
      Core::CLockGuard guard(inputLock_);
      CopyCurrentItems(*properties);
    }
  }

  defaults.SetFactoryOutputRefreshRate(data.outputDataRate);
  settings_.LoadDefaultSettings(inputParamsInfo_, *outputParamsInfo_);
  defaults.GetInputCCSettings(midiController_.GetInputCCSettings());
  defaults.GetOutputCCSettings(midiController_.GetOutputCCSettings());
  ownOutputSync_.SetRefreshRate(defaults.GetOutputRefreshRate());
  if (filter_ != nullptr && filter_->GetOutputDataSync() != nullptr)
    filter_->GetOutputDataSync()->SetRefreshRate(defaults.GetOutputRefreshRate());

  hasFilterState_ = filter_ != nullptr && filter_->GetPersistentState() != nullptr;

  if (_HasInputData()) {
    if (features_.customPropertiesOnEditorThread) {
      for (int i = 0; i < inputCustomProperties_.GetCount(); ++i)
        inputCustomProperties_.Factory(i).SetRestricted(true, System::Threading::GetCurrentThreadId());
    }
    garbageTimer_ =
        new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnGarbageCollect);
    GetIdleTimerProvider().SetTimer(100, garbageTimer_);
  }

  if (filter_ != nullptr) {
    connectedInputs_.SetValue(filter_->GetProcessInfo().GetInputsInfo().GetCount());
    connectedOutputs_.SetValue(filter_->GetProcessInfo().GetOutputsInfo().GetCount());
  }

  ForEachInputFactoryEvent(
      [](Core::IEventProvider& event, Core::ICommand& command) { event.AddListener(command); },
      internalStateCommand_);
  if (editor_ != nullptr) editor_->GetModifiedEvent().AddListener(internalStateCommand_);
  model_->GetDirtyEvent().AddListener(internalStateCommand_);

  runningCheckTimer_ =
      new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnCheckRunningTimer);
  GetIdleTimerProvider().SetTimer(50, runningCheckTimer_);
  if (!features_.midiWorkOnEditorIdle) {
    midiTimer_ = new Core::TCommand<CAudioPluginInternalsBase>(this, &CAudioPluginInternalsBase::OnMIDIIdle);
    GetIdleTimerProvider().SetTimer(50, midiTimer_);
  }
  notifyTimer_ = new Core::TCommand<CAudioPluginInternalsBase>(
      this, &CAudioPluginInternalsBase::OnDeferredNotifications);
  GetIdleTimerProvider().SetTimer(20, notifyTimer_);

  if (std::string_view(format != nullptr ? format : "") != "SelfBuiltin")
    programChangeChannel_.SetValue(defaults.GetDefaultMIDIProgramChangeChannel());
  InitPresetLists();
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase() {
  Disconnect();
  delete editor_;
  editor_ = nullptr;
  // After the editor, whose skin reaches the models through proxies.
  delete model_;
  model_ = nullptr;
  delete filter_;
  filter_ = nullptr;
  CAudioPluginDefaultSettings& defaults = settings_.GetDefaultSettings();
  defaults.GetInputCCSettingsChangedEvent().RemoveListener(defaultInputListener_, true);
  defaults.GetOutputCCSettingsChangedEvent().RemoveListener(defaultOutputListener_, true);
  defaults.GetOutputRefreshRateChangedEvent().RemoveListener(defaultRateListener_, true);
}

IGlobalModel* CAudioPluginInternalsBase::GetGlobalModel() const {
  return model_->GetGlobalPreferences();
}

void CAudioPluginInternalsBase::ForEachInputFactoryEvent(void (*action)(Core::IEventProvider&,
                                                                        Core::ICommand&),
                                                         Core::ICommand& command) {
  for (int i = 0; i < inputStrings_.GetCount(); ++i)
    action(inputStrings_.Factory(i).GetValueChangedEvent(), command);
  for (int i = 0; i < inputCurves_.GetCount(); ++i)
    action(inputCurves_.Factory(i).GetValueChangedEvent(), command);
  for (int i = 0; i < inputSurfaces_.GetCount(); ++i)
    action(inputSurfaces_.Factory(i).GetValueChangedEvent(), command);
  for (int i = 0; i < inputCustomProperties_.GetCount(); ++i)
    action(inputCustomProperties_.Factory(i).GetValueChangedEvent(), command);
}

void CAudioPluginInternalsBase::MakeConnections(HostParams& inputs, HostParams& outputs,
                                                Core::ICommand* nonParameterChange,
                                                Core::ICommand* outputDataUpdate) {
  connections_.fxInfo = &GetFXInfo();
  connections_.processInfo = filter_ != nullptr ? &filter_->GetProcessInfo() : nullptr;
  connections_.connectedInputs = &connectedInputs_;
  connections_.connectedOutputs = &connectedOutputs_;
  connections_.inputBusses = &inputBusses_;
  connections_.outputBusses = &outputBusses_;
  hostInputs_ = &inputs;
  hostOutputs_ = &outputs;
  hostInputParams_.clear();
  hostInputParams_.reserve(static_cast<size_t>(inputs.GetCount()));
  for (int i = 0; i < inputs.GetCount(); ++i) hostInputParams_.push_back(&inputs.Item(i));
  hostInputChangeWords_ = inputs.GetCount() / 64 + 1;
  hostInputChanges_.reset(new std::atomic<std::uint64_t>[static_cast<size_t>(hostInputChangeWords_)]);
  for (int i = 0; i < hostInputChangeWords_; ++i) hostInputChanges_[i].store(0);
  compareAllHostInputs_.store(true, std::memory_order_release);
  connections_.inputParams = &inputs;
  connections_.inputStrings = &inputStrings_;
  connections_.inputCurves = &inputCurves_;
  connections_.inputSurfaces = &inputSurfaces_;
  connections_.inputCustomProperties = &inputCustomProperties_;
  connections_.outputParams = &outputs;
  connections_.privateOutputParams = &privateOutputParams_;
  connections_.outputStrings = &outputStrings_;
  connections_.outputCurves = &outputCurves_;
  connections_.outputSurfaces = &outputSurfaces_;
  connections_.outputCustomProperties = &outputCustomProperties_;
  connections_.midiController = &midiController_;
  connections_.defaultSettings = &settings_.GetDefaultSettings();
  connections_.useDefaultMIDIInput = &useDefaultMIDIInput_;
  connections_.useDefaultMIDIOutput = &useDefaultMIDIOutput_;
  connections_.midiProgramChangeChannel = &programChangeChannel_;
  connections_.model = model_;
  connections_.dataPath = &settings_.GetPaths();
  connections_.serializer = this;
  connections_.history = &history_;
  connections_.presets = this;
  connections_.sampleRate = &sampleRate_;
  connections_.maxBlockSize = &maxBlockSize_;
  connections_.features = features_;
  connections_.customPropertiesInitFactory = &customPropertyInitFactory_;
  connections_.dspStatePropertyFactory =
      filter_ != nullptr && filter_->GetPersistentState() != nullptr ? this : nullptr;
  connections_.guiIdleCommand =
      features_.customPropertiesOnEditorThread || features_.midiWorkOnEditorIdle ? &guiIdleCommand_ : nullptr;
  connections_.connectionNotifier = this;
  connections_.cpuMeter = features_.cpuLoadMeasuring ? this : nullptr;
  connections_.scriptStatus = this;
  model_->Connect(&connections_);
  if (editor_ != nullptr) editor_->Connect(&connections_);
  nonParameterChange_ = nonParameterChange;
  if (nonParameterChange_ != nullptr)
    ForEachInputFactoryEvent(
        [](Core::IEventProvider& event, Core::ICommand& command) { event.AddListener(command); },
        *nonParameterChange_);
  outputDataUpdate_.store(outputDataUpdate, std::memory_order_release);
}

void CAudioPluginInternalsBase::SetHostInputsReportChanges(bool on) {
  hostInputsReportChanges_.store(on, std::memory_order_release);
  compareAllHostInputs_.store(true, std::memory_order_release);
}

void CAudioPluginInternalsBase::Disconnect() {
  if (disconnected_.load()) return;
  System::ITimerProvider& timers = GetIdleTimerProvider();
  for (Core::ICommand** timer : {&garbageTimer_, &runningCheckTimer_, &midiTimer_, &notifyTimer_}) {
    if (*timer == nullptr) continue;
    timers.KillTimer(*timer, true);
    *timer = nullptr;
  }
  auto remove = [](Core::IEventProvider& event, Core::ICommand& command) { event.RemoveListener(command); };
  if (nonParameterChange_ != nullptr) ForEachInputFactoryEvent(remove, *nonParameterChange_);
  ForEachInputFactoryEvent(remove, internalStateCommand_);
  {
    Core::CLockGuard guard(inputLock_);
    for (int i = 0; i < inputCustomProperties_.GetCount(); ++i) {
      auto* item = inputCustomProperties_.Factory(i).PeekCurrent();
      if (item == nullptr) continue;
      auto& value = const_cast<IDynamicPropertyValue&>(item->Item());
      if (auto* preferences = Find<IPreferencesConnect>(value)) preferences->DisconnectPreferences();
      if (auto* metadata = Find<IMetadataConnect>(value)) metadata->DisconnectMetadata();
    }
  }
  {
    Core::CLockGuard guard(outputDataLock_);
    for (int i = 0; i < outputCustomProperties_.GetCount(); ++i) {
      const IDynamicPropertyValue* value = outputCustomProperties_.Factory(i).PeekValue();
      if (value == nullptr) continue;
      if (auto* preferences = Find<IPreferencesConnect>(const_cast<IDynamicPropertyValue&>(*value)))
        preferences->DisconnectPreferences();
    }
  }
  outputDataUpdate_.store(nullptr, std::memory_order_release);
  if (editor_ != nullptr) {
    editor_->GetModifiedEvent().RemoveListener(internalStateCommand_);
    editor_->Connect(nullptr);
  }
  delete filter_;
  filter_ = nullptr;
  privateChanges_ = nullptr;
  for (Containers::CDirtyFlagList*& list : outputDirtyLists_) list = nullptr;
  DSP::FilterPropertiesUtils::ResetReferences(variations_.GetBegin());
  DSP::FilterPropertiesUtils::ResetReferences(variations_.GetEnd());
  const bool keepOnEditor = features_.customPropertiesOnEditorThread;
  features_.customPropertiesOnEditorThread = false;
  for (int i = 0; i < inputCustomProperties_.GetCount(); ++i)
    inputCustomProperties_.Factory(i).SetRestricted(false);
  OnGarbageCollect();
  features_.customPropertiesOnEditorThread = keepOnEditor;
  model_->GetDirtyEvent().RemoveListener(internalStateCommand_);
  model_->Connect(nullptr);
  disconnected_.store(true);
}

DataModel::Objects::CCaptureCustomProperty* CAudioPluginInternalsBase::BuildProperty() const {
  if (filter_ == nullptr) return nullptr;
  return new CDSPStateProperty(*filter_, const_cast<CRankedLock*>(&filterStateLock_));
}

const DSP::IConstFilterProductInfo& CAudioPluginInternalsBase::GetFXInfo() const {
  if (productInfo_ != nullptr) return *productInfo_;
  if (filter_ != nullptr) return filter_->GetFXInfo();
  static const DSP::CFilterProductInfo empty;
  return empty;
}

void CAudioPluginInternalsBase::FillAudioInitData(DSP::AudioInitData& data) const {
  data.sampleRate = sampleRate_.GetValue();
  data.maxBlockSize = static_cast<std::int32_t>(maxBlockSize_.GetValue() + 0.5);
  data.connectedInputs = connectedInputs_.GetValue();
  data.connectedOutputs = connectedOutputs_.GetValue();
  data.inputBusses = inputBusses_.GetValue();
  data.outputBusses = outputBusses_.GetValue();
}

void CAudioPluginInternalsBase::ResetAllInputDataToDefault() {
  if (hostInputs_ != nullptr) {
    for (int i = 0; i < hostInputs_->GetCount(); ++i) {
      HostParam& param = hostInputs_->Item(i);
      param.SetValue(param.GetInfo().GetDefault());
    }
  }
  ResetNonParamInputPropertiesToDefault();
}

namespace {

template <class Factories>
void SetDefaults(Factories& factories) {
  for (int i = 0; i < factories.GetCount(); ++i) {
    auto& factory = factories.Factory(i);
    factory.SetValue(factory.GetInfo().GetDefault());
  }
}

}  // namespace

void CAudioPluginInternalsBase::ResetNonParamInputPropertiesToDefault() {
  SetDefaults(inputStrings_);
  SetDefaults(inputCurves_);
  SetDefaults(inputSurfaces_);
  ResetInputCustomPropertiesToDefault();
}

void CAudioPluginInternalsBase::ResetInputCustomPropertiesToDefault() {
  DSP::AudioInitData init;
  FillAudioInitData(init);
  for (int i = 0; i < inputCustomProperties_.GetCount(); ++i) {
    auto& factory = inputCustomProperties_.Factory(i);
    IDynamicPropertyValue* value = factory.GetInfo().GetDefault().Clone();
    AudioPluginUtils::InitAudioPropertyValue(*value, &factory.GetInfo(), GetGlobalModel(), &init);
    factory.SetValueNoCopy(value);
  }
}

// Processing ----------------------------------------------------------------

void CAudioPluginInternalsBase::EnterProcessCall() {
  processed_.store(true, std::memory_order_release);
  // Uncontended, the lock is taken without a blocking call; it waits only
  // for the message-loop thread's output update while the host was stopped.
  if (!processLock_.TryLock()) processLock_.Lock();
  running_.store(true, std::memory_order_release);
  if (features_.cpuLoadMeasuring && IsEditorConnected()) cpuWatch_.Start();
}

void CAudioPluginInternalsBase::ExitProcessCall(int samplesCount) {
  if (features_.cpuLoadMeasuring) {
    if (cpuWatch_.IsRunning()) {
      cpuWatch_.Stop();
      if (samplesCount > 0 && IsEditorConnected() && sampleRate_.GetValue() != 0.0) ComputeLoad(samplesCount);
    }
  }
  processLock_.UnLock();
  processed_.store(true, std::memory_order_release);
}

void CAudioPluginInternalsBase::ComputeLoad(int samplesCount) {
  const double elapsed = cpuWatch_.TicksToMilliseconds(cpuWatch_.GetElapsedTicks()) * 0.001;
  const double duration = static_cast<double>(samplesCount) / sampleRate_.GetValue();
  const double rate = 1.0 / duration;
  const double load = elapsed * rate;
  const double previous = averageLoad_.load(std::memory_order_relaxed);
  averageLoad_.store(load + (previous - load) * std::exp(-1.5350567286626973 * duration),
                     std::memory_order_relaxed);
  const double m = std::fabs(load);
  double maximum = maxLoad_.load(std::memory_order_relaxed);
  if (m > maximum) {
    maximum = m;
    holdCounter_ = 0;
  } else if (holdCounter_ < static_cast<int>(2.0 * rate)) {
    ++holdCounter_;
  } else {
    const int n = static_cast<int>(6.0 * rate);
    const double d = n == 0 ? 1.0 : std::exp(-2.302585092994046 * n);
    maximum = m + (maximum - m) * d;
  }
  if (m > 1.0) overload_.store(true, std::memory_order_relaxed);
  if (maximum < std::ldexp(1.0, -1021)) maximum = 0.0;
  maxLoad_.store(maximum, std::memory_order_relaxed);
}

void CAudioPluginInternalsBase::LockFilterState() {
  if (hasFilterState_) filterStateLock_.Lock();
}

void CAudioPluginInternalsBase::UnLockFilterState() {
  if (hasFilterState_) filterStateLock_.UnLock();
}

void CAudioPluginInternalsBase::LockOutputData() {
  outputDataLock_.Lock();
}

void CAudioPluginInternalsBase::UnLockOutputData() {
  outputDataLock_.UnLock();
}

// Under the process lock, so that no block runs meanwhile. The steps: record
// the rate and block size (the gesture hold time depends on both); size the
// variations for the derivatives the host wants; initialise the filter under
// its state and output locks and read back its channel configuration; read
// the parameters' slope limits, per sample; prepare the bypass fade; tell the
// custom properties the new rate; then send every input once and compute and
// publish the outputs, so that the editor shows the initialised state before
// the first block.
void CAudioPluginInternalsBase::Initialize(double sampleRate, const DSP::FilterInitData& init) {
  processed_.store(true, std::memory_order_release);
  processLock_.Lock();
  running_.store(true, std::memory_order_release);
  if (features_.cpuLoadMeasuring && IsEditorConnected()) cpuWatch_.Start();

  sampleRate_.SetValue(sampleRate);
  maxBlockSize_.SetValue(init.maxBlockSize < 0 ? 0.0 : static_cast<double>(init.maxBlockSize));
  gestureHoldTime_ = static_cast<int>(0.5 * sampleRate + init.maxBlockSize);
  if (filter_ != nullptr)
    DSP::FilterPropertiesVariationsUtils::Allocate(variations_, *filter_, init.maxDerivatives);
  compareAllHostInputs_.store(true, std::memory_order_release);
  ownOutputSync_.Initialize(sampleRate);

  if (init.resetToDefaults) LoadDefaultPreset();

  if (filter_ != nullptr) {
    DSP::FilterInitData copy = init;
    copy.resetToDefaults = false;
    LockFilterState();
    outputDataLock_.Lock();
    filter_->Initialize(sampleRate, copy);
    outputDataLock_.UnLock();
    UnLockFilterState();
    const DSP::IIOConfiguration& configuration = filter_->GetCurrentIOConfiguration();
    connectedInputs_.SetValue(init.inputsCount == -1 ? configuration.GetInputsInfo().GetCount()
                                                     : init.inputsCount);
    connectedOutputs_.SetValue(init.outputsCount == -1 ? configuration.GetOutputsInfo().GetCount()
                                                       : init.outputsCount);
    inputBusses_.SetValue(DSP::ProcessInfoUtils::GetActualInputBussesCount(configuration));
    outputBusses_.SetValue(DSP::ProcessInfoUtils::GetActualOutputBussesCount(configuration));

    const auto& params = filter_->GetInputParamsInfo();
    if (sampleRate > 0.0 && params.GetCount() > 0) {
      for (int i = 0; i < params.GetCount(); ++i) {
        double slope = 0.0;
        maxSlopes_.SetValue(i,
                            ReadMetadataParam(params.Item(i), "max_slope", slope) ? slope / sampleRate : 0.0);
      }
    }
    slopedParams_.clear();
    for (int i = 0; i < maxSlopes_.GetCount(); ++i) {
      const double slope = maxSlopes_.GetValue(i);
      if (slope != 0.0 && !std::isnan(slope)) slopedParams_.push_back(i);
    }
    bypassManager_.Initialize(*filter_, sampleRate, init.maxBlockSize);
    bypassManager_.SetFadeTime(10.0);
  }
  inputsApplied_.store(false);
  blockSeen_.store(false);

  {
    Core::CLockGuard guard(inputLock_);
    DSP::AudioInitData audio;
    FillAudioInitData(audio);
    for (int i = 0; i < inputCustomProperties_.GetCount(); ++i) {
      auto& factory = inputCustomProperties_.Factory(i);
      std::unique_ptr<IDynamicPropertyValue> clone(factory.PeekCurrent()->Item().Clone());
      bool changed = false;
      if (auto* rate = Find<DSP::ISampleRate>(*clone)) {
        if (rate->GetSampleRate() != sampleRate) rate->SetSampleRate(sampleRate);
        changed = true;
      }
      if (auto* audioInit = Find<DSP::IAudioInit>(*clone)) {
        audioInit->AudioInit(audio);
        changed = true;
      }
      if (changed) factory.SetValueNoCopy(clone.release());
    }
  }

  if (filter_ != nullptr) {
    SendInputsToFilter();
    variations_.Roll(true);
    LockFilterState();
    filter_->ComputeOutputData();
    UnLockFilterState();
    CopyOutputData(true);
  }
  for (int i = 0; i < outputParamsInfo_->GetCount(); ++i) lastSentMIDIValues_[i] = -1;
  initialized_.store(true, std::memory_order_release);

  if (cpuWatch_.IsRunning()) cpuWatch_.Stop();
  processLock_.UnLock();
  processed_.store(true, std::memory_order_release);
}

void CAudioPluginInternalsBase::UnInitialize() {
  processed_.store(true, std::memory_order_release);
  processLock_.Lock();
  running_.store(true, std::memory_order_release);
  if (filter_ != nullptr) {
    LockFilterState();
    outputDataLock_.Lock();
    filter_->UnInitialize();
    outputDataLock_.UnLock();
    UnLockFilterState();
  }
  if (cpuWatch_.IsRunning()) cpuWatch_.Stop();
  processLock_.UnLock();
  processed_.store(true, std::memory_order_release);
}

void CAudioPluginInternalsBase::CopyCurrentItems(DSP::CFilterProperties& target) {
  for (int i = 0; i < inputStrings_.GetCount() && i < target.strings.GetCount(); ++i)
    target.strings.SetValue(i, *inputStrings_.Factory(i).PeekCurrent());
  for (int i = 0; i < inputCurves_.GetCount() && i < target.curves.GetCount(); ++i)
    target.curves.SetValue(i, *inputCurves_.Factory(i).PeekCurrent());
  for (int i = 0; i < inputSurfaces_.GetCount() && i < target.surfaces.GetCount(); ++i)
    target.surfaces.SetValue(i, *inputSurfaces_.Factory(i).PeekCurrent());
  for (int i = 0; i < inputCustomProperties_.GetCount() && i < target.customs.GetCount(); ++i)
    target.customs.SetValue(i, *inputCustomProperties_.Factory(i).PeekCurrent());
}

namespace {

// Under the input lock: the current item of every changed factory goes into
// the slots (one retain, one release: the factory's item lists keep every
// item alive, so no count reaches 0 here).
template <class Factories, class Items>
bool Transfer(Factories& factories, Items& items, DSP::CFilterProperties::DirtyFlags& dirty) {
  bool changed = false;
  for (int i = 0; i < factories.GetCount() && i < items.GetCount(); ++i) {
    auto& factory = factories.Factory(i);
    // A plain read first: only a changed factory pays for the exchange.
    if (!factory.IsChanged() || !factory.TakeChanged()) continue;
    items.SetValue(i, *factory.PeekCurrent());
    dirty[i].SetDirty();
    changed = true;
  }
  return changed;
}

}  // namespace

bool CAudioPluginInternalsBase::TransferInputItems(DSP::CFilterProperties& target) {
  // The factories set the summary on every change (under the input lock,
  // which the caller holds): a block with no new item looks at none.
  if (!inputItemsChanged_.exchange(false, std::memory_order_acq_rel)) return false;
  bool changed = Transfer(inputStrings_, target.strings, target.dirty[DSP::FilterProperties::kStrings]);
  changed = Transfer(inputCurves_, target.curves, target.dirty[DSP::FilterProperties::kCurves]) || changed;
  changed =
      Transfer(inputSurfaces_, target.surfaces, target.dirty[DSP::FilterProperties::kSurfaces]) || changed;
  changed = Transfer(inputCustomProperties_, target.customs,
                     target.dirty[DSP::FilterProperties::kCustomProperties]) ||
            changed;
  return changed;
}

// Brings the end slot of the variations up to date: the host's parameter
// values (from the caller's pointers where given) where they differ, and the
// items of the factories that changed. Each change marks its dirty flag, so
// that the filter looks only at what changed. Returns the slot when anything
// changed, or always until the inputs were first applied (the filter then
// sees every input once), else null.
const DSP::IConstFilterProperties* CAudioPluginInternalsBase::FillInputPropertiesLocked(double** values,
                                                                                        bool inputLockHeld) {
  if (filter_ == nullptr) return nullptr;
  DSP::CFilterProperties& target = variations_.GetEnd();
  bool changed = false;
  const int count = filter_->GetInputParamsInfo().GetCount();
  if (hostInputs_ != nullptr && count > 0) {
    const int cached = static_cast<int>(hostInputParams_.size());
    const int params = std::min(count, target.params.GetCount());
    auto compare = [&](int i) {
      double value;
      if (values != nullptr && values[i + 1] != nullptr)
        value = *values[i + 1];
      else if (i + 1 < cached)
        value = hostInputParams_[i + 1]->GetValue();
      else
        value = hostInputs_->Item(i + 1).GetValue();
      if (Differ(value, target.params.GetValue(i))) {
        target.params.SetValue(i, value);
        target.dirty[DSP::FilterProperties::kParams][i].SetDirty();
        changed = true;
      }
    };
    // With reported changes only the reported parameters, and those whose
    // value sent lags behind by a slope limit, can differ from the values
    // last sent; a report is taken (its bit cleared) before the
    // value is read, so that a change stored meanwhile is seen again.
    const bool compareAll = values != nullptr || !hostInputsReportChanges_.load(std::memory_order_acquire) ||
                            compareAllHostInputs_.exchange(false, std::memory_order_acq_rel);
    if (compareAll) {
      for (int i = 0; i < params; ++i) compare(i);
    } else {
      for (int word = 0; word < hostInputChangeWords_; ++word) {
        if (hostInputChanges_[word].load(std::memory_order_relaxed) == 0) continue;
        std::uint64_t bits = hostInputChanges_[word].exchange(0, std::memory_order_acquire);
        while (bits != 0) {
          const int i = word * 64 + __builtin_ctzll(bits) - 1;
          bits &= bits - 1;
          if (i >= 0 && i < params) compare(i);
        }
      }
      for (int i : slopedParams_)
        if (i < params) compare(i);
    }
  }
  if (_HasInputData()) {
    if (!inputLockHeld) inputLock_.Lock();
    changed = TransferInputItems(target) || changed;
    if (!inputLockHeld) inputLock_.UnLock();
  }
  if (!inputsApplied_.load(std::memory_order_acquire)) {
    DSP::FilterPropertiesUtils::SetDirty(target);
    return &target;
  }
  return changed ? &target : nullptr;
}

const DSP::IConstFilterProperties* CAudioPluginInternalsBase::FillInputProperties(double** values) {
  return FillInputPropertiesLocked(values, false);
}

bool CAudioPluginInternalsBase::NoInputChangePending(double** values) const {
  if (values != nullptr || !slopedParams_.empty() || !inputsApplied_.load(std::memory_order_acquire) ||
      !hostInputsReportChanges_.load(std::memory_order_acquire) ||
      compareAllHostInputs_.load(std::memory_order_acquire))
    return false;
  if (_HasInputData() && inputItemsChanged_.load(std::memory_order_acquire)) return false;
  for (int word = 0; word < hostInputChangeWords_; ++word)
    if (hostInputChanges_[word].load(std::memory_order_acquire) != 0) return false;
  return true;
}

// On the audio thread, once a block. The input lock is only tried: while the
// editor holds it, the block keeps the values it had (they arrive with the
// next block). After the first block the start slot becomes the previous end
// and the derivatives ramp to the new values over the block, within each
// parameter's slope limit; before it, both slots take the new values (no ramp
// from the defaults). A block with no change pending takes no lock: a change
// reported meanwhile is seen by the next block, as when the lock is busy.
const DSP::IConstFilterPropertiesVariations* CAudioPluginInternalsBase::FillInputPropertiesVariations(
    int samplesCount, double** values) {
  const DSP::IConstFilterPropertiesVariations* result =
      NoInputChangePending(values) ? nullptr : TakeInputChanges(samplesCount, values);
  if (samplesCount > 0) blockSeen_.store(true, std::memory_order_release);
  return result;
}

const DSP::IConstFilterPropertiesVariations* CAudioPluginInternalsBase::TakeInputChanges(int samplesCount,
                                                                                         double** values) {
  if (!inputLock_.TryLock()) return nullptr;
  const DSP::IConstFilterPropertiesVariations* result = nullptr;
  if (FillInputPropertiesLocked(values, true) != nullptr) {
    if (blockSeen_.load(std::memory_order_acquire)) {
      DSP::FilterPropertiesUtils::UnDirty(variations_.GetBegin());
      variations_.ComputeLinearVariations(samplesCount, &maxSlopes_);
    } else {
      variations_.Roll(false);
    }
    result = &variations_;
  }
  inputLock_.UnLock();
  return result;
}

void CAudioPluginInternalsBase::SendInputsToFilter() {
  const DSP::IConstFilterProperties* properties = FillInputProperties(nullptr);
  if (properties == nullptr) return;
  inputsApplied_.store(true, std::memory_order_release);
  LockFilterState();
  filter_->SetInputProperties(*properties);
  UnLockFilterState();
}

void CAudioPluginInternalsBase::SetInputProperties() {
  if (filter_ == nullptr) return;
  Core::CLockGuard guard(processLock_);
  SendInputsToFilter();
  variations_.Roll(true);
}

namespace {

template <class Factories, class Values>
void ReferToDirtyOutputs(Factories& factories, const Values& values, Containers::IVector<Core::IDirty>& dirty,
                         Containers::CDirtyFlagList* list) {
  // A filter publishes a few hundred items of which a block changes a few.
  // A filter that lists its set flags has only those visited.
  if (list != nullptr) {
    const int count = std::min(factories.GetCount(), values.GetCount());
    list->TakeDirty([&](int i) {
      if (i < count) factories.Factory(i).ReferToOutput(values.GetValue(i));
    });
    return;
  }
  const int count = std::min({factories.GetCount(), dirty.GetCount(), values.GetCount()});
  // Filters that keep their flags in a collection of plain flags: the scan
  // reads each flag directly instead of making two calls per item.
  using Flags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;
  if (auto* flags = dynamic_cast<Flags*>(&dirty)) {
    for (int i = 0; i < count; ++i) {
      Core::CDirty& flag = (*flags)[i];
      if (!flag.Core::CDirty::IsDirty()) continue;
      flag.Core::CDirty::UnDirty();
      factories.Factory(i).ReferToOutput(values.GetValue(i));
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (!dirty.Item(i).IsDirty()) continue;
    dirty.Item(i).UnDirty();
    factories.Factory(i).ReferToOutput(values.GetValue(i));
  }
}

}  // namespace

// Publishes the filter's outputs after a block or a timer's computation. The
// private output values go to atomics that the message-loop thread reads
// (only those that changed when the filter tracks changes). The output items
// are copied under the output-data lock, which the audio thread only tries
// (blocking is false there): a busy lock leaves the copy pending for the
// timer. Only the items marked dirty are referred to by their factories.
// Notifications go out later on the message-loop thread, never from here on
// the audio thread.
bool CAudioPluginInternalsBase::CopyOutputData(bool blocking) {
  if (filter_ == nullptr) return true;
  const auto& privateValues = filter_->GetPrivateOutputParamsValues();
  if (privateOutputParams_.GetCount() > 0) {
    const int count = std::min(privateOutputParams_.GetCount(), privateValues.GetCount());
    if (privateChanges_ != nullptr) {
      // Only the values that changed since the last copy.
      privateChanges_->TakeChanged([this, count](int i, double value) {
        if (i < count) privateOutputValues_[i].store(value, std::memory_order_relaxed);
      });
    } else {
      for (int i = 0; i < count; ++i)
        privateOutputValues_[i].store(privateValues.GetValue(i), std::memory_order_relaxed);
    }
    privateOutputsPending_.store(true, std::memory_order_seq_cst);
  }
  if (hasOutputData_) {
    if (blocking)
      outputDataLock_.Lock();
    else if (!outputDataLock_.TryLock())
      return false;
    // The output-data lock is held: the filter-state lock, of a lower rank,
    // is only tried here.
    if (hasFilterState_ && !filterStateLock_.TryLock()) {
      outputDataLock_.UnLock();
      return false;
    }
    filter_->CopyOutputData();
    // The factories are made with the instance: a kind of item the filter
    // does not publish is not asked for.
    if (outputStrings_.GetCount() > 0)
      ReferToDirtyOutputs(outputStrings_, filter_->GetOutputStringsValues(),
                          filter_->GetOutputStringsDirtyStates(), outputDirtyLists_[0]);
    if (outputCurves_.GetCount() > 0)
      ReferToDirtyOutputs(outputCurves_, filter_->GetOutputCurvesValues(),
                          filter_->GetOutputCurvesDirtyStates(), outputDirtyLists_[1]);
    if (outputSurfaces_.GetCount() > 0)
      ReferToDirtyOutputs(outputSurfaces_, filter_->GetOutputSurfacesValues(),
                          filter_->GetOutputSurfacesDirtyStates(), outputDirtyLists_[2]);
    if (outputCustomProperties_.GetCount() > 0)
      ReferToDirtyOutputs(outputCustomProperties_, filter_->GetOutputCustomPropertiesValues(),
                          filter_->GetOutputCustomPropertiesDirtyStates(), outputDirtyLists_[3]);
    if (hasFilterState_) filterStateLock_.UnLock();
    outputDataLock_.UnLock();
    outputsPending_.store(true, std::memory_order_seq_cst);
  }
  // Off the audio thread the notifications go out at once (unless the
  // message-loop thread is delivering: it then delivers these too).
  if (blocking) DeliverOutputs();
  return true;
}

void CAudioPluginInternalsBase::ElapseSamples(int samplesCount) {
  if (filter_ == nullptr || filter_->GetOutputDataSync() == nullptr) ownOutputSync_.AddSamples(samplesCount);
  CountDownGestures(samplesCount);
}

void CAudioPluginInternalsBase::CountDownGestures(int samplesCount) {
  // Only the parameters whose bit is set hold a running count, visited in
  // index order.
  for (int word = 0; word < gestureWords_; ++word) {
    const std::uint64_t bits = activeGestures_[word].load(std::memory_order_acquire);
    if (bits != 0) CountDownGestures(word, bits, samplesCount);
  }
}

// A bit is cleared before its counter is read again, so that a gesture
// restarted meanwhile (counter stored, then bit set) keeps its bit.
void CAudioPluginInternalsBase::CountDownGestures(int word, std::uint64_t bits, int samplesCount) {
  while (bits != 0) {
    const int bit = __builtin_ctzll(bits);
    bits &= bits - 1;
    const int i = word * 64 + bit;
    const std::uint64_t mask = std::uint64_t{1} << bit;
    const int counter = gestureCounters_[i].load(std::memory_order_relaxed);
    if (counter <= 0) {
      activeGestures_[word].fetch_and(~mask, std::memory_order_acq_rel);
      if (gestureCounters_[i].load(std::memory_order_relaxed) > 0)
        activeGestures_[word].fetch_or(mask, std::memory_order_release);
      continue;
    }
    const int left = counter - samplesCount;
    gestureCounters_[i].store(left > 0 ? left : 0, std::memory_order_relaxed);
    if (left > 0) continue;
    deferredParams_[i].end.store(true, std::memory_order_release);
    parametersPending_.store(true, std::memory_order_release);
  }
}

DSP::IOutputDataSync& CAudioPluginInternalsBase::GetOutputDataSync() {
  if (filter_ != nullptr && filter_->GetOutputDataSync() != nullptr) return *filter_->GetOutputDataSync();
  return ownOutputSync_;
}

// On the message-loop thread, when the host is stopped (no blocks compute the
// outputs): when the output sync says an update is due, the current inputs
// go to the filter, it computes its outputs, and they are published; a copy
// that found the lock busy is retried on the next tick.
void CAudioPluginInternalsBase::UpdateOutputDataFromTimer() {
  if (filter_ == nullptr) return;
  DSP::IOutputDataSync& sync = GetOutputDataSync();
  if (sync.ShouldComputeOutputData()) {
    sync.Reset();
    SendInputsToFilter();
    variations_.Roll(true);
    LockFilterState();
    filter_->ComputeOutputData();
    UnLockFilterState();
    if (Core::ICommand* update = outputDataUpdate_.load(std::memory_order_acquire)) update->Execute();
    bool pending = !CopyOutputData(false);
    if (pending) pending = !CopyOutputData(false);
    SetOutputCopyPending(pending);
  } else if (IsOutputCopyPending()) {
    SetOutputCopyPending(!CopyOutputData(false));
  }
}

void CAudioPluginInternalsBase::GetUnifiedIOCount(int& inputs, int& outputs) const {
  if (filter_ == nullptr) {
    inputs = outputs = 0;
    AudioPluginUtils::GetUnifiedIOCount(inputs, outputs);
    return;
  }
  AudioPluginUtils::GetUnifiedIOCount(filter_->GetProcessInfo(), inputs, outputs);
}

// MIDI ----------------------------------------------------------------------

void CAudioPluginInternalsBase::HandleInputMIDIEndCapture(int) {}

void CAudioPluginInternalsBase::RecordLastCCMessage(const CMIDICCMessageData& message) {
  lastMessage_.Write(message);
  lastMessagePending_.store(true, std::memory_order_release);
}

void CAudioPluginInternalsBase::DeferParameterChange(int index, double value) {
  if (index < 0 || index >= inputParamsInfo_.GetCount()) return;
  CDeferredParam& deferred = deferredParams_[index];
  if (gestureCounters_[index].load(std::memory_order_relaxed) <= 0)
    deferred.begin.store(true, std::memory_order_release);
  gestureCounters_[index].store(gestureHoldTime_, std::memory_order_relaxed);
  activeGestures_[index / 64].fetch_or(std::uint64_t{1} << (index % 64), std::memory_order_release);
  deferred.value.store(value, std::memory_order_relaxed);
  deferred.set.store(true, std::memory_order_release);
  parametersPending_.store(true, std::memory_order_release);
}

void CAudioPluginInternalsBase::RecordProgramChange(int bank, int program) {
  currentMIDIBank_.store(bank, std::memory_order_relaxed);
  program_.store(program, std::memory_order_relaxed);
  programPending_.store(1, std::memory_order_release);
}

// Timers --------------------------------------------------------------------

System::ITimerProvider& CAudioPluginInternalsBase::GetIdleTimerProvider() {
  return loop_.GetObject()->Loop();
}

void CAudioPluginInternalsBase::SweepInputFactories(bool customProperties) {
  for (int i = 0; i < inputStrings_.GetCount(); ++i) inputStrings_.Factory(i).ReleaseGarbage();
  for (int i = 0; i < inputCurves_.GetCount(); ++i) inputCurves_.Factory(i).ReleaseGarbage();
  for (int i = 0; i < inputSurfaces_.GetCount(); ++i) inputSurfaces_.Factory(i).ReleaseGarbage();
  if (!customProperties) return;
  for (int i = 0; i < inputCustomProperties_.GetCount(); ++i)
    inputCustomProperties_.Factory(i).ReleaseGarbage();
}

void CAudioPluginInternalsBase::OnGarbageCollect() {
  SweepInputFactories(!features_.customPropertiesOnEditorThread);
}

void CAudioPluginInternalsBase::OnCheckRunningTimer() {
  if (outputDataUpdate_.load(std::memory_order_acquire) == nullptr || !initialized_.load() ||
      deserializing_.load())
    return;
  if (processed_.exchange(false, std::memory_order_acq_rel)) {
    idleTicks_ = 0;
    if (running_.load(std::memory_order_acquire)) return;
  } else if (!running_.load(std::memory_order_acquire)) {
    idleTicks_ = 0;
  } else {
    ++idleTicks_;
    if (idleTicks_ * 50 < 1500) return;
    if (processLock_.TryLock()) {
      idleTicks_ = 0;
      running_.store(false, std::memory_order_release);
      processLock_.UnLock();
    }
    if (running_.load(std::memory_order_acquire)) return;
  }
  if (!processLock_.TryLock()) return;
  if (running_.load(std::memory_order_acquire)) {
    processLock_.UnLock();
    return;
  }
  const int n = static_cast<int>(0.05 * sampleRate_.GetValue());
  if (filter_ == nullptr || filter_->GetOutputDataSync() == nullptr) ownOutputSync_.AddSamples(n);
  CountDownGestures(n);
  UpdateOutputDataFromTimer();
  processLock_.UnLock();
  DeliverParameterWork();
}

void CAudioPluginInternalsBase::RunPendingMIDIWork() {
  int expected = 1;
  if (programPending_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
    LoadMIDIProgram(currentMIDIBank_.load(std::memory_order_relaxed),
                    program_.load(std::memory_order_relaxed));
  const int steps = presetSteps_.exchange(0, std::memory_order_acq_rel);
  if (steps != 0) _LoadPresetNumber(lastLoadedPresetIndex_.load() + steps);
}

void CAudioPluginInternalsBase::OnMIDIIdle() {
  if (features_.midiWorkOnEditorIdle) return;
  RunPendingMIDIWork();
}

void CAudioPluginInternalsBase::OnGUIIdle() {
  if (features_.customPropertiesOnEditorThread) {
    for (int i = 0; i < inputCustomProperties_.GetCount(); ++i) {
      auto& factory = inputCustomProperties_.Factory(i);
      factory.SetRestricted(true, System::Threading::GetCurrentThreadId());
      factory.ReleaseGarbage();
    }
  }
  if (features_.midiWorkOnEditorIdle) RunPendingMIDIWork();
}

void CAudioPluginInternalsBase::DeliverParameterWork() {
  if (!parametersPending_.exchange(false, std::memory_order_acq_rel) || hostInputs_ == nullptr) return;
  for (int i = 0; i < hostInputs_->GetCount() && i < inputParamsInfo_.GetCount(); ++i) {
    CDeferredParam& deferred = deferredParams_[i];
    HostParam& param = hostInputs_->Item(i);
    // MIDI opens a gesture only on a parameter that is not in one (a
    // user's drag), and its hold time ends only the gesture it opened.
    if (deferred.begin.exchange(false, std::memory_order_acq_rel) && !param.IsCapturing()) {
      param.BeginCapture();
      deferred.ownsGesture = true;
    }
    if (deferred.set.exchange(false, std::memory_order_acq_rel))
      param.SetValue(deferred.value.load(std::memory_order_relaxed));
    if (deferred.end.exchange(false, std::memory_order_acq_rel) && deferred.ownsGesture) {
      deferred.ownsGesture = false;
      param.EndCapture();
    }
  }
}

void CAudioPluginInternalsBase::DeliverOutputs() {
  // Initialize (host's main thread, under the process lock) and the
  // message-loop thread both deliver. One thread delivers at a time and none
  // waits for the other (a lock here could hold Initialize, and with it the
  // process lock the audio thread takes, behind the listeners the loop
  // thread runs): a thread that finds the other delivering leaves its values
  // pending, and the delivering one looks for pending values again after it
  // has let go. Sequentially consistent, with the pending flags' stores, so
  // that either the late thread takes over or the leaving one sees its flags.
  do {
    if (delivering_.exchange(true, std::memory_order_seq_cst)) return;
    DeliverPrivateOutputs();
    NotifyOutputChanges();
    delivering_.store(false, std::memory_order_seq_cst);
  } while (privateOutputsPending_.load(std::memory_order_seq_cst) ||
           outputsPending_.load(std::memory_order_seq_cst));
}

void CAudioPluginInternalsBase::DeliverPrivateOutputs() {
  if (!privateOutputsPending_.exchange(false, std::memory_order_acq_rel)) return;
  for (int i = 0; i < privateOutputParams_.GetCount(); ++i)
    privateOutputParams_.Item(i).SetValue(privateOutputValues_[i].load(std::memory_order_relaxed));
}

template <class Factories>
void CAudioPluginInternalsBase::NotifyChanged(Factories& factories) {
  for (int i = 0; i < factories.GetCount(); ++i) {
    auto& factory = factories.Factory(i);
    if (factory.TakeChanged()) factory.NotifyValueChanged();
  }
}

void CAudioPluginInternalsBase::NotifyOutputChanges() {
  if (!outputsPending_.exchange(false, std::memory_order_acq_rel)) return;
  NotifyChanged(outputStrings_);
  NotifyChanged(outputCurves_);
  NotifyChanged(outputSurfaces_);
  NotifyChanged(outputCustomProperties_);
}

void CAudioPluginInternalsBase::OnDeferredNotifications() {
  DeliverParameterWork();
  if (lastMessagePending_.exchange(false, std::memory_order_acq_rel)) {
    midiController_.GetLastCCMessage().SetMessage(lastMessage_.Read(), true);
    midiController_.GetMessageReceivedEvent();
  }
  DeliverOutputs();
}

void CAudioPluginInternalsBase::OnDefaultMIDIInputChanged() {
  if (useDefaultMIDIInput_.GetValue())
    settings_.GetDefaultSettings().GetInputCCSettings(midiController_.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnDefaultMIDIOutputChanged() {
  if (useDefaultMIDIOutput_.GetValue())
    settings_.GetDefaultSettings().GetOutputCCSettings(midiController_.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnDefaultOutputRefreshRateChanged() {
  // Blocks read the pacing: it changes under the process lock, never beside one.
  Core::CLockGuard guard(processLock_);
  GetOutputDataSync().SetRefreshRate(settings_.GetDefaultSettings().GetOutputRefreshRate());
}

CAudioPluginInternals::CAudioPluginInternals(const CAudioPluginData& data, const char* format)
    : CAudioPluginInternalsBase(data, GetAudioPluginInternalsSettings(data.packageInfo), format) {}

}  // namespace Omber::Audio::Plugin
