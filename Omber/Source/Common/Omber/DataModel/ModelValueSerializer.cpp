#include <Omber/DataModel/ModelValueSerializer.h>
#include <Omber/Serialization/EmptyDataObject.h>

namespace Omber::DataModel {

bool CObjectsGroupContentValueSerializer::SerializeValueTo(Serialization::IWriteDataHolder& holder) const {
  CObjectsGroupContentSerializer content(*group_, policy_);
  return holder.SetValue(static_cast<const Serialization::ISerialize&>(content));
}

bool CObjectsGroupContentValueDeSerializer::DeSerializeValueFrom(
    const Serialization::IReadDataHolder& holder) {
  CObjectsGroupContentDeSerializer content(*writable_, policy_);
  const bool read = holder.GetValue(static_cast<Serialization::IDeSerialize&>(content));
  if (content.WasCalled()) return read;
  // The group's attribute is absent: let the members apply their own rules for missing values,
  // and report what they report (true in an incremental stream, where nothing is missing).
  Serialization::CEmptyDataObject empty(holder.IsIncremental(), holder.GetReadMetadata());
  return content.DeSerializeFrom(empty);
}

}  // namespace Omber::DataModel
