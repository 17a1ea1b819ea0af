/*
 * Fills in-memory message logs and checks what is made of them on three routes: the report that
 * BuildLogReport returns, the call that DisplayLogWindow makes on a presenter, and the text that
 * WriteLogFile leaves on disk. In these cases the gravest message type that is let through picks
 * the heading, and the two flags decide whether warnings and infos count in a report. The log is
 * an output as well as an input: a load with nothing to report adds its own success message to it,
 * so a log handed over twice is not the same the second time.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <Omber/System/tests/support/TempFolder.h>

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using CoreUtilities::CMemMessageLog;
using SkinUtils::EReportKind;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The search goes on one character after the last match, so overlapping matches count too: "aa" in
// "aaa" gives 2.
int Count(std::string const& text, std::string const& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

void Fill(CMemMessageLog& log, IMessageLog::EMessageType type, int count, char const* text = "m") {
  for (int i = 0; i < count; ++i) log.LogMessage(type, text, 0);
}

TEST(SkinLoadingReportTest, ErrorsAreListedUpToOneHundred) {
  struct CCase {
    int errors;
    bool closingLine;
  };
  // The two cases stand on either side of the limit: 150 errors list 100 and add the closing line,
  // while exactly 100 list them all without it.
  for (CCase const c : {CCase{150, true}, CCase{100, false}}) {
    CMemMessageLog log;
    Fill(log, IMessageLog::kError, c.errors);
    SkinUtils::CLogReport const report = SkinUtils::BuildLogReport(log, true, true, nullptr);
    EXPECT_TRUE(report.show);
    EXPECT_EQ(report.kind, EReportKind::kError);
    EXPECT_EQ(report.title, "OUIML Loading Error");
    // A search by rfind from position 0 can match at the start of the text and nowhere else, so
    // this checks the opening words.
    EXPECT_EQ(report.text.rfind("There were errors while loading the skin:", 0), 0u);
    EXPECT_EQ(Count(report.text, "\n- error: "), 100);
    EXPECT_EQ(Count(report.text, "\nToo many messages emitted, stopping now."), c.closingLine ? 1 : 0);
  }

  CMemMessageLog mixed;
  Fill(mixed, IMessageLog::kError, 1, "broken");
  Fill(mixed, IMessageLog::kWarning, 200);
  // With both flags off the 200 warnings are neither listed nor held against the limit of 100: one
  // error is left and no closing line. The path is cut to its last part.
  SkinUtils::CLogReport const report = SkinUtils::BuildLogReport(mixed, false, false, "/skins/Main.xml");
  EXPECT_EQ(report.text, "There were errors while loading Main.xml:\n- error: broken");
}

TEST(SkinLoadingReportTest, WarningsAndTheSuccessCase) {
  CMemMessageLog warnings;
  Fill(warnings, IMessageLog::kWarning, 1, "w");
  Fill(warnings, IMessageLog::kInfo, 1, "i");
  SkinUtils::CLogReport const shown = SkinUtils::BuildLogReport(warnings, true, true, "a/b.xml");
  EXPECT_EQ(shown.kind, EReportKind::kWarning);
  EXPECT_EQ(shown.title, "OUIML Warning");
  EXPECT_EQ(shown.text, "There were warnings while loading b.xml:\n- warning: w\n- info: i");

  // The same log with the first flag off: the warning drops out, the info left over sets the kind,
  // and a success line joins it. An empty path reads as "the skin", just as a null one does.
  SkinUtils::CLogReport const hidden = SkinUtils::BuildLogReport(warnings, false, true, "");
  EXPECT_EQ(hidden.kind, EReportKind::kInformation);
  EXPECT_EQ(hidden.title, "OUIML Info");
  EXPECT_EQ(hidden.text, "Information logged while loading the skin:\n- i\n- Skin loading successful");

  CMemMessageLog clean;
  // Nothing is shown here, yet the caller's log grows by one info message.
  SkinUtils::CLogReport const quiet = SkinUtils::BuildLogReport(clean, true, false, nullptr);
  EXPECT_FALSE(quiet.show);
  ASSERT_EQ(clean.GetMessages().size(), 1u);
  EXPECT_EQ(clean.GetMessages()[0].type, IMessageLog::kInfo);
  EXPECT_STREQ(clean.GetMessages()[0].text, "Skin loading successful");
}

TEST(SkinLoadingReportTest, DisplayGoesThroughThePresenter) {
  struct CPresenter : SkinUtils::IMessageBoxPresenter {
    int shown = 0;
    std::string title;
    void Show(EReportKind, char const* boxTitle, char const*, objc_object*) override {
      ++shown;
      title = boxTitle;
    }
  } presenter;
  SkinUtils::SetMessageBoxPresenter(&presenter);
  CMemMessageLog log;
  SkinUtils::DisplayLogWindow(log, nullptr, true, false, nullptr);
  EXPECT_EQ(presenter.shown, 0);
  log.LogMessage(IMessageLog::kError, "e", 0);
  SkinUtils::DisplayLogWindow(log, nullptr, true, false, nullptr);
  EXPECT_EQ(presenter.shown, 1);
  EXPECT_EQ(presenter.title, "OUIML Loading Error");
  // The presenter is a local registered by its address, so it has to be taken out before the test
  // returns.
  SkinUtils::SetMessageBoxPresenter(nullptr);
}

TEST(SkinLoadingReportTest, LogFiles) {
  System::Testing::CTempFolder folder;
  std::string const path = folder / "load.log";
  // Opens the file anew at each call, so it sees what the latest WriteLogFile left. A file that
  // cannot be opened also reads as an empty string.
  auto read = [&] {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  CMemMessageLog errors;
  errors.LogMessage(IMessageLog::kInfo, "i", 0);
  errors.LogMessage(IMessageLog::kError, "e", 0);
  SkinUtils::WriteLogFile(errors, path.c_str(), false, false, nullptr);
  EXPECT_EQ(read(), "There were errors while loading the OUIML file:\ni\ne\n");

  CMemMessageLog warnings;
  warnings.LogMessage(IMessageLog::kWarning, "w", 0);
  warnings.LogMessage(IMessageLog::kInfo, "i", 0);
  SkinUtils::WriteLogFile(warnings, path.c_str(), true, false, nullptr);
  EXPECT_EQ(read(), "There were warnings while loading the skin:\nw\ni\n");

  CMemMessageLog clean;
  SkinUtils::WriteLogFile(clean, path.c_str(), true, false, "x.xml");
  // The path still held the warnings written above, so an empty read shows that the old text was
  // removed and not kept.
  EXPECT_EQ(read(), "");
  SkinUtils::WriteLogFile(clean, path.c_str(), true, true, "x.xml");
  EXPECT_EQ(read(), "Skin loading successful\nSkin loading successful\n");
}

}  // namespace
}  // namespace Omber::AppEngine
