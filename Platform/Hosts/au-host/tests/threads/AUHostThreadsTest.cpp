// The host's side of the Audio Unit interfaces takes the unit's calls from
// any thread: a unit's own thread sends MIDI, reads the transport and reports
// property changes while the host renders and changes its listeners.

#include <Platform/AudioToolbox/MIDIServices.h>
#include <Platform/Hosts/au-host/AUHost.h>
#include <Platform/SDK/AudioUnit/AUEffectBase.h>
#include <Platform/SDK/AudioUnit/AUPlugInDispatch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace AUHost;

namespace {

// A silent effect that sends a note-on from each block, and offers what it
// sends its host to a thread of the test.
class CPostingUnit : public AUEffectBase {
 public:
  static inline CPostingUnit* last = nullptr;
  explicit CPostingUnit(AudioComponentInstance instance) : AUEffectBase(instance) { last = this; }
  void PostConstructor() override { CreateElements(); }

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32& size, Boolean& writable) override {
    if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_MIDIOutputCallback) {
      size = sizeof(AUMIDIOutputCallbackStruct);
      writable = true;
      return noErr;
    }
    return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
  }
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       const void* data, UInt32 size) override {
    if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_MIDIOutputCallback) {
      if (size < sizeof(midiOut_)) return kAudioUnitErr_InvalidPropertyValue;
      std::memcpy(&midiOut_, data, sizeof(midiOut_));
      return noErr;
    }
    return AUEffectBase::SetProperty(id, scope, element, data, size);
  }
  OSStatus RenderBus(AudioUnitRenderActionFlags&, const AudioTimeStamp& time, UInt32,
                     UInt32 frames) override {
    GetOutput(0)->ZeroBuffers(frames);
    if (!ReadTransport()) return -1;
    return SendNote(time.mSampleTime, 0x90);
  }

  // Any thread: one packet of three bytes at `sample`.
  OSStatus SendNote(Float64 sample, Byte status) const {
    if (midiOut_.midiOutputCallback == nullptr) return -1;
    alignas(MIDIPacketList) Byte memory[sizeof(MIDIPacketList) + 16];
    auto* list = reinterpret_cast<MIDIPacketList*>(memory);
    const Byte bytes[3] = {status, 60, 100};
    MIDIPacketListAdd(list, sizeof(memory), MIDIPacketListInit(list), 0, sizeof(bytes), bytes);
    AudioTimeStamp stamp{};
    stamp.mSampleTime = sample;
    stamp.mFlags = kAudioTimeStampSampleTimeValid;
    return midiOut_.midiOutputCallback(midiOut_.userData, &stamp, 0, list);
  }
  // Any thread: the host's tempo, through every transport callback.
  bool ReadTransport() const {
    const HostCallbackInfo& host = mHostCallbackInfo;
    Float64 beat = 0, tempo = 0, downbeat = 0, sample = 0, start = 0, end = 0;
    Float32 numerator = 0;
    UInt32 toNext = 0, denominator = 0;
    Boolean playing = false, changed = false, cycling = false;
    return host.beatAndTempoProc != nullptr &&
           host.beatAndTempoProc(host.hostUserData, &beat, &tempo) == noErr && tempo > 0 &&
           host.musicalTimeLocationProc(host.hostUserData, &toNext, &numerator, &denominator, &downbeat) ==
               noErr &&
           numerator > 0 &&
           host.transportStateProc(host.hostUserData, &playing, &changed, &sample, &cycling, &start, &end) ==
               noErr;
  }
  // Any thread.
  void ReportLatency() { PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0); }

 private:
  AUMIDIOutputCallbackStruct midiOut_{};
};

AudioComponentPlugInInterface* BuildPostingUnit(const AudioComponentDescription*) {
  auto* record =
      static_cast<AudioComponentPlugInInstance*>(std::calloc(1, APFactory<CPostingUnit>::RecordSize()));
  if (record == nullptr) return nullptr;
  record->mPlugInInterface.Open = &AP_Open;
  record->mPlugInInterface.Close = &AP_Close;
  record->mPlugInInterface.Lookup = &AUBaseLookup;
  record->mPlugInInterface.reserved = nullptr;
  record->mConstruct = &APFactory<CPostingUnit>::Construct;
  record->mDestruct = &APFactory<CPostingUnit>::Destruct;
  return &record->mPlugInInterface;
}

AudioComponent PostingComponent() {
  static AudioComponent component = [] {
    AudioComponentDescription description{kAudioUnitType_Effect, 0x506F7374, 0x4F6D6254, 0, 0};  // 'Post'
    return AudioComponentRegister(&description, CFSTR("Posting"), 0, &BuildPostingUnit);
  }();
  return component;
}

// The latency reports a listener got, and those that came after its removal
// had returned.
struct CReports {
  std::atomic<int> count{0};
  std::atomic<bool> removed{true};
  std::atomic<int> afterRemoval{0};
};

void CountReport(void* reports, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  auto& r = *static_cast<CReports*>(reports);
  r.count.fetch_add(1);
  if (r.removed.load()) r.afterRemoval.fetch_add(1);
}

void Listen(AudioUnit unit, CReports& reports) {
  reports.removed.store(false);
  AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, &CountReport, &reports);
}

void StopListening(AudioUnit unit, CReports& reports) {
  AudioUnitRemovePropertyListenerWithUserData(unit, kAudioUnitProperty_Latency, &CountReport, &reports);
  reports.removed.store(true);
}

}  // namespace

TEST(AUHostThreads, TheUnitsThreadSendsMIDIReadsTheTransportAndReportsChangesWhileTheHostRenders) {
  CInstance instance;
  std::string error;
  ASSERT_TRUE(instance.Open(PostingComponent(), error)) << error;
  ASSERT_TRUE(instance.Configure(48000.0, 2, 2, 64, error)) << error;
  CPostingUnit& unit = *CPostingUnit::last;

  constexpr int kNotes = 2000;
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  CReports reports;
  int transportReads = 0;
  std::thread own([&] {
    while (!started.load()) std::this_thread::yield();
    for (int i = 0; i < kNotes; ++i) {
      EXPECT_EQ(noErr, unit.SendNote(i, 0x80));
      transportReads += unit.ReadTransport() ? 1 : 0;
      unit.ReportLatency();
    }
    done.store(true);
  });

  HostCommon::CAudioData input;
  input.sampleRate = 48000.0;
  input.Resize(2, 64 * 400);
  CRenderOptions options;
  options.schedule = HostCommon::CBlockSchedule(64);
  options.hasTransport = true;
  bool listening = false;
  options.progress = [&](std::int64_t rendered, std::int64_t total) {
    started.store(true);
    // The host adds and removes a listener meanwhile, from its own thread.
    if (listening)
      StopListening(instance.Unit(), reports);
    else
      Listen(instance.Unit(), reports);
    listening = !listening;
    // The last block waits for the unit's thread, so that all it sent is in this render.
    if (rendered >= total)
      while (!done.load()) std::this_thread::yield();
  };
  HostCommon::CAudioData output;
  const bool rendered = instance.Render(input, options, output, error);
  started.store(true);
  own.join();
  ASSERT_TRUE(rendered) << error;
  if (listening) StopListening(instance.Unit(), reports);

  int fromBlocks = 0;
  int fromThread = 0;
  for (const HostCommon::CHostMidiEvent& event : instance.GetMIDIOutput()) {
    if (event.bytes[0] == 0x90) {
      EXPECT_EQ(64 * fromBlocks, event.sample);
      ++fromBlocks;
    } else {
      ASSERT_EQ(0x80, event.bytes[0]);
      EXPECT_EQ(fromThread, event.sample);
      ++fromThread;
    }
  }
  EXPECT_EQ(400, fromBlocks);
  EXPECT_EQ(kNotes, fromThread);
  EXPECT_EQ(0u, instance.GetRefusedMIDIOutput());
  // The first block published the transport before the thread started.
  EXPECT_EQ(kNotes, transportReads);

  // Reports reached the listener only while it was there: none after a
  // removal had returned, at most one for each of the thread's reports.
  EXPECT_EQ(0, reports.afterRemoval.load());
  EXPECT_LE(reports.count.load(), kNotes);
  const int before = reports.count.load();
  unit.ReportLatency();
  EXPECT_EQ(before, reports.count.load());
  Listen(instance.Unit(), reports);
  unit.ReportLatency();
  EXPECT_EQ(before + 1, reports.count.load());
  StopListening(instance.Unit(), reports);
}

TEST(AUHostThreads, MIDISentAfterARenderEndedStaysOutOfTheNextRendersOutput) {
  CInstance instance;
  std::string error;
  ASSERT_TRUE(instance.Open(PostingComponent(), error)) << error;
  ASSERT_TRUE(instance.Configure(48000.0, 2, 2, 64, error)) << error;
  CPostingUnit& unit = *CPostingUnit::last;
  HostCommon::CAudioData input;
  input.sampleRate = 48000.0;
  input.Resize(2, 64 * 4);
  CRenderOptions options;
  options.schedule = HostCommon::CBlockSchedule(64);
  options.hasTransport = true;
  HostCommon::CAudioData output;
  ASSERT_TRUE(instance.Render(input, options, output, error)) << error;
  ASSERT_EQ(4u, instance.GetMIDIOutput().size());

  // The unit's thread sends a note once the render is over.
  std::thread own([&] { EXPECT_EQ(noErr, unit.SendNote(200, 0x80)); });
  own.join();

  ASSERT_TRUE(instance.Render(input, options, output, error)) << error;
  const auto& sent = instance.GetMIDIOutput();
  ASSERT_EQ(4u, sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(0x90, sent[i].bytes[0]);
    EXPECT_EQ(static_cast<std::int64_t>(64 * i), sent[i].sample);
  }
  EXPECT_EQ(1u, instance.GetMIDIOutputOutsideRenders());
}
