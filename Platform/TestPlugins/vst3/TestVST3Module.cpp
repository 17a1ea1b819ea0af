// Our VST3 test module: a factory with a split audio component, its separate
// controller and a single-component audio class, configured and observed by
// the hosting tests through TestVST3Control.h. The audio is a gain (parameter
// 0, normalized) that a bypass parameter (when configured) skips; note-ons are
// echoed to the output events.

#include <Platform/SDK/VST3/VST3HostClasses.h>
#include <Platform/TestPlugins/vst3/TestVST3Control.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Serves as a scriptable plug-in for hosting tests: it behaves as the test configured it and
// records what the host did. The factory creates objects by class ID, and each controller or
// component copies the configuration as it is constructed. A component inherits the whole
// controller but exposes that side to queryInterface when it is the single class. During a block,
// parameter changes and events are read and noted, the gain is rendered, and the finished record
// goes into the shared log. The exported edit functions act on the controller that most recently
// initialized successfully.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace OmberTestVST3 {
namespace {

using namespace Steinberg::Vst;

TestConfig& Config() {
  static TestConfig config;
  return config;
}

// Built on first use and shared by every object in the module. Holders of its mutex must not call
// another method that locks it, because std::mutex is not recursive.
TestLog& Log() {
  static TestLog log;
  return log;
}

int64 Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Widens character by character and stops at 127, leaving the last of the 128 places for the
// terminator. A null text gives an empty string.
void CopyTo(String128 target, const char* text) {
  std::size_t i = 0;
  for (; text && text[i] && i < 127; ++i) target[i] = static_cast<TChar>(text[i]);
  target[i] = 0;
}

FUID Cid(const uint32 (&words)[4]) {
  return FUID(words[0], words[1], words[2], words[3]);
}

template <class I, class O>
bool Grant(const TUID iid, void** obj, O* object) {
  if (!IidEqual(iid, I::iid.data())) return false;
  object->addRef();
  *obj = static_cast<I*>(object);
  return true;
}

// One bit per speaker, filled from the lowest: 2 channels give binary 11, 6 give 111111. Mono has
// its own constant, and from 64 channels on all bits are set because shifting a 64-bit value by 64
// is undefined.
SpeakerArrangement ArrangementFor(int32 channels) {
  if (channels <= 0) return 0;
  if (channels == 1) return SpeakerArr::kMono;
  return channels >= 64 ? ~0ULL : (1ULL << channels) - 1;
}

// Turns an arrangement back into a channel count, since each speaker is one bit.
int32 BitCount(SpeakerArrangement arrangement) {
  return static_cast<int32>(__builtin_popcountll(arrangement));
}

// The values of the parameters, normalized, shared by the audio side.
struct ParamValues {
  double values[kMaxParams] = {};
  void Reset(const TestConfig& config) {
    for (int i = 0; i < kMaxParams; ++i) values[i] = config.params[i].defaultNormalized;
  }
  // Stores the full array, 16 doubles or 128 bytes, whatever the configured parameter count. Read
  // expects exactly that size, so a component's state can be handed to a controller. The stream
  // must not be null here; the const_cast is there because write takes a non-const pointer.
  tresult Write(IBStream* stream) const {
    int32 written = 0;
    return stream->write(const_cast<double*>(values), sizeof(values), &written) == kResultOk &&
                   written == static_cast<int32>(sizeof(values))
               ? kResultOk
               : kResultFalse;
  }
  tresult Read(IBStream* stream) {
    // Reading into a local array first means that a failed or short read leaves the current values
    // untouched.
    double read[kMaxParams];
    int32 count = 0;
    if (!stream || stream->read(read, sizeof(read), &count) != kResultOk ||
        count != static_cast<int32>(sizeof(read)))
      return kResultFalse;
    std::memcpy(values, read, sizeof(read));
    return kResultOk;
  }
};

class Controller;
// A plain pointer without a reference: a successful initialize sets it and the destructor clears
// it. The exported edit functions reach their controller through it.
std::atomic<Controller*> lastController{nullptr};

// The edit controller: parameters, programs, MIDI mapping, its own state.
class Controller : public FObject,
                   public IEditController,
                   public IEditController2,
                   public IMidiMapping,
                   public IUnitInfo,
                   public IConnectionPoint {
 public:
  // Components pass false for `separate`, so their calls are not counted as those of a separate
  // controller. The live count is raised here for components too, as this is their base
  // constructor.
  explicit Controller(bool separate) : config_(Config()), separate_(separate) {
    values_.Reset(config_);
    std::lock_guard<std::mutex> guard(Log().lock);
    ++Log().liveObjects;
  }
  ~Controller() override {
    Controller* self = this;
    // Clears the pointer only if it still names this object, so an older controller that dies late
    // doesn't unregister a newer one.
    lastController.compare_exchange_strong(self, nullptr);
    std::lock_guard<std::mutex> guard(Log().lock);
    --Log().liveObjects;
  }

  tresult queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    if (Grant<IEditController>(iid, obj, this) || Grant<IPluginBase>(iid, obj, this) ||
        Grant<IEditController2>(iid, obj, this) || Grant<IConnectionPoint>(iid, obj, this))
      return kResultOk;
    // MIDI mapping and units are offered only when configured. With mappedController at -1 or
    // programCount at 0 the query falls through to the base class, and the host sees a controller
    // without that feature.
    if (config_.mappedController >= 0 && Grant<IMidiMapping>(iid, obj, this)) return kResultOk;
    if (config_.programCount > 0 && Grant<IUnitInfo>(iid, obj, this)) return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  // Several bases declare addRef and release; these overrides send them all to the one count in
  // FObject.
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult initialize(FUnknown* context) override {
    if (separate_) {
      std::lock_guard<std::mutex> guard(Log().lock);
      // Counted before the checks, so failed attempts show up in the log as well.
      ++Log().controllerInitializeCalls;
    }
    if (!context) return kInvalidArgument;
    if (separate_ && config_.controllerInitFails) return kResultFalse;
    lastController = this;
    return kResultOk;
  }
  tresult terminate() override {
    if (separate_) {
      std::lock_guard<std::mutex> guard(Log().lock);
      ++Log().terminateCalls;
    }
    // Done after the log's lock is released, because dropping the handler can run host code.
    setComponentHandler(nullptr);
    return kResultOk;
  }

  // Takes the stream written by the component's getState, which brings this side's values in line
  // with the audio side.
  tresult setComponentState(IBStream* state) override { return values_.Read(state); }
  tresult setState(IBStream* state) override {
    int32 count = 0;
    if (!state || state->read(&extra_, sizeof(extra_), &count) != kResultOk || count != sizeof(extra_))
      return kResultFalse;
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().controllerStateRead = extra_;
    return kResultOk;
  }
  tresult getState(IBStream* state) override {
    int32 count = 0;
    // Advances before writing, so successive saves differ: the first writes 1.125, the second
    // 2.125. A test can thus tell which save a later setState read back. The number advances even
    // if the write fails.
    extra_ += 1;
    if (!state || state->write(&extra_, sizeof(extra_), &count) != kResultOk) return kResultFalse;
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().controllerStateWritten = extra_;
    return kResultOk;
  }
  int32 getParameterCount() override { return config_.paramCount; }
  tresult getParameterInfo(int32 index, ParameterInfo& info) override {
    if (index < 0 || index >= config_.paramCount) return kInvalidArgument;
    const TestParam& param = config_.params[index];
    // Zeroes the structure first, so fields not set below don't carry over what the caller had in
    // them.
    std::memset(&info, 0, sizeof(info));
    info.id = Id(index);
    CopyTo(info.title, param.title);
    CopyTo(info.shortTitle, param.title);
    CopyTo(info.units, "dB");
    info.stepCount = param.stepCount;
    info.defaultNormalizedValue = param.defaultNormalized;
    info.unitId = param.unitId;
    info.flags = param.flags;
    return kResultOk;
  }
  tresult getParamStringByValue(ParamID id, ParamValue value, String128 string) override {
    const int index = Index(id);
    if (index < 0) return kInvalidArgument;
    char text[64];
    // Shows the plain value, not the normalized one: with a range of 0 to 10, a value of 0.25
    // becomes "2.5 units".
    std::snprintf(text, sizeof(text), "%.1f units", normalizedParamToPlain(id, value));
    CopyTo(string, text);
    return kResultOk;
  }
  tresult getParamValueByString(ParamID id, TChar* string, ParamValue& value) override {
    const int index = Index(id);
    if (index < 0 || !string) return kInvalidArgument;
    char text[64];
    std::size_t i = 0;
    // Narrows at most 63 characters for strtod, which stops at the first character that is not
    // part of a number. Text from getParamStringByValue, such as "2.5 units", is therefore
    // accepted with its suffix.
    for (; string[i] && i < sizeof(text) - 1; ++i) text[i] = static_cast<char>(string[i]);
    text[i] = 0;
    char* end = nullptr;
    const double plain = std::strtod(text, &end);
    // No number at the start of the text; `value` is left as it was.
    if (end == text) return kResultFalse;
    value = plainParamToNormalized(id, plain);
    return kResultOk;
  }
  ParamValue normalizedParamToPlain(ParamID id, ParamValue value) override {
    const int index = Index(id);
    if (index < 0) return 0;
    const TestParam& param = config_.params[index];
    // Linear and not clamped, so a value outside 0 to 1 gives a plain value outside the range.
    return param.minPlain + value * (param.maxPlain - param.minPlain);
  }
  ParamValue plainParamToNormalized(ParamID id, ParamValue plain) override {
    const int index = Index(id);
    if (index < 0) return 0;
    const TestParam& param = config_.params[index];
    // An empty range would divide by zero below.
    if (param.maxPlain == param.minPlain) return 0;
    // With a range of -60 to 0, a plain -15 gives 45 / 60 = 0.75, while a plain 6 gives 1.1 and is
    // clamped to 1.
    return std::clamp((plain - param.minPlain) / (param.maxPlain - param.minPlain), 0.0, 1.0);
  }
  ParamValue getParamNormalized(ParamID id) override {
    const int index = Index(id);
    return index < 0 ? 0 : values_.values[index];
  }
  // Changes the controller's copy only. The audio side gets the value when the host passes it to
  // process as a parameter change.
  tresult setParamNormalized(ParamID id, ParamValue value) override {
    const int index = Index(id);
    if (index < 0) return kInvalidArgument;
    // Runs before the store, so while the callback holds this call, getParamNormalized still
    // returns the old value.
    if (config_.onSetParam) config_.onSetParam(config_.onSetParamContext, id, value);
    values_.values[index] = value;
    // Calls back into the host while its own call is still in progress; the new value is already
    // stored by then.
    if (config_.performEditInsideSet && handler_) handler_->performEdit(id, value);
    return kResultOk;
  }
  tresult setComponentHandler(IComponentHandler* handler) override {
    // The new handler gains its reference before the old one loses its own. If both are the same
    // object, the reverse order could destroy it in between. Null just drops the current handler.
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return kResultOk;
  }
  IPlugView* createView(FIDString) override { return nullptr; }

  tresult setKnobMode(KnobMode mode) override {
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().knobMode = mode;
    return kResultOk;
  }
  tresult openHelp(TBool) override { return kResultFalse; }
  tresult openAboutBox(TBool) override { return kResultFalse; }

  tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber controller,
                                      ParamID& id) override {
    // Any channel from 0 up is accepted, so the one mapped controller number leads to parameter 0
    // on all channels of the first event bus.
    if (busIndex != 0 || channel < 0 || controller != config_.mappedController) return kResultFalse;
    id = Id(0);
    return kResultOk;
  }

  int32 getUnitCount() override { return 1; }
  tresult getUnitInfo(int32 index, UnitInfo& info) override {
    if (index != 0) return kInvalidArgument;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    CopyTo(info.name, "Root");
    // The same ID as in getProgramListInfo and getProgramName; the three must agree for the host
    // to find the root unit's programs.
    info.programListId = 77;
    return kResultOk;
  }
  int32 getProgramListCount() override { return 1; }
  tresult getProgramListInfo(int32 index, ProgramListInfo& info) override {
    if (index != 0) return kInvalidArgument;
    info.id = 77;
    CopyTo(info.name, "Programs");
    info.programCount = config_.programCount;
    return kResultOk;
  }
  tresult getProgramName(ProgramListID listId, int32 program, String128 name) override {
    if (listId != 77 || program < 0 || program >= config_.programCount) return kInvalidArgument;
    char text[32];
    // Indexes start at 0 and names at 1: program 0 is "Program 1".
    std::snprintf(text, sizeof(text), "Program %d", program + 1);
    CopyTo(name, text);
    return kResultOk;
  }
  tresult getProgramInfo(ProgramListID, int32, const char8*, String128) override { return kResultFalse; }
  tresult hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
  tresult getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
  UnitID getSelectedUnit() override { return kRootUnitId; }
  tresult selectUnit(UnitID) override { return kResultOk; }
  tresult getUnitByBus(MediaType type, BusDirection dir, int32 bus, int32 channel, UnitID& unit) override {
    if (type != kEvent || dir != kInput || bus != 0 || channel < 0) return kResultFalse;
    unit = kRootUnitId;
    return kResultOk;
  }
  tresult setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

  tresult connect(IConnectionPoint* other) override {
    if (!other) return kInvalidArgument;
    std::lock_guard<std::mutex> guard(Log().lock);
    ++Log().connectCalls;
    return kResultOk;
  }
  tresult disconnect(IConnectionPoint*) override { return kResultOk; }
  tresult notify(IMessage*) override { return kResultOk; }

  // Imitates an edit made in the plug-in's own interface: stores the value, then tells the host.
  // It bypasses setParamNormalized, so onSetParam isn't called. An unknown ID isn't stored but
  // still reaches the handler.
  void PerformEdit(ParamID id, double value) {
    const int index = Index(id);
    if (index >= 0) values_.values[index] = value;
    if (handler_) handler_->performEdit(id, value);
  }
  void Gesture(ParamID id, bool begin) {
    if (!handler_) return;
    if (begin)
      handler_->beginEdit(id);
    else
      handler_->endEdit(id);
  }

  // IDs are offset from indexes so that a host mixing up the two is noticed: index 0 has ID 100.
  static ParamID Id(int index) { return static_cast<ParamID>(100 + index); }
  // Reverses Id and gives -1 for unknown IDs. With three parameters, 102 gives index 2 and 103
  // gives -1.
  int Index(ParamID id) const {
    const int index = static_cast<int>(id) - 100;
    return index >= 0 && index < config_.paramCount ? index : -1;
  }

 protected:
  // A copy taken at construction, so configuring the module again affects later objects and leaves
  // this one as it is.
  const TestConfig config_;
  bool separate_;
  // The controller's view of the parameters; a component keeps a second set for its audio side.
  ParamValues values_;
  double extra_ = 0.125;
  // Holds one reference, managed by setComponentHandler.
  IComponentHandler* handler_ = nullptr;
};

// The audio component and processor, optionally its own controller.
class Component : public Controller, public IComponent, public IAudioProcessor {
 public:
  explicit Component(bool single) : Controller(false), single_(single) { audio_.Reset(config_); }
  // The component's terminate leaves the handler in place, so its reference is dropped here.
  ~Component() override { Controller::setComponentHandler(nullptr); }

  tresult queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    if (Grant<IComponent>(iid, obj, this) || Grant<IAudioProcessor>(iid, obj, this) ||
        Grant<IConnectionPoint>(iid, obj, this))
      return kResultOk;
    // Handled apart from Grant because IPluginBase is a base of both IComponent and
    // IEditController, which makes a direct cast from Component ambiguous. The way through
    // IComponent is chosen.
    if (IidEqual(iid, IPluginBase::iid.data())) {
      addRef();
      *obj = static_cast<IComponent*>(this);
      return kResultOk;
    }
    // A split component inherits the controller interfaces too but doesn't admit to them, so the
    // host has to create the separate controller class.
    if (single_) return Controller::queryInterface(iid, obj);
    return FObject::queryInterface(iid, obj);
  }
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult initialize(FUnknown* context) override {
    {
      // The lock ends with this block. In the hanging mode below, a test can still read the log
      // and see that the call arrived.
      std::lock_guard<std::mutex> guard(Log().lock);
      ++Log().componentInitializeCalls;
    }
    switch (config_.componentInitMode) {
      case 1:
        return kResultFalse;
      case 2:
        std::abort();
      case 3:
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      default:
        break;
    }
    // A single component also goes through the controller's initialize, which registers it as the
    // latest controller. A split one merely needs a context.
    return single_ ? Controller::initialize(context) : (context ? kResultOk : kInvalidArgument);
  }
  tresult terminate() override {
    std::lock_guard<std::mutex> guard(Log().lock);
    ++Log().terminateCalls;
    return kResultOk;
  }

  tresult getControllerClassId(TUID classId) override {
    // Failure here tells the host that there is no separate controller class to create.
    if (single_) return kResultFalse;
    Cid(kTestControllerCID).toTUID(classId);
    return kResultOk;
  }
  tresult setIoMode(IoMode) override { return kResultOk; }
  int32 getBusCount(MediaType type, BusDirection dir) override {
    if (type == kEvent) return config_.eventBuses ? 1 : 0;
    // Gives 0, 1 or 2 input buses. Without a main input the side chain moves up to index 0, which
    // the other bus methods take into account.
    if (dir == kInput) return (config_.inputChannels > 0 ? 1 : 0) + (config_.sideChain ? 1 : 0);
    return 1;
  }
  tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
    if (index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = type;
    bus.direction = dir;
    if (type == kEvent) {
      bus.channelCount = 16;
      CopyTo(bus.name, "MIDI");
      bus.flags = BusInfo::kDefaultActive;
      return kResultOk;
    }
    // The side chain is input 1, or input 0 when there is no main input.
    const bool side = dir == kInput && (index == 1 || config_.inputChannels <= 0);
    // Derived from the current arrangement, so after the host has settled on mono the bus reports
    // one channel. This also works when getBusArrangement is configured to fail.
    bus.channelCount = BitCount(Arrangement(dir, index));
    CopyTo(bus.name, side ? "Side chain" : dir == kInput ? "Input" : "Output");
    bus.busType = side ? kAux : kMain;
    bus.flags = side ? 0 : BusInfo::kDefaultActive;
    return kResultOk;
  }
  tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
  tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override {
    // Event buses are accepted without a log entry.
    if (type != kAudio) return kResultOk;
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().busActivations.push_back({dir, index, state != 0});
    return kResultOk;
  }
  tresult setActive(TBool) override { return kResultOk; }
  // IComponent and IEditController declare this method with the same signature, so for a single
  // component this override serves both and the controller's own setState isn't reached through
  // either interface. getState works the same way.
  tresult setState(IBStream* state) override {
    const tresult result = audio_.Read(state);
    // A single component holds both sets of values, so the controller side is updated along with
    // the audio side.
    if (result == kResultOk && single_) values_ = audio_;
    return result;
  }
  tresult getState(IBStream* state) override {
    if (config_.componentGetStateFails || !state) return kResultFalse;
    return audio_.Write(state);
  }

  tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                             int32 numOuts) override {
    {
      // Logged before any check, so rejected proposals can be seen too.
      std::lock_guard<std::mutex> guard(Log().lock);
      Log().lastInputArrangements.assign(inputs, inputs + std::max(0, numIns));
      Log().lastOutputArrangements.assign(outputs, outputs + std::max(0, numOuts));
    }
    // The bus counts must match before the first elements are read below.
    if (numIns != getBusCount(kAudio, kInput) || numOuts != 1) return kResultFalse;
    const SpeakerArrangement mainIn = config_.inputChannels > 0 ? ArrangementFor(config_.inputChannels) : 0;
    const SpeakerArrangement mainOut = ArrangementFor(config_.outputChannels);
    // Mono has to be chosen for both directions. With stereo as default and acceptMono set, mono
    // to mono passes but mono to stereo is refused.
    const bool mono = config_.acceptMono && outputs[0] == SpeakerArr::kMono &&
                      (config_.inputChannels <= 0 || inputs[0] == SpeakerArr::kMono);
    const bool main = outputs[0] == mainOut && (config_.inputChannels <= 0 || inputs[0] == mainIn);
    if (!mono && !main) return kResultFalse;
    // Past the main input there is just the side chain, which may be empty (0) or stereo.
    for (int32 i = config_.inputChannels > 0 ? 1 : 0; i < numIns; ++i)
      if (inputs[i] != 0 && inputs[i] != SpeakerArr::kStereo) return kResultFalse;
    // Stored after every check has passed, so a refused proposal keeps the arrangement accepted
    // earlier.
    inputArrangement_ = config_.inputChannels > 0 ? inputs[0] : 0;
    outputArrangement_ = outputs[0];
    return kResultOk;
  }
  tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) override {
    if (config_.failBusArrangement) return kResultFalse;
    if (index < 0 || index >= getBusCount(kAudio, dir)) return kInvalidArgument;
    arrangement = Arrangement(dir, index);
    return kResultOk;
  }
  tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
  uint32 getLatencySamples() override { return static_cast<uint32>(config_.latency); }
  tresult setupProcessing(ProcessSetup& setup) override {
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().lastSetup = setup;
    return kResultOk;
  }
  tresult setProcessing(TBool) override { return kResultOk; }
  // Fills a local record while the block is handled and takes the log's lock at the very end. A
  // test reading the log therefore isn't held up by a long block, and sees the call once its
  // output has been written.
  tresult process(ProcessData& data) override {
    ProcessCall call;
    call.time = Now();
    call.numSamples = data.numSamples;
    call.numInputs = data.numInputs;
    call.numOutputs = data.numOutputs;
    call.nullChannelPointers = true;
    // Looks at the output channels: one that has a buffer is enough to clear the flag.
    for (int32 b = 0; b < data.numOutputs; ++b)
      for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
        if (data.outputs[b].channelBuffers32 && data.outputs[b].channelBuffers32[c])
          call.nullChannelPointers = false;
    // Starts true if some output has a buffer and is cleared by a missing input pointer or a
    // nonzero sample. A call without inputs thus counts as silent.
    call.silentInputs = !call.nullChannelPointers;
    for (int32 b = 0; b < data.numInputs; ++b)
      for (int32 c = 0; c < data.inputs[b].numChannels; ++c) {
        const float* samples = data.inputs[b].channelBuffers32 ? data.inputs[b].channelBuffers32[c] : nullptr;
        for (int32 s = 0; samples && s < data.numSamples; ++s) call.silentInputs &= samples[s] == 0.0f;
        call.silentInputs &= samples != nullptr;
      }
    call.hasOutputChanges = data.outputParameterChanges != nullptr;
    if (data.outputParameterChanges && config_.reportedParam >= 0) {
      int32 queueIndex = 0;
      int32 pointIndex = 0;
      // reportedParam is an index, so 2 is reported as ID 102. The list may refuse a queue by
      // returning null, and then nothing is reported.
      if (IParamValueQueue* queue =
              data.outputParameterChanges->addParameterData(Id(config_.reportedParam), queueIndex))
        queue->addPoint(0, config_.reportedValue, pointIndex);
    }
    if (data.processContext) {
      call.hasContext = true;
      call.context = *data.processContext;
    }
    if (IParameterChanges* changes = data.inputParameterChanges) {
      for (int32 q = 0; q < changes->getParameterCount(); ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        for (int32 p = 0; queue && p < queue->getPointCount(); ++p) {
          int32 offset = 0;
          double value = 0;
          queue->getPoint(p, offset, value);
          // Every point is logged with its offset, even for IDs this module doesn't know.
          call.points.push_back({queue->getParameterId(), offset, value});
          const int index = Index(queue->getParameterId());
          // Offsets don't affect the sound: the last point read wins for the whole block. Points
          // of 0.2 at offset 0 and 0.8 at offset 100 render all samples with a gain of 0.8.
          if (index >= 0) audio_.values[index] = value;
        }
      }
    }
    if (data.inputEvents) {
      for (int32 e = 0; e < data.inputEvents->getEventCount(); ++e) {
        Event event{};
        if (data.inputEvents->getEvent(e, event) != kResultOk) continue;
        call.events.push_back(event);
        if (config_.echoNotes && data.outputEvents && event.type == Event::kNoteOnEvent) {
          // A copy, so the echo keeps everything from the incoming note except the velocity.
          Event echo = event;
          echo.noteOn.velocity = 0.5f;
          data.outputEvents->addEvent(echo);
        }
      }
    }
    // Sleeps after the input has been read and before any output is written, without holding the
    // log's lock.
    if (config_.processSleepMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(config_.processSleepMs));
    Render(data);
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().processCalls.push_back(std::move(call));
    return kResultOk;
  }
  uint32 getTailSamples() override { return static_cast<uint32>(config_.tail); }

  tresult connect(IConnectionPoint* other) override { return Controller::connect(other); }
  tresult disconnect(IConnectionPoint* other) override { return Controller::disconnect(other); }
  tresult notify(IMessage* message) override { return Controller::notify(message); }

 private:
  // The arrangement in force for a bus. A stored 0 means that the host has not settled on one, so
  // the configured channel count decides. The side chain is always reported as stereo.
  SpeakerArrangement Arrangement(BusDirection dir, int32 index) const {
    if (dir == kOutput)
      return outputArrangement_ ? outputArrangement_ : ArrangementFor(config_.outputChannels);
    if (index == 0 && config_.inputChannels > 0)
      return inputArrangement_ ? inputArrangement_ : ArrangementFor(config_.inputChannels);
    return SpeakerArr::kStereo;
  }

  // Plays the first input bus into the first output bus, channel by channel. An output channel
  // without a matching input is filled with silence: a mono input with a stereo output leaves the
  // right channel at 0.
  void Render(ProcessData& data) {
    if (data.numSamples <= 0 || data.numOutputs < 1) return;
    bool bypass = false;
    // A parameter flagged as bypass and set above 0.5 fixes the gain at 1, so the input passes
    // unchanged.
    for (int i = 0; i < config_.paramCount; ++i)
      if ((config_.params[i].flags & ParameterInfo::kIsBypass) && audio_.values[i] > 0.5) bypass = true;
    // The normalized value is used directly as a linear factor: 0.5 halves the samples, and the
    // default of 0 mutes them.
    const float gain = bypass ? 1.0f : static_cast<float>(audio_.values[0]);
    AudioBusBuffers& out = data.outputs[0];
    for (int32 c = 0; c < out.numChannels; ++c) {
      float* target = out.channelBuffers32 ? out.channelBuffers32[c] : nullptr;
      if (!target) continue;
      const float* source = nullptr;
      if (data.numInputs > 0 && c < data.inputs[0].numChannels && data.inputs[0].channelBuffers32)
        source = data.inputs[0].channelBuffers32[c];
      for (int32 s = 0; s < data.numSamples; ++s) target[s] = source ? source[s] * gain : 0.0f;
    }
  }

  bool single_;
  // The values used for rendering. They change through process and setState, not through
  // setParamNormalized.
  ParamValues audio_;
  SpeakerArrangement inputArrangement_ = 0;
  SpeakerArrangement outputArrangement_ = 0;
};

// Publishes the three classes and creates them. The index order in getClassInfo2 is split, single,
// controller; countClasses, the range check and the name tables there must stay in step.
class Factory : public FObject, public IPluginFactory2 {
 public:
  tresult queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    if (Grant<IPluginFactory2>(iid, obj, this) || Grant<IPluginFactory>(iid, obj, this)) return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult getFactoryInfo(PFactoryInfo* info) override {
    if (!info) return kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    std::strcpy(info->vendor, "Omber Test Factory");
    std::strcpy(info->url, "https://example.invalid");
    return kResultOk;
  }
  int32 countClasses() override { return 3; }
  tresult getClassInfo(int32 index, PClassInfo* info) override {
    PClassInfo2 full{};
    if (!info || getClassInfo2(index, &full) != kResultOk) return kInvalidArgument;
    // PClassInfo2 begins with the same fields as PClassInfo, so copying the leading bytes gives
    // the older structure.
    std::memcpy(info, &full, sizeof(PClassInfo));
    return kResultOk;
  }
  tresult getClassInfo2(int32 index, PClassInfo2* info) override {
    if (!info || index < 0 || index > 2) return kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    static const char* const kNames[] = {"Omber Test Split", "Omber Test Single", "Omber Test Controller"};
    static const char* const kSubCategories[] = {"Fx|Delay", "Instrument|Synth", ""};
    const uint32(&words)[4] = index == 0 ? kTestSplitCID : index == 1 ? kTestSingleCID : kTestControllerCID;
    Cid(words).toTUID(info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    // The category keeps a host from listing the controller as an audio plug-in.
    std::strcpy(info->category, index == 2 ? "Component Controller Class" : "Audio Module Class");
    std::strcpy(info->name, kNames[index]);
    std::strcpy(info->subCategories, kSubCategories[index]);
    std::strcpy(info->vendor, "Omber Test");
    std::strcpy(info->version, "1.2.3");
    std::strcpy(info->sdkVersion, "VST 3.7");
    return kResultOk;
  }
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override {
    if (!cid || !iid || !obj) return kInvalidArgument;
    *obj = nullptr;
    // Despite the string type, cid and iid point to raw 16-byte IDs, not to text.
    const FUID wanted = FUID::fromTUID(cid);
    // The casts below go through a particular interface because FUnknown is reachable by several
    // paths from these classes.
    FUnknown* made = nullptr;
    if (wanted == Cid(kTestSplitCID))
      made = static_cast<IComponent*>(new Component(false));
    else if (wanted == Cid(kTestSingleCID))
      made = static_cast<IComponent*>(new Component(true));
    else if (wanted == Cid(kTestControllerCID))
      made = static_cast<IEditController*>(new Controller(true));
    if (!made) return kResultFalse;
    const tresult result = made->queryInterface(iid, obj);
    // Gives up the reference from construction. After a successful query the caller holds the
    // remaining one; after a failed query the object is destroyed here.
    made->release();
    return result;
  }
};

}  // namespace
}  // namespace OmberTestVST3

// Creates a new factory on each call, and the caller owns its reference. Factories are not part of
// the log's live object count.
TEST_EXPORT Steinberg::IPluginFactory* GetPluginFactory() {
  return new OmberTestVST3::Factory;
}

TEST_EXPORT bool ModuleEntry(void* handle) {
  std::lock_guard<std::mutex> guard(OmberTestVST3::Log().lock);
  ++OmberTestVST3::Log().moduleEntryCalls;
  // A null handle makes the load fail, though the call has been counted.
  return handle != nullptr;
}

TEST_EXPORT bool ModuleExit() {
  std::lock_guard<std::mutex> guard(OmberTestVST3::Log().lock);
  ++OmberTestVST3::Log().moduleExitCalls;
  return true;
}

// Null restores the defaults. The copy is shallow, so parameter titles and the onSetParam context
// must outlive the objects created with them. No lock is taken, so this must not overlap with
// creating a class.
TEST_EXPORT void OmberTestVST3Configure(const OmberTestVST3::TestConfig* config) {
  OmberTestVST3::Config() = config ? *config : OmberTestVST3::TestConfig{};
}

// The pointer stays valid while the module is loaded. Readers take the log's own lock before
// looking at its fields.
TEST_EXPORT OmberTestVST3::TestLog* OmberTestVST3Log() {
  return &OmberTestVST3::Log();
}

// Does nothing when no controller is registered. No reference is taken, so the caller must keep
// the controller alive until this returns.
TEST_EXPORT void OmberTestVST3PerformEdit(Steinberg::Vst::ParamID id, double value) {
  if (OmberTestVST3::Controller* controller = OmberTestVST3::lastController.load())
    controller->PerformEdit(id, value);
}

// Like the edit export, this needs an initialized controller, and one without a component handler
// ignores the gesture.
TEST_EXPORT void OmberTestVST3Gesture(Steinberg::Vst::ParamID id, bool begin) {
  if (OmberTestVST3::Controller* controller = OmberTestVST3::lastController.load())
    controller->Gesture(id, begin);
}
