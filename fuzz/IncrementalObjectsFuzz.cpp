// Incremental objects: an input holds two byte forms, a base object and a
// change. The change, as an incremental stream, is read into a copy of the
// base; then the undo history's difference between the base and the result
// must turn another copy of the base into the same result.
//
// Input: the base's length (2 bytes, little-endian), the base's byte form,
// the change's byte form.

#include "FuzzSupport.h"

#include <Omber/Serialization/IncrementalMemDataObject.h>

#include <algorithm>

using Omber::Serialization::CIncrementalMemDataObject;
using Omber::Serialization::CMemDataObject;
using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 2) return 0;
  size_t const baseLength = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - 2);
  CMemDataObject stored, change;
  if (!ReadByteForm(data + 2, baseLength, stored)) return 0;
  if (!ReadByteForm(data + 2 + baseLength, size - 2 - baseLength, change)) return 0;
  // A copy keeps only the values that hold a value (no None values); every
  // object below starts from one.
  CMemDataObject const base(stored);

  // The change's values as an incremental stream.
  CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  if (!change.WriteContentTo(incremental)) return 0;
  CMemDataObject result(base);
  if (!result.DeSerializeFrom(incremental)) {
    Check(SameContent(result, base), "a change that does not read leaves the object as it was");
    return 0;
  }

  CIncrementalMemDataObject before(nullptr, false, nullptr);
  Check(base.SerializeTo(before), "the base writes into a snapshot");
  CIncrementalMemDataObject after(&before, false, nullptr);
  Check(result.SerializeTo(after), "the result writes into the next snapshot");
  CIncrementalMemDataObject difference(nullptr, false, nullptr);
  Check(CIncrementalMemDataObject::ComputeIncrementalDiff(before, after, difference),
        "neighbouring snapshots have a difference");
  CMemDataObject redone(base);
  Check(redone.DeSerializeFrom(difference), "the difference reads into the base");
  Check(SameContent(redone, result), "the difference turns the base into the result");

  CIncrementalMemDataObject undo(nullptr, false, nullptr);
  Check(CIncrementalMemDataObject::ComputeIncrementalDiff(after, before, undo), "the difference back exists");
  Check(redone.DeSerializeFrom(undo), "the difference back reads");
  Check(SameContent(redone, base), "the difference back restores the base");
  return 0;
}
