// The engine behind whole model builds: the model factory asks the default engine factory for it,
// hands it the skin's scripts and its objects, and collections built by the skin follow their
// counts in the scripts.
#include <Omber/AngelScriptEngine/tests/support/HostileScripts.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngineAngelScript/tests/ScriptEngineFixture.h>

#include <angelscript.h>

#include <chrono>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace AngelScript;

class SkinModelBuildTest : public ScriptEngineTest {
 protected:
  void TearDown() override {
    f.model.Disconnect();
    f.model.Destroy();
    ScriptEngineTest::TearDown();
  }
  bool Build(std::string const& content, bool trusted) {
    parser_.SetTrustedSkin(trusted);
    return modelFactory_.BuildFromString(("<MODEL>" + content + "</MODEL>").c_str(), false);
  }
  CASAppScriptEngine* Engine() { return dynamic_cast<CASAppScriptEngine*>(f.model.GetScriptEngine()); }

  AppEngine::CSkinParser parser_{f.log};
  AppEngine::CSkinModelFactory modelFactory_{f.log, parser_, f.model, nullptr};
};

TEST_P(SkinModelBuildTest, ScriptsOfASkinFollowItsCollections) {
  modelFactory_.SetScriptEngineFactory(&factory_);
  ASSERT_TRUE(
      Build("<COLLECTION id=\"voices\" exposed=\"true\" count=\"2\" max_count=\"8\" item_name=\"v\">"
            "<COLLECTION id=\"$v_id$.sub\" exposed=\"true\" count=\"$v_index$\"/></COLLECTION>"
            "<SCRIPT script=\"double third() { return voices[2].sub.count; }"
            " void grow() { voices.count = 3; }\"/>",
            false))
      << ::testing::PrintToString(Messages());
  CASAppScriptEngine* engine = Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->GetWrapper().ExecuteScript("grow();", &f.log));
  double third = -1;
  EXPECT_TRUE(
      engine->GetWrapper().ExecuteScriptWithResult("return third();", &third, asTYPEID_DOUBLE, &f.log));
  EXPECT_EQ(third, 2.0);
  EXPECT_EQ(f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError), 0)
      << ::testing::PrintToString(Messages());
}

TEST_P(SkinModelBuildTest, OnlyTrustedSkinsReachTheSystem) {
  modelFactory_.SetScriptEngineFactory(&factory_);
  char const* const script = "<SCRIPT script=\"void run() { system(&quot;true&quot;); }\"/>";
  EXPECT_FALSE(Build(script, false));
  EXPECT_TRUE(LogContains("No matching symbol 'system'")) << ::testing::PrintToString(Messages());
}

TEST_P(SkinModelBuildTest, TrustedSkinsReachTheSystem) {
  modelFactory_.SetScriptEngineFactory(&factory_);
  EXPECT_TRUE(Build("<SCRIPT script=\"void run() { system(&quot;true&quot;); }\"/>", true))
      << ::testing::PrintToString(Messages());
}

// A skin's script text nested past the compiler's bounds (which would overflow its stack) or too
// costly to compile fails the build with the bound named, whether it is a SCRIPT element or a
// trigger's script.
TEST_P(SkinModelBuildTest, ScriptTextPastTheCompilersBoundsFailsTheBuild) {
  modelFactory_.SetScriptEngineFactory(&factory_);
  std::string const nested = "int x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
  std::string locals;
  for (int i = 0; i < 1000; ++i) locals += "int a" + std::to_string(i) + " = 1; ";
  struct {
    char const* name;
    std::string skin;
    char const* reason;
  } const cases[] = {
      {"nested SCRIPT", "<SCRIPT script=\"" + nested + "\"/>", "deeper than 128 levels"},
      {"costly SCRIPT", "<SCRIPT script=\"void f() { " + locals + "}\"/>",
       "declares more than 256 variables"},
      {"nested trigger",
       "<PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/>"
       "<ACTION_TRIGGER event_id=\"p.value_changed\" script=\"" +
           nested + "\"/>",
       "deeper than 128 levels"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    f.log.Empty();
    EXPECT_FALSE(Build(c.skin, false));
    EXPECT_TRUE(LogContains(c.reason)) << ::testing::PrintToString(Messages());
    f.model.Disconnect();
    f.model.Destroy();
  }
}

// A skin script whose compile would crash, stall or swell the library fails
// the build within the load's deadline, with the reason, and the process
// goes on. The calling forms share the table (each text once) to keep the
// test short: the trial does not depend on them.
TEST_P(SkinModelBuildTest, HostileScriptTextFailsTheBuildWithinTheLoadsDeadline) {
  modelFactory_.SetScriptEngineFactory(&factory_);
  const auto scripts = AngelScriptEngine::Testing::HostileScripts();
  for (std::size_t i = GetParam() ? 1 : 0; i < scripts.size(); i += 2) {
    SCOPED_TRACE(scripts[i].name);
    f.log.Empty();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Build("<SCRIPT script=\"" + scripts[i].text + "\"/>", false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(LogContains("Script not compiled: ")) << ::testing::PrintToString(Messages());
    f.model.Disconnect();
    f.model.Destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(CallingForms, SkinModelBuildTest, ::testing::Values(false, true),
                         [](auto const& info) { return info.param ? "Generic" : "Native"; });

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
