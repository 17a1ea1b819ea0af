/*
 * Checks that a take reports each dirty flag once, in the order set, leaves the flags clear, and
 * still works after a resize. Take gathers the visited indices in a vector, so a wrong order, a
 * duplicate and a missing index all fail the same comparison.
 */
#include <Omber/Containers/DirtyFlagList.h>

#include <gtest/gtest.h>

#include <vector>

using Omber::Containers::CDirtyFlagList;

namespace {

std::vector<int> Take(CDirtyFlagList& list) {
  std::vector<int> visited;
  list.TakeDirty([&](int i) { visited.push_back(i); });
  return visited;
}

TEST(DirtyFlagList, TakeVisitsTheFlagsSetSinceTheLastTakeOnceEachInTheOrderSet) {
  CDirtyFlagList list(300);
  EXPECT_TRUE(Take(list).empty());
  list[250].SetDirty();
  list[3].SetDirty();
  list.Item(250).SetDirty();  // through the interface, set again: listed once
  list[7].SetDirty();
  list[7].UnDirty();  // cleared before the take: skipped
  EXPECT_EQ(Take(list), (std::vector<int>{250, 3}));
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_FALSE(list.Item(i).IsDirty()) << i;
  EXPECT_TRUE(Take(list).empty());
  // A flag cleared and set again between takes, and one set after a take.
  list[7].SetDirty();
  EXPECT_EQ(Take(list), (std::vector<int>{7}));
  list[7].SetDirty();
  list[7].UnDirty();
  // Index 7 is set twice with a clear between, yet it must be visited once.
  list[7].SetDirty();
  EXPECT_EQ(Take(list), (std::vector<int>{7}));
}

TEST(DirtyFlagList, EveryFlagSetAtOnceFitsTheRoomMadeBySetCount) {
  CDirtyFlagList list(64);
  // The later rounds set flags that are already dirty. If each call took a new place, 3 * 64 = 192
  // entries would need room made for 64.
  for (int round = 0; round < 3; ++round)
    for (int i = 63; i >= 0; --i) list[i].SetDirty();
  const std::vector<int> visited = Take(list);
  ASSERT_EQ(visited.size(), 64u);
  EXPECT_EQ(visited.front(), 63);
  EXPECT_EQ(visited.back(), 0);
}

TEST(DirtyFlagList, SetCountKeepsTheStatesOfTheFlagsThatRemain) {
  CDirtyFlagList list(10);
  list[2].SetDirty();
  list[9].SetDirty();
  list.SetCount(5);
  EXPECT_TRUE(list[2].IsDirty());
  // Flag 9 was dirty too, but shrinking to 5 dropped it, so the take must not visit it.
  EXPECT_EQ(Take(list), (std::vector<int>{2}));
  list[4].SetDirty();
  list.SetCount(20);
  EXPECT_FALSE(list[19].IsDirty());
  list[19].SetDirty();
  EXPECT_EQ(Take(list), (std::vector<int>{4, 19}));
  list.SetCount(0);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(Take(list).empty());
}

}  // namespace
