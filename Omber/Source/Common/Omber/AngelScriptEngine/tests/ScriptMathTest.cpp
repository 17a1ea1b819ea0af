/*
 * Evaluates one-line AngelScript expressions against the registered math functions and compares
 * the doubles they return with C++ values. Each test builds its own engine and registers one
 * variant of the functions on it before the shared helper compiles and runs any expression.
 */
#include <Omber/AngelScriptEngine/ScriptMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

double EvalDouble(Testing::CScriptTestEngine& engine, const char* expression) {
  // No expectation below equals this value, so a result that was never written cannot pass for a
  // computed one.
  double result = -12345.0;
  std::string code = std::string("return ") + expression + ";";
  int r = AngelScript::ExecuteString(engine.Get(), code.c_str(), &result, AngelScript::asTYPEID_DOUBLE,
                                     engine->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS));
  EXPECT_EQ(r, AngelScript::asEXECUTION_FINISHED) << expression;
  return result;
}

class ScriptMath : public ::testing::TestWithParam<bool> {};

// Results are compared bit for bit: a single-precision registration would
// round them.
TEST_P(ScriptMath, FunctionsComputeInDoublePrecision) {
  Testing::CScriptTestEngine engine;
  if (GetParam())
    RegisterScriptMath_Generic(engine.Get());
  else
    RegisterScriptMath(engine.Get());
  EXPECT_EQ(EvalDouble(engine, "cos(1)"), 0.54030230586813977);
  EXPECT_EQ(EvalDouble(engine, "sin(0.5)"), std::sin(0.5));
  EXPECT_EQ(EvalDouble(engine, "atan2(1, 3)"), std::atan2(1.0, 3.0));
  EXPECT_EQ(EvalDouble(engine, "pow(2, 0.5)"), std::sqrt(2.0));
  EXPECT_EQ(EvalDouble(engine, "log10(1000)"), 3.0);
  EXPECT_EQ(EvalDouble(engine, "abs(-2.25)"), 2.25);
  // The fraction keeps the sign: -2.25 gives -0.25, where subtracting the floor, -3, would give
  // 0.75.
  EXPECT_EQ(EvalDouble(engine, "fraction(-2.25)"), -0.25);
  EXPECT_EQ(EvalDouble(engine, "fpFromIEEE(fpToIEEE(0.1))"), 0.1);
  EXPECT_EQ(EvalDouble(engine, "closeTo(1.0, 1.0 + 1e-12) ? 1 : 0"), 1.0);
  // The streamed front() is evaluated only when the check fails, so never on an empty list.
  EXPECT_TRUE(engine.Messages().empty()) << engine.Messages().front();
}

INSTANTIATE_TEST_SUITE_P(CallingConventions, ScriptMath, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Generic" : "Native"; });

TEST(ScriptMathExp, NativeRegistrationHasExpAndGenericHasNot) {
  Testing::CScriptTestEngine native;
  RegisterScriptMath_Native(native.Get());
  EXPECT_EQ(EvalDouble(native, "exp(1)"), std::exp(1.0));

  Testing::CScriptTestEngine generic;
  RegisterScriptMath_Generic(generic.Get());
  // Looked up by declaration, since evaluating a missing function would fail the check inside
  // EvalDouble.
  EXPECT_EQ(generic->GetGlobalFunctionByDecl("double exp(double)"), nullptr);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
