#pragma once
// Loads a whole audio file of any format that the system's audio file
// library decodes, as 32-bit float channels at a chosen sample rate.
//
// Threads: any thread but the audio thread: it reads the file and allocates.

namespace Omber::Audio {
class CAudioData;
}

namespace Omber::Audio::SystemAudio {

// A new audio data owned by the caller, or null when the file cannot be
// opened or decoded, holds no frame or no channel, reports no sample rate,
// or memory runs out. A rate of 0 or less keeps the file's own rate.
CAudioData* LoadAudioFile(const char* path, double sampleRate);

}  // namespace Omber::Audio::SystemAudio
