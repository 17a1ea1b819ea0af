/*
 * Stores and reads a property value that ties control positions to plug-in parameters. Writing
 * passes the entries to CMapWriter, which nests each under its position's name; reading lets
 * CMapReader fill a copy, which replaces the table unless the count was refused. What a stream
 * leaves out keeps its present value, and that counts as success only when the stream is
 * incremental.
 */
#include <Omber/Audio/PluginHost/ParamsMappingTable.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <string>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::PluginHost::CParamsMappingTable, "CParamsMappingTable",
                       "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}");
OMBER_REGISTER_FACTORY(Omber::Audio::PluginHost::CParamsMappingTable,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::Audio::PluginHost {

namespace {

using TypeInfo = Runtime::TTypeInfo<CParamsMappingTable>;
using Entries = std::vector<CParamsMappingTable::PluginParamIndex>;

std::string EntryName(std::size_t index) {
  return "m" + std::to_string(index);
}

// The "map" object: "mCount" and one nested object per entry.
class CMapWriter : public virtual Serialization::ISerialize {
 public:
  explicit CMapWriter(const Entries& entries) : entries_(entries) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteAttribute("mCount", static_cast<int>(entries_.size()));
    // The write stands before "&& ok", so one failed entry does not stop the later ones from being
    // written.
    for (std::size_t i = 0; i < entries_.size(); ++i)
      ok = stream.WriteAttribute(EntryName(i).c_str(), entries_[i]) && ok;
    return ok;
  }

 private:
  const Entries& entries_;
};

// Reads into a copy, so that a refused count leaves the table unchanged.
class CMapReader : public virtual Serialization::IDeSerialize {
 public:
  explicit CMapReader(Entries& entries) : entries_(entries) {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    int count = 0;
    const bool countRead = stream.ReadAttribute("mCount", count);
    if (countRead) {
      // Checked before the resize, so that a stored number cannot decide the allocation: 4096 is
      // taken, while 4097 or -1 is refused.
      if (count < 0 || count > CParamsMappingTable::kMaxEntries) {
        refused = true;
        return false;
      }
      // With 2 entries and a count of 3, the first two keep their values until read and the third
      // starts as -1, -1; a count of 1 drops the second.
      entries_.resize(static_cast<std::size_t>(count));
    }
    bool elements = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Read into a copy, so an entry whose read fails after one index keeps both of its former
      // values.
      CParamsMappingTable::PluginParamIndex entry = entries_[i];
      if (stream.ReadAttribute(EntryName(i).c_str(), entry)) {
        entries_[i] = entry;
        continue;
      }
      if (!stream.IsIncremental()) elements = false;
    }
    return countRead && elements;
  }

  // Tells a refused count from a map that is merely absent or incomplete, which the result of
  // ReadAttribute alone does not.
  bool refused = false;

 private:
  Entries& entries_;
};

}  // namespace

bool CParamsMappingTable::PluginParamIndex::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteAttribute("pluginPropIndex", pluginPropIndex);
  return stream.WriteAttribute("paramIndex", paramIndex) && ok;
}

bool CParamsMappingTable::PluginParamIndex::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool pluginRead = stream.ReadAttribute("pluginPropIndex", pluginPropIndex);
  // Both reads run before their results are combined, so a missing first index does not skip the
  // second.
  const bool paramRead = stream.ReadAttribute("paramIndex", paramIndex);
  return (pluginRead && paramRead) || stream.IsIncremental();
}

CParamsMappingTable::CParamsMappingTable(int count)
    : entries_(static_cast<std::size_t>(count > 0 ? count : 0)) {}

void* CParamsMappingTable::CastTo(const char* id) {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id) ? this : nullptr;
}

const void* CParamsMappingTable::CastTo(const char* id) const {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id) ? this : nullptr;
}

bool CParamsMappingTable::Equals(const IDynamicPropertyValue& other) const {
  // The static_cast is valid because CastTo returns a CParamsMappingTable pointer for this id and
  // null for others.
  const auto* table = static_cast<const CParamsMappingTable*>(other.CastTo(TypeInfo::id));
  return table != nullptr && table->entries_ == entries_;
}

const char* CParamsMappingTable::GetType() const {
  return TypeInfo::id;
}

bool CParamsMappingTable::SerializeTo(Serialization::IWriteDataStream& stream) const {
  stream.WriteAttribute("map", CMapWriter(entries_));
  return true;
}

bool CParamsMappingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  Entries read = entries_;
  CMapReader reader(read);
  const bool mapRead = stream.ReadAttribute("map", reader);
  if (reader.refused) return false;
  // Reached even when entries were missing from a full stream: those that were read are kept,
  // though the result is false.
  entries_ = std::move(read);
  return mapRead || stream.IsIncremental();
}

}  // namespace Omber::Audio::PluginHost
