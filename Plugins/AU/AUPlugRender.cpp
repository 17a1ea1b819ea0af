// The render path of CAUPlug: render calls per output bus, the per-block
// processing through the internals, the output update and MIDI input.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Platform/AudioToolbox/MIDIServices.h>
#include <Plugins/AU/AUPlug.h>
#include <Plugins/AU/AUTransportInfo.h>

#include <cstring>

namespace OmberExt::AUPlugin {

namespace DSP = Omber::Audio::DSP;
namespace PIU = Omber::Audio::DSP::ProcessInfoUtils;

namespace {

// The block's MIDI events as the filter reads them.
class CMIDIEvents : public Omber::Containers::IConstVector<Omber::Audio::MIDI::IConstMIDIEvent> {
 public:
  // Only a reference is kept, so the vector must outlive this wrapper and stay unchanged while the
  // filter reads through it. ProcessBlock therefore clears the events only after the filter has
  // run.
  explicit CMIDIEvents(const std::vector<Omber::Audio::MIDI::CMIDIEvent>& events) : events_(events) {}
  int GetCount() const override { return static_cast<int>(events_.size()); }
  const Omber::Audio::MIDI::IConstMIDIEvent& Item(int index) const override {
    return events_[static_cast<size_t>(index)];
  }

 private:
  const std::vector<Omber::Audio::MIDI::CMIDIEvent>& events_;
};

// Callers dereference the result without a check, so a missing list leaves RenderBus as an
// exception instead of a null pointer.
AudioBufferList& BufferListOf(AUIOElement& element) {
  AudioBufferList* list = element.GetBufferList();
  if (list == nullptr) throw CAXException("buffer list", -1);
  return *list;
}

}  // namespace

// Start is the channel's offset in an interleaved buffer and increment the step between its
// frames: start 1 with increment 2 reads samples 1, 3, 5. An increment of 0 reads the same sample
// for every frame. SetSharedSamples takes the frame count before the start, unlike this method.
void CAUPlug::PointInputStream(int index, float* samples, int start, int frames, int increment, bool silent) {
  DSP::CAudioStream& stream = inputStreams_[static_cast<size_t>(index)];
  stream.SetSharedSamples(samples, frames, start, increment);
  stream.SetSilent(silent);
}

void CAUPlug::PointOutputStream(int index, float* samples, int start, int frames, int increment) {
  DSP::CAudioStream& stream = outputStreams_[static_cast<size_t>(index)];
  stream.SetSharedSamples(samples, frames, start, increment);
  // The stream objects are reused from block to block, so the flag is set at each pointing instead
  // of being left from an earlier block.
  stream.SetSilent(false);
}

OSStatus CAUPlug::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                            UInt32 inBusNumber, UInt32 inNumberFrames) {
  const int frames = static_cast<int>(inNumberFrames);
  const DSP::IIOConfiguration& configuration = internals_->GetFilter()->GetCurrentIOConfiguration();
  // A request for a bus already finished at this time stamp is a new cycle:
  // hosts that render every block at the same sample time get fresh audio.
  const bool busFinished = inBusNumber < 64 && ((finishedBuses_ >> inBusNumber) & 1) != 0;
  // With two output buses, a request for bus 0 at a new time processes the block for both. Bus 1
  // at the same time then skips to the finishing part below, and a second request for bus 0 at
  // that time finds its bit set and processes again.
  if (inTimeStamp.mSampleTime != CurrentRenderTime().mSampleTime || busFinished) {
    SetCurrentRenderTime(inTimeStamp);
    // ProcessBlock, the transport and the MIDI output all read this copy, so it must be set before
    // any processing.
    renderTimeStamp_ = inTimeStamp;
    finishedBuses_ = 0;
    // Pulls and processing work on copies of the flags. The host's own flags change only in the
    // finishing part.
    AudioUnitRenderActionFlags flags = ioActionFlags;
    const int inputElements = static_cast<int>(Inputs().GetNumberOfElements());
    const int outputElements = static_cast<int>(Outputs().GetNumberOfElements());
    if (isMIDIProcessor_) {
      for (int k = 0; k < inputStreamsCount_; ++k) PointInputStream(k, &zeroSample_, 0, frames, 0, false);
      // Every output frame lands in the scratch sample. It is kept apart from the zero sample, so
      // whatever the filter writes can't turn up in the inputs.
      for (int k = 0; k < outputStreamsCount_; ++k) PointOutputStream(k, &scratchSample_, 0, frames, 0);
      ProcessBlock(flags, inNumberFrames);
    } else {
      // Inputs.
      int k = 0;
      bool pulledMain = false;
      // Elements and configuration may differ in bus count, so only buses present in both are
      // pulled. Below, k counts streams over all buses and taken counts pins within one bus.
      const int inputBuses = std::min(inputElements, PIU::GetActualInputBussesCount(configuration));
      for (int b = 0; b < inputBuses; ++b) {
        const int pins = PIU::GetActualInputBusPinsCount(configuration, b);
        int taken = 0;
        AUInputElement& element = Input(static_cast<UInt32>(b));
        // A fresh copy for each bus, so that a silence flag set by one pull doesn't mark the next
        // bus silent.
        AudioUnitRenderActionFlags pullFlags = flags;
        // An unconnected bus or a failed pull leaves taken at 0, and the loop after this block
        // then gives all its pins silence.
        if (element.HasConnection() &&
            element.PullInput(pullFlags, inTimeStamp, static_cast<AudioUnitElement>(b), inNumberFrames) ==
                noErr) {
          if (b == 0) pulledMain = true;
          AudioBufferList& list = BufferListOf(element);
          const bool silent = (pullFlags & kAudioUnitRenderAction_OutputIsSilence) != 0;
          for (UInt32 i = 0; i < list.mNumberBuffers && taken < pins && k < inputStreamsCount_; ++i) {
            const AudioBuffer& buffer = list.mBuffers[i];
            const int channels = static_cast<int>(buffer.mNumberChannels);
            // One buffer with two interleaved channels yields start 0 and start 1, both with
            // increment 2; two mono buffers yield start 0 with increment 1 each. Channels beyond
            // the configured pins are ignored.
            for (int c = 0; c < channels && taken < pins && k < inputStreamsCount_; ++c, ++taken, ++k) {
              if (buffer.mData == nullptr)
                PointInputStream(k, &zeroSample_, 0, frames, 0, true);
              else
                PointInputStream(k, static_cast<float*>(buffer.mData), c, frames, channels, silent);
            }
          }
        }
        // Filling the missing pins keeps later buses aligned: if a two-pin bus receives one
        // channel, stream 1 reads zero and the next bus still begins at stream 2.
        for (; taken < pins && k < inputStreamsCount_; ++taken, ++k)
          PointInputStream(k, &zeroSample_, 0, frames, 0, true);
      }
      // Leftover streams are repointed too, since they could otherwise still refer to host memory
      // from an earlier block.
      for (; k < inputStreamsCount_; ++k) PointInputStream(k, &zeroSample_, 0, frames, 0, true);

      // In place: the output renders over the pulled input.
      if (ProcessesInPlace() && inputElements == 1 && outputElements == 1 && inBusNumber == 0 &&
          inputStreamsCount_ == outputStreamsCount_ && Output(0).WillAllocateBuffer()) {
        AUInputElement& input = Input(0);
        // Reached without a pull when the configuration uses no input bus or the pull above
        // failed; the input is then requested here.
        if (!pulledMain && input.HasConnection()) {
          AudioUnitRenderActionFlags pullFlags = flags;
          pulledMain = input.PullInput(pullFlags, inTimeStamp, 0, inNumberFrames) == noErr;
        }
        // Without pulled audio the input's buffers hold nothing to render over.
        if (pulledMain) Output(0).SetBufferList(BufferListOf(input));
      }

      // Outputs.
      k = 0;
      const int outputBuses = std::min(outputElements, PIU::GetActualOutputBussesCount(configuration));
      for (int b = 0; b < outputBuses; ++b) {
        const int pins = PIU::GetActualOutputBusPinsCount(configuration, b);
        int taken = 0;
        AUOutputElement& element = Output(static_cast<UInt32>(b));
        // One ProcessBlock call renders all buses, so the buffers of those not requested yet must
        // exist now. They keep the result until the host asks for them.
        if (static_cast<UInt32>(b) != inBusNumber) {
          if (!element.WillAllocateBuffer())
            throw CAXException("extra output bus", kAudioUnitErr_InvalidPropertyValue);
          element.PrepareBuffer(inNumberFrames);
        }
        AudioBufferList& list = BufferListOf(element);
        for (UInt32 i = 0; i < list.mNumberBuffers && taken < pins && k < outputStreamsCount_; ++i) {
          const AudioBuffer& buffer = list.mBuffers[i];
          const int channels = static_cast<int>(buffer.mNumberChannels);
          for (int c = 0; c < channels && taken < pins && k < outputStreamsCount_; ++c, ++taken, ++k) {
            if (buffer.mData == nullptr)
              PointOutputStream(k, &scratchSample_, 0, frames, 0);
            else
              PointOutputStream(k, static_cast<float*>(buffer.mData), c, frames, channels);
          }
        }
        // Pins without a host channel still need a place to write, and their output is discarded
        // in the scratch sample.
        for (; taken < pins && k < outputStreamsCount_; ++taken, ++k)
          PointOutputStream(k, &scratchSample_, 0, frames, 0);
      }
      for (; k < outputStreamsCount_; ++k) PointOutputStream(k, &scratchSample_, 0, frames, 0);

      ProcessBlock(flags, inNumberFrames);

      // A configuration without outputs passes its input through.
      if (configuration.GetOutputsInfo().GetCount() == 0 && Input(0).HasConnection()) {
        AudioBufferList& in = BufferListOf(Input(0));
        AudioBufferList& out = BufferListOf(Output(0));
        for (UInt32 i = 0; i < out.mNumberBuffers && in.mNumberBuffers > 0; ++i) {
          // The index is clamped, so a single input buffer feeds every output buffer: for i = 1
          // and one source, min(1, 0) picks buffer 0.
          const AudioBuffer& source = in.mBuffers[std::min(i, in.mNumberBuffers - 1)];
          AudioBuffer& target = out.mBuffers[i];
          if (source.mNumberChannels != target.mNumberChannels || !source.mData || !target.mData) continue;
          // When rendering in place, source and target can be the same memory, which memmove
          // allows.
          std::memmove(target.mData, source.mData,
                       static_cast<size_t>(frames) * source.mNumberChannels * sizeof(float));
        }
      }
    }
  }

  // Finish the requested bus.
  AUOutputElement* element = GetOutput(inBusNumber);
  if (element == nullptr) throw CAXException("output bus", kAudioUnitErr_InvalidElement);
  // Shifting a 64-bit value by 64 or more is undefined, so higher buses aren't tracked and start a
  // new cycle only through a changed sample time.
  if (inBusNumber < 64) finishedBuses_ |= std::uint64_t{1} << inBusNumber;
  const int outputBuses = PIU::GetActualOutputBussesCount(configuration);
  AudioBufferList& list = BufferListOf(*element);
  // The silence flag is cleared even for silent input, because the filter may still produce a
  // tail. Channels beyond the pins were not written by the filter and are zeroed: with one pin on
  // a stereo bus, channel 1 is cleared.
  if (static_cast<int>(inBusNumber) < outputBuses) {
    ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
    const int pins = PIU::GetActualOutputBusPinsCount(configuration, static_cast<int>(inBusNumber));
    int channel = 0;
    for (UInt32 i = 0; i < list.mNumberBuffers; ++i) {
      const AudioBuffer& buffer = list.mBuffers[i];
      const int channels = static_cast<int>(buffer.mNumberChannels);
      for (int c = 0; c < channels; ++c, ++channel) {
        if (channel < pins || buffer.mData == nullptr) continue;
        DSP::CAudioStream stream;
        stream.SetSharedSamples(static_cast<float*>(buffer.mData), frames, c, channels);
        DSP::AudioStreamsServices::ZeroStream(stream, frames);
      }
    }
    return noErr;
  }
  // The buffer may hold the input passed through above, so it must not be zeroed here.
  if (outputBuses == 0) return noErr;
  element->ZeroBuffers(inNumberFrames);
  ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

OSStatus CAUPlug::ProcessBlock(AudioUnitRenderActionFlags&, UInt32 inFramesToProcess) {
  const int frames = static_cast<int>(inFramesToProcess);
  Omber::Audio::Plugin::CAudioPluginInternals& internals = *internals_;
  internals.EnterProcessCall();
  internals.HandleInputMIDIEndCapture(frames);
  // Either source is enough to bypass. A parameter value of exactly 0.5 doesn't count as on.
  const bool bypass = Globals(0).GetParameter(0) > 0.5f || IsBypassEffect();
  internals.GetBypassManager().Bypass(bypass);

  DSP::CAudioStreams inputs(inputStreamsCount_, inputStreams_.get(), false);
  DSP::CAudioStreams outputs(outputStreamsCount_, outputStreams_.get(), false);
  // Without inputs there is nothing to judge silence by, so such a configuration is never treated
  // as silent and always takes the full processing path.
  const bool silent = inputStreamsCount_ > 0 && DSP::AudioStreamsServices::AreStreamsEmpty(inputs, 1e-10f);
  const DSP::IConstFilterPropertiesVariations* variations =
      internals.FillInputPropertiesVariations(frames, nullptr);
  const CAUTransportInfo transport(mHostCallbackInfo, renderTimeStamp_, GetSampleRate());
  const CMIDIEvents midi(midiEvents_);
  CAUHostMIDITarget midiOutput(midiOutputCallback_, renderTimeStamp_);

  // The pointers stored here refer to locals of this call and to the streams RenderBus has just
  // set, so they are valid for this block only.
  DSP::FilterProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.samplesCount = frames;
  data.propertiesVariations = variations;
  data.midiInput = &midi;
  data.midiOutput = &midiOutput;
  data.transportInfo = &transport;
  data.editorConnected = internals.IsEditorConnected() ? 1 : 0;
  internals.LockFilterState();
  if (inputStreamsCount_ == 0 || !silent)
    internals.GetBypassManager().ProcessFilter(data);
  else
    internals.GetBypassManager().ProcessFilterTail(data);
  internals.UnLockFilterState();

  internals.ElapseSamples(frames);
  // The variations are rolled only after the filter has read them.
  if (variations != nullptr) internals.RollVariations();
  // Clearing keeps the vector's capacity, so later events are added without allocating.
  midiEvents_.clear();
  DSP::IOutputDataSync& sync = internals.GetOutputDataSync();
  if (sync.ShouldComputeOutputData()) {
    sync.Reset();
    // UpdateOutputs takes the filter-state lock itself, which is why it runs after the lock above
    // is released.
    UpdateOutputs();
  }
  // A copy that did not succeed stays pending and is tried again on each block until it does.
  if (internals.IsOutputCopyPending()) internals.SetOutputCopyPending(!internals.CopyOutputData(false));
  tail_ = internals.GetFilter()->GetTailSize();
  // A latency change is reported by the output refresh command: listeners
  // are not called from the render thread (their calls take locks and may
  // do anything).
  ++renderedBlocks_;
  internals.ExitProcessCall(frames);
  return noErr;
}

void CAUPlug::UpdateOutputs() {
  Omber::Audio::Plugin::CAudioPluginInternals& internals = *internals_;
  DSP::IFilter& filter = *internals.GetFilter();
  internals.LockFilterState();
  filter.ComputeOutputData();
  internals.UnLockFilterState();
  const auto& values = filter.GetOutputParamsValues();
  // The two counts may differ, so the loop stops at the shorter list.
  for (int i = 0; i < outputParams_.GetCount() && i < values.GetCount(); ++i) {
    CAUParamAdapter& adapter = outputParams_.Adapter(i);
    if (internals.GetPrivateOutputParams().GetCount() > i &&
        internals.GetPrivateOutputParams().Item(i).IsCapturing()) {
      // While the parameter is being captured, its value is sent to the host inside a begin and
      // end pair.
      adapter.BeginCapture();
      adapter.SetValueToHost(values.GetValue(i));
      adapter.EndCapture();
    } else {
      adapter.SetValueToHost(values.GetValue(i));
    }
    if (midiOutputCallback_.midiOutputCallback != nullptr) {
      Omber::Audio::MIDI::CMIDIEvent event;
      if (internals.FillMIDIEventForOutputParam(i, event)) {
        alignas(8) Byte buffer[268];
        auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
        MIDIPacket* packet = MIDIPacketListInit(list);
        // MIDIPacketListAdd returns null when the event doesn't fit the buffer, and the event is
        // then not sent.
        if (MIDIPacketListAdd(list, sizeof buffer, packet, 0, static_cast<size_t>(event.GetSize()),
                              event.GetData()))
          midiOutputCallback_.midiOutputCallback(midiOutputCallback_.userData, &renderTimeStamp_, 0, list);
      }
    }
  }
  internals.SetOutputCopyPending(!internals.CopyOutputData(false));
}

OSStatus CAUPlug::HandleMidiEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                                  UInt32 inStartFrame) {
  AUMIDIEffectBase::HandleMidiEvent(inStatus, inChannel, inData1, inData2, inStartFrame);
  std::uint8_t* bytes = scratchEvent_.GetData();
  // Status and channel arrive separately and are joined into one byte: 0x90 with channel 2 gives
  // 0x92.
  bytes[0] = static_cast<std::uint8_t>((inStatus & 0xF0) | (inChannel & 0x0F));
  bytes[1] = inData1;
  bytes[2] = inData2;
  scratchEvent_.SetTimeStamp(inStartFrame);
  scratchEvent_.SetSize(3);
  // Room for 2048 events was reserved: the 2049th and later of a block are dropped.
  if (midiEvents_.size() < static_cast<size_t>(2048)) midiEvents_.push_back(scratchEvent_);
  Omber::Audio::Plugin::CMIDICCMessageData message;
  // This runs even for an event dropped from the full list, so the internals still see its
  // controller data.
  if (internals_->HandleInputMIDIEvent(scratchEvent_, message)) internals_->RecordLastCCMessage(message);
  return noErr;
}

}  // namespace OmberExt::AUPlugin
