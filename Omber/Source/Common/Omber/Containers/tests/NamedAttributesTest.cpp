/*
 * Checks a set of name and value texts: setting, removing and copying them, with null values and
 * null or empty names among the inputs. Many tests compare content through Read, which walks a
 * names iterator and a values iterator side by side into a sorted table. Two helper types cover
 * copying from both ends: a read-only source that can withhold its values iterator, and a derived
 * target that counts the calls by which assignment fills it.
 */
#include <Omber/Containers/NamedAttributes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

using Omber::Containers::CNamedAttributes;
using Omber::Containers::IConstNamedAttributes;
using Omber::Containers::IConstValueIterator;

// The attributes as a sorted table (a null value as nullopt), so that tests never depend on the
// order of iteration.
using Table = std::map<std::string, std::optional<std::string>>;

// Pairs the nth name with the nth value, so both iterators must have the same length and order.
// The unique_ptrs delete the iterators, which the caller of a Build method owns here. Neither may
// be null, so a CFixedAttributes built with false cannot be read this way.
Table Read(IConstNamedAttributes const& attributes) {
  std::unique_ptr<IConstValueIterator<char const*>> names(attributes.BuildNamesIterator());
  std::unique_ptr<IConstValueIterator<char const*>> values(attributes.BuildValuesIterator());
  Table table;
  names->First();
  values->First();
  for (; !names->IsNull(); names->Next(), values->Next()) {
    EXPECT_FALSE(values->IsNull());
    // Null is sorted out before a std::string is built, since constructing one from a null pointer
    // is undefined.
    char const* const value = values->Item();
    // emplace reports false for a name already in the table, so a name listed twice fails here
    // instead of being merged silently.
    EXPECT_TRUE(
        table.emplace(names->Item(), value ? std::optional<std::string>(value) : std::nullopt).second);
  }
  EXPECT_TRUE(values->IsNull());
  return table;
}

TEST(NamedAttributes, SettingANameAgainReplacesItsValue) {
  CNamedAttributes attributes;
  attributes.SetAttribute("width", "10");
  attributes.SetAttribute("width", "20");
  EXPECT_EQ(attributes.GetCount(), 1);
  EXPECT_STREQ(attributes.GetAttribute("width"), "20");
}

TEST(NamedAttributes, ANullValueIsStoredAndReadsAsNull) {
  CNamedAttributes attributes;
  attributes.SetAttribute("empty", nullptr);
  EXPECT_EQ(attributes.GetCount(), 1);
  EXPECT_EQ(attributes.GetAttribute("empty"), nullptr);
  EXPECT_EQ(Read(attributes), (Table{{"empty", std::nullopt}}));
  attributes.SetAttribute("empty", "now set");
  EXPECT_STREQ(attributes.GetAttribute("empty"), "now set");
  attributes.SetAttribute("empty", nullptr);
  EXPECT_EQ(attributes.GetAttribute("empty"), nullptr);
  // Setting null is not a removal: the name still counts.
  EXPECT_EQ(attributes.GetCount(), 1);
}

TEST(NamedAttributes, NullAndEmptyNamesChangeNothing) {
  CNamedAttributes attributes;
  attributes.SetAttribute("a", "1");
  attributes.SetAttribute("", "2");
  attributes.SetAttribute(nullptr, "3");
  attributes.RemoveAttribute(nullptr);
  attributes.RemoveAttribute("");
  attributes.RemoveAttribute("absent");
  // Only the first call had an effect. The rejected names were not stored, and the three removals
  // left "a" alone.
  EXPECT_EQ(Read(attributes), (Table{{"a", "1"}}));
  EXPECT_EQ(attributes.GetAttribute(nullptr), nullptr);
  EXPECT_EQ(attributes.GetAttribute(""), nullptr);
  EXPECT_EQ(attributes.GetAttribute("absent"), nullptr);
}

TEST(NamedAttributes, KeepsItsOwnCopiesOfNamesAndValues) {
  CNamedAttributes attributes;
  char name[] = "color";
  char value[] = "red";
  attributes.SetAttribute(name, value);
  // The new texts are as long as the old ones, 5 and 3 characters, so they fit the arrays with
  // their terminators.
  std::strcpy(name, "xxxxx");
  std::strcpy(value, "xxx");
  EXPECT_STREQ(attributes.GetAttribute("color"), "red");
  EXPECT_EQ(attributes.GetAttribute("xxxxx"), nullptr);
}

TEST(NamedAttributes, ValueMayBeTheAttributesOwnText) {
  CNamedAttributes attributes;
  attributes.SetAttribute("a", "shared text");
  // The argument points into the very text being replaced, so the set has to copy it before it
  // frees or overwrites the old value.
  attributes.SetAttribute("a", attributes.GetAttribute("a"));
  EXPECT_STREQ(attributes.GetAttribute("a"), "shared text");
  // Here the argument belongs to another entry, whose text must stay readable while the new entry
  // is added.
  attributes.SetAttribute("b", attributes.GetAttribute("a"));
  EXPECT_STREQ(attributes.GetAttribute("b"), "shared text");
}

TEST(NamedAttributes, NamesAreCaseSensitive) {
  CNamedAttributes attributes;
  attributes.SetAttribute("Name", "upper");
  attributes.SetAttribute("name", "lower");
  EXPECT_EQ(attributes.GetCount(), 2);
  EXPECT_STREQ(attributes.GetAttribute("Name"), "upper");
  EXPECT_EQ(attributes.GetAttribute("NAME"), nullptr);
}

TEST(NamedAttributes, RemoveAndEmpty) {
  CNamedAttributes attributes;
  for (char const* name : {"x", "y", "z"}) attributes.SetAttribute(name, name);
  attributes.RemoveAttribute("y");
  EXPECT_EQ(Read(attributes), (Table{{"x", "x"}, {"z", "z"}}));
  attributes.Empty();
  EXPECT_EQ(attributes.GetCount(), 0);
  EXPECT_EQ(Read(attributes), Table{});
  attributes.SetAttribute("x", "again");
  EXPECT_STREQ(attributes.GetAttribute("x"), "again");
}

TEST(NamedAttributes, NamesAndValuesIteratorsWalkInStep) {
  CNamedAttributes attributes;
  Table expected;
  for (int i = 0; i < 50; ++i) {
    std::string const name = "attribute" + std::to_string(i);
    // Name and value carry the same number, so a pair out of step, such as attribute3 with value4,
    // breaks the comparison.
    std::string const value = "value" + std::to_string(i);
    attributes.SetAttribute(name.c_str(), value.c_str());
    expected[name] = value;
  }
  EXPECT_EQ(Read(attributes), expected);
}

// A read-only set that is not a CNamedAttributes.
class CFixedAttributes : public IConstNamedAttributes {
 public:
  explicit CFixedAttributes(bool withValues) : withValues_(withValues) { source_.SetAttribute("k", "v"); }
  char const* GetAttribute(char const* name) const override { return source_.GetAttribute(name); }
  IConstValueIterator<char const*>* BuildNamesIterator() const override {
    return source_.BuildNamesIterator();
  }
  IConstValueIterator<char const*>* BuildValuesIterator() const override {
    // With withValues_ false the names can still be listed, but there is nothing to pair them
    // with.
    return withValues_ ? source_.BuildValuesIterator() : nullptr;
  }

 private:
  CNamedAttributes source_;
  bool withValues_;
};

TEST(NamedAttributes, CopiesHoldEqualContentInTheirOwnStrings) {
  CNamedAttributes original;
  original.SetAttribute("a", "1");
  original.SetAttribute("b", nullptr);

  CNamedAttributes const copy(original);
  EXPECT_EQ(Read(copy), Read(original));
  // This compares addresses: the texts are equal, but each set must hold its own.
  EXPECT_NE(copy.GetAttribute("a"), original.GetAttribute("a"));

  CNamedAttributes assigned;
  // A leftover that has to disappear, because assignment replaces the content and does not merge
  // into it.
  assigned.SetAttribute("stale", "gone");
  assigned = original;
  EXPECT_EQ(Read(assigned), Read(original));

  original.SetAttribute("a", "changed");
  EXPECT_STREQ(copy.GetAttribute("a"), "1");
  EXPECT_STREQ(assigned.GetAttribute("a"), "1");
}

TEST(NamedAttributes, CopiesFromAnyReadOnlySet) {
  CFixedAttributes const source(true);
  CNamedAttributes const copy(source);
  EXPECT_EQ(Read(copy), (Table{{"k", "v"}}));

  CNamedAttributes assigned;
  assigned.SetAttribute("stale", "gone");
  assigned = static_cast<IConstNamedAttributes const&>(source);
  EXPECT_EQ(Read(assigned), (Table{{"k", "v"}}));
}

TEST(NamedAttributes, ASourceWithoutIteratorsCopiesNothing) {
  CFixedAttributes const source(false);
  CNamedAttributes const copy(source);
  // The source does hold "k", and its names iterator exists; without the values iterator the copy
  // stays empty.
  EXPECT_EQ(copy.GetCount(), 0);
}

TEST(NamedAttributes, SelfAssignmentKeepsTheContent) {
  CNamedAttributes attributes;
  attributes.SetAttribute("a", "1");
  CNamedAttributes& self = attributes;
  attributes = self;
  // The cast selects the assignment from the interface, so both overloads meet the same object as
  // source and target. Emptying the target before reading the source would lose everything.
  attributes = static_cast<IConstNamedAttributes const&>(self);
  EXPECT_EQ(Read(attributes), (Table{{"a", "1"}}));
}

// Assignment adds attributes through the virtual SetAttribute, so a derived set sees each one.
class CRecordingAttributes : public CNamedAttributes {
 public:
  using CNamedAttributes::operator=;
  // The base call has to be qualified, or this override would call itself without end.
  void SetAttribute(char const* name, char const* value) override {
    ++seen;
    CNamedAttributes::SetAttribute(name, value);
  }
  int seen = 0;
};

TEST(NamedAttributes, AssignmentSetsEachAttributeThroughTheDerivedSet) {
  CNamedAttributes source;
  source.SetAttribute("a", "1");
  source.SetAttribute("b", "2");
  CRecordingAttributes target;
  target = source;
  // Two attributes make two calls. Had assignment filled the entries directly, seen would still be
  // 0.
  EXPECT_EQ(target.seen, 2);
  EXPECT_EQ(Read(target), Read(source));
}

}  // namespace
