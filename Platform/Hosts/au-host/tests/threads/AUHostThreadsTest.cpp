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

void CountReport(void* count, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  static_cast<std::atomic<int>*>(count)->fetch_add(1);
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
  std::atomic<int> reports{0};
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
      AudioUnitRemovePropertyListenerWithUserData(instance.Unit(), kAudioUnitProperty_Latency, &CountReport,
                                                  &reports);
    else
      AudioUnitAddPropertyListener(instance.Unit(), kAudioUnitProperty_Latency, &CountReport, &reports);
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
  if (listening)
    AudioUnitRemovePropertyListenerWithUserData(instance.Unit(), kAudioUnitProperty_Latency, &CountReport,
                                                &reports);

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
}
