#pragma once
// The control surface of our VST3 test module (OmberTestVST3.vst3), shared by
// the module and the hosting tests. A test loads the bundle, finds the
// exported functions below with the module loader, configures the module
// before it creates a class and reads back what the module saw.
//
// Classes: kTestSplitCID, an audio component whose controller is the
// separate kTestControllerCID ("Component Controller Class", the non-audio
// class); kTestSingleCID, an audio component that is its own controller.
//
// Threads: configure before creating; the log is guarded by its own lock
// (the module writes it from whatever thread calls it).

#include <Platform/SDK/VST3/VST3Interfaces.h>

#include <mutex>
#include <vector>

namespace OmberTestVST3 {

using namespace Steinberg;

constexpr uint32 kTestSplitCID[4] = {0x4F4D4245, 0x52565354, 0x53504C49, 0x54000001};
constexpr uint32 kTestSingleCID[4] = {0x4F4D4245, 0x52565354, 0x53494E47, 0x4C450002};
constexpr uint32 kTestControllerCID[4] = {0x4F4D4245, 0x52565354, 0x43545249, 0x4C000003};

constexpr int kMaxParams = 16;

struct TestParam {
  const char* title = "Param";
  int32 flags = Vst::ParameterInfo::kCanAutomate;
  int32 stepCount = 0;
  double minPlain = 0;
  double maxPlain = 1;
  double defaultNormalized = 0;
  Vst::UnitID unitId = Vst::kRootUnitId;
};

struct TestConfig {
  // Audio buses: a main input (0 channels: none), a main output and,
  // optionally, an inactive stereo side-chain input.
  int32 inputChannels = 2;
  int32 outputChannels = 2;
  bool sideChain = false;
  // Arrangements accepted besides the default one: mono in and out.
  bool acceptMono = false;
  // getBusArrangement fails, so the host falls back on the channel count.
  bool failBusArrangement = false;
  // An event input bus and an event output bus.
  bool eventBuses = true;
  int32 latency = 0;
  int32 tail = 0;
  int32 paramCount = 3;
  TestParam params[kMaxParams];
  // Programs of the root unit (0: no IUnitInfo program list).
  int32 programCount = 5;
  // Controller number mapped by IMidiMapping to parameter 0 (-1: none).
  int32 mappedController = 7;
  // Each incoming note-on comes back as a note-on of velocity 0.5.
  bool echoNotes = true;
  // setParamNormalized calls performEdit on the component handler.
  bool performEditInsideSet = false;
  // Called by setParamNormalized on the calling thread, before the value is
  // stored (a test holds a host call there).
  void (*onSetParam)(void* context, Vst::ParamID id, double value) = nullptr;
  void* onSetParamContext = nullptr;
  // The component's initialize: 0 succeeds, 1 fails, 2 aborts, 3 hangs.
  int32 componentInitMode = 0;
  // The separate controller's initialize fails.
  bool controllerInitFails = false;
  // getState of the component fails.
  bool componentGetStateFails = false;
  // Milliseconds that process sleeps (to keep a block running).
  int32 processSleepMs = 0;
  // Every process call given output parameter changes reports this
  // parameter (-1: none) at `reportedValue`, as a meter does.
  int32 reportedParam = -1;
  double reportedValue = 0;
};

struct ProcessCall {
  int32 numSamples = 0;
  int32 numInputs = 0;
  int32 numOutputs = 0;
  bool nullChannelPointers = true;
  // Every input and output channel pointer was set and every input sample was 0.
  bool silentInputs = false;
  // The call came with an output parameter change list.
  bool hasOutputChanges = false;
  bool hasContext = false;
  Vst::ProcessContext context{};
  // The input parameter changes: (id, offset, value) of every point.
  struct Point {
    Vst::ParamID id;
    int32 offset;
    double value;
  };
  std::vector<Point> points;
  std::vector<Vst::Event> events;
  // Monotonic time of the call in nanoseconds.
  int64 time = 0;
};

struct TestLog {
  std::mutex lock;
  int32 componentInitializeCalls = 0;
  int32 controllerInitializeCalls = 0;
  int32 terminateCalls = 0;
  int32 connectCalls = 0;
  int32 moduleEntryCalls = 0;
  int32 moduleExitCalls = 0;
  int32 liveObjects = 0;
  Vst::ProcessSetup lastSetup{};
  std::vector<Vst::SpeakerArrangement> lastInputArrangements;
  std::vector<Vst::SpeakerArrangement> lastOutputArrangements;
  // (direction, index, state) of every activateBus call.
  struct BusActivation {
    int32 direction;
    int32 index;
    bool state;
  };
  std::vector<BusActivation> busActivations;
  std::vector<ProcessCall> processCalls;
  int32 knobMode = -1;
  // The controller's own state: each getState writes a new number, setState logs what it read.
  double controllerStateWritten = 0;
  double controllerStateRead = 0;

  void Reset() {
    std::lock_guard<std::mutex> guard(lock);
    componentInitializeCalls = controllerInitializeCalls = terminateCalls = connectCalls = 0;
    lastSetup = {};
    lastInputArrangements.clear();
    lastOutputArrangements.clear();
    busActivations.clear();
    processCalls.clear();
    knobMode = -1;
  }
};

}  // namespace OmberTestVST3

// Exported by the module.
extern "C" {
// The configuration used by classes created from now on.
using OmberTestVST3ConfigureFunc = void (*)(const OmberTestVST3::TestConfig* config);
// The module's log.
using OmberTestVST3LogFunc = OmberTestVST3::TestLog* (*)();
// Makes the most recent controller call performEdit(id, value) on its
// component handler from the calling thread.
using OmberTestVST3PerformEditFunc = void (*)(Steinberg::Vst::ParamID id, double value);
// Makes the most recent controller open (begin true) or close a gesture on
// its component handler from the calling thread: beginEdit or endEdit(id).
using OmberTestVST3GestureFunc = void (*)(Steinberg::Vst::ParamID id, bool begin);
}
