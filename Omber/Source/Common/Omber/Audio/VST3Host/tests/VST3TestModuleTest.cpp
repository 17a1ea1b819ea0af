// The VST3 hosting against our own test module, which reports what it was
// called with: I/O configurations, set-up, blocks, transport, MIDI,
// parameters, the idle timer, programs, preset files and the adapter's
// wiring.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/SingletonInstance.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/TestPlugins/vst3/TestVST3Control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::VST3Host;
using namespace OmberTestVST3;
using Steinberg::Vst::ParameterInfo;

FUID ClassId(const uint32 (&words)[4]) {
  return FUID(words[0], words[1], words[2], words[3]);
}

class CCounter : public virtual Core::ICommand {
 public:
  void Execute() override { ++count; }
  std::atomic<int> count{0};
};

class CTransport : public DSP::ITransportInfo {
 public:
  double GetTempo() const override { return 120; }
  int GetTimeSignatureTopValue() const override { return top; }
  int GetTimeSignatureBottomValue() const override { return bottom; }
  bool IsPlaying() const override { return true; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  std::int64_t GetPositionInSamples() const override { return 0; }
  double GetPositionInSeconds() const override { return 0; }
  double GetPositionInQuarterNotes() const override { return 0; }
  double GetCurrentMeasureDownBeat() const override { return 0; }
  double GetLoopStart() const override { return 0; }
  double GetLoopEnd() const override { return 0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMTPEOffset() const override { return 0; }
  int top = 4;
  int bottom = 4;
};

// A block of stereo audio: inputs carry 0.5, outputs start at 9.
struct CBlock {
  explicit CBlock(int samples, int inputChannels = 2, int outputChannels = 2)
      : inputs(inputChannels, std::vector<float>(samples, 0.5f)),
        outputs(outputChannels, std::vector<float>(samples, 9.0f)) {
    for (auto& channel : inputs) in.push_back(channel.data());
    for (auto& channel : outputs) out.push_back(channel.data());
    inputStreams = std::make_unique<DSP::CAudioStreams>(in.data(), inputChannels, samples);
    outputStreams = std::make_unique<DSP::CAudioStreams>(out.data(), outputChannels, samples);
    data.inputs = inputStreams.get();
    data.outputs = outputStreams.get();
    data.samplesCount = samples;
  }
  std::vector<std::vector<float>> inputs, outputs;
  std::vector<float*> in, out;
  std::unique_ptr<DSP::CAudioStreams> inputStreams, outputStreams;
  DSP::FilterProcessData data;
};

class VST3TestModule : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = System::Module::LoadBundle(OMBER_TEST_VST3_BUNDLE, nullptr);
    ASSERT_NE(bundle_, nullptr);
    configure_ = reinterpret_cast<OmberTestVST3ConfigureFunc>(
        System::Module::LoadBundleSymbol(bundle_, "OmberTestVST3Configure"));
    auto logFunction =
        reinterpret_cast<OmberTestVST3LogFunc>(System::Module::LoadBundleSymbol(bundle_, "OmberTestVST3Log"));
    performEdit_ = reinterpret_cast<OmberTestVST3PerformEditFunc>(
        System::Module::LoadBundleSymbol(bundle_, "OmberTestVST3PerformEdit"));
    ASSERT_TRUE(configure_ && logFunction && performEdit_);
    log_ = logFunction();
  }
  void TearDown() override {
    if (configure_) configure_(nullptr);
    System::Module::UnLoadBundle(bundle_);
  }

  std::unique_ptr<CVST3PluginAdapter> Build(const TestConfig& config,
                                            const uint32 (&cid)[4] = kTestSplitCID) {
    configure_(&config);
    log_->Reset();
    return std::unique_ptr<CVST3PluginAdapter>(
        CVST3PluginAdapter::BuildFromFile(OMBER_TEST_VST3_BUNDLE, ClassId(cid)));
  }

  static void Initialize(Plugin::IAudioProcessor& processor, double rate, int maxBlock, int config = -1) {
    DSP::FilterInitData init;
    init.maxBlockSize = maxBlock;
    init.ioConfigIndex = config;
    processor.Initialize(rate, init);
  }

  std::vector<ProcessCall> Calls() {
    std::lock_guard<std::mutex> guard(log_->lock);
    return log_->processCalls;
  }

  CFBundleRef bundle_ = nullptr;
  OmberTestVST3ConfigureFunc configure_ = nullptr;
  OmberTestVST3PerformEditFunc performEdit_ = nullptr;
  TestLog* log_ = nullptr;
};

TEST_F(VST3TestModule, AcceptedArrangementsBecomeConfigurations) {
  struct Case {
    bool acceptMono;
    bool sideChain;
    int configurations;
  };
  for (const Case& c : {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 2}}) {
    TestConfig config;
    config.acceptMono = c.acceptMono;
    config.sideChain = c.sideChain;
    auto adapter = Build(config);
    ASSERT_NE(adapter, nullptr);
    const auto& configurations = adapter->GetProcessor().GetProcessInfo().GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), c.configurations) << c.acceptMono << c.sideChain;
    // Configuration 0 holds the default-active buses: the side chain is not one.
    EXPECT_EQ(configurations.Item(0).GetInputBussesInfo().GetCount(), 1);
    EXPECT_EQ(configurations.Item(0).GetInputsInfo().GetCount(), 2);
    if (c.acceptMono) {
      EXPECT_EQ(configurations.Item(1).GetInputsInfo().GetCount(), 1);
      EXPECT_EQ(configurations.Item(1).GetOutputsInfo().GetCount(), 1);
    }
    if (c.sideChain) {
      EXPECT_EQ(configurations.Item(1).GetInputBussesInfo().GetCount(), 2);
      EXPECT_EQ(configurations.Item(1).GetInputsInfo().GetCount(), 4);
    }
  }
}

TEST_F(VST3TestModule, AFailedArrangementQueryFallsBackOnTheChannelCount) {
  const struct {
    int channels;
    Steinberg::Vst::SpeakerArrangement arrangement;
  } cases[] = {{6, 0x3F}, {24, 0x7307FFFF}, {20, 0xFFFFF}, {2, 0x3}, {1, 0x80000}};
  for (const auto& c : cases) {
    TestConfig config;
    config.inputChannels = c.channels;
    config.failBusArrangement = true;
    auto adapter = Build(config);
    ASSERT_NE(adapter, nullptr);
    Initialize(adapter->GetProcessor(), 48000, 512, 0);
    std::lock_guard<std::mutex> guard(log_->lock);
    ASSERT_EQ(log_->lastInputArrangements.size(), 1u);
    EXPECT_EQ(log_->lastInputArrangements[0], c.arrangement) << c.channels;
  }
}

TEST_F(VST3TestModule, InitializeAnnouncesTheBlockSizeAndActivatesBusesWithinTheChannelCount) {
  TestConfig config;
  config.sideChain = true;
  auto adapter = Build(config);
  ASSERT_NE(adapter, nullptr);
  auto& processor = adapter->GetVST3Processor();
  EXPECT_EQ(processor.GetBlockSize(), 1024);
  for (int maxBlock : {0, -5, 256}) {
    Initialize(processor, 44100, maxBlock);
    std::lock_guard<std::mutex> guard(log_->lock);
    EXPECT_EQ(log_->lastSetup.maxSamplesPerBlock, maxBlock > 0 ? maxBlock : 1024);
    EXPECT_EQ(log_->lastSetup.sampleRate, 44100);
  }
  // Two input channels for buses of 2 and 2 channels: the side chain stays off.
  DSP::FilterInitData init;
  init.ioConfigIndex = 1;
  init.inputsCount = 2;
  log_->Reset();
  processor.Initialize(48000, init);
  {
    std::lock_guard<std::mutex> guard(log_->lock);
    ASSERT_GE(log_->busActivations.size(), 2u);
    EXPECT_TRUE(log_->busActivations[0].state);
    EXPECT_FALSE(log_->busActivations[1].state);
  }
  // An index past the list: the closest configuration, and the process information answers.
  init.ioConfigIndex = processor.GetProcessInfo().GetIOConfigurations().GetCount();
  processor.Initialize(48000, init);
  EXPECT_EQ(&processor.GetCurrentIOConfiguration(),
            static_cast<const DSP::IIOConfiguration*>(&processor.GetProcessInfo()));
}

TEST_F(VST3TestModule, TheBypassParameterCountsOnlyAmongThePublishedParameters) {
  for (bool automatable : {true, false}) {
    TestConfig config;
    config.params[2].title = "Bypass";
    config.params[2].stepCount = 1;
    config.params[2].flags = ParameterInfo::kIsBypass | (automatable ? ParameterInfo::kCanAutomate : 0);
    config.params[0].defaultNormalized = 1.0;
    config.latency = 3;
    config.tail = 50;
    auto adapter = Build(config);
    ASSERT_NE(adapter, nullptr);
    auto& processor = adapter->GetVST3Processor();
    EXPECT_EQ(processor.GetBypassParamIndex(), automatable ? 2 : -1);
    CCounter changes;
    processor.GetBypassChangedEvent()->AddListener(changes);
    processor.SetBypass(true);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(processor.IsBypassed());
    EXPECT_EQ(adapter->GetController()->getParamNormalized(102), automatable ? 1.0 : 0.0);
    // Without a bypass parameter the host bypasses: the plug-in sees no audio block.
    Initialize(processor, 48000, 512);
    log_->Reset();
    CBlock block(64);
    processor.Process(block.data);
    const auto calls = Calls();
    if (automatable) {
      // The plug-in bypasses itself: the edit travels with the block.
      ASSERT_EQ(calls.size(), 1u);
      ASSERT_EQ(calls[0].points.size(), 1u);
      EXPECT_EQ(calls[0].points[0].value, 1.0);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    // Bypassed by the host, the input comes out delayed by the plug-in's latency.
    EXPECT_EQ(block.outputs[1][10], 0.5f);
    EXPECT_EQ(block.outputs[1][2], automatable ? 0.5f : 0.0f);
    EXPECT_EQ(processor.GetLatency(), 3);
    EXPECT_EQ(processor.GetTailSize(), 50);
    processor.GetBypassChangedEvent()->RemoveListener(changes);
  }
}

TEST_F(VST3TestModule, LongBlocksAreSplitAndTheContextAdvances) {
  const struct {
    int top, bottom;
    double quarterNotes;
    double barLength;
  } cases[] = {{4, 4, 0.064, 4}, {6, 8, 0.032, 3}};
  for (const auto& c : cases) {
    auto adapter = Build(TestConfig{});
    ASSERT_NE(adapter, nullptr);
    Initialize(adapter->GetProcessor(), 32000, 0);
    log_->Reset();
    CTransport transport;
    transport.top = c.top;
    transport.bottom = c.bottom;
    CBlock block(2048);
    block.data.transportInfo = &transport;
    adapter->GetProcessor().Process(block.data);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].numSamples, 1024);
    const auto& first = calls[0].context;
    const auto& second = calls[1].context;
    EXPECT_TRUE(second.state & Steinberg::Vst::ProcessContext::kPlaying);
    EXPECT_EQ(second.projectTimeSamples - first.projectTimeSamples, 1024);
    EXPECT_NEAR(second.projectTimeMusic - first.projectTimeMusic, c.quarterNotes, 1e-12);
    EXPECT_EQ(second.systemTime - first.systemTime, 32000000);
    EXPECT_EQ(second.timeSigNumerator * 4.0 / second.timeSigDenominator, c.barLength);
    EXPECT_EQ(block.outputs[0][2047], 0.0f);  // gain parameter at 0
  }
}

TEST_F(VST3TestModule, BlocksPastTheAnnouncedMaximumAreSplitAtIt) {
  const struct {
    int maxBlock;
    int samples;
    std::vector<int> calls;
  } cases[] = {{0, 3000, {1024, 1024, 952}}, {4096, 3000, {3000}}, {256, 600, {256, 256, 88}}};
  for (const auto& c : cases) {
    auto adapter = Build(TestConfig{});
    ASSERT_NE(adapter, nullptr);
    Initialize(adapter->GetProcessor(), 48000, c.maxBlock);
    log_->Reset();
    CBlock block(c.samples);
    adapter->GetProcessor().Process(block.data);
    std::vector<int> calls;
    for (const auto& call : Calls()) calls.push_back(call.numSamples);
    EXPECT_EQ(calls, c.calls) << c.maxBlock;
    EXPECT_EQ(block.outputs[1][c.samples - 1], 0.0f);  // written by the plug-in (gain 0) to the end
  }
}

TEST_F(VST3TestModule, MIDIBecomesEventsAndMappedParameterPoints) {
  TestConfig config;
  config.params[1].flags = ParameterInfo::kIsProgramChange | ParameterInfo::kCanAutomate;
  config.params[1].stepCount = 10;
  auto adapter = Build(config);
  ASSERT_NE(adapter, nullptr);
  Initialize(adapter->GetProcessor(), 48000, 512);
  log_->Reset();
  MIDI::CBufferMIDITarget input(8);
  auto add = [&](std::uint8_t status, std::uint8_t a, std::uint8_t b, double time) {
    MIDI::CMIDIEvent event;
    event.GetData()[0] = status;
    event.GetData()[1] = a;
    event.GetData()[2] = b;
    event.SetTimeStamp(time);
    input.WriteEvent(event);
  };
  add(0x90, 60, 127, 10);   // note on, channel 1
  add(0xB0, 7, 127, 20);    // volume, mapped to parameter 0
  add(0xC0, 5, 0, 30);      // program 5 of 10 steps
  add(0xC0, 11, 0, 31);     // past the steps: nothing
  add(0x90, 61, 100, 600);  // past the block: dropped
  MIDI::CBufferMIDITarget output(8);
  CBlock block(512);
  block.data.midiInput = &input.GetMIDIEvents();
  block.data.midiOutput = &output;
  adapter->GetProcessor().Process(block.data);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].events.size(), 1u);
  const auto& note = calls[0].events[0];
  EXPECT_EQ(note.type, Steinberg::Vst::Event::kNoteOnEvent);
  EXPECT_EQ(note.noteOn.channel, 0);
  EXPECT_EQ(note.noteOn.pitch, 60);
  EXPECT_EQ(note.noteOn.velocity, 1.0f);
  EXPECT_EQ(note.sampleOffset, 10);
  ASSERT_EQ(calls[0].points.size(), 2u);
  EXPECT_EQ(calls[0].points[0].id, 100u);
  EXPECT_EQ(calls[0].points[0].offset, 20);
  EXPECT_EQ(calls[0].points[0].value, 1.0);
  EXPECT_EQ(calls[0].points[1].id, 101u);
  EXPECT_EQ(calls[0].points[1].value, 0.5);
  // The plug-in's echo at velocity 0.5 comes back as velocity 64.
  ASSERT_EQ(output.GetCount(), 1);
  EXPECT_EQ(MIDI::MIDIEventServices::GetNoteVelocity(output.GetMIDIEvents().Item(0)), 64);
  EXPECT_EQ(MIDI::MIDIEventServices::GetChannel(output.GetMIDIEvents().Item(0)), 1);
}

TEST_F(VST3TestModule, ParametersUpToTheLastAutomatableOneArePublished) {
  TestConfig config;
  config.paramCount = 10;
  for (int i = 0; i < 10; ++i) config.params[i].flags = i == 4 ? ParameterInfo::kCanAutomate : 0;
  config.params[4].minPlain = 20;
  config.params[4].maxPlain = 20000;
  config.performEditInsideSet = true;
  auto adapter = Build(config);
  ASSERT_NE(adapter, nullptr);
  auto& params = adapter->GetVST3Processor().GetParamsAdapter();
  ASSERT_EQ(params.GetCount(), 5);
  EXPECT_EQ(params.GetTotalParamsCount(), 10);
  CCounter changed;
  params.Item(4).GetValueChangedEvent().AddListener(changed);
  // A performEdit from inside setParamNormalized: one event, from SetValue.
  params.Item(4).SetValue(10010);
  EXPECT_EQ(changed.count, 1);
  EXPECT_NEAR(params.GetNormalizedValue(4), 0.5, 1e-12);
  params.Item(4).SetValue(10010);
  EXPECT_EQ(changed.count, 1);
  // An edit of an unpublished parameter is stored without an event.
  performEdit_(107, 0.75);
  EXPECT_EQ(params.GetNormalizedValue(7), 0.75);
  // An edit from another thread of the plug-in.
  std::thread([&] { performEdit_(104, 0.25); }).join();
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(params.GetNormalizedValue(4), 0.25);
  EXPECT_EQ(params.Item(4).GetInfo().GetMax(), 20000);
  double plain = 0;
  ASSERT_TRUE(params.GetParam(4).GetInfo().GetTextValueBuilder().TextToParamValue("500", plain));
  EXPECT_NEAR(plain, 500, 1e-9);
  params.Item(4).GetValueChangedEvent().RemoveListener(changed);
}

// The host's thread is inside setParamNormalized (where an edit the plug-in
// makes on that same thread is held back, the host's call notifying once)
// while the plug-in's own thread edits the parameter: that edit reaches the
// listeners on the plug-in's thread.
TEST_F(VST3TestModule, AnEditOnThePluginsThreadIsNotHeldBackByAHostCallOnAnother) {
  struct CGate {
    std::thread::id host = std::this_thread::get_id();
    std::atomic<bool> armed{false};
    std::promise<void> inside;
    std::promise<void> edited;
    std::future<void> editSeen = edited.get_future();
  } gate;
  TestConfig config;
  config.performEditInsideSet = true;
  config.onSetParamContext = &gate;
  config.onSetParam = [](void* context, Steinberg::Vst::ParamID, double) {
    auto& gate = *static_cast<CGate*>(context);
    if (std::this_thread::get_id() != gate.host || !gate.armed.exchange(false)) return;
    gate.inside.set_value();
    EXPECT_EQ(gate.editSeen.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  };
  auto adapter = Build(config);
  ASSERT_NE(adapter, nullptr);
  auto& parameter = adapter->GetVST3Processor().GetParamsAdapter().Item(0);
  std::mutex lock;
  std::vector<std::thread::id> notified;
  Core::Testing::CFunctionCommand recorder([&] {
    std::lock_guard<std::mutex> guard(lock);
    notified.push_back(std::this_thread::get_id());
  });
  parameter.GetValueChangedEvent().AddListener(recorder);
  std::thread::id own;
  std::thread plugin([&] {
    own = std::this_thread::get_id();
    if (gate.inside.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready)
      performEdit_(100, 0.25);
    gate.edited.set_value();
  });
  gate.armed = true;
  parameter.SetValue(0.5);
  plugin.join();
  parameter.GetValueChangedEvent().RemoveListener(recorder);
  const std::vector<std::thread::id> expected = {own, gate.host};
  EXPECT_EQ(notified, expected);
}

// The controller reports a gesture of edits from a thread of the plug-in's
// own while the host renders: the gesture opens once before the first edit and
// closes once after the last, each edit reaches the published parameter's
// listeners, and the blocks hand the component the values in the order they
// were made, the last one last.
TEST_F(VST3TestModule, EditsFromAnotherThreadWhileTheHostRendersArriveInOrder) {
  auto gesture = reinterpret_cast<OmberTestVST3GestureFunc>(
      System::Module::LoadBundleSymbol(bundle_, "OmberTestVST3Gesture"));
  ASSERT_NE(gesture, nullptr);
  auto adapter = Build(TestConfig{});
  ASSERT_NE(adapter, nullptr);
  auto& params = adapter->GetVST3Processor().GetParamsAdapter();
  CCounter changed;
  // The changes counted when the gesture opened and when it closed (-1: never).
  std::atomic<int> begunAfter{-1}, endedAfter{-1}, begun{0}, ended{0};
  Core::Testing::CFunctionCommand onBegin([&] {
    begunAfter = changed.count.load();
    ++begun;
  });
  Core::Testing::CFunctionCommand onEnd([&] {
    endedAfter = changed.count.load();
    ++ended;
  });
  params.Item(0).GetValueChangedEvent().AddListener(changed);
  params.Item(0).GetBeginCaptureEvent().AddListener(onBegin);
  params.Item(0).GetEndCaptureEvent().AddListener(onEnd);
  auto& processor = adapter->GetProcessor();
  Initialize(processor, 48000, 64);
  CBlock block(64);
  processor.Process(block.data);
  log_->Reset();
  constexpr int kEdits = 1000;
  std::atomic<bool> done{false};
  std::thread own([&] {
    gesture(100, true);
    for (int i = 1; i <= kEdits; ++i) performEdit_(100, static_cast<double>(i) / kEdits);
    gesture(100, false);
    done.store(true);
  });
  while (!done.load()) processor.Process(block.data);
  own.join();
  processor.Process(block.data);
  EXPECT_EQ(changed.count, kEdits);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(begunAfter, 0);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(endedAfter, kEdits);
  EXPECT_FALSE(params.Item(0).IsCapturing());
  EXPECT_EQ(params.GetNormalizedValue(0), 1.0);
  std::vector<double> handed;
  for (const ProcessCall& call : Calls())
    for (const ProcessCall::Point& point : call.points)
      if (point.id == 100) handed.push_back(point.value);
  ASSERT_FALSE(handed.empty());
  for (std::size_t i = 1; i < handed.size(); ++i) ASSERT_LE(handed[i - 1], handed[i]) << i;
  EXPECT_EQ(handed.back(), 1.0);
  params.Item(0).GetValueChangedEvent().RemoveListener(changed);
  params.Item(0).GetBeginCaptureEvent().RemoveListener(onBegin);
  params.Item(0).GetEndCaptureEvent().RemoveListener(onEnd);
}

// The message-loop thread that every hosted VST3 processor's timer shares.
class CProcessorsThread : public Core::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor,
                                                          System::CCriticalSection> {
 protected:
  System::CMessageLoopThread* BuildObject() override { return new System::CMessageLoopThread(); }
};

// An idle plug-in is handed the edits in calls of one sample of silence (some
// plug-ins take changes only in calls with samples) from the tenth
// tick of the timer after the last block (never before 1.5 s less a tick), and
// from then on at the next tick after each edit. A timer of the test's own on
// the processors' thread, with their period, counts the ticks between an edit
// and the call that hands it, and sees each call come from a tick of its
// own, so that "the next tick" is checked without a clock: a loaded machine
// delays both timers alike.
TEST_F(VST3TestModule, EditsReachAnIdlePluginFromTheTenthTickInCallsOfOneSilentSample) {
  auto adapter = Build(TestConfig{});
  ASSERT_NE(adapter, nullptr);
  auto& processor = adapter->GetProcessor();
  Initialize(processor, 48000, 512);
  CProcessorsThread thread;
  ASSERT_NE(thread.GetObject(), nullptr);
  // At each tick, the number of calls the plug-in had received by then.
  std::mutex lock;
  std::vector<std::size_t> ticks;
  auto* counter = new Core::Testing::CFunctionCommand([&] {
    const std::size_t calls = Calls().size();
    std::lock_guard<std::mutex> guard(lock);
    ticks.push_back(calls);
  });
  thread.GetObject()->SetTimer(150, counter);
  struct CKillTimer {
    CProcessorsThread& thread;
    Core::ICommand* counter;
    ~CKillTimer() { thread.GetObject()->KillTimer(counter, true); }
  } killTimer{thread, counter};
  CBlock block(512);
  processor.Process(block.data);
  const auto lastBlockNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  log_->Reset();
  // The log once it holds `count` calls; shorter after a hang ceiling.
  const auto waitForCalls = [&](std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<ProcessCall> calls = Calls();
    while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      calls = Calls();
    }
    return calls;
  };
  constexpr int kEdits = 5;
  for (int edit = 1; edit <= kEdits; ++edit) {
    SCOPED_TRACE(edit);
    const double value = edit / 100.0;
    processor.GetParameters().Item(0).SetValue(value);
    std::size_t ticksAtEdit = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      ticksAtEdit = ticks.size();
    }
    // One call per edit, handing that edit alone.
    const std::vector<ProcessCall> calls = waitForCalls(edit);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(edit));
    const ProcessCall& call = calls.back();
    EXPECT_EQ(call.numSamples, 1);
    EXPECT_TRUE(call.silentInputs);
    EXPECT_TRUE(call.hasOutputChanges);
    ASSERT_EQ(call.points.size(), 1u);
    EXPECT_EQ(call.points[0].id, 100u);
    EXPECT_EQ(call.points[0].value, value);
    EXPECT_EQ(call.points[0].offset, 0);
    if (edit == 1) {
      EXPECT_GE(call.time - lastBlockNs, 1'350'000'000);
      continue;
    }
    // A tick after the one that handed the previous edit: the test's timer,
    // which runs between the processors' ticks on their thread, saw the
    // previous call and not yet this one. And within a few ticks of the
    // edit: not after another idle wait of ten ticks.
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_NE(std::find(ticks.begin(), ticks.end(), calls.size() - 1), ticks.end());
    int between = 0;
    for (std::size_t i = ticksAtEdit; i < ticks.size(); ++i) between += ticks[i] < calls.size() ? 1 : 0;
    EXPECT_LE(between, 3);
  }
}

// What the plug-in reports as output parameter changes, in blocks and in
// flush calls, becomes the parameter's value: every call carries the list, the
// value is not handed back to the plug-in as an edit, and the controller gets
// it on its own thread without the parameter telling of an edit. A flush
// between blocks keeps 0 samples, so that the plug-in's stream has no extra
// sample; once idle it has one.
TEST_F(VST3TestModule, OutputParameterChangesBecomeTheParametersValue) {
  TestConfig config;
  config.reportedParam = 2;
  config.reportedValue = 0.625;
  auto adapter = Build(config);
  ASSERT_NE(adapter, nullptr);
  auto& processor = adapter->GetVST3Processor();
  Initialize(processor, 48000, 512);
  int notified = 0;
  Core::Testing::CFunctionCommand count([&] { ++notified; });
  processor.GetParameters().Item(2).GetValueChangedEvent().AddListener(count);

  CBlock block(512);
  processor.Process(block.data);
  EXPECT_EQ(processor.GetParamsAdapter().GetNormalizedValue(2), 0.625);
  processor.GetParameters().Item(0).SetValue(0.25);
  processor.FlushPendingEdits();
  processor.Process(block.data);
  const std::vector<ProcessCall> calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const ProcessCall& call : calls) {
    EXPECT_TRUE(call.hasOutputChanges);
    for (const auto& point : call.points) EXPECT_NE(point.id, 102u) << "the reported value was handed back";
  }
  EXPECT_EQ(calls[1].numSamples, 0) << "a flush between blocks";
  ASSERT_EQ(calls[1].points.size(), 1u);
  EXPECT_EQ(calls[1].points[0].id, 100u);

  EXPECT_NE(adapter->GetController()->getParamNormalized(102), 0.625);
  processor.GetParamsAdapter().PassOutputValuesToController();
  EXPECT_EQ(adapter->GetController()->getParamNormalized(102), 0.625);
  EXPECT_EQ(notified, 0);
  processor.GetParameters().Item(2).GetValueChangedEvent().RemoveListener(count);
}

// Processors are created and deleted while the shared thread runs the ticks
// of another, idle one, whose calls of 0 samples take a while.
TEST_F(VST3TestModule, ProcessorsComeAndGoWhileAnotherTicksOnTheSharedThread) {
  TestConfig config;
  config.processSleepMs = 20;
  auto keeper = Build(config);
  ASSERT_NE(keeper, nullptr);
  Initialize(keeper->GetProcessor(), 48000, 64);
  std::atomic<bool> stop{false};
  std::thread editor([&] {
    for (int i = 0; !stop; ++i) {
      keeper->GetProcessor().AutomateParameter(0, (i % 100) / 100.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Waits for the ticks as long as a loaded machine may need, without timing them.
  const auto ticksPass = [&](std::size_t count) {
    for (int i = 0; i < 3000 && Calls().size() <= count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Calls().size() > count;
  };
  const bool ticked = ticksPass(0);
  const std::size_t before = Calls().size();
  // Failures are counted and checked once the editor thread is joined: a
  // test that returned with it running would end the binary.
  int built = 0;
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<CVST3PluginAdapter> other(
        CVST3PluginAdapter::BuildFromFile(OMBER_TEST_VST3_BUNDLE, ClassId(kTestSplitCID)));
    if (other == nullptr) continue;
    Initialize(other->GetProcessor(), 48000, 64);
    ++built;
  }
  const bool kept = ticksPass(before);  // the keeper kept ticking meanwhile
  stop = true;
  editor.join();
  EXPECT_EQ(built, 1000);
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(kept);
}

TEST_F(VST3TestModule, ProgramsOfTheRootUnitArePresets) {
  for (int programs : {5, 1}) {
    TestConfig config;
    config.programCount = programs;
    config.params[1].flags = ParameterInfo::kIsProgramChange | ParameterInfo::kCanAutomate;
    config.params[1].stepCount = programs - 1;
    auto adapter = Build(config);
    ASSERT_NE(adapter, nullptr);
    auto& presets = adapter->GetPresets();
    ASSERT_EQ(presets.GetCount(), programs);
    for (int p = 0; p < programs; ++p) {
      auto& preset = dynamic_cast<CVST3Preset&>(presets.Item(p));
      EXPECT_EQ(preset.value, programs > 1 ? p * 0.25 : 0.0);
      EXPECT_STREQ(preset.GetPresetName(), ("Program " + std::to_string(p + 1)).c_str());
    }
    presets.Item(programs - 1).UsePreset();
    EXPECT_EQ(adapter->GetController()->getParamNormalized(101), programs > 1 ? 1.0 : 0.0);
    EXPECT_EQ(adapter->GetVST3Processor().GetParamsAdapter().GetNormalizedValue(1), programs > 1 ? 1.0 : 0.0);
  }
  // A program-change parameter at index 0 gives no presets.
  TestConfig config;
  config.params[0].flags = ParameterInfo::kIsProgramChange | ParameterInfo::kCanAutomate;
  EXPECT_EQ(Build(config)->GetPresets().GetCount(), 0);
}

TEST_F(VST3TestModule, PresetFilesRoundTripAndRefuseOtherClassesAndDamage) {
  System::Testing::CTempFolder folder;
  const std::string path = folder.Path() + "/preset.vstpreset";
  auto adapter = Build(TestConfig{});
  ASSERT_NE(adapter, nullptr);
  auto& processor = adapter->GetProcessor();
  Initialize(processor, 48000, 64);
  auto& gain = processor.GetParameters().Item(0);
  // An edit not yet sent with a block is saved too.
  gain.SetValue(0.25);
  ASSERT_TRUE(adapter->GetPresetFileSaver()->SaveFile(path.c_str()));
  const double controllerState = log_->controllerStateWritten;
  gain.SetValue(0.75);
  CBlock block(64);
  processor.Process(block.data);
  ASSERT_TRUE(adapter->GetPresetFileLoader()->LoadFile(path.c_str()));
  EXPECT_EQ(gain.GetValue(), 0.25);                       // the controller took the component's state
  EXPECT_EQ(log_->controllerStateRead, controllerState);  // and its own
  CBlock after(64);
  processor.Process(after.data);
  EXPECT_EQ(after.outputs[0][5], 0.5f * 0.25f);  // the component's gain
  // Another class refuses the file.
  auto single = Build(TestConfig{}, kTestSingleCID);
  EXPECT_FALSE(single->GetPresetFileLoader()->LoadFile(path.c_str()));
  // A truncated file is refused.
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (std::size_t size : {std::size_t{0}, std::size_t{47}, bytes.size() - 1}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(size));
    EXPECT_FALSE(adapter->GetPresetFileLoader()->LoadFile(path.c_str())) << size;
  }
  EXPECT_FALSE(adapter->GetPresetFileLoader()->LoadFile((folder.Path() + "/missing.vstpreset").c_str()));
}

TEST_F(VST3TestModule, TheAdapterWiresComponentAndController) {
  struct Case {
    const uint32 (*cid)[4];
    int componentInitializeCalls;
    int controllerInitializeCalls;
    Omber::Audio::DSP::FilterCategory::EType category;
  };
  const Case cases[] = {{&kTestSplitCID, 1, 1, DSP::FilterCategory::kDelay},
                        {&kTestSingleCID, 2, 0, DSP::FilterCategory::kInstrument}};
  for (const Case& c : cases) {
    auto adapter = Build(TestConfig{}, *c.cid);
    ASSERT_NE(adapter, nullptr);
    std::lock_guard<std::mutex> guard(log_->lock);
    EXPECT_EQ(log_->componentInitializeCalls, c.componentInitializeCalls);
    EXPECT_EQ(log_->controllerInitializeCalls, c.controllerInitializeCalls);
    EXPECT_EQ(log_->connectCalls, 2);
    EXPECT_EQ(log_->knobMode, Steinberg::Vst::kLinearMode);
    EXPECT_EQ(adapter->GetInfo().GetCategory(), c.category);
    EXPECT_STREQ(adapter->GetInfo().GetManufacturerName(), "Omber Test");
    EXPECT_EQ(adapter->GetProcessor().GetParameters().GetCount(), 3);
  }
}

TEST_F(VST3TestModule, FailuresOfTheComponentOrTheControllerAreHandled) {
  // No bundle, or no class of that id: nothing is built and the module is exited again.
  EXPECT_EQ(CVST3PluginAdapter::BuildFromFile("/nonexistent/None.vst3", ClassId(kTestSplitCID)), nullptr);
  log_->Reset();
  const int entries = log_->moduleEntryCalls;
  EXPECT_EQ(CVST3PluginAdapter::BuildFromFile(OMBER_TEST_VST3_BUNDLE, FUID(1, 2, 3, 4)), nullptr);
  EXPECT_EQ(log_->moduleEntryCalls, entries + 1);
  EXPECT_EQ(log_->moduleExitCalls, log_->moduleEntryCalls);
  TestConfig config;
  config.componentInitMode = 1;
  EXPECT_EQ(Build(config), nullptr);
  {
    std::lock_guard<std::mutex> guard(log_->lock);
    EXPECT_EQ(log_->moduleEntryCalls, log_->moduleExitCalls);
    EXPECT_EQ(log_->liveObjects, 0);
  }
  // A controller that does not initialise is dropped.
  config = TestConfig{};
  config.controllerInitFails = true;
  auto adapter = Build(config);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetController(), nullptr);
  EXPECT_EQ(adapter->GetProcessor().GetParameters().GetCount(), 0);
  adapter.reset();
  {
    std::lock_guard<std::mutex> guard(log_->lock);
    EXPECT_EQ(log_->liveObjects, 0);
  }
  // A component whose state cannot be read: no chunk, and failure.
  config = TestConfig{};
  config.componentGetStateFails = true;
  adapter = Build(config);
  Serialization::CMemDataObject state;
  EXPECT_FALSE(adapter->SerializeTo(state));
  EXPECT_FALSE(state.HasAttribute("chunk"));
}

TEST_F(VST3TestModule, StoredStateRestoresComponentControllerAndBypass) {
  auto adapter = Build(TestConfig{});
  ASSERT_NE(adapter, nullptr);
  Initialize(adapter->GetProcessor(), 48000, 64);
  adapter->GetProcessor().GetParameters().Item(0).SetValue(0.5);
  adapter->GetProcessor().SetBypass(true);
  Serialization::CMemDataObject state;
  ASSERT_TRUE(adapter->SerializeTo(state));
  EXPECT_TRUE(state.HasAttribute("controllerChunk"));
  auto restored = Build(TestConfig{});
  ASSERT_TRUE(restored->DeSerializeFrom(state));
  EXPECT_TRUE(restored->GetProcessor().IsBypassed());
  EXPECT_EQ(restored->GetProcessor().GetParameters().Item(0).GetValue(), 0.5);
  // The retained form passes the keys through unchanged.
  CVST3StateData data;
  ASSERT_TRUE(data.DeSerializeFrom(state));
  Serialization::CMemDataObject copy;
  ASSERT_TRUE(data.SerializeTo(copy));
  for (const char* key : {"version", "bypassed", "chunk", "controllerChunk"})
    EXPECT_TRUE(copy.HasAttribute(key)) << key;
}

}  // namespace
