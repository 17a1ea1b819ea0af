/*
 * Sets up an audio processor and runs single blocks of a sine signal through it. The output
 * buffers are filled with a marker value beforehand, so that a later check can tell whether the
 * processor wrote anything. StartHosted has to come before the first ProcessHostedBlock and take
 * the same setup, because the channel counts given to the processor also size the buffers.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/PluginHost/tests/support/HostedBlocks.h>

#include <cmath>
#include <numbers>

namespace Omber::Audio::PluginHost::Testing {
namespace {

constexpr float kMarker = 1234.5f;

}  // namespace

void StartHosted(Plugin::IAudioProcessor& processor, const HostedBlocksSetup& setup) {
  DSP::FilterInitData init;
  init.maxBlockSize = setup.maxBlockSize;
  init.inputsCount = setup.inputs;
  init.outputsCount = setup.outputs;
  processor.Initialize(setup.sampleRate, init);
  processor.StartProcess();
}

HostedChannels ProcessHostedBlock(Plugin::IAudioProcessor& processor, const HostedBlocksSetup& setup,
                                  int samples, long offset) {
  HostedChannels inputs(setup.inputs, std::vector<float>(samples));
  // The phase follows from offset + i, so a second block of 512 samples run with offset 512
  // continues the sine without a jump.
  for (int c = 0; c < setup.inputs; ++c)
    for (int i = 0; i < samples; ++i)
      inputs[c][i] = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * (c + 1) *
                                                         static_cast<double>(offset + i) / setup.sampleRate));
  HostedChannels outputs(setup.outputs, std::vector<float>(samples, kMarker));
  std::vector<float*> in, out;
  for (auto& channel : inputs) in.push_back(channel.data());
  for (auto& channel : outputs) out.push_back(channel.data());
  DSP::CAudioStreams inputStreams(in.data(), setup.inputs, samples);
  DSP::CAudioStreams outputStreams(out.data(), setup.outputs, samples);
  DSP::FilterProcessData data;
  data.inputs = &inputStreams;
  data.outputs = &outputStreams;
  data.samplesCount = samples;
  processor.Process(data);
  return outputs;
}

bool OutputsAreWritten(const HostedChannels& outputs) {
  bool written = false;
  for (const auto& channel : outputs)
    for (float sample : channel) {
      // One NaN or infinity fails the whole check, whatever was written elsewhere. Outputs without
      // samples give false.
      if (!std::isfinite(sample)) return false;
      if (sample != kMarker) written = true;
    }
  return written;
}

}  // namespace Omber::Audio::PluginHost::Testing
