/*
 * Writes native objects and values into a script dictionary through the write stream and reads
 * them back through the read stream, both working on the fixture's one dictionary. Nested objects
 * become nested dictionaries, and binary data becomes base64 text. Entries set directly on the
 * dictionary cover what a script could supply: loose texts, null handles and metadata. The tests
 * fix the conversion rules, what a failed read or write leaves behind, and which metadata a nested
 * object sees.
 */
#include <Omber/AngelScriptEngine/ASDictionaryDataStream.h>

#include <Omber/Containers/NamedAttributes.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

using namespace AngelScript;

// An object with one attribute of every kind and an optional child.
struct CRecord : public Serialization::ISerializable {
  bool flag = false;
  int count = 0;
  long long big = 0;
  float ratio = 0.0f;
  double value = 0.0;
  std::string name;
  std::vector<unsigned char> bytes;
  CRecord* child = nullptr;
  // Makes SerializeTo fail before it writes its first attribute.
  bool failWrite = false;
  const Containers::IConstNamedAttributes* seenMetadata = nullptr;

  bool SerializeTo(Serialization::IWriteDataStream& s) const override {
    if (failWrite) return false;
    // The chain stops at the first refused write, but the child below is written regardless,
    // because its call stands to the left of "&& ok".
    bool ok = s.WriteAttribute("flag", flag) && s.WriteAttribute("count", count) &&
              s.WriteAttribute("big", big) && s.WriteAttribute("ratio", ratio) &&
              s.WriteAttribute("value", value) && s.WriteAttribute("name", name.c_str()) &&
              s.WriteAttribute("bytes", bytes.data(), bytes.size());
    if (child) ok = s.WriteAttribute("child", *child) && ok;
    return ok;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& s) override {
    seenMetadata = s.GetReadMetadata();
    // Both pointers start null, so that the deletes below are harmless when the chain stops before
    // reaching them.
    char* text = nullptr;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    bool ok = s.ReadAttribute("flag", flag) && s.ReadAttribute("count", count) &&
              s.ReadAttribute("big", big) && s.ReadAttribute("ratio", ratio) &&
              s.ReadAttribute("value", value) && s.ReadAttribute("name", text) &&
              s.ReadAttribute("bytes", data, size);
    if (text) name = text;
    if (data) bytes.assign(data, data + size);
    // The reads hand over arrays made with new[], which the caller must free.
    delete[] text;
    delete[] data;
    if (child) ok = s.ReadAttribute("child", *child) && ok;
    return ok;
  }
};

class ASDictionaryDataStream : public ::testing::Test {
 protected:
  // engine_ is declared before dictionary_, so it exists when the dictionary is created, and the
  // destructor releases the dictionary while the engine is still alive.
  ASDictionaryDataStream() : dictionary_(CScriptDictionary::Create(engine_.Get())) {}
  ~ASDictionaryDataStream() override { dictionary_->Release(); }

  void SetString(CScriptDictionary& d, const char* key, const std::string& text) {
    // Set takes a non-const pointer to the value, so the const text is copied into a local first.
    std::string copy = text;
    d.Set(key, &copy, engine_->GetTypeIdByDecl("string"));
  }

  Testing::CScriptTestEngine engine_;
  CScriptDictionary* dictionary_;
};

TEST_F(ASDictionaryDataStream, ObjectsRoundTripWithNestedDictionaries) {
  CRecord inner;
  inner.count = -3;
  inner.name = "inner";
  CRecord outer;
  outer.flag = true;
  outer.count = -7;
  // Needs more than 32 bits, so a value cut down to int on the way would show.
  outer.big = 1LL << 40;
  outer.ratio = 0.25f;
  outer.value = 2.5;
  outer.name = "outer";
  outer.bytes = {0, 1, 2, 255};
  outer.child = &inner;
  {
    CASDictionaryWriteDataStream stream(*engine_.Get(), *dictionary_);
    ASSERT_TRUE(outer.SerializeTo(stream));
    EXPECT_EQ(stream.GetWriteMetadata(), nullptr);
  }
  // The dictionary holds the widened types: an int is stored as a 64-bit integer and a float as a
  // double.
  EXPECT_EQ(dictionary_->GetTypeId("count"), asTYPEID_INT64);
  EXPECT_EQ(dictionary_->GetTypeId("ratio"), asTYPEID_DOUBLE);
  EXPECT_EQ(dictionary_->GetTypeId("flag"), asTYPEID_BOOL);
  EXPECT_EQ(dictionary_->GetTypeId("child"), engine_->GetTypeIdByDecl("dictionary@"));
  std::string encoded;
  ASSERT_TRUE(dictionary_->Get("bytes", &encoded, engine_->GetTypeIdByDecl("string")));
  // Bytes 0, 1, 2 fill one group of three and give "AAEC"; the lone 255 gives "/w" and two padding
  // signs.
  EXPECT_EQ(encoded, "AAEC/w==");

  CRecord readInner;
  CRecord read;
  // Must be set before reading, since DeSerializeFrom reads "child" only when it has an object to
  // fill.
  read.child = &readInner;
  CASDictionaryReadDataStream stream(*engine_.Get(), *dictionary_);
  EXPECT_FALSE(stream.IsIncremental());
  ASSERT_TRUE(read.DeSerializeFrom(stream));
  EXPECT_EQ(read.flag, true);
  EXPECT_EQ(read.count, -7);
  EXPECT_EQ(read.big, 1LL << 40);
  // 0.25 is exact in binary, so the trip through double compares equal.
  EXPECT_EQ(read.ratio, 0.25f);
  EXPECT_EQ(read.value, 2.5);
  EXPECT_EQ(read.name, "outer");
  EXPECT_EQ(read.bytes, outer.bytes);
  EXPECT_EQ(readInner.count, -3);
  EXPECT_EQ(readInner.name, "inner");
}

TEST_F(ASDictionaryDataStream, NumbersConvertAndTextsParse) {
  {
    CASDictionaryWriteDataStream w(*engine_.Get(), *dictionary_);
    w.WriteAttribute("seven", 7);
    w.WriteAttribute("half", 2.5);
    // A null text still makes an entry, which reads back below as an empty string.
    w.WriteAttribute("null", static_cast<const char*>(nullptr));
    w.WriteAttribute("zero", 0);
    w.WriteAttribute("no", false);
  }
  // Number reads skip the leading blanks and stop at the first character that does not fit, giving
  // 12; "word" has no leading digits and is refused.
  SetString(*dictionary_, "mixed", "  12abc");
  SetString(*dictionary_, "word", "abc");
  SetString(*dictionary_, "textZero", "0");
  CScriptDictionary* nothing = nullptr;
  dictionary_->Set("handle", &nothing, engine_->GetTypeIdByDecl("dictionary@"));

  CASDictionaryReadDataStream r(*engine_.Get(), *dictionary_);
  double d = 0;
  int i = 0;
  float f = 0;
  long long ll = 0;
  EXPECT_TRUE(r.ReadAttribute("seven", d));
  EXPECT_EQ(d, 7.0);
  EXPECT_TRUE(r.ReadAttribute("half", i));
  // The fraction is dropped: 2.5 reads as 2.
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(r.ReadAttribute("mixed", i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(r.ReadAttribute("mixed", d));
  EXPECT_EQ(d, 12.0);
  EXPECT_TRUE(r.ReadAttribute("mixed", f));
  EXPECT_EQ(f, 12.0f);
  EXPECT_TRUE(r.ReadAttribute("mixed", ll));
  EXPECT_EQ(ll, 12);
  EXPECT_FALSE(r.ReadAttribute("word", i));
  EXPECT_FALSE(r.ReadAttribute("word", d));

  struct BoolCase {
    const char* key;
    bool expected;
  };
  // As a bool, a text is true whatever it says, even "0"; a number is true unless zero; a null
  // handle is false.
  for (BoolCase c : {BoolCase{"textZero", true}, BoolCase{"word", true}, BoolCase{"seven", true},
                     BoolCase{"zero", false}, BoolCase{"no", false}, BoolCase{"handle", false}}) {
    // Starts as the opposite of the expected value, so a read that leaves it untouched fails the
    // check.
    bool b = !c.expected;
    EXPECT_TRUE(r.ReadAttribute(c.key, b)) << c.key;
    EXPECT_EQ(b, c.expected) << c.key;
  }

  // A non-null marker that must not be freed: the refused read of a number comes first, and the
  // read of "null" has to replace it with a real array before the delete.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_FALSE(r.ReadAttribute("seven", text));
  EXPECT_TRUE(r.ReadAttribute("null", text));
  EXPECT_STREQ(text, "");
  delete[] text;

  // A missing key fails the read and leaves the caller's value as it was.
  i = 99;
  EXPECT_FALSE(r.ReadAttribute("missing", i));
  EXPECT_EQ(i, 99);
}

TEST_F(ASDictionaryDataStream, BinaryReadsCheckTheBuffer) {
  const unsigned char bytes[] = {10, 20, 30, 40, 50};
  {
    CASDictionaryWriteDataStream w(*engine_.Get(), *dictionary_);
    w.WriteAttribute("bytes", bytes, sizeof(bytes));
  }
  // The "!" is outside the base64 alphabet, so the entry exists but cannot be decoded.
  SetString(*dictionary_, "notBase64", "abc!");
  CASDictionaryReadDataStream r(*engine_.Get(), *dictionary_);
  unsigned long size = 0;
  // A null buffer asks for the size alone and counts as success.
  EXPECT_TRUE(r.ReadBinaryAttribute("bytes", nullptr, size));
  EXPECT_EQ(size, 5u);
  unsigned char small[4] = {};
  // The size goes in as the buffer's capacity and comes out as the data's length: 4 goes in, 5
  // comes out, and nothing is copied because the data does not fit.
  size = sizeof(small);
  EXPECT_FALSE(r.ReadBinaryAttribute("bytes", small, size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(small[0], 0);
  unsigned char buffer[8] = {};
  size = sizeof(buffer);
  EXPECT_TRUE(r.ReadBinaryAttribute("bytes", buffer, size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(buffer, bytes, 5), 0);

  unsigned char* data = nullptr;
  int intSize = 0;
  EXPECT_TRUE(r.ReadAttribute("bytes", data, intSize));
  EXPECT_EQ(intSize, 5);
  delete[] data;
  // Reset so that the next check shows a failed decode allocates nothing.
  data = nullptr;
  EXPECT_FALSE(r.ReadAttribute("notBase64", data, intSize));
  EXPECT_EQ(data, nullptr);
  size = sizeof(buffer);
  EXPECT_FALSE(r.ReadBinaryAttribute("notBase64", buffer, size));
}

TEST_F(ASDictionaryDataStream, FailedNestedObjectLeavesNoEntry) {
  CRecord failing;
  failing.failWrite = true;
  CRecord fine;
  CASDictionaryWriteDataStream w(*engine_.Get(), *dictionary_);
  // The nested object's failure reaches the caller, and no half-filled dictionary stays under the
  // key.
  EXPECT_FALSE(w.WriteAttribute("failing", failing));
  EXPECT_FALSE(dictionary_->Exists("failing"));
  EXPECT_TRUE(w.WriteAttribute("fine", fine));
  EXPECT_EQ(dictionary_->GetTypeId("fine"), engine_->GetTypeIdByDecl("dictionary@"));

  CASDictionaryReadDataStream r(*engine_.Get(), *dictionary_);
  CRecord target;
  EXPECT_FALSE(r.ReadAttribute("failing", target));
  EXPECT_FALSE(r.ReadAttribute("flag", target)) << "not a dictionary";
}

TEST_F(ASDictionaryDataStream, MetadataComesFromTheRootDictionary) {
  int dictionaryTypeId = engine_->GetTypeIdByDecl("dictionary@");
  CScriptDictionary* metadata = CScriptDictionary::Create(engine_.Get());
  SetString(*metadata, "ApplicativeContext", "Preset");
  metadata->Set("number", static_cast<asINT64>(3));
  dictionary_->Set("[@METADATA]", &metadata, dictionaryTypeId);
  // The entry keeps its own reference to the metadata, so the one from Create is given back here.
  metadata->Release();

  // The nested dictionary has metadata of its own, which nested readers ignore.
  CScriptDictionary* child = CScriptDictionary::Create(engine_.Get());
  CScriptDictionary* childMetadata = CScriptDictionary::Create(engine_.Get());
  SetString(*childMetadata, "ApplicativeContext", "Undo");
  child->Set("[@METADATA]", &childMetadata, dictionaryTypeId);
  childMetadata->Release();
  dictionary_->Set("child", &child, dictionaryTypeId);
  child->Release();

  // Records the metadata pointer that a nested object is offered while it is read.
  struct CProbe : public Serialization::IDeSerialize {
    const Containers::IConstNamedAttributes* seen = nullptr;
    bool DeSerializeFrom(const Serialization::IReadDataStream& s) override {
      seen = s.GetReadMetadata();
      return true;
    }
  } probe;
  CASDictionaryReadDataStream r(*engine_.Get(), *dictionary_);
  ASSERT_TRUE(r.ReadAttribute("child", probe));
  ASSERT_NE(probe.seen, nullptr);
  // The same pointer, not just equal content: the nested reader passes on the root reader's
  // metadata.
  EXPECT_EQ(probe.seen, r.GetReadMetadata());
  EXPECT_STREQ(probe.seen->GetAttribute("ApplicativeContext"), "Preset");
  // Only text entries show as attributes here; the integer 3 stored under "number" gives null.
  EXPECT_EQ(probe.seen->GetAttribute("number"), nullptr);

  struct CWriteProbe : public Serialization::ISerialize {
    // Starts non-null, so that the null found at the end proves SerializeTo ran and was given no
    // metadata.
    mutable const Containers::IConstNamedAttributes* seen =
        reinterpret_cast<const Containers::IConstNamedAttributes*>(1);
    bool SerializeTo(Serialization::IWriteDataStream& s) const override {
      seen = s.GetWriteMetadata();
      return true;
    }
  } writeProbe;
  CASDictionaryWriteDataStream w(*engine_.Get(), *dictionary_);
  // The writer takes its metadata from the entry already in the root dictionary; the writer for
  // the nested object has none, unlike a nested reader.
  ASSERT_NE(w.GetWriteMetadata(), nullptr);
  EXPECT_STREQ(w.GetWriteMetadata()->GetAttribute("ApplicativeContext"), "Preset");
  EXPECT_TRUE(w.WriteAttribute("written", writeProbe));
  EXPECT_EQ(writeProbe.seen, nullptr);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
