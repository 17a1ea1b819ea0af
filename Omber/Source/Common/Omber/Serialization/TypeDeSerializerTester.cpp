/*
 * Probes the typed object's fields on incremental streams only, because a full stream already
 * makes ShouldRebuild() true.
 */
#include <Omber/Serialization/TypeDeSerializerTester.h>

namespace Omber::Serialization {

bool CTypeDeSerializerTester::DeSerializeFrom(IReadDataStream const& stream) {
  incremental_ = stream.IsIncremental();
  ran_ = true;
  if (!incremental_) return true;
  bool isNull = false;
  hasIsNull_ = stream.ReadAttribute("isNull", isNull);
  if (hasIsNull_) isNull_ = isNull;
  char* type = nullptr;
  hasType_ = stream.ReadAttribute("type", type);
  // Only the presence of "type" is kept; the text read is owned here.
  delete[] type;
  return true;
}

}  // namespace Omber::Serialization
