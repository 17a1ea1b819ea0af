// The VST 2 processor against our test plug-in (a delay-and-gain effect that
// logs its calls): configuration, block splitting, events, channels, bypass,
// transport and the MIDI the plug-in emits.

#include "TestVst2.h"

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/PluginHost/tests/support/HostedBlocks.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::Testing::HostedBlocksSetup;
using PluginHost::Testing::ProcessHostedBlock;
using PluginHost::Testing::StartHosted;
using Testing::CTestVst2;

// Tests create their CTestVst2 first and set beforehand whatever the adapter reads while it is
// being built, such as channel counts, delay and capabilities.
std::unique_ptr<CVSTPluginAdapter> Build() {
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  EXPECT_NE(adapter, nullptr);
  return adapter;
}

// A block of `samples` samples over buffers of ours, with optional MIDI.
struct CBlock {
  CBlock(int inputs, int outputs, int samples)
      : in(inputs, std::vector<float>(samples)), out(outputs, std::vector<float>(samples)) {
    // Each sample gets a value of its own, for example 100005 for channel 1, sample 5, so a
    // swapped channel or a shifted sample shows up in a comparison. The numbers stay well below
    // 2^24, where a float holds every integer exactly.
    for (int c = 0; c < inputs; ++c)
      for (int i = 0; i < samples; ++i) in[c][i] = static_cast<float>(c * 100000 + i);
    // Pointers are taken once the buffers have their final size; resizing a channel later would
    // leave the streams pointing at freed memory.
    for (auto& channel : in) inPointers.push_back(channel.data());
    for (auto& channel : out) outPointers.push_back(channel.data());
    inStreams = std::make_unique<DSP::CAudioStreams>(inPointers.data(), inputs, samples);
    outStreams = std::make_unique<DSP::CAudioStreams>(outPointers.data(), outputs, samples);
    // The process data holds plain pointers to streams the block owns, so the block has to live
    // until Process returns.
    data.inputs = inStreams.get();
    data.outputs = outStreams.get();
    data.samplesCount = samples;
  }
  std::vector<std::vector<float>> in, out;
  std::vector<float*> inPointers, outPointers;
  std::unique_ptr<DSP::CAudioStreams> inStreams, outStreams;
  DSP::FilterProcessData data;
};

// May be called again on the same processor to change its configuration, as several tests do
// between their cases.
void Initialize(Plugin::IAudioProcessor& processor, int maxBlock, int inputs = 2, int outputs = 2) {
  DSP::FilterInitData init;
  init.maxBlockSize = maxBlock;
  init.inputsCount = inputs;
  init.outputsCount = outputs;
  processor.Initialize(48000, init);
}

// Gives the frame count of each processing call in order, so {512, 512, 276} stands for three
// calls that together cover 1300 samples.
std::vector<VstIntPtr> ProcessCalls(CTestVst2& plugin) {
  std::vector<VstIntPtr> frames;
  for (const PfTestVst2Call& call : plugin.Calls(kPfTestVst2Process)) frames.push_back(call.value);
  return frames;
}

TEST(VSTAudioProcessor, TailRepliesMapToSamples) {
  CTestVst2 plugin;
  auto adapter = Build();
  struct Case {
    VstInt32 reply;
    // In VST 2 a tail reply of 0 means the plug-in does not say and 1 means it has no tail, which
    // is why these two do not pass through as sample counts.
    int tail;
  } cases[] = {{0, -1}, {1, 0}, {500, 500}};
  for (const Case& c : cases) {
    // The reply changes after the adapter was built, so the expected values hold only if the
    // plug-in is asked at each GetTailSize call.
    plugin->tailReply = c.reply;
    EXPECT_EQ(adapter->GetProcessor().GetTailSize(), c.tail) << c.reply;
  }
}

TEST(VSTAudioProcessor, BlocksLongerThanTheAnnouncedMaximumAreSplit) {
  CTestVst2 plugin;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  struct Case {
    int maxBlock;
    int samples;
    std::vector<VstIntPtr> calls;
    // Maximums of 0 and -5 both fall back to 1024, so 3000 samples become 1024 + 1024 + 952. A
    // maximum of 4096 exceeds the block and leaves it whole.
    VstIntPtr announced;
  } cases[] = {{0, 3000, {1024, 1024, 952}, 1024},
               {4096, 3000, {3000}, 4096},
               {512, 1300, {512, 512, 276}, 512},
               {-5, 100, {100}, 1024}};
  for (const Case& c : cases) {
    Initialize(processor, c.maxBlock);
    // The announcement has to be read before ClearLog empties the log. The last entry counts,
    // since earlier ones may stem from building the adapter.
    EXPECT_EQ(plugin.Calls(effSetBlockSize).back().value, c.announced);
    plugin.ClearLog();
    CBlock block(2, 2, c.samples);
    processor.Process(block.data);
    EXPECT_EQ(ProcessCalls(plugin), c.calls) << c.maxBlock << " " << c.samples;
    EXPECT_EQ(block.out, block.in) << "every call sees its own part of the block (unity gain, no delay)";
  }
}

TEST(VSTAudioProcessor, EventsGoToTheCallTheyFallInAndOutsideOnesAreDropped) {
  CTestVst2 plugin;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  // A maximum above 3000 keeps the block in one call, so all the events compete for a single send.
  Initialize(processor, 4096);
  // Room for more than the 3000 events written, so that the limit seen below is the processor's
  // and not the buffer's.
  MIDI::CBufferMIDITarget midi(4000);
  for (int i = 0; i < 3000; ++i) {
    MIDI::CMIDIEvent event;
    event.GetData()[0] = 0x90;
    // MIDI data bytes have seven bits, so the key wraps at 128.
    event.GetData()[1] = static_cast<std::uint8_t>(i % 128);
    event.SetTimeStamp(i);
    midi.WriteEvent(event);
  }
  CBlock block(2, 2, 3000);
  block.data.midiInput = &midi.GetMIDIEvents();
  processor.Process(block.data);
  ASSERT_EQ(plugin.Calls(effProcessEvents).size(), 1u);
  EXPECT_EQ(plugin->lastEventsCount, 2048) << "the first 2048 are sent, the rest dropped";

  Initialize(processor, 1024);
  plugin.ClearLog();
  MIDI::CBufferMIDITarget timed(8);
  // With two calls of 1024 samples, 10 belongs to the first and 1030.5 to the second. The time
  // 2048 is already the first sample after the block, and -1 and 5000 lie clearly outside.
  for (double time : {-1.0, 10.0, 1030.5, 2048.0, 5000.0}) {
    MIDI::CMIDIEvent event;
    event.GetData()[0] = 0x80;
    event.SetTimeStamp(time);
    timed.WriteEvent(event);
  }
  CBlock split(2, 2, 2048);
  split.data.midiInput = &timed.GetMIDIEvents();
  processor.Process(split.data);
  std::vector<PfTestVst2Call> sends = plugin.Calls(effProcessEvents);
  // An ASSERT, because the lines below index both entries.
  ASSERT_EQ(sends.size(), 2u) << "one event in each half; before and past the block none";
  EXPECT_EQ(sends[0].extra, 10);
  EXPECT_EQ(sends[1].extra, 6) << "1030.5 is 6 samples into the second call";
  EXPECT_EQ(plugin->lastEventsCount, 1);
  EXPECT_EQ(static_cast<unsigned char>(plugin->firstEvents[0].midiData[0]), 0x80);
  // Six 32-bit fields, the four MIDI bytes and four single-byte fields: 24 + 4 + 4 = 32.
  EXPECT_EQ(plugin->firstEvents[0].byteSize, 32);
}

TEST(VSTAudioProcessor, SpeakerArrangementsFollowTheChannelCounts) {
  CTestVst2 plugin;
  // The channel counts are set before Build, so the adapter meets a plug-in with six inputs and
  // outputs.
  plugin->numInputs = 6;
  plugin->numOutputs = 6;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  struct Case {
    int channels;
    VstInt32 type;
  } cases[] = {
      {0, kSpeakerArrEmpty}, {1, kSpeakerArrMono}, {2, kSpeakerArrStereo}, {6, kSpeakerArrUserDefined}};
  for (const Case& c : cases) {
    Initialize(processor, 512, c.channels, c.channels);
    // The first element is the arrangement's type, the second its number of channels.
    EXPECT_EQ(plugin->inputArrangement[0], c.type) << c.channels;
    EXPECT_EQ(plugin->inputArrangement[1], c.channels);
    EXPECT_EQ(plugin->outputArrangement[0], c.type);
    EXPECT_EQ(processor.GetCurrentIOConfiguration().GetOutputsInfo().GetCount(), c.channels);
  }
  // From here the plug-in turns arrangements down: one channel is asked for, and six are expected
  // to remain. Input 3 below exists only because of that.
  plugin->arrangementReply = 0;
  Initialize(processor, 512, 1, 1);
  EXPECT_EQ(processor.GetCurrentIOConfiguration().GetOutputsInfo().GetCount(), 6)
      << "refused: every channel stays";
  EXPECT_STREQ(processor.GetProcessInfo().GetInputsInfo().Item(3).GetName(), "In 3")
      << "pin names from the plug-in";
}

TEST(VSTAudioProcessor, OneInputStreamFeedsEveryInputAndNoneGivesSilence) {
  CTestVst2 plugin;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  HostedBlocksSetup mono{48000, 512, 1, 2};
  StartHosted(processor, mono);
  auto outputs = ProcessHostedBlock(processor, mono, 512);
  // Equal outputs alone would also fit two silent channels; the next check rules that out.
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_NE(outputs[0][10], 0.f);
  // StartHosted is not called for this setup: the processor keeps its mono configuration and only
  // the block comes without inputs.
  HostedBlocksSetup none{48000, 512, 0, 2};
  outputs = ProcessHostedBlock(processor, none, 512);
  EXPECT_EQ(outputs[0], std::vector<float>(512, 0.f));
  EXPECT_EQ(outputs[1], std::vector<float>(512, 0.f));
}

TEST(VSTAudioProcessor, BypassWithoutTheCapabilityDelaysTheInputAndSkipsThePlugIn) {
  CTestVst2 plugin;
  // This latency is also the delay expected of the bypassed signal further down.
  plugin->initialDelay = 100;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  // The event exists when the host side does the bypassing; the test with the capability expects
  // null instead.
  ASSERT_NE(processor.GetBypassChangedEvent(), nullptr);
  Initialize(processor, 512);
  // One block runs before the bypass is switched on, so the switch happens on a processor already
  // at work.
  CBlock warm(2, 2, 512);
  processor.Process(warm.data);
  processor.SetBypass(true);
  EXPECT_TRUE(processor.IsBypassed());

  // MIDI the plug-in sends between blocks waits for the next block's output.
  VstMidiEvent note{kVstMidiType, sizeof(VstMidiEvent), 7, 0, 0, 0, {char(0x90), 64, 100, 0}, 0, 0, 0, 0};
  VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&note);
  // Sends the note from a thread other than the one that processes; join makes sure it has been
  // handed over before the next block starts.
  std::thread([&] { plugin->host(plugin->lastEffect, audioMasterProcessEvents, 0, 0, &events, 0); }).join();

  // Removes the warm-up block's processing call, which would otherwise make the check for an empty
  // list fail.
  plugin.ClearLog();
  CBlock block(2, 2, 512);
  MIDI::CBufferMIDITarget out(16);
  block.data.midiOutput = &out;
  processor.Process(block.data);
  EXPECT_TRUE(plugin.Calls(kPfTestVst2Process).empty()) << "the plug-in is not called";
  // A delay of 100 puts input 0 at output 100 and input 411 at output 511. The first 100 output
  // samples are not checked here.
  EXPECT_EQ(block.out[1][100], block.in[1][0]);
  EXPECT_EQ(block.out[1][511], block.in[1][411]);
  ASSERT_EQ(out.GetCount(), 1);
  EXPECT_EQ(out.GetMIDIEvents().Item(0).GetData()[1], 64);
  EXPECT_EQ(out.GetMIDIEvents().Item(0).GetTimeStamp(), 7);
}

TEST(VSTAudioProcessor, BypassWithTheCapabilityIsThePlugInsOwn) {
  CTestVst2 plugin;
  plugin->canDoBypass = 1;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  EXPECT_EQ(processor.GetBypassChangedEvent(), nullptr);
  Initialize(processor, 512);
  processor.SetBypass(true);
  ASSERT_EQ(plugin.Calls(effSetBypass).size(), 1u);
  EXPECT_EQ(plugin.Calls(effSetBypass)[0].value, 1);
  CBlock block(2, 2, 512);
  processor.Process(block.data);
  // The plug-in is still called while bypassed, because here it handles the bypass on its own.
  EXPECT_EQ(ProcessCalls(plugin), std::vector<VstIntPtr>{512});
}

class CTransport : public DSP::ITransportInfo {
 public:
  double GetTempo() const override { return tempo; }
  int GetTimeSignatureTopValue() const override { return top; }
  int GetTimeSignatureBottomValue() const override { return bottom; }
  bool IsPlaying() const override { return playing; }
  bool IsLooping() const override { return true; }
  bool IsRecording() const override { return false; }
  // Matches the position in seconds at the tests' sample rate: 4800 / 48000 = 0.1.
  std::int64_t GetPositionInSamples() const override { return 4800; }
  double GetPositionInSeconds() const override { return 0.1; }
  double GetPositionInQuarterNotes() const override { return 0.25; }
  double GetCurrentMeasureDownBeat() const override { return 0; }
  double GetLoopStart() const override { return 1; }
  double GetLoopEnd() const override { return 5; }
  int GetSMPTEFrameRate() const override { return 2; }
  double GetSMTPEOffset() const override { return 1.5; }
  double tempo = 120;
  int top = 3, bottom = 4;
  bool playing = true;
};

TEST(VSTAudioProcessor, TransportChangesAreFlaggedOnceAndMissingValuesDefault) {
  CTestVst2 plugin;
  plugin->canDoTimeInfo = 1;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  Initialize(processor, 512);
  CTransport transport;
  CBlock block(2, 2, 64);
  block.data.transportInfo = &transport;
  std::vector<bool> changed;
  // Starting counts as a change, playing on does not, stopping does again; this gives true, false,
  // true.
  for (bool playing : {true, true, false}) {
    transport.playing = playing;
    processor.Process(block.data);
    changed.push_back(plugin->lastTimeInfo.flags & kVstTransportChanged);
  }
  EXPECT_EQ(changed, (std::vector<bool>{true, false, true}));
  // A reference into the control block, so the checks after the next Process call see the new
  // values through it.
  const VstTimeInfo& time = plugin->lastTimeInfo;
  EXPECT_EQ(time.timeSigNumerator, 3);
  EXPECT_EQ(time.samplePos, 4800);
  EXPECT_EQ(time.smpteFrameRate, kVstSmpte25fps);
  // VST 2 counts this offset in 1/80 of a frame: the transport's 1.5 frames become 1.5 * 80 = 120.
  EXPECT_EQ(time.smpteOffset, 120);
  EXPECT_EQ(time.sampleRate, 48000);

  transport.tempo = 0;
  transport.top = transport.bottom = 0;
  transport.playing = true;
  processor.Process(block.data);
  EXPECT_EQ(time.tempo, 100);
  EXPECT_EQ(time.timeSigNumerator, 4);
  EXPECT_EQ(time.timeSigDenominator, 4);
  EXPECT_FALSE(time.flags & (kVstTempoValid | kVstTimeSigValid));
  // Missing tempo and signature must not take the other information with them: each of these bits
  // has to stay set, while bits outside the mask are ignored.
  const VstInt32 kept = kVstTransportPlaying | kVstTransportCycleActive | kVstCyclePosValid | kVstSmpteValid |
                        kVstPpqPosValid | kVstBarsValid | kVstNanosValid;
  EXPECT_EQ(time.flags & kept, kept);
}

TEST(VSTAudioProcessor, OnlyTheNotesThePlugInSendsArrive) {
  CTestVst2 plugin;
  plugin->notesInProcess = 2;
  auto adapter = Build();
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  Initialize(processor, 512);

  char dump[] = {char(0xF0), 0x7D, char(0xF7)};
  VstMidiSysexEvent sysex{kVstSysExType, sizeof(VstMidiSysexEvent), 0, 0, 3, 0, dump, 0};
  VstMidiEvent note{kVstMidiType, sizeof(VstMidiEvent), 3, 0, 0, 0, {char(0x80), 60, 0, 0}, 0, 0, 0, 0};
  VstEvents events{};
  events.numEvents = 2;
  // The SysEx message comes before the note, so the test also shows that skipping it does not stop
  // the rest of the list.
  events.events[0] = reinterpret_cast<VstEvent*>(&sysex);
  events.events[1] = reinterpret_cast<VstEvent*>(&note);
  VstIntPtr taken = 0;
  std::thread([&] {
    taken = plugin->host(plugin->lastEffect, audioMasterProcessEvents, 0, 0, &events, 0);
  }).join();
  EXPECT_EQ(taken, 1);
  // An event call without a list is answered with 0 and adds nothing to the three notes counted
  // below.
  EXPECT_EQ(plugin->host(plugin->lastEffect, audioMasterProcessEvents, 0, 0, nullptr, 0), 0);

  CBlock block(2, 2, 256);
  MIDI::CBufferMIDITarget out(16);
  block.data.midiOutput = &out;
  processor.Process(block.data);
  ASSERT_EQ(out.GetCount(), 3) << "the waiting note, then the two sent from inside processReplacing";
  EXPECT_EQ(out.GetMIDIEvents().Item(0).GetData()[0], 0x80);
  // The last item is the second note sent during processing, with key 61 and time 1, so the order
  // of sending is kept.
  EXPECT_EQ(out.GetMIDIEvents().Item(2).GetData()[1], 61);
  EXPECT_EQ(out.GetMIDIEvents().Item(2).GetTimeStamp(), 1);
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
