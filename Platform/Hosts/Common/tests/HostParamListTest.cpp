// The parameter listing of both stand-in hosts and their -p settings speak one language: a value
// copied from the listing is what -p takes back, the position is what -n takes, and a parameter
// of steps lists its steps and takes a step's text or number.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

struct CRun {
  int exitCode = -1;
  std::string text;  // standard output and error
};

CRun RunTool(const std::string& command) {
  CRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.text.append(buffer, read);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct CHost {
  const char* name;
  std::string list;  // the tool, its unit and what lists the parameters after the settings
  // The listing's Gain line: its value text (group 1) and position (group 2).
  std::regex gain;
  // The listing's Bypass line with the value text (group 1), and its steps.
  std::regex bypass;
  const char* bypassSteps;
  const char* bypassKey;  // how -p names it
};

const CHost kHosts[] = {
    {"au-host", std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE + " --quiet --list-params",
     std::regex(R"(Gain\s+value (\S+)  position (\S+)  range 0\.00\.\.2\.00)"),
     std::regex(R"(Bypass\s+value (\S+)  position \S+  steps 0 Off, 1 On)"), "steps 0 Off, 1 On", "Bypass"},
    {"aax-host", std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN + " params",
     std::regex("Gain\tname \"Gain\"\tvalue (\\S+)\tnormalized (\\S+)"),
     std::regex("Bypass\"\tvalue (\\S+)\t.*\tvalues 0 Off, 1 On"), "values 0 Off, 1 On", "MasterBypassID"},
};

TEST(HostParamList, AValueCopiedFromTheListingIsTakenBackByParam) {
  for (const CHost& host : kHosts) {
    SCOPED_TRACE(host.name);
    const CRun set = RunTool(host.list + " -n -p Gain=0.3");
    ASSERT_EQ(set.exitCode, 0) << set.text;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(set.text, match, host.gain)) << set.text;
    EXPECT_EQ(match[1].str(), "0.60") << set.text;
    EXPECT_NEAR(std::stod(match[2].str()), 0.3, 1e-6) << set.text;
    // The value as listed, and the position as listed with -n, give the same setting back.
    for (const std::string& again : {"-p Gain=" + match[1].str(), "-n -p Gain=" + match[2].str()}) {
      SCOPED_TRACE(again);
      const CRun copied = RunTool(host.list + " " + again);
      ASSERT_EQ(copied.exitCode, 0) << copied.text;
      std::smatch back;
      ASSERT_TRUE(std::regex_search(copied.text, back, host.gain)) << copied.text;
      EXPECT_EQ(back[1].str(), "0.60") << copied.text;
      EXPECT_EQ(copied.text.find("warning"), std::string::npos) << copied.text;
    }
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
      std::smatch match;
      ASSERT_TRUE(std::regex_search(run.text, match, host.bypass)) << run.text;
      EXPECT_EQ(match[1].str(), c.listed) << run.text;
    }
  }
}

}  // namespace
