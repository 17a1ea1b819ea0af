/*
 * Checks that the shell helpers return the expected folder paths, create private temporary files
 * and folders, and hand targets to an opener or desktop launcher. The folder tests point
 * environment variables into the fixture's home folder and compare paths and modes. The opening
 * tests replace the opener with a small script that writes its arguments to a record file. Since
 * scripts run as separate processes, a test must wait for them to end before it reads the record.
 * Strings returned through a char*& are handed to Take, which frees them.
 */
#include "UserFoldersTest.h"

#include <Omber/System/Shell.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <Platform/LinuxSpecifics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace Omber::System {
namespace {

using Testing::CUserFoldersTest;

// Takes ownership of an array returned by the shell functions. The returned string is built before
// the array is freed, and null becomes a visible text, so a failed call shows up as a mismatch
// instead of a crash.
std::string Take(char* text) {
  std::unique_ptr<char[]> owned(text);
  return text ? text : "<null>";
}

// A file that cannot be opened reads as an empty string, so a program that recorded nothing fails
// the comparison.
std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Uses lstat, so a symbolic link would report its own mode and not that of its target. A path that
// cannot be examined gives 0, which matches none of the expected modes.
unsigned Mode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

using ShellFolders = CUserFoldersTest;

TEST_F(ShellFolders, StandardFoldersFollowTheXdgMapping) {
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  struct Case {
    void (*get)(char*&);
    std::string expected;
  } cases[] = {
      {Shell::GetUserApplicationDataFolderPath, home_ / ".config"},
      {Shell::GetAllUsersApplicationDataFolderPath, home_ / "data/Preferences"},
      {Shell::GetUserDocumentsFolderPath, home_ / "Documents"},
      {Shell::GetUserHomeFolderPath, home_.Path()},
      {Shell::OSXGetUserLibraryFolderPath, home_ / "data"},
      {Shell::GetProgramFilesPath, "/opt"},
      {Shell::GetProgramFiles64Path, "/opt"},
      {Shell::GetProgramFiles32Path, "/opt"},
      {Shell::GetTempDirPath, "/tmp"},
  };
  // The pointer starts as null for each getter, so one that sets nothing yields "<null>" and not
  // the previous path.
  for (const Case& c : cases) {
    char* path = nullptr;
    c.get(path);
    EXPECT_EQ(Take(path), c.expected);
  }
  // These folders must exist by now with access for the owner alone: the getters create what they
  // name, including the nested Preferences folder.
  for (const char* created : {".config", "data", "data/Preferences", "Documents"})
    EXPECT_EQ(FolderMode(home_ / created), 0700u) << created;
}

TEST_F(ShellFolders, TemporaryFilesAreNewAndDistinct) {
  setenv("TMPDIR", home_.Path().c_str(), 1);
  char* first = nullptr;
  char* second = nullptr;
  ASSERT_TRUE(Shell::CreateTempFilePath("script-", first));
  ASSERT_TRUE(Shell::CreateTempFilePath("script-", second));
  std::string a = Take(first);
  std::string b = Take(second);
  EXPECT_NE(a, b);
  for (const std::string& path : {a, b}) {
    std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(path.substr(0, path.rfind('/')), home_.Path());
    // The name is the 7 characters of "script-" plus 16 generated ones, 23 in all.
    ASSERT_EQ(name.size(), 7u + 16u) << name;
    EXPECT_EQ(name.substr(0, 7), "script-");
    // The cast matters because isalnum is undefined for negative char values other than EOF.
    for (char c : name.substr(7)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(Mode(path), 0600u);
  }

  char* folder = nullptr;
  ASSERT_TRUE(Shell::CreateTempDirectoryPath(nullptr, folder));
  std::string f = Take(folder);
  // Without a prefix the name is just the 16 generated characters, after the home path and one
  // slash.
  EXPECT_EQ(f.size(), home_.Path().size() + 1 + 16);
  EXPECT_TRUE(std::filesystem::is_directory(f));
  EXPECT_EQ(Mode(f), 0700u);
}

TEST_F(ShellFolders, TemporaryNamesStayInTheTemporaryFolder) {
  setenv("TMPDIR", home_.Path().c_str(), 1);
  // Starts from a non-null dummy address so that the check below proves a refused call resets its
  // output to null.
  char* path = reinterpret_cast<char*>(1);
  EXPECT_FALSE(Shell::CreateTempFilePath("../escape", path));
  EXPECT_EQ(path, nullptr);
  EXPECT_FALSE(Shell::CreateTempDirectoryPath("a/b", path));
  setenv("TMPDIR", (home_ / "gone").c_str(), 1);
  ASSERT_TRUE(Shell::CreateTempFilePath("x", path)) << "a missing TMPDIR falls back to /tmp";
  std::string made = Take(path);
  EXPECT_EQ(made.substr(0, 5), "/tmp/");
  // This file was made in /tmp, outside the fixture's home folder, so the test removes it itself.
  std::filesystem::remove(made);
}

// Opener and application stand-ins that record their arguments, one per line.
class ShellOpen : public CUserFoldersTest {
 protected:
  void SetUp() override {
    CUserFoldersTest::SetUp();
    record_ = home_ / "record";
    // The script writes one argument per line and overwrites the record on each run. The path
    // stands in single quotes, so it must not contain one itself.
    opener_ = Script("opener", "printf '%s\\n' \"$@\" > '" + record_ + "'");
    setenv("PF_OPENER", opener_.c_str(), 1);
  }
  void TearDown() override {
    // Waits before the base class tears down, so that a late script is not still writing its
    // record by then.
    LinuxSpecifics::WaitForStartedPrograms(std::chrono::seconds(10));
    CUserFoldersTest::TearDown();
  }
  // What was recorded, once every program started has ended.
  std::string Recorded() {
    // The opening call can return before the script has written anything, so the record is read
    // after the wait.
    EXPECT_TRUE(LinuxSpecifics::WaitForStartedPrograms(std::chrono::seconds(10)));
    return Read(record_);
  }
  // Writes a shell script into the home folder and makes it executable, as it is started as a
  // program. The body goes in as it stands, so callers do their own quoting.
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = home_.File(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0700);
    return path;
  }
  std::string record_;
  std::string opener_;
};

// Quotes, spaces and shell syntax must arrive as one literal argument. A target such as "--help"
// gains a leading "./", so the opener cannot take it for an option.
TEST_F(ShellOpen, DefaultApplicationGetsTheTargetUnchanged) {
  struct Case {
    const char* target;
    std::string recorded;
  } cases[] = {
      {"/tmp/a file \"quoted\"; $(rm -rf x) `y`.pdf", "/tmp/a file \"quoted\"; $(rm -rf x) `y`.pdf\n"},
      {"https://example.org/?a=1&b='2'", "https://example.org/?a=1&b='2'\n"},
      {"--help", "./--help\n"},
  };
  for (const Case& c : cases) {
    // Drops the record of the previous case, which could otherwise pass for the result of this
    // one.
    std::filesystem::remove(record_);
    EXPECT_TRUE(Shell::OpenUrl(c.target, nullptr)) << c.target;
    EXPECT_EQ(Recorded(), c.recorded);
  }
  EXPECT_FALSE(Shell::OpenUrl("", nullptr));
  EXPECT_FALSE(Shell::OpenUrl(nullptr, ""));
}

TEST_F(ShellOpen, FinderShowsTheFolderThatHoldsTheTarget) {
  EXPECT_TRUE(Shell::OpenUrl("/music/My Songs/a.wav", "Finder"));
  EXPECT_EQ(Recorded(), "/music/My Songs\n");
}

// An opener that cannot be started fails the call; one that fails is said when it ends.
TEST_F(ShellOpen, FailureOfTheOpenerIsReported) {
  Testing::CDiagnosticRecorder diagnostics;
  setenv("PF_OPENER", Script("failing", "exit 4").c_str(), 1);
  // The call succeeds because the script did start; its exit status is known once it has ended, so
  // the message is counted after the wait.
  EXPECT_TRUE(Shell::OpenUrl("/x", nullptr));
  EXPECT_TRUE(LinuxSpecifics::WaitForStartedPrograms(std::chrono::seconds(10)));
  EXPECT_EQ(diagnostics.Count("failing ended with status 4"), 1);
  setenv("PF_OPENER", (home_ / "missing-opener").c_str(), 1);
  EXPECT_FALSE(Shell::OpenUrl("/x", nullptr));
}

// The application is only ever an installed desktop application, started by the desktop's
// launcher with its entry; a program, a path or an interpreter is never started, the target going
// to the default opener instead, and an empty target starts nothing.
TEST_F(ShellOpen, TheApplicationIsOnlyAnInstalledDesktopApplication) {
  // Prints the word "launcher" before its arguments, so the shared record file shows which of the
  // two scripts ran.
  const std::string launcher = Script("launcher", "printf '%s\\n' launcher \"$@\" > '" + record_ + "'");
  setenv("PF_DESKTOP_LAUNCHER", launcher.c_str(), 1);
  setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  // Points the system-wide data folders at a path that does not exist, so applications installed
  // on the machine cannot affect the result.
  setenv("XDG_DATA_DIRS", (home_ / "none").c_str(), 1);
  const std::string entry = home_.File("data/applications/org.example.App.desktop",
                                       "[Desktop Entry]\nType=Application\nExec=app\n");
  // Leaves a file called "ran" behind if it is ever started, which the last check looks for.
  const std::string program = Script("My App", "touch '" + (home_ / "ran") + "'");
  Testing::CDiagnosticRecorder diagnostics;
  EXPECT_TRUE(Shell::OpenUrl("/a b/c.txt", "org.example.App"));
  EXPECT_EQ(Recorded(), "launcher\nlaunch\n" + entry + "\n/a b/c.txt\n");
  // Tries an absolute path to an executable, the bare name of an interpreter and a relative path
  // that climbs out of the applications folder. Each must reach the plain opener, whose record
  // lacks the "launcher" line, and add one diagnostic, hence the count of 3.
  for (const std::string& application :
       {program, std::string("sh"), std::string("../data/applications/org")}) {
    std::filesystem::remove(record_);
    EXPECT_TRUE(Shell::OpenUrl("/a b/c.txt", application.c_str())) << application;
    EXPECT_EQ(Recorded(), "/a b/c.txt\n") << application;
  }
  EXPECT_EQ(diagnostics.Count("so it was not used"), 3);
  EXPECT_FALSE(Shell::OpenUrl("", program.c_str()));
  EXPECT_FALSE(Shell::OpenUrl("", "org.example.App"));
  // Without this wait a program still starting could create "ran" after the check had passed.
  EXPECT_TRUE(LinuxSpecifics::WaitForStartedPrograms(std::chrono::seconds(10)));
  EXPECT_FALSE(std::filesystem::exists(home_ / "ran"));
}

}  // namespace
}  // namespace Omber::System
