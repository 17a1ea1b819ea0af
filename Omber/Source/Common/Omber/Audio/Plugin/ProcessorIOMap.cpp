/*
 * Wires the channels of a host block to the pins of a processor and stores that wiring as
 * attributes. Each side keeps a forward map (pin to channel) and a reverse map (channel to pin)
 * derived from it, and whatever changes the forward map rebuilds the reverse one. Process needs
 * the two to agree: the forward maps choose the stream each pin gets, the reverse maps tell which
 * input pin still reads a channel and which host outputs no pin wrote. The pin and sink vectors
 * are sized when a count changes or is read, so that Process only refills their entries.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/Plugin/ProcessorIOMap.h>
#include <Omber/Containers/VectorAdapter.h>

#include <algorithm>
#include <string>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::DSP::CProcessorIOMap, "CProcessorIOMap",
                       "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}");

namespace Omber::Audio::DSP {

namespace {

using Streams = Containers::IVector<IAudioStream>;

// Writes a map as "<item>Count" and one int "<item><p>" per entry.
class CChannelListWriter : public Serialization::ISerialize {
 public:
  CChannelListWriter(const Core::Array<int>& map, const char* item) : map_(map), item_(item) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteAttribute((item_ + "Count").c_str(), map_.GetCount());
    // The write stands before `&& ok`, so a failed entry does not keep the later ones from being
    // written, yet still makes the result false.
    for (int p = 0; p < map_.GetCount(); ++p)
      ok = stream.WriteAttribute((item_ + std::to_string(p)).c_str(), map_[p]) && ok;
    return ok;
  }

 private:
  // Referenced, not copied: the map must outlive the writer.
  const Core::Array<int>& map_;
  std::string item_;
};

// Reads a map written by CChannelListWriter. The count resizes the map (new
// entries 0) and is refused when negative or above the channel limit; a
// missing count keeps the map, and its items are then read over the current
// size only from an incremental stream. A stored channel at or above the
// limit reads as none and fails the read.
class CChannelListReader : public Serialization::IDeSerialize {
 public:
  CChannelListReader(Core::Array<int>& map, const char* item) : map_(map), item_(item) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    int count = 0;
    const bool counted = stream.ReadAttribute((item_ + "Count").c_str(), count);
    if (counted) {
      // Refused before the map is touched, so the old entries stay.
      if (count < 0 || count > CProcessorIOMap::kMaxChannelsCount) return false;
      // A new pin starts on channel 0 here, not on -1 as in CProcessorIOMap::SetCount; an item
      // missing from the stream leaves it there.
      map_.SetCount(count, 0);
    } else if (!stream.IsIncremental()) {
      return false;
    }
    bool all = true, valid = true;
    for (int p = 0; p < map_.GetCount(); ++p) {
      // Negative stored channels pass the limit test below and are kept: they mean that the pin
      // has no channel.
      int channel = map_[p];
      if (!stream.ReadAttribute((item_ + std::to_string(p)).c_str(), channel)) {
        all = false;
      } else if (channel >= CProcessorIOMap::kMaxChannelsCount) {
        map_[p] = -1;
        valid = false;
      } else {
        map_[p] = channel;
      }
    }
    // A missing count gives false even when the items of an incremental stream were read; the
    // map's own DeSerializeFrom then falls back on IsIncremental.
    return counted && valid && (all || stream.IsIncremental());
  }

 private:
  Core::Array<int>& map_;
  std::string item_;
};

// 1 + the largest channel among the first `count` entries, 0 when none.
int ReverseSize(const Core::Array<int>& map, int count) {
  // Starting from -1 lets pins without a channel drop out: {2, -1, 0} gives 3, while {-1, -1} or a
  // negative count gives 0.
  int largest = -1;
  for (int p = 0; p < std::min(count, map.GetCount()); ++p) largest = std::max(largest, map[p]);
  return largest + 1;
}

}  // namespace

// sinksView_ is not in this list, so its default initialiser binds it to the new object's own
// outputSinks_. The pin entries may be copied as they are, because Process sets them again before
// the processor sees them.
CProcessorIOMap::CProcessorIOMap(const CProcessorIOMap& other)
    : Serialization::ISerialize(),
      Serialization::IDeSerialize(),
      Serialization::ISerializable(),
      inputsCount_(other.inputsCount_),
      outputsCount_(other.outputsCount_),
      inputMap_(other.inputMap_),
      outputMap_(other.outputMap_),
      muteUnusedChannels_(other.muteUnusedChannels_),
      inputPins_(other.inputPins_),
      outputPins_(other.outputPins_),
      outputSinks_(other.outputSinks_),
      reverseInputMap_(other.reverseInputMap_),
      reverseOutputMap_(other.reverseOutputMap_) {}

// Copies field by field, as the copy constructor does: a field added to the class must be added in
// both places.
CProcessorIOMap& CProcessorIOMap::operator=(const CProcessorIOMap& other) {
  if (this == &other) return *this;
  inputsCount_ = other.inputsCount_;
  outputsCount_ = other.outputsCount_;
  inputMap_ = other.inputMap_;
  outputMap_ = other.outputMap_;
  muteUnusedChannels_ = other.muteUnusedChannels_;
  inputPins_ = other.inputPins_;
  outputPins_ = other.outputPins_;
  outputSinks_ = other.outputSinks_;
  reverseInputMap_ = other.reverseInputMap_;
  reverseOutputMap_ = other.reverseOutputMap_;
  // The sinks view keeps looking at this map's own sinks.
  return *this;
}

// Pins are visited in ascending order and the last write wins, which is what makes the highest pin
// the answer: the map {0, 0, 1} gives the reverse {1, 2}. Channels beyond the size of `reverse`
// are dropped, so the caller has to size it first. A negative count visits no pin and leaves only
// -1.
void CProcessorIOMap::Rebuild(Core::Array<int>& reverse, const Core::Array<int>& map, int count) {
  // Cleared first, or a channel whose pin has moved elsewhere would keep naming that pin.
  for (int& entry : reverse) entry = -1;
  const int pins = std::min(count, map.GetCount());
  for (int p = 0; p < pins; ++p) {
    const int channel = map[p];
    if (channel >= 0 && channel < reverse.GetCount()) reverse[channel] = p;
  }
}

// The bounds check matters after a read: the side's count and the length of its stored list are
// separate attributes and may disagree, so a pin below the count can lie outside the map.
int CProcessorIOMap::Lookup(const Core::Array<int>& values, int index) {
  return index >= 0 && index < values.GetCount() ? values[index] : -1;
}

// `current` is the side's count member, changed in place. Traced from no mapping: a count of 2
// gives the map {0, 1} and the reverse {0, 1}; then 3 gives {0, 1, -1} with the reverse unchanged;
// then 1 gives {0} and the reverse {0, -1}. Going from 0 to 2 gives {-1, -1}, since 0 already
// counts as a mapping.
void CProcessorIOMap::SetCount(int count, int& current, Core::Array<int>& map, Core::Array<int>& reverse) {
  if (count == current || count > kMaxChannelsCount) return;
  const int previous = current;
  current = count;
  const int size = std::max(count, 0);
  map.SetCount(size, -1);
  if (previous < 0) {
    reverse.SetCount(size);
    for (int p = 0; p < size; ++p) map[p] = reverse[p] = p;
  } else {
    Rebuild(reverse, map, count);
  }
}

void CProcessorIOMap::SetInputsCount(int count) {
  SetCount(count, inputsCount_, inputMap_, reverseInputMap_);
  // Sized from the member, not from `count`: a refused count such as 5000 leaves the member as it
  // was, and the pins must still match it.
  inputPins_.GetEntries().SetCount(std::max(inputsCount_, 0));
}

void CProcessorIOMap::SetOutputsCount(int count) {
  SetCount(count, outputsCount_, outputMap_, reverseOutputMap_);
  outputPins_.GetEntries().SetCount(std::max(outputsCount_, 0));
  // One sink per output pin, made here so that Process finds one for whichever pins turn out to
  // have no channel.
  outputSinks_.SetCount(std::max(outputsCount_, 0));
}

int CProcessorIOMap::GetInputForPin(int pin) const {
  return inputsCount_ < 0 ? -1 : Lookup(inputMap_, pin);
}

int CProcessorIOMap::GetOutputForPin(int pin) const {
  return outputsCount_ < 0 ? -1 : Lookup(outputMap_, pin);
}

// Without a mapping the map is empty, so the pin test refuses every pin.
void CProcessorIOMap::SetPin(int pin, int channel, Core::Array<int>& map, Core::Array<int>& reverse,
                             int count) {
  if (pin < 0 || pin >= map.GetCount() || channel >= kMaxChannelsCount) return;
  map[pin] = channel;
  // Grows to hold the channel and is not shrunk again: a reverse of 2 entries becomes 6 for
  // channel 5. A negative channel never grows it.
  if (channel >= reverse.GetCount()) reverse.SetCount(channel + 1, -1);
  // The whole reverse is rebuilt because removing a pin can uncover a lower one: with the map {0,
  // 0}, taking pin 1 off channel 0 changes that channel's pin from 1 to 0.
  Rebuild(reverse, map, count);
}

void CProcessorIOMap::SetInputForPin(int pin, int channel) {
  SetPin(pin, channel, inputMap_, reverseInputMap_, inputsCount_);
}

void CProcessorIOMap::SetOutputForPin(int pin, int channel) {
  SetPin(pin, channel, outputMap_, reverseOutputMap_, outputsCount_);
}

// Needs no test of the count, unlike GetInputForPin: with a negative count the reverse map names
// no pin.
int CProcessorIOMap::GetPinForInput(int channel) const {
  return Lookup(reverseInputMap_, channel);
}

int CProcessorIOMap::GetPinForOutput(int channel) const {
  return Lookup(reverseOutputMap_, channel);
}

// The reverse maps are left out because they follow from the forward ones, and because their sizes
// can differ for equal wiring, depending on the channels that were mapped earlier.
bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const {
  auto same = [](const Core::Array<int>& a, const Core::Array<int>& b) {
    return a.GetCount() == b.GetCount() && std::equal(a.begin(), a.end(), b.begin());
  };
  return inputsCount_ == other.inputsCount_ && outputsCount_ == other.outputsCount_ &&
         same(inputMap_, other.inputMap_) && same(outputMap_, other.outputMap_) &&
         muteUnusedChannels_ == other.muteUnusedChannels_;
}

bool CProcessorIOMap::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteAttribute("inputsCount", inputsCount_);
  ok = stream.WriteAttribute("outputsCount", outputsCount_) && ok;
  if (inputsCount_ >= 0) ok = stream.WriteAttribute("inputsMap", CChannelListWriter(inputMap_, "in")) && ok;
  if (outputsCount_ >= 0)
    ok = stream.WriteAttribute("outputsMap", CChannelListWriter(outputMap_, "out")) && ok;
  ok = stream.WriteAttribute("muteUnusedChannels", muteUnusedChannels_) && ok;
  return ok;
}

// The counts are read first, since they decide whether a list is read at all; the reverse maps
// come last, once the forward maps are final.
bool CProcessorIOMap::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool ok = true;
  // Reads into a local, so that a refused count does not overwrite the member. A negative stored
  // count is accepted and means no mapping.
  auto readCount = [&](const char* key, int& count) {
    int stored = count;
    if (!stream.ReadAttribute(key, stored) || stored > kMaxChannelsCount) {
      ok = false;
      return;
    }
    count = stored;
  };
  readCount("inputsCount", inputsCount_);
  inputPins_.GetEntries().SetCount(std::max(inputsCount_, 0));
  readCount("outputsCount", outputsCount_);
  outputPins_.GetEntries().SetCount(std::max(outputsCount_, 0));
  outputSinks_.SetCount(std::max(outputsCount_, 0));

  if (inputsCount_ < 0) {
    inputMap_.SetCount(0);
  } else {
    CChannelListReader reader(inputMap_, "in");
    ok = stream.ReadAttribute("inputsMap", reader) && ok;
  }
  if (outputsCount_ < 0) {
    outputMap_.SetCount(0);
  } else {
    CChannelListReader reader(outputMap_, "out");
    ok = stream.ReadAttribute("outputsMap", reader) && ok;
  }
  // Sized before Rebuild, which drops channels that do not fit.
  reverseInputMap_.SetCount(ReverseSize(inputMap_, inputsCount_));
  Rebuild(reverseInputMap_, inputMap_, inputsCount_);
  reverseOutputMap_.SetCount(ReverseSize(outputMap_, outputsCount_));
  Rebuild(reverseOutputMap_, outputMap_, outputsCount_);

  if (!stream.ReadAttribute("muteUnusedChannels", muteUnusedChannels_) && !stream.IsIncremental())
    muteUnusedChannels_ = false;
  return ok || stream.IsIncremental();
}

// Chooses a stream for each pin, runs the processor on a copy of `data` that names those streams,
// then completes the host outputs that were not written in place. A side without a mapping gets a
// plain view of the first host channels instead of the pin vectors.
void CProcessorIOMap::Process(Plugin::IAudioProcessor& processor, const FilterProcessData& data,
                              Streams& scratch, int processorInputs, int processorOutputs) const {
  const int n = std::max(data.samplesCount, 0);
  // All input pins without a host channel share this one stream, which works because inputs are
  // only read.
  CEmptyStreams silence(1, n);
  // Set again for each block, as the block length may change and the processor was given these
  // streams to write to.
  for (CEmptyStream& sink : outputSinks_) {
    sink.SetSilent(true);
    sink.SetSamplesCount(n);
  }

  // The host's inputs are only read; the pin vectors name them through
  // writable vectors, and the processor receives them back as read-only.
  auto* hostInputs = const_cast<Streams*>(data.inputs);
  Streams* hostOutputs = data.outputs;
  const int hostInputsCount = hostInputs ? hostInputs->GetCount() : 0;
  const int hostOutputsCount = hostOutputs ? hostOutputs->GetCount() : 0;

  const IIOConfiguration& configuration = processor.GetCurrentIOConfiguration();
  const int configuredInputs = configuration.GetInputsInfo().GetCount();
  const int configuredOutputs = configuration.GetOutputsInfo().GetCount();
  // The smallest of the requested, configured and host counts wins: with 4 requested, 2 configured
  // and 6 from the host, the view covers 2 channels.
  int defaultInputs = processorInputs >= 0 ? processorInputs : configuredInputs;
  if (hostInputs) defaultInputs = std::min(defaultInputs, hostInputsCount);
  defaultInputs = std::min(defaultInputs, configuredInputs);
  int defaultOutputs = processorOutputs >= 0 ? processorOutputs : configuredOutputs;
  if (hostOutputs) defaultOutputs = std::min(defaultOutputs, hostOutputsCount);
  defaultOutputs = std::min(defaultOutputs, configuredOutputs);

  // Only the stream pointers are replaced below; the other fields reach the processor as the host
  // gave them. Null inputs or outputs stay null.
  FilterProcessData local = data;
  using View = Containers::TVectorAdapter<IAudioStream, IAudioStream, Streams>;
  View inputsView, outputsView;
  if (hostInputs) {
    if (inputsCount_ < 0) {
      inputsView.SetContainer(hostInputs, 0, defaultInputs);
      local.inputs = &inputsView;
    } else {
      const int pins = std::min(inputsCount_, inputPins_.GetCount());
      for (int p = 0; p < pins; ++p) {
        const int channel = Lookup(inputMap_, p);
        if (channel >= 0 && channel < hostInputsCount)
          inputPins_.SetEntry(p, *hostInputs, channel);
        else
          inputPins_.SetEntry(p, silence, 0);
      }
      local.inputs = &inputPins_;
    }
  }
  if (hostOutputs) {
    if (outputsCount_ < 0) {
      outputsView.SetContainer(hostOutputs, 0, defaultOutputs);
      local.outputs = &outputsView;
    } else {
      const int pins = std::min({outputsCount_, outputPins_.GetCount(), outputSinks_.GetCount()});
      for (int o = 0; o < pins; ++o) {
        const int channel = Lookup(outputMap_, o);
        if (channel < 0 || channel >= hostOutputsCount) {
          outputPins_.SetEntry(o, sinksView_, o);
          continue;
        }
        // Writing host output c would destroy host input c, which shares its
        // memory and which another pin has still to read: write a scratch
        // stream instead, copied into the output after the block.
        const int reader = channel < hostInputsCount ? Lookup(reverseInputMap_, channel) : -1;
        // Example for a block processed in place with input pins {0, 1} and output pins {1, 0}:
        // output pin 0 writes channel 1, which input pin 1 reads, so it gets scratch 1; output pin
        // 1 gets scratch 0 likewise. When null host inputs were given the reader is -1, so the
        // overlap test does not touch them.
        if (reader != -1 && reader != o && channel < scratch.GetCount() &&
            scratch.Item(channel).GetSamplesCount() >= n &&
            AudioStreamsServices::DoStreamsBuffersOverlap(hostInputs->Item(channel),
                                                          hostOutputs->Item(channel)))
          outputPins_.SetEntry(o, scratch, channel);
        else
          outputPins_.SetEntry(o, *hostOutputs, channel);
      }
      local.outputs = &outputPins_;
    }
  }

  processor.Process(local);

  if (!hostOutputs) return;
  const int limit = outputsCount_ >= 0 ? outputsCount_ : defaultOutputs;
  // This must follow the processor's run: in a block processed in place, filling an unused output
  // earlier would overwrite a host input that a pin has still to read. Without a mapping, 2
  // processor outputs and 4 host outputs leave channels 2 and 3 to be filled here.
  for (int h = 0; h < hostOutputsCount; ++h) {
    IAudioStream& output = hostOutputs->Item(h);
    const int pin = outputsCount_ < 0 ? h : Lookup(reverseOutputMap_, h);
    if (pin < 0 || pin >= limit) {
      if (hostInputs && h < hostInputsCount && !muteUnusedChannels_)
        AudioStreamsServices::CopyStream(hostInputs->Item(h), output, n);
      else
        AudioStreamsServices::Empty(output);
    } else if (pin < outputPins_.GetCount()) {
      const IAudioStream& written = outputPins_.Item(pin);
      // The streams differ when the pin wrote to scratch. Without a mapping outputPins_ is empty,
      // so this branch is not reached and what the processor wrote directly stays.
      if (&written != &output) AudioStreamsServices::CopyStream(written, output, n);
    }
  }
}

}  // namespace Omber::Audio::DSP
