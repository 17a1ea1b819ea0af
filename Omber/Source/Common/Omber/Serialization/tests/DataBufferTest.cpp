/*
 * Checks that a CDataBuffer carries one typed value intact through its two outside forms, a data
 * stream with "type" and "value" attributes and a flat run of bytes, as well as through copies and
 * the factory registry. ByteForm doubles as the yardstick for comparing two buffers, since it
 * covers type, size and content at once. Several tests feed bad input to a buffer that already
 * holds a value, which must survive the failed read. Streams in memory, in XML and behind an
 * incremental view take turns as carrier; behind the view a missing attribute means "unchanged"
 * instead of an error.
 */
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/DataBuffer.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace Omber::Serialization {
namespace {

using Bytes = std::vector<unsigned char>;

// Sizes the vector by ComputeContentSize, then lets the write report its own length; a mismatch
// between the two fails the calling test. The checks are EXPECT because ASSERT needs a function
// returning void.
Bytes ByteForm(CDataBuffer const& buffer) {
  Bytes bytes(buffer.ComputeContentSize());
  unsigned long size = 0;
  EXPECT_TRUE(buffer.WriteContentToBytes(bytes.data(), size));
  EXPECT_EQ(size, bytes.size());
  return bytes;
}

// Keeps a missing attribute apart from one stored as a null text. The stream hands over a new[]
// text, freed here after the result string has been built from it.
std::string ReadString(IReadDataStream const& stream, char const* name) {
  char* text = nullptr;
  if (!stream.ReadAttribute(name, text)) return "<absent>";
  std::unique_ptr<char[]> owned(text);
  return text ? text : "<null>";
}

TEST(DataBuffer, AStringHasItsTerminatorInItsSizeAndForms) {
  CDataBuffer buffer;
  buffer.SetValue("abc");
  EXPECT_EQ(buffer.GetValueType(), CDataBuffer::kString);
  EXPECT_EQ(buffer.GetSize(), 4u);

  CMemDataObject stream;
  ASSERT_TRUE(buffer.SerializeTo(stream));
  EXPECT_EQ(ReadString(stream, "type"), "String");
  EXPECT_EQ(ReadString(stream, "value"), "abc");

  // A type byte, then the length in eight bytes with the lowest first, then the content: 1 + 8 + 4
  // = 13 bytes for "abc", the terminator counted.
  EXPECT_EQ(ByteForm(buffer), (Bytes{0x06, 0x04, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0}));
}

TEST(DataBuffer, EveryKindTravelsThroughTheStreamAndByteForms) {
  std::vector<std::unique_ptr<CDataBuffer>> buffers;
  // The generic parameter keeps the argument's own type, so 2.5f reaches the float overload of
  // SetValue and -0.1 the double one. A fixed parameter type would convert them all to one kind.
  auto add = [&](auto const& value) {
    buffers.push_back(std::make_unique<CDataBuffer>());
    buffers.back()->SetValue(value);
  };
  add(true);
  add(-5);
  add(1LL << 40);
  add(2.5f);
  add(-0.1);
  add("text");
  // The zero in the middle shows that a block's length comes from the given size and not from a
  // terminator.
  unsigned char const block[3] = {1, 0, 255};
  buffers.push_back(std::make_unique<CDataBuffer>());
  buffers.back()->SetValue(block, 3ul);
  Testing::CSettings::CPart part;
  part.count = 12;
  add(static_cast<ISerialize const&>(part));

  for (auto const& buffer : buffers) {
    CXmlDataObject xml("R", CXmlBaseDataObject::kXmlTypedElements);
    ASSERT_TRUE(buffer->SerializeTo(xml)) << buffer->GetValueType();
    CDataBuffer fromStream;
    ASSERT_TRUE(fromStream.DeSerializeFrom(xml));
    // Equal byte forms prove type, length and content together, without a getter for every kind.
    EXPECT_EQ(ByteForm(fromStream), ByteForm(*buffer));

    Bytes bytes = ByteForm(*buffer);
    CDataBuffer fromBytes;
    // The size goes in as the number of bytes available and comes back as the number consumed,
    // here the whole form.
    unsigned long size = bytes.size();
    ASSERT_TRUE(fromBytes.ReadContentFromBytes(bytes.data(), size));
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(ByteForm(fromBytes), bytes);
  }
}

TEST(DataBuffer, FixedKindsReadOnlyWithTheirTypeAndSize) {
  // A bool whose stored length is 5 reads neither as bool nor writes its stream form.
  Bytes const bytes = {0x02, 0x05, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  CDataBuffer buffer;
  unsigned long size = bytes.size();
  // The read succeeds because the five content bytes match the stored length 5. That a bool cannot
  // have this length is noticed later, by GetValue and SerializeTo.
  ASSERT_TRUE(buffer.ReadContentFromBytes(bytes.data(), size));
  bool value = false;
  EXPECT_FALSE(buffer.GetValue(value));
  CMemDataObject stream;
  EXPECT_FALSE(buffer.SerializeTo(stream));
  // The type is written before the value fails, so a failed SerializeTo can leave a partly filled
  // stream behind.
  EXPECT_EQ(ReadString(stream, "type"), "Bool");

  CDataBuffer integer;
  integer.SetValue(3);
  double d = 0;
  long long ll = 0;
  // Numbers are not converted between kinds: the int 3 would fit a double or a long long, yet both
  // reads are refused.
  EXPECT_FALSE(integer.GetValue(d));
  EXPECT_FALSE(integer.GetValue(ll));
  int i = 0;
  EXPECT_TRUE(integer.GetValue(i));
  EXPECT_EQ(i, 3);
}

TEST(DataBuffer, AFullStreamWithoutValueFailsAndKeepsTheBuffer) {
  CMemDataObject stream;
  stream.WriteAttribute("type", "Float64");
  CDataBuffer buffer;
  buffer.SetValue(7);
  // The stream is not incremental, so the missing "value" is an error. The type is not taken over
  // by itself either: the buffer is still the int 7, not a Float64.
  EXPECT_FALSE(buffer.DeSerializeFrom(stream));
  int value = 0;
  EXPECT_TRUE(buffer.GetValue(value));
  EXPECT_EQ(value, 7);
}

TEST(DataBuffer, AnIncrementalStreamKeepsWhatItLeavesOut) {
  CDataBuffer buffer;
  buffer.SetValue(1.5);
  CMemDataObject typeOnly;
  typeOnly.WriteAttribute("type", "Float64");
  // The type named is the one the buffer already has, so the missing value reads as "unchanged"
  // and 1.5 stays.
  EXPECT_TRUE(buffer.DeSerializeFrom(Testing::CIncrementalView(typeOnly)));
  double value = 0;
  EXPECT_TRUE(buffer.GetValue(value));
  EXPECT_EQ(value, 1.5);

  // A changed value without "type" keeps the type and takes the value.
  CDataBuffer text;
  text.SetValue("old");
  CMemDataObject valueOnly;
  valueOnly.WriteAttribute("value", "new");
  EXPECT_TRUE(text.DeSerializeFrom(Testing::CIncrementalView(valueOnly)));
  char* read = nullptr;
  // GetValue hands out a new[] copy of the text that the caller must delete.
  ASSERT_TRUE(text.GetValue(read));
  EXPECT_STREQ(read, "new");
  delete[] read;

  // A type change needs its value.
  CMemDataObject changedType;
  changedType.WriteAttribute("type", "Int32");
  // Keeping 1.5 under the type Int32 would pair a type with foreign content, so the read fails and
  // the buffer stays Float64.
  EXPECT_FALSE(buffer.DeSerializeFrom(Testing::CIncrementalView(changedType)));
  EXPECT_EQ(buffer.GetValueType(), CDataBuffer::kFloat64);
}

TEST(DataBuffer, AnUnknownTypeNameFails) {
  CMemDataObject stream;
  // Type names are case-sensitive; a valid value is supplied so that the lower-case "f" alone can
  // cause the failure.
  stream.WriteAttribute("type", "float64");
  stream.WriteAttribute("value", 1.0);
  CDataBuffer buffer;
  buffer.SetValue("keep");
  EXPECT_FALSE(buffer.DeSerializeFrom(stream));
  // An unknown name fails in an incremental stream too; it is not passed over as if the type had
  // been left out.
  EXPECT_FALSE(buffer.DeSerializeFrom(Testing::CIncrementalView(stream)));
  EXPECT_TRUE(buffer.Equals("keep"));
}

TEST(DataBuffer, DamagedByteFormsFailWithNothingConsumedAndKeepTheBuffer) {
  CDataBuffer source;
  source.SetValue("abc");
  Bytes const valid = ByteForm(source);
  // The second entry has a fitting length of 4, but its last byte is 'd' where a string must end
  // in zero.
  std::vector<Bytes> damaged = {{0x09, 0, 0, 0, 0, 0, 0, 0, 0},
                                {0x06, 0x04, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'}};
  // Adds the prefixes of 1 to 12 bytes of the 13-byte form, cutting it inside the length as well
  // as inside the text.
  for (size_t length = 1; length < valid.size(); ++length)
    damaged.emplace_back(valid.begin(), valid.begin() + length);
  for (Bytes const& bytes : damaged) {
    CDataBuffer buffer;
    buffer.SetValue(42);
    unsigned long size = bytes.size();
    EXPECT_FALSE(buffer.ReadContentFromBytes(bytes.data(), size)) << bytes.size();
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(buffer.Equals(42));
  }
  CDataBuffer buffer;
  unsigned long size = 0;
  // Zero available bytes fail although the pointer leads to a valid form: the size decides, not
  // the memory behind it.
  EXPECT_FALSE(buffer.ReadContentFromBytes(valid.data(), size));
}

// A lone Object type byte reads only at the very end of a form; such a
// buffer writes an empty object, which reads back wherever it stands.
TEST(DataBuffer, AnObjectWithoutNestedObjectWritesAFormThatReadsBack) {
  Bytes const lone = {0x01};
  CDataBuffer buffer;
  unsigned long size = 1;
  ASSERT_TRUE(buffer.ReadContentFromBytes(lone.data(), size));
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(buffer.GetValueType(), CDataBuffer::kObject);
  Bytes bytes = ByteForm(buffer);
  EXPECT_EQ(bytes, (Bytes{0x01, 'O', 'm', 'M', 'm', 0, 0, 0, 0, 0, 0, 0, 0}));
  bytes.push_back(0x07);  // what follows it in a larger form
  CDataBuffer read;
  size = bytes.size();
  ASSERT_TRUE(read.ReadContentFromBytes(bytes.data(), size));
  // Thirteen of the fourteen bytes are consumed. The count must stop before the 0x07, since a
  // reader of a larger form continues from there.
  EXPECT_EQ(size, bytes.size() - 1);
  EXPECT_EQ(read.GetValueType(), CDataBuffer::kObject);

  // Its stream form reads back too.
  CMemDataObject stream;
  ASSERT_TRUE(buffer.SerializeTo(stream));
  CDataBuffer fromStream;
  ASSERT_TRUE(fromStream.DeSerializeFrom(stream));
  EXPECT_EQ(fromStream.GetValueType(), CDataBuffer::kObject);
}

TEST(DataBuffer, GetBinaryValueReportsTheLengthNeeded) {
  CDataBuffer buffer;
  unsigned char const block[4] = {1, 2, 3, 4};
  buffer.SetValue(block, 4ul);
  unsigned char small[3] = {};
  unsigned long size = 3;
  // The size is the capacity on the way in and the needed length on the way out. With 3 for a
  // block of 4 nothing is copied, so small[0] stays 0.
  EXPECT_FALSE(buffer.GetBinaryValue(small, size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(small[0], 0);
  size = 0;
  // A null target with capacity 0 is a pure question for the length and counts as success, unlike
  // a target that is too small.
  EXPECT_TRUE(buffer.GetBinaryValue(nullptr, size));
  EXPECT_EQ(size, 4u);
}

TEST(DataBuffer, ANewNestedValueReplacesTheWholeOldOne) {
  struct CFirst : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override {
      return s.WriteAttribute("a", 1) && s.WriteAttribute("b", 2);
    }
  } first;
  struct CSecond : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteAttribute("a", 3); }
  } second;
  CDataBuffer buffer;
  buffer.SetValue(first);
  // Writing the second object into the old nested one would overwrite "a" but leave "b" behind,
  // giving a count of 2 instead of 1.
  buffer.SetValue(second);
  ASSERT_NE(buffer.GetDataObject(), nullptr);
  EXPECT_EQ(buffer.GetDataObject()->GetCount(), 1);
  EXPECT_FALSE(buffer.GetDataObject()->HasAttribute("b"));
}

TEST(DataBuffer, ATypedObjectReportsAFailedPart) {
  struct CFailing : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream&) const override { return false; }
  } failing;
  CDataBuffer buffer;
  EXPECT_FALSE(buffer.SetValue(failing));
  CMemDataObject stream;
  struct CRefusing : public CMemDataObject {
    // Stores the part and still reports failure, so SerializeTo can only learn of it from the
    // return value. The using declaration keeps the other overloads visible, which this override
    // would otherwise hide.
    bool WriteAttribute(char const* name, ISerialize const& object) override {
      CMemDataObject::WriteAttribute(name, object);
      return false;
    }
    using CMemDataObject::WriteAttribute;
  } refusing;
  Testing::CSettings::CPart part;
  buffer.SetValue(part);
  EXPECT_FALSE(buffer.SerializeTo(refusing));
  EXPECT_TRUE(buffer.SerializeTo(stream));
}

TEST(DataBuffer, CopiesOwnTheirValues) {
  auto source = std::make_unique<CDataBuffer>();
  source->SetValue("abc");
  CDataBuffer copy(*source);
  // Changing and then destroying the source would show up in the copy if the two shared the text.
  source->SetValue("other");
  source.reset();
  EXPECT_EQ(copy.GetValueType(), CDataBuffer::kString);
  EXPECT_EQ(copy.GetSize(), 4u);
  EXPECT_TRUE(copy.Equals("abc"));

  auto object = std::make_unique<CDataBuffer>();
  Testing::CSettings::CPart part;
  part.count = 5;
  object->SetValue(part);
  CDataBuffer objectCopy(*object);
  object.reset();
  Testing::CSettings::CPart read;
  ASSERT_TRUE(objectCopy.GetValue(read));
  EXPECT_EQ(read.count, 5);
}

TEST(DataBuffer, EqualsComparesTypeSizeAndValue) {
  CDataBuffer f;
  f.SetValue(1.0f);
  EXPECT_TRUE(f.Equals(1.0f));
  // The type is compared before the value: 1.0f, 1.0 and 1 are equal as numbers but belong to
  // three kinds.
  EXPECT_FALSE(f.Equals(1.0));
  EXPECT_FALSE(f.Equals(1));
  CDataBuffer nan;
  nan.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(nan.Equals(0.0));  // neither is less than the other
  CDataBuffer nullText;
  nullText.SetValue(static_cast<char const*>(nullptr));
  EXPECT_TRUE(nullText.Equals(static_cast<char const*>(nullptr)));
  // A null text and an empty text are different values.
  EXPECT_FALSE(nullText.Equals(""));
  CDataBuffer block;
  unsigned char const bytes[2] = {1, 2};
  block.SetValue(bytes, 2ul);
  EXPECT_TRUE(block.Equals(bytes, 2ul));
  EXPECT_FALSE(block.Equals(bytes, 1ul));
  EXPECT_FALSE(block.Equals(static_cast<unsigned char const*>(nullptr), 0ul));
}

TEST(DataBuffer, IsRebuiltByItsTypeIdThroughTheFactoryRegistry) {
  char const* id = Runtime::TTypeInfo<CDataBuffer>::id;
  EXPECT_STREQ(id, "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");
  EXPECT_STREQ(Runtime::TTypeInfo<CDataBuffer>::name, "Serialization::CDataBuffer");
  std::unique_ptr<CDataBuffer> built(static_cast<CDataBuffer*>(Runtime::Utils::BuildObjectWithType(id, id)));
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetValueType(), CDataBuffer::kNone);
  // The second argument names the type the caller wants; a CDataBuffer asked for as an unrelated
  // interface gives null, not a wrongly typed pointer.
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(id, Runtime::TTypeInfo<Testing::ITestShape>::id), nullptr);

  CDataBuffer buffer;
  buffer.SetValue("stored");
  CXmlDataObject xml("R", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(xml.WriteAttribute("v", CTypeSerializer(&buffer)));
  CDataBuffer* read = nullptr;
  // The reader creates the object named by the stored type id and puts it into the pointer, after
  // which the caller owns it.
  TRuntimeDeSerializer<CDataBuffer> reader(&read);
  ASSERT_TRUE(xml.ReadAttribute("v", reader));
  std::unique_ptr<CDataBuffer> owned(read);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Equals("stored"));
}

}  // namespace
}  // namespace Omber::Serialization
