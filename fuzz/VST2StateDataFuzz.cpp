// The stored state of a VST 2 plug-in kept without the plug-in: whatever a
// stored state holds, what is kept writes out and reads back the same.
//
// Input: the byte form of an in-memory object holding a stored state.

#include "FuzzSupport.h"

#include <Omber/Audio/VSTHost/VSTStateData.h>

using Omber::Audio::VSTHost::CVSTStateData;
using Omber::Serialization::CMemDataObject;
using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CMemDataObject stored;
  if (!ReadByteForm(data, size, stored)) return 0;
  CVSTStateData kept;
  kept.DeSerializeFrom(stored);
  CMemDataObject written;
  Check(kept.SerializeTo(written), "a kept state writes");
  CVSTStateData again;
  again.DeSerializeFrom(written);
  Check(ByteForm(again.GetData()) == ByteForm(kept.GetData()), "a kept state reads back the same");
  return 0;
}
