#include <Omber/Serialization/TypeDeSerializerTester.h>

namespace Omber::Serialization {

bool CTypeDeSerializerTester::DeSerializeFrom(IReadDataStream const& stream) {
  m_incremental = stream.IsIncremental();
  m_ran = true;
  if (!m_incremental) return true;
  bool isNull = false;
  m_hasIsNull = stream.ReadAttribute("isNull", isNull);
  if (m_hasIsNull) m_isNull = isNull;
  char* type = nullptr;
  m_hasType = stream.ReadAttribute("type", type);
  delete[] type;
  return true;
}

}  // namespace Omber::Serialization
