#include <Platform/Hosts/Common/ParamAssign.h>

#include <gtest/gtest.h>

using namespace HostCommon;

TEST(ParamAssign, ParsesValueAndPosition) {
  CParamAssignment a;
  std::string error;
  ASSERT_TRUE(ParseParamAssignment("Gain=0.25", a, error)) << error;
  EXPECT_EQ(a.key, "Gain");
  EXPECT_EQ(a.value, 0.25);
  EXPECT_EQ(a.sample, 0);
  ASSERT_TRUE(ParseParamAssignment("Out = level=1e-3@48000", a, error)) << error;
  EXPECT_EQ(a.key, "Out = level");  // names may hold '=' and blanks
  EXPECT_EQ(a.value, 0.001);
  EXPECT_EQ(a.sample, 48000);
  const char* bad[] = {"Gain", "=1", "Gain=", "Gain= ", "Gain=1@", "Gain=1@-3", "Gain=x@"};
  for (const char* text : bad) EXPECT_FALSE(ParseParamAssignment(text, a, error)) << text;
  // A value that is no number is kept as text, for a parameter of steps; others refuse it.
  for (const char* text : {"Mode=High-pass", "Gain=nan"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ParseParamAssignment(text, a, error)) << error;
    EXPECT_FALSE(a.isNumber);
    EXPECT_FALSE(RequireNumber(a, text, error));
    EXPECT_NE(error.find("' is not a number"), std::string::npos) << error;
  }
  ASSERT_TRUE(ParseParamAssignment("Cutoff= 1000 Hz ", a, error)) << error;
  EXPECT_TRUE(a.isNumber);
  EXPECT_EQ(a.text, "1000 Hz");
  EXPECT_EQ(a.unit, "Hz");
}

// A parameter of steps takes a step's text (any case, any blanks) or its number; a number
// between or beyond the steps goes to the nearest one, with a warning naming it.
TEST(ParamAssign, ResolvesAStepByTextOrNumber) {
  const std::vector<std::string> steps = {"Low-pass", "Band-pass", "High-pass", "2 Poles"};
  const struct {
    const char* setting;
    int step;          // -1: refused
    const char* said;  // in the warning or the error; "" for neither
  } cases[] = {
      {"Mode=High-pass", 2, ""},
      {"Mode=high - PASS", 2, ""},
      {"Mode=2 Poles", 3, ""},
      {"Mode=1", 1, ""},
      {"Mode=1.6", 2, "1.6 is not a step (0..3); it is rounded to 2 (High-pass)"},
      {"Mode=1.4", 1, "rounded to 1 (Band-pass)"},
      {"Mode=7", 3, "7 is outside the steps 0..3; it is clamped to 3 (2 Poles)"},
      {"Mode=-1", 0, "clamped to 0 (Low-pass)"},
      {"Mode=Notch", -1,
       "'Notch' is none of the parameter's values (0 Low-pass, 1 Band-pass, 2 High-pass, 3 2 Poles)"},
      {"Mode=1Hz", -1, "'1Hz' is none of the parameter's values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    CParamAssignment a;
    std::string error, warning;
    ASSERT_TRUE(ParseParamAssignment(c.setting, a, error)) << error;
    int step = -1;
    const bool resolved = ResolveStep(a, c.setting, steps, step, warning, error);
    ASSERT_EQ(resolved, c.step >= 0) << error;
    const std::string& said = resolved ? warning : error;
    if (resolved) {
      EXPECT_EQ(step, c.step);
    }
    if (*c.said == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
}

TEST(ParamAssign, FindsByNameCaseAndId) {
  const std::vector<CParamDescriptor> params = {
      {0, "Bypass"}, {1, "Gain"}, {2, "gain"}, {3, "Mix"}, {17, "12"}};
  std::string error;
  EXPECT_EQ(FindParam(params, "Gain", error), 1);
  EXPECT_EQ(FindParam(params, "gain", error), 2);
  EXPECT_EQ(FindParam(params, "MIX", error), 3);
  EXPECT_EQ(FindParam(params, "3", error), 3);
  EXPECT_EQ(FindParam(params, "12", error), 4);  // a name before an id
  EXPECT_EQ(FindParam(params, "17", error), 4);
  EXPECT_EQ(FindParam(params, "GAIN", error), -1);
  EXPECT_NE(error.find("ambiguous"), std::string::npos);
  EXPECT_EQ(FindParam(params, "Volume", error), -1);
  EXPECT_NE(error.find("unknown parameter 'Volume'"), std::string::npos);
  EXPECT_NE(error.find("0 Bypass, 1 Gain"), std::string::npos);
  EXPECT_EQ(FindParam(params, "99", error), -1);
}
