#pragma once
// CAUPlug: the Audio Unit of one plug-in instance. It builds the plug-in
// internals from the factory functions with the format name "AU", turns the
// filter's I/O configurations into elements, stream formats and a table of
// channel pairs, publishes the parameters (AUParams.h), matches the host's
// formats to a configuration at initialisation, runs each render call
// through the internals with the host's MIDI and transport, returns output
// parameters, MIDI, latency and tail, saves and restores the plug-in state in
// the ClassInfo under "VLM_PluginState" (a ClassInfo whose plug-in state is
// not XML text is refused with kAudioUnitErr_InvalidPropertyValue before
// anything is restored; one whose values do not read, or whose SDK part is
// refused, is refused too, the SDK's part and the internals' state put back
// as they were), offers the factory presets, keeps
// the host's bypass and the bypass parameter in step, and hands out the
// editor object through the private property 64000 and its status report
// through 64001.
//
// Threads: construction, initialisation, properties, state, presets and
// destruction on the host's main thread; RenderBus, the per-block processing,
// MIDI input and host parameter changes on the render thread, which never
// runs during initialisation. The render path allocates nothing: streams
// point at host memory, the MIDI vector's room is reserved at construction,
// missing memory reads one shared zero sample with increment 0. Reset takes
// the internals' filter-state lock. A change of the filter's latency is
// reported (property Latency) by the output refresh command on the
// internals' message-loop thread, never from the render thread.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/MIDI/MIDITarget.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Core/Command.h>
#include <Platform/AudioToolbox/AUComponent.h>
#include <Platform/SDK/AudioUnit/AUMIDIBase.h>
#include <Platform/SDK/AudioUnit/CAAudioChannelLayout.h>
#include <Plugins/AU/AUParams.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace OmberExt::AUPlugin {

// The private property through which the Cocoa view reaches the editor.
inline constexpr AudioUnitPropertyID kAUPlugEditorProperty = 64000;
// The private property through which a host reads the plug-in's status report
// (Omber/Audio/Plugin/PluginStatusReport.h): a CFStringRef the caller releases.
inline constexpr AudioUnitPropertyID kAUPlugStatusProperty = 64001;
// The ClassInfo key of the plug-in state.
inline constexpr const char* kAUPlugStateKey = "VLM_PluginState";

// The MIDI target handed to the filter for one block: events go to the host's
// MIDI output callback as one-packet lists, at the block's sample time plus
// the event's offset. Render thread; no allocation.
class CAUHostMIDITarget : public Omber::Audio::MIDI::IMIDITarget {
 public:
  CAUHostMIDITarget(const AUMIDIOutputCallbackStruct& callback, const AudioTimeStamp& timeStamp)
      : callback_(callback), timeStamp_(timeStamp) {}
  // False without a host callback, or when the host refuses the event.
  bool WriteEvent(const Omber::Audio::MIDI::IConstMIDIEvent& event) override;
  // In order, stopping after the first failure; true for an empty list.
  bool WriteEvents(
      const Omber::Containers::IConstVector<Omber::Audio::MIDI::IConstMIDIEvent>& events) override;

 private:
  AUMIDIOutputCallbackStruct callback_;
  AudioTimeStamp timeStamp_;
};

// The packed version of a version text: with two dots or more, the first
// three numbers in bits 16 and up, 8 to 15 and 0 to 7; with fewer dots, the
// first number in bits 16 and up and the second read digit by digit, one
// digit per byte from bits 8 to 15 down, each leading zero skipping a byte
// ("1.23" is 1.2.3, "1.05" is 1.0.5). False (and 0) when a number is above 255.
bool PackAUVersion(const char* text, std::uint32_t& version);

class CAUPlug : public AUMIDIEffectBase {
 public:
  // Elements that answer channel-layout queries themselves (for the hosts
  // that need it, see the host check in AUPlug.cpp).
  class CAUPlugInputElement : public AUInputElement {
   public:
    CAUPlugInputElement(AUBase& unit, const std::vector<AudioChannelLayoutTag>& tags)
        : AUInputElement(unit), tags_(tags) {}
    UInt32 GetChannelLayoutTags(AudioChannelLayoutTag* outLayoutTags) override;
    UInt32 GetAudioChannelLayout(AudioChannelLayout* outLayout, Boolean& outWritable) override;
    OSStatus SetAudioChannelLayout(const AudioChannelLayout& layout) override;
    OSStatus RemoveAudioChannelLayout() override;

   private:
    std::unique_ptr<CAAudioChannelLayout> layout_;
    const std::vector<AudioChannelLayoutTag>& tags_;
  };
  class CAUPlugOutputElement : public AUOutputElement {
   public:
    CAUPlugOutputElement(AUBase& unit, const std::vector<AudioChannelLayoutTag>& tags)
        : AUOutputElement(unit), tags_(tags) {}
    UInt32 GetChannelLayoutTags(AudioChannelLayoutTag* outLayoutTags) override;
    UInt32 GetAudioChannelLayout(AudioChannelLayout* outLayout, Boolean& outWritable) override;
    OSStatus SetAudioChannelLayout(const AudioChannelLayout& layout) override;
    OSStatus RemoveAudioChannelLayout() override;

   private:
    std::unique_ptr<CAAudioChannelLayout> layout_;
    const std::vector<AudioChannelLayoutTag>& tags_;
  };

  // Throws CAXException(-10877) when an element is missing.
  explicit CAUPlug(AudioComponentInstance inInstance);
  ~CAUPlug() override;

  OSStatus Version() override;
  OSStatus Initialize() override;
  void Cleanup() override;
  OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement) override;
  OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                       void* outData) override;
  OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                       const void* inData, UInt32 inDataSize) override;
  OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                        AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames) override;
  OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                     UInt32 inBusNumber, UInt32 inNumberFrames) override;
  bool BusCountWritable(AudioUnitScope) override { return false; }
  OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inID,
                            AudioUnitParameterInfo& outInfo) override;
  OSStatus SaveState(CFPropertyListRef* outData) override;
  OSStatus RestoreState(CFPropertyListRef inData) override;
  OSStatus GetPresets(CFArrayRef* outData) const override;
  OSStatus NewFactoryPresetSet(const AUPreset& inNewFactoryPreset) override;
  UInt32 GetNumCustomUIComponents() override { return 0; }
  void GetUIComponentDescs(AudioComponentDescription*) override {}
  Float64 GetLatency() override;
  Float64 GetTailTime() override;
  bool SupportsTail() override { return true; }
  bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override { return !IsInitialized(); }
  UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
  OSStatus ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                              const AudioStreamBasicDescription& inPrevFormat,
                              const AudioStreamBasicDescription& inNewFormat) override;
  AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element) override;
  void SetBypassEffect(bool inFlag) override;

  // The per-block processing (render thread).
  virtual OSStatus ProcessBlock(AudioUnitRenderActionFlags& ioActionFlags, UInt32 inFramesToProcess);
  OSStatus HandleMidiEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                           UInt32 inStartFrame) override;
  OSStatus HandleControlChange(UInt8, UInt8, UInt8, UInt32) override { return noErr; }

  // For tests and the host.
  Omber::Audio::Plugin::CAudioPluginInternals& GetInternals() { return *internals_; }
  CAUParamsAdapter& GetInputParams() { return inputParams_; }
  CConstAUParamsAdapter& GetOutputParams() { return outputParams_; }
  int GetRenderedBlocks() const { return renderedBlocks_; }

 private:
  void OnOutputRefresh();
  void OnBypassChanged();
  void BuildChannelInfo();
  void UpdateOutputs();
  // The configuration index the elements match, or -1.
  int MatchConfiguration(bool& exact);
  void NameElements();
  void PointInputStream(int index, float* samples, int start, int frames, int increment, bool silent);
  void PointOutputStream(int index, float* samples, int start, int frames, int increment);

  std::unique_ptr<Omber::Audio::Plugin::CAudioPluginInternals> internals_;
  std::vector<AUChannelInfo> channelInfo_;
  std::vector<AudioChannelLayoutTag> inputLayoutTags_;
  std::vector<AudioChannelLayoutTag> outputLayoutTags_;
  CAUParamsAdapter inputParams_;
  CConstAUParamsAdapter outputParams_;
  // Records handed to the host: a deque, so that they never move.
  mutable std::deque<AUPreset> presets_;
  std::vector<double> initialValues_;
  std::unique_ptr<Omber::Audio::DSP::CAudioStream[]> inputStreams_;
  std::unique_ptr<Omber::Audio::DSP::CAudioStream[]> outputStreams_;
  int inputStreamsCount_ = 0;
  int outputStreamsCount_ = 0;
  int inputStreamsCapacity_ = 0;
  int outputStreamsCapacity_ = 0;
  float zeroSample_ = 0.0f;
  float scratchSample_ = 0.0f;
  std::vector<Omber::Audio::MIDI::CMIDIEvent> midiEvents_;
  Omber::Audio::MIDI::CMIDIEvent scratchEvent_;
  AUMIDIOutputCallbackStruct midiOutputCallback_{};
  AudioTimeStamp renderTimeStamp_{};
  Omber::Core::TCommand<CAUPlug> outputRefresh_{this, &CAUPlug::OnOutputRefresh};
  Omber::Core::TCommand<CAUPlug> bypassFollower_{this, &CAUPlug::OnBypassChanged};
  // Written by Initialize and the output refresh command, read by the host's calls.
  std::atomic<std::int32_t> latency_{0};
  std::int32_t tail_ = 0;
  bool isMIDIProcessor_ = false;
  // Buses finished in the current render cycle (bus numbers below 64).
  std::uint64_t finishedBuses_ = 0;
  int renderedBlocks_ = 0;
};

}  // namespace OmberExt::AUPlugin
