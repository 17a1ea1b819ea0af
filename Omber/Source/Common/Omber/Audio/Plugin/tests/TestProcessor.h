#pragma once
// A processor and a host block for driving the processor I/O map.

#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace Omber::Audio::DSP::Testing {

class CNoParameters : public Containers::IVector<Plugin::IAudioProcessor::Parameter> {
 public:
  int GetCount() const override { return 0; }
  const Plugin::IAudioProcessor::Parameter& Item(int) const override { std::abort(); }
  Plugin::IAudioProcessor::Parameter& Item(int) override { std::abort(); }
};

// Processes its pins in ascending order, reading input pin p just before it
// writes output pin p: output o, sample k = 100 x (o + 1) + input o, sample k
// (input 0 when the pin has no input). So a pin that writes into the memory
// of an input a later pin reads shows as a wrong result.
class CFakeProcessor : public Plugin::IAudioProcessor {
 public:
  CFakeProcessor(int inputs, int outputs) : info(inputs, outputs) {}

  const IProcessInfo& GetProcessInfo() const override { return info; }
  const IIOConfiguration& GetCurrentIOConfiguration() const override { return info; }
  int GetTailSize() const override { return 0; }
  int GetLatency() const override { return 0; }
  void Initialize(double, const FilterInitData&) override {}
  void StartProcess() override {}
  void Process(const FilterProcessData& data) override {
    seenInputs = data.inputs ? data.inputs->GetCount() : -1;
    seenOutputs = data.outputs ? data.outputs->GetCount() : -1;
    if (!data.outputs) return;
    for (int o = 0; o < data.outputs->GetCount(); ++o) {
      const IAudioStream* in = data.inputs && o < data.inputs->GetCount() ? &data.inputs->Item(o) : nullptr;
      IAudioStream& out = data.outputs->Item(o);
      float* target = out.GetSamples();
      for (int k = 0; k < data.samplesCount; ++k) {
        const float x = in ? in->GetSamples()[k * in->GetIncrement()] : 0.0f;
        target[k * out.GetIncrement()] = float(100 * (o + 1)) + x;
      }
    }
  }
  void ResetState() override {}
  void StopProcess() override {}
  void SetBypass(bool) override {}
  bool IsBypassed() const override { return false; }
  Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
  Containers::IVector<Parameter>& GetParameters() override { return parameters; }
  const Containers::IConstVector<Parameter>& GetParameters() const override { return parameters; }
  void AutomateParameter(int, double) override {}

  CProcessInfo info;
  CNoParameters parameters;
  int seenInputs = -2;
  int seenOutputs = -2;
};

// Host input c, sample k = c + 1 + k / 10; outputs start as -1.
struct CHostBlock {
  static constexpr int kFrames = 4;
  CHostBlock(int inputs, int outputs, bool inPlace) {
    const int buffers = inPlace ? std::max(inputs, outputs) : inputs + outputs;
    storage.assign(std::size_t(buffers), std::vector<float>(kFrames, -1.0f));
    for (auto& buffer : storage) pointers.push_back(buffer.data());
    for (int c = 0; c < inputs; ++c)
      for (int k = 0; k < kFrames; ++k) storage[std::size_t(c)][std::size_t(k)] = Input(c, k);
    in = std::make_unique<CAudioStreams>(pointers.data(), inputs, kFrames);
    out = std::make_unique<CAudioStreams>(pointers.data() + (inPlace ? 0 : inputs), outputs, kFrames);
    scratch = std::unique_ptr<CAudioStreams>(CAudioStreams::CreateStreams(outputs, kFrames));
    data.inputs = in.get();
    data.outputs = out.get();
    data.samplesCount = kFrames;
  }
  static float Input(int c, int k) { return float(c + 1) + float(k) / 10.0f; }
  float Out(int c, int k) const { return std::as_const(*out).Item(c).GetSamples()[k]; }

  std::vector<std::vector<float>> storage;
  std::vector<float*> pointers;
  std::unique_ptr<CAudioStreams> in, out, scratch;
  FilterProcessData data;
};

}  // namespace Omber::Audio::DSP::Testing
