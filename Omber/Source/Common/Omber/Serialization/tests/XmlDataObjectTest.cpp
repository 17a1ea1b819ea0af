/*
 * Tests of CXmlDataObject, which stores named values and nested objects as XML in three layouts:
 * attributes, elements and typed elements. Most tests write values, turn the object into text or a
 * file, load that into a second object and compare what it reads. Others feed damaged, oversized
 * or deeply nested input and check that it is refused, that outputs keep their values and that
 * GetLoadError gives the reason. The later tests take very large input and check that loading ends
 * in time or stops at a limit. Expected texts are spelled out byte for byte, so a change of the
 * stored form shows up here.
 */
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Omber::Serialization {
namespace {

using Testing::CSettings;

// Returns the compact text of an object. SaveToString hands over a new array, which the unique_ptr
// frees when the function returns; a null result counts as an empty text. A failed save is
// reported without ending the calling test.
std::string Text(CXmlDataObject const& object) {
  char* text = nullptr;
  EXPECT_TRUE(object.SaveToString(text));
  std::unique_ptr<char[]> owned(text);
  return text ? text : "";
}

// The values behind the expected texts of the layout cases and of the indented file. Changing one
// here means changing those texts as well.
CSettings ExampleSettings() {
  CSettings settings;
  settings.gain = 0.5;
  settings.enabled = true;
  settings.title = "Lead";
  settings.blob = {1, 2, 3};
  settings.curve.count = 3;
  return settings;
}

// A layout together with the exact text that ExampleSettings has in it.
struct LayoutCase {
  CXmlBaseDataObject::EStorageType layout;
  char const* text;
};

class XmlLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Checks both directions separately: the writer must produce the expected text, and the reader
// gets that literal rather than the writer's output, so an error made the same way on both sides
// cannot cancel out.
TEST_P(XmlLayoutTest, WritesTheStoredTextOfEachLayoutAndReadsItBack) {
  CXmlDataObject object("Root", GetParam().layout);
  ASSERT_TRUE(ExampleSettings().SerializeTo(object));
  EXPECT_EQ(Text(object), GetParam().text);

  // The root name differs from the stored one on purpose; loading must not depend on it.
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

// The blob is stored as Base64: the bytes 1, 2, 3 are 24 bits, which split into the six-bit groups
// 0, 16, 8, 3 and give AQID. In the attribute layout a nested object is still a child element, and
// in the typed layout the element name tells the kind while the name attribute carries the key.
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
  // The result of setlocale may be overwritten by the next call, so the name is copied before the
  // locale changes.
  char const* previous = std::setlocale(LC_ALL, nullptr);
  std::string const saved = previous ? previous : "C";
  // Where no such locale is installed the checks run in the current one.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "fr_FR.UTF-8");

  // Written while the comma locale is active, so a formatter that follows the locale would give
  // 0,1 here.
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("f", 0.1f);
  object.WriteAttribute("d", 0.1);
  object.WriteAttribute("small", 1e-7);
  object.WriteAttribute("i", -42);
  object.WriteAttribute("ll", -9000000000LL);
  object.WriteAttribute("big", 1e300);
  // A float shows 11 significant digits and a double 20, with trailing zeros dropped: 0.5 stays
  // 0.5, while 0.1 shows the binary value nearest to it. That is enough for the exact comparisons
  // below.
  EXPECT_STREQ(object.GetCharValue("f"), "0.10000000149");
  EXPECT_STREQ(object.GetCharValue("d"), "0.10000000000000000555");
  EXPECT_STREQ(object.GetCharValue("small"), "9.9999999999999995475e-08");
  EXPECT_STREQ(object.GetCharValue("i"), "-42");
  EXPECT_STREQ(object.GetCharValue("ll"), "-9000000000");
  EXPECT_STREQ(object.GetCharValue("big"), "1.0000000000000000525e+300");

  double d = 0;
  float f = 0;
  // Parsing runs in the comma locale too, where a reader that follows the locale would stop at the
  // point.
  EXPECT_TRUE(object.ReadAttribute("d", d));
  EXPECT_EQ(d, 0.1);
  EXPECT_TRUE(object.ReadAttribute("f", f));
  EXPECT_EQ(f, 0.1f);

  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, saved.c_str());
}

// The parameter is the stored text, written as a string and then read as each numeric type and as
// a bool.
class XmlBadNumberTest : public testing::TestWithParam<char const*> {};

TEST_P(XmlBadNumberTest, ATextThatIsNoNumberFailsAndLeavesTheValue) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("v", GetParam());
  // Each output starts with a value that a failed read must not replace; zero would hide a reader
  // that clears its output first.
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

// A number must fill the whole text: 12abc is not read as 12, nor 1e as 1. Hexadecimal, a decimal
// comma, a space after the sign and the words true and false are refused as well.
INSTANTIATE_TEST_SUITE_P(Texts, XmlBadNumberTest,
                         testing::Values("", "abc", "12abc", "1,5", "- 3", "true", "false", "0x10", "1e",
                                         "--1"));

// Space around a number and a leading plus are accepted. 3000000000 lies above the largest 32-bit
// int, 2147483647, so the int read fails instead of wrapping, while the long long read of the same
// text succeeds.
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

// Other numbers are not taken as true: 2 is refused.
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
  // Set to true first, so that the check after the failed read can tell an untouched output from
  // one set to false.
  value = true;
  EXPECT_FALSE(object.ReadAttribute("two", value));
  EXPECT_TRUE(value);
}

// Covers a number, a text, a block and a nested object, since a missing name must fail the same
// way for each kind and in each layout.
TEST(XmlDataObject, MissingValuesFailAndLeaveTheOutputAlone) {
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("Root", layout);
    int i = 5;
    // A recognisable address that is compared but never read through; a reader that sets the
    // pointer to null on failure would be caught.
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

// Writing an existing name removes the old value and appends the new one. Writing a=1, b=2, a=3
// therefore gives the same text as writing b=2, a=3, and the order in the text is the order of the
// last writes.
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

// Here a value is an XML attribute and a nested object a child element, so XML itself would allow
// both under one name. Each write has to remove the other form: x=1 gives way to the element x,
// and that element to x=2.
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

// In the attribute and element layouts the name becomes part of the markup, so a space, a leading
// digit, a less-than sign or an empty name is refused. The typed layout stores the name as an
// attribute value, where it can be escaped.
TEST(XmlDataObject, NamesMustBeXmlNamesExceptInTheTypedLayout) {
  CXmlDataObject attributes("R", CXmlBaseDataObject::kXmlAttributes);
  CXmlDataObject elements("R", CXmlBaseDataObject::kXmlElements);
  CXmlDataObject typed("R", CXmlBaseDataObject::kXmlTypedElements);
  for (char const* name : {"two words", "1st", "a<b", ""}) {
    EXPECT_FALSE(attributes.WriteAttribute(name, 1)) << name;
    EXPECT_FALSE(elements.WriteAttribute(name, "x")) << name;
    EXPECT_TRUE(typed.WriteAttribute(name, 1)) << name;
  }
  // The refused writes leave no trace in the document.
  EXPECT_EQ(Text(attributes), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>");

  CXmlDataObject reloaded("X", CXmlBaseDataObject::kXmlTypedElements);
  ASSERT_TRUE(reloaded.LoadFromString(Text(typed).c_str()));
  int value = 0;
  // The name was escaped in the text and is matched in its plain form after loading.
  EXPECT_TRUE(reloaded.ReadAttribute("a<b", value));
  EXPECT_EQ(value, 1);
}

// A null text is stored as an empty one, and an empty block reads back as a null pointer with size
// 0. These are successful reads, unlike those of a missing name. The copy is checked too, because
// copying must keep empty values apart from absent ones.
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
      // Starts as a non-null marker, so the check below proves that the read itself sets the
      // pointer to null.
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
  // The loaded text had no XML declaration, so none is printed.
  EXPECT_EQ(printed, "<R><v/></R>");
  CXmlDataObject reloaded("R", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(reloaded.LoadFromString(printed.c_str()));
  EXPECT_EQ(Text(reloaded), printed);
}

// Holds the five characters that XML escapes and a two-byte UTF-8 letter, which must come back as
// the same two bytes.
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
  // The exact form in an attribute: all five characters are replaced by their named entities, both
  // kinds of quote included.
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("t", "<&>\"'");
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R t=\"&lt;&amp;&gt;&quot;&apos;\"/>");
}

// White space survives in every layout, through the compact text and the
// indented file: carriage returns and texts made only of white space too.
TEST(XmlDataObject, WhiteSpaceReadsBackExactly) {
  // An XML parser turns a carriage return, alone or before a line feed, into a line feed, and tabs
  // and line feeds in an attribute value into spaces. A writer that put these characters out as
  // they are would lose them, which the comparison below would show.
  std::string const texts[] = {" ",        "\t",   "\n",        "\r",  "\r\n",
                               " \t\r\n ", "\v\f", "a\r\nb\rc", " a ", "\n<&>\n"};
  std::string const path = testing::TempDir() + "xml-data-object-space.xml";
  for (auto layout : {CXmlBaseDataObject::kXmlAttributes, CXmlBaseDataObject::kXmlElements,
                      CXmlBaseDataObject::kXmlTypedElements}) {
    CXmlDataObject object("R", layout);
    // The texts get the names t0 to t9, so the two loaded objects can be checked by index.
    for (size_t i = 0; i < std::size(texts); ++i)
      object.WriteAttribute(("t" + std::to_string(i)).c_str(), texts[i].c_str());
    CXmlDataObject fromText("X", layout);
    ASSERT_TRUE(fromText.LoadFromString(Text(object).c_str()));
    // Indenting adds white space between elements, which must not become part of a value.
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

// The cases are a length that is no multiple of four, data after padding, a group with one data
// character, which carries just six bits, a character outside the alphabet and padding without
// data. Both ways of reading a block have to refuse them.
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
  // The padded form of one byte: A and Q stand for 0 and 16, whose first eight bits make 1. This
  // read uses the overload with an int size.
  object.WriteAttribute("b", "AQ==");
  unsigned char* bytes = nullptr;
  int size = 0;
  ASSERT_TRUE(object.ReadAttribute("b", bytes, size));
  ASSERT_EQ(size, 1);
  EXPECT_EQ(bytes[0], 1);
  delete[] bytes;
}

// The size goes in as the room in the buffer and comes out as the length of the block. A null
// buffer asks for the length and succeeds. With room for 4 of 5 bytes the call fails, reports 5
// and writes nothing, so a caller can allocate and try again.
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

// The element name records the type used for writing, but the lookup goes by the name attribute
// alone: a value written as a float is found by an int read.
TEST(XmlDataObject, TheTypedLayoutFindsValuesByNameWhateverTheirType) {
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlTypedElements);
  object.WriteAttribute("v", 2.0f);
  int value = 0;
  EXPECT_TRUE(object.ReadAttribute("v", value));
  EXPECT_EQ(value, 2);
}

// Loading replaces the root given to the constructor, name included, and a copy takes over the
// loaded name.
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

// The first ten characters are exactly the element A. Without a length the text runs to its
// terminating null and includes the unclosed tag, which fails.
TEST(XmlDataObject, LoadFromStringTakesOnlyTheGivenLength) {
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  char const text[] = "<A x=\"1\"/><garbage";
  EXPECT_TRUE(object.LoadFromString(text, 10));
  EXPECT_FALSE(object.LoadFromString(text));
}

// After a failed load the object has no root: its name is null, reads and writes fail, and it
// saves as an empty text. It stays usable, since a later load that succeeds gives it a root again.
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

// After the root element, further elements, stray end tags, plain text and a DOCTYPE are refused,
// and a text without an element fails too.
TEST(XmlDataObject, OnlyOneWellFormedElementLoadsAndAFailureTellsWhy) {
  for (char const* text : {"<a x=\"1\"/></b><c/>", "<a/></a>", "<a/>garbage", "<a/><b/>", "<o/>></P>",
                           "<a/><!DOCTYPE a>", "<!-- only a comment -->"}) {
    CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
    EXPECT_FALSE(object.LoadFromString(text)) << text;
    EXPECT_EQ(object.GetName(), nullptr) << text;
    EXPECT_STRNE(object.GetLoadError(), "") << text;
  }
  // A declaration, comments, a DOCTYPE before the root and blank lines around it are accepted, and
  // the error text is then empty.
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
  // A chain of objects, each holding the next one under the name next. The innermost writes end
  // instead, so levels is the number of nested objects below the root.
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
      // The presence of end marks the innermost object; levels is then counted up by one for each
      // object on the way back out.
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
  // The parser accepts this depth; the refusal comes from reading the nested objects.
  ASSERT_TRUE(loaded.LoadFromString(deeper.c_str()));
  CChain read;
  EXPECT_FALSE(read.DeSerializeFrom(loaded));
}

// Unlike in the test above, the load itself refuses here, before any value is read.
TEST(XmlDataObject, DocumentsNestedTooDeeplyFailToParse) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<a>";
  for (int i = 0; i < 200; ++i) deep += "</a>";
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  EXPECT_FALSE(object.LoadFromString(deep.c_str()));
}

// The old root goes together with its values. A second root left beside the new one would make the
// saved text unloadable, which the reload checks.
TEST(XmlDataObject, ResetLeavesExactlyOneRoot) {
  CXmlDataObject object("Old", CXmlBaseDataObject::kXmlAttributes);
  object.WriteAttribute("a", 1);
  object.Reset("New");
  EXPECT_STREQ(object.GetName(), "New");
  EXPECT_EQ(Text(object), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><New/>");
  CXmlDataObject reloaded("X", CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(reloaded.LoadFromString(Text(object).c_str()));
}

// In this layout a is an attribute and p a child element; lookup and deletion go by name and cover
// both. Empty removes both kinds but keeps the root and its name.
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

// Nested elements are indented by four spaces per level, while a value stays on the line of its
// tags, so that no white space gets into it.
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
  // The file is gone, and the failed load also drops what the object held before, so its name is
  // null.
  EXPECT_FALSE(loaded.LoadFile(path.c_str()));
  EXPECT_EQ(loaded.GetName(), nullptr);
}

// A nested object gets a stream of its own, which must pass on the metadata pointer and the
// incremental flag of the outer one.
TEST(XmlDataObject, NestedViewsCarryMetadataAndTheIncrementalFlag) {
  struct CProbe : public virtual ISerializable {
    Containers::IConstNamedAttributes const* seen = nullptr;
    bool incremental = false;
    bool SerializeTo(IWriteDataStream& stream) const override {
      // SerializeTo is const, so the probe casts that away to record what it saw; the probe object
      // below is not const, which makes the write well defined.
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
  // Cleared so that the next check cannot pass on the pointer left by the write.
  probe.seen = nullptr;
  EXPECT_TRUE(object.ReadAttribute("n", probe));
  EXPECT_EQ(probe.seen, &metadata);
  EXPECT_FALSE(probe.incremental);
}

// Outside input of many attributes or children: the read ends, whatever the
// layout, and gives every value back. The deadline only proves that it ends
// (the library's own check makes one start tag of 100,000 attributes cost
// tens of seconds).
class XmlManyNamesTest : public testing::Test {
 protected:
  static constexpr int kCount = 100000;

  // Uses the steady clock, which does not jump when the system time is set.
  static bool EndsInTime(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(20);
  }
};

// Reads the values v0..v(n-1) and remembers whether each one was there.
class CNumbered : public ISerializable {
 public:
  // Fills the values with -1, which none of the stored numbers equals, so a value that was not
  // read stands out.
  explicit CNumbered(int n) : values(static_cast<size_t>(n), -1) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    bool written = true;
    for (size_t i = 0; i < values.size(); ++i)
      written = stream.WriteAttribute(("v" + std::to_string(i)).c_str(), values[i]) && written;
    return written;
  }
  // Goes on after a missing name, so the values behind it are still read; the result is true if
  // all were there.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    bool read = true;
    for (size_t i = 0; i < values.size(); ++i)
      read = stream.ReadAttribute(("v" + std::to_string(i)).c_str(), values[i]) && read;
    return read;
  }
  std::vector<int> values;
};

// The text holds three start tags of 100,000 attributes each, 300,000 in all. The test reads them
// back, compares the printed form byte by byte, and then changes and deletes values in the large
// root tag.
TEST_F(XmlManyNamesTest, AStartTagOfManyAttributesLoadsAndReadsInLinearTime) {
  std::string attributes;
  for (int i = 0; i < kCount; ++i) attributes += " v" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  // The same start tag on the root, on a nested element that is empty and on
  // one with content, with the content's text after the attributes.
  std::string const text =
      "<Root" + attributes + "><inner" + attributes + "/><text" + attributes + ">words<x/></text></Root>";
  auto const start = std::chrono::steady_clock::now();
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(object.LoadFromString(text.c_str())) << object.GetLoadError();
  CNumbered root(kCount);
  CNumbered inner(kCount);
  // Each value equals its own index, so an attribute that was lost or shifted shows as a wrong
  // number.
  EXPECT_TRUE(root.DeSerializeFrom(object));
  EXPECT_TRUE(object.ReadAttribute("inner", inner));
  EXPECT_TRUE(EndsInTime(start));
  EXPECT_EQ(root.values[0], 0);
  EXPECT_EQ(root.values[kCount - 1], kCount - 1);
  EXPECT_EQ(inner.values[33], 33);
  // This name is reserved by the loader and must not show up as a value of the object.
  EXPECT_FALSE(object.HasAttribute("xml-more-attributes"));
  // Printed as read: each start tag whole, in its order, and the text after it.
  std::string const printed = Text(object);
  std::string const& expected = text;
  size_t differs = 0;
  // Finds the first differing byte, so that a failure prints 120 characters around it instead of
  // two texts of several megabytes. With a difference at byte 100 the excerpt starts at byte 60.
  while (differs < printed.size() && differs < expected.size() && printed[differs] == expected[differs])
    ++differs;
  EXPECT_TRUE(printed == expected) << "differs from byte " << differs << ": "
                                   << printed.substr(differs > 40 ? differs - 40 : 0, 120);
  EXPECT_TRUE(Text(CXmlDataObject(object)) == printed);
  // In the element layout the same text gives the content of the element: the attributes before it
  // and the child after it are not part of the value.
  CXmlDataObject elements("Root", CXmlBaseDataObject::kXmlElements);
  ASSERT_TRUE(elements.LoadFromString(text.c_str()));
  char* words = nullptr;
  ASSERT_TRUE(elements.ReadAttribute("text", words));
  EXPECT_STREQ(words, "words");
  delete[] words;

  // A rewritten or deleted value leaves no copy behind in the tag.
  EXPECT_TRUE(object.WriteAttribute("v50000", 7));
  EXPECT_TRUE(object.DeleteAttribute("v99999"));
  int value = 0;
  EXPECT_TRUE(object.ReadAttribute("v50000", value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(object.ReadAttribute("v99999", value));
  CXmlDataObject again("Root", CXmlBaseDataObject::kXmlAttributes);
  // Loading refuses a tag with the same attribute twice, so a copy left behind would make this
  // fail.
  ASSERT_TRUE(again.LoadFromString(Text(object).c_str())) << again.GetLoadError();
  EXPECT_TRUE(again.ReadAttribute("v50000", value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(again.HasAttribute("v99999"));
}

// The 1,000 names read stand behind 100,000 others. A search from the first child for each name
// would pass 100 million elements in each layout.
TEST_F(XmlManyNamesTest, ManyChildrenAreFoundByNameInLinearTime) {
  // Extra children before the ones read, in the attribute and the typed layout.
  std::string extra;
  std::string typed;
  for (int i = 0; i < kCount; ++i) {
    extra += "<x" + std::to_string(i) + "/>";
    typed += "<INTEGER name=\"x" + std::to_string(i) + "\">1</INTEGER>";
  }
  std::string named;
  std::string typedNamed;
  for (int i = 0; i < 1000; ++i) {
    named += "<v" + std::to_string(i) + " count=\"" + std::to_string(i) + "\"/>";
    typedNamed += "<INTEGER name=\"v" + std::to_string(i) + "\">" + std::to_string(i) + "</INTEGER>";
  }
  // The clock starts after the input is built, so the limit covers loading and reading.
  auto const start = std::chrono::steady_clock::now();
  CXmlDataObject object("Root", CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(object.LoadFromString(("<Root>" + extra + named + "</Root>").c_str()));
  CSettings::CPart part;
  // One part is reused for all reads; since each count differs, a read that left the old number in
  // place would be noticed.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(object.ReadAttribute(("v" + std::to_string(i)).c_str(), part));
    EXPECT_EQ(part.count, i);
  }
  CXmlDataObject typedObject("Root", CXmlBaseDataObject::kXmlTypedElements);
  ASSERT_TRUE(typedObject.LoadFromString(("<Root>" + typed + typedNamed + "</Root>").c_str()));
  CNumbered values(1000);
  EXPECT_TRUE(values.DeSerializeFrom(typedObject));
  EXPECT_EQ(values.values[999], 999);
  EXPECT_TRUE(EndsInTime(start));
}

// A start tag of a hundred attributes must meet the same rules as a short one: no attribute twice,
// a matching end tag and a proper close. The name xml-more-attributes is reserved and refused as
// an element.
TEST(XmlDataObject, ALargeStartTagIsRefusedAsTheLibraryRefusesASmallOne) {
  std::string attributes;
  for (int i = 0; i < 100; ++i) attributes += " a" + std::to_string(i) + "='1'";
  struct Case {
    std::string text;
    // A part of the expected error text; it is searched for, so the message may say more around
    // it.
    char const* reason;
  } const cases[] = {
      {"<R" + attributes + " a3='2'/>", "the attribute a3 twice"},
      {"<R" + attributes + " a3='2'>", "the attribute a3 twice"},
      {"<R><xml-more-attributes/></R>", "reserved"},
      {"<R" + attributes + "></R" + attributes + ">", "end tag"},
      {"<R" + attributes + " b", "not well-formed"},
  };
  for (Case const& c : cases) {
    CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
    EXPECT_FALSE(object.LoadFromString(c.text.c_str())) << c.text;
    EXPECT_NE(std::string(object.GetLoadError()).find(c.reason), std::string::npos) << object.GetLoadError();
    EXPECT_EQ(object.GetName(), nullptr);
  }
  // In comments, sections and markup declarations nothing is a tag.
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  // The same texts that fail above are harmless inside a comment or a CDATA section, so a scan for
  // tags has to skip both.
  EXPECT_TRUE(object.LoadFromString(("<!DOCTYPE R><R><!-- <xml-more-attributes/> <R" + attributes +
                                     " a3='2'> -->" + "<![CDATA[<R" + attributes + " a3='2'>]]></R>")
                                        .c_str()))
      << object.GetLoadError();
  CXmlDataObject written("R", CXmlBaseDataObject::kXmlAttributes);
  // The writer refuses the reserved name as well, so an object cannot store a text that it would
  // not load.
  EXPECT_FALSE(written.WriteAttribute("xml-more-attributes", 1));
}

// LoadFile has to judge the kind and size of a file before it reads the content. Opening a FIFO
// that has no writer normally blocks, and reading /dev/zero never ends, so a loader that simply
// read on would hang here.
TEST(XmlDataObject, OnlyARegularFileWithinTheBoundsIsReadAndATextPastThemIsRefused) {
  System::Testing::CTempFolder folder;
  std::string const fifo = folder / "fifo.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string const zero = folder / "zero.xml";
  // The link is followed: what counts is the device it points to.
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  // Sparse: past the bound by one byte, without writing it.
  std::string const large = folder.File("large.xml");
  ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(kMaxXmlTextSize + 1)), 0);
  std::string const within = folder.File("within.xml", "<R a='1'/>");
  // A path that must not load and a part of the error it must give.
  struct Case {
    std::string path;
    char const* reason;
  } const cases[] = {
      {fifo, "not a regular file"},
      {zero, "not a regular file"},
      {folder.Path(), "not a regular file"},
      {large, "larger than the limit of 64 MiB"},
      {folder / "missing.xml", "No such file or directory"},
  };
  for (Case const& c : cases) {
    CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
    EXPECT_FALSE(object.LoadFile(c.path.c_str())) << c.path;
    EXPECT_NE(std::string(object.GetLoadError()).find(c.reason), std::string::npos) << object.GetLoadError();
  }
  CXmlDataObject object("R", CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(object.LoadFile(within.c_str())) << object.GetLoadError();
  // One character past the limit. The length is passed along, and the refusal must name the size
  // rather than a parse error.
  std::string const text(kMaxXmlTextSize + 1, ' ');
  EXPECT_FALSE(object.LoadFromString(text.c_str(), static_cast<unsigned long>(text.size())));
  EXPECT_STREQ(object.GetLoadError(), "larger than the limit of 64 MiB");
  // Within the size, past the nodes the parsed document may take: one text
  // node between elements, the elements, or attributes of a tag.
  std::string elements = "<R>";
  // With the limit at 1048576, this many elements and the root make 1048577 nodes.
  for (unsigned long i = 0; i < kMaxXmlNodes; ++i) elements += "<e/>";
  std::string texts = "<R>";
  // Half as many rounds, each adding an element and a text node, give the same total.
  for (unsigned long i = 0; i < kMaxXmlNodes / 2; ++i) texts += "<e/>x";
  std::string attributes = "<R";
  // The numbers keep the attribute names distinct, so the tag cannot be refused for a repeated
  // name instead.
  for (unsigned long i = 0; i < kMaxXmlNodes; ++i) attributes += " a" + std::to_string(i) + "=''";
  for (std::string const& many : {elements + "</R>", texts + "</R>", attributes + "/>"}) {
    EXPECT_FALSE(object.LoadFromString(many.c_str()));
    EXPECT_NE(std::string(object.GetLoadError()).find("more than 1048576 elements, attributes"),
              std::string::npos)
        << object.GetLoadError();
  }
}

}  // namespace
}  // namespace Omber::Serialization
