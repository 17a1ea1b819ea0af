/*
 * Out-of-line members of the test objects: each shape answers GetType with its registered type id,
 * and CSettings writes and reads its five values under the same names. The macros at the end give
 * the interface and both shapes their ids and register the two shapes under ITestShape.
 */
#include "TestObjects.h"

#include <Omber/Runtime/ObjectFactory.h>

namespace Omber::Serialization::Testing {

char const* CCircle::GetType() const {
  return Runtime::TTypeInfo<CCircle>::id;
}
char const* CSquare::GetType() const {
  return Runtime::TTypeInfo<CSquare>::id;
}

bool CSettings::SerializeTo(IWriteDataStream& stream) const {
  bool result = stream.WriteAttribute("gain", gain);
  // The call stands left of &&, so a value is written even after an earlier one failed.
  result = stream.WriteAttribute("enabled", enabled) && result;
  result = stream.WriteAttribute("title", title.c_str()) && result;
  result = stream.WriteAttribute("blob", blob.data(), blob.size()) && result;
  return stream.WriteAttribute("curve", curve) && result;
}

bool CSettings::DeSerializeFrom(IReadDataStream const& stream) {
  ++reads;
  lastReadIncremental = stream.IsIncremental();
  bool result = stream.ReadAttribute("gain", gain);
  result = stream.ReadAttribute("enabled", enabled) && result;
  char* text = nullptr;
  // The stream hands over a new array; it is copied and freed here, and a null text becomes an
  // empty title.
  if (stream.ReadAttribute("title", text)) {
    title = text ? text : "";
    delete[] text;
  } else {
    result = false;
  }
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  if (stream.ReadAttribute("blob", bytes, size)) {
    blob.assign(bytes, bytes + size);
    delete[] bytes;
  } else {
    result = false;
  }
  result = stream.ReadAttribute("curve", curve) && result;
  // With gain alone in an incremental stream the other reads fail, yet the result is true.
  return result || stream.IsIncremental();
}

}  // namespace Omber::Serialization::Testing

using Omber::Serialization::Testing::CCircle;
using Omber::Serialization::Testing::CSquare;
using Omber::Serialization::Testing::ITestShape;

OMBER_DEFINE_TYPE_INFO(ITestShape, "Testing::ITestShape", "{6C1B3E2A-5D4F-4A8B-9C7E-0F1A2B3C4D5E}");
OMBER_DEFINE_TYPE_INFO(CCircle, "Testing::CCircle", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
OMBER_DEFINE_TYPE_INFO(CSquare, "Testing::CSquare", "{F9E8D7C6-B5A4-4392-8170-6F5E4D3C2B1A}");
OMBER_REGISTER_FACTORY(CCircle, ITestShape);
OMBER_REGISTER_FACTORY(CSquare, ITestShape);
