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
  EXPECT_FALSE(table.AddConnection(C(-1, 0, 1, 3, 0)));
  EXPECT_FALSE(table.AddConnection(C(0, 0, 1, 3, -2)));
  EXPECT_TRUE(table.AddConnection(C(0, 0, 1, 3, 5)));
  EXPECT_FALSE(table.AddConnection(C(0, 0, 1, 3, 5)));
}

TEST(MIDIRoutingTable, AllChannelsAndSingleChannelsExcludeEachOther) {
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 0, 1, 3, 5));
  table.AddConnection(C(0, 0, 1, 3, 0));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 0, 1, 3, 0)}));
  table.AddConnection(C(0, 0, 1, 3, 7));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 0, 1, 3, 7)}));
  table.AddConnection(C(0, 0, 1, 3, 2));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 0, 1, 3, 2), C(0, 0, 1, 3, 7)}));
  table.AddConnection(C(1, 0, 0, 2, 0));
  table.AddConnection(C(0, 5, 1, 0, 0));
  EXPECT_EQ(List(table).front(), C(0, 0, 1, 3, 2));
  EXPECT_EQ(List(table)[2], C(0, 5, 1, 0, 0));
  EXPECT_EQ(List(table).back(), C(1, 0, 0, 2, 0));
}

TEST(MIDIRoutingTable, RemoveByPattern) {
  CMIDIRoutingTable table;
  EXPECT_FALSE(table.RemoveConnection(C(0, -1, -1, -1, 0)));
  table.AddConnection(C(0, 1, 1, 3, 5));
  table.AddConnection(C(0, 1, 1, 3, 6));
  table.AddConnection(C(1, 2, 1, 3, 5));
  EXPECT_TRUE(table.RemoveConnection(C(-1, -1, 1, 3, 5)));
  EXPECT_EQ(List(table), (std::vector<C>{C(0, 1, 1, 3, 6)}));
  EXPECT_TRUE(table.RemoveConnection(C(0, -1, -1, -1, 0)));
  EXPECT_TRUE(table.GetConnections().empty());
}

TEST(MIDIRoutingTable, MoveObjects) {
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 1, 1, 0, 0));
  table.AddConnection(C(1, 0, 0, 1, 5));
  table.AddConnection(C(0, 2, 1, 1, 0));
  CMIDIRoutingTable byType(table), anyType(table), removed(table);
  EXPECT_FALSE(byType.MoveMIDIObject(1, 1, 0));
  EXPECT_TRUE(byType.MoveMIDIObject(1, 4, 0));
  EXPECT_EQ(List(byType), (std::vector<C>{C(0, 4, 1, 0, 0), C(0, 2, 1, 1, 0), C(1, 0, 0, 4, 5)}));
  EXPECT_TRUE(anyType.MoveMIDIObject(1, 4, -1));
  EXPECT_EQ(List(anyType)[1], C(0, 2, 1, 4, 0));
  EXPECT_TRUE(removed.MoveMIDIObject(1, -1, 0));
  EXPECT_EQ(List(removed), (std::vector<C>{C(0, 2, 1, 1, 0)}));
  EXPECT_FALSE(removed.MoveMIDIObject(7, 8, 0));

  CMIDIRoutingTable self;
  self.AddConnection(C(0, 1, 0, 1, 0));
  self.MoveMIDIObject(1, 2, 0);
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
  EXPECT_FALSE(table.Equals(empty));

  const char* interfaceId = Omber::Runtime::TTypeInfo<Omber::DataModel::Objects::IDynamicPropertyValue>::id;
  std::unique_ptr<Omber::DataModel::Objects::IDynamicPropertyValue> built(
      static_cast<Omber::DataModel::Objects::IDynamicPropertyValue*>(
          Omber::Runtime::Utils::BuildObjectWithType("{8AEA2701-2745-4DF5-A676-A38410DC2723}", interfaceId)));
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetType(), "{8AEA2701-2745-4DF5-A676-A38410DC2723}");
  EXPECT_EQ(Omber::Runtime::Utils::BuildObjectWithType("{8AEA2701-2745-4DF5-A676-A38410DC2723}", "{wrong}"),
            nullptr);
}
