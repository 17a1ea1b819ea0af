// The stored state of a VST 2 plug-in kept without the plug-in: whatever a
// stored state holds, what is kept writes out and reads back the same, and
// every parameter value it holds ("p<index>", a real) is written back
// unchanged, whatever indexes are missing before it.
//
// Input: the byte form of an in-memory object holding a stored state.

#include "FuzzSupport.h"

#include <Omber/Audio/VSTHost/VSTStateData.h>

#include <cstdio>
#include <cstring>
#include <string>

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
  for (char const* name : stored.GetSortedNames()) {
    int index = -1;
    char rest = 0;
    double value = 0, back = 0;
    if (std::sscanf(name, "p%d%c", &index, &rest) != 1 || index < 0 || index >= CVSTStateData::kMaxParams ||
        std::to_string(index) != name + 1 || !stored.ReadAttribute(name, value))
      continue;
    Check(written.ReadAttribute(name, back) &&
              (std::memcmp(&back, &value, sizeof value) == 0 || (value != value && back != back)),
          "every stored parameter value is written back");
  }
  CVSTStateData again;
  again.DeSerializeFrom(written);
  Check(ByteForm(again.GetData()) == ByteForm(kept.GetData()), "a kept state reads back the same");
  return 0;
}
