#pragma once
// Loads a whole audio file of any format that the system's audio file
// library decodes, as 32-bit float channels at a chosen sample rate.
//
// Threads: any thread but the audio thread: it reads the file and allocates.

namespace Omber::Audio {
class CAudioData;
}

namespace Omber::Audio::SystemAudio {

// The largest file taken: channels, and samples over all channels at the
// chosen rate (1 GiB of floats). The buffers are sized from the file's
// header before anything is read, so a header past these is refused.
inline constexpr int kMaxAudioFileChannels = 1024;
inline constexpr long long kMaxAudioFileSamples = 1LL << 28;

// A new audio data owned by the caller, or null when the file cannot be
// opened or decoded, holds no frame or no channel, reports no sample rate,
// is larger than the limits above, or memory runs out. A rate of 0 or less
// keeps the file's own rate.
CAudioData* LoadAudioFile(const char* path, double sampleRate);

}  // namespace Omber::Audio::SystemAudio
