// Audio data as stored attributes: an input is the byte form of an in-memory
// object holding them. What rebuilds (in full, or as a change of earlier
// data) stores a form that rebuilds the same frames.
//
// Input: one byte (bit 0: read as a change of two channels of four frames),
// then the byte form.

#include "FuzzSupport.h"

#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>

#include <cstring>
#include <memory>

using Omber::Audio::CAudioData;
using Omber::Serialization::CIncrementalMemDataObject;
using Omber::Serialization::CMemDataObject;
using namespace OmberFuzz;

namespace {

void CheckSameFrames(Omber::Audio::DSP::IAudioData const& a, Omber::Audio::DSP::IAudioData const& b) {
  double const rateA = a.GetSampleRate(), rateB = b.GetSampleRate();
  Check(std::memcmp(&rateA, &rateB, sizeof rateA) == 0, "the rate reads back");
  Check(a.GetSamplesCount() == b.GetSamplesCount(), "the length reads back");
  Check(a.GetChannels().GetCount() == b.GetChannels().GetCount(), "the channels read back");
  if (a.GetSamplesCount() == 0) return;
  for (int c = 0; c < a.GetChannels().GetCount(); ++c) {
    auto const& x = a.GetChannels().Item(c);
    auto const& y = b.GetChannels().Item(c);
    Check(x.IsSilent() == y.IsSilent(), "silence reads back");
    for (long long k = 0; k < a.GetSamplesCount(); ++k)
      Check(std::memcmp(&x.GetSamples()[k * x.GetIncrement()], &y.GetSamples()[k * y.GetIncrement()],
                        sizeof(float)) == 0,
            "every sample reads back");
  }
}

CAudioData Previous() {
  CAudioData data;
  data.Allocate(2, 4, 48000.0);
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 4; ++k) data.GetChannelStreams()[c].GetSamples()[k] = float(c * 4 + k);
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  bool const asChange = (data[0] & 1) != 0;
  CMemDataObject stored;
  if (!ReadByteForm(data + 1, size - 1, stored)) return 0;

  std::unique_ptr<CAudioData> rebuilt;
  CAudioData const previous = Previous();
  if (asChange) {
    CIncrementalMemDataObject change(nullptr, true, nullptr);
    if (!stored.WriteContentTo(change)) return 0;
    rebuilt.reset(Omber::Audio::BuildDeSerializedAudioData(change, &previous));
  } else {
    rebuilt.reset(Omber::Audio::BuildDeSerializedAudioData(stored, nullptr));
  }
  if (!rebuilt) return 0;

  CMemDataObject written;
  Check(Omber::Audio::SerializeAudioData(written, *rebuilt), "rebuilt audio data stores itself");
  std::unique_ptr<CAudioData> again(Omber::Audio::BuildDeSerializedAudioData(written, nullptr));
  Check(again != nullptr, "stored audio data rebuilds");
  CheckSameFrames(*rebuilt, *again);
  return 0;
}
