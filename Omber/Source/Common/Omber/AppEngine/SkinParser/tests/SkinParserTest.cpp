/*
 * Feeds skin texts and files to the parser and checks what is left once templates, repeats,
 * variables, definitions, includes and scripts are worked out. Many tests use CRun, whose parser
 * writes the processed elements back as XML, so that the expansion can be compared as text; others
 * register handlers on a plain CSkinParser and record the calls. Problems arrive in a message log,
 * and a parse may log an error and still return true, so tests look at both. Output and log add up
 * over several parses of one run, while the variables and templates of a parse end with it. The
 * later tests cover limits on size, depth, time and file access.
 */
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngine/SkinParser/SkinParserToXmlString.h>
#include <Omber/Core/tests/support/CommaLocale.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Serialization/MemDataObject.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <Omber/System/tests/support/TempFolder.h>

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Keeps the log's order and copies the texts, so a test can check the number and order of messages
// of one type in a single matcher.
std::vector<std::string> Messages(CoreUtilities::CMemMessageLog const& log, IMessageLog::EMessageType type) {
  std::vector<std::string> texts;
  for (auto const& message : log.GetMessages())
    if (message.type == type) texts.emplace_back(message.text.GetChar());
  return texts;
}

// A re-emitting parser with its log; the result of the last parse.
struct CRun {
  // Must stay above the parser: members are built in the order of their declaration, and the
  // parser is constructed with a reference to this log.
  CoreUtilities::CMemMessageLog log;
  CSkinParserToXmlString parser{log};
  bool result = false;

  // Overwrites `result` with the outcome of this parse, but the log and the output keep what
  // earlier parses on the same run left. A test that parses twice therefore sees both texts in
  // Output().
  CRun& Text(char const* text) {
    result = parser.ParseString(text);
    return *this;
  }
  CRun& File(std::string const& path) {
    result = parser.ParseFile(path.c_str());
    return *this;
  }
  std::string Output() const { return parser.GetOutput().GetChar(); }
  std::vector<std::string> Errors() const { return Messages(log, IMessageLog::kError); }
  std::vector<std::string> Warnings() const { return Messages(log, IMessageLog::kWarning); }
};

// The values of attribute `name` in the re-emitted text, in order.
std::vector<std::string> AttributeValues(std::string const& output, std::string const& name) {
  std::vector<std::string> values;
  // The leading space and the `="` make the whole name match: asking for "n" does not find the end
  // of a longer name such as "index_n".
  std::string const key = " " + name + "=\"";
  for (std::size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1)) {
    std::size_t const start = at + key.size();
    // Takes the text up to the closing quote as it was written, so escapes are not decoded: a
    // value holding an ampersand comes back with "&amp;".
    values.push_back(output.substr(start, output.find('"', start) - start));
  }
  return values;
}

TEST(SkinParserTest, TemplatesReplayTheirBodyWithParametersDefaultsAndInnerContent) {
  CRun run;
  // The first BOX passes w="20" and a CELL, which lands where TEMPLATE_INNER_CONTENT stands,
  // inside ROW and before END. The second passes nothing: `$w$` falls back to the template's own
  // 10 and ROW stays empty.
  run.Text(
      "<SKIN><TEMPLATE id=\"BOX\" w=\"10\"><ROW "
      "width=\"$w$\"><TEMPLATE_INNER_CONTENT/></ROW><END/></TEMPLATE>"
      "<BOX w=\"20\"><CELL/></BOX><BOX/></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.Output(),
            "<SKIN>\n<ROW width=\"20\">\n<CELL>\n</CELL>\n</ROW>\n<END>\n</END>\n<ROW width=\"10\">\n</ROW>\n"
            "<END>\n</END>\n</SKIN>\n");
}

TEST(SkinParserTest, TemplateParametersWinOverVariablesButNotInTheInstanceChildren) {
  CRun run;
  // The name p has three sources. In the template's body its default hides the global variable,
  // and a value given at the instance hides the default. The B inside the first instance belongs
  // to the place of use, so it reads "global". What stands inside TEMPLATE_INNER_CONTENT, here
  // LOST, does not come out.
  run.Text(
      "<SKIN><VARIABLE id=\"p\" value=\"global\"/>"
      "<TEMPLATE id=\"T\" p=\"default\"><A v=\"$p$\"/><TEMPLATE_INNER_CONTENT "
      "x=\"1\"><LOST/></TEMPLATE_INNER_CONTENT>"
      "</TEMPLATE><T><B v=\"$p$\"/></T><T p=\"given\" extra=\"$p$\"/></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.Output(),
            "<SKIN>\n<A v=\"default\">\n</A>\n<B v=\"global\">\n</B>\n<A v=\"given\">\n</A>\n</SKIN>\n");
}

TEST(SkinParserTest, RepeatReplaysItsBodyPerIndexOrListItem) {
  CRun run;
  // The formula gives N = 6, so with start 4 the index runs from 4 to 9. The list "a;;b" has three
  // items, as the empty one between the semicolons counts, and without an index_name the index is
  // called "index".
  run.Text(
      "<SKIN><VARIABLE id=\"N\" formula=\"2*3\"/><REPEAT count=\"$N$\" start=\"4\" index_name=\"i\"><K "
      "n=\"x$i$\"/>"
      "</REPEAT><REPEAT index_list=\"a;;b\"><K n=\"[$index$]\"/></REPEAT></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(AttributeValues(run.Output(), "n"),
              ElementsAre("x4", "x5", "x6", "x7", "x8", "x9", "[a]", "[]", "[b]"));
  EXPECT_THAT(run.Warnings(), IsEmpty());
}

TEST(SkinParserTest, RepeatWarnsWhenTheListOverridesTheCountAndFailsOnAnInvalidCount) {
  CRun list;
  // The count agrees with the length of the list, so the warning is raised because both attributes
  // are present and not because they differ.
  list.Text("<SKIN><REPEAT index_list=\"a;b\" count=\"2\"><K n=\"$index$\"/></REPEAT></SKIN>");
  EXPECT_TRUE(list.result);
  EXPECT_THAT(AttributeValues(list.Output(), "n"), ElementsAre("a", "b"));
  ASSERT_EQ(list.Warnings().size(), 1u);
  EXPECT_THAT(list.Warnings()[0], StartsWith("REPEAT: index_list attribute overrides count attribute"));

  CRun invalid;
  // A bad count drops the repeat with its body and makes the result false, but reading goes on:
  // AFTER still comes out.
  invalid.Text("<SKIN><REPEAT count=\"12abc\" index_name=\"i\"><K n=\"x$i$\"/></REPEAT><AFTER/></SKIN>");
  EXPECT_FALSE(invalid.result);
  EXPECT_THAT(invalid.Errors(), ElementsAre("Line 1:'12abc' is an invalid formula."));
  EXPECT_EQ(invalid.Output(), "<SKIN>\n<AFTER>\n</AFTER>\n</SKIN>\n");
}

TEST(SkinParserTest, NestedRepeatsWithDistinctIndexNames) {
  CRun run;
  // The inner start is `$i$`, so the outer index is already known when the inner repeat begins: 0
  // gives 0.0 and 0.1, 1 gives 1.1 and 1.2. A count of -3 means no pass at all and is no error.
  run.Text(
      "<SKIN><REPEAT count=\"2\" index_name=\"i\"><REPEAT count=\"2\" start=\"$i$\" index_name=\"j\">"
      "<K n=\"$i$.$j$\"/></REPEAT></REPEAT><REPEAT count=\"-3\"><K n=\"never\"/></REPEAT></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(AttributeValues(run.Output(), "n"), ElementsAre("0.0", "0.1", "1.1", "1.2"));
}

TEST(SkinParserTest, VariablesFromValuesFormulasAndScripts) {
  struct CCase {
    char const* element;
    char const* expected;
  };
  // Where one VARIABLE has several sources, the script wins over the formula and the formula over
  // the value. Division is done in real numbers, so -7/2 is -3.5. References that touch are
  // replaced one by one ("$a$$b$" gives 12), and one to an unknown name stays as it is written.
  CCase const cases[] = {
      {"<VARIABLE id=\"v\" value=\"plain\"/>", "plain"},
      {"<VARIABLE id=\"v\" formula=\"2*3\"/>", "6"},
      {"<VARIABLE id=\"v\" formula=\"1/3\"/>", "0.33333333333333331483"},
      {"<VARIABLE id=\"v\" formula=\"-7/2\"/>", "-3.5"},
      // evaluated once and never stored: no limit of how deep it would store
      {"<VARIABLE id=\"v\" formula=\"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1\"/>", "25"},
      {"<VARIABLE id=\"v\" script=\"return &quot;from&quot; + &quot;script&quot;;\" formula=\"1\" "
       "value=\"x\"/>",
       "fromscript"},
      {"<VARIABLE id=\"v\" formula=\"4\" value=\"x\"/>", "4"},
      {"<VARIABLE id=\"a\" value=\"1\"/><VARIABLE id=\"b\" value=\"2\"/><VARIABLE id=\"v\" "
       "value=\"$a$$b$\"/>",
       "12"},
      {"<VARIABLE id=\"v\" value=\"$undefined$\"/>", "$undefined$"},
  };
  for (CCase const& c : cases) {
    CRun run;
    std::string const text = std::string("<SKIN>") + c.element + "<K n=\"$v$\"/></SKIN>";
    run.Text(text.c_str());
    EXPECT_TRUE(run.result) << c.element;
    EXPECT_THAT(AttributeValues(run.Output(), "n"), ElementsAre(c.expected)) << c.element;
  }
}

TEST(SkinParserTest, VariableErrorsAndRedefinitionNameTheirPlace) {
  CRun run;
  run.Text(
      "<SKIN>\n<VARIABLE value=\"x\"/>\n<VARIABLE id=\"X\" value=\"a\"/>\n<VARIABLE id=\"X\" "
      "value=\"$X$_more\"/>\n"
      "<VARIABLE id=\"X\" value=\"b\" override=\"true\"/>\n<VARIABLE id=\"F\" formula=\"2*\"/>\n"
      "<K n=\"$X$\"/></SKIN>");
  EXPECT_FALSE(run.result);
  EXPECT_THAT(run.Errors(), ElementsAre("mandatory id for VARIABLE attribute empty or missing (line 2)",
                                        "F:'2*' is an invalid formula. (line 6)"));
  EXPECT_THAT(run.Warnings(),
              ElementsAre("X variable already in use. New definition will overwrite previous one. (line 4)"));
  EXPECT_THAT(AttributeValues(run.Output(), "n"), ElementsAre("b"));
}

TEST(SkinParserTest, LocalVariablesEndWithTheirEnclosingElement) {
  CRun run;
  // L is gone after BOX, so its later reference stays as text. G existed before: the
  // LOCAL_VARIABLE of that name changes the existing variable, and "shadow" is still there after
  // the element has closed.
  run.Text(
      "<SKIN><VARIABLE id=\"G\" value=\"global\"/>"
      "<BOX><LOCAL_VARIABLE id=\"L\" value=\"local\"/><LOCAL_VARIABLE id=\"G\" value=\"shadow\"/>"
      "<K n=\"$L$\"/></BOX><K n=\"$L$\"/><K n=\"$G$\"/></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(AttributeValues(run.Output(), "n"), ElementsAre("local", "$L$", "shadow"));
}

TEST(SkinParserTest, DefinitionsMergeTheirAttributesThroughChains) {
  CRun run;
  // M builds on N, and N on TEXT. M takes color="red" from N but keeps its own width of 70 over
  // N's 60, while the first N overrides the width with 80 where it is used. After UNDEFINE, N is
  // an ordinary element again and gets nothing.
  run.Text(
      "<SKIN><DEFINE><N base_type=\"TEXT\" width=\"60\" color=\"red\"/><M base_type=\"N\" width=\"70\" "
      "h=\"5\"/>"
      "</DEFINE><N width=\"80\"/><M/><UNDEFINE><N/></UNDEFINE><N/></SKIN>");
  EXPECT_TRUE(run.result);
  // Attribute order is that of the attribute set, so only the values are compared.
  EXPECT_THAT(AttributeValues(run.Output(), "width"), ElementsAre("80", "70"));
  EXPECT_THAT(AttributeValues(run.Output(), "color"), ElementsAre("red", "red"));
  EXPECT_THAT(AttributeValues(run.Output(), "h"), ElementsAre("5"));
  EXPECT_THAT(run.Output(), HasSubstr("<N>\n</N>\n</SKIN>"));
  std::string const output = run.Output();
  // Eight lines are the SKIN pair and three element pairs, so this also catches a DEFINE or
  // UNDEFINE that slips into the output.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 8);
}

TEST(SkinParserTest, DefinitionMistakesAreReported) {
  struct CCase {
    char const* body;
    bool result;
    char const* message;
  };
  // The message and the result are separate matters: the first two mistakes log an error and the
  // parse still returns true, while a reserved name and a circular chain make it false. A rests on
  // B and B on A, so without a limit on the links the search for a base type would not end.
  CCase const cases[] = {
      {"<DEFINE><N width=\"1\"/></DEFINE>", true,
       "N: invalid definition, the mandatory 'base_type' attribute is not defined"},
      {"<DEFINE><N base_type=\"N\"/></DEFINE>", true,
       "N: base_type cannot be the same as the defined element name."},
      {"<DEFINE><VARIABLE base_type=\"X\"/></DEFINE>", false,
       "VARIABLE: you cannot redefine reserved elements. Please choose another name for your definition"},
      {"<DEFINE><A base_type=\"B\"/><B base_type=\"A\"/></DEFINE><A/>", false,
       "A: definition chain is circular or longer than 32 links"},
  };
  for (CCase const& c : cases) {
    CRun run;
    std::string const text = std::string("<SKIN>") + c.body + "<AFTER/></SKIN>";
    run.Text(text.c_str());
    EXPECT_EQ(run.result, c.result) << c.body;
    ASSERT_EQ(run.Errors().size(), 1u) << c.body;
    EXPECT_THAT(run.Errors()[0], StartsWith(c.message));
    EXPECT_EQ(run.Output(), "<SKIN>\n<AFTER>\n</AFTER>\n</SKIN>\n") << c.body;
  }
}

TEST(SkinParserTest, RootCheckRefusesTheElementAndItsEndTag) {
  struct CCase {
    char const* text;
    char const* error;
    char const* output;
  };
  // Refusing an element has to drop its end tag as well, or the output would be unbalanced. The
  // children are still read: A comes out under the wrong root, and after the inner MODEL its
  // sibling B is written inside the outer one.
  CCase const cases[] = {
      {"<SKIN><A/></SKIN>", "Invalid file: root element must be 'MODEL'", "<A>\n</A>\n"},
      {"<MODEL><MODEL><A/></MODEL><B/></MODEL>", "Invalid file: 'MODEL' is reserved for root element",
       "<MODEL>\n<A>\n</A>\n<B>\n</B>\n</MODEL>\n"},
  };
  for (CCase const& c : cases) {
    CRun run;
    run.parser.SetRootTag("MODEL");
    run.Text(c.text);
    EXPECT_FALSE(run.result) << c.text;
    EXPECT_THAT(run.Errors(), ElementsAre(StartsWith(c.error))) << c.text;
    EXPECT_EQ(run.Output(), c.output) << c.text;
  }
}

TEST(SkinParserTest, ReaderErrorsFailTheParse) {
  CRun run;
  run.Text("<SKIN><A></SKIN>");
  EXPECT_FALSE(run.result);
  ASSERT_EQ(run.Errors().size(), 1u);
  EXPECT_THAT(run.Errors()[0], StartsWith("Fatal error line 1: "));
}

TEST(SkinParserTest, RegisteredHandlersRunAndUnknownTagsAreSkipped) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  struct CHandler {
    std::vector<std::string> calls;
    bool Start(Containers::IConstNamedAttributes const& attributes) {
      calls.push_back(std::string("start ") + attributes.GetAttribute("v"));
      return std::string(attributes.GetAttribute("v")) != "fail";
    }
    bool End() {
      calls.emplace_back("end");
      return true;
    }
  } handler;
  parser.RegisterStartTag(
      "H", *new Core::TArgReturnCommand<CHandler, bool, Containers::IConstNamedAttributes const&>(
               handler, &CHandler::Start));
  parser.RegisterEndTag("H", *new Core::TReturnCommand<CHandler, bool>(handler, &CHandler::End));
  EXPECT_FALSE(parser.RegisterStartTag(
      nullptr, *new Core::TArgReturnCommand<CHandler, bool, Containers::IConstNamedAttributes const&>(
                   handler, &CHandler::Start)));
  parser.SetVariable("V", "ok");
  // The tag U is unknown, but the H inside it is still handled. That H returns false from its
  // start handler, which fails the parse and yet skips nothing: its end handler runs, and so does
  // the H after it.
  EXPECT_FALSE(parser.ParseString("<SKIN><H v=\"$V$\"/><U><H v=\"fail\"/></U><H v=\"$V$\"/></SKIN>"));
  EXPECT_THAT(handler.calls, ElementsAre("start ok", "end", "start fail", "end", "start ok", "end"));
  // Variables set for a parse are gone after it.
  handler.calls.clear();
  EXPECT_TRUE(parser.ParseString("<H v=\"$V$\"/>"));
  EXPECT_THAT(handler.calls, ElementsAre("start $V$", "end"));
  EXPECT_THAT(Messages(log, IMessageLog::kInfo),
              ElementsAre("Skipping 'SKIN': unknown tag", "Skipping 'U': unknown tag"));
  EXPECT_STREQ(parser.GetRootDir(), "");
}

// An element handler that throws what its attribute names: "runtime" or "memory", in its start
// ("start") or end ("end") handler.
struct CThrowingHandler {
  // An end handler gets no attributes, so Start keeps them here for End. A T nested in another
  // would overwrite them.
  std::string when;
  std::string what;
  // The two exception types lead to different messages: bad_alloc is reported as "Out of memory",
  // the other as "Internal error", and the exception's own text does not show up in the log.
  void Throw() const {
    if (what == "memory") throw std::bad_alloc();
    throw std::runtime_error("handler failed");
  }
  bool Start(Containers::IConstNamedAttributes const& attributes) {
    when = attributes.GetAttribute("when");
    what = attributes.GetAttribute("what");
    if (when == "start") Throw();
    return true;
  }
  bool End() {
    if (when == "end") Throw();
    return true;
  }
  // The registered commands call back into this object, so it has to live until the last parse
  // that may meet a T.
  void Register(CSkinParser& parser) {
    parser.RegisterStartTag(
        "T", *new Core::TArgReturnCommand<CThrowingHandler, bool, Containers::IConstNamedAttributes const&>(
                 *this, &CThrowingHandler::Start));
    parser.RegisterEndTag("T",
                          *new Core::TReturnCommand<CThrowingHandler, bool>(*this, &CThrowingHandler::End));
  }
};

TEST(SkinParserTest, AnExceptionOutOfAHandlerFailsTheReadWithThePlaceOfItsElement) {
  struct CCase {
    char const* text;
    char const* error;
  };
  CCase const cases[] = {
      {"<SKIN>\n<T when=\"start\" what=\"runtime\"/></SKIN>", "Internal error (line 2)"},
      {"<SKIN>\n\n<T when=\"end\" what=\"runtime\">\n</T></SKIN>", "Internal error (line 4)"},
      {"<SKIN>\n<T when=\"start\" what=\"memory\"/></SKIN>", "Out of memory (line 2)"},
      // In an included text the include fails, and the rest of the outer text is read.
      {"<SKIN><INCLUDE content=\"&lt;T when='start' what='runtime'/&gt;\"/>\n<U/></SKIN>",
       "Internal error (line 1)"},
  };
  for (CCase const& c : cases) {
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(log);
    CThrowingHandler handler;
    handler.Register(parser);
    EXPECT_FALSE(parser.ParseString(c.text)) << c.text;
    // Matching the whole list shows that the exception is reported once, with no follow-up
    // message.
    EXPECT_THAT(Messages(log, IMessageLog::kError), ElementsAre(c.error)) << c.text;
    // The parser is whole: the next parse reads as usual.
    EXPECT_TRUE(parser.ParseString("<SKIN>\n<T when=\"never\" what=\"\"/></SKIN>")) << c.text;
  }
}

TEST(SkinParserTest, ARecordingLeftOpenByAFailedParseEndsWithIt) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  std::vector<std::string> calls;
  struct CList {
    CSkinParser& parser;
    std::vector<std::string>& calls;
    bool StartList(Containers::IConstNamedAttributes const& attributes) {
      // The handler receives a reference to attributes it does not own, so it gives the recording
      // a copy of its own. From here on the parser stores the tags it meets and does not call
      // their handlers.
      parser.StartRecordTags(std::make_unique<Containers::CNamedAttributes>(attributes));
      return true;
    }
    bool EndList() {
      std::unique_ptr<Containers::CNamedAttributes> kept;
      std::unique_ptr<IParsedTemplate> recorded(parser.StopRecordTags(&kept));
      return true;
    }
    bool StartItem(Containers::IConstNamedAttributes const&) {
      calls.emplace_back("item");
      return true;
    }
  } list{parser, calls};
  using TStart = Core::TArgReturnCommand<CList, bool, Containers::IConstNamedAttributes const&>;
  parser.RegisterStartTag("LIST", *new TStart(list, &CList::StartList));
  parser.RegisterEndTag("LIST", *new Core::TReturnCommand<CList, bool>(list, &CList::EndList));
  parser.RegisterStartTag("ITEM", *new TStart(list, &CList::StartItem));
  // The text ends inside the list: its recording and the attributes kept with it go with the parse.
  EXPECT_FALSE(parser.ParseString("<SKIN><LIST name=\"a\"><ITEM/>"));
  // ITEM has a handler, but the open recording took the tag. The second parse calls that handler,
  // which shows that the recording did not carry over.
  EXPECT_THAT(calls, IsEmpty());
  EXPECT_TRUE(parser.ParseString("<SKIN><ITEM/></SKIN>"));
  EXPECT_THAT(calls, ElementsAre("item"));
}

TEST(SkinParserTest, RecordedTagsReplayIntoAnotherHandler) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  struct CContainer {
    CSkinParser& parser;
    std::unique_ptr<IParsedTemplate> recorded;
    std::unique_ptr<Containers::CNamedAttributes> kept;
    bool Start(Containers::IConstNamedAttributes const& attributes) {
      parser.StartRecordTags(std::make_unique<Containers::CNamedAttributes>(attributes));
      // A recording already open keeps its own attributes.
      parser.StartRecordTags(std::make_unique<Containers::CNamedAttributes>());
      return true;
    }
    bool End() {
      // Hands over both halves of the recording: the tags as the return value, and the attributes
      // given at its start through the pointer.
      recorded.reset(parser.StopRecordTags(&kept));
      return true;
    }
  } container{parser, nullptr, nullptr};
  parser.RegisterStartTag(
      "LIST", *new Core::TArgReturnCommand<CContainer, bool, Containers::IConstNamedAttributes const&>(
                  container, &CContainer::Start));
  parser.RegisterEndTag("LIST", *new Core::TReturnCommand<CContainer, bool>(container, &CContainer::End));
  // `$c$` is replaced before a handler or a recording sees it. The replay below goes to a parser
  // that does not know c and still writes "red".
  EXPECT_TRUE(parser.ParseString(
      "<SKIN><VARIABLE id=\"c\" value=\"red\"/><LIST n=\"$c$\"><ITEM color=\"$c$\" text=\"a&lt;b\"/>"
      "<VARIABLE id=\"later\" value=\"1\"/></LIST></SKIN>"));
  ASSERT_TRUE(container.recorded);
  ASSERT_TRUE(container.kept);
  EXPECT_STREQ(container.kept->GetAttribute("n"), "red");

  CoreUtilities::CMemMessageLog replayLog;
  CSkinParserToXmlString xml(replayLog);
  Containers::CNamedAttributes none;
  // Replays into the second parser, which does the writing and the logging from here on. The
  // instance is declared after `none` and `xml`, so it is destroyed before them.
  std::unique_ptr<IParsedTemplateInstance> instance(container.recorded->CreateInstance(none, xml));
  EXPECT_TRUE(instance->Resume());
  EXPECT_THAT(xml.GetOutput().GetChar(), HasSubstr("color=\"red\""));
  EXPECT_THAT(xml.GetOutput().GetChar(), HasSubstr("text=\"a&lt;b\""));
  EXPECT_THAT(Messages(replayLog, IMessageLog::kInfo), ElementsAre("Skipping 'ITEM': unknown tag"));

  // The pointer starts out set, so the check below shows that a stop without an open recording
  // clears it and does not just leave it alone.
  auto where = std::make_unique<Containers::CNamedAttributes>();
  EXPECT_EQ(parser.StopRecordTags(&where), nullptr);
  EXPECT_EQ(where, nullptr);
}

TEST(SkinParserTest, PublicStateCarriesPathsVariablesTemplatesAndDefinitions) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parent(log);
  Serialization::CMemDataObject stored;
  struct CCapture {
    CSkinParser& parser;
    Serialization::CMemDataObject& stored;
    bool Start(Containers::IConstNamedAttributes const&) {
      // Taken while the parse is still running, because the variable, the definition and the
      // template would be gone once it has ended.
      std::unique_ptr<CSkinParser::CPublicState> state(parser.BuildPublicState(15));
      return state->SerializeTo(stored);
    }
  } capture{parent, stored};
  parent.RegisterStartTag(
      "CAPTURE", *new Core::TArgReturnCommand<CCapture, bool, Containers::IConstNamedAttributes const&>(
                     capture, &CCapture::Start));
  parent.SetRootDir("/skins/");
  ASSERT_TRUE(parent.ParseString(
      "<SKIN><VARIABLE id=\"v\" value=\"carried\"/><DEFINE><D base_type=\"TEXT\" size=\"9\"/></DEFINE>"
      "<TEMPLATE id=\"T\" p=\"1\"><X p=\"$p$\"/></TEMPLATE><CAPTURE/></SKIN>"));

  CRun child;
  std::unique_ptr<CSkinParser::CPublicState> state(child.parser.BuildPublicState(15));
  // Reading the state back fills the child parser itself, and this has to come before its parse.
  // The text parsed next can use v, D and T without defining them.
  ASSERT_TRUE(state->DeSerializeFrom(stored));
  EXPECT_STREQ(child.parser.GetRootDir(), "/skins/");
  child.Text("<SKIN><K n=\"$v$\"/><D/><T p=\"2\"/></SKIN>");
  EXPECT_TRUE(child.result);
  EXPECT_THAT(AttributeValues(child.Output(), "n"), ElementsAre("carried"));
  EXPECT_THAT(child.Output(), HasSubstr("<TEXT "));
  EXPECT_THAT(AttributeValues(child.Output(), "size"), ElementsAre("9"));
  EXPECT_THAT(child.Output(), HasSubstr("<X p=\"2\">\n</X>\n</SKIN>\n"));

  CRun pathsOnly;
  // The mask picks what is carried over: 15 brought the root folder, the variable, the definition
  // and the template, while with 1 both `$v$` and D stay as they are written.
  std::unique_ptr<CSkinParser::CPublicState> paths(pathsOnly.parser.BuildPublicState(1));
  ASSERT_TRUE(paths->DeSerializeFrom(stored));
  pathsOnly.Text("<SKIN><K n=\"$v$\"/><D/></SKIN>");
  EXPECT_EQ(pathsOnly.Output(), "<SKIN>\n<K n=\"$v$\">\n</K>\n<D>\n</D>\n</SKIN>\n");
}

TEST(SkinParserTest, FormulaAttributeReaders) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  Containers::CNamedAttributes attributes;
  struct CCase {
    char const* text;
    bool ok;
    int integer;
  };
  // Fractions are cut toward zero, so 7/2 gives 3 and -7/2 gives -3. A result too large for an int
  // is clamped: 10^12 gives INT_MAX. Exponent form is no formula, so "1e12" fails. On failure the
  // integer that could be read from the front is still stored, 12 for "12abc" and 1 for "1e12". An
  // empty text counts as 0.
  CCase const cases[] = {{"3", true, 3}, {"2*4", true, 8},     {"7/2", true, 3},         {"-7/2", true, -3},
                         {"", true, 0},  {"12abc", false, 12}, {"10^12", true, INT_MAX}, {"1e12", false, 1}};
  for (CCase const& c : cases) {
    attributes.SetAttribute("n", c.text);
    // No case expects -99, so a reader that left the variable alone would be noticed.
    int value = -99;
    EXPECT_EQ(parser.ReadIntegerFormulaAttribute(attributes, "n", value), c.ok) << c.text;
    EXPECT_EQ(value, c.integer) << c.text;
  }
  double value = 1.5;
  // A missing attribute is no error and leaves the caller's default in place.
  EXPECT_TRUE(parser.ReadDoubleFormulaAttribute(attributes, "missing", value));
  EXPECT_EQ(value, 1.5);
  attributes.SetAttribute("d", "1/4");
  EXPECT_TRUE(parser.ReadDoubleFormulaAttribute(attributes, "d", value));
  EXPECT_EQ(value, 0.25);
  attributes.SetAttribute("d", "x+");
  // Unlike the integer reader, this one leaves the value alone on failure: it stays at the 0.25
  // read before.
  EXPECT_FALSE(parser.ReadDoubleFormulaAttribute(attributes, "d", value));
  EXPECT_EQ(value, 0.25);
}

// --- files -------------------------------------------------------------------

class SkinParserFilesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no files carry over from one test to
  // another.
  System::Testing::CTempFolder folder_;
};

TEST_F(SkinParserFilesTest, IncludesResolveBelowTheTopLevelFolder) {
  // Paths start at the folder of the top-level file and not at that of the including file: a.xml
  // lies in parts and still has to write "parts/c.xml". The three INCLUDE_ONCE lines spell one
  // file in three ways and yield one B. `$_FILE_$` names the file being read and goes back to the
  // outer one when an include ends.
  folder_.File("skin/top.xml",
               "<SKIN><INCLUDE file=\"parts/a.xml\"/><INCLUDE_ONCE file=\"parts/b.xml\"/>"
               "<INCLUDE_ONCE file=\"parts/../parts/b.xml\"/><INCLUDE_ONCE file=\"./parts/b.xml\"/>"
               "<INCLUDE file=\"none.xml\" ignore_missing=\"true\"/><K n=\"$_FILE_$\"/></SKIN>");
  folder_.File("skin/parts/a.xml", "<A f=\"$_FILE_$\"><INCLUDE file=\"parts/c.xml\"/></A>");
  folder_.File("skin/parts/b.xml", "<B/>");
  folder_.File("skin/parts/c.xml", "<C/>");
  CRun run;
  run.File(folder_ / "skin/top.xml");
  EXPECT_TRUE(run.result);
  std::string const top = folder_ / "skin/top.xml";
  std::string const a = folder_ / "skin/parts/a.xml";
  EXPECT_EQ(run.Output(), "<SKIN>\n<A f=\"" + a + "\">\n<C>\n</C>\n</A>\n<B>\n</B>\n<K n=\"" + top +
                              "\">\n</K>\n</SKIN>\n");

  // INCLUDE_ONCE forgets its files between parses; only "true" ignores a missing file.
  folder_.File(
      "skin/once.xml",
      "<SKIN><INCLUDE_ONCE file=\"parts/b.xml\"/><INCLUDE file=\"none.xml\" ignore_missing=\"1\"/></SKIN>");
  CRun twice;
  twice.File(folder_ / "skin/once.xml");
  twice.File(folder_ / "skin/once.xml");
  EXPECT_FALSE(twice.result);
  EXPECT_EQ(twice.Output(), "<SKIN>\n<B>\n</B>\n</SKIN>\n<SKIN>\n<B>\n</B>\n</SKIN>\n");
  // One error per parse, both for none.xml, since the log is not emptied in between.
  ASSERT_EQ(twice.Errors().size(), 2u);
  EXPECT_EQ(twice.Errors()[0], folder_ / "skin/none.xml: file does not exist (once.xml:1)");
}

TEST_F(SkinParserFilesTest, HostileFilesEndFastWithAnError) {
  folder_.File("outside.xml", "<OUT/>");
  folder_.File("skin/self.xml", "<SKIN><INCLUDE file=\"loop.xml\"/></SKIN>");
  folder_.File("skin/loop.xml", "<L><INCLUDE file=\"loop2.xml\"/></L>");
  folder_.File("skin/loop2.xml", "<L2><INCLUDE file=\"loop.xml\"/></L2>");
  // Opening a FIFO for reading waits for a writer, and /dev/zero has no end. Both have to be
  // turned down by their file type, or the test would hang.
  ASSERT_EQ(mkfifo((folder_ / "skin/fifo.xml").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (folder_ / "skin/zero.xml").c_str()), 0);
  ASSERT_EQ(symlink((folder_ / "outside.xml").c_str(), (folder_ / "skin/link.xml").c_str()), 0);
  struct CCase {
    char const* skin;
    char const* error;
  };
  // In the second case ignore_missing keeps the FIFO quiet, so the first error is the one for
  // zero.xml. An INCLUDE without a file attribute is reported as a file that does not exist. The
  // link lies inside the skin's folder but is judged by its target, and the loop is found when
  // loop.xml comes up again through loop2.xml.
  CCase const cases[] = {
      {"<SKIN><INCLUDE file=\"fifo.xml\"/></SKIN>", "fifo.xml: not a regular file"},
      {"<SKIN><INCLUDE file=\"fifo.xml\" ignore_missing=\"true\"/><INCLUDE file=\"zero.xml\"/></SKIN>",
       "zero.xml: not a regular file"},
      {"<SKIN><INCLUDE file=\"../outside.xml\"/></SKIN>",
       "outside.xml: file lies outside the skin's folders"},
      {"<SKIN><INCLUDE file=\"link.xml\"/></SKIN>", "link.xml: file lies outside the skin's folders"},
      {"<SKIN><INCLUDE file=\"loop.xml\"/></SKIN>", "loop.xml: file includes itself"},
      {"<SKIN><INCLUDE/></SKIN>", ": file does not exist"},
      {"<!DOCTYPE SKIN [<!ENTITY e SYSTEM \"outside.xml\">]><SKIN>&e;</SKIN>", "Fatal error line 1"},
      {"<!DOCTYPE SKIN SYSTEM \"fifo.xml\"><SKIN><INCLUDE file=\"fifo.xml\"/></SKIN>", "not a regular file"},
  };
  for (CCase const& c : cases) {
    folder_.File("skin/case.xml", c.skin);
    CRun run;
    run.File(folder_ / "skin/case.xml");
    EXPECT_FALSE(run.result) << c.skin;
    // An ASSERT and not an EXPECT, because the next line reads the first error.
    ASSERT_FALSE(run.Errors().empty()) << c.skin;
    EXPECT_THAT(run.Errors()[0], HasSubstr(c.error)) << c.skin;
    EXPECT_THAT(run.Output(), ::testing::Not(HasSubstr("<OUT>"))) << c.skin;
  }

  // A folder the owner adds is readable too.
  folder_.File("skin/case.xml", "<SKIN><INCLUDE file=\"../outside.xml\"/></SKIN>");
  CRun allowed;
  // The added folder is the parent of the skin's own, so "../outside.xml", refused above, now lies
  // inside a permitted one.
  allowed.parser.AddAllowedFolder(folder_.Path().c_str());
  allowed.File(folder_ / "skin/case.xml");
  EXPECT_TRUE(allowed.result);
  EXPECT_THAT(allowed.Output(), HasSubstr("<OUT>"));
}

// What an element handler asks of the parser about the files its element names: the answers
// follow the include rules, reads are bounded, and a refusal names the element's place.
TEST_F(SkinParserFilesTest, ElementHandlersReadFilesAsIncludesAreRead) {
  folder_.File("outside.txt", "out");
  folder_.File("extra/x.txt", "extra");
  folder_.File("skin/in.txt", "in");
  // One byte over the limit, so that the size and nothing else causes the refusal.
  folder_.File("skin/big.txt", std::string(CSkinParser::kMaxFileSize + 1, 'b'));
  ASSERT_EQ(mkfifo((folder_ / "skin/fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink((folder_ / "outside.txt").c_str(), (folder_ / "skin/link.txt").c_str()), 0);
  folder_.File("skin/top.xml",
               "<SKIN>\n<F f=\"in.txt\"/><F f=\"../outside.txt\"/><F f=\"link.txt\"/>\n"
               "<F f=\"fifo.txt\"/><F f=\"big.txt\"/><F f=\"../extra/x.txt\"/><F f=\"none.txt\"/></SKIN>");
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  parser.AddAllowedFolder((folder_ / "extra").c_str());
  struct CHandler {
    CSkinParser& parser;
    std::vector<std::string> results;
    bool Start(Containers::IConstNamedAttributes const& attributes) {
      std::string const path = parser.GetRootDir() + std::string(attributes.GetAttribute("f"));
      // Starts out filled, so that a failed read shows whether the old text was cleared: a bare
      // "-" means it was.
      std::string content = "stale";
      // Asked separately because the answers can differ: big.txt is allowed by its place and type,
      // and only the read finds it too large.
      bool const allowed = parser.IsAllowedFile(path.c_str());
      bool const read = parser.ReadAllowedFile(path.c_str(), content);
      results.push_back(std::string(allowed ? "allowed " : "refused ") + (read ? content : "-" + content) +
                        parser.GetPlace());
      return true;
    }
  } handler{parser, {}};
  parser.RegisterStartTag(
      "F", *new Core::TArgReturnCommand<CHandler, bool, Containers::IConstNamedAttributes const&>(
               handler, &CHandler::Start));
  EXPECT_FALSE(parser.IsTrustedSkin());
  // The flag does not widen the set of folders: outside.txt and the link to it are refused below
  // all the same.
  parser.SetTrustedSkin(true);
  EXPECT_TRUE(parser.IsTrustedSkin());
  // Refused reads are logged as errors, but the handler returns true, so the parse succeeds.
  EXPECT_TRUE(parser.ParseFile((folder_ / "skin/top.xml").c_str()));
  EXPECT_THAT(handler.results,
              ElementsAre("allowed in (top.xml:2)", "refused - (top.xml:2)", "refused - (top.xml:2)",
                          "refused - (top.xml:3)", "allowed - (top.xml:3)", "allowed extra (top.xml:3)",
                          "refused - (top.xml:3)"));
  // Five messages for seven files: two were read, and a refused file is reported once although the
  // handler asked about it twice.
  EXPECT_THAT(Messages(log, IMessageLog::kError),
              ElementsAre(HasSubstr("outside.txt: file lies outside the skin's folders (top.xml:2)"),
                          HasSubstr("link.txt: file lies outside the skin's folders (top.xml:2)"),
                          HasSubstr("fifo.txt: file is refused: it is not a regular file (top.xml:3)"),
                          HasSubstr("big.txt: file is larger than the limit of 64 MiB (top.xml:3)"),
                          HasSubstr("none.txt: file does not exist (top.xml:3)")));
  // Outside a parse there is no element to name, so the place is empty.
  EXPECT_EQ(parser.GetPlace(), "");
}

TEST_F(SkinParserFilesTest, IncludesNestThirtyTwoDeep) {
  // Each file includes the next. The top file brings in f0 at depth 1 and so f31 at depth 32; f32
  // would be the 33rd and is refused, which leaves the 32 values 0 to 31.
  for (int i = 0; i < 40; ++i)
    folder_.File("f" + std::to_string(i) + ".xml", "<L n=\"" + std::to_string(i) + "\"><INCLUDE file=\"f" +
                                                       std::to_string(i + 1) + ".xml\"/></L>");
  folder_.File("top.xml", "<SKIN><INCLUDE file=\"f0.xml\"/></SKIN>");
  CRun run;
  run.File(folder_ / "top.xml");
  EXPECT_FALSE(run.result);
  EXPECT_THAT(run.Errors(),
              ElementsAre(folder_ / "f32.xml: includes are nested more than 32 deep (f31.xml:1)"));
  EXPECT_EQ(AttributeValues(run.Output(), "n").size(), 32u);
}

TEST_F(SkinParserFilesTest, ATopLevelFifoOrMissingFileFails) {
  ASSERT_EQ(mkfifo((folder_ / "fifo.xml").c_str(), 0600), 0);
  CRun fifo;
  fifo.File(folder_ / "fifo.xml");
  EXPECT_FALSE(fifo.result);
  // The top-level file is held to the same rule as an include. No element names it, so its message
  // ends without a place.
  EXPECT_THAT(fifo.Errors(), ElementsAre(folder_ / "fifo.xml: not a regular file"));
  CRun missing;
  missing.File(folder_ / "none.xml");
  EXPECT_THAT(missing.Errors(), ElementsAre(folder_ / "none.xml: file does not exist"));
}

TEST_F(SkinParserFilesTest, FilePathAttributesWithSuffixesAndParts) {
  folder_.File("knob_hover.png");
  folder_.File("knob_big.png");
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  parser.SetRootDir((folder_.Path() + "/").c_str());
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("image", "knob.png");
  attributes.SetAttribute("image_pressed", "/abs/pressed.png");
  // Takes over the returned array and frees it, and turns a null result into a text that can be
  // compared.
  auto text = [](char* path) {
    std::unique_ptr<char[]> owned(path);
    return owned ? std::string(owned.get()) : std::string("(null)");
  };
  // An attribute called "image_pressed" exists, so its value is taken as it is, absolute path
  // included, and knob.png plays no part.
  EXPECT_EQ(text(parser.GetFilePathAttribute(attributes, "image", "_pressed", "_pressed")),
            "/abs/pressed.png");
  // There is no "image_hover" attribute, so the file suffix goes in front of the extension of the
  // base image: knob.png becomes knob_hover.png.
  EXPECT_EQ(text(parser.GetFilePathAttribute(attributes, "image", "_hover", "_hover")),
            folder_ / "knob_hover.png");
  // The derived path is returned although no such file was made: this method does not look for it.
  // With a null file suffix, as in the next call, nothing is derived and the result is null.
  EXPECT_EQ(text(parser.GetFilePathAttribute(attributes, "image", "_missing", "_missing")),
            folder_ / "knob_missing.png");
  EXPECT_EQ(text(parser.GetFilePathAttribute(attributes, "image", "_x", nullptr)), "(null)");

  // Parts "image", "_big", "_hover": the first existing candidate wins.
  CSkinParser::TNameParts parts;
  parts.SetCount(3);
  parts[0] = "image";
  parts[1] = "_big";
  parts[2] = "_hover";
  // There is no knob_big_hover.png, so the search falls back to knob_big.png.
  EXPECT_EQ(text(parser.GetFilePathAttributeVector(attributes, parts)), folder_ / "knob_big.png");
  // Derived candidates must exist; the attribute named by all parts need not.
  parts[1] = "_pressed";
  // Null although knob_hover.png exists: a candidate that skips the middle part is not tried.
  EXPECT_EQ(text(parser.GetFilePathAttributeVector(attributes, parts)), "(null)");
  parts.SetCount(2);
  EXPECT_EQ(text(parser.GetFilePathAttributeVector(attributes, parts)), "/abs/pressed.png");
  CSkinParser::TNameParts suffixes;
  suffixes.SetCount(1);
  suffixes[0] = "_hover";
  parts.SetCount(1);
  // One name part with a list of suffixes leads to the same file as the single suffix did above.
  EXPECT_EQ(text(parser.GetFilePathAttributeMulti(attributes, parts, suffixes)), folder_ / "knob_hover.png");
}

// --- unbounded expansions ---------------------------------------------------------

struct SExplosiveSkin {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  char const* name;
  std::string skin;
  std::string error;
  // Another limit that may stop the skin first (the load's deadline, on a slow build).
  std::string otherError = "";
};

// GoogleTest finds this by the argument's type when it prints a parameter. It keeps long skins,
// such as the one with 600 nested elements, out of the test output.
void PrintTo(SExplosiveSkin const& skin, std::ostream* out) {
  *out << skin.name;
}

std::vector<SExplosiveSkin> ExplosiveSkins() {
  std::string deep;
  // 600 levels are more than the 512 that are allowed.
  for (int i = 0; i < 600; ++i) deep += "<D>";
  for (int i = 0; i < 600; ++i) deep += "</D>";
  // The entity a has 10 characters and each one after it is ten times the one before, so f stands
  // for 1,000,000. The attribute uses f ten times: 10,000,000 characters from a few hundred.
  std::string const bomb =
      "<!DOCTYPE SKIN [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
      "<SKIN a=\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"/>";
  // Several entries pass one limit to reach another. 1000 times 1001 repeats keep each count under
  // 100000 but make 1,001,000 elements. The repeats holding only text make no elements in
  // 10,000,000,000 passes, so it takes the processor time to stop them. A count of 1000000000000
  // is first clamped to 2147483647, which is the number its message shows. A template that doubles
  // itself could reach about 2^128 instances within the depth limit if the load went on after the
  // refusal.
  return {
      {"TemplateThatDoublesItself", "<SKIN><TEMPLATE id=\"T\"><T/><T/></TEMPLATE><T/></SKIN>",
       "Recursion detected: 'T' has been recursively instantiated more than 128 times"},
      {"TemplateThatCallsItself", "<SKIN><TEMPLATE id=\"T\"><T/></TEMPLATE><T/></SKIN>",
       "Recursion detected: 'T' has been recursively instantiated more than 128 times; the template is "
       "refused (line 1)"},
      {"RepeatCountInExponentForm", "<SKIN><REPEAT count=\"1e12\"><K/></REPEAT></SKIN>",
       "Line 1:'1e12' is an invalid formula."},
      {"RepeatCountBeyondInt", "<SKIN><REPEAT count=\"1000000000000\"><K/></REPEAT></SKIN>",
       "REPEAT: count 2147483647 is over the limit"},
      {"RepeatCountOverTheLimit", "<SKIN><REPEAT count=\"100001\"><K/></REPEAT></SKIN>",
       "REPEAT: count 100001 is over the limit"},
      {"NestedRepeats", "<SKIN><REPEAT count=\"1000\"><REPEAT count=\"1001\"><K/></REPEAT></REPEAT></SKIN>",
       "Too many elements", "Too much processor time at '"},
      {"NestedRepeatsOfTextOnly",
       "<SKIN><REPEAT count=\"100000\"><REPEAT count=\"100000\">x</REPEAT></REPEAT></SKIN>",
       "Too much processor time at 'REPEAT': the skin's load needs more than"},
      {"DeepNesting", "<SKIN>" + deep + "</SKIN>",
       "Elements nested more than 512 levels deep at 'D'; loading stopped (line 1)"},
      {"EntityBomb", bomb, "Fatal error line 1"},
      {"LongEntity", "<!DOCTYPE SKIN [<!ENTITY big \"" + std::string(20000, 'x') + "\">]><SKIN a=\"&big;\"/>",
       "Entity 'big' is longer than 16384 characters"},
  };
}

// One test per skin, so that the test runner runs the slower ones side by side.
class SkinParserExplosiveTest : public ::testing::TestWithParam<SExplosiveSkin> {};

TEST_P(SkinParserExplosiveTest, ExplosiveSkinsEndFastWithAnError) {
  SExplosiveSkin const& c = GetParam();
  CRun run;
  run.Text(c.skin.c_str());
  EXPECT_FALSE(run.result) << c.skin.substr(0, 80);
  // Errors go in front of warnings, so the first entry is an error whenever there is one, and a
  // warning is looked at when there is none.
  std::vector<std::string> problems = run.Errors();
  for (auto const& warning : run.Warnings()) problems.push_back(warning);
  ASSERT_FALSE(problems.empty()) << c.skin.substr(0, 80);
  if (c.otherError.empty()) {
    EXPECT_THAT(problems[0], HasSubstr(c.error));
  } else {
    EXPECT_THAT(problems[0], AnyOf(HasSubstr(c.error), HasSubstr(c.otherError)));
  }
}

INSTANTIATE_TEST_SUITE_P(EachSkin, SkinParserExplosiveTest, ::testing::ValuesIn(ExplosiveSkins()),
                         [](::testing::TestParamInfo<SExplosiveSkin> const& info) {
                           return info.param.name;
                         });

TEST(SkinParserTest, ASuspendedTemplateInstanceIsDeletedWhenTheParseEnds) {
  CRun run;
  // The text ends while T waits at its inner content for more children, so neither T nor its body
  // is ever closed.
  run.Text("<SKIN><TEMPLATE id=\"T\"><A><TEMPLATE_INNER_CONTENT/></A></TEMPLATE><T><B/>");
  EXPECT_FALSE(run.result);
  // The parser stays usable and the template is gone.
  run.Text("<SKIN><T/></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(run.Output(), HasSubstr("<T>\n</T>\n</SKIN>"));
}

// --- scripts ------------------------------------------------------------------------

TEST(SkinParserTest, SkinScriptsRunWithinABudgetAndWithoutSystemAccess) {
  CRun endless;
  // Set before the parse, since the script runs during it. The loop has no way out of its own, so
  // the test comes back only because the budget stops it.
  endless.parser.SetScriptTimeBudget(std::chrono::milliseconds(50));
  endless.Text(
      "<SKIN><VARIABLE id=\"v\" script=\"int i = 0; while (true) { i++; } return &quot;x&quot;;\"/></SKIN>");
  EXPECT_FALSE(endless.result);
  EXPECT_FALSE(endless.Errors().empty());

  // Tells three outcomes apart by the value of v: "ran" or "failed" if the script may call system,
  // and the bare reference if it may not and v is never set.
  char const* const system =
      "<SKIN><VARIABLE id=\"v\" script=\"return system(&quot;true&quot;) == 0 ? &quot;ran&quot; : "
      "&quot;failed&quot;;\"/>"
      "<K n=\"$v$\"/></SKIN>";
  CRun untrusted;
  untrusted.Text(system);
  EXPECT_FALSE(untrusted.result);
  EXPECT_THAT(AttributeValues(untrusted.Output(), "n"), ElementsAre("$v$"));

  CRun trusted;
  trusted.parser.SetTrustedSkin(true);
  trusted.Text(system);
  EXPECT_TRUE(trusted.result);
  EXPECT_THAT(AttributeValues(trusted.Output(), "n"), ElementsAre("ran"));
}

// A script's result is a value like any other: one longer than a value may be fails the load with
// an Error naming the variable and both lengths, and sets nothing.
TEST(SkinParserTest, AVariableScriptResultIsNoLongerThanAValue) {
  // 65536 is the longest result that loads and 65537 the first that does not. The script doubles
  // its string until it is long enough and then cuts it to size: for 65537 it grows to 131072
  // first.
  struct Case {
    int length;
    bool loads;
  } const cases[] = {{65536, true}, {65537, false}, {1 << 20, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.length);
    CRun run;
    std::string const skin =
        "<SKIN><VARIABLE id=\"v\" script=\"string s = &quot;x&quot;; while (s.length() &lt; " +
        std::to_string(c.length) + ") s += s; s.resize(" + std::to_string(c.length) +
        "); return s;\"/><K n=\"$v$\"/></SKIN>";
    run.Text(skin.c_str());
    EXPECT_EQ(run.result, c.loads);
    if (c.loads) {
      EXPECT_THAT(run.Errors(), IsEmpty());
      continue;
    }
    EXPECT_THAT(run.Errors(), ElementsAre(HasSubstr("v: the script's result of " + std::to_string(c.length) +
                                                    " bytes is longer than a value may be (65536 bytes)")));
    EXPECT_THAT(AttributeValues(run.Output(), "n"), ElementsAre("$v$")) << "the variable was not set";
  }
}

// A build-time script whose globals never finish initialising is stopped by the script budget and
// fails the load, saying so; its functions are not used.
TEST_F(SkinParserFilesTest, ALoopingBuildTimeScriptFailsTheLoad) {
  // The global `spun` calls Spin() for its first value, so the loop starts as soon as the globals
  // are set up, before the skin calls a function.
  folder_.File("skin/spin.as",
               "int Spin() { while (true) {} return 0; }\nint spun = Spin();\n"
               "string Greeting() { return \"hello\"; }");
  folder_.File(
      "skin/top.xml",
      "<SKIN build_time_script_include=\"spin.as\"><VARIABLE id=\"g\" script=\"return Greeting();\"/>"
      "<K n=\"$g$\"/></SKIN>");
  CRun run;
  run.parser.SetRootTag("SKIN");
  run.parser.SetScriptTimeBudget(std::chrono::milliseconds(50));
  run.File(folder_ / "skin/top.xml");
  EXPECT_FALSE(run.result);
  EXPECT_THAT(run.Errors(),
              Contains(AllOf(HasSubstr("Error: Script aborted: failed to initialise the global "
                                       "variables in"),
                             HasSubstr("spin.as: they ran longer than their time budget of 50 ms"))))
      << ::testing::PrintToString(run.Errors());
  // Says only that Greeting() did not deliver its value; what K shows in its place is left open.
  EXPECT_THAT(AttributeValues(run.Output(), "n"), Not(ElementsAre("hello")));
}

TEST_F(SkinParserFilesTest, BuildTimeScriptsAreReadFromTheSkinFolders) {
  // Three ways to name a script: inside the skin's folder, outside it through the root's
  // attribute, and through an #include within a script that itself lies in the folder.
  folder_.File("skin/lib.as", "string Greeting() { return \"hello\"; }");
  folder_.File("outside.as", "string Greeting() { return \"outside\"; }");
  folder_.File("skin/top.xml",
               "<SKIN build_time_script_include=\"lib.as\"><VARIABLE id=\"g\" script=\"return Greeting();\"/>"
               "<K n=\"$g$\"/></SKIN>");
  folder_.File("skin/bad.xml", "<SKIN build_time_script_include=\"../outside.as\"/>");
  folder_.File("skin/includes.as", "#include \"../outside.as\"\n");
  folder_.File("skin/includes.xml", "<SKIN build_time_script_include=\"includes.as\"/>");
  CRun run;
  run.parser.SetRootTag("SKIN");
  run.File(folder_ / "skin/top.xml");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(AttributeValues(run.Output(), "n"), ElementsAre("hello"));
  run.File(folder_ / "skin/bad.xml");
  EXPECT_FALSE(run.result);
  // The log covers both parses, so a single entry also shows that loading lib.as raised no error.
  EXPECT_THAT(run.Errors(), ElementsAre(HasSubstr("outside.as: file lies outside the skin's folders")));

  CRun untrusted;
  untrusted.parser.SetRootTag("SKIN");
  untrusted.File(folder_ / "skin/includes.xml");
  EXPECT_FALSE(untrusted.result);
  // The message is about the #include itself and not about the folder of the file it names.
  EXPECT_THAT(untrusted.Errors(),
              ElementsAre(HasSubstr("includes.as: #include is not allowed in skin scripts")));
}

TEST(SkinParserTest, NumbersReadWithAPointWhateverTheProcessLocale) {
  Core::Testing::CCommaLocale comma;
  if (!comma.IsActive()) GTEST_SKIP() << "no locale with a decimal comma installed";
  // Called with null, uselocale changes nothing and returns the thread's present locale. The
  // comparison at the end shows that the parser put back whatever it set in between.
  locale_t const before = uselocale(static_cast<locale_t>(nullptr));
  CRun run;
  // Read with a decimal comma, "0.5" would stop at the point and give 0. The count checks the same
  // thing: 2.5*2 is 5 passes.
  run.Text(
      "<SKIN><VARIABLE id=\"v\" formula=\"0.5+0.25\"/><VARIABLE id=\"w\" formula=\"1/3\"/>"
      "<REPEAT count=\"2.5*2\"><K n=\"$v$ $w$\"/></REPEAT></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(AttributeValues(run.Output(), "n"), ::testing::Each("0.75 0.33333333333333331483"));
  // Needed beside the line above, since Each also holds for an empty list.
  EXPECT_EQ(AttributeValues(run.Output(), "n").size(), 5u);
  Containers::CNamedAttributes attributes;
  attributes.SetAttribute("d", "0.5");
  double value = 0;
  EXPECT_TRUE(run.parser.ReadDoubleFormulaAttribute(attributes, "d", value));
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), before);
}

TEST(SkinParserTest, ParsersOnSeveralThreadsDoNotMeet) {
  // Each thread owns its parser; the library set-up, the built-in folders and
  // the thread locale are the only things they share.
  char const* const skin =
      "<SKIN><TEMPLATE id=\"BOX\" w=\"10\"><ROW width=\"$w$\"><TEMPLATE_INNER_CONTENT/></ROW></TEMPLATE>"
      "<VARIABLE id=\"v\" formula=\"1/4\"/><REPEAT count=\"20\"><BOX w=\"$v$\"><CELL/></BOX></REPEAT></SKIN>";
  // Sized before the threads start and not changed after that. Each thread writes its own slot, so
  // no lock is needed.
  std::vector<std::string> outputs(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < outputs.size(); ++t) {
    // The index t is captured by value, because the loop goes on changing it while the threads
    // run.
    threads.emplace_back([&outputs, skin, t] {
      for (int i = 0; i < 20; ++i) {
        CRun run;
        run.Text(skin);
        outputs[t] = run.result ? run.Output() : "failed";
      }
    });
  }
  // All threads must have ended before the outputs are read.
  for (std::thread& thread : threads) thread.join();
  for (std::string const& output : outputs) {
    EXPECT_EQ(output, outputs[0]);
    // Four outputs that all read "failed" would be equal as well; the 20 widths, one per pass of
    // the REPEAT, rule that out.
    EXPECT_EQ(AttributeValues(output, "width").size(), 20u);
  }
}

// --- what a skin spends ------------------------------------------------------------------

// Every route by which a few lines make the parser read or hand on much more text is charged where the
// text is made: each include each time, entities expanded in content, attribute names and counts, what
// definitions merge in at each use, and values that entities build.
TEST_F(SkinParserFilesTest, TextMadeByAnyRouteIsChargedWhereItIsMade) {
  // About 100 KiB each time: ten copies come to 1,024,160 characters and the eleventh passes the
  // limit of 1,048,576. The text is a comment, so it is charged although it yields no element.
  folder_.File("skin/big.xml", "<E><!-- " + std::string(100 << 10, 'c') + " --></E>");
  std::string const entity(1000, 'x');
  std::string uses;
  for (int i = 0; i < 999; ++i) uses += "&e;";
  // A file of about 4,000 characters whose content expands to 999,000. One include stays under the
  // limit and the second passes it.
  folder_.File("skin/entities.xml", "<!DOCTYPE E [<!ENTITY e \"" + entity + "\">]><E>" + uses + "</E>");
  std::string const longName(1000, 'n');
  // The names add up to 8,890 characters, or 889,000 over 100 repeats, which is still below the
  // limit. The case can fail only if the number of attributes is charged too, as the values are
  // empty.
  std::string manyAttributes;
  for (int i = 0; i < 2000; ++i) manyAttributes += " a" + std::to_string(i) + "=\"\"";
  // Short enough for a single value, whose limit is 65536, so it is the repeated merging that is
  // stopped: the 18th use takes the total to 1,080,000.
  std::string const definition(60000, 'd');
  // At 10,000 characters the entity stays below the 16384 allowed for one, and 100 uses of it
  // build a value of 1,000,000.
  std::string tenThousand(10000, 'x');
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "&a;";
  struct CCase {
    char const* name;
    std::string skin;
    char const* error;
  };
  CCase const cases[] = {
      {"an include repeated", "<SKIN><REPEAT count=\"1000\"><INCLUDE file=\"big.xml\"/></REPEAT></SKIN>",
       "Too much text read at 'INCLUDE': the skin, its includes and worker models need more than 1048576 "
       "characters of files and texts read; loading stopped (case.xml:1)"},
      {"entities expanded in content",
       "<SKIN><REPEAT count=\"10\"><INCLUDE file=\"entities.xml\"/></REPEAT></SKIN>", "Too much text read"},
      {"long attribute names", "<SKIN><REPEAT count=\"2000\"><E " + longName + "=\"\"/></REPEAT></SKIN>",
       "Too much attribute text at 'E'"},
      {"many attributes", "<SKIN><REPEAT count=\"100\"><E" + manyAttributes + "/></REPEAT></SKIN>",
       "Too much attribute text at 'E'"},
      {"a definition used often",
       "<SKIN><DEFINE><N base_type=\"E\" v=\"" + definition +
           "\"/></DEFINE><REPEAT count=\"100\"><N/></REPEAT></SKIN>",
       "Too much attribute text at 'N'"},
      {"a value built by entities",
       "<!DOCTYPE SKIN [<!ENTITY a \"" + tenThousand + "\"><!ENTITY b \"" + hundred +
           "\">]><SKIN><E v=\"&b;\"/></SKIN>",
       "E: the value of 'v' expands to more than 65536 characters through entities, the limit of one value"},
  };
  for (CCase const& c : cases) {
    folder_.File("skin/case.xml", c.skin);
    CRun run;
    // Budgets of 1 MiB of text, so that each route passes its limit soon.
    run.parser.SetLoadBudget(std::make_shared<CSkinLoadBudget>(
        CSkinLoadBudget::CLimits{CSkinLoadBudget::kMaxElements, 1 << 20, CSkinLoadBudget::kMaxFormulaText,
                                 CSkinLoadBudget::kMaxWorkerModels, 1 << 20}));
    run.File(folder_ / "skin/case.xml");
    EXPECT_FALSE(run.result) << c.name;
    ASSERT_FALSE(run.Errors().empty()) << c.name;
    EXPECT_THAT(run.Errors()[0], HasSubstr(c.error)) << c.name;
  }
}

// A value written longer than what one value may expand to can still use a variable: it may grow by as
// much as a short one, no more.
TEST(SkinParserTest, AValueWrittenLongMayGrowByWhatAnyValueMay) {
  // Longer than the 65536 characters a value may expand to, so a fixed limit on the result would
  // refuse it even before the variable adds its two.
  std::string const written(70000, 'w');
  CRun grows;
  grows.Text(("<SKIN><VARIABLE id=\"v\" value=\"ab\"/><E t=\"" + written + "$v$\"/></SKIN>").c_str());
  EXPECT_TRUE(grows.result) << (grows.Errors().empty() ? "" : grows.Errors()[0]);
  EXPECT_THAT(grows.Output(), HasSubstr(written + "ab\""));

  std::string const large(40000, 'l');
  CRun past;
  past.Text(
      ("<SKIN><VARIABLE id=\"v\" value=\"" + large + "\"/><E t=\"" + written + "$v$$v$\"/></SKIN>").c_str());
  EXPECT_FALSE(past.result);
  ASSERT_FALSE(past.Errors().empty());
  // The limit is the written length plus 65536: 70000 and the six characters of "$v$$v$" make
  // 70006, and the sum is 135542. The expanded value would have 150000.
  EXPECT_THAT(past.Errors()[0], HasSubstr("E: the value of 't' expands to more than 135542 characters"));
}

// A parse inside a piece of work draws on that work's deadline, and past it ends with an Error naming it.
TEST(SkinParserTest, AParsePastItsDeadlineEndsWithAnErrorNamingIt) {
  // One millisecond is far too short for the 100000 repeats below, a count that is itself still
  // allowed. The message gives the time as kBuildSlowdown ms, so the budget is scaled by that
  // factor.
  auto deadline =
      std::make_shared<Omber::Core::CWorkBudget>(std::chrono::milliseconds(1), nullptr, "the test's load");
  CRun run;
  {
    // The deadline reaches the parser through this scope and not through an argument, so the parse
    // has to run inside the block. The run is declared outside it so that its results can be
    // checked afterwards.
    Omber::Core::CWorkBudget::CScope const scope(deadline.get());
    run.Text("<SKIN><REPEAT count=\"100000\"><K/></REPEAT></SKIN>");
  }
  EXPECT_FALSE(run.result);
  ASSERT_EQ(run.Errors().size(), 1u);
  // The deadline is found at an element or at an iteration of the REPEAT, whichever step reads the clock.
  std::string const rest = ": the test's load needs more than " +
                           std::to_string(Omber::Core::CWorkBudget::kBuildSlowdown) +
                           " ms of processor time; loading stopped (line 1)";
  EXPECT_THAT(run.Errors()[0], AnyOf(Eq("Too much processor time at 'K'" + rest),
                                     Eq("Too much processor time at 'REPEAT'" + rest)));
}

// The re-emitted text's lines, each with its attributes sorted by name (the
// attribute set keeps an order of its own).
std::vector<std::string> SortedLines(std::string const& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
    std::string const line = output.substr(start, end - start);
    start = end + 1;
    // The name ends at the first space or at the bracket. A closing tag such as "</TEXT>" has no
    // space, so it is cut before the bracket and gets it back below.
    std::size_t const nameEnd = line.find_first_of(" >");
    std::vector<std::string> attributes;
    // Jumps from each attribute to its closing quote, so a space inside a value does not split it:
    // `<A b="x y" a="1">` becomes `<A a="1" b="x y">`. This relies on quotes within values being
    // written as escapes.
    for (std::size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 1)) {
      std::size_t const close = line.find('"', line.find('"', at) + 1);
      attributes.push_back(line.substr(at + 1, close - at));
      at = close;
    }
    std::sort(attributes.begin(), attributes.end());
    std::string sorted = line.substr(0, nameEnd);
    for (std::string const& attribute : attributes) sorted += " " + attribute;
    lines.push_back(sorted + ">");
  }
  return lines;
}

// A defined element is processed as its base type, with the attributes it
// leaves open, its base type among them, taken from the definition.
TEST(SkinParserTest, ADefinedElementCarriesItsDefinitionsAttributes) {
  CRun run;
  run.Text(
      "<SKIN><DEFINE><N base_type=\"TEXT\" width=\"60\"/></DEFINE><N width=\"80\" "
      "text=\"A\"/></SKIN>");
  EXPECT_TRUE(run.result);
  EXPECT_THAT(
      SortedLines(run.Output()),
      ElementsAre("<SKIN>", "<TEXT base_type=\"TEXT\" text=\"A\" width=\"80\">", "</TEXT>", "</SKIN>"));
}

// What the re-emitting parser writes reads again to the same text: a base
// type that cannot be a tag is refused where it is defined, and values keep
// what they hold, references, quotes and line ends included.
TEST(SkinParserTest, WrittenTextParsesAgainToTheSameText) {
  // Control characters inside "TEXT" make a base type that cannot be a tag name. Written out as a
  // tag, it would make the text unreadable for the second parse.
  std::string const del(15, '\x7f');
  std::string const skins[] = {
      "<SKIN><DEFINE>@<N base_type=\"TE" + del +
          "XT\" width=\"60\" color=\"red\"/><M base_type=\"N\" widtROWx=\"70\" font=\"x\"/></DEFINE><N "
          "width=\"80\"/><M/><UNDEFINE><N/></UNDEFINE><N/></SKIN>",
      "<SKIN><DEFINE><N base_type=\"TEXT\" width=\"60\"/><M base_type=\"N\" font=\"x\"/></DEFINE><M/><N "
      "width=\"80\"/></SKIN>",
      "<SKIN><K a=\"&amp;#x41;\" b=\"&amp;#x1;&amp;#x;\" c=\"&quot;'&lt;&gt;&amp;\" d=\"1&#x9;2&#xA;3&#xD;\" "
      "e=\"\xC3\xA9\x7f\"/></SKIN>",
  };
  for (std::string const& skin : skins) {
    CRun first;
    first.Text(skin.c_str());
    CRun second;
    second.Text(first.Output().c_str());
    EXPECT_TRUE(second.result) << first.Output() << (second.Errors().empty() ? "" : second.Errors()[0]);
    // Compares line by line with sorted attributes, since the second parse may order them in
    // another way.
    EXPECT_EQ(SortedLines(second.Output()), SortedLines(first.Output()));
  }
  CRun refused;
  refused.Text(skins[0].c_str());
  EXPECT_THAT(refused.Errors(),
              Contains(HasSubstr("N: invalid definition, its 'base_type' is not an element name")));
  // Two equal outputs would not show a loss that happens in both parses, so the values themselves
  // are checked too.
  CRun values;
  values.Text(skins[2].c_str());
  // The value is the plain text "&#x41;". Without its ampersand escaped, the next parse would read
  // it as the letter A.
  EXPECT_THAT(AttributeValues(values.Output(), "a"), ElementsAre("&amp;#x41;"));
  // Tab, line feed and carriage return have to be written as references, because an XML reader
  // turns the bare characters in an attribute into spaces.
  EXPECT_THAT(AttributeValues(values.Output(), "d"), ElementsAre("1&#x09;2&#x0A;3&#x0D;"));
}

// The sub-skins and collections declared where the parser's state is the same share one snapshot of it;
// a change of the state (a variable, a definition, a template) makes the next one afresh, with the change.
TEST(SkinParserTest, StateSnapshotsAreSharedUntilTheStateChanges) {
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(log);
  struct CHandler {
    CSkinParser& parser;
    // Keeps every snapshot alive until the end of the test. A freed one could leave its address to
    // the next, and two different states would then compare as equal.
    std::vector<std::shared_ptr<Serialization::CMemDataObject const>> snapshots;
    bool Start(Containers::IConstNamedAttributes const&) {
      snapshots.push_back(parser.GetStateSnapshot(0xf));
      return true;
    }
  } handler{parser, {}};
  parser.RegisterStartTag(
      "S", *new Core::TArgReturnCommand<CHandler, bool, Containers::IConstNamedAttributes const&>(
               handler, &CHandler::Start));
  // The eight S elements fall into three states: three before the variable, one after it, and four
  // after the definition. The last three come from the REPEAT, which by itself does not make a new
  // snapshot.
  ASSERT_TRUE(parser.ParseString(
      "<SKIN><S/><S/><S/><VARIABLE id=\"v\" value=\"1\"/><S/><DEFINE><N base_type=\"S\"/></DEFINE><S/>"
      "<REPEAT count=\"3\"><S/></REPEAT></SKIN>"));
  ASSERT_EQ(handler.snapshots.size(), 8u);
  auto const& s = handler.snapshots;
  EXPECT_EQ(s[0], s[1]);
  EXPECT_EQ(s[1], s[2]);
  EXPECT_NE(s[2], s[3]);
  EXPECT_NE(s[3], s[4]);
  EXPECT_EQ(s[4], s[5]);
  EXPECT_EQ(s[5], s[7]);
  // Each snapshot holds the state of its place.
  CSkinParser before(log), after(log);
  // Loads two snapshots into fresh parsers and so checks their content and not just their
  // identity: the first must not know v, the fourth must have it.
  std::unique_ptr<CSkinParser::CPublicState>(before.BuildPublicState(0xf))->DeSerializeFrom(*s[0]);
  std::unique_ptr<CSkinParser::CPublicState>(after.BuildPublicState(0xf))->DeSerializeFrom(*s[3]);
  EXPECT_EQ(before.GetVariables().GetAttribute("v"), nullptr);
  EXPECT_STREQ(after.GetVariables().GetAttribute("v"), "1");
}

}  // namespace
}  // namespace Omber::AppEngine
