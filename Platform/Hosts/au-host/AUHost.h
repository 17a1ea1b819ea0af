#pragma once
// The stand-in Audio Unit host: finds a component bundle, opens it through
// its factory entry point as an AU host does, and drives instances: stream
// formats, initialisation, parameters, rendering with input from a file,
// MIDI in and out, a scripted transport through the host callbacks, the
// ClassInfo state and factory presets.
//
// Threads: one thread drives an instance (the host's main thread renders
// too). The unit may call the host callbacks and the MIDI output callback
// from any thread: callbacks on the rendering thread read the block's
// transport, others the last one a block published (under a lock that the
// render only tries); MIDI waits in a bounded queue (HostCommon::TPostQueue)
// that the render drains after each block and once more at its end, and a
// render during which the queue refused events fails. MIDI sent while no
// render runs belongs to none: the next render takes it out of the queue
// before its first block and counts it (GetMIDIOutputOutsideRenders), so
// that no render's output holds events of another.

#include <Platform/AudioToolbox/AUComponent.h>
#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/Hosts/Common/AudioStream.h>
#include <Platform/Hosts/Common/BlockSchedule.h>
#include <Platform/Hosts/Common/MidiEvents.h>
#include <Platform/Hosts/Common/ParamAssign.h>
#include <Platform/Hosts/Common/PostQueue.h>
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/Hosts/Common/TransportScript.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AUHost {

struct CBundleInfo {
  std::string bundlePath;
  std::string executablePath;
  std::string factoryFunction;
  std::string name;
  AudioComponentDescription description{};
  UInt32 version = 0;
};

// Reads the bundle's Contents/Info.plist (first entry of "AudioComponents")
// and checks that Contents/MacOS holds the executable; false with `error`
// naming the file and the reason.
bool ReadBundle(const std::string& bundlePath, CBundleInfo& info, std::string& error);
// Loads the executable, finds the factory function and registers the
// component; false with `error`.
bool LoadComponent(const CBundleInfo& info, AudioComponent& component, std::string& error);
// The private property through which this system's units give their status
// report (a CFStringRef the caller releases; HostCommon/ScriptStatus.h).
inline constexpr AudioUnitPropertyID kHostStatusReportProperty = 64001;

// "aumf" and the like: four characters, most significant byte first.
std::string FourCC(OSType code);

struct CParameter {
  AudioUnitParameterID id = 0;
  std::string name;
  AudioUnitParameterInfo info{};
  // The value texts of a parameter of steps, one per step from the range's
  // start to its end (empty for a parameter of continuous values).
  std::vector<std::string> steps;
};

struct CRenderOptions {
  HostCommon::CBlockSchedule schedule;
  std::vector<HostCommon::CHostMidiEvent> midi;
  HostCommon::CTransportScript transport;
  bool hasTransport = false;
  // Parameter changes at positions of the render: a change inside a block
  // of the schedule cuts the block there (the rest of that block is not
  // rendered as such: the schedule goes on with its next size), so that it
  // applies at its sample.
  struct Change {
    AudioUnitParameterID id;
    AudioUnitParameterValue value;
    std::int64_t sample;
  };
  std::vector<Change> changes;
  // Frames rendered after the input ends (the tail).
  std::int64_t extraFrames = 0;
  // Called with the frames done so far.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
};

class CInstance {
 public:
  CInstance() = default;
  ~CInstance();
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  bool Open(AudioComponent component, std::string& error);
  AudioUnit Unit() const { return unit_; }

  // Sets the stream formats (non-interleaved float) of input and output
  // element 0, the maximum frames per slice, the render callback, the host
  // callbacks and the MIDI output callback, then initialises.
  bool Configure(double sampleRate, int inputChannels, int outputChannels, int maxFrames, std::string& error);
  int GetInputChannels() const { return inputChannels_; }
  int GetOutputChannels() const { return outputChannels_; }
  // The channel pairs the unit offers (empty: any).
  std::vector<AUChannelInfo> GetChannelInfo() const;
  // The stereo-first choice among the unit's pairs for `wantedInputs` input channels.
  void ChooseChannels(int wantedInputs, int& inputs, int& outputs) const;

  std::vector<CParameter> GetParameters() const;
  std::vector<HostCommon::CParamDescriptor> GetParameterDescriptors() const;
  bool SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value, std::string& error);
  AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
  // The unit's text for the value (the current one when `value` is null).
  std::string GetValueText(AudioUnitParameterID id, const AudioUnitParameterValue* value) const;

  // Renders the input (its channels matched to the configured count) and
  // returns the output; MIDI the unit sends is collected.
  bool Render(const HostCommon::CAudioData& input, CRenderOptions& options, HostCommon::CAudioData& output,
              std::string& error);
  // The same, streamed: the input is read and the output written block by
  // block, so that a render of any length holds a few blocks.
  bool Render(HostCommon::IAudioSource& input, CRenderOptions& options, HostCommon::IAudioSink& output,
              std::string& error);
  const std::vector<HostCommon::CHostMidiEvent>& GetMIDIOutput() const { return midiOutput_; }
  // MIDI events the unit sent that the host's queue refused (any thread).
  std::uint64_t GetRefusedMIDIOutput() const { return midiPosted_.GetRefused(); }
  // MIDI events the unit sent after a render had ended (before a later one
  // began), which no render's output holds.
  std::uint64_t GetMIDIOutputOutsideRenders() const { return midiOutsideRenders_; }

  // The ClassInfo as XML property-list text, and back (the text is taken
  // over and freed once parsed).
  bool SaveState(std::string& text, std::string& error) const;
  bool RestoreState(std::string text, std::string& error);
  std::vector<std::string> GetFactoryPresets() const;
  // Loads the factory preset of that number; a number the unit does not list
  // is refused here ("has no factory preset N") unless `askUnit` is set, which
  // hands every number to the unit (the validation checks its own refusal).
  bool LoadFactoryPreset(int number, std::string& error, bool askUnit = false);

  double GetLatency() const;
  double GetTailTime() const;
  // The unit's script status (not reported by units that run no script).
  HostCommon::CScriptStatus GetScriptStatus() const;

 private:
  static OSStatus InputCallback(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                UInt32 bus, UInt32 frames, AudioBufferList* data);
  static OSStatus BeatAndTempo(void* user, Float64* beat, Float64* tempo);
  static OSStatus MusicalTime(void* user, UInt32* toNextBeat, Float32* numerator, UInt32* denominator,
                              Float64* downbeat);
  static OSStatus TransportState(void* user, Boolean* playing, Boolean* changed, Float64* sample,
                                 Boolean* cycling, Float64* cycleStart, Float64* cycleEnd);
  static OSStatus MIDIOutput(void* user, const AudioTimeStamp* time, UInt32 output,
                             const MIDIPacketList* list);

  struct CTransportView {
    bool has = false;
    HostCommon::CTransportState state;
  };
  // The transport as the calling thread may see it (see Threads above).
  CTransportView ReadTransport() const;
  // The render thread: offers the block's transport to other threads.
  void PublishTransport();
  // The render thread: moves the MIDI posted so far to the output.
  void TakeMIDIOutput();
  // The render thread, at a render's end (into its output) and start (null:
  // what was sent between renders): takes every event posted so far,
  // waiting for posts that have claimed their places to finish; returns
  // how many.
  std::uint64_t TakeAllPostedMIDI(std::vector<HostCommon::CHostMidiEvent>* into);

  AudioUnit unit_ = nullptr;
  double sampleRate_ = 44100.0;
  int inputChannels_ = 0;
  int outputChannels_ = 0;
  int maxFrames_ = 0;
  HostCommon::CInputFeed* feed_ = nullptr;
  std::int64_t position_ = 0;
  HostCommon::CTransportState transport_;
  bool hasTransport_ = false;
  std::vector<HostCommon::CHostMidiEvent> midiOutput_;
  HostCommon::TPostQueue<HostCommon::CHostMidiEvent> midiPosted_{4096};
  std::uint64_t midiOutsideRenders_ = 0;
  std::atomic<std::thread::id> renderThread_{};
  mutable std::mutex publishedLock_;
  CTransportView published_;
};

}  // namespace AUHost
