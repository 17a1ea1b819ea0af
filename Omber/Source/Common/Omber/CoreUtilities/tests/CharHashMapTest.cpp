/*
 * Checks the contract of CharHashMap, a map keyed by C strings: hashing and comparison go by the
 * characters, the map owns its copies of the keys, and the first value stored under a key stays.
 * Further tests cover erasing by key and by position, clearing, and iteration. Each test builds
 * its own map, so they can run in any order.
 */
#include <Omber/CoreUtilities/CharHashMap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using Omber::CoreUtilities::CharHashMap;
using Omber::CoreUtilities::HashFNV1a;

TEST(CharHashMap, HashesWithFNV1a) {
  struct Case {
    char const* text;
    std::uint32_t hash;
  };
  Case const cases[] = {
      {"", 0x811C9DC5u},
      {"a", 0xE40C292Cu},
      {"abc", 0x1A47E90Bu},
      {"\xff", 0x7A0B824Eu},  // bytes are taken unsigned
  };
  for (Case const& c : cases) {
    EXPECT_EQ(HashFNV1a(c.text), c.hash) << c.text;
    // boost::hash of a plain pointer would hash the address; this holds only while a
    // specialisation for char* reads the characters.
    EXPECT_EQ(boost::hash<char*>()(c.text), c.hash) << c.text;
  }
  CharHashMap<int> const map;
  EXPECT_EQ(map.hash_function()("abc"), 0x1A47E90Bu);
}

TEST(CharHashMap, KeepsTheFirstValueOfADuplicateKey) {
  CharHashMap<int> map;
  auto const first = map.Insert("x", 1);
  EXPECT_TRUE(first.second);
  auto const second = map.Insert("x", 2);
  EXPECT_FALSE(second.second);
  // A refused duplicate still returns the position of the entry that is already there.
  EXPECT_EQ(second.first, first.first);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at("x"), 1);
}

TEST(CharHashMap, RefusesNullAndEmptyKeys) {
  CharHashMap<int> map;
  map.Insert("a", 1);
  // The cast gives both list elements the type char const*; a bare nullptr would leave the list
  // without a common type.
  for (char const* key : {static_cast<char const*>(nullptr), ""}) {
    auto const result = map.Insert(key, 2);
    EXPECT_FALSE(result.second);
    EXPECT_EQ(result.first, map.end());
  }
  EXPECT_EQ(map.size(), 1u);
}

TEST(CharHashMap, OwnsACopyOfEachKey) {
  CharHashMap<int> map;
  auto key = std::make_unique<char[]>(8);
  std::strcpy(key.get(), "volume");
  auto const inserted = map.Insert(key.get(), 7);
  ASSERT_TRUE(inserted.second);
  // Compares addresses, not texts: the stored key must be a different buffer.
  EXPECT_NE(inserted.first->first, key.get());
  // Overwriting and then freeing the caller's buffer would break the lookups below if the map had
  // kept that pointer.
  std::strcpy(key.get(), "xxxxxx");
  key.reset();
  EXPECT_EQ(map.count("volume"), 1u);
  EXPECT_EQ(map.count("xxxxxx"), 0u);
}

TEST(CharHashMap, KeysDifferingInCaseAreDifferentKeys) {
  CharHashMap<int> map;
  EXPECT_TRUE(map.Insert("Gain", 1).second);
  EXPECT_TRUE(map.Insert("gain", 2).second);
  EXPECT_TRUE(map.Insert("GAIN", 3).second);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("gain"), 2);
  EXPECT_EQ(map.find("gAin"), map.end());
}

TEST(CharHashMap, EraseRemovesTheEntryButLeavesTheValue) {
  int value = 5;
  CharHashMap<int*> map;
  map.Insert("a", &value);
  map.Insert("b", &value);
  map.Erase("a");
  // Erasing an absent or null key must change nothing; the size check below covers both calls.
  map.Erase("absent");
  map.Erase(nullptr);
  EXPECT_EQ(map.count("a"), 0u);
  EXPECT_EQ(map.size(), 1u);
  // The map holds a pointer to a local variable, so erasing an entry must not delete what its
  // value points to.
  EXPECT_EQ(value, 5);
  // The key can be inserted again.
  EXPECT_TRUE(map.Insert("a", &value).second);
}

TEST(CharHashMap, EraseByPositionAndClearFreeTheKeys) {
  CharHashMap<int> map;
  // The temporary string dies at the end of the statement, which works only because Insert copies
  // the key.
  for (int i = 0; i < 100; ++i) map.Insert(std::to_string(i).c_str(), i);
  // Erasing while walking visits every other entry exactly once.
  int visited = 0;
  for (auto it = map.begin(); it != map.end();) {
    ++visited;
    // Erase returns the position after the removed entry. Advancing the erased iterator itself
    // would be invalid, so std::next is used only for entries that stay; the 50 odd values remain.
    it = it->second % 2 == 0 ? map.Erase(it) : std::next(it);
  }
  EXPECT_EQ(visited, 100);
  EXPECT_EQ(map.size(), 50u);
  EXPECT_EQ(map.count("42"), 0u);
  EXPECT_EQ(map.count("43"), 1u);
  map.Clear();
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(map.Insert("43", 1).second);
}

TEST(CharHashMap, IterationVisitsEveryEntryOnce) {
  CharHashMap<int> map(64);
  EXPECT_GE(map.bucket_count(), 64u);
  std::map<std::string, int> expected;
  for (int i = 0; i < 40; ++i) {
    std::string const key = "key" + std::to_string(i);
    map.Insert(key.c_str(), i);
    expected[key] = i;
  }
  std::map<std::string, int> seen;
  // emplace reports false for a key seen before, which catches a double visit; the comparison
  // after the loop catches a missed entry.
  for (auto const& entry : map) EXPECT_TRUE(seen.emplace(entry.first, entry.second).second);
  EXPECT_EQ(seen, expected);
}

}  // namespace
