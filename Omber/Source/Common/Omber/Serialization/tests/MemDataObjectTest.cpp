/*
 * These tests pin down how CMemDataObject stores named values and how it travels as bytes, as a
 * stream form made of a name list and typed data, and as a plain attribute-by-attribute copy.
 * Literal byte arrays fix the binary layout, so a change of format shows up here first. Several
 * tests start from a target that already has content and check that a failed read leaves it as it
 * was. The helpers report through EXPECT, so a failing helper marks the test as failed but lets it
 * go on.
 */
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/StdContainerSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::Serialization {
namespace {

using Bytes = std::vector<unsigned char>;

// The buffer must be sized before the write, because WriteContentToBytes gets no capacity: size
// goes in as 0 and comes back as the number of bytes written. Comparing the two catches a computed
// size that drifts from what is really written.
Bytes ByteForm(CMemDataObject const& object) {
  Bytes bytes(object.ComputeContentSizeInBytes());
  unsigned long size = 0;
  EXPECT_TRUE(object.WriteContentToBytes(bytes.data(), size));
  EXPECT_EQ(size, bytes.size());
  return bytes;
}

// The start value -1 is stored by no test here, so a read that leaves the value alone also fails
// the caller's comparison.
int ReadInt(IReadDataStream const& stream, char const* name) {
  int value = -1;
  EXPECT_TRUE(stream.ReadAttribute(name, value)) << name;
  return value;
}

// Reads the name list that the stream form keeps under "ids", as "idCount" followed by "id0",
// "id1" and so on. The order of the result is the stored order, which is what the callers compare.
std::vector<std::string> StoredIds(IReadDataStream const& stream) {
  std::vector<char*> names;
  TStdContainerDeSerializer<char*, std::vector<char*>> reader(names, "id");
  EXPECT_TRUE(stream.ReadAttribute("ids", reader));
  std::vector<std::string> result;
  for (char* name : names) {
    result.emplace_back(name ? name : "<null>");
    // Each string read is a separate array that now belongs to this function, so it is freed once
    // its text has been copied.
    delete[] name;
  }
  return result;
}

TEST(MemDataObject, ANameHoldsOneValue) {
  CMemDataObject object;
  object.WriteAttribute("a", 1);
  object.WriteAttribute("b", 2);
  // Writing to a name in use replaces the value and its type. The count therefore stays 2, and the
  // later read of "a" as an int fails.
  object.WriteAttribute("a", "three");
  EXPECT_EQ(object.GetCount(), 2);
  char* text = nullptr;
  ASSERT_TRUE(object.ReadAttribute("a", text));
  EXPECT_STREQ(text, "three");
  // Reading into a char* hands over an allocated copy, which the caller has to free with delete[].
  delete[] text;
  int value = 0;
  EXPECT_FALSE(object.ReadAttribute("a", value));
  // An empty or null name is refused and adds nothing, so the count checked next is still 2.
  EXPECT_FALSE(object.WriteAttribute("", 1));
  EXPECT_FALSE(object.WriteAttribute(nullptr, 1));
  EXPECT_EQ(object.GetCount(), 2);
}

TEST(MemDataObject, ByteFormsOfAnEmptyAndOfASmallObject) {
  CMemDataObject empty;
  // An empty object is still a 12-byte header: four letters, then an eight-byte count of 0.
  EXPECT_EQ(ByteForm(empty), (Bytes{'O', 'm', 'M', 'm', 0, 0, 0, 0, 0, 0, 0, 0}));

  CMemDataObject object;
  struct CNested : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteAttribute("y", true); }
  } nested;
  object.WriteAttribute("o", nested);
  // Names end with a zero byte and one type byte follows. The Bool then has an eight-byte size,
  // low byte first, and its one-byte value, while the nested object follows its type byte
  // directly, without a size. That makes 12 + 3 + 12 + 12 = 39 bytes.
  Bytes const expected = {'O', 'm', 'M',  'm', 1, 0, 0, 0, 0, 0, 0, 0,   // header, one attribute
                          'o', 0,   0x01,                                // "o", an Object
                          'O', 'm', 'M',  'm', 1, 0, 0, 0, 0, 0, 0, 0,   // the nested object
                          'y', 0,   0x02, 1,   0, 0, 0, 0, 0, 0, 0, 1};  // "y", a Bool
  EXPECT_EQ(ByteForm(object), expected);

  CMemDataObject read;
  // The size goes in as the number of bytes available and comes back as the number consumed.
  unsigned long size = expected.size();
  ASSERT_TRUE(read.ReadContentFromBytes(expected.data(), size));
  EXPECT_EQ(size, expected.size());
  // Writing the object again and comparing bytes covers names, types and values at once, without
  // reading each attribute.
  EXPECT_EQ(ByteForm(read), expected);
}

TEST(MemDataObject, ByteFormsKeepEveryAttribute) {
  CMemDataObject object;
  for (int i = 0; i < 20; ++i) object.WriteAttribute(("n" + std::to_string(i)).c_str(), i);
  object.WriteAttribute("text", "value");
  Bytes const bytes = ByteForm(object);
  CMemDataObject read;
  unsigned long size = bytes.size();
  ASSERT_TRUE(read.ReadContentFromBytes(bytes.data(), size));
  // Twenty numbers, "n0" to "n19", plus "text" make 21.
  EXPECT_EQ(read.GetCount(), 21);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadInt(read, ("n" + std::to_string(i)).c_str()), i);
}

TEST(MemDataObject, DamagedByteFormsFailAndLeaveTheObjectIntact) {
  CMemDataObject source;
  source.WriteAttribute("a", 1);
  source.WriteAttribute("bb", "text");
  Bytes const valid = ByteForm(source);

  std::vector<Bytes> damaged;
  // Takes each proper prefix of the valid form, from no bytes at all up to one byte short. The
  // cuts fall in the header, in names, in sizes and in values, so each of these reads needs its
  // own bounds check.
  for (size_t length = 0; length < valid.size(); ++length)
    damaged.emplace_back(valid.begin(), valid.begin() + length);
  Bytes wrongMagic = valid;
  // Differs from the valid form only in the case of the fourth letter, so comparing the first
  // three is not enough.
  wrongMagic[3] = 'M';
  damaged.push_back(wrongMagic);
  // The name is empty, its zero byte coming right after the header. The rest of the attribute is
  // complete, so the name alone must cause the refusal, as it does in WriteAttribute.
  damaged.push_back(
      {'O', 'm', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  // The name "xy" runs to the end of the data without its zero byte, so the search for the end of
  // a name has to stop at the end of the buffer.
  damaged.push_back({'O', 'm', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'x', 'y'});
  // The size of 2 matches the two bytes that follow, so nothing is cut off here. The value is
  // refused although neither of its bytes is missing; note that it does not end with a zero byte.
  damaged.push_back(
      {'O', 'm', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 's', 0, 0x06, 2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'});
  // The header announces two attributes and one complete attribute follows. The read must fail as
  // a whole and not keep the one it could read.
  damaged.push_back(
      {'O', 'm', 'M', 'm', 2, 0, 0, 0, 0, 0, 0, 0, 'i', 0, 0x03, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  // The largest possible count with nothing behind it. A reader that reserved room for the count
  // before looking at the data would fail badly here.
  damaged.push_back({'O', 'm', 'M', 'm', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});

  for (Bytes const& bytes : damaged) {
    CMemDataObject target;
    target.WriteAttribute("keep", 7);
    unsigned long size = bytes.size();
    // The first entry is empty, so data() may be null with a size of 0. The read has to return
    // false for that as well.
    EXPECT_FALSE(target.ReadContentFromBytes(bytes.data(), size)) << bytes.size();
    // A failed read reports 0 bytes consumed, however far it got, and the earlier content of the
    // target is still complete.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(ReadInt(target, "keep"), 7);
  }
}

TEST(MemDataObject, AByteFormMayBeFollowedByOtherBytes) {
  CMemDataObject source;
  source.WriteAttribute("a", 1);
  Bytes bytes = ByteForm(source);
  size_t const length = bytes.size();
  bytes.push_back(0xAB);
  CMemDataObject read;
  unsigned long size = bytes.size();
  ASSERT_TRUE(read.ReadContentFromBytes(bytes.data(), size));
  // The size went in as length + 1 and comes back as length. A caller can use it to find where the
  // following data starts.
  EXPECT_EQ(size, length);
}

// The byte form of `levels` objects nested through attributes named "n".
Bytes NestedByteForm(int levels) {
  // One level takes 15 bytes: a header with a count of 1, the name "n" with its zero byte, and the
  // type byte of an object.
  Bytes const header = {'O', 'm', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'n', 0, 0x01};
  Bytes const empty = {'O', 'm', 'M', 'm', 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes bytes;
  bytes.reserve(size_t(levels) * header.size() + empty.size());
  // A nested object has no closing bytes, so levels are simply put one after the other and the
  // empty object ends the chain. Zero levels give just the empty object.
  for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), empty.begin(), empty.end());
  return bytes;
}

// Writing and reading the byte form stop at the same nesting, and a deeply
// nested form fails cleanly instead of exhausting the stack.
TEST(MemDataObject, ByteFormsNestOnlyAsDeepAsTheReaderGoes) {
  // Writes itself as a chain: with levels at 2 it gives an "n" that holds an "n" that holds an
  // empty object. Level 0 writes nothing and ends the recursion.
  struct CChain : public virtual ISerialize {
    int levels = 0;
    bool SerializeTo(IWriteDataStream& stream) const override {
      if (levels == 0) return true;
      CChain next;
      next.levels = levels - 1;
      return stream.WriteAttribute("n", next);
    }
  };
  CChain deepest;
  // The limit itself is still allowed; one level more is the first to fail.
  deepest.levels = kMaxNestedObjectsDepth;
  CMemDataObject written;
  ASSERT_TRUE(deepest.SerializeTo(written));
  Bytes const bytes = ByteForm(written);
  EXPECT_EQ(bytes, NestedByteForm(kMaxNestedObjectsDepth));
  CMemDataObject read;
  unsigned long size = bytes.size();
  EXPECT_TRUE(read.ReadContentFromBytes(bytes.data(), size));

  CChain tooDeep;
  tooDeep.levels = kMaxNestedObjectsDepth + 1;
  CMemDataObject deeper;
  // Building the object in memory succeeds one level beyond the limit. It is the byte form that
  // refuses, on writing as well as on reading.
  ASSERT_TRUE(tooDeep.SerializeTo(deeper));
  Bytes refused(deeper.ComputeContentSizeInBytes());
  EXPECT_FALSE(deeper.WriteContentToBytes(refused.data(), size));

  // The first value is just over the limit. The second, 50000 levels or 750012 bytes, would need
  // very deep recursion if the depth were checked only afterwards.
  for (int levels : {kMaxNestedObjectsDepth + 1, 50000}) {
    Bytes const form = NestedByteForm(levels);
    // Each read overwrites size, so it has to be set again before the next one.
    size = form.size();
    EXPECT_FALSE(read.ReadContentFromBytes(form.data(), size)) << levels;
    EXPECT_EQ(read.GetCount(), 1);  // still what it read before
  }
}

TEST(MemDataObject, TheStreamFormListsSortedNamesAndReadsBack) {
  CMemDataObject object;
  object.WriteAttribute("b", 5);
  object.WriteAttribute("a", "x");
  CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(object.SerializeTo(xml));
  // "b" was written first, yet the list starts with "a": the names are stored in sorted order, not
  // in the order of writing.
  EXPECT_EQ(StoredIds(xml), (std::vector<std::string>{"a", "b"}));

  CMemDataObject read;
  ASSERT_TRUE(read.DeSerializeFrom(xml));
  EXPECT_EQ(read.GetCount(), 2);
  // XML holds text, so the type of each value has to be stored beside it. Without that, the 5
  // could not come back as an Int32.
  EXPECT_EQ(read.GetDataBuffer("b")->GetValueType(), CDataBuffer::kInt32);
  EXPECT_EQ(read.GetDataBuffer("a")->GetValueType(), CDataBuffer::kString);
  EXPECT_EQ(ReadInt(read, "b"), 5);
}

TEST(MemDataObject, AnEmptyObjectsStreamFormIsAnEmptyListAndData) {
  CMemDataObject empty;
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(empty.SerializeTo(xml));
  char* text = nullptr;
  xml.SaveToString(text);
  // Both parts are written even when there is nothing in them. A full read needs the list and
  // fails without it, so an empty object must not leave it out.
  EXPECT_STREQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><ids idCount=\"0\"/><data/></R>");
  delete[] text;
}

TEST(MemDataObject, AFullReadReplacesTheWholeContent) {
  CMemDataObject source;
  source.WriteAttribute("a", 1);
  CMemDataObject stored;
  source.SerializeTo(stored);

  CMemDataObject target;
  target.WriteAttribute("a", 9);
  target.WriteAttribute("gone", 2);
  // The memory object acts as a full stream here, so "gone" is dropped and "a" is overwritten, not
  // merged.
  ASSERT_TRUE(target.DeSerializeFrom(stored));
  EXPECT_EQ(target.GetCount(), 1);
  EXPECT_EQ(ReadInt(target, "a"), 1);
}

TEST(MemDataObject, AnIncrementalReadChangesOnlyWhatItHolds) {
  CMemDataObject target;
  target.WriteAttribute("a", 1);
  target.WriteAttribute("b", 2);
  target.WriteAttribute("c", 3);
  // Replaces the second name in sorted order ("b") by "bb", with its value.
  CMemDataObject update;
  // Holds "id1" without a count, so the list keeps its three names and only the one at index 1
  // changes: a, b, c becomes a, bb, c.
  struct CIds : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteAttribute("id1", "bb"); }
  } ids;
  struct CData : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override {
      struct CValue : public virtual ISerialize {
        bool SerializeTo(IWriteDataStream& v) const override {
          // "bb" is new to the target, so its type has to come along with its value.
          return v.WriteAttribute("type", "Int32") && v.WriteAttribute("value", 20);
        }
      } value;
      struct CChanged : public virtual ISerialize {
        // "c" already has a type in the target, so the value alone is enough to change it.
        bool SerializeTo(IWriteDataStream& v) const override { return v.WriteAttribute("value", 30); }
      } changed;
      return s.WriteAttribute("bb", value) && s.WriteAttribute("c", changed);
    }
  } data;
  update.WriteAttribute("ids", ids);
  update.WriteAttribute("data", data);
  ASSERT_TRUE(target.DeSerializeFrom(Testing::CIncrementalView(update)));
  EXPECT_EQ(target.GetCount(), 3);
  EXPECT_FALSE(target.HasAttribute("b"));
  EXPECT_EQ(ReadInt(target, "a"), 1);
  EXPECT_EQ(ReadInt(target, "bb"), 20);
  EXPECT_EQ(ReadInt(target, "c"), 30);
}

TEST(MemDataObject, AFailedStreamReadLeavesTheObjectIntact) {
  CMemDataObject source;
  source.WriteAttribute("a", 1.5);
  source.WriteAttribute("b", 2);
  CXmlDataObject good("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(source.SerializeTo(good));
  char* text = nullptr;
  good.SaveToString(text);
  std::string const valid = text;
  delete[] text;

  std::string badNumber = valid;
  badNumber.replace(badNumber.find("1.5"), 3, "1x5");
  std::string noIds = valid;
  // Cuts from "<ids" up to "<data", which removes the whole list element and leaves well-formed
  // XML.
  noIds.replace(noIds.find("<ids"), noIds.find("<data") - noIds.find("<ids"), "");
  std::string missingName = valid;
  // Eight characters are the space, id1, the equals sign and the quoted "b". The count still says
  // 2, so one announced name is missing.
  missingName.replace(missingName.find(" id1="), 8, "");

  for (std::string const& damaged : {badNumber, noIds, missingName}) {
    CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
    // The damaged texts still load as XML, so the failure that follows comes from the object's own
    // read and not from the parser.
    ASSERT_TRUE(xml.LoadFromString(damaged.c_str())) << damaged;
    CMemDataObject target;
    target.WriteAttribute("keep", 7);
    EXPECT_FALSE(target.DeSerializeFrom(xml)) << damaged;
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(ReadInt(target, "keep"), 7);
  }
}

TEST(MemDataObject, WriteContentToCopiesEveryValueWithItsType) {
  CMemDataObject source;
  source.WriteAttribute("i", 1);
  source.WriteAttribute("d", 2.0);
  source.WriteAttribute("s", "t");
  Testing::CSettings::CPart part;
  part.count = 4;
  source.WriteAttribute("o", part);
  CMemDataObject copy;
  ASSERT_TRUE(source.WriteContentTo(copy));
  EXPECT_EQ(ByteForm(copy).size(), ByteForm(source).size());
  EXPECT_EQ(copy.GetDataBuffer("d")->GetValueType(), CDataBuffer::kFloat64);
  Testing::CSettings::CPart read;
  ASSERT_TRUE(copy.ReadAttribute("o", read));
  EXPECT_EQ(read.count, 4);

  // One attribute "n" with a type byte of 0 and a size of 0. It can be read from bytes, but it has
  // no value that could be written to another stream, so WriteContentTo fails.
  Bytes const none = {'O', 'm', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  CMemDataObject withNone;
  unsigned long size = none.size();
  ASSERT_TRUE(withNone.ReadContentFromBytes(none.data(), size));
  CMemDataObject target;
  EXPECT_FALSE(withNone.WriteContentTo(target));
  EXPECT_EQ(target.GetCount(), 0);
}

TEST(MemDataObject, CopiesAreDeepAndTakeTheSourceMetadata) {
  Containers::CNamedAttributes metadata;
  auto source = std::make_unique<CMemDataObject>(&metadata);
  Testing::CSettings::CPart part;
  part.count = 8;
  source->WriteAttribute("o", part);
  CMemDataObject copy(*source);
  // The source is destroyed before the copy is read. If the copy shared the nested object with it,
  // the read below would use freed memory.
  source.reset();
  // The copy takes over the pointer and not the attributes behind it, so the metadata has to
  // outlive both objects.
  EXPECT_EQ(copy.GetReadMetadata(), &metadata);
  Testing::CSettings::CPart read;
  ASSERT_TRUE(copy.ReadAttribute("o", read));
  EXPECT_EQ(read.count, 8);
  CMemDataObject assigned;
  assigned.WriteAttribute("x", 1);
  assigned = copy;
  EXPECT_FALSE(assigned.HasAttribute("x"));
  EXPECT_TRUE(assigned.HasAttribute("o"));
}

}  // namespace
}  // namespace Omber::Serialization
