/*
 * Runs short scripts in an engine connected by the fixture to check the keyboard, mouse and cursor
 * functions of Om::GUI. Connect comes first in each test because the later steps work on the
 * engine it sets up. Outcomes are read from a script's return value, from the error count in the
 * fixture's log, or from the engine's function count.
 */
#include <Omber/AppEngineAngelScript/tests/ScriptEngineFixture.h>

#include <angelscript.h>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace AngelScript;

TEST_P(ScriptEngineTest, GUIExtensionIsLoadedOnceByTheFactory) {
  ASSERT_TRUE(Connect());
  asIScriptEngine* script = engine_->GetWrapper().GetEngine();
  asUINT const functions = script->GetGlobalFunctionCount();
  // The extension is already loaded after Connect, so asking again must succeed without
  // registering anything: the function count stays at the baseline taken above.
  EXPECT_TRUE(engine_->LoadExtension("Om::GUI", nullptr));
  EXPECT_EQ(script->GetGlobalFunctionCount(), functions);
  EXPECT_FALSE(engine_->LoadExtension("Om::Nothing", nullptr));
  EXPECT_TRUE(
      Run("bool keys = Om::Keyboard::IsAltKeyDown() || Om::Keyboard::IsShiftKeyDown() ||"
          " Om::Keyboard::IsCmdKeyDown() || Om::Keyboard::IsCtrlKeyDown() || Om::Mouse::IsButtonDown(0);"
          "int x = Om::Mouse::GetXPosition(); int y = Om::Mouse::GetYPosition();"));
  EXPECT_EQ(f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError), 0)
      << ::testing::PrintToString(Messages());
}

TEST_P(ScriptEngineTest, CursorsLoadOnlyByExactSystemNames) {
  ASSERT_TRUE(Connect("bool loaded(const string &in name) { return Om::Mouse::LoadCursor(name) !is null; }"));
  struct Case {
    char const* name;
    bool loaded;
  } const cases[] = {
      {"system::hand", true},  {"system::Ibeam", true}, {"system::open_hand", true}, {"system::", false},
      {"system::Hand", false}, {"system::busy", false}, {"/tmp/cursor.cur", false},  {"", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so a script that fails to run cannot pass by
    // accident.
    bool loaded = !c.loaded;
    engine_->GetWrapper().ExecuteScriptWithResult(("return loaded(\"" + std::string(c.name) + "\");").c_str(),
                                                  &loaded, asTYPEID_BOOL, &f.log);
    EXPECT_EQ(loaded, c.loaded);
  }
}

// Copies of a cursor handle share one holder that goes with the last reference (the sanitizer
// build sees a double delete or a leak).
TEST_P(ScriptEngineTest, CursorHandlesShareOneHolder) {
  ASSERT_TRUE(Connect());
  // Clearing a leaves b and c holding the cursor, so the holder must outlive the first handle's
  // release.
  EXPECT_TRUE(
      Run("Om::Mouse::Cursor@ a = Om::Mouse::LoadCursor(\"system::cross\"); Om::Mouse::Cursor@ b = a;"
          "Om::Mouse::Cursor@ c = b; Om::Mouse::SetCursor(c); Om::Mouse::SetCursor(null); @a = null;"));
  EXPECT_EQ(f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError), 0)
      << ::testing::PrintToString(Messages());
}

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
