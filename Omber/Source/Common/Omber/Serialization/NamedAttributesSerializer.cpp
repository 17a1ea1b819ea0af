#include <Omber/Serialization/NamedAttributesSerializer.h>

#include <Omber/Serialization/SerializableNamedValue.h>
#include <Omber/Serialization/StdContainerSerializer.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Omber::Serialization {

namespace {

using NamedValue = TSerializableNamedValue<char*>;
using NamedValues = std::vector<NamedValue>;

// The pairs of a set sorted by name (bytewise, a null name as the empty one).
NamedValues SortedPairs(Containers::IConstNamedAttributes const& attributes) {
  NamedValues pairs;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(attributes.BuildNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> values(attributes.BuildValuesIterator());
  if (!names || !values) return pairs;
  names->First();
  values->First();
  for (; !names->IsNull() && !values->IsNull(); names->Next(), values->Next())
    pairs.emplace_back(names->Item(), values->Item());
  std::stable_sort(pairs.begin(), pairs.end(), [](NamedValue const& a, NamedValue const& b) {
    return std::strcmp(a.GetName(), b.GetName()) < 0;
  });
  return pairs;
}

}  // namespace

bool CNamedAttributesSerializer::SerializeTo(IWriteDataStream& stream) const {
  NamedValues const pairs = SortedPairs(attributes_);
  TStdContainerSerializer<NamedValues> serializer(&pairs, "item");
  return stream.WriteAttribute("namedValues", serializer);
}

bool CNamedAttributesDeSerializer::DeSerializeFrom(IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  NamedValues pairs;
  if (incremental) pairs = SortedPairs(attributes_);
  TStdContainerDeSerializer<NamedValue, NamedValues> reader(pairs, "item");
  bool const read = stream.ReadAttribute("namedValues", reader);
  attributes_.Empty();
  if (!read && !incremental) return false;
  for (NamedValue const& pair : pairs) attributes_.SetAttribute(pair.GetName(), pair.GetValue());
  return read || incremental;
}

bool CSerializableNamedAttributes::SerializeTo(IWriteDataStream& stream) const {
  return CNamedAttributesSerializer(*this).SerializeTo(stream);
}

bool CSerializableNamedAttributes::DeSerializeFrom(IReadDataStream const& stream) {
  return CNamedAttributesDeSerializer(*this).DeSerializeFrom(stream);
}

}  // namespace Omber::Serialization
