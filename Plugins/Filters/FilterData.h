#pragma once
// The records that the scripted filter shares with its script back-end:
//
//   FilterData           what the filter hands to the script (channel counts,
//                        block size, sample rate, paths, input strings, mapped
//                        input values, transport) and what the back-end reads
//                        from the script (parameter and string declarations,
//                        description, name, author).
//   FilterData::ParamData one parameter declaration.
//   TransportCache       the per-block snapshot of the host transport.
//   ProcessSampleData    the frame of one sample-by-sample step.
//   Create               the filter's construction record.
//
// Threads: none of these records locks. The filter changes FilterData only
// between calls into its back-end, and the back-end reads it only during
// such calls. Real-time safety: reading and writing fields, MapInputValue and
// TransportCache::Update allocate nothing; constructing a FilterData or a
// Create record allocates.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Core/Array.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/RefCountItem.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Omber::Audio::DSP {
class CProcessInfo;
}

namespace PluginsFilters::QuillonFilter {

// The host transport of the current block. Tempo, time signature and the
// playing, looping and recording states are a snapshot taken by Update; the
// position, loop and SMPTE getters forward to the host transport given to the
// last Update, so they may be used only during that transport's block.
class TransportCache : public virtual Omber::Audio::DSP::ITransportInfo {
 public:
  TransportCache() = default;
  TransportCache(const TransportCache&) = delete;
  TransportCache& operator=(const TransportCache&) = delete;

  // Takes the host transport of a block (null when the host gives none).
  // True when its presence or the snapshot changed. Real-time safe.
  bool Update(const Omber::Audio::DSP::ITransportInfo* transport);

  // This cache while a host transport is present, else null: what a script's
  // transport argument refers to.
  const Omber::Audio::DSP::ITransportInfo* GetHandle() const { return handle_; }

  double GetTempo() const override { return tempo_; }
  int GetTimeSignatureTopValue() const override { return timeSigTop_; }
  int GetTimeSignatureBottomValue() const override { return timeSigBottom_; }
  bool IsPlaying() const override { return playing_; }
  bool IsLooping() const override { return looping_; }
  bool IsRecording() const override { return recording_; }
  // Forwarded to the host transport; 0 without one.
  std::int64_t GetPositionInSamples() const override;
  double GetPositionInSeconds() const override;
  double GetPositionInQuarterNotes() const override;
  double GetCurrentMeasureDownBeat() const override;
  double GetLoopStart() const override;
  double GetLoopEnd() const override;
  int GetSMPTEFrameRate() const override;
  double GetSMTPEOffset() const override;

 private:
  double tempo_ = 0.0;
  int timeSigTop_ = 0;
  int timeSigBottom_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  bool recording_ = false;
  const Omber::Audio::DSP::ITransportInfo* handle_ = nullptr;
  const Omber::Audio::DSP::ITransportInfo* host_ = nullptr;
};

struct FilterData {
  struct ParamData {
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0;
    // Discrete positions; 0 = continuous (input parameters only).
    int steps = 0;
    // The script declared a usable range: values are in its own units.
    bool hasRange = false;
    Omber::Core::CCharString name{""};
    Omber::Core::CCharString unit{""};
    // Values separated by ';', empty when the parameter is no enumeration.
    Omber::Core::CCharString enumValues{""};
    // What stands between "%" and "f" of a printf format; empty: default.
    Omber::Core::CCharString valueFormat;
  };

  static constexpr int kInputParamsCapacity = 48;
  static constexpr int kOutputParamsCapacity = 32;
  static constexpr int kStringsCapacity = 16;

  FilterData();
  FilterData(const FilterData&) = delete;
  FilterData& operator=(const FilterData&) = delete;

  // Main audio inputs and outputs the script sees: min(I, O).
  std::uint32_t audioInputsCount = 0;
  std::uint32_t audioOutputsCount = 0;
  // Auxiliary channels: I - min(I, O) and O - min(I, O).
  std::uint32_t auxAudioInputsCount = 0;
  std::uint32_t auxAudioOutputsCount = 0;
  // Parameters with a range reach the script unmapped (see MapInputValue).
  bool useCustomParameters = false;
  // Index of the script's first input among the filter's published inputs.
  std::int32_t firstScriptParamIndex = 7;
  std::int32_t maxBlockSize = 0;
  // max(maxBlockSize, 0): samples per channel that block buffers reserve.
  std::int32_t blockCapacity = 0;
  double sampleRate = 0.0;
  TransportCache transportCache;
  // Script strings of the engine's string type ('/' separators); the native
  // back-end hands their characters to the library.
  std::string scriptFilePath;
  std::string scriptDataPath;
  // Ends with '/'.
  std::string userDocumentsPath;
  // Item i is the current value of the filter's input string i + 1; an empty
  // holder reads as "".
  Omber::Core::Array<Omber::Core::RefCountItemPtr<const char*>> inputStrings;
  // Mapped values of the script's inputs at the start of the block, from the
  // script's first parameter on (storage owned by the filter).
  double* inputParamsValues = nullptr;
  // min(script input parameter count, inputParams count).
  std::int32_t inputParamsCount = 0;
  Omber::Core::Array<ParamData> inputParams;
  Omber::Core::Array<ParamData> outputParams;
  Omber::Core::Array<Omber::Core::CCharString> inputStringsNames;
  Omber::Core::Array<Omber::Core::CCharString> outputStringsNames;
  Omber::Core::CCharString description{""};
  Omber::Core::CCharString name{""};
  Omber::Core::CCharString author{""};
  // 0 = AngelScript source, 1 = native library.
  std::uint32_t scriptSourceType = 0;
};

// The frame of one step of sample-by-sample processing: the current sample of
// input channel c is inputs[c][inputPositions[c]]; the filter moves the
// positions by the steps after each sample.
struct ProcessSampleData {
  const float* const* inputs = nullptr;
  int inputsCount = 0;
  const int* inputSteps = nullptr;
  int* inputPositions = nullptr;
  float* const* outputs = nullptr;
  int outputsCount = 0;
  const int* outputSteps = nullptr;
  int* outputPositions = nullptr;
};

// What a scripted filter is built with.
struct Create {
  Create();
  // Empty: the default factory scripts folder.
  Omber::Core::CCharString factoryScriptsPath;
  // Relative to factoryScriptsPath.
  Omber::Core::CCharString scriptFile;
  Omber::Core::CCharString manufacturerName;
  Omber::Core::CCharString productName;
  bool useCustomParameters = false;
  bool hideUnusedParameters = false;
  bool enableMeters = true;
  // Null: the filter's default configurations; copied by the filter.
  const Omber::Audio::DSP::CProcessInfo* processInfo = nullptr;
};

// The value script input parameter `index` sees for the published value
// `value`: the value itself when the filter uses custom parameters and the
// declaration has a range, else min + (max - min) x (value x 0.01f).
// Real-time safe.
double MapInputValue(const FilterData& data, int index, double value);

// A sample leaving a script, in single precision: zeros, subnormals,
// infinities, NaN and values beyond the single-precision range become +0.
// Written without branches, so that loops over it vectorise. Real-time safe.
inline float SanitizeSample(double value) {
  // Converting a value beyond the float range is undefined; NaN fails the
  // test too.
  const double inRange = std::fabs(value) <= 3.4028234663852886e38 ? value : 0.0;
  const float converted = static_cast<float>(inRange);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(converted);
  return (bits & 0x7f800000u) != 0 ? converted : 0.0f;
}

#if defined(__SSE2__)
// Four samples of SanitizeSample at once, bit for bit the same: a lane
// beyond the float range or not a number becomes +0 before the conversion,
// a converted lane whose exponent is zero (zero, subnormal) becomes +0.
inline __m128 SanitizeFourSamples(const double* in) {
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  const __m128d limit = _mm_set1_pd(3.4028234663852886e38);
  __m128d low = _mm_loadu_pd(in);
  __m128d high = _mm_loadu_pd(in + 2);
  low = _mm_and_pd(low, _mm_cmple_pd(_mm_and_pd(low, magnitude), limit));
  high = _mm_and_pd(high, _mm_cmple_pd(_mm_and_pd(high, magnitude), limit));
  const __m128 converted = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  const __m128i exponent = _mm_and_si128(_mm_castps_si128(converted), _mm_set1_epi32(0x7f800000));
  const __m128 noExponent = _mm_castsi128_ps(_mm_cmpeq_epi32(exponent, _mm_setzero_si128()));
  return _mm_andnot_ps(noExponent, converted);
}
#endif

// Widens `count` samples read `increment` floats apart into `out`. Adjacent
// samples go four at a time where the processor has the instructions.
inline void WidenSamples(const float* in, int increment, double* out, int count) {
  if (increment == 1) {
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4) {
      const __m128 four = _mm_loadu_ps(in + k);
      _mm_storeu_pd(out + k, _mm_cvtps_pd(four));
      _mm_storeu_pd(out + k + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
    }
#endif
    for (; k < count; ++k) out[k] = in[k];
  } else {
    for (int k = 0; k < count; ++k) out[k] = in[k * increment];
  }
}

// Writes `count` sanitised samples `increment` floats apart (see
// SanitizeSample); adjacent samples four at a time where the processor has
// the instructions, with the same results.
inline void WriteSanitizedSamples(const double* in, float* out, int increment, int count) {
  if (increment == 1) {
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4) _mm_storeu_ps(out + k, SanitizeFourSamples(in + k));
#endif
    for (; k < count; ++k) out[k] = SanitizeSample(in[k]);
  } else {
    for (int k = 0; k < count; ++k) out[k * increment] = SanitizeSample(in[k]);
  }
}

}  // namespace PluginsFilters::QuillonFilter
