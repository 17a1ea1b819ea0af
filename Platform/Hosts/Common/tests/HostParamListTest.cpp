// The parameter listing of both stand-in hosts and their -p settings speak one language: a value
// copied from the listing is what -p takes back, the position is what -n takes, and a parameter
// of steps lists its steps and takes a step's text or number.

#include <Platform/Hosts/Common/tests/ToolRun.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

using CRun = HostTesting::CToolRun;
using HostTesting::RunTool;

// The word that follows `label` in the listing's line of the parameter (`line` is what that line
// holds before it), or "" when there is none.
std::string Field(const std::string& listing, const std::string& line, const std::string& label) {
  const size_t at = listing.find(line);
  if (at == std::string::npos) return std::string();
  const size_t end = listing.find('\n', at);
  const std::string text = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const size_t found = text.find(label);
  if (found == std::string::npos) return std::string();
  const size_t begin = found + label.size();
  return text.substr(begin, text.find_first_of(" \t", begin) - begin);
}

struct CHost {
  const char* name;
  std::string list;           // the tool, its unit and what lists the parameters after the settings
  const char* gainLine;       // how the listing's Gain line starts
  const char* positionLabel;  // what its position follows
  const char* bypassLine;
  const char* bypassSteps;
  const char* bypassKey;  // how -p names it
};

const CHost kHosts[] = {
    {"au-host", std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE + " --quiet --list-params", "Gain      ",
     "position ", "Bypass    ", "steps 0 Off, 1 On", "Bypass"},
    {"aax-host", std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN + " params", "Gain\tname \"Gain\"",
     "normalized ", "name \"Bypass\"", "values 0 Off, 1 On", "MasterBypassID"},
};

TEST(HostParamList, AValueCopiedFromTheListingIsTakenBackByParam) {
  for (const CHost& host : kHosts) {
    SCOPED_TRACE(host.name);
    const CRun set = RunTool(host.list + " -n -p Gain=0.3");
    ASSERT_EQ(set.exitCode, 0) << set.text;
    const std::string value = Field(set.text, host.gainLine, "value ");
    const std::string position = Field(set.text, host.gainLine, host.positionLabel);
    EXPECT_EQ(value, "0.60") << set.text;
    ASSERT_FALSE(position.empty()) << set.text;
    EXPECT_NEAR(std::stod(position), 0.3, 1e-6) << set.text;
    // The value as listed, and the position as listed with -n, give the same setting back.
    for (const std::string& again : {"-p Gain=" + value, "-n -p Gain=" + position}) {
      SCOPED_TRACE(again);
      const CRun copied = RunTool(host.list + " " + again);
      ASSERT_EQ(copied.exitCode, 0) << copied.text;
      EXPECT_EQ(Field(copied.text, host.gainLine, "value "), "0.60") << copied.text;
      EXPECT_EQ(copied.text.find("warning"), std::string::npos) << copied.text;
    }
  }
}

// The number a listing gives beside a value text that its format rounds ("0.25 (exactly 0.246912)").
std::string ExactNumber(const std::string& listing, const std::string& line) {
  const size_t at = listing.find(line);
  if (at == std::string::npos) return std::string();
  const size_t open = listing.find("(exactly ", at);
  if (open == std::string::npos || open > listing.find('\n', at)) return std::string();
  const size_t begin = open + 9;
  return listing.substr(begin, listing.find(')', begin) - begin);
}

// A value whose text rounds it ("0.25" for 0.246912) is listed with the number that -p reads as
// it: read back, that number gives the listed position, where the rounded text would not.
TEST(HostParamList, AListedValueReadBackByParamGivesTheListedPosition) {
  for (const CHost& host : kHosts) {
    SCOPED_TRACE(host.name);
    const CRun set = RunTool(host.list + " -n -p Gain=0.123456");
    ASSERT_EQ(set.exitCode, 0) << set.text;
    const std::string position = Field(set.text, host.gainLine, host.positionLabel);
    const std::string exact = ExactNumber(set.text, host.gainLine);
    EXPECT_EQ(Field(set.text, host.gainLine, "value "), "0.25") << set.text;
    ASSERT_FALSE(exact.empty()) << set.text;
    const CRun again = RunTool(host.list + " -p Gain=" + exact);
    ASSERT_EQ(again.exitCode, 0) << again.text;
    EXPECT_EQ(Field(again.text, host.gainLine, host.positionLabel), position) << again.text;
    // A value whose text reads back as it is listed without a number beside it.
    const CRun plain = RunTool(host.list + " -p Gain=0.5");
    ASSERT_EQ(plain.exitCode, 0) << plain.text;
    EXPECT_EQ(ExactNumber(plain.text, host.gainLine), "") << plain.text;
  }
}

TEST(HostParamList, AParameterOfStepsTakesItsTextsAndNumbersAsListed) {
  const struct {
    const char* value;  // after the key
    int exitCode;
    const char* listed;  // the Bypass value listed after it
    const char* said;    // in the output; "" for no warning
  } cases[] = {
      {"On", 0, "On", ""},
      {"on", 0, "On", ""},
      {"1", 0, "On", ""},
      {"0", 0, "Off", ""},
      {"0.6", 0, "On", "=0.6: 0.6 is not a step (0..1); it is rounded to 1 (On)"},
      {"Maybe", 2, nullptr, "'Maybe' is none of the parameter's values (0 Off, 1 On)"},
  };
  for (const CHost& host : kHosts) {
    for (const auto& c : cases) {
      const std::string setting = std::string(host.bypassKey) + "=" + c.value;
      SCOPED_TRACE(std::string(host.name) + ": " + setting);
      const CRun run = RunTool(host.list + " -p " + setting);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.text;
      if (*c.said != '\0')
        EXPECT_NE(run.text.find(c.said), std::string::npos) << run.text;
      else
        EXPECT_EQ(run.text.find("warning"), std::string::npos) << run.text;
      if (c.listed == nullptr) continue;
      EXPECT_NE(run.text.find(host.bypassSteps), std::string::npos) << run.text;
      EXPECT_EQ(Field(run.text, host.bypassLine, "value "), c.listed) << run.text;
    }
  }
}

}  // namespace
