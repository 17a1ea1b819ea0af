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
  const char* bad[] = {"Gain", "=1", "Gain=", "Gain=x", "Gain=1@", "Gain=1@-3", "Gain=nan"};
  for (const char* text : bad) EXPECT_FALSE(ParseParamAssignment(text, a, error)) << text;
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
