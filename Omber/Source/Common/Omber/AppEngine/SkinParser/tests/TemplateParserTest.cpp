/*
 * Feeds template and definition events by hand, or a whole skin as a string, into the parsers and
 * checks the replayed elements, the logged messages and the XML output. A template is recorded
 * between StartTemplate and EndTemplate, then replayed into a handler by an instance whose Resume
 * returns false at the placeholder and true once the end is reached. Each test builds its own
 * parsers and logs, so no state passes between tests.
 */
#include <Omber/AppEngine/SkinParser/DefineParser.h>
#include <Omber/AppEngine/SkinParser/SkinParserToXmlString.h>
#include <Omber/AppEngine/SkinParser/TemplateParser.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Serialization/MemDataObject.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Containers::CNamedAttributes;
using Core::IMessageLog;
using ::testing::ElementsAre;

// Writes every replayed element as "<name a=v>" and "</name>" words.
class CRecordingHandler : public IParserElementHandler {
 public:
  bool StartElement(char const* name, Containers::INamedAttributes& attributes) override {
    // Of the attributes only "a" is written, and it is left out when absent, so OUTER with a=given
    // becomes "<OUTER a=given>" and AFTER becomes "<AFTER>". Values under other names don't show
    // up in the expected lists.
    std::string word = std::string("<") + name;
    if (char const* a = attributes.GetAttribute("a")) word += std::string(" a=") + a;
    events.push_back(word + ">");
    return true;
  }
  bool EndElement(char const* name) override {
    events.push_back(std::string("</") + name + ">");
    return true;
  }
  std::vector<std::string> events;
};

CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& pairs) {
  CNamedAttributes attributes;
  for (auto const& [name, value] : pairs) attributes.SetAttribute(name, value);
  return attributes;
}

// Flattens the log into "Type: text" strings in the order GetMessages yields them, so one
// ElementsAre checks severity, wording and order together.
std::vector<std::string> Messages(CoreUtilities::CMemMessageLog const& log) {
  std::vector<std::string> texts;
  for (auto const& message : log.GetMessages())
    texts.push_back(std::string(CoreUtilities::CMemMessageLog::TypeToString(message.type)) + ": " +
                    message.text.GetChar());
  return texts;
}

TEST(TemplateParserTest, InstancesPauseAtThePlaceholderAndCountTheirDepth) {
  CoreUtilities::CMemMessageLog log;
  CTemplateParser parser("TEMPLATE", "TEMPLATE_INNER_CONTENT", &log);
  ASSERT_TRUE(parser.StartTemplate(Attributes({{"id", "T"}, {"a", "default"}})));
  parser.startElement("OUTER", Attributes({{"a", "$a$"}}));
  parser.startElement("TEMPLATE_INNER_CONTENT", Attributes({}));
  parser.endElement("TEMPLATE_INNER_CONTENT");
  // A second placeholder in the same template draws the warning, and on replay it comes through as
  // an ordinary element instead of causing another pause.
  parser.startElement("TEMPLATE_INNER_CONTENT", Attributes({}));
  parser.endElement("TEMPLATE_INNER_CONTENT");
  parser.endElement("OUTER");
  // AFTER is a sibling of OUTER, so the replay has to carry on past the first top-level element's
  // end.
  parser.startElement("AFTER", Attributes({}));
  parser.endElement("AFTER");
  parser.EndTemplate();
  EXPECT_FALSE(parser.StartTemplate(Attributes({{"id", "T"}})));
  EXPECT_FALSE(parser.StartTemplate(Attributes({})));
  EXPECT_THAT(Messages(log),
              ElementsAre("Warning: TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE",
                          "Error: 'T': template already defined.",
                          "Error: id attribute missing in template definition."));

  IParsedTemplate* found = parser.GetTemplates().FindTemplate("T");
  ASSERT_NE(found, nullptr);
  CRecordingHandler handler;
  // The instance replays into handler, which is declared first and therefore outlives it. The
  // given value replaces the template's default, so $a$ yields "given".
  std::unique_ptr<IParsedTemplateInstance> instance(
      found->CreateInstance(Attributes({{"a", "given"}}), handler));
  EXPECT_EQ(found->GetRecursionDepth(), 1);
  EXPECT_FALSE(instance->Resume());
  EXPECT_THAT(handler.events, ElementsAre("<OUTER a=given>"));
  // The events pile up in the handler across both calls, so this list repeats the opening element
  // from before the pause.
  EXPECT_TRUE(instance->Resume());
  EXPECT_THAT(handler.events, ElementsAre("<OUTER a=given>", "<TEMPLATE_INNER_CONTENT>",
                                          "</TEMPLATE_INNER_CONTENT>", "</OUTER>", "<AFTER>", "</AFTER>"));
  char* replaced = nullptr;
  EXPECT_TRUE(instance->ReplaceVariables("[$a$]", 100, replaced));
  EXPECT_STREQ(replaced, "[given]");
  // The result is a new[] buffer that the caller must free. The pointer is still non-null after
  // this, so the null check below shows that the refused call clears it: "[given]" has 7
  // characters, over the limit of 6.
  delete[] replaced;
  // A result longer than the limit is refused whole.
  EXPECT_FALSE(instance->ReplaceVariables("[$a$]", 6, replaced));
  EXPECT_EQ(replaced, nullptr);
  // Destroying the instance is what brings the depth back to 0, so this has to come before the
  // check.
  instance.reset();
  EXPECT_EQ(found->GetRecursionDepth(), 0);
}

TEST(TemplateParserTest, TemplatesAndDefinitionsSurviveSerialization) {
  CTemplateParser source("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  source.StartTemplate(Attributes({{"id", "T"}, {"a", "1"}}));
  source.startElement("X", Attributes({{"a", "$a$"}}));
  source.startElement("TEMPLATE_INNER_CONTENT", Attributes({}));
  source.endElement("TEMPLATE_INNER_CONTENT");
  source.endElement("X");
  source.EndTemplate();
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(source.GetTemplates().SerializeTo(stored));

  CTemplateParser copy("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  // The copy never receives an element event, so whatever it replays must come from the stored
  // data, including the default a=1 that fills $a$ when the instance is given no attributes.
  ASSERT_TRUE(copy.GetTemplates().DeSerializeFrom(stored));
  CRecordingHandler handler;
  std::unique_ptr<IParsedTemplateInstance> instance(
      copy.GetTemplates().FindTemplate("T")->CreateInstance(Attributes({}), handler));
  EXPECT_FALSE(instance->Resume());
  EXPECT_TRUE(instance->Resume());
  EXPECT_THAT(handler.events, ElementsAre("<X a=1>", "</X>"));

  CTemplateParser empty(nullptr, nullptr, nullptr);
  Serialization::CMemDataObject none;
  ASSERT_TRUE(empty.GetTemplates().SerializeTo(none));
  // Starts at -1 so that the 0 can only come from the stored attribute, which is written even for
  // an empty collection.
  int count = -1;
  EXPECT_TRUE(none.ReadAttribute("itemsCount", count));
  EXPECT_EQ(count, 0);

  CDefineParser definitions(nullptr);
  definitions.startElement("N", Attributes({{"base_type", "TEXT"}, {"width", "60"}}));
  Serialization::CMemDataObject storedDefinitions;
  ASSERT_TRUE(definitions.SerializeTo(storedDefinitions));
  CDefineParser read(nullptr);
  ASSERT_TRUE(read.DeSerializeFrom(storedDefinitions));
  // Merging fills in only what the element lacks: its own width 80 wins over the defined 60, while
  // base_type is added and also returned.
  CNamedAttributes element = Attributes({{"width", "80"}});
  EXPECT_STREQ(read.FindAndMergeElement("N", element), "TEXT");
  EXPECT_STREQ(element.GetAttribute("width"), "80");
  EXPECT_STREQ(element.GetAttribute("base_type"), "TEXT");
}

// Using OUTER with n=7 defines INNER with $n$ already replaced, so the later INNER gives v="7"
// around C. The last OUTER tries to define INNER again, which logs the error and makes ParseString
// return false, yet the output is still complete.
TEST(TemplateParserTest, ATemplateDefinedInsideAnotherIsDefinedWhenTheOuterIsUsed) {
  CoreUtilities::CMemMessageLog log;
  CSkinParserToXmlString parser(log);
  bool const result = parser.ParseString(
      "<SKIN><TEMPLATE id=\"OUTER\" n=\"x\"><TEMPLATE id=\"INNER\"><I v=\"$n$\"><TEMPLATE_INNER_CONTENT/></I>"
      "</TEMPLATE></TEMPLATE><OUTER n=\"7\"/><INNER><C/></INNER><OUTER/></SKIN>");
  EXPECT_FALSE(result);
  EXPECT_STREQ(parser.GetOutput(), "<SKIN>\n<I v=\"7\">\n<C>\n</C>\n</I>\n</SKIN>\n");
  std::vector<std::string> errors;
  for (std::string const& message : Messages(log))
    if (message.rfind("Error", 0) == 0) errors.push_back(message);
  EXPECT_THAT(errors, ElementsAre("Error: 'INNER': template already defined. (line 1)"));
}

}  // namespace
}  // namespace Omber::AppEngine
