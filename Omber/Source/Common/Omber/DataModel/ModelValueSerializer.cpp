#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/ModelValueSerializer.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/Serialization/StoredDepth.h>

namespace Omber::DataModel {

bool ModelValueDetail::IsTooDeepToStore(const Serialization::ISerialize& value, const char* name) {
  const int depth = Serialization::MeasureStoredDepth(value, Serialization::kMaxStoredValueDepth);
  if (depth <= Serialization::kMaxStoredValueDepth) return false;
  CoreUtilities::LogDiagnostic(
      Core::IMessageLog::kError,
      "%s: its value is not stored: it nests more than %d levels deep, deeper than a "
      "state or preset reads back (the formula has too many nested operators)",
      name != nullptr && *name != 0 ? name : "a curve or surface", Serialization::kMaxStoredValueDepth);
  return true;
}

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
