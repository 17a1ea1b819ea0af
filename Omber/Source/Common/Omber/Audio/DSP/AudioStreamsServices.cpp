/*
 * Works on audio streams as strided runs of floats: it copies, mixes, scales, fades, measures and
 * trims them, and recognises interleaved buffers. The stream-level functions fetch a pointer and
 * an increment, then walk the samples, and the vector versions repeat that per channel or hand the
 * channels to the shared cross-fade and fade loops. Testing for a buffer goes through the const
 * GetSamples, because the non-const one clears a stream's silent mark. That mark stands for the
 * whole stream, so the shortcuts that set it first check that the count equals the stream's
 * length. No state is kept between calls; a ramp's progress lives in the caller's gain.
 */
#include <Omber/Audio/DSP/AudioStreamsServices.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <Omber/Math/Function.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Omber::Audio::DSP::AudioStreamsServices {

namespace {

const float kZero = 0.0f;

// A zero or a denormal (exponent bits all zero) becomes +0.
inline float Flush(float value) {
  // The bits are tested rather than the value, so infinities and NaN, whose exponent bits are all
  // ones, pass through unchanged, while -0 loses its sign.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7F800000u) == 0 ? 0.0f : value;
}

inline float AdvanceGain(float g, float step) {
  // The ramp stops at either end: 0.9 with step 0.25 gives 1.15, stored as 1. A NaN gain fails
  // both comparisons and stays NaN.
  g = g + step;
  if (g < 0.0f) g = 0.0f;
  if (g > 1.0f) g = 1.0f;
  return g;
}

// The fade shape's value at the gain.
inline double ShapeValue(const Math::IBaseFunction* shape, float g) {
  return shape->f(g);
}

// Both ends are excluded, so a gain sitting at exactly 0 or 1 reports a finished ramp even if the
// step is not 0.
inline bool StillFading(float g) {
  return g > 0.0f && g < 1.0f;
}

inline std::ptrdiff_t At(int index, int increment) {
  // Widening comes before the multiplication: sample 100000 at increment 30000 is offset
  // 3000000000, which a 32-bit int can't hold.
  return static_cast<std::ptrdiff_t>(index) * increment;
}

// A channel as the ramps read it: missing or bufferless channels are silence.
struct CReadChannel {
  // The defaults make silence readable at any index: with increment 0, every offset is 0 and lands
  // on kZero. The ramp loops therefore need no null test for their sources.
  const float* samples = &kZero;
  int increment = 0;
};

CReadChannel ReadChannel(const ConstStreams& streams, int index) {
  CReadChannel channel;
  if (index < streams.GetCount()) {
    const IAudioStream& stream = streams.Item(index);
    if (stream.GetSamples() != nullptr) {
      channel.samples = stream.GetSamples();
      channel.increment = stream.GetIncrement();
    }
  }
  return channel;
}

// Zeroes the first `count` samples (one for increment 0) through write access.
void ZeroSamples(IAudioStream& stream, int count) {
  // The cast picks the const GetSamples, so a stream without a buffer is left before write access
  // is requested and keeps its silent mark.
  if (static_cast<const IAudioStream&>(stream).GetSamples() == nullptr) return;
  float* samples = stream.GetSamples();
  const int increment = stream.GetIncrement();
  if (increment == 0) {
    if (count > 0) samples[0] = 0.0f;
    return;
  }
  for (int i = 0; i < count; ++i) samples[At(i, increment)] = 0.0f;
}

// One cross-fade channel; returns the gain after the last sample.
float CrossFadeChannel(CReadChannel a, CReadChannel b, IAudioStream* out, int count, float g, float step) {
  // A null o means there is nowhere to write, but the loop still runs to advance the gain. The
  // returned value is then the same for a channel with a buffer and one without.
  float* o = nullptr;
  int oi = 0;
  if (out != nullptr && static_cast<const IAudioStream*>(out)->GetSamples() != nullptr) {
    o = out->GetSamples();
    oi = out->GetIncrement();
  }
  for (int i = 0; i < count; ++i) {
    if (o != nullptr) {
      const float x = a.samples[At(i, a.increment)];
      const float y = b.samples[At(i, b.increment)];
      // The gain is used before it advances. From g = 0 with step 0.25, four samples use 0, 0.25,
      // 0.5 and 0.75, and 1 is returned. At g = 0.25, x = 1 and y = 0 give 0.75.
      o[At(i, oi)] = Flush(x + (y - x) * g);
    }
    g = AdvanceGain(g, step);
  }
  return g;
}

// One fade channel, forwards or backwards; returns the final gain.
float FadeChannel(CReadChannel source, int sourceCount, IAudioStream& destination, int count, float g,
                  float step, const Math::IBaseFunction* shape, bool reverse) {
  float* o = nullptr;
  int oi = 0;
  const int destinationCount = destination.GetSamplesCount();
  if (static_cast<const IAudioStream&>(destination).GetSamples() != nullptr) {
    o = destination.GetSamples();
    oi = destination.GetIncrement();
  }
  for (int i = 0; i < count; ++i) {
    if (o != nullptr) {
      // Backwards, the two streams are aligned at their ends, each with its own length: with 8
      // source and 6 destination samples, i = 0 reads sample 7 and writes sample 5. The count must
      // not exceed either length, or the indexes go below 0.
      const int si = reverse ? sourceCount - 1 - i : i;
      const int di = reverse ? destinationCount - 1 - i : i;
      const float x = source.samples[At(si, source.increment)];
      float result;
      if (shape == nullptr) {
        result = Flush(x * g);
      } else {
        // The shape works in double; its value is narrowed and flushed before the product, so a
        // denormal shape value contributes a true zero. The shape is called once per written
        // sample.
        const float v = Flush(static_cast<float>(ShapeValue(shape, g)));
        result = Flush(v * x);
      }
      o[At(di, oi)] = result;
    }
    g = AdvanceGain(g, step);
  }
  return g;
}

bool Fade(const ConstStreams& source, Streams& destination, int count, float& gain, float step,
          const Math::IBaseFunction* shape, bool reverse) {
  if (count < 1) return StillFading(gain);
  const int channels = destination.GetCount();
  if (channels < 1) return StillFading(gain);
  float g = gain;
  // Every channel starts from the caller's gain, not from g, so all channels follow the same ramp.
  // For that reason gain is written only after the loop; updating it inside would start the second
  // channel where the first ended.
  for (int i = 0; i < channels; ++i) {
    const CReadChannel channel = ReadChannel(source, i);
    // A missing source channel has no length of its own, so count stands in. Its increment is 0,
    // so the index derived from it doesn't affect what is read.
    const int sourceCount = i < source.GetCount() ? source.Item(i).GetSamplesCount() : count;
    g = FadeChannel(channel, sourceCount, destination.Item(i), count, gain, step, shape, reverse);
  }
  gain = g;
  return StillFading(g);
}

bool IsSampleNonEmpty(float value, float threshold) {
  return std::fabs(value) > threshold;
}

// Whether two runs of `count` contiguous floats share any float; copies
// between them keep the sample-by-sample order.
bool Overlap(const float* a, const float* b, int count) {
  // The addresses are compared as integers, because relational comparison of pointers into
  // unrelated arrays has no specified result.
  const auto first = reinterpret_cast<std::uintptr_t>(a);
  const auto second = reinterpret_cast<std::uintptr_t>(b);
  const auto bytes = sizeof(float) * static_cast<std::uintptr_t>(count);
  // The ranges are half-open, so adjacent runs don't count as overlapping: starts 0 and 16 with
  // four floats (16 bytes) give 0 < 32 but not 16 < 16.
  return first < second + bytes && second < first + bytes;
}

// Whether any of `count` contiguous samples is non-empty, stopping at the
// first that is. The vector compare gives what IsSampleNonEmpty gives for
// every sample: |s| by clearing the sign bit, and an ordered greater-than,
// false for a NaN sample or threshold.
bool AnyNonEmpty(const float* samples, int count, float threshold) {
  int i = 0;
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 limit = _mm_set1_ps(threshold);
  // Three loops share i, each taking what the previous one left. For 23 samples, this one covers 0
  // to 15, the four-wide one 16 to 19 and the scalar one 20 to 22. The loads are unaligned, so
  // samples may start at any float.
  for (; i + 16 <= count; i += 16) {
    const __m128 a = _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), limit);
    const __m128 b = _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitude), limit);
    const __m128 c = _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 8), magnitude), limit);
    const __m128 d = _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 12), magnitude), limit);
    // The four compare masks are merged so that one branch serves 16 samples; it tells that a
    // sample passed, not which one.
    if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d))) != 0) return true;
  }
  for (; i + 4 <= count; i += 4)
    if (_mm_movemask_ps(_mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), limit)) != 0)
      return true;
#endif
  for (; i < count; ++i)
    if (IsSampleNonEmpty(samples[i], threshold)) return true;
  return false;
}

}  // namespace

void CopyStream(const IAudioStream& source, IAudioStream& destination, int count) {
  if (&source == &destination) return;
  const float* s = source.GetSamples();
  const int si = source.GetIncrement();
  // Same start and same increment mean the samples are already in place. Leaving here also avoids
  // write access, which would clear the destination's silent mark.
  if (s == static_cast<const IAudioStream&>(destination).GetSamples() && si == destination.GetIncrement())
    return;
  // Marking replaces copying only when the destination holds exactly count samples. With 10
  // samples and a count of 4, the mark would also silence samples 4 to 9, so the copy below runs
  // instead.
  if (source.GetSamplesCount() >= count && destination.GetSamplesCount() == count && source.IsSilent()) {
    destination.SetSilent(true);
    return;
  }
  if (static_cast<const IAudioStream&>(destination).GetSamples() == nullptr) return;
  float* d = destination.GetSamples();
  const int di = destination.GetIncrement();
  if (d == s && di == si) return;
  const int n = di == 0 ? std::min(count, 1) : count;
  // memcpy requires separate ranges, so overlapping ones take the loop, whose forward order shows
  // in the result: copying two samples of 1, 2, 3 one place up leaves 1, 1, 1. A memmove would
  // give 1, 1, 2.
  if (s != nullptr && si == 1 && di == 1 && n > 0 && !Overlap(s, d, n)) {
    std::memcpy(d, s, sizeof(float) * static_cast<std::size_t>(n));
    return;
  }
  // A source without a buffer is written as zeros rather than skipped.
  for (int i = 0; i < n; ++i) {
    // Raw 32-bit copy: NaN payloads and signed zeros travel unchanged.
    if (s == nullptr)
      d[At(i, di)] = 0.0f;
    else
      std::memcpy(&d[At(i, di)], &s[At(i, si)], sizeof(float));
  }
}

void CopyStreams(const ConstStreams& source, Streams& destination, int count) {
  const int sources = source.GetCount();
  const int destinations = destination.GetCount();
  // Without sources the destinations keep their content, whereas CopyOrEmptyStreams zeroes them in
  // that case.
  if (sources == 0 || destinations == 0) return;
  for (int i = 0; i < destinations; ++i)
    CopyStream(source.Item(std::min(i, sources - 1)), destination.Item(i), count);
}

void CopyOrEmptyStreams(const ConstStreams& source, Streams& destination, int count) {
  const int sources = source.GetCount();
  const int destinations = destination.GetCount();
  for (int i = 0; i < destinations; ++i) {
    if (i < sources)
      CopyStream(source.Item(i), destination.Item(i), count);
    else
      ZeroStream(destination.Item(i), count);
  }
}

void ZeroStream(IAudioStream& stream, int count) {
  if (stream.GetSamplesCount() == count)
    stream.SetSilent(true);
  else
    ZeroSamples(stream, count);
}

void ZeroStreams(Streams& streams, int count) {
  for (int i = 0; i < streams.GetCount(); ++i) ZeroStream(streams.Item(i), count);
}

void Empty(IAudioStream& stream) {
  // The order matters: ZeroSamples takes write access, which clears the silent mark, so the mark
  // must be set afterwards. A stream without a buffer is only marked.
  ZeroSamples(stream, stream.GetSamplesCount());
  stream.SetSilent(true);
}

void Empty(Streams& streams) {
  for (int i = 0; i < streams.GetCount(); ++i) Empty(streams.Item(i));
}

void ZeroInvalidSamples(IAudioStream& stream) {
  if (stream.IsSilent() || static_cast<const IAudioStream&>(stream).GetSamples() == nullptr) return;
  float* samples = stream.GetSamples();
  const int increment = stream.GetIncrement();
  const int n = increment == 0 ? std::min(stream.GetSamplesCount(), 1) : stream.GetSamplesCount();
  for (int i = 0; i < n; ++i) {
    float& value = samples[At(i, increment)];
    // isnormal is false for zeros, denormals, infinities and NaN, so all of them end up as +0,
    // including -0.
    if (!std::isnormal(value)) value = 0.0f;
  }
}

void ZeroInvalidSamples(Streams& streams) {
  for (int i = 0; i < streams.GetCount(); ++i) ZeroInvalidSamples(streams.Item(i));
}

void MultiplyStream(IAudioStream& stream, float gain, int count) {
  // A silent stream stays silent under any gain, so its mark is kept and no sample is touched.
  if (stream.GetSamplesCount() == count && stream.IsSilent()) return;
  if (static_cast<const IAudioStream&>(stream).GetSamples() == nullptr) return;
  float* samples = stream.GetSamples();
  const int increment = stream.GetIncrement();
  const int n = increment == 0 ? std::min(count, 1) : count;
  // Only a factor below 1 can shrink a normal sample into the denormal range: about 1.2e-38 times
  // 0.5 does so and is stored as +0. From 1 upwards the magnitude can't drop, so the plain product
  // is enough.
  const bool flush = gain < 1.0f;
  for (int i = 0; i < n; ++i) {
    float& value = samples[At(i, increment)];
    value = flush ? Flush(value * gain) : value * gain;
  }
}

void MultiplyStreams(Streams& streams, float gain, int count) {
  for (int i = 0; i < streams.GetCount(); ++i) MultiplyStream(streams.Item(i), gain, count);
}

void AddToStream(const IAudioStream& source, IAudioStream& destination, int count) {
  // Adding silence changes nothing, and returning before write access lets a silent destination
  // keep its mark.
  if (count < 1 || source.IsSilent()) return;
  const float* s = source.GetSamples();
  if (s == nullptr || static_cast<const IAudioStream&>(destination).GetSamples() == nullptr) return;
  const int si = source.GetIncrement();
  float* d = destination.GetSamples();
  const int di = destination.GetIncrement();
  // A destination of increment 0 has one stored value, so only source sample 0 is added. Running
  // the full count would pile every source sample onto that value.
  const int n = di == 0 ? 1 : count;
  if (si == 1 && di == 1) {
    // Contiguous: the same sums, sample by sample, in a loop the compiler
    // can widen.
    for (int i = 0; i < n; ++i) d[i] += s[i];
    return;
  }
  for (int i = 0; i < n; ++i) d[At(i, di)] += s[At(i, si)];
}

void AddToStreams(const ConstStreams& source, Streams& destination, int count) {
  const int sources = source.GetCount();
  const int destinations = destination.GetCount();
  if (count < 1 || sources == 0 || destinations == 0) return;
  for (int i = 0; i < destinations; ++i)
    AddToStream(source.Item(std::min(i, sources - 1)), destination.Item(i), count);
}

bool CrossFadeStreams(const IAudioStream& a, const IAudioStream& b, IAudioStream& out, int count, float& gain,
                      float step) {
  if (count < 1) return StillFading(gain);
  // The adapters let single streams go through ReadChannel, which turns a missing buffer into
  // silence. The const_cast only satisfies their constructor, since ReadChannel reads through
  // const references.
  CAudioStreamToStreams va(const_cast<IAudioStream*>(&a)), vb(const_cast<IAudioStream*>(&b));
  gain = CrossFadeChannel(ReadChannel(va, 0), ReadChannel(vb, 0), &out, count, gain, step);
  return StillFading(gain);
}

bool CrossFadeStreams(const ConstStreams& a, const ConstStreams& b, Streams& out, int count, float& gain,
                      float step, int channelsCount) {
  if (count < 1) return StillFading(gain);
  int channels = out.GetCount();
  // A negative channelsCount means no limit. Output channels beyond the limit are left untouched.
  if (channelsCount >= 0) channels = std::min(channels, channelsCount);
  // With no channel to process, the ramp doesn't advance, even though count samples have passed.
  if (channels < 1) return StillFading(gain);
  float g = gain;
  for (int i = 0; i < channels; ++i)
    g = CrossFadeChannel(ReadChannel(a, i), ReadChannel(b, i), &out.Item(i), count, gain, step);
  gain = g;
  return StillFading(g);
}

bool FadeStreams(const ConstStreams& source, Streams& destination, int count, float& gain, float step,
                 const Math::IBaseFunction* shape) {
  return Fade(source, destination, count, gain, step, shape, false);
}

bool ReverseFadeStreams(const ConstStreams& source, Streams& destination, int count, float& gain, float step,
                        const Math::IBaseFunction* shape) {
  return Fade(source, destination, count, gain, step, shape, true);
}

// Empty when ComputeNonEmptyStreamLength would be 0, found without the
// length: audio usually ends on a non-empty sample, which is read first;
// silence is then scanned four samples at a time.
bool IsStreamEmpty(const IAudioStream& stream, float threshold) {
  if (stream.IsSilent()) return true;
  const int count = stream.GetSamplesCount();
  const float* samples = stream.GetSamples();
  if (count < 1 || samples == nullptr) return true;
  const int increment = stream.GetIncrement();
  // The negated comparison makes a NaN constant count as empty. A constant equal to the threshold
  // is non-empty, so an unmarked constant 0 is non-empty at threshold 0.
  if (increment == 0) return !(std::fabs(samples[0]) >= threshold);
  // The last sample is settled here, so the scans below cover only the first count - 1.
  if (IsSampleNonEmpty(samples[At(count - 1, increment)], threshold)) return false;
  if (increment == 1) return !AnyNonEmpty(samples, count - 1, threshold);
  for (int i = 0; i < count - 1; ++i)
    if (IsSampleNonEmpty(samples[At(i, increment)], threshold)) return false;
  return true;
}

bool AreStreamsEmpty(const ConstStreams& streams, float threshold) {
  // A vector without streams counts as empty, since no stream contradicts it; AreStreamsSilent
  // answers the same way.
  const int count = streams.GetCount();
  for (int i = 0; i < count; ++i)
    if (!IsStreamEmpty(streams.Item(i), threshold)) return false;
  return true;
}

bool AreStreamsSilent(const ConstStreams& streams) {
  for (int i = 0; i < streams.GetCount(); ++i)
    if (!streams.Item(i).IsSilent()) return false;
  return true;
}

bool DoStreamsBuffersOverlap(const IAudioStream& a, const IAudioStream& b) {
  const float* pa = a.GetSamples();
  const float* pb = b.GetSamples();
  if (pa == nullptr || pb == nullptr || a.GetSamplesCount() < 1 || b.GetSamplesCount() < 1) return false;
  if (&a == &b) return true;
  // Finds the addresses of the first and last samples; taking min and max lets a negative
  // increment, which walks downwards, work too.
  auto span = [](const float* first, int count, int increment, std::uintptr_t& low, std::uintptr_t& high) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t end =
        start +
        static_cast<std::uintptr_t>(At(count - 1, increment) * static_cast<std::ptrdiff_t>(sizeof(float)));
    low = std::min(start, end);
    high = std::max(start, end);
  };
  std::uintptr_t la, ha, lb, hb;
  span(pa, a.GetSamplesCount(), a.GetIncrement(), la, ha);
  span(pb, b.GetSamplesCount(), b.GetIncrement(), lb, hb);
  // Both bounds are inclusive, hence <=. Extents are compared, not individual samples: two
  // interleaved channels of four samples at byte offsets 0 and 4 span 0 to 24 and 4 to 28, so they
  // overlap although they share no float.
  return la <= hb && lb <= ha;
}

bool AreStreamsEqual(const IAudioStream& a, const IAudioStream& b, long long count) {
  const long long na = a.GetSamplesCount();
  const long long nb = b.GetSamplesCount();
  if (count < 0) count = std::max(na, nb);
  if ((na > count) != (nb > count)) return false;
  const long long m = std::min({count, na, nb});
  const float* pa = a.GetSamples();
  const float* pb = b.GetSamples();
  const int ia = a.GetIncrement();
  const int ib = b.GetIncrement();
  if ((pa == pb && ia == ib) || pa == nullptr || pb == nullptr || m < 1) return true;
  // A NaN differs from everything, itself included, while +0 equals -0. The pointer test above
  // returns first, so a buffer compared with itself is equal even if it holds NaN.
  for (long long i = 0; i < m; ++i)
    if (!(pa[i * ia] == pb[i * ib])) return false;
  return true;
}

bool AreStreamsEqual(const ConstStreams& a, const ConstStreams& b, long long count) {
  if (a.GetCount() != b.GetCount()) return false;
  for (int i = 0; i < a.GetCount(); ++i)
    if (!AreStreamsEqual(a.Item(i), b.Item(i), count)) return false;
  return true;
}

int ComputeNonEmptyStreamLength(const IAudioStream& stream, float threshold) {
  const int count = stream.GetSamplesCount();
  const float* samples = stream.GetSamples();
  if (stream.IsSilent() || count < 1 || samples == nullptr) return 0;
  const int increment = stream.GetIncrement();
  if (increment == 0) return std::fabs(samples[0]) >= threshold ? count : 0;
  // Scanning from the end finds the last non-empty sample, and its index plus one is the length:
  // 0, 0.5, 0.2, 0 at threshold 0.1 gives 3.
  for (int i = count - 1; i >= 0; --i)
    if (IsSampleNonEmpty(samples[At(i, increment)], threshold)) return i + 1;
  return 0;
}

int ComputeNonEmptyStreamsLength(const ConstStreams& streams, float threshold) {
  int length = 0;
  for (int i = 0; i < streams.GetCount(); ++i)
    length = std::max(length, ComputeNonEmptyStreamLength(streams.Item(i), threshold));
  return length;
}

int ComputeNonEmptyStreamStart(const IAudioStream& stream, float threshold) {
  const int count = std::max(stream.GetSamplesCount(), 0);
  const float* samples = stream.GetSamples();
  // A stream with nothing non-empty reports its full count, meaning that all of it is leading
  // silence.
  if (stream.IsSilent() || samples == nullptr) return count;
  const int increment = stream.GetIncrement();
  if (increment == 0) return count > 0 && std::fabs(samples[0]) >= threshold ? 0 : count;
  for (int i = 0; i < count; ++i)
    if (IsSampleNonEmpty(samples[At(i, increment)], threshold)) return i;
  return count;
}

int ComputeNonEmptyStreamsStart(const ConstStreams& streams, float threshold) {
  if (streams.GetCount() == 0) return 0;
  // The earliest start wins. A fully silent stream takes part with its length, so one of 100
  // samples limits the result to 100 even if the others start at 300.
  int start = ComputeNonEmptyStreamStart(streams.Item(0), threshold);
  for (int i = 1; i < streams.GetCount(); ++i)
    start = std::min(start, ComputeNonEmptyStreamStart(streams.Item(i), threshold));
  return start;
}

int TrimStreams(Streams& streams, bool zeroTail) {
  if (streams.GetCount() == 0) return 0;
  // One start serves all streams, so the channels stay aligned with each other after the move.
  const int start = ComputeNonEmptyStreamsStart(streams, 1e-10f);
  int longest = 0;
  for (int c = 0; c < streams.GetCount(); ++c) {
    IAudioStream& stream = streams.Item(c);
    const int length = stream.GetSamplesCount();
    longest = std::max(longest, length);
    if (static_cast<const IAudioStream&>(stream).GetSamples() == nullptr) continue;
    float* samples = stream.GetSamples();
    const int increment = stream.GetIncrement();
    // Moving forwards in place is sound because the write index i - start never passes the read
    // index i, so no sample is overwritten before it is read.
    if (start < length)
      for (int i = start; i < length; ++i) samples[At(i - start, increment)] = samples[At(i, increment)];
    // With length 10 and start 3, samples 0 to 6 hold the moved audio and 7 to 9 are zeroed.
    // Without zeroTail, those three keep their old values.
    if (zeroTail)
      for (int i = std::max(length - start, 0); i < length; ++i) samples[At(i, increment)] = 0.0f;
  }
  return longest - start;
}

const float* GetInterleavedData(const ConstStreams& streams, unsigned long* samplesCount) {
  // Cleared first, so every null result leaves the caller with 0.
  if (samplesCount != nullptr) *samplesCount = 0;
  const int count = streams.GetCount();
  if (count == 0) return nullptr;
  const float* base = streams.Item(0).GetSamples();
  int increment = 0;
  int frames = 0;
  for (int i = 0; i < count; ++i) {
    const IAudioStream& stream = streams.Item(i);
    // std::less orders pointers into unrelated buffers consistently, which the built-in < doesn't
    // promise. The streams may be listed in any order, so the lowest address becomes the base.
    if (std::less<const float*>()(stream.GetSamples(), base)) base = stream.GetSamples();
    increment = std::max(increment, stream.GetIncrement());
    frames = std::max(frames, stream.GetSamplesCount());
  }
  long long widest = 0;
  for (int i = 0; i < count; ++i) {
    // Integer addresses are subtracted because pointer subtraction is defined only within one
    // array, which isn't established yet.
    const long long distance = (reinterpret_cast<std::intptr_t>(streams.Item(i).GetSamples()) -
                                reinterpret_cast<std::intptr_t>(base)) /
                               static_cast<std::intptr_t>(sizeof(float));
    // Every channel must begin inside the first frame. Two separate mono buffers at increment 1
    // fail, since the second lies at least one float away.
    if (distance < 0 || distance >= increment) return nullptr;
    widest = std::max(widest, distance);
  }
  if (samplesCount != nullptr && base != nullptr)
    *samplesCount = static_cast<unsigned long>(static_cast<long long>(frames - 1) * increment + 1 + widest);
  return base;
}

float* GetInterleavedData(Streams& streams, unsigned long* samplesCount) {
  // The cast selects the const overload, which does the search; without it this function would
  // call itself.
  const float* base = GetInterleavedData(static_cast<const ConstStreams&>(streams), samplesCount);
  if (base == nullptr) return nullptr;
  // Write access clears the streams' silent marks.
  for (int i = 0; i < streams.GetCount(); ++i) streams.Item(i).GetSamples();
  return const_cast<float*>(base);
}

int GetInterleavedChannelOffset(const ConstStreams& streams, int channel) {
  if (channel < 0 || channel >= streams.GetCount()) return -1;
  const float* base = GetInterleavedData(streams, nullptr);
  if (base == nullptr) return -1;
  int increment = 0;
  for (int i = 0; i < streams.GetCount(); ++i)
    increment = std::max(increment, streams.Item(i).GetIncrement());
  // Plain pointer subtraction is fine here, because the streams have been recognised as one
  // interleaved buffer. The offset follows memory, not list order: if the right channel is listed
  // first, channel 0 gives 1.
  const long long distance = streams.Item(channel).GetSamples() - base;
  return distance < increment ? static_cast<int>(distance) : -1;
}

}  // namespace Omber::Audio::DSP::AudioStreamsServices
