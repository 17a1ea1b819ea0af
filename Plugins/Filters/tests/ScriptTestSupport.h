#pragma once
// What the back-end tests share: a filter data record set up as a filter
// would, a transport with settable answers, a log that keeps lines as
// "type|text", and one block of audio with MIDI in and out.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <Omber/Core/MessageLog.h>
#include <Plugins/Filters/FilterData.h>

#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters::QuillonFilter::Testing {

// Keeps messages in order of arrival. Types other than error and warning are written as "Info",
// and a null text becomes an empty one.
class CLinesLog : public Omber::Core::IMessageLog {
 public:
  void LogMessage(EMessageType type, const char* text, int) override {
    lines.push_back(std::string(type == kError     ? "Error"
                                : type == kWarning ? "Warning"
                                                   : "Info") +
                    "|" + (text ? text : ""));
  }
  // Matches whole lines, type prefix included; a part of a message is not found.
  bool Contains(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  std::vector<std::string> lines;
};

// Tempo, play state and position can be changed by a test; the other answers are fixed.
class CTestTransport : public Omber::Audio::DSP::ITransportInfo {
 public:
  double GetTempo() const override { return tempo; }
  int GetTimeSignatureTopValue() const override { return 3; }
  int GetTimeSignatureBottomValue() const override { return 4; }
  bool IsPlaying() const override { return playing; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  std::int64_t GetPositionInSamples() const override { return position; }
  double GetPositionInSeconds() const override { return 1.5; }
  double GetPositionInQuarterNotes() const override { return 2.5; }
  double GetCurrentMeasureDownBeat() const override { return 2.0; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 8.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMTPEOffset() const override { return 0.0; }

  double tempo = 120.0;
  bool playing = true;
  std::int64_t position = 4096;
};

// A filter data record for `channels` main inputs and outputs.
inline void SetUpFilterData(FilterData& data, std::uint32_t channels = 2, int blockSize = 64) {
  data.audioInputsCount = channels;
  data.audioOutputsCount = channels;
  data.maxBlockSize = blockSize;
  data.blockCapacity = blockSize;
  data.sampleRate = 48000.0;
  data.scriptFilePath = "/scripts/test.cxx";
  data.scriptDataPath = "/scripts/test-data";
  data.userDocumentsPath = "/home/user/Documents/";
  // Not zero, so script parameter 0 sits at index 7 of the published values and mixing up the two
  // numberings becomes visible.
  data.firstScriptParamIndex = 7;
}

// One block: input and output channels, MIDI in and out, transport and
// parameter variations, each optional.
class CTestBlock {
 public:
  // Outputs start at -7 so that untouched samples can be told from written zeros. Their length
  // comes from Samples(), which reads inputs_, so inputs_ must stay declared ahead of outputs_.
  CTestBlock(std::vector<std::vector<float>> inputs, int outputsCount)
      : inputs_(std::move(inputs)), outputs_(outputsCount, std::vector<float>(Samples(), -7.0f)) {
    // The pointers are taken once, so the channel vectors must not be resized afterwards.
    for (auto& channel : inputs_) inputPointers_.push_back(channel.data());
    for (auto& channel : outputs_) outputPointers_.push_back(channel.data());
    inputStreams_ = std::make_unique<Omber::Audio::DSP::CAudioStreams>(
        inputPointers_.data(), static_cast<int>(inputs_.size()), Samples());
    outputStreams_ = std::make_unique<Omber::Audio::DSP::CAudioStreams>(
        outputPointers_.data(), static_cast<int>(outputs_.size()), Samples());
    data.inputs = inputStreams_.get();
    data.outputs = outputStreams_.get();
    data.samplesCount = Samples();
    data.midiOutput = &midiOut;
  }

  void AddMidi(std::uint8_t status, std::uint8_t note, std::uint8_t velocity, double time) {
    Omber::Audio::MIDI::CMIDIEvent event;
    event.GetData()[0] = status;
    event.GetData()[1] = note;
    event.GetData()[2] = velocity;
    event.SetTimeStamp(time);
    midiIn.WriteEvent(event);
    // Set only here: a block without events leaves the record's MIDI input as it was.
    data.midiInput = &midiIn.GetMIDIEvents();
  }
  // Published values (percent) of script parameter 0 at the block's start and end.
  void SetVariations(int firstIndex, double begin, double end) {
    // Makes room for script parameters 0 and 1: with a first index of 7 there are 9 values, the
    // last at index 8. Only parameter 0 gets a value.
    variations.GetBegin().GetParamsValues().SetCount(firstIndex + 2);
    variations.GetEnd().GetParamsValues().SetCount(firstIndex + 2);
    variations.GetBegin().GetParamsValues().SetValue(firstIndex, begin);
    variations.GetEnd().GetParamsValues().SetValue(firstIndex, end);
    data.propertiesVariations = &variations;
  }

  const std::vector<float>& Output(int channel) const { return outputs_[channel]; }
  // The first channel sets the length for the whole block, so all inputs must be equally long. A
  // block without inputs has 8 samples.
  int Samples() const { return inputs_.empty() ? 8 : static_cast<int>(inputs_[0].size()); }

  Omber::Audio::DSP::FilterProcessData data;
  Omber::Audio::MIDI::CBufferMIDITarget midiIn{64};
  Omber::Audio::MIDI::CBufferMIDITarget midiOut{64};
  Omber::Audio::DSP::CFilterPropertiesVariations variations;

 private:
  // Samples, then pointers, then streams: destruction runs the other way, so nothing is freed
  // while a stream still refers to it.
  std::vector<std::vector<float>> inputs_;
  std::vector<std::vector<float>> outputs_;
  std::vector<float*> inputPointers_;
  std::vector<float*> outputPointers_;
  std::unique_ptr<Omber::Audio::DSP::CAudioStreams> inputStreams_;
  std::unique_ptr<Omber::Audio::DSP::CAudioStreams> outputStreams_;
};

}  // namespace PluginsFilters::QuillonFilter::Testing
