// Stores the framework's growable arrays (TDynamicVector, Array) as lists with
// the keys of the standard container serializers: item name + "Count", then
// item name + index.
//
// TVector needs GetCount() and operator[]; TDynamicVectorDeSerializer also
// SetCount(int) keeping the existing elements. The adapters refer to their
// array without owning it. One thread at a time; not real-time safe.
#pragma once

#include <Omber/Core/CharString.h>
#include <Omber/Serialization/SerializerItems.h>

#include <type_traits>

namespace Omber::Serialization {

template <class TVector>
class TVectorSerializer : public virtual ISerialize {
 public:
  TVectorSerializer(TVector const& vector, char const* itemName) : vector_(vector), itemName_(itemName) {}

  bool SerializeTo(IWriteDataStream& stream) const override {
    int const count = vector_.GetCount();
    bool result = stream.WriteAttribute(Detail::CountKey(itemName_).c_str(), count);
    for (int i = 0; i < count; ++i)
      result = Detail::WriteItem(stream, Detail::ItemKey(itemName_, i).c_str(), vector_[i]) && result;
    return result;
  }

 private:
  TVector const& vector_;
  Core::CCharString itemName_;
};

// Reads element i for every index of the array's current size; it neither
// reads the count nor resizes. True when every element was read, else the
// stream's IsIncremental.
template <class TVector>
class TVectorDeSerializer : public virtual IDeSerialize {
 public:
  TVectorDeSerializer(TVector& vector, char const* itemName) : vector_(vector), itemName_(itemName) {}

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    bool result = true;
    int const count = vector_.GetCount();
    for (int i = 0; i < count; ++i)
      result = Detail::ReadItem(stream, Detail::ItemKey(itemName_, i).c_str(), vector_[i]) && result;
    return result || stream.IsIncremental();
  }

 protected:
  TVector& vector_;
  Core::CCharString itemName_;
};

// Reads the count first and resizes the array to it (an incremental stream
// without the count keeps the size), then the elements. The result is (count
// was read) AND (elements read), so an incremental stream without the count
// gives false even when every element present was read. An array grows only
// when the stream, full or incremental, holds every new element: a damaged
// count fails before anything is allocated for it.
template <class TVector>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<TVector> {
 public:
  using TVectorDeSerializer<TVector>::TVectorDeSerializer;

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    int count = 0;
    bool const counted = stream.ReadAttribute(Detail::CountKey(this->itemName_).c_str(), count);
    if (counted) {
      if (count < 0) return false;
      for (int i = this->vector_.GetCount(); i < count; ++i) {
        std::remove_cvref_t<decltype(this->vector_[0])> item{};
        bool held = false;
        Detail::ReadNewItem(stream, Detail::ItemKey(this->itemName_, i).c_str(), item, held);
        Detail::ReleaseItem(item);
        if (!held) return false;
      }
      this->vector_.SetCount(count);
    } else if (!stream.IsIncremental()) {
      return false;
    }
    bool const read = TVectorDeSerializer<TVector>::DeSerializeFrom(stream);
    return counted && read;
  }
};

}  // namespace Omber::Serialization
