/*
 * Tests the two message logs: one keeps messages in memory and filters them by level, the other
 * writes them to a file and remembers the last text and which types occurred. Memory dumps go to a
 * temporary stream and are compared as text. File tests use a temporary folder and read the file
 * back through a separate stream, so the log has to flush, close or be destroyed before written
 * text can be expected there.
 */
#include <Omber/CoreUtilities/FileMessageLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using Omber::Core::IMessageLog;
using Omber::CoreUtilities::CFileMessageLog;
using Omber::CoreUtilities::CMemMessageLog;

namespace {

const auto kError = IMessageLog::kError;
const auto kWarning = IMessageLog::kWarning;
const auto kInfo = IMessageLog::kInfo;

// What a dump prints, read back from a temporary stream.
template <typename Dump>
std::string Printed(Dump dump) {
  FILE* out = tmpfile();
  dump(out);
  std::string text;
  // Besides going back to the start, this is the positioning call that C requires between writing
  // and reading the same stream.
  rewind(out);
  // The variable is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = fgetc(out)) != EOF;) text += char(c);
  fclose(out);
  return text;
}

TEST(CMemMessageLog, KeepsEveryLevelUntilFiltered) {
  CMemMessageLog log;
  log.LogMessage(kError, "deep", 1000);
  log.LogMessage(kError, "negative", -5);
  EXPECT_EQ(log.GetMessagesCount(), 2);
  // A filter of 0 leaves "kept" as the one message that counts: the errors at 1000 and -5 are
  // hidden but stay stored, and "dropped" is refused on arrival.
  log.SetLevelFilter(0);
  log.LogMessage(kInfo, "dropped", 1);
  log.LogMessage(kInfo, "kept", 0);
  // Stored messages above the filter no longer count.
  EXPECT_EQ(log.GetMessagesCount(), 1);
  EXPECT_EQ(log.GetMessagesCount(kInfo), 1);
  EXPECT_EQ(log.GetMessagesCount(kError), 0);
  // A negative filter lifts the limit. The two errors come back and make three with "kept", while
  // "dropped" was not stored and stays gone.
  log.SetLevelFilter(-1);
  EXPECT_EQ(log.GetMessagesCount(), 3);
  EXPECT_EQ(log.GetMessagesCount(kError), 2);
}

TEST(CMemMessageLog, DumpPrintsTypeAndText) {
  CMemMessageLog log;
  log.LogMessage(kError, "x", 0);
  // A type outside the three known ones is printed as "Message", and the null text logged next is
  // printed as an empty one.
  log.LogMessage(static_cast<IMessageLog::EMessageType>(7), "y", 0);
  log.LogMessage(kWarning, nullptr, 0);
  EXPECT_EQ(Printed([&](FILE* out) { log.Dump(out); }), "Error: x\nMessage: y\nWarning: \n");
  EXPECT_EQ(Printed([&](FILE* out) { log.DumpLastMessage(out); }), "Warning: \n");
  EXPECT_EQ(Printed([&](FILE* out) { log.DumpLastMessage(kError, out); }), "Error: x\n");
  EXPECT_EQ(Printed([&](FILE* out) { log.DumpLastMessage(kInfo, out); }), "");
}

// All three messages are stored before the filter is set, so the dumps have to apply it
// themselves. Of the levels 2, 0 and 3 just 0 passes a filter of 1: the last message dumped is
// "summary", not the later "more detail", and a hidden message handed over directly prints
// nothing.
TEST(CMemMessageLog, DumpsOnlyWhatTheFilterConsiders) {
  CMemMessageLog log;
  log.LogMessage(kInfo, "detail", 2);
  log.LogMessage(kInfo, "summary", 0);
  log.LogMessage(kInfo, "more detail", 3);
  log.SetLevelFilter(1);
  EXPECT_EQ(Printed([&](FILE* out) { log.Dump(out); }), "Info: summary\n");
  EXPECT_EQ(Printed([&](FILE* out) { log.DumpLastMessage(out); }), "Info: summary\n");
  EXPECT_EQ(Printed([&](FILE* out) { log.DumpMessage(log.GetMessages()[0], out); }), "");
}

// The warnings lie between and after the others, so removing them has to close a gap without
// reordering "e" and "i".
TEST(CMemMessageLog, EmptyByTypeKeepsTheOrderOfTheOthers) {
  CMemMessageLog log;
  log.LogMessage(kError, "e", 0);
  log.LogMessage(kWarning, "w1", 0);
  log.LogMessage(kInfo, "i", 0);
  log.LogMessage(kWarning, "w2", 0);
  log.Empty(kWarning);
  EXPECT_EQ(Printed([&](FILE* out) { log.Dump(out); }), "Error: e\nInfo: i\n");
  log.Empty();
  EXPECT_EQ(log.GetMessagesCount(), 0);
}

TEST(CMemMessageLog, CopiesTheText) {
  CMemMessageLog log;
  std::string text = "original";
  log.LogMessage(kError, text.c_str(), 0);
  // The new text has the same length, so the string can reuse its buffer. A log that had kept just
  // the pointer would now show "changed!".
  text = "changed!";
  EXPECT_STREQ(log.GetMessages()[0].text, "original");
}

TEST(MessageLog, TypeNames) {
  EXPECT_STREQ(CMemMessageLog::TypeToString(kError), "Error");
  EXPECT_STREQ(CMemMessageLog::TypeToString(kWarning), "Warning");
  EXPECT_STREQ(CMemMessageLog::TypeToString(kInfo), "Info");
  EXPECT_STREQ(CFileMessageLog::TypeToString(static_cast<IMessageLog::EMessageType>(-1)), "Message");
}

// GoogleTest builds a new fixture for each test, so every test has its own folder object and can
// reuse a name such as "log.txt".
class CFileMessageLogTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return folder_ / name; }
  // Sees what has reached the file, not what the log still buffers. A file that cannot be opened
  // also reads as "", so an empty result alone does not prove that the file exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Omber::System::Testing::CTempFolder folder_;
};

TEST_F(CFileMessageLogTest, WritesOneLinePerMessage) {
  const std::string path = PathOf("log.txt");
  CFileMessageLog log(path.c_str());
  EXPECT_TRUE(log.HasFile());
  // Neither the type nor the level ends up in the file, and a level of 5 does not hold the message
  // back.
  log.LogMessage(kError, "a", 5);
  log.LogMessage(kInfo, "b", 0);
  log.Flush();
  EXPECT_EQ(Read(path), "a\nb\n");
  EXPECT_STREQ(log.GetLastMessage(), "b");
  EXPECT_STREQ(log.GetFilename(), path.c_str());
}

TEST_F(CFileMessageLogTest, ConstructionEmptiesAnExistingFile) {
  const std::string path = PathOf("old.txt");
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before the log opens the file.
  std::ofstream(path) << "old content\n";
  CFileMessageLog log(path.c_str());
  EXPECT_EQ(Read(path), "");
}

TEST_F(CFileMessageLogTest, ClearEmptiesTheFileAndTheFlags) {
  const std::string path = PathOf("log.txt");
  CFileMessageLog log(path.c_str());
  log.LogMessage(kError, "a", 0);
  log.LogMessage(kWarning, "b", 0);
  EXPECT_TRUE(log.HasMessages(kError));
  EXPECT_TRUE(log.HasMessages(kWarning));
  EXPECT_FALSE(log.HasMessages(kInfo));
  log.Clear();
  log.Flush();
  EXPECT_EQ(Read(path), "");
  EXPECT_FALSE(log.HasMessages(kError));
  EXPECT_FALSE(log.HasMessages(kWarning));
  EXPECT_STREQ(log.GetLastMessage(), "");
  // The log goes on writing to the emptied file.
  log.LogMessage(kInfo, "c", 0);
  log.Flush();
  EXPECT_EQ(Read(path), "c\n");
}

// The value 9 lies outside the three types. Its message must neither set one of their flags nor be
// reported under its own value.
TEST_F(CFileMessageLogTest, FlagsOnlyForTheThreeTypes) {
  CFileMessageLog log(nullptr);
  log.LogMessage(static_cast<IMessageLog::EMessageType>(9), "odd", 0);
  EXPECT_FALSE(log.HasMessages(kError));
  EXPECT_FALSE(log.HasMessages(kWarning));
  EXPECT_FALSE(log.HasMessages(kInfo));
  EXPECT_FALSE(log.HasMessages(static_cast<IMessageLog::EMessageType>(9)));
}

// A null name is a valid state: the last text and the flags work as usual, and Flush and Clear
// have to cope without a file.
TEST_F(CFileMessageLogTest, WithoutNameRemembersButWritesNothing) {
  CFileMessageLog log(nullptr);
  EXPECT_FALSE(log.HasFile());
  EXPECT_STREQ(log.GetFilename(), "");
  log.LogMessage(kWarning, "remembered", 0);
  log.Flush();
  EXPECT_STREQ(log.GetLastMessage(), "remembered");
  EXPECT_TRUE(log.HasMessages(kWarning));
  log.Clear();
  EXPECT_FALSE(log.HasMessages(kWarning));
}

TEST_F(CFileMessageLogTest, UnopenableFileLeavesTheLogWithoutFile) {
  // The parent folder does not exist, and opening a file for writing does not create it.
  const std::string path = PathOf("missing-folder/log.txt");
  CFileMessageLog log(path.c_str());
  EXPECT_FALSE(log.HasFile());
  log.LogMessage(kError, "kept in memory", 0);
  EXPECT_STREQ(log.GetLastMessage(), "kept in memory");
  EXPECT_TRUE(log.HasMessages(kError));
}

TEST_F(CFileMessageLogTest, SetFileNameMovesToANewFile) {
  const std::string first = PathOf("first.txt");
  const std::string second = PathOf("second.txt");
  CFileMessageLog log(first.c_str());
  log.LogMessage(kInfo, "one", 0);
  log.SetFileName(second.c_str());
  log.LogMessage(kInfo, "two", 0);
  log.Flush();
  // No Flush came between "one" and the change of name, so the change itself has to write out the
  // first file.
  EXPECT_EQ(Read(first), "one\n");  // closed, hence written out
  EXPECT_EQ(Read(second), "two\n");
  EXPECT_STREQ(log.GetFilename(), second.c_str());
}

TEST_F(CFileMessageLogTest, ClearNeverTruncatesAFileTheLogLetGo) {
  const std::string path = PathOf("log.txt");
  CFileMessageLog log(path.c_str());
  log.LogMessage(kInfo, "keep me", 0);
  // From here on the log has no file. Clear must reset the memory side without reopening the
  // earlier path, or "keep me" would be lost.
  log.SetFileName(nullptr);
  EXPECT_FALSE(log.HasFile());
  log.LogMessage(kInfo, "in memory", 0);
  log.Clear();
  EXPECT_EQ(Read(path), "keep me\n");
  EXPECT_FALSE(log.HasFile());
  EXPECT_STREQ(log.GetLastMessage(), "");
}

// The block ends the log's life without a Flush, so the line can reach the file just through the
// destructor.
TEST_F(CFileMessageLogTest, DestructionClosesAndWritesOut) {
  const std::string path = PathOf("log.txt");
  {
    CFileMessageLog log(path.c_str());
    log.LogMessage(kError, "last words", 0);
  }
  EXPECT_EQ(Read(path), "last words\n");
}

}  // namespace
