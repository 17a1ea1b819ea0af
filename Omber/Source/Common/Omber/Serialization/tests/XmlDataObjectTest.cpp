#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/XmlDataObject.h>

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace Omber::Serialization {
namespace {

using Testing::CSettings;

std::string Text(CXmlDataObject const& object) {
  char* text = nullptr;
  EXPECT_TRUE(object.SaveToString(text));
  std::unique_ptr<char[]> owned(text);
  return text ? text : "";
}

CSettings ExampleSettings() {
  CSettings settings;
  settings.gain = 0.5;
  settings.enabled = true;
  settings.title = "Lead";
  settings.blob = {1, 2, 3};
  settings.curve.count = 3;
  return settings;
}

struct LayoutCase {
  CXmlBaseDataObject::EStorageType layout;
  char const* text;
};

class XmlLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(XmlLayoutTest, WritesTheStoredTextOfEachLayoutAndReadsItBack) {
  CXmlDataObject object("Root", GetParam().layout);
  ASSERT_TRUE(ExampleSettings().SerializeTo(object));
  EXPECT_EQ(Text(object), GetParam().text);

  CXmlDataObject loaded("Other", GetParam().layout);
  ASSERT_TRUE(loaded.LoadFromString(GetParam().text));
  CSettings read;
  ASSERT_TRUE(read.DeSerializeFrom(loaded));
  EXPECT_EQ(read.gain, 0.5);
  EXPECT_TRUE(read.enabled);
  EXPECT_EQ(read.title, "Lead");
  EXPECT_EQ(read.blob, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(read.curve.count, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, XmlLayoutTest,
    testing::Values(
        LayoutCase{
            CXmlBaseDataObject::kXmlAttributes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root gain=\"0.5\" enabled=\"1\" title=\"Lead\" "
            "blob=\"AQID\"><curve count=\"3\"/></Root>"},
        LayoutCase{CXmlBaseDataObject::kXmlElements,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><gain>0.5</gain><enabled>1</enabled>"
                   "<title>Lead</title><blob>AQID</blob><curve><count>3</count></curve></Root>"},
        LayoutCase{CXmlBaseDataObject::kXmlTypedElements,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><DOUBLE name=\"gain\">0.5</DOUBLE>"
                   "<BOOL name=\"enabled\">1</BOOL><STRING name=\"title\">Lead</STRING><DATA "
                   "name=\"blob\">AQID</DATA>"
                   "<OBJECT name=\"curve\"><INTEGER name=\"count\">3</INTEGER></OBJECT></Root>"}));

// The texts of numbers are part of every stored state; a locale with a decimal
// comma must not change them.
TEST(XmlDataObject, FormatsNumbersInTheCLocale) {
  char const* previous = std::setlocale(LC_ALL, nullptr);
  std::string const saved = previous ? previous : "C";
  // Where no such locale is installed the checks run in the current one.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "fr_FR.UTF-8");

  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("f", 0.1f);
  object.WriteAttribute("d", 0.1);
  object.WriteAttribute("small", 1e-7);
  object.WriteAttribute("i", -42);
  object.WriteAttribute("ll", -9000000000LL);
  object.WriteAttribute("big", 1e300);
  EXPECT_STREQ(object.GetCharValue("f"), "0.10000000149");
  EXPECT_STREQ(object.GetCharValue("d"), "0.10000000000000000555");
  EXPECT_STREQ(object.GetCharValue("small"), "9.9999999999999995475e-08");
  EXPECT_STREQ(object.GetCharValue("i"), "-42");
  EXPECT_STREQ(object.GetCharValue("ll"), "-9000000000");
  EXPECT_STREQ(object.GetCharValue("big"), "1.0000000000000000525e+300");

  double d = 0;
  float f = 0;
  EXPECT_TRUE(object.ReadAttribute("d", d));
  EXPECT_EQ(d, 0.1);
  EXPECT_TRUE(object.ReadAttribute("f", f));
  EXPECT_EQ(f, 0.1f);

  std::setlocale(LC_ALL, saved.c_str());
}

class XmlBadNumberTest : public testing::TestWithParam<char const*> {};

TEST_P(XmlBadNumberTest, ATextThatIsNoNumberFailsAndLeavesTheValue) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("v", GetParam());
  int i = 7;
  long long ll = 7;
  double d = 7;
  float f = 7;
  bool b = true;
  EXPECT_FALSE(object.ReadAttribute("v", i));
  EXPECT_FALSE(object.ReadAttribute("v", ll));
  EXPECT_FALSE(object.ReadAttribute("v", d));
  EXPECT_FALSE(object.ReadAttribute("v", f));
  EXPECT_FALSE(object.ReadAttribute("v", b));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(ll, 7);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(f, 7);
  EXPECT_TRUE(b);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlBadNumberTest,
                         testing::Values("", "abc", "12abc", "1,5", "- 3", "true", "false", "0x10", "1e",
                                         "--1"));

TEST(XmlDataObject, ReadsNumbersWithSurroundingSpaceAndRefusesOutOfRangeIntegers) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlElements);
  object.WriteAttribute("spaced", " 12 ");
  object.WriteAttribute("plus", "+2.5");
  object.WriteAttribute("huge", "3000000000");
  int i = 0;
  double d = 0;
  EXPECT_TRUE(object.ReadAttribute("spaced", i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(object.ReadAttribute("plus", d));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(object.ReadAttribute("huge", i));
  long long ll = 0;
  EXPECT_TRUE(object.ReadAttribute("huge", ll));
  EXPECT_EQ(ll, 3000000000LL);
}

TEST(XmlDataObject, BoolsAreOnlyOneOrZero) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("one", "1");
  object.WriteAttribute("zero", "0");
  object.WriteAttribute("two", "2");
  bool value = false;
  EXPECT_TRUE(object.ReadAttribute("one", value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(object.ReadAttribute("zero", value));
  EXPECT_FALSE(value);
  value = true;
  EXPECT_FALSE(object.ReadAttribute("two", value));
  EXPECT_TRUE(value);
}

TEST(XmlDataObject, MissingValuesFailAndLeaveTheOutputAlone) {
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("Root", layout);
    int i = 5;
    char* text = reinterpret_cast<char*>(&i);
    unsigned char* bytes = nullptr;
    unsigned long size = 9;
    EXPECT_FALSE(object.ReadAttribute("none", i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(object.ReadAttribute("none", text));
    EXPECT_EQ(text, reinterpret_cast<char*>(&i));
    EXPECT_FALSE(object.ReadAttribute("none", bytes, size));
    EXPECT_EQ(size, 9u);
    Testing::CSettings::CPart part;
    EXPECT_FALSE(object.ReadAttribute("none", part));
  }
}

TEST(XmlDataObject, RewritingANameKeepsOneValueAtTheEnd) {
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("R", layout);
    object.WriteAttribute("a", 1);
    object.WriteAttribute("b", 2);
    object.WriteAttribute("a", 3);
    CXmlDataObject expected("R", layout);
    expected.WriteAttribute("b", 2);
    expected.WriteAttribute("a", 3);
    EXPECT_EQ(Text(object), Text(expected)) << "layout " << layout;
  }
}

TEST(XmlDataObject, AValueAndANestedObjectOfOneNameDoNotCoexistInTheAttributeLayout) {
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  Testing::CSettings::CPart part;
  part.count = 4;
  object.WriteAttribute("x", 1);
  object.WriteAttribute("x", part);
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><x count=\"4\"/></R>");
  object.WriteAttribute("x", 2);
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R x=\"2\"/>");
}

TEST(XmlDataObject, NamesMustBeXmlNamesExceptInTheTypedLayout) {
  CXmlDataObject attributes("R", CXmlBaseDataObject::kXmlAttributes);
  CXmlDataObject elements("R", CXmlBaseDataObject::kXmlElements);
  CXmlDataObject typed("R", CXmlBaseDataObject::kXmlTypedElements);
  for (char const* name : {"two words", "1st", "a<b", ""}) {
    EXPECT_FALSE(attributes.WriteAttribute(name, 1)) << name;
    EXPECT_FALSE(elements.WriteAttribute(name, "x")) << name;
    EXPECT_TRUE(typed.WriteAttribute(name, 1)) << name;
  }
  EXPECT_EQ(Text(attributes), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>");

  CXmlDataObject reloaded("X", CXmlBaseDataObject::kXmlTypedElements);
  ASSERT_TRUE(reloaded.LoadFromString(Text(typed).c_str()));
  int value = 0;
  EXPECT_TRUE(reloaded.ReadAttribute("a<b", value));
  EXPECT_EQ(value, 1);
}

TEST(XmlDataObject, EmptyTextsAndBlocksSurviveATripThroughText) {
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("R", layout);
    object.WriteAttribute("text", "");
    object.WriteAttribute("none", static_cast<char const*>(nullptr));
    object.WriteAttribute("block", static_cast<unsigned char const*>(nullptr), 0ul);
    CXmlDataObject copy(object);
    for (CXmlDataObject const* o : {&object, &copy}) {
      char* text = nullptr;
      ASSERT_TRUE(o->ReadAttribute("text", text));
      EXPECT_STREQ(text, "");
      delete[] text;
      ASSERT_TRUE(o->ReadAttribute("none", text));
      EXPECT_STREQ(text, "");
      delete[] text;
      unsigned char* bytes = reinterpret_cast<unsigned char*>(1);
      unsigned long size = 9;
      ASSERT_TRUE(o->ReadAttribute("block", bytes, size));
      EXPECT_EQ(bytes, nullptr);
      EXPECT_EQ(size, 0u);
    }
  }
}

// A reference to character 0 cuts a text to nothing; such a text prints as
// an element without content, and printing again gives the same text.
TEST(XmlDataObject, ATextCutToNothingPrintsTheSameEveryTime) {
  CXmlDataObject loaded("R", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(loaded.LoadFromString("<R><v>&#0;2;</v></R>"));
  std::string const printed = Text(loaded);
  EXPECT_EQ(printed, "<R><v/></R>");
  CXmlDataObject reloaded("R", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(reloaded.LoadFromString(printed.c_str()));
  EXPECT_EQ(Text(reloaded), printed);
}

TEST(XmlDataObject, TextsAreEscapedAndReadBackByteForByte) {
  std::string const tricky = "a<b & \"c\" 'd' > \xC3\xA9";
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("R", layout);
    object.WriteAttribute("t", tricky.c_str());
    CXmlDataObject loaded("X", layout);
    ASSERT_TRUE(loaded.LoadFromString(Text(object).c_str()));
    char* text = nullptr;
    ASSERT_TRUE(loaded.ReadAttribute("t", text));
    EXPECT_EQ(std::string(text), tricky);
    delete[] text;
  }
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("t", "<&>\"'");
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R t=\"&lt;&amp;&gt;&quot;&apos;\"/>");
}

// White space survives in every layout, through the compact text and the
// indented file: carriage returns and texts made only of white space too.
TEST(XmlDataObject, WhiteSpaceReadsBackExactly) {
  std::string const texts[] = {" ",        "\t",   "\n",        "\r",  "\r\n",
                               " \t\r\n ", "\v\f", "a\r\nb\rc", " a ", "\n<&>\n"};
  std::string const path = testing::TempDir() + "xml-data-object-space.xml";
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("R", layout);
    for (size_t i = 0; i < std::size(texts); ++i)
      object.WriteAttribute(("t" + std::to_string(i)).c_str(), texts[i].c_str());
    CXmlDataObject fromText("X", layout);
    ASSERT_TRUE(fromText.LoadFromString(Text(object).c_str()));
    ASSERT_TRUE(object.SaveFile(path.c_str()));
    CXmlDataObject fromFile("X", layout);
    ASSERT_TRUE(fromFile.LoadFile(path.c_str()));
    for (CXmlDataObject const* loaded : {&fromText, &fromFile}) {
      for (size_t i = 0; i < std::size(texts); ++i) {
        char* text = nullptr;
        ASSERT_TRUE(loaded->ReadAttribute(("t" + std::to_string(i)).c_str(), text));
        EXPECT_EQ(std::string(text), texts[i]) << "layout " << layout << ", text " << i;
        delete[] text;
      }
    }
  }
  std::remove(path.c_str());
}

TEST(XmlDataObject, DamagedBase64FailsAndLeavesTheOutputAlone) {
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  for (char const* text : {"AQI", "AQ=D", "A===", "AQ!D", "====", "AQID="}) {
    object.WriteAttribute("b", text);
    unsigned char* bytes = nullptr;
    unsigned long size = 7;
    EXPECT_FALSE(object.ReadAttribute("b", bytes, size)) << text;
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 7u);
    unsigned char buffer[8];
    EXPECT_FALSE(object.ReadBinaryAttribute("b", buffer, size)) << text;
  }
  object.WriteAttribute("b", "AQ==");
  unsigned char* bytes = nullptr;
  int size = 0;
  ASSERT_TRUE(object.ReadAttribute("b", bytes, size));
  ASSERT_EQ(size, 1);
  EXPECT_EQ(bytes[0], 1);
  delete[] bytes;
}

TEST(XmlDataObject, ReadBinaryAttributeReportsTheLengthNeeded) {
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlElements);
  unsigned char const data[5] = {9, 8, 7, 6, 5};
  object.WriteAttribute("b", data, 5ul);
  unsigned long size = 0;
  EXPECT_TRUE(object.ReadBinaryAttribute("b", nullptr, size));
  EXPECT_EQ(size, 5u);
  unsigned char small[4] = {0, 0, 0, 0};
  size = 4;
  EXPECT_FALSE(object.ReadBinaryAttribute("b", small, size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(small[0], 0);
  unsigned char exact[5] = {};
  size = 5;
  EXPECT_TRUE(object.ReadBinaryAttribute("b", exact, size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(exact, data, 5), 0);
}

TEST(XmlDataObject, TheTypedLayoutFindsValuesByNameWhateverTheirType) {
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlTypedElements);
  object.WriteAttribute("v", 2.0f);
  int value = 0;
  EXPECT_TRUE(object.ReadAttribute("v", value));
  EXPECT_EQ(value, 2);
}

TEST(XmlDataObject, LoadingAcceptsAnyRootAndCopiesKeepTheRootName) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(object.LoadFromString("<Preset a=\"1\"/>"));
  EXPECT_STREQ(object.GetName(), "Preset");
  CXmlDataObject copy(object);
  EXPECT_STREQ(copy.GetName(), "Preset");
  int value = 0;
  EXPECT_TRUE(copy.ReadAttribute("a", value));
  EXPECT_EQ(value, 1);
  // The copy has a document of its own.
  object.WriteAttribute("a", 2);
  EXPECT_TRUE(copy.ReadAttribute("a", value));
  EXPECT_EQ(value, 1);
}

TEST(XmlDataObject, LoadFromStringTakesOnlyTheGivenLength) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  char const text[] = "<A x=\"1\"/><garbage";
  EXPECT_TRUE(object.LoadFromString(text, 10));
  EXPECT_FALSE(object.LoadFromString(text));
}

TEST(XmlDataObject, MalformedTextFailsAndLeavesNoElement) {
  for (char const* text : {"", "<a>", "<a></b>", "not xml", "<a x=\"1></a>", "<?xml version=\"1.0\"?>"}) {
    CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
    EXPECT_FALSE(object.LoadFromString(text)) << text;
    EXPECT_EQ(object.GetName(), nullptr);
    EXPECT_FALSE(object.WriteAttribute("a", 1));
    int value = 0;
    EXPECT_FALSE(object.ReadAttribute("a", value));
    EXPECT_EQ(Text(object), "");
    ASSERT_TRUE(object.LoadFromString("<ok/>"));
    EXPECT_STREQ(object.GetName(), "ok");
  }
}

TEST(XmlDataObject, OnlyOneWellFormedElementLoadsAndAFailureTellsWhy) {
  for (char const* text : {"<a x=\"1\"/></b><c/>", "<a/></a>", "<a/>garbage", "<a/><b/>", "<o/>></P>",
                           "<a/><!DOCTYPE a>", "<!-- only a comment -->"}) {
    CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
    EXPECT_FALSE(object.LoadFromString(text)) << text;
    EXPECT_EQ(object.GetName(), nullptr) << text;
    EXPECT_STRNE(object.GetLoadError(), "") << text;
  }
  for (char const* text :
       {"<?xml version=\"1.0\"?><!-- before --><!DOCTYPE a><a><b/></a><!-- after -->", "\n<a/>\n\n"}) {
    CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
    EXPECT_TRUE(object.LoadFromString(text)) << text << ": " << object.GetLoadError();
    EXPECT_STREQ(object.GetName(), "a");
    EXPECT_STREQ(object.GetLoadError(), "");
  }
}

// An object nested as deep as the reader goes is written and read back in
// every layout; one level deeper is refused by the writer and the reader.
TEST(XmlDataObject, WritingAndReadingStopAtTheSameNesting) {
  struct CChain : public virtual ISerializable {
    int levels = 0;
    bool SerializeTo(IWriteDataStream& stream) const override {
      if (levels == 0) return stream.WriteAttribute("end", true);
      CChain next;
      next.levels = levels - 1;
      return stream.WriteAttribute("next", next);
    }
    bool DeSerializeFrom(IReadDataStream const& stream) override {
      bool end = false;
      if (stream.ReadAttribute("end", end)) return true;
      CChain next;
      if (!stream.ReadAttribute("next", next)) return false;
      levels = next.levels + 1;
      return true;
    }
  };
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CChain deepest;
    deepest.levels = kMaxNestedObjectsDepth;
    CXmlDataObject object("R", layout);
    ASSERT_TRUE(deepest.SerializeTo(object)) << layout;
    CXmlDataObject loaded("X", layout);
    ASSERT_TRUE(loaded.LoadFromString(Text(object).c_str())) << loaded.GetLoadError();
    CChain read;
    ASSERT_TRUE(read.DeSerializeFrom(loaded)) << layout;
    EXPECT_EQ(read.levels, kMaxNestedObjectsDepth);

    CChain tooDeep;
    tooDeep.levels = kMaxNestedObjectsDepth + 1;
    CXmlDataObject refused("R", layout);
    EXPECT_FALSE(tooDeep.SerializeTo(refused)) << layout;
  }
  // A stored form one level deeper than the writer writes does not read.
  std::string deeper = "<R>";
  for (int i = 0; i <= kMaxNestedObjectsDepth; ++i) deeper += "<next>";
  deeper += "<end>1</end>";
  for (int i = 0; i <= kMaxNestedObjectsDepth; ++i) deeper += "</next>";
  deeper += "</R>";
  CXmlDataObject loaded("X", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(loaded.LoadFromString(deeper.c_str()));
  CChain read;
  EXPECT_FALSE(read.DeSerializeFrom(loaded));
}

TEST(XmlDataObject, DocumentsNestedTooDeeplyFailToParse) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<a>";
  for (int i = 0; i < 200; ++i) deep += "</a>";
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  EXPECT_FALSE(object.LoadFromString(deep.c_str()));
}

TEST(XmlDataObject, ResetLeavesExactlyOneRoot) {
  CXmlDataObject object("Old", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("a", 1);
  object.Reset("New");
  EXPECT_STREQ(object.GetName(), "New");
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><New/>");
  CXmlDataObject reloaded("X", CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(reloaded.LoadFromString(Text(object).c_str()));
}

TEST(XmlDataObject, DeleteAndEmptyRemoveValuesAndChildren) {
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  Testing::CSettings::CPart part;
  object.WriteAttribute("a", 1);
  object.WriteAttribute("p", part);
  EXPECT_TRUE(object.HasAttribute("a"));
  EXPECT_TRUE(object.HasAttribute("p"));
  EXPECT_TRUE(object.DeleteAttribute("p"));
  EXPECT_FALSE(object.HasAttribute("p"));
  object.WriteAttribute("p", part);
  object.Empty();
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>");
}

TEST(XmlDataObject, SavesAFileIndentedAndLoadsItAgain) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(ExampleSettings().SerializeTo(object));
  std::string const path = testing::TempDir() + "xml-data-object-test.xml";
  ASSERT_TRUE(object.SaveFile(path.c_str()));
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Root>\n"
            "    <gain>0.5</gain>\n"
            "    <enabled>1</enabled>\n"
            "    <title>Lead</title>\n"
            "    <blob>AQID</blob>\n"
            "    <curve>\n"
            "        <count>3</count>\n"
            "    </curve>\n"
            "</Root>\n");
  CXmlDataObject loaded("X", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(loaded.LoadFile(path.c_str()));
  CSettings read;
  EXPECT_TRUE(read.DeSerializeFrom(loaded));
  EXPECT_EQ(read.title, "Lead");
  std::remove(path.c_str());
  EXPECT_FALSE(loaded.LoadFile(path.c_str()));
  EXPECT_EQ(loaded.GetName(), nullptr);
}

TEST(XmlDataObject, NestedViewsCarryMetadataAndTheIncrementalFlag) {
  struct CProbe : public virtual ISerializable {
    Containers::IConstNamedAttributes const* seen = nullptr;
    bool incremental = false;
    bool SerializeTo(IWriteDataStream& stream) const override {
      const_cast<CProbe*>(this)->seen = stream.GetWriteMetadata();
      return true;
    }
    bool DeSerializeFrom(IReadDataStream const& stream) override {
      seen = stream.GetReadMetadata();
      incremental = stream.IsIncremental();
      return true;
    }
  };
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  Containers::CNamedAttributes metadata;
  metadata.SetAttribute("ApplicativeContext", "Preset");
  object.SetMetadata(&metadata);
  CProbe probe;
  object.WriteAttribute("n", probe);
  EXPECT_EQ(probe.seen, &metadata);
  probe.seen = nullptr;
  EXPECT_TRUE(object.ReadAttribute("n", probe));
  EXPECT_EQ(probe.seen, &metadata);
  EXPECT_FALSE(probe.incremental);
}

}  // namespace
}  // namespace Omber::Serialization
