#pragma once
// How the channels of a host block are wired to the pins of an audio
// processor whose channel layout differs from the host's: for each processor
// input pin, the host input that feeds it; for each processor output pin, the
// host output it writes; and whether host outputs that no pin writes are
// silenced or carry the host input of the same index. The map runs one block
// of a processor through that wiring and stores itself as a small attribute
// set.
//
// The class belongs to the DSP framework's namespace but lives beside the
// plug-in interfaces, since it drives an IAudioProcessor.
//
// Threads: no lock; the owner serialises every call (Process changes the
// working state although it is const). Real-time safety: Process allocates
// nothing (the working vectors are sized when the counts change or the map is
// read); the setters, copies and storage allocate.

#include <Omber/Audio/DSP/AudioStream.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Containers/VectorAdapter.h>
#include <Omber/Containers/VectorMapper.h>
#include <Omber/Core/Array.h>
#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::Audio::Plugin {
class IAudioProcessor;
}

namespace Omber::Audio::DSP {

class CProcessorIOMap : public virtual Serialization::ISerializable {
 public:
  // Pins counts and channel indexes beyond this are refused, by the setters
  // and when read from a stored map.
  static constexpr int kMaxChannelsCount = 4096;

  // No mapping on either side, mute clear.
  CProcessorIOMap() = default;
  // Every field, the working state included.
  CProcessorIOMap(const CProcessorIOMap& other);
  CProcessorIOMap& operator=(const CProcessorIOMap& other);
  ~CProcessorIOMap() override = default;

  // True when either count differs from -1.
  bool HasMapping() const { return inputsCount_ != -1 || outputsCount_ != -1; }
  // Pins the map describes; negative: the processor's pins are the first
  // host channels, one to one.
  int GetInputsCount() const { return inputsCount_; }
  int GetOutputsCount() const { return outputsCount_; }
  // Resizes the side's map (new pins unmapped); from no mapping the wiring
  // starts as the identity. A count above kMaxChannelsCount changes nothing.
  void SetInputsCount(int count);
  void SetOutputsCount(int count);

  // The channel of a pin, -1 when the side has no mapping or the pin is
  // outside the map.
  int GetInputForPin(int pin) const;
  int GetOutputForPin(int pin) const;
  // Maps a pin to a channel (negative: none). A pin outside the map, or a
  // channel at or above kMaxChannelsCount, changes nothing.
  void SetInputForPin(int pin, int channel);
  void SetOutputForPin(int pin, int channel);
  // The highest pin mapped to a channel, -1 when none or out of range.
  int GetPinForInput(int channel) const;
  int GetPinForOutput(int channel) const;

  void SetMuteUnusedChannels(bool mute) { muteUnusedChannels_ = mute; }
  bool GetMuteUnusedChannels() const { return muteUnusedChannels_; }

  // Counts, maps and the mute flag; the working state is not compared.
  bool operator==(const CProcessorIOMap& other) const;
  bool operator!=(const CProcessorIOMap& other) const { return !(*this == other); }

  // "inputsCount", "outputsCount", "inputsMap" and "outputsMap" (only for a
  // count >= 0; items "in<p>" / "out<p>" with "inCount" / "outCount"), then
  // "muteUnusedChannels". True when every write succeeded.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Missing counts keep their values; a missing mute flag is cleared unless
  // the stream is incremental. Stored counts and channels out of range are
  // refused (the count keeps its value, the channel reads as none) and make
  // the result false. True when the counts and every map read were read,
  // else the stream's IsIncremental.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Runs one block of `processor` through the map. processorInputs and
  // processorOutputs are the processor's pin counts, or -1 for those of its
  // current configuration; scratch item c (used only when it holds at least
  // the block's samples) replaces host output c when a pin must not write
  // into host input c, which another pin still has to read.
  void Process(Plugin::IAudioProcessor& processor, const FilterProcessData& data,
               Containers::IVector<IAudioStream>& scratch, int processorInputs, int processorOutputs) const;

 private:
  using Pins = Containers::TVectorMapper<IAudioStream>;
  static void SetCount(int count, int& current, Core::Array<int>& map, Core::Array<int>& reverse);
  static void SetPin(int pin, int channel, Core::Array<int>& map, Core::Array<int>& reverse, int count);
  static void Rebuild(Core::Array<int>& reverse, const Core::Array<int>& map, int count);
  static int Lookup(const Core::Array<int>& values, int index);

  int inputsCount_ = -1;
  int outputsCount_ = -1;
  Core::Array<int> inputMap_;
  Core::Array<int> outputMap_;
  bool muteUnusedChannels_ = false;
  mutable Pins inputPins_;
  mutable Pins outputPins_;
  mutable Core::Array<CEmptyStream> outputSinks_;
  // The sinks seen as a vector of streams, for the output pins to name.
  mutable Containers::TVectorAdapter<CEmptyStream, IAudioStream, Core::Array<CEmptyStream>> sinksView_{
      outputSinks_};
  Core::Array<int> reverseInputMap_;
  Core::Array<int> reverseOutputMap_;
};

}  // namespace Omber::Audio::DSP

OMBER_DECLARE_TYPE_INFO(Omber::Audio::DSP::CProcessorIOMap);
