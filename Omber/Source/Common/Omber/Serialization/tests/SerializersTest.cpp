/*
 * These tests cover the helpers that put containers, named values, attribute sets and polymorphic
 * objects into data streams and read them back. Most write to a memory or XML object, then read
 * from it directly as a full stream or through CIncrementalView as an incremental one. The
 * difference matters throughout: a full stream must hold everything that is expected, while an
 * incremental one usually changes just what it holds. Other tests check who owns an object after a
 * read, and that damaged counts or content do not lead to huge allocations or half-read objects.
 */
#include <Omber/Core/Command.h>
#include <Omber/Core/DynamicVector.h>
#include <Omber/Serialization/DataStreamAttribute.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/NamedAttributesSerializer.h>
#include <Omber/Serialization/SerializableNamedValue.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <Omber/Serialization/StdContainerSerializer.h>
#include <Omber/Serialization/TypeDeSerializerTester.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/VectorSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Serialization {
namespace {

using Testing::CCircle;
using Testing::CIncrementalView;
using Testing::CSquare;
using Testing::ITestShape;

// Returns the XML without its declaration, so the expected texts below can start at the root
// element. The + 2 skips the "?>" itself.
std::string Xml(CXmlDataObject const& object) {
  char* text = nullptr;
  object.SaveToString(text);
  // SaveToString allocates the text with new[]. The array form of unique_ptr frees it to match,
  // even if building the string throws.
  std::unique_ptr<char[]> owned(text);
  std::string result = text;
  return result.substr(result.find("?>") + 2);
}

TEST(SerializationTypeRecords, HaveTheirNamesAndIds) {
  // Keeps a reference to each record, since the records are shared instances reached through
  // GetInstance.
  struct Case {
    Runtime::IRTTypeInfo const& record;
    char const* name;
    char const* id;
  };
  Case const cases[] = {
      {Runtime::TTypeInfo<ISerialize>::GetInstance(), "Serialization::ISerialize",
       "{E7814C1C-DB6D-48FA-8D2B-67DC13DBC0DA}"},
      {Runtime::TTypeInfo<IDeSerialize>::GetInstance(), "Serialization::IDeSerialize",
       "{0BF16DF5-090B-4790-BA52-56969B108685}"},
      {Runtime::TTypeInfo<IValueSerialize>::GetInstance(), "Serialization::IValueSerialize",
       "{953AB8FA-6848-432F-8E73-D4F694BF659F}"},
      {Runtime::TTypeInfo<IValueDeSerialize>::GetInstance(), "Serialization::IValueDeSerialize",
       "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}"},
      {Runtime::TTypeInfo<IValueSerializable>::GetInstance(), "Serialization::IValueSerializable",
       "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}"},
      {Runtime::TTypeInfo<IReadDataStream>::GetInstance(), "Serialization::IReadDataStream",
       "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}"},
      {Runtime::TTypeInfo<IWriteDataStream>::GetInstance(), "Serialization::IWriteDataStream",
       "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}"},
  };
  for (Case const& c : cases) {
    EXPECT_STREQ(c.record.GetName(), c.name);
    EXPECT_STREQ(c.record.GetId(), c.id);
  }
}

TEST(DataStreamAttribute, AnEmptyNameReadsAndWritesANestedObjectWithoutExtraLevel) {
  Testing::CSettings::CPart part;
  part.count = 6;
  CXmlDataObject direct("R", CXmlBaseDataObject::kXmlAttributes);
  // With an empty name the object writes its attributes straight into R. With the name "p" they go
  // into a child element of that name.
  CWriteDataStreamAttribute(direct, "").SetValue(part);
  EXPECT_EQ(Xml(direct), "<R count=\"6\"/>");
  CXmlDataObject named("R", CXmlBaseDataObject::kXmlAttributes);
  CWriteDataStreamAttribute(named, "p").SetValue(part);
  EXPECT_EQ(Xml(named), "<R><p count=\"6\"/></R>");

  Testing::CSettings::CPart read;
  EXPECT_TRUE(CReadDataStreamAttribute(direct, "").GetValue(read));
  EXPECT_EQ(read.count, 6);
  // Reset first, so that the 6 below can only come from the second read.
  read.count = 0;
  EXPECT_TRUE(CReadDataStreamAttribute(named, "p").GetValue(read));
  EXPECT_EQ(read.count, 6);

  // Adds a plain value to the stream that already holds the object "p"; the two do not disturb
  // each other.
  CWriteDataStreamAttribute(named, "v").SetValue(2.5);
  double value = 0;
  EXPECT_TRUE(CReadDataStreamAttribute(named, "v").GetValue(value));
  EXPECT_EQ(value, 2.5);
  EXPECT_FALSE(CReadDataStreamAttribute(named, "v").IsIncremental());
}

TEST(EmptyDataObject, FailsEveryReadAndWriteWhateverItsFlag) {
  Containers::CNamedAttributes metadata;
  CEmptyDataObject empty(true, &metadata);
  // The flag and the metadata are just handed back. They have no effect on reads and writes, which
  // fail either way.
  EXPECT_TRUE(empty.IsIncremental());
  EXPECT_EQ(empty.GetReadMetadata(), &metadata);
  EXPECT_EQ(empty.GetWriteMetadata(), &metadata);
  int value = 3;
  EXPECT_FALSE(empty.ReadAttribute("a", value));
  EXPECT_EQ(value, 3);
  unsigned long size = 4;
  // A refused binary read leaves the size alone, so a caller must go by the return value and not
  // expect the size to become 0.
  EXPECT_FALSE(empty.ReadBinaryAttribute("a", nullptr, size));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(empty.WriteAttribute("a", 1));
  EXPECT_FALSE(CEmptyDataObject(false, nullptr).IsIncremental());
}

TEST(TypeDeSerializerTester, LooksAtTheTypedObjectOnlyInAnIncrementalStream) {
  CMemDataObject stored;
  stored.WriteAttribute("isNull", true);

  CTypeDeSerializerTester onFull;
  // The read succeeds but does not look inside: "isNull" is in the stream, yet HasIsNull stays
  // false. With a full stream the object is always rebuilt, so there is nothing to find out.
  EXPECT_TRUE(onFull.DeSerializeFrom(stored));
  EXPECT_TRUE(onFull.HasRun());
  EXPECT_FALSE(onFull.WasIncremental());
  EXPECT_FALSE(onFull.HasIsNull());
  EXPECT_TRUE(onFull.ShouldRebuild());

  CTypeDeSerializerTester onIncremental;
  // The same data seen as incremental is examined. An "isNull" of true means that the object held
  // can't be kept, hence the rebuild.
  EXPECT_TRUE(onIncremental.DeSerializeFrom(CIncrementalView(stored)));
  EXPECT_TRUE(onIncremental.WasIncremental());
  EXPECT_TRUE(onIncremental.HasIsNull());
  EXPECT_TRUE(onIncremental.GetIsNull());
  EXPECT_FALSE(onIncremental.HasType());
  EXPECT_TRUE(onIncremental.ShouldRebuild());

  CMemDataObject update;
  // Neither null nor a new type, so the object held can be updated in place.
  update.WriteAttribute("isNull", false);
  CTypeDeSerializerTester inPlace;
  inPlace.DeSerializeFrom(CIncrementalView(update));
  EXPECT_FALSE(inPlace.ShouldRebuild());
}

TEST(StdContainerSerializer, WritesTheCountAndOneKeyPerElement) {
  // Eleven elements take the index to two digits. Element 10 is stored as "item10" with the value
  // 100, and indexes are not padded.
  std::vector<int> values(11);
  for (int i = 0; i < 11; ++i) values[i] = i * i;
  CMemDataObject stream;
  ASSERT_TRUE(TStdContainerSerializer<std::vector<int>>(&values, "item").SerializeTo(stream));
  int value = 0;
  EXPECT_TRUE(stream.ReadAttribute("itemCount", value));
  EXPECT_EQ(value, 11);
  EXPECT_TRUE(stream.ReadAttribute("item10", value));
  EXPECT_EQ(value, 100);
  EXPECT_FALSE(stream.HasAttribute("item010"));

  std::vector<int> empty;
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
  TStdContainerSerializer<std::vector<int>>(&empty, "item").SerializeTo(xml);
  // The count is written even for an empty container. A full reader fails without it and could not
  // tell empty from missing.
  EXPECT_EQ(Xml(xml), "<R itemCount=\"0\"/>");
}

TEST(StdContainerDeSerializer, ResizesToTheStoredCount) {
  std::vector<int> const stored = {1, 2, 3};
  CMemDataObject stream;
  TStdContainerSerializer<std::vector<int>>(&stored, "v").SerializeTo(stream);

  // A list has no random access, so the reader has to work through iterators alone. Five elements
  // shrink to the stored three.
  std::list<int> longer = {9, 9, 9, 9, 9};
  EXPECT_TRUE((TStdContainerDeSerializer<int, std::list<int>>(longer, "v").DeSerializeFrom(stream)));
  EXPECT_EQ(longer, (std::list<int>{1, 2, 3}));

  // Runs for each element the reader adds, before its value is read: the -1 set here is
  // overwritten by the stored value.
  struct CMark : public Core::TIArgCommand<int&> {
    int calls = 0;
    void Execute(int& item) override {
      ++calls;
      item = -1;
    }
  } mark;
  std::vector<int> shorter = {7};
  EXPECT_TRUE(
      (TStdContainerDeSerializer<int, std::vector<int>>(shorter, "v", &mark).DeSerializeFrom(stream)));
  EXPECT_EQ(shorter, (std::vector<int>{1, 2, 3}));
  // Three are stored and one was already there, so two were added. The existing element is read
  // without a call.
  EXPECT_EQ(mark.calls, 2);

  std::vector<int> empty = {4, 5};
  std::vector<int> none;
  CMemDataObject emptyStream;
  TStdContainerSerializer<std::vector<int>>(&none, "v").SerializeTo(emptyStream);
  // A stored count of 0 is a valid result and empties the container.
  EXPECT_TRUE((TStdContainerDeSerializer<int, std::vector<int>>(empty, "v").DeSerializeFrom(emptyStream)));
  EXPECT_TRUE(empty.empty());
}

TEST(StdContainerDeSerializer, MissingKeysFailAFullStreamOnly) {
  CMemDataObject nothing;
  std::vector<int> kept = {1, 2};
  // Without a count a full read fails, but it leaves the elements alone, as the comparison after
  // both reads shows.
  EXPECT_FALSE((TStdContainerDeSerializer<int, std::vector<int>>(kept, "v").DeSerializeFrom(nothing)));
  EXPECT_TRUE((TStdContainerDeSerializer<int, std::vector<int>>(kept, "v").DeSerializeFrom(
      CIncrementalView(nothing))));
  EXPECT_EQ(kept, (std::vector<int>{1, 2}));

  CMemDataObject gap;
  gap.WriteAttribute("vCount", 3);
  gap.WriteAttribute("v0", 1);
  // "v1" is missing. Growth stops there, so the list ends as {1} and "v2" is not read although it
  // is in the stream.
  gap.WriteAttribute("v2", 3);
  std::vector<int> read;
  EXPECT_FALSE((TStdContainerDeSerializer<int, std::vector<int>>(read, "v").DeSerializeFrom(gap)));
  EXPECT_EQ(read, (std::vector<int>{1}));

  // A damaged count on a full stream stops at the first missing element.
  CMemDataObject huge;
  // Resizing to this count up front would ask for about 8 GB of ints. Elements are added one at a
  // time instead, each only once its key has been found.
  huge.WriteAttribute("vCount", 2000000000);
  std::vector<int> none;
  EXPECT_FALSE((TStdContainerDeSerializer<int, std::vector<int>>(none, "v").DeSerializeFrom(huge)));
  EXPECT_TRUE(none.empty());
}

// A damaged count (a million standing for two billion) in an incremental
// stream grows a list only by the new elements the stream holds.
TEST(StdContainerDeSerializer, AnIncrementalCountGrowsOnlyByHeldElements) {
  CMemDataObject damaged;
  damaged.WriteAttribute("vCount", 1000000);
  damaged.WriteAttribute("v1", 7);
  // Index 0 is absent, which is fine because that element exists already and keeps its 1. Elements
  // 1 and 2 are appended, and the missing "v3" ends the growth at three.
  damaged.WriteAttribute("v2", 8);
  std::vector<int> list = {1};
  EXPECT_TRUE((TStdContainerDeSerializer<int, std::vector<int>>(list, "v").DeSerializeFrom(
      CIncrementalView(damaged))));
  EXPECT_EQ(list, (std::vector<int>{1, 7, 8}));

  // An element type that is itself an object, to show that the growth limit holds for nested
  // objects as well as for plain values.
  struct CItem : public virtual ISerializable {
    int value = 0;
    bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteAttribute("x", value); }
    bool DeSerializeFrom(IReadDataStream const& stream) override { return stream.ReadAttribute("x", value); }
  };
  CMemDataObject objects;
  objects.WriteAttribute("oCount", 1000000);
  CItem first;
  first.value = 3;
  objects.WriteAttribute("o0", first);
  std::vector<CItem> items;
  TStdContainerDeSerializer<CItem, std::vector<CItem>>(items, "o").DeSerializeFrom(CIncrementalView(objects));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].value, 3);

  // An array grows only when every new element is there, full or incremental.
  CMemDataObject doubles;
  doubles.WriteAttribute("dCount", 1000000);
  // Just the last of the million elements is there. A check of that one key would pass, so the
  // reader has to find every new element before it resizes the array.
  doubles.WriteAttribute("d999999", 1.0);
  Core::TDynamicVector<double> values(1);
  EXPECT_FALSE(
      TDynamicVectorDeSerializer<Core::TDynamicVector<double>>(values, "d").DeSerializeFrom(doubles));
  EXPECT_FALSE(TDynamicVectorDeSerializer<Core::TDynamicVector<double>>(values, "d")
                   .DeSerializeFrom(CIncrementalView(doubles)));
  EXPECT_EQ(values.GetCount(), 1);
}

TEST(StdContainerDeSerializer, StringsAreOwnedCopies) {
  std::vector<char const*> names = {"x", "y"};
  CMemDataObject stream;
  TStdContainerSerializer<std::vector<char const*>>(&names, "n").SerializeTo(stream);
  std::vector<char*> read = {nullptr, nullptr, nullptr};
  // The third string is surplus, because two are stored. The reader must free it when it shrinks
  // the vector; the loop at the end reaches only the two that remain.
  read[2] = new char[2]{'z', 0};
  EXPECT_TRUE((TStdContainerDeSerializer<char*, std::vector<char*>>(read, "n").DeSerializeFrom(stream)));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_STREQ(read[0], "x");
  EXPECT_STREQ(read[1], "y");
  // The strings read belong to the vector's holder, and a vector of plain pointers does not free
  // them itself.
  for (char* name : read) delete[] name;
}

TEST(VectorDeSerializer, DynamicVectorsTakeTheCount) {
  Core::TDynamicVector<double> values(3);
  values[0] = 0.5;
  values[1] = 1.5;
  values[2] = 2.5;
  CMemDataObject stream;
  ASSERT_TRUE(TVectorSerializer<Core::TDynamicVector<double>>(values, "d").SerializeTo(stream));

  // The vector has the right size from the start here. The dynamic variant below starts at 1 and
  // grows to the stored 3.
  Core::TDynamicVector<double> sameSize(3);
  EXPECT_TRUE(TVectorDeSerializer<Core::TDynamicVector<double>>(sameSize, "d").DeSerializeFrom(stream));
  EXPECT_EQ(sameSize[2], 2.5);

  Core::TDynamicVector<double> grown(1);
  EXPECT_TRUE(TDynamicVectorDeSerializer<Core::TDynamicVector<double>>(grown, "d").DeSerializeFrom(stream));
  ASSERT_EQ(grown.GetCount(), 3);
  EXPECT_EQ(grown[1], 1.5);

  CMemDataObject nothing;
  // Unlike the list reader, which accepts an incremental stream without a count, this one returns
  // false. The elements stay as they are.
  EXPECT_FALSE(TDynamicVectorDeSerializer<Core::TDynamicVector<double>>(grown, "d")
                   .DeSerializeFrom(CIncrementalView(nothing)));
  EXPECT_EQ(grown.GetCount(), 3);

  CMemDataObject damaged;
  damaged.WriteAttribute("dCount", 2000000000);
  // The count has no elements behind it, so the read fails before any room is made and the vector
  // keeps its three.
  EXPECT_FALSE(TDynamicVectorDeSerializer<Core::TDynamicVector<double>>(grown, "d").DeSerializeFrom(damaged));
  EXPECT_EQ(grown.GetCount(), 3);
}

TEST(SerializableNamedValue, StoresNameAndValue) {
  TSerializableNamedValue<int> number("n", 4);
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(number.SerializeTo(xml));
  EXPECT_EQ(Xml(xml), "<R name=\"n\" value=\"4\"/>");
  TSerializableNamedValue<int> read;
  EXPECT_TRUE(read.DeSerializeFrom(xml));
  EXPECT_STREQ(read.GetName(), "n");
  EXPECT_EQ(read.GetValue(), 4);

  TSerializableNamedValue<char*> text("t", "v");
  // The copy gets its own text. Changing the original afterwards does not reach it.
  TSerializableNamedValue<char*> copy = text;
  text.SetValue("changed");
  EXPECT_STREQ(copy.GetValue(), "v");
  CMemDataObject nameOnly;
  nameOnly.WriteAttribute("name", "x");
  // A name without a value is not enough for a full stream. In an incremental one it updates the
  // name and leaves the value at "v".
  EXPECT_FALSE(copy.DeSerializeFrom(nameOnly));
  EXPECT_TRUE(copy.DeSerializeFrom(CIncrementalView(nameOnly)));
  EXPECT_STREQ(copy.GetValue(), "v");
}

TEST(TypeSerializer, ANullObjectIsOnlyIsNull) {
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(CTypeSerializer(nullptr).SerializeTo(xml));
  // A null object is stored without a type or content, so "isNull" is all a reader has to go by.
  EXPECT_EQ(Xml(xml), "<R isNull=\"1\"/>");
  CCircle held(1);
  ITestShape* target = &held;
  TRuntimeDeSerializer<ITestShape> reader(&target);
  EXPECT_TRUE(reader.DeSerializeFrom(xml));
  // The target is set to null but the circle is not deleted. It lives on the stack here, and in
  // general an object replaced this way stays with the caller.
  EXPECT_EQ(target, nullptr);
}

TEST(TypeSerializer, RoundTripsThroughTheFactoryRegistry) {
  CSquare square(4);
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(CTypeSerializer(&square).SerializeTo(xml));
  // The content key depends on the type, so content of one type is not read into an object of
  // another.
  EXPECT_EQ(Xml(xml),
            "<R isNull=\"0\" type=\"{F9E8D7C6-B5A4-4392-8170-6F5E4D3C2B1A}\">"
            "<contente0Y5RThEN0M2LUI1QTQtNDM5Mi04MTcwLTZGNUU0RDNDMkIxQX0 side=\"4\"/></R>");

  // Another type builds a new object; the caller keeps the old one.
  CCircle circle(2);
  // The reader gets the address of this pointer and changes the pointer itself when it has to
  // build another object.
  ITestShape* target = &circle;
  int built = 0;
  // Counts through a reference, so the result can be read from the local variable after the read.
  struct CCount : public Core::TIArgCommand<ITestShape&> {
    int& calls;
    explicit CCount(int& c) : calls(c) {}
    void Execute(ITestShape&) override { ++calls; }
  } count(built);
  TRuntimeDeSerializer<ITestShape> reader(&target, &count);
  ASSERT_TRUE(reader.DeSerializeFrom(xml));
  // The new object belongs to the caller. The circle that was the target before is untouched and
  // is cleaned up by its own scope.
  std::unique_ptr<ITestShape> owned(target);
  ASSERT_NE(target, &circle);
  EXPECT_STREQ(target->GetType(), square.GetType());
  EXPECT_EQ(target->GetSize(), 4);
  EXPECT_EQ(built, 1);

  // The same type reads into the object held.
  CSquare held(1);
  ITestShape* same = &held;
  // Type ids match, so the pointer stays the same and just the side changes from 1 to 4. Other
  // pointers to the object remain valid.
  TRuntimeDeSerializer<ITestShape> inPlace(&same);
  ASSERT_TRUE(inPlace.DeSerializeFrom(xml));
  EXPECT_EQ(same, &held);
  EXPECT_EQ(held.side, 4);
}

TEST(TypeSerializer, ReadsContentUnderThePlainKey) {
  CMemDataObject stored;
  stored.WriteAttribute("isNull", false);
  stored.WriteAttribute("type", CCircle().GetType());
  // Stored under plain "content" and not under the key made from the type. The reader accepts both
  // forms.
  stored.WriteAttribute("content", CCircle(3));
  ITestShape* target = nullptr;
  ASSERT_TRUE(TRuntimeDeSerializer<ITestShape>(&target).DeSerializeFrom(stored));
  std::unique_ptr<ITestShape> owned(target);
  EXPECT_EQ(target->GetSize(), 3);
}

TEST(TypeSerializer, UnknownTypesAndUnreadableContentGiveNullAndFalse) {
  CMemDataObject unknown;
  unknown.WriteAttribute("isNull", false);
  unknown.WriteAttribute("type", "{00000000-0000-0000-0000-000000000000}");
  CCircle held;
  ITestShape* target = &held;
  // A type that can't be built gives null and false. The target is cleared even though an object
  // was held before.
  EXPECT_FALSE(TRuntimeDeSerializer<ITestShape>(&target).DeSerializeFrom(unknown));
  EXPECT_EQ(target, nullptr);

  // A new object whose content does not read is destroyed again.
  CMemDataObject badContent;
  badContent.WriteAttribute("isNull", false);
  // The type is there but its content is missing. With a square as target, a circle is built
  // first, fails to read and is deleted, which leaves the target null.
  badContent.WriteAttribute("type", CCircle().GetType());
  CSquare other(2);
  target = &other;
  EXPECT_FALSE(TRuntimeDeSerializer<ITestShape>(&target).DeSerializeFrom(badContent));
  EXPECT_EQ(target, nullptr);
  // The object held, of the same type, stays the target.
  target = &held;
  // The circle held has the stored type, so it is read in place. The read fails, but the object
  // belongs to the caller and must be neither deleted nor dropped.
  EXPECT_FALSE(TRuntimeDeSerializer<ITestShape>(&target).DeSerializeFrom(badContent));
  EXPECT_EQ(target, &held);

  CMemDataObject noIsNull;
  // Without "isNull" a full stream does not even say whether there is an object, so the read
  // fails.
  EXPECT_FALSE(TRuntimeDeSerializer<ITestShape>(&target).DeSerializeFrom(noIsNull));
  // A null address for the target is refused before anything is built.
  EXPECT_FALSE(TRuntimeDeSerializer<ITestShape>(nullptr).DeSerializeFrom(unknown));
}

TEST(OwnershipWithCloneTypeDeSerializer, NeverChangesASharedObject) {
  CCircle shared(1);
  // Not owned means that the holder may neither delete the circle nor change it, because others
  // may be using it.
  Core::TOwnershipWithClone<ITestShape> holder(&shared, Core::kNotOwned);
  CMemDataObject update;
  update.WriteAttribute("isNull", false);
  CMemDataObject content;
  CCircle(5).SerializeTo(content);
  Core::CCharString key;
  // The update names no type, so the key has to be made from the type of the object held for the
  // reader to find the content.
  BuildTypedContentKey(shared.GetType(), key);
  struct CWriter : public virtual ISerialize {
    CMemDataObject const& source;
    explicit CWriter(CMemDataObject const& s) : source(s) {}
    // Copies the attributes one by one, so the nested object looks as if the circle had written
    // itself there. SerializeTo would give the stream form with its name list instead.
    bool SerializeTo(IWriteDataStream& s) const override { return source.WriteContentTo(s); }
  } writer(content);
  update.WriteAttribute(key, writer);

  EXPECT_TRUE(
      TOwnershipWithCloneTypeDeSerializer<ITestShape>(holder).DeSerializeFrom(CIncrementalView(update)));
  EXPECT_EQ(shared.radius, 1);
  // The holder now has a changed clone with radius 5 and owns it, while the shared circle still
  // has its 1.
  ASSERT_NE(holder.pointer, &shared);
  EXPECT_EQ(holder.ownership, Core::kOwned);
  EXPECT_EQ(holder.pointer->GetSize(), 5);

  // An owned object is updated in place.
  ITestShape* const owned = holder.pointer;
  // This read uses the full stream, which needs the type as well as the content.
  update.WriteAttribute("type", shared.GetType());
  EXPECT_TRUE(TOwnershipWithCloneTypeDeSerializer<ITestShape>(holder).DeSerializeFrom(update));
  // An owned object has no other user, so no clone is made and the pointer stays valid.
  EXPECT_EQ(holder.pointer, owned);
}

TEST(SerializableNamedTypedPointer, ReplacesItsObjectOnlyWhenARead) {
  TSerializableNamedTypedPointer<ITestShape> source("shape", new CSquare(9));
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlTypedElements);
  ASSERT_TRUE(source.SerializeTo(xml));

  TSerializableNamedTypedPointer<ITestShape> target("old", new CCircle(1));
  // Both now refer to the same circle. Reading a square into one must leave the other with the
  // circle and its size of 1.
  TSerializableNamedTypedPointer<ITestShape> sharing = target;
  ASSERT_TRUE(target.DeSerializeFrom(xml));
  EXPECT_STREQ(target.GetName(), "shape");
  EXPECT_EQ(target.GetObject()->GetSize(), 9);
  EXPECT_EQ(sharing.GetObject()->GetSize(), 1);

  CXmlDataObject damaged("R", CXmlBaseDataObject::kXmlTypedElements);
  // Turns the stored 9 into a text that is not a number. The XML still loads, so it is the
  // object's content that fails to read.
  ASSERT_TRUE(damaged.LoadFromString(Xml(xml).replace(Xml(xml).find(">9<"), 3, ">x<").c_str()));
  ITestShape* const before = target.GetObject();
  EXPECT_FALSE(target.DeSerializeFrom(damaged));
  // A failed read keeps the old object, pointer included. The new one must therefore be read
  // completely before it takes the place of the old.
  EXPECT_EQ(target.GetObject(), before);

  // A read of the same type never changes an object that a copy shares.
  TSerializableNamedTypedPointer<ITestShape> square("square", new CSquare(1));
  TSerializableNamedTypedPointer<ITestShape> copy = square;
  // The types match, which would allow reading in place, but the object is shared with the copy.
  // The read has to go into a separate object, so the copy still shows 1.
  ASSERT_TRUE(square.DeSerializeFrom(xml));
  EXPECT_EQ(square.GetObject()->GetSize(), 9);
  EXPECT_EQ(copy.GetObject()->GetSize(), 1);
}

TEST(NamedAttributesSerializer, StoresPairsSortedByName) {
  Containers::CNamedAttributes first;
  first.SetAttribute("zeta", "1");
  first.SetAttribute("alpha", "2");
  first.SetAttribute("mid", "3");
  // The same three pairs, set in another order. Sorting by name on writing makes both XML texts
  // equal, whatever the order of insertion.
  Containers::CNamedAttributes second;
  second.SetAttribute("mid", "3");
  second.SetAttribute("zeta", "1");
  second.SetAttribute("alpha", "2");
  CXmlDataObject a("R", CXmlBaseDataObject::kXmlAttributes);
  CXmlDataObject b("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(CNamedAttributesSerializer(first).SerializeTo(a));
  ASSERT_TRUE(CNamedAttributesSerializer(second).SerializeTo(b));
  EXPECT_EQ(
      Xml(a),
      "<R><namedValues itemCount=\"3\"><item0 name=\"alpha\" value=\"2\"/><item1 name=\"mid\" value=\"3\"/>"
      "<item2 name=\"zeta\" value=\"1\"/></namedValues></R>");
  EXPECT_EQ(Xml(a), Xml(b));

  CSerializableNamedAttributes read;
  read.SetAttribute("stale", "x");
  // A full read replaces the whole set, so "stale" is gone and looking it up gives null.
  EXPECT_TRUE(read.DeSerializeFrom(a));
  EXPECT_EQ(read.GetCount(), 3);
  EXPECT_STREQ(read.GetAttribute("mid"), "3");
  EXPECT_EQ(read.GetAttribute("stale"), nullptr);
}

TEST(NamedAttributesSerializer, AFullStreamWithoutValuesEmptiesAndFails) {
  Containers::CNamedAttributes target;
  target.SetAttribute("a", "1");
  CMemDataObject nothing;
  // Unlike a container read without a count, this failure does not keep the old content: the set
  // has already been emptied when false comes back.
  EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerializeFrom(nothing));
  EXPECT_EQ(target.GetCount(), 0);

  // Set again because the failed read above removed it.
  target.SetAttribute("a", "1");
  // In an incremental stream, missing values mean no change, so the read succeeds and "a" stays.
  EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(CIncrementalView(nothing)));
  EXPECT_STREQ(target.GetAttribute("a"), "1");
}

}  // namespace
}  // namespace Omber::Serialization
