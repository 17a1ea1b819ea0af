#pragma once
// A nested object whose attributes a function writes: the pieces of a stored
// form built by hand in a test (lists, records, damaged or oversized parts).
#include <Omber/Serialization/DataStream.h>

#include <functional>
#include <utility>

namespace Omber::Serialization::Testing {

class CWrittenBy : public virtual ISerialize {
 public:
  explicit CWrittenBy(std::function<void(IWriteDataStream&)> write) : write_(std::move(write)) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    write_(stream);
    return true;
  }

 private:
  std::function<void(IWriteDataStream&)> write_;
};

}  // namespace Omber::Serialization::Testing
