#pragma once
// Drives a hosted plug-in's processor as a host would: initialise for a rate,
// block size and channel counts, start, run blocks of a test signal, stop.
// Shared by the VST 2 and VST3 hosting tests.

#include <Omber/Audio/Plugin/AudioProcessor.h>

#include <vector>

namespace Omber::Audio::PluginHost::Testing {

struct HostedBlocksSetup {
  double sampleRate = 48000;
  int maxBlockSize = 512;
  int inputs = 2;
  int outputs = 2;
};

// Output channels, each the concatenation of its blocks.
using HostedChannels = std::vector<std::vector<float>>;

// Initialize and StartProcess with the setup (inputs and outputs limited to
// what the processor's first configuration offers when the setup asks for more).
void StartHosted(Plugin::IAudioProcessor& processor, const HostedBlocksSetup& setup);
// One block of `samples` samples: input channel c carries a sine of 440 × (c + 1) Hz
// at amplitude 0.25 starting at sample `offset`, outputs start at a marker
// value; returns the outputs.
HostedChannels ProcessHostedBlock(Plugin::IAudioProcessor& processor, const HostedBlocksSetup& setup,
                                  int samples, long offset = 0);
// Whether every sample is finite and the marker was overwritten somewhere
// (the plug-in wrote its outputs).
bool OutputsAreWritten(const HostedChannels& outputs);

}  // namespace Omber::Audio::PluginHost::Testing
