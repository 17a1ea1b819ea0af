#pragma once
// Routine work on audio streams and vectors of streams: copy, zero, empty,
// multiply, add, cross-fade and fade with gain ramps, tests for silence,
// overlap and equality, the extent of the non-silent part, trimming of
// leading silence, and recognition of interleaved channels.
//
// Conventions:
// - A count is the number of samples processed from sample 0; in the writing
//   functions it never exceeds any stream's samples count (callers see to it).
// - A destination of increment 0 is written once, at its one stored value.
// - Flushing stores a result whose exponent bits are all zero (a zero or a
//   denormal) as +0.
// - Gain ramps: g starts at the caller's gain for every channel; after each
//   sample g = clamp(g + step, 0, 1) in float; the caller's gain receives the
//   final g and the result is 0 < g < 1 (still fading). A count below 1
//   writes nothing and leaves the gain.
// - Against a threshold, a plain sample is non-empty when |s| > threshold; a
//   constant stream (increment 0) when |value| >= threshold; a silent stream
//   is empty.
// - A stream without a buffer is skipped by the writing functions; missing
//   channels read as silence in the cross-fade and fade functions.
//
// Threads: stateless and lock-free; callable from any thread, the streams
// being used by no other thread meanwhile. Real-time safe: nothing here
// allocates, locks or blocks.

#include <Omber/Audio/DSP/AudioStreams.h>

namespace Omber::Math {
class IBaseFunction;
}

namespace Omber::Audio::DSP::AudioStreamsServices {

using Streams = Containers::IVector<IAudioStream>;
using ConstStreams = Containers::IConstVector<IAudioStream>;

void CopyStream(const IAudioStream& source, IAudioStream& destination, int count);
// Destinations beyond the sources receive the last source (mono fills all).
void CopyStreams(const ConstStreams& source, Streams& destination, int count);
// Destinations beyond the sources are emptied over the count.
void CopyOrEmptyStreams(const ConstStreams& source, Streams& destination, int count);
// Marks silent when the stream holds exactly `count` samples, else zeroes them.
void ZeroStream(IAudioStream& stream, int count);
void ZeroStreams(Streams& streams, int count);
// Zeroes every sample, then marks the stream silent.
void Empty(IAudioStream& stream);
void Empty(Streams& streams);
// Sets every sample that is not a normal float to 0 (silent streams skipped).
void ZeroInvalidSamples(IAudioStream& stream);
void ZeroInvalidSamples(Streams& streams);

// Products flushed when the gain is below 1.
void MultiplyStream(IAudioStream& stream, float gain, int count);
void MultiplyStreams(Streams& streams, float gain, int count);
void AddToStream(const IAudioStream& source, IAudioStream& destination, int count);
// Destinations beyond the sources receive the last source.
void AddToStreams(const ConstStreams& source, Streams& destination, int count);

// out = a + (b - a) x g, flushed, with the gain ramp.
bool CrossFadeStreams(const IAudioStream& a, const IAudioStream& b, IAudioStream& out, int count, float& gain,
                      float step);
// Over output channels 0 .. c - 1, c = the output count or, when
// channelsCount >= 0, min(channelsCount, output count).
bool CrossFadeStreams(const ConstStreams& a, const ConstStreams& b, Streams& out, int count, float& gain,
                      float step, int channelsCount);
// out = source x g (flushed), or with a shape v = shape.f(g) flushed and
// out = v x source flushed.
bool FadeStreams(const ConstStreams& source, Streams& destination, int count, float& gain, float step,
                 const Math::IBaseFunction* shape);
// The same walked backwards from each stream's last sample.
bool ReverseFadeStreams(const ConstStreams& source, Streams& destination, int count, float& gain, float step,
                        const Math::IBaseFunction* shape);

bool IsStreamEmpty(const IAudioStream& stream, float threshold);
bool AreStreamsEmpty(const ConstStreams& streams, float threshold);
bool AreStreamsSilent(const ConstStreams& streams);
bool DoStreamsBuffersOverlap(const IAudioStream& a, const IAudioStream& b);
// A negative count means the larger samples count.
bool AreStreamsEqual(const IAudioStream& a, const IAudioStream& b, long long count);
bool AreStreamsEqual(const ConstStreams& a, const ConstStreams& b, long long count);
int ComputeNonEmptyStreamLength(const IAudioStream& stream, float threshold);
int ComputeNonEmptyStreamsLength(const ConstStreams& streams, float threshold);
int ComputeNonEmptyStreamStart(const IAudioStream& stream, float threshold);
int ComputeNonEmptyStreamsStart(const ConstStreams& streams, float threshold);
// Moves every stream back by the silence all of them share at their start
// (threshold 1e-10), optionally zeroing the freed tail; returns the largest
// samples count minus that start. Samples counts are not changed.
int TrimStreams(Streams& streams, bool zeroTail);

// The start of the one interleaved buffer whose channels the streams are, or
// null; `samplesCount` (optional) receives the floats from the start to the
// last sample of the last channel.
const float* GetInterleavedData(const ConstStreams& streams, unsigned long* samplesCount);
float* GetInterleavedData(Streams& streams, unsigned long* samplesCount);
int GetInterleavedChannelOffset(const ConstStreams& streams, int channel);

}  // namespace Omber::Audio::DSP::AudioStreamsServices
