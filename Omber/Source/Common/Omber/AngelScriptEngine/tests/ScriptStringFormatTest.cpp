/*
 * Checks the number-to-string functions that scripts call, both through a compiled script and
 * directly from C++. The table-driven cases each build a fresh engine, register the functions on
 * it, run one call as script text and compare the string it returns. The remaining tests cover
 * very long output, the decimal separator under a comma locale, and registration that depends on
 * the engine's unsafe-reference setting.
 */
#include <Omber/AngelScriptEngine/ScriptStringFormat.h>
#include <Omber/Core/tests/support/CommaLocale.h>

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

struct FormatCase {
  const char* call;
  const char* expected;
};

class ScriptStringFormat : public ::testing::TestWithParam<FormatCase> {};

// Each call starts from a string longer than its result: nothing of the old
// content may remain.
TEST_P(ScriptStringFormat, FormatsIntoTheGivenString) {
  Testing::CScriptTestEngine engine;
  RegisterStdStringFormat(engine.Get());
  std::string code = std::string("string s = 'previous content, longer than any result'; ") +
                     GetParam().call + "; return s;";
  std::string result;
  // The type id makes the snippet return a script string, which is written to result; result must
  // therefore be a std::string, the type registered as string.
  int r = AngelScript::ExecuteString(engine.Get(), code.c_str(), &result, engine->GetTypeIdByDecl("string"),
                                     engine->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS));
  ASSERT_EQ(r, AngelScript::asEXECUTION_FINISHED)
      << (engine.Messages().empty() ? "" : engine.Messages().back());
  EXPECT_EQ(result, GetParam().expected);
}

// Width counts the sign: -42 with '+0' and width 6 gives '-', three zeros, then 42. When both
// letter cases are given, as in 'hH' or 'Ee', lower case wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptStringFormat,
    ::testing::Values(FormatCase{"intToString(-42, s, '+0', 6)", "-00042"},
                      FormatCase{"intToString(255, s, 'lh', 4)", "ff  "},
                      FormatCase{"intToString(7, s)", "7"}, FormatCase{"intToString(5, s, ' ')", " 5"},
                      FormatCase{"uIntToString(255, s, 'hH')", "ff"},
                      FormatCase{"uIntToString(255, s, 'H')", "FF"},
                      FormatCase{"uIntToString(18446744073709551615, s)", "18446744073709551615"},
                      FormatCase{"floatToString(3.14159, s, '', 0, 2)", "3.14"},
                      FormatCase{"floatToString(3.14159, s, 'e', 0, 3)", "3.142e+00"},
                      FormatCase{"floatToString(3.14159, s, 'Ee', 0, 1)", "3.1e+00"},
                      FormatCase{"floatToString(2.5, s, 'E', 0, 1)", "2.5E+00"},
                      FormatCase{"floatToString(-1.5, s, '0', 8, 2)", "-0001.50"}));

// A number whose fixed notation is longer than the first buffer guess is
// printed whole.
TEST(ScriptStringFormatLarge, LongFixedNotationIsComplete) {
  // 1e300 has 301 integer digits; the point and two decimals make 304.
  std::string s = "x";
  floatToString(1e300, s, "", 0, 2);
  EXPECT_EQ(s.size(), 304u);
  EXPECT_EQ(s.substr(0, 2), "10");
  EXPECT_EQ(s.substr(s.size() - 3), ".00");
  EXPECT_EQ(s.find('\0'), std::string::npos);
}

TEST(ScriptStringFormatLocale, DecimalPointIsAlwaysAFullStop) {
  std::string s;
  {
    Omber::Core::Testing::CCommaLocale comma;
    // The skip returns from the whole test, so the comparison after the block is not reached with
    // an empty s.
    if (!comma.IsActive()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    floatToString(0.5, s, "", 0, 1);
  }
  EXPECT_EQ(s, "0.5");
}

TEST(ScriptStringFormatRegistration, NeedsUnsafeReferences) {
  Testing::CScriptTestEngine safe(false);
  RegisterStdStringFormat(safe.Get());
  EXPECT_EQ(
      safe->GetGlobalFunctionByDecl("void intToString(int64, string&, const string&in = \"\", uint = 0)"),
      nullptr);
  // A failed lookup could also come from a declaration that does not match, so the count is
  // compared with an engine on which nothing was registered.
  EXPECT_EQ(safe->GetGlobalFunctionCount(), Testing::CScriptTestEngine(false)->GetGlobalFunctionCount());

  Testing::CScriptTestEngine unsafe(true);
  AngelScript::asUINT before = unsafe->GetGlobalFunctionCount();
  RegisterStdStringFormat(unsafe.Get());
  EXPECT_EQ(unsafe->GetGlobalFunctionCount(), before + 3);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
