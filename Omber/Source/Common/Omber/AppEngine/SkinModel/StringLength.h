#pragma once
// The length in bytes of a string object's current value (0 for a null value), read through a
// value wrapper as a string's ".length" sub-object. Holds the string without owning it.
//
// Thread safety: the string's thread.

#include <Omber/DataModel/DataModelTypeInfo.h>

namespace Omber::AppEngine {

class CStringLength {
 public:
  explicit CStringLength(DataModel::IConstCaptureString& string) : string_(string) {}
  int GetLength() const;

 private:
  DataModel::IConstCaptureString& string_;
};

}  // namespace Omber::AppEngine
