/*
 * Checks what CScriptBuilder does with preprocessed script text: by default it goes into the
 * module, and with a callback set it goes there instead. The tests start a module, add sections
 * from files or memory, then build and look the functions up. Collect and Refuse are the two
 * callbacks, and they report through the user pointer given to SetPreproCallback.
 */
#include <Omber/AngelScriptEngine/ScriptBuilder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

using namespace AngelScript;

// Owns copies of the strings, so they can be compared after the callback has returned.
struct CSection {
  std::string name;
  std::string code;
  int lineOffset;
};

// `user` must point to a vector of CSection. Returning 0 lets the builder go on to the next
// section.
int Collect(const char* code, const char* sectionName, int lineOffset, CScriptBuilder*, void* user) {
  static_cast<std::vector<CSection>*>(user)->push_back({sectionName, code, lineOffset});
  return 0;
}

// Counts its calls, so a test can tell whether the builder went on after the refusal.
int Refuse(const char*, const char*, int, CScriptBuilder*, void* user) {
  ++*static_cast<int*>(user);
  return -1;
}

const std::string kFixtures = std::string(OMBER_FIXTURES_DIR) + "/builder/";

TEST(ScriptBuilder, WithoutCallbackAddsSectionsAndIncludesToTheModule) {
  Testing::CScriptTestEngine engine;
  CScriptBuilder builder;
  ASSERT_GE(builder.StartNewModule(engine.Get(), "m"), 0);
  EXPECT_EQ(builder.AddSectionFromFile((kFixtures + "main.as").c_str()), 1);
  ASSERT_GE(builder.BuildModule(), 0);
  EXPECT_NE(builder.GetModule()->GetFunctionByDecl("int fromMain()"), nullptr);
  EXPECT_NE(builder.GetModule()->GetFunctionByDecl("int fromLib()"), nullptr);
  EXPECT_EQ(builder.GetModule()->GetFunctionByDecl("int excluded()"), nullptr);
}

TEST(ScriptBuilder, CallbackReceivesEveryPreprocessedSectionInsteadOfTheModule) {
  Testing::CScriptTestEngine engine;
  engine->SetEngineProperty(asEP_COPY_SCRIPT_SECTIONS, false);
  std::vector<CSection> sections;
  CScriptBuilder builder;
  builder.SetPreproCallback(Collect, &sections);
  // Starting a module clears the builder's records but keeps the callback.
  ASSERT_GE(builder.StartNewModule(engine.Get(), "m"), 0);
  EXPECT_EQ(builder.AddSectionFromFile((kFixtures + "main.as").c_str()), 1);
  EXPECT_EQ(builder.AddSectionFromMemory("extra", "void extra() {}", 0, 7), 1);

  // Two sections come from the one file call, main.as and then the lib.as it includes, and the
  // third from memory.
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].name, kFixtures + "main.as");
  EXPECT_EQ(sections[0].code.find("#include"), std::string::npos);
  EXPECT_EQ(sections[0].code.find("excluded"), std::string::npos);
  EXPECT_NE(sections[0].code.find("int fromMain()"), std::string::npos);
  EXPECT_EQ(sections[1].name, kFixtures + "lib.as");
  EXPECT_NE(sections[1].code.find("int fromLib()"), std::string::npos);
  EXPECT_EQ(sections[2].name, "extra");
  EXPECT_EQ(sections[2].lineOffset, 7);

  // Still the false set above: adding sections must leave the engine's own setting alone.
  EXPECT_EQ(engine->GetEngineProperty(asEP_COPY_SCRIPT_SECTIONS), 0u);
  EXPECT_GE(builder.BuildModule(), 0);
  // The build succeeds on an empty module, since the callback took all three sections.
  EXPECT_EQ(builder.GetModule()->GetFunctionCount(), 0u);
}

TEST(ScriptBuilder, NegativeCallbackResultFailsTheSection) {
  Testing::CScriptTestEngine engine;
  int calls = 0;
  CScriptBuilder builder;
  ASSERT_GE(builder.StartNewModule(engine.Get(), "m"), 0);
  builder.SetPreproCallback(Refuse, &calls);
  EXPECT_EQ(builder.AddSectionFromFile((kFixtures + "main.as").c_str()), -1);
  // One call, not two: the refusal of main.as ends the work before lib.as is handed over.
  EXPECT_EQ(calls, 1);

  // Removing the callback gives the SDK's behaviour back.
  builder.SetPreproCallback(nullptr, nullptr);
  EXPECT_EQ(builder.AddSectionFromMemory("code", "int f() { return 1; }"), 1);
  ASSERT_GE(builder.BuildModule(), 0);
  // Only f() is counted, so the refused main.as left no function behind.
  EXPECT_EQ(builder.GetModule()->GetFunctionCount(), 1u);
}

TEST(ScriptBuilder, AddingWithoutAModuleFails) {
  CScriptBuilder builder;
  EXPECT_LT(builder.AddSectionFromMemory("code", "int f() { return 1; }"), 0);
  EXPECT_LT(builder.AddSectionFromFile((kFixtures + "main.as").c_str()), 0);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
