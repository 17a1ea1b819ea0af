/*
 * Runs scripts that parse, build and write XML trees, and compares the strings they return with
 * expected text. Each test gets its own script engine from the fixture, with the XML functions
 * registered by native or generic calling convention. Trees are checked either through a script
 * function that flattens them into one line or by writing them back to text. Failures are expected
 * as a null tree or a false return.
 */
#include <Omber/AngelScriptEngine/ScriptXML.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

// The parameter picks the registration: true for generic, false for native. GoogleTest builds a
// new fixture for each test, so no module or script global passes from one test to the next.
class ScriptXML : public ::testing::TestWithParam<bool> {
 protected:
  ScriptXML() {
    if (GetParam())
      RegisterScriptXML_Generic(engine_.Get());
    else
      RegisterScriptXML(engine_.Get());
  }

  // Runs a script body that returns a string.
  std::string Run(const std::string& body) {
    // The placeholder stays when the script ends before its return, so a failed run can't pass for
    // one that returned an empty string.
    std::string result = "<not run>";
    // Runs in the module named "test", creating it only when absent, so a body can call functions
    // that a test has built into that module beforehand.
    int r =
        AngelScript::ExecuteString(engine_.Get(), body.c_str(), &result, engine_->GetTypeIdByDecl("string"),
                                   engine_->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS));
    // Compile errors arrive as engine messages; with none recorded, the text of the last script
    // exception is shown instead.
    EXPECT_EQ(r, AngelScript::asEXECUTION_FINISHED)
        << (engine_.Messages().empty() ? engine_.LastException() : engine_.Messages().back());
    return result;
  }

  Testing::CScriptTestEngine engine_;
};

// Describes a tree as type:name[attributes](children).
const char* const kDescribe = R"AS(
string describe(XmlNode@ n) {
  if (n is null) return "null";
  string s = n.type + ":" + n.name;
  array<string>@ keys = n.attributes.getKeys();
  keys.sortAsc();
  s += "[";
  for (uint i = 0; i < keys.length(); i++) s += keys[i] + "=" + string(n.attributes[keys[i]]) + ";";
  s += "](";
  for (uint i = 0; i < n.childNodes.length(); i++) s += describe(n.childNodes[i]) + ",";
  return s + ")";
}
)AS";

TEST_P(ScriptXML, ParsesRootElementWithAttributesAndMixedContent) {
  // Must come before the first `Run`, which looks up the same module name and so finds `describe`
  // in it.
  AngelScript::asIScriptModule* module = engine_->GetModule("test", AngelScript::asGM_ALWAYS_CREATE);
  module->AddScriptSection("describe", kDescribe);
  ASSERT_GE(module->Build(), 0);
  // The numbers are node types: 0 an element, 1 a comment, 2 text. The declaration and the comment
  // ahead of the root leave no trace in the tree, and `&amp;` arrives decoded.
  EXPECT_EQ(
      Run(R"(return describe(XmlParse("<?xml version=\"1.0\"?><!-- before --><root a=\"1\" b=\"x &amp; y\">)"
          R"(text<child c=\"2\"/><!--note-->tail</root>"));)"),
      "0:root[a=1;b=x & y;](2:text[](),0:child[c=2;](),1:note[](),2:tail[](),)");
  EXPECT_EQ(Run(R"(return describe(XmlParse("<root>unclosed"));)"), "null");
  EXPECT_EQ(Run(R"(return describe(XmlParse("no element at all"));)"), "null");
  EXPECT_EQ(Run(R"(return describe(XmlParse(""));)"), "null");
}

TEST_P(ScriptXML, WritesCompactTextWithDeclarationAndOnlyStringAttributes) {
  // The tree is written twice to show that the output is repeatable. Attributes come out sorted by
  // name, "a" before "z" though "z" was set first. The integer attribute, the one with an empty
  // name, the child of unknown type 7 and the null child are left out without failing the write.
  std::string text = Run(R"(
    XmlNode root;
    root.name = "root";
    root.attributes["z"] = "last";
    root.attributes["a"] = "first & <quoted>";
    root.attributes["n"] = 5;
    root.attributes[""] = "no name";
    XmlNode child;
    child.name = "child";
    root.childNodes.insertLast(child);
    XmlNode text;
    text.type = kXmlText;
    text.name = "some text";
    root.childNodes.insertLast(text);
    XmlNode bad;
    bad.type = XmlNodeType(7);
    root.childNodes.insertLast(bad);
    root.childNodes.insertLast(null);
    string first, second;
    if (!XmlWrite(root, first, true) || !XmlWrite(root, second, true)) return "write failed";
    if (first != second) return "differs: " + first + " / " + second;
    return first;
  )");
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root a=\"first &amp; &lt;quoted&gt;\" z=\"last\">"
            "<child/>some text</root>");
}

TEST_P(ScriptXML, RoundTripThroughTextAndFile) {
  Omber::System::Testing::CTempFolder folder;
  const std::string path = folder / "tree.xml";
  std::string original =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc k=\"v\"><a x=\"1\">one</a><!--c--><b/></doc>";
  // Takes the text to a tree, to a file, to a second tree and back to text, each step returning
  // its own message on failure. The quotes are escaped for the script's string literal, while
  // `original` holds the plain text.
  std::string result =
      Run("XmlNode@ tree = XmlParse(\"" + std::string(R"(<?xml version=\"1.0\" encoding=\"UTF-8\"?>)") +
          R"(<doc k=\"v\"><a x=\"1\">one</a><!--c--><b/></doc>");
      if (tree is null) return "parse failed";
      if (!XmlWriteFile(tree, ")" +
          path + R"(", true)) return "file write failed";
      XmlNode@ back = XmlParseFile(")" +
          path + R"(");
      if (back is null) return "file parse failed";
      string text;
      XmlWrite(back, text, true);
      return text;
  )");
  EXPECT_EQ(result, original);
  // A file that can't be opened gives null, as malformed text does, and the script still finishes
  // normally.
  EXPECT_EQ(Run(R"(return XmlParseFile("/nonexistent/file.xml") is null ? "null" : "tree";)"), "null");
}

// An unknown type on the root refuses the whole write, whereas on a child it only drops that
// child. The second script empties the child's list after the write to undo the reference cycle it
// built.
TEST_P(ScriptXML, UnwritableTreesGiveFalse) {
  EXPECT_EQ(Run(R"(
    XmlNode root;
    root.name = "root";
    root.type = XmlNodeType(5);
    string result;
    bool a = XmlWrite(root, result);
    bool b = XmlWriteFile(root, "/tmp/never-written.xml");
    return (a ? "t" : "f") + (b ? "t" : "f");
  )"),
            "ff");
  // A node inside its own subtree would make the writer recurse forever.
  EXPECT_EQ(Run(R"(
    XmlNode root;
    root.name = "root";
    XmlNode child;
    child.name = "child";
    root.childNodes.insertLast(child);
    child.childNodes.insertLast(root);
    string result;
    bool written = XmlWrite(root, result);
    child.childNodes.resize(0);
    return written ? "written" : "refused";
  )"),
            "refused");
}

// Runs each test once per convention, with "Native" or "Generic" in its name so a failure shows
// which registration broke.
INSTANTIATE_TEST_SUITE_P(CallingConventions, ScriptXML, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Generic" : "Native"; });

}  // namespace
}  // namespace Omber::AngelScriptEngine
