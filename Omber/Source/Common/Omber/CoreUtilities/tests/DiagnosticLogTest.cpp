/*
 * Sends diagnostics through LogDiagnostic and objc::Warn, first with a memory log installed and
 * then without one. The installed log is shared by both functions, so the same calls reach the log
 * before it is removed and standard error afterwards.
 */
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Platform/objc/runtime.h>

#include <gtest/gtest.h>

#include <string>

using Omber::Core::IMessageLog;
using Omber::CoreUtilities::CMemMessageLog;
using Omber::CoreUtilities::LogDiagnostic;
using Omber::CoreUtilities::SetDiagnosticLog;

// The platform layers' warnings follow the installed log.
TEST(DiagnosticLog, GoesToTheInstalledLogThenBackToStandardError) {
  CMemMessageLog log;
  EXPECT_EQ(SetDiagnosticLog(&log), nullptr);
  // Long enough to show that the formatted text is not cut to a small fixed buffer.
  const std::string longText(3000, 'x');
  LogDiagnostic(IMessageLog::kWarning, "%s refused (%d)", "priority", 7);
  LogDiagnostic(IMessageLog::kError, "%s", longText.c_str());
  objc::Warn("platform %s", "misuse");
  // The call returns the log it replaces. It has to come before the test ends, because the log is
  // a local variable.
  EXPECT_EQ(SetDiagnosticLog(nullptr), &log);
  ASSERT_EQ(log.GetMessagesCount(), 3);
  EXPECT_EQ(log.GetMessages()[0].type, IMessageLog::kWarning);
  EXPECT_STREQ(log.GetMessages()[0].text.GetChar(), "priority refused (7)");
  EXPECT_EQ(log.GetMessages()[1].text.GetChar(), longText);
  EXPECT_EQ(log.GetMessages()[2].type, IMessageLog::kWarning);
  EXPECT_STREQ(log.GetMessages()[2].text.GetChar(), "platform misuse");

  testing::internal::CaptureStderr();
  LogDiagnostic(IMessageLog::kInfo, "on %s", "stderr");
  objc::Warn("platform again");
  // A text that already begins with its type name gets no second prefix, unlike the Info line
  // above.
  LogDiagnostic(IMessageLog::kError, "Error: %s", "said once");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info: on stderr\nplatform again\nError: said once\n");
  EXPECT_EQ(log.GetMessagesCount(), 3);
}
