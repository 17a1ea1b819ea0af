/*
 * Checks the routing table in two stages: first the edits in memory, then its stored XML form.
 * Connections are written as C(source type, source index, destination type, destination index,
 * channel), and List copies the table into a vector, so the assertions cover order as well as
 * content. For the stored form, Stored prints a table as the typed attribute "value" and Load
 * reads it back, either into a given table or into one rebuilt from its type id. Damaged input is
 * made by editing that printed text with Replaced, so those tests depend on the exact values in
 * Example.
 */
#include <Omber/Audio/MIDI/MIDIRoutingTable.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Omber::Audio::MIDI::CMIDIRoutingTable;
using C = CMIDIRoutingTable::MIDIConnection;

namespace {
std::vector<C> List(const CMIDIRoutingTable& table) {
  return std::vector<C>(table.GetConnections().begin(), table.GetConnections().end());
}
}  // namespace

TEST(MIDIRoutingTable, AddRefusesWildcardsAndDuplicates) {
  CMIDIRoutingTable table;
  // A -1 is a wildcard only in patterns for Matches; a stored connection needs real indices, and
  // its channel may not be negative either.
  EXPECT_FALSE(table.AddConnection(C(-1, 0, 1, 3, 0)));
  EXPECT_FALSE(table.AddConnection(C(0, 0, 1, 3, -2)));
  EXPECT_TRUE(table.AddConnection(C(0, 0, 1, 3, 5)));
  EXPECT_FALSE(table.AddConnection(C(0, 0, 1, 3, 5)));
}

TEST(MIDIRoutingTable, AllChannelsAndSingleChannelsExcludeEachOther) {
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 0, 1, 3, 5));
  table.AddConnection(C(0, 0, 1, 3, 0));
  // The all-channels connection replaces channel 5 of the same endpoints. Below, adding channel 7
  // replaces the all-channels one in turn, while channel 2 then joins 7, as single channels can
  // coexist.
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 0, 1, 3, 0)}));
  table.AddConnection(C(0, 0, 1, 3, 7));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 0, 1, 3, 7)}));
  table.AddConnection(C(0, 0, 1, 3, 2));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 0, 1, 3, 2), C(0, 0, 1, 3, 7)}));
  table.AddConnection(C(1, 0, 0, 2, 0));
  table.AddConnection(C(0, 5, 1, 0, 0));
  // Order follows the fields from source type onwards, not insertion: C(0, 5, ...) was added last
  // but lands before C(1, 0, ...).
  EXPECT_EQ(List(table).front(), C(0, 0, 1, 3, 2));
  EXPECT_EQ(List(table)[2], C(0, 5, 1, 0, 0));
  EXPECT_EQ(List(table).back(), C(1, 0, 0, 2, 0));
}

TEST(MIDIRoutingTable, RemoveByPattern) {
  CMIDIRoutingTable table;
  // Nothing matched, so nothing was removed and the result is false.
  EXPECT_FALSE(table.RemoveConnection(C(0, -1, -1, -1, 0)));
  table.AddConnection(C(0, 1, 1, 3, 5));
  table.AddConnection(C(0, 1, 1, 3, 6));
  table.AddConnection(C(1, 2, 1, 3, 5));
  // Takes channel 5 into destination 1/3 from any source, which is two connections; the one on
  // channel 6 stays.
  EXPECT_TRUE(table.RemoveConnection(C(-1, -1, 1, 3, 5)));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 1, 1, 3, 6)}));
  // Channel 0 in a pattern matches every channel, so it also removes the connection on channel 6.
  EXPECT_TRUE(table.RemoveConnection(C(0, -1, -1, -1, 0)));
  EXPECT_TRUE(table.GetConnections().empty());
}

TEST(MIDIRoutingTable, MoveObjects) {
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 1, 1, 0, 0));
  table.AddConnection(C(1, 0, 0, 1, 5));
  table.AddConnection(C(0, 2, 1, 1, 0));
  CMIDIRoutingTable byType(table), anyType(table), removed(table);
  // Moving an object to its own index changes nothing and reports false.
  EXPECT_FALSE(byType.MoveMIDIObject(1, 1, 0));
  EXPECT_TRUE(byType.MoveMIDIObject(1, 4, 0));
  // Type 0, index 1 is renumbered both as a source and as a destination. C(0, 2, 1, 1, 0) keeps
  // its destination, because that index 1 belongs to type 1.
  EXPECT_EQ(List(byType), (std::vector<C>{C(0, 2, 1, 1, 0), C(0, 4, 1, 0, 0), C(1, 0, 0, 4, 5)}));
  EXPECT_TRUE(anyType.MoveMIDIObject(1, 4, -1));
  // With type -1 the destination of type 1 is renumbered too, from 1 to 4.
  EXPECT_EQ(List(anyType)[0], C(0, 2, 1, 4, 0));
  EXPECT_TRUE(removed.MoveMIDIObject(1, -1, 0));
  // Connections with the removed object at either end go, so two of the three disappear.
  EXPECT_EQ(List(removed), (std::vector<C>{C(0, 2, 1, 1, 0)}));
  EXPECT_FALSE(removed.MoveMIDIObject(7, 8, 0));
  CMIDIRoutingTable wildcard(table);
  // -1 names no object, so it is refused as an old index instead of acting as a wildcard.
  EXPECT_FALSE(wildcard.MoveMIDIObject(-1, 4, 0));
  EXPECT_FALSE(wildcard.MoveMIDIObject(-1, -2, -1));
  EXPECT_TRUE(wildcard.Equals(table));

  CMIDIRoutingTable self;
  self.AddConnection(C(0, 1, 0, 1, 0));
  self.MoveMIDIObject(1, 2, 0);
  // A connection from an object to itself has both ends renumbered in one move.
  EXPECT_EQ(List(self), (std::vector<C>{C(0, 2, 0, 2, 0)}));
}

TEST(MIDIRoutingTable, EqualityCloneAndFactory) {
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 1, 1, 0, 0));
  std::unique_ptr<Omber::DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
  EXPECT_TRUE(table.Equals(*clone));
  CMIDIRoutingTable bigger(table);
  bigger.AddConnection(C(0, 2, 1, 0, 0));
  EXPECT_FALSE(table.Equals(bigger));
  Omber::DataModel::Objects::CEmptyDynamicPropertyValue empty;
  // A value of another type is unequal, even though both are property values.
  EXPECT_FALSE(table.Equals(empty));

  // The object is requested under this interface's id because the result is cast straight to that
  // interface; an id the object does not know gives null, as the last check shows.
  const char* interfaceId = Omber::Runtime::TTypeInfo<Omber::DataModel::Objects::IDynamicPropertyValue>::id;
  std::unique_ptr<Omber::DataModel::Objects::IDynamicPropertyValue> built(
      static_cast<Omber::DataModel::Objects::IDynamicPropertyValue*>(
          Omber::Runtime::Utils::BuildObjectWithType("{8AEA2701-2745-4DF5-A676-A38410DC2723}", interfaceId)));
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetType(), "{8AEA2701-2745-4DF5-A676-A38410DC2723}");
  EXPECT_EQ(Omber::Runtime::Utils::BuildObjectWithType("{8AEA2701-2745-4DF5-A676-A38410DC2723}", "{wrong}"),
            nullptr);
}

#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <string>

namespace {
using Omber::DataModel::Objects::IDynamicPropertyValue;
using Omber::Serialization::CXmlBaseDataObject;
using Omber::Serialization::CXmlDataObject;

std::string Text(const CXmlDataObject& object) {
  char* text = nullptr;
  object.SaveToString(text);
  // Takes ownership of the array that SaveToString hands out; the returned string is copied before
  // the array is freed.
  std::unique_ptr<char[]> owned(text);
  return text != nullptr ? text : "";
}

// The table stored as the typed value of a custom property, as printed text.
std::string Stored(const CMIDIRoutingTable& table, CXmlBaseDataObject::EStorageType layout) {
  // The object name, the attribute name and the layout have to agree with those in Load.
  CXmlDataObject object("State", layout);
  EXPECT_TRUE(object.WriteAttribute("value", Omber::Serialization::CTypeSerializer(&table)));
  return Text(object);
}

// Reads the typed value back into `target` (rebuilt from its type id when
// null); false when the text does not parse or the value does not read.
bool Load(const std::string& text, IDynamicPropertyValue*& target,
          CXmlBaseDataObject::EStorageType layout = CXmlBaseDataObject::kXmlAttributes) {
  CXmlDataObject object("State", layout);
  if (!object.LoadFromString(text.c_str())) return false;
  // The reader gets the address of the caller's pointer, so a null target is set to the rebuilt
  // object, which the caller then owns.
  Omber::Serialization::TRuntimeDeSerializer<IDynamicPropertyValue> reader(&target);
  return object.ReadAttribute("value", reader);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // Only the first occurrence is replaced. A pattern that is not found fails the test, since the
  // text would otherwise pass through undamaged and the case would check nothing.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Already in table order, so the stored connections appear as listed here. Channels 5 and 16 share
// their endpoints without either replacing the other. Changing these values breaks the text
// patterns used by the tests of damaged and disordered input.
CMIDIRoutingTable Example() {
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 1, 1, 0, 0));
  table.AddConnection(C(1, 0, 0, 1, 5));
  table.AddConnection(C(1, 0, 0, 1, 16));
  return table;
}
}  // namespace

TEST(MIDIRoutingTable, StoredFormRoundTrips) {
  const CMIDIRoutingTable empty, example = Example();
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    for (const CMIDIRoutingTable* table : {&empty, &example}) {
      IDynamicPropertyValue* rebuilt = nullptr;
      ASSERT_TRUE(Load(Stored(*table, layout), rebuilt, layout)) << layout;
      std::unique_ptr<IDynamicPropertyValue> owned(rebuilt);
      ASSERT_NE(rebuilt, nullptr);
      EXPECT_STREQ(rebuilt->GetType(), "{8AEA2701-2745-4DF5-A676-A38410DC2723}");
      EXPECT_TRUE(table->Equals(*rebuilt)) << layout;
    }
  }
  const std::string text = Stored(empty, CXmlBaseDataObject::kXmlAttributes);
  // An empty table still writes its count. This keeps it distinct from a text with no connections
  // element, which loading refuses.
  EXPECT_NE(text.find("<connections cCount=\"0\"/>"), std::string::npos) << text;

  // Into a table that holds more: the first connections are read in place,
  // the rest erased, and the result sorted.
  CMIDIRoutingTable bigger;
  for (int i = 4; i > 0; --i) bigger.AddConnection(C(2, i, 2, 0, 0));
  // Leaves source indices 2, 3, 4 and 9: four connections, one more than Example holds, so loading
  // also has to shrink the list.
  bigger.MoveMIDIObject(1, 9, 2);
  IDynamicPropertyValue* target = &bigger;
  ASSERT_TRUE(Load(Stored(example, CXmlBaseDataObject::kXmlAttributes), target));
  EXPECT_EQ(target, &bigger);
  EXPECT_TRUE(bigger.Equals(example));
}

// After a move the table keeps the invariants of AddConnection, and so equals
// its own saved and reloaded copy.
TEST(MIDIRoutingTable, MovesKeepTheTableSortedAndFreeOfOverlaps) {
  const struct {
    const char* what;
    std::vector<C> before;
    int oldIndex, newIndex;
    std::vector<C> after;
  } cases[] = {
      {"renumbered past another",
       {C(0, 1, 1, 0, 0), C(0, 5, 1, 0, 0)},
       1,
       9,
       {C(0, 5, 1, 0, 0), C(0, 9, 1, 0, 0)}},
      {"two become one", {C(0, 1, 1, 0, 0), C(0, 2, 1, 0, 0)}, 1, 2, {C(0, 2, 1, 0, 0)}},
      {"all channels absorb one channel", {C(0, 1, 1, 0, 0), C(0, 2, 1, 0, 3)}, 1, 2, {C(0, 2, 1, 0, 0)}},
      {"one channel meets all channels", {C(0, 1, 1, 0, 3), C(0, 2, 1, 0, 0)}, 1, 2, {C(0, 2, 1, 0, 0)}},
  };
  // Moving index 1 to 2 in the last two cases makes an all-channels and a single-channel
  // connection share their endpoints. The all-channels one survives whichever of them moved,
  // unlike in AddConnection, where the later one wins.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    CMIDIRoutingTable table;
    // The starting lists must be valid and in table order themselves, or the move would not be the
    // only thing tested.
    for (const C& c : test.before) ASSERT_TRUE(table.AddConnection(c));
    EXPECT_TRUE(table.MoveMIDIObject(test.oldIndex, test.newIndex, 0));
    EXPECT_EQ(List(table), test.after);
    IDynamicPropertyValue* reloaded = nullptr;
    // Loading sorts and drops duplicates, so a move that left disorder or overlaps would show up
    // as a difference here.
    ASSERT_TRUE(Load(Stored(table, CXmlBaseDataObject::kXmlAttributes), reloaded));
    std::unique_ptr<IDynamicPropertyValue> owned(reloaded);
    EXPECT_TRUE(table.Equals(*reloaded));
  }

  // A new index below -1 would store a negative field: refused.
  CMIDIRoutingTable table = Example();
  EXPECT_FALSE(table.MoveMIDIObject(1, -2, 0));
  EXPECT_TRUE(table.Equals(Example()));
}

TEST(MIDIRoutingTable, DamagedStoredTablesAreRefusedAndChangeNothing) {
  const std::string good = Stored(Example(), CXmlBaseDataObject::kXmlAttributes);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"negative channel", Replaced(good, "channel=\"5\"", "channel=\"-5\"")},
      {"wildcard source", Replaced(good, "sourceIndex=\"1\"", "sourceIndex=\"-1\"")},
      {"missing field", Replaced(good, "destinationType=\"0\" ", "")},
      {"field not a number", Replaced(good, "channel=\"16\"", "channel=\"sixteen\"")},
      {"count beyond the elements", Replaced(good, "cCount=\"3\"", "cCount=\"2000000000\"")},
      {"negative count", Replaced(good, "cCount=\"3\"", "cCount=\"-1\"")},
      {"no count", Replaced(good, "cCount=\"3\"", "")},
      {"no connections", Replaced(Replaced(good, "<connections ", "<other "), "</connections>", "</other>")},
  };
  // Each text differs from a good one in one respect, so a refusal can be traced to that damage.
  // The missing field is taken from the second connection, after the first has already been read.
  for (const auto& c : cases) {
    CMIDIRoutingTable table;
    // Four connections that share nothing with Example: a single field read in place, or a tail
    // already erased, would make the comparison with the copy fail.
    table.AddConnection(C(3, 3, 3, 3, 3));
    table.AddConnection(C(4, 4, 4, 4, 0));
    table.AddConnection(C(5, 5, 5, 5, 0));
    table.AddConnection(C(6, 6, 6, 6, 0));
    const CMIDIRoutingTable before(table);
    IDynamicPropertyValue* target = &table;
    EXPECT_FALSE(Load(c.text, target)) << c.what;
    // A failed load must not swap the caller's object for another one.
    EXPECT_EQ(target, &table) << c.what;
    EXPECT_TRUE(table.Equals(before)) << c.what;

    // Rebuilt from its type id, a damaged table is not handed out.
    IDynamicPropertyValue* rebuilt = nullptr;
    EXPECT_FALSE(Load(c.text, rebuilt)) << c.what;
    // The pointer stays null after the failure, so the caller has nothing to free.
    EXPECT_EQ(rebuilt, nullptr) << c.what;
  }
}

TEST(MIDIRoutingTable, DuplicatesAndDisorderInStoredTablesAreMended) {
  // c1 becomes a copy of c2, and c0 moves last in the order.
  std::string text = Stored(Example(), CXmlBaseDataObject::kXmlAttributes);
  text = Replaced(text, "channel=\"5\"", "channel=\"16\"");
  // The pattern spans two attributes and so relies on sourceType being written directly before
  // sourceIndex.
  text = Replaced(text, "sourceType=\"0\" sourceIndex=\"1\"", "sourceType=\"7\" sourceIndex=\"1\"");
  CMIDIRoutingTable table;
  IDynamicPropertyValue* target = &table;
  ASSERT_TRUE(Load(text, target));
  // Three stored connections become two: the copies on channel 16 merge, and source type 7 sorts
  // behind source type 1.
  EXPECT_EQ(List(table), (std::vector<C>{C(1, 0, 0, 1, 16), C(7, 1, 1, 0, 0)}));
}

TEST(MIDIRoutingTable, FailedSavesAreReported) {
  CXmlDataObject broken("State", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_FALSE(broken.LoadFromString("<State"));  // leaves no element: every write fails
  const CMIDIRoutingTable table = Example();
  EXPECT_FALSE(table.SerializeTo(broken));
  // An empty table has no connection whose write could fail, so the failure has to come from
  // writing the list itself.
  EXPECT_FALSE(CMIDIRoutingTable().SerializeTo(broken));
  EXPECT_FALSE(table.GetConnections().front().SerializeTo(broken));
}
