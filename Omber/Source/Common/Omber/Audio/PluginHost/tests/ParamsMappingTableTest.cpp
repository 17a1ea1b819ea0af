// The parameter mapping table: its stored form, comparison, and reads of
// partial, missing and oversized stored tables.

#include <Omber/Audio/PluginHost/ParamsMappingTable.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/tests/support/WrittenBy.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Omber::Audio::PluginHost {
namespace {

using Entry = CParamsMappingTable::PluginParamIndex;
using Serialization::CMemDataObject;

// A store that calls itself incremental, for which an absent attribute means "unchanged" and not
// "incomplete".
class CIncrementalData : public CMemDataObject {
 public:
  bool IsIncremental() const override { return true; }
};

// The first number of each pair is stored as pluginPropIndex and the second as paramIndex; {-1,
// -1} is an empty entry that still holds its position.
CParamsMappingTable Table(std::initializer_list<Entry> entries) {
  CParamsMappingTable table;
  table.GetEntries().assign(entries);
  return table;
}

int Int(const Serialization::IReadDataStream& stream, const char* name) {
  // Starts at -100, which no table here stores, so an attribute that was not read cannot pass for
  // -1, a genuine stored value.
  int value = -100;
  stream.ReadAttribute(name, value);
  return value;
}

// Reads back a nested object's int attributes through a reader.
class CEntryProbe : public virtual Serialization::IDeSerialize {
 public:
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    plugin = Int(stream, "pluginPropIndex");
    param = Int(stream, "paramIndex");
    return true;
  }
  int plugin = -100, param = -100;
};

// Reads the stored form by its literal names (mCount, then m0, m1 and so on) without the table's
// own reader, so a renamed attribute shows up even if the table could still read what it wrote.
class CMapProbe : public virtual Serialization::IDeSerialize {
 public:
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    count = Int(stream, "mCount");
    for (int i = 0; i < count; ++i) {
      CEntryProbe entry;
      // An entry that cannot be read is skipped, leaving fewer entries than count; that is why the
      // test checks both numbers.
      if (stream.ReadAttribute(("m" + std::to_string(i)).c_str(), entry)) entries.push_back(entry);
    }
    return true;
  }
  int count = -100;
  std::vector<CEntryProbe> entries;
};

TEST(ParamsMappingTable, WritesItsEntriesUnderMapAndReadsThemBack) {
  CMemDataObject stored;
  ASSERT_TRUE(Table({{0, 5}, {-1, -1}}).SerializeTo(stored));
  CMapProbe map;
  ASSERT_TRUE(stored.ReadAttribute("map", map));
  EXPECT_EQ(map.count, 2);
  ASSERT_EQ(map.entries.size(), 2u);
  EXPECT_EQ(map.entries[0].plugin, 0);
  EXPECT_EQ(map.entries[0].param, 5);
  EXPECT_EQ(map.entries[1].plugin, -1);
  EXPECT_EQ(map.entries[1].param, -1);

  CParamsMappingTable read;
  EXPECT_TRUE(read.DeSerializeFrom(stored));
  EXPECT_TRUE(read.Equals(Table({{0, 5}, {-1, -1}})));

  // An empty table still writes its map: were it left out, this complete store would make the read
  // return false and keep {1, 1}, as the "no map" case below shows.
  CMemDataObject empty;
  CParamsMappingTable().SerializeTo(empty);
  CParamsMappingTable emptied = Table({{1, 1}});
  EXPECT_TRUE(emptied.DeSerializeFrom(empty));
  EXPECT_TRUE(emptied.GetEntries().empty());
}

TEST(ParamsMappingTable, ComparesEntriesByPosition) {
  const CParamsMappingTable base = Table({{0, 5}});
  EXPECT_TRUE(base.Equals(Table({{0, 5}})));
  EXPECT_FALSE(base.Equals(Table({{5, 0}})));
  EXPECT_FALSE(base.Equals(Table({{0, 5}, {-1, -1}}))) << "lengths differ";
  // Clone hands over a new object that the caller must delete.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(base.Clone());
  EXPECT_TRUE(base.Equals(*clone));
  // A property value of another type compares unequal.
  EXPECT_FALSE(base.Equals(DataModel::Objects::CEmptyDynamicPropertyValue()));
  // The parameter index decides: an entry with property 2 but parameter -1 counts as empty.
  EXPECT_TRUE(Entry(2, -1).IsEmpty());
  EXPECT_FALSE(Entry(2, 0).IsEmpty());
  EXPECT_EQ(base.CastTo(nullptr), nullptr);
  // The factory builds the table only as an interface it offers; asked for the concrete class as
  // the second type, it gives null.
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(Runtime::TTypeInfo<CParamsMappingTable>::id,
                                                Runtime::TTypeInfo<CParamsMappingTable>::id),
            nullptr);
  // The cast and the second type id must name the same interface, since static_cast checks nothing
  // at run time. The caller owns the result.
  auto* built = static_cast<DataModel::Objects::IDynamicPropertyValue*>(
      Runtime::Utils::BuildObjectWithType(Runtime::TTypeInfo<CParamsMappingTable>::id,
                                          Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::id));
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(built->Equals(CParamsMappingTable()));
  delete built;
}

TEST(ParamsMappingTable, PartialMissingAndOversizedStoredTables) {
  auto map = [](int count, bool withFirst) {
    // Captures by value because the writer runs after this lambda has returned, when references to
    // count and withFirst would dangle. The count written is independent of the entries written,
    // which lets a table claim more than it holds.
    return Serialization::Testing::CWrittenBy([=](Serialization::IWriteDataStream& stream) {
      stream.WriteAttribute("mCount", count);
      if (withFirst)
        stream.WriteAttribute("m0",
                              Serialization::Testing::CWrittenBy([](Serialization::IWriteDataStream& entry) {
                                entry.WriteAttribute("pluginPropIndex", 1);
                                entry.WriteAttribute("paramIndex", 7);
                              }));
    });
  };
  {
    SCOPED_TRACE("a count of 3 with only m0");
    CMemDataObject stored;
    stored.WriteAttribute("map", map(3, true));
    CParamsMappingTable table;
    // False does not mean untouched here: the table takes the stored length of 3, reads m0 into
    // the first position and fills the other two with empty entries.
    EXPECT_FALSE(table.DeSerializeFrom(stored));
    EXPECT_TRUE(table.Equals(Table({{1, 7}, {-1, -1}, {-1, -1}})));
  }
  {
    SCOPED_TRACE("no map");
    CMemDataObject complete;
    CIncrementalData incremental;
    CParamsMappingTable table = Table({{0, 1}});
    // Without a map a complete store is a failed read and an incremental one a successful read;
    // both leave the entries as they were.
    EXPECT_FALSE(table.DeSerializeFrom(complete));
    EXPECT_TRUE(table.DeSerializeFrom(incremental));
    EXPECT_TRUE(table.Equals(Table({{0, 1}})));
  }
  // One past the limit, a negative count and the largest int. Each is refused before the table
  // changes, although m0 is readable, in contrast to the short table above.
  for (int count : {CParamsMappingTable::kMaxEntries + 1, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    CMemDataObject stored;
    stored.WriteAttribute("map", map(count, true));
    CParamsMappingTable table = Table({{0, 1}});
    EXPECT_FALSE(table.DeSerializeFrom(stored));
    EXPECT_TRUE(table.Equals(Table({{0, 1}}))) << "the table is unchanged";
  }
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
