#include <Omber/Serialization/StoredDepth.h>
#include <Omber/Serialization/ValueWriteDataStream.h>

#include <algorithm>

namespace Omber::Serialization {

namespace {

// Takes every write and keeps nothing; a nested object is written into a
// stream one level deeper, which records the deepest level reached.
class CDepthMeasureStream : public TValueWriteDataStream<CDepthMeasureStream> {
 public:
  CDepthMeasureStream(int level, int limit, int& deepest, Containers::IConstNamedAttributes const* metadata)
      : level_(level), limit_(limit), deepest_(deepest), metadata_(metadata) {
    deepest_ = std::max(deepest_, level_);
  }

  using TValueWriteDataStream::WriteAttribute;
  bool WriteAttribute(char const*, unsigned char const*, unsigned long) override { return true; }
  bool WriteAttribute(char const*, ISerialize const& object) override {
    // Past the limit the answer is known: the object is not walked further.
    if (level_ > limit_) return false;
    CDepthMeasureStream nested(level_ + 1, limit_, deepest_, metadata_);
    return object.SerializeTo(nested);
  }
  Containers::IConstNamedAttributes const* GetWriteMetadata() const override { return metadata_; }

 private:
  friend class TValueWriteDataStream<CDepthMeasureStream>;
  template <class T>
  bool WriteValue(char const*, T const&) {
    return true;
  }

  int level_;
  int limit_;
  int& deepest_;
  Containers::IConstNamedAttributes const* metadata_;
};

}  // namespace

int MeasureStoredDepth(ISerialize const& object, int limit,
                       Containers::IConstNamedAttributes const* metadata) {
  int deepest = 0;
  CDepthMeasureStream top(1, limit, deepest, metadata);
  object.SerializeTo(top);
  return std::min(deepest, limit + 1);
}

}  // namespace Omber::Serialization
