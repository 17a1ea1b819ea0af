/*
 * Checks how a host passes a script time budget on through the environment, and how it turns a
 * plug-in's textual status report into a decision and a printed failure. ParseStatusReport fills a
 * CScriptStatus, whose Failed gives the verdict; ReportScriptFailure prints the details and log
 * lines for a failed one, and ReadScriptLog supplies lines from the log or the message.
 */
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

using namespace HostCommon;

// The variable belongs to the whole process, so it is cleared first to make the null checks
// meaningful and again at the end to keep it from other tests. Accepted numbers are stored in
// plain form: "+250" becomes "250".
TEST(ScriptStatus, TheScriptTimeBudgetOptionSetsTheEnvironmentOrNamesABadValue) {
  unsetenv("OMBER_SCRIPT_TIME_BUDGET_MS");
  std::string error;
  for (const char* bad : {"", "0", "-5", "abc", "1.5", "600001", "5ms", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ApplyScriptTimeBudget(bad, error));
    EXPECT_EQ(error,
              std::string("--script-time-budget '") + bad + "' is not a whole number from 1 to 600000");
    EXPECT_EQ(std::getenv("OMBER_SCRIPT_TIME_BUDGET_MS"), nullptr);
  }
  const std::pair<const char*, const char*> good[] = {{"1", "1"}, {"+250", "250"}, {"600000", "600000"}};
  for (const auto& [value, set] : good) {
    ASSERT_TRUE(ApplyScriptTimeBudget(value, error)) << error;
    ASSERT_NE(std::getenv("OMBER_SCRIPT_TIME_BUDGET_MS"), nullptr);
    EXPECT_STREQ(std::getenv("OMBER_SCRIPT_TIME_BUDGET_MS"), set);
  }
  unsetenv("OMBER_SCRIPT_TIME_BUDGET_MS");
}

// Without a readable status number the report counts as absent: status stays -1 and that is no
// failure. A warning passes, while a script still loading counts as failed.
TEST(ScriptStatus, ReportsReadAndTheFailureDecision) {
  const struct {
    const char* report;
    bool reported;
    int status;
    bool failed;
  } cases[] = {
      {"", false, -1, false},
      {"something else\n", false, -1, false},
      {"status: 0 Running\nmessage: Script successfully loaded\n", true, 0, false},
      {"status: 1 Warning\n", true, 1, false},
      {"status: 2 Error\nmessage: Error: failed to initialize script\nscript: /s.cxx\nlog: /l.txt\n", true, 2,
       true},
      {"status: 3 Loading\n", true, 3, true},
      {"status: x\n", false, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const CScriptStatus status = ParseStatusReport(c.report);
    EXPECT_EQ(status.reported, c.reported);
    EXPECT_EQ(status.status, c.status);
    EXPECT_EQ(status.Failed(), c.failed);
  }
  // The index relies on the order of the table above. The message itself contains ": ", so it must
  // be kept whole after the first separator.
  const CScriptStatus full = ParseStatusReport(cases[4].report);
  EXPECT_EQ(full.statusText, "Error");
  EXPECT_EQ(full.message, "Error: failed to initialize script");
  EXPECT_EQ(full.scriptPath, "/s.cxx");
  EXPECT_EQ(full.logPath, "/l.txt");
}

TEST(ScriptStatus, AFailureIsReportedWithEveryLineOfTheLog) {
  pf::testing::CTempFolder dir;
  const std::string log = (dir / "log.txt");
  // The temporary stream closes here, so the log is on disk before it is read.
  std::ofstream(log) << "Loading script file: /s.cxx\nError: Expected data type in /s.cxx(3:1)\n"
                        "Error: failed to initialize script\n";
  CScriptStatus status = ParseStatusReport(
      "status: 2 Error\nmessage: Error: failed to initialize script\n"
      "script: /s.cxx\nlog: " +
      log + "\n");
  const std::string out = (dir / "out.txt");
  FILE* file = std::fopen(out.c_str(), "w");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(ReportScriptFailure("host", status, file));
  // Closing flushes the buffered report; the read below could otherwise find the file empty.
  std::fclose(file);
  std::ifstream read(out);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("host: script log: Error: Expected data type in /s.cxx(3:1)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("host: error: the script /s.cxx did not run"), std::string::npos) << text;

  // A log file the plug-in has not written yet: the message stands in for it.
  status.logPath = (dir / "not-yet.txt");
  const std::vector<std::string> lines = ReadScriptLog(status, 20);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Error: failed to initialize script");
  // A running script is not reported.
  EXPECT_FALSE(ReportScriptFailure("host", ParseStatusReport("status: 0 Running\n"), stderr));
}
