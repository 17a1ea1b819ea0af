// The in-memory object's byte form ("OmMm"): what reads must write a form
// that reads back to the same content, and the same content must travel
// through the object's stream form.

#include "FuzzSupport.h"

using Omber::Serialization::CMemDataObject;
using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CMemDataObject object;
  if (!ReadByteForm(data, size, object)) return 0;

  Bytes const written = ByteForm(object);
  CMemDataObject again;
  Check(ReadByteForm(written.data(), written.size(), again), "a written byte form reads back");
  Check(SameContent(object, again), "a byte form reads back to the same content");
  Check(ByteForm(again).size() == written.size(), "a byte form written again has the same size");

  // A fixed-size value of another size (a Bool of 5 bytes) reads from a byte
  // form but has no stream form.
  CMemDataObject streamForm;
  if (object.SerializeTo(streamForm)) {
    CMemDataObject fromStream;
    Check(fromStream.DeSerializeFrom(streamForm), "a written stream form reads back");
    Check(SameContent(object, fromStream), "a stream form reads back to the same content");
  }

  // Values without a value of their kind (a lone type byte) do not copy.
  CMemDataObject copy;
  if (object.WriteContentTo(copy)) Check(SameContent(object, copy), "a copied content is the same");
  return 0;
}
