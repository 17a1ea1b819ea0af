// Script text that would overflow the compiler's stack or cost it more than
// a load's deadline is refused before it reaches the compiler, whichever way
// the text comes in: a module's section, an included file, a snippet, or
// exec, eval and compile called by a running script.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptTextBounds.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <angelscript.h>

#include <functional>
#include <string>

#include "RecordingLog.h"

namespace Omber::AngelScriptEngine {
namespace {

using Bounds = CScriptTextBounds;
using Testing::CRecordingLog;

std::string Repeat(const std::string& part, int count) {
  std::string text;
  text.reserve(part.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

// A function body of `count` statements made by `statement(i)`.
std::string Body(int count, const std::function<std::string(int)>& statement) {
  std::string text;
  for (int i = 0; i < count; ++i) text += statement(i);
  return text;
}

struct SText {
  const char* name;
  std::string body;     // statements of a function body
  const char* refusal;  // a part of the refusal, null when the text compiles
};

// Function bodies at and past each bound; the nested ones past their bound
// end the process when they reach the compiler on a thread's stack.
std::vector<SText> Bodies() {
  const int deep = 5000;
  return {
      {"parentheses", "int x = " + std::string(deep, '(') + "1" + std::string(deep, ')') + ";",
       "deeper than 128 levels"},
      {"parentheses within the bound", "int x = " + std::string(100, '(') + "1" + std::string(100, ')') + ";",
       nullptr},
      {"blocks", std::string(deep, '{') + std::string(deep, '}'), "deeper than 128 levels"},
      {"brackets",
       "array<int> a = {1}; int x = a" + Repeat("[a", deep) + "[0" + std::string(deep + 1, ']') + ";",
       "deeper than 128 levels"},
      {"statements without blocks", "int a = 0;" + Repeat("if (a == 0) ", deep) + "a = 1;",
       "deeper than 128 levels"},
      {"an else-if chain", "int a = 0; if (a == 0) {}" + Repeat("else if (a == 1) {}", deep),
       "deeper than 128 levels"},
      {"an else-if chain within the bound", "int a = 0; if (a == 0) {}" + Repeat("else if (a == 1) {}", 100),
       nullptr},
      {"conditional expressions", "int x = " + Repeat("true ? 1 : ", deep) + "1;", "deeper than 128 levels"},
      {"assignments", "int x;" + Repeat("x = ", deep) + "1;", "deeper than 128 levels"},
      {"compound assignments", "int x = 1;" + Repeat("x <<= ", deep) + "1;", "deeper than 128 levels"},
      {"template types", Repeat("array<", 32) + "int" + std::string(32, '>') + " a;",
       "template types deeper than 8 levels"},
      {"template types within the bound", Repeat("array<", 6) + "int" + std::string(6, '>') + " a;", nullptr},
      {"a long text", "int x = " + std::string(600000, '(') + "1" + std::string(600000, ')') + ";",
       "longer than 128 KiB"},
      {"many variables", Body(5000, [](int i) { return "int a" + std::to_string(i) + " = 1;\n"; }),
       "a function declares more than 256 variables"},
      {"a list of many variables",
       "int a0" + Body(5000, [](int i) { return ",a" + std::to_string(i + 1); }) + ";",
       "a function declares more than 256 variables"},
      {"variables within the bound", Body(250, [](int i) { return "string s" + std::to_string(i) + ";\n"; }),
       nullptr},
      {"text in strings and comments",
       "string s = \"" + std::string(3000, '(') + "\"; /* " + std::string(3000, '{') + " */ // " +
           std::string(3000, '[') + "\nstring h = \"\"\"" + std::string(3000, '(') + "\"\"\";",
       nullptr},
  };
}

class ScriptTextBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetDefaultLog(&log_);
    engine_.SetTimeBudget(std::chrono::seconds(5));
    ASSERT_TRUE(engine_.Initialize(nullptr));
  }

  bool Refused(const char* refusal) const {
    for (const std::string& line : log_.Lines())
      if (line.find("Script not compiled: ") != std::string::npos && line.find(refusal) != std::string::npos)
        return true;
    return false;
  }

  CRecordingLog log_;
  CASEngine engine_;
};

// Every way text reaches the compiler: the refused texts are refused with
// their bound named and nothing of them compiles; the others compile.
TEST_F(ScriptTextBoundsTest, EveryCompilePathRefusesTextPastItsBounds) {
  pf::testing::CTempFolder folder;
  std::string hostile;
  const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> paths = {
      {"module",
       [&](const std::string& body) {
         return engine_.NewModule("m", nullptr) &&
                engine_.AddCodeSectionFromString("skin.xml#1", ("void f() {\n" + body + "\n}").c_str(),
                                                 nullptr) &&
                engine_.CompileModule(nullptr);
       }},
      {"include",
       [&](const std::string& body) {
         folder.File("inc.as", "void f() {\n" + body + "\n}");
         const std::string main = folder.File("main.as", "#include \"inc.as\"\nvoid g() {}\n");
         return engine_.NewModule("m", nullptr) && engine_.AddCodeSectionFromFile(main.c_str(), nullptr) &&
                engine_.CompileModule(nullptr);
       }},
      {"snippet",
       [&](const std::string& body) {
         IASScript* script = engine_.CompileScript(body.c_str(), nullptr, "trigger");
         delete script;
         return script != nullptr;
       }},
      {"exec",
       [&](const std::string& body) {
         hostile = body;
         bool done = false;
         return engine_.ExecuteScriptWithResult("return exec(hostile);", &done, AngelScript::asTYPEID_BOOL,
                                                nullptr) &&
                done;
       }},
      {"eval",
       [&](const std::string& body) {
         hostile = body + " return any(1);";
         bool done = false;
         return engine_.ExecuteScriptWithResult("return eval(hostile) !is null;", &done,
                                                AngelScript::asTYPEID_BOOL, nullptr) &&
                done;
       }},
      {"compile",
       [&](const std::string& body) {
         hostile = body;
         bool done = false;
         return engine_.ExecuteScriptWithResult("return compile(hostile) !is null;", &done,
                                                AngelScript::asTYPEID_BOOL, nullptr) &&
                done;
       }},
  };
  ASSERT_TRUE(engine_.RegisterGlobalProperty("string hostile", &hostile, nullptr));
  for (const SText& text : Bodies()) {
    for (const auto& [path, compile] : paths) {
      SCOPED_TRACE(std::string(text.name) + " through " + path);
      log_.Clear();
      const bool compiled = compile(text.body);
      if (text.refusal == nullptr) {
        EXPECT_TRUE(compiled) << log_.All();
      } else {
        EXPECT_FALSE(compiled);
        EXPECT_TRUE(Refused(text.refusal)) << log_.All();
      }
    }
  }
}

// The bounds of a module count its sections together, and a refusal names
// the place where the text passed the bound.
TEST_F(ScriptTextBoundsTest, AModulesSectionsShareItsBounds) {
  const std::string functions = Body(1500, [](int i) { return "void f" + std::to_string(i) + "() {}\n"; });
  ASSERT_TRUE(engine_.NewModule("m", nullptr));
  EXPECT_TRUE(engine_.AddCodeSectionFromString("a", functions.c_str(), nullptr)) << log_.All();
  std::string more = functions;
  for (char& c : more)
    if (c == 'f') c = 'g';
  EXPECT_FALSE(engine_.AddCodeSectionFromString("b", more.c_str(), nullptr));
  EXPECT_TRUE(Refused("the script has more than 2048 functions in b(549:")) << log_.All();

  // A new module counts from zero.
  log_.Clear();
  ASSERT_TRUE(engine_.NewModule("n", nullptr));
  EXPECT_TRUE(engine_.AddCodeSectionFromString("b", more.c_str(), nullptr)) << log_.All();
  EXPECT_TRUE(engine_.CompileModule(nullptr)) << log_.All();

  log_.Clear();
  const std::string full = "class F {\n" +
                           Body(256, [](int i) { return "int m" + std::to_string(i) + ";\n"; }) +
                           Body(256, [](int i) { return "void f" + std::to_string(i) + "() {}\n"; }) + "}\n";
  ASSERT_TRUE(engine_.NewModule("f", nullptr));
  EXPECT_TRUE(engine_.AddCodeSectionFromString("f", full.c_str(), nullptr)) << log_.All();
  EXPECT_TRUE(engine_.CompileModule(nullptr)) << log_.All();

  log_.Clear();
  const std::string members =
      "class C {\n" + Body(600, [](int i) { return "int m" + std::to_string(i) + ";\n"; }) + "}\n";
  ASSERT_TRUE(engine_.NewModule("c", nullptr));
  EXPECT_FALSE(engine_.AddCodeSectionFromString("c", members.c_str(), nullptr));
  EXPECT_TRUE(Refused("a class has more than 512 members in c(514:")) << log_.All();
}

// Nesting at any depth within the largest text a skin may hold is refused by
// the scan, never by the stack: the scan itself keeps no more than the bound.
TEST(ScriptTextBounds, AnyDepthIsRefusedWithoutRecursion) {
  for (const std::size_t depth : {129u, 10000u, 65000u}) {
    const std::string text = std::string(depth, '(') + std::string(depth, ')');
    Bounds::SRefusal refusal;
    EXPECT_FALSE(Bounds::Check(text, refusal)) << depth;
    EXPECT_EQ(refusal.row, 1);
    EXPECT_EQ(refusal.column, 129);
  }
  Bounds::SRefusal refusal;
  EXPECT_TRUE(Bounds::Check(std::string(128, '(') + std::string(128, ')'), refusal)) << refusal.reason;
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
