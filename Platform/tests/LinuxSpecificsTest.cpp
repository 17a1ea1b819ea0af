/*
 * Checks LinuxSpecifics against a real file system, real child processes and real sockets, with
 * results read back from the folder modes, files and pipes they leave. Tests on the XdgTest
 * fixture get their own home folder, so paths built from home_ hold only after SetUp has run. The
 * program tests let a child write what it saw of its arguments, descriptors or signal state, and
 * the parent then compares that text. The session bus test uses no fixture: it opens its own
 * listening sockets and restores the two variables it changes. Environment variables, the signal
 * mask and the SIGPIPE action outlive a test body, so each is put back by the code that changed
 * it.
 */
#include <Platform/LinuxSpecifics.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh home folder with the XDG variables unset, restored afterwards.
class XdgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied because the pointer from getenv need not survive the unsetenv below.
      // An empty optional records "was unset", which is different from a variable set to an empty
      // string.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    home_ = homeFolder_.Path();
    // HOME is in kVariables, so the real value has been saved by the time it is replaced here.
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  static mode_t Mode(const std::string& path) {
    struct stat st;
    // Permission bits only, and 0 for a missing path or one that is not a folder, so a comparison
    // with 0700 also proves that the folder exists.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? (st.st_mode & 0777) : 0;
  }

  // Each variable a test in this fixture sets must be listed here, otherwise its value leaks into
  // the tests that run later in the same process.
  static constexpr const char* kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                               "XDG_CACHE_HOME", "TMPDIR",          "PF_OPENER"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  pf::testing::CTempFolder homeFolder_;
  std::string home_;
};

TEST_F(XdgTest, DefaultFoldersAreCreatedOwnerOnly) {
  struct Case {
    std::string (*get)();
    std::string expected;
  } cases[] = {{LinuxSpecifics::GetPreferencesFolder, home_ + "/.config"},
               {LinuxSpecifics::GetDocumentsFolder, home_ + "/Documents"},
               {LinuxSpecifics::GetApplicationSupportFolder, home_ + "/.local/share"},
               {LinuxSpecifics::GetLibraryFolder, home_ + "/.local/share"}};
  for (const Case& c : cases) {
    // The getter has to run before Mode looks at the folder, as the call itself creates it.
    EXPECT_EQ(c.get(), c.expected);
    EXPECT_EQ(Mode(c.expected), 0700u) << c.expected;
  }
  EXPECT_EQ(Mode(home_ + "/.local"), 0700u) << "missing parents too";
  EXPECT_EQ(LinuxSpecifics::GetHomeFolder(), home_);
}

TEST_F(XdgTest, VariablesCountOnlyWithAbsolutePaths) {
  // The slash at the end is dropped from the result: "/conf/" comes back as "/conf".
  setenv("XDG_CONFIG_HOME", (home_ + "/conf/").c_str(), 1);
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(LinuxSpecifics::GetPreferencesFolder(), home_ + "/conf");
  EXPECT_EQ(Mode(home_ + "/conf"), 0700u);
  EXPECT_EQ(LinuxSpecifics::GetApplicationSupportFolder(), home_ + "/.local/share");
}

TEST_F(XdgTest, DocumentsFollowUserDirs) {
  // An ofstream creates a file but no folders, so .config must exist before user-dirs.dirs is
  // written.
  fs::create_directories(home_ + "/.config");
  struct Case {
    std::string line;
    std::string expected;
  } cases[] = {{"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", home_ + "/Papers"},
               {"XDG_DOCUMENTS_DIR=\"" + home_ + "/abs\"", home_ + "/abs"},
               {"XDG_DOCUMENTS_DIR=\"not/absolute\"", home_ + "/Documents"},
               {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"", home_ + "/Documents"}};
  for (const Case& c : cases) {
    // The temporary stream truncates the file and closes it at the end of the statement, so each
    // case starts anew and is on disk before the getter reads it. The music line comes first to
    // show that other keys are passed over.
    std::ofstream(home_ + "/.config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n" << c.line << "\n";
    EXPECT_EQ(LinuxSpecifics::GetDocumentsFolder(), c.expected) << c.line;
  }
}

TEST_F(XdgTest, TemporaryFolders) {
  EXPECT_EQ(LinuxSpecifics::GetTemporaryFolder(), "/tmp");
  // A TMPDIR naming a folder that does not exist counts as unset.
  setenv("TMPDIR", (home_ + "/missing").c_str(), 1);
  EXPECT_EQ(LinuxSpecifics::GetTemporaryFolder(), "/tmp");
  setenv("TMPDIR", (home_ + "/").c_str(), 1);
  EXPECT_EQ(LinuxSpecifics::GetTemporaryFolder(), home_);

  // TMPDIR still names home_ here. The callback decides whether that folder will do: true keeps
  // it, false leads to the folder under .cache.
  EXPECT_EQ(LinuxSpecifics::GetCodeTemporaryFolder([](const char*) { return true; }), home_);
  std::string fallback = LinuxSpecifics::GetCodeTemporaryFolder([](const char*) { return false; });
  EXPECT_EQ(fallback, home_ + "/.cache/pf-temp");
  EXPECT_EQ(Mode(fallback), 0700u);
  EXPECT_TRUE(LinuxSpecifics::FolderAllowsCode(home_.c_str()));
  EXPECT_FALSE(LinuxSpecifics::FolderAllowsCode((home_ + "/missing").c_str()));
}

TEST_F(XdgTest, CreateFoldersFailsUnderAFile) {
  // A regular file stands where a parent folder would be needed, so "file/sub" cannot be made.
  std::ofstream(home_ + "/file") << "x";
  EXPECT_FALSE(LinuxSpecifics::CreateFolders(home_ + "/file/sub"));
  EXPECT_TRUE(LinuxSpecifics::CreateFolders(home_ + "/a/b/c"));
  EXPECT_FALSE(LinuxSpecifics::CreateFolders(""));
}

TEST_F(XdgTest, OpenerCanBeReplaced) {
  EXPECT_EQ(LinuxSpecifics::GetOpenerProgram(), "xdg-open");
  setenv("PF_OPENER", "/bin/true", 1);
  EXPECT_EQ(LinuxSpecifics::GetOpenerProgram(), "/bin/true");
}

std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(XdgTest, RunProgramPassesArgumentsVerbatimWithoutAShell) {
  std::string out = home_ + "/args";
  // printf gets each argument as one word: quotes, blanks and $(...) stay text.
  int status = LinuxSpecifics::RunProgram(
      {"/bin/sh", "-c", "printf '[%s]' \"$@\" > \"$0\"", out, "a b", "\"q\"", "$(touch x)", ";ls"}, true);
  EXPECT_EQ(status, 0);
  // The shell takes out as $0, so "$@" starts at "a b". printf repeats its format for each
  // argument, which puts one pair of brackets around each word received.
  EXPECT_EQ(Read(out), "[a b][\"q\"][$(touch x)][;ls]");
  EXPECT_EQ(LinuxSpecifics::RunProgram({"/bin/sh", "-c", "exit 3"}, true), 3);
  EXPECT_EQ(LinuxSpecifics::RunProgram({home_ + "/no-such-program"}, true), -1);
  // A failed start is reported even when the caller does not wait for the program.
  EXPECT_EQ(LinuxSpecifics::RunProgram({"pf-no-such-program-in-path"}, false), -1);
  EXPECT_EQ(LinuxSpecifics::RunProgram({}, true), -1);
}

TEST_F(XdgTest, RunProgramKeepsTheCallersDescriptors) {
  // Not close-on-exec, and numbered above the descriptors ls opens for itself.
  const int opened = open((home_ + "/private").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(opened, 3);
  // F_DUPFD picks the lowest free number from 100 up and leaves close-on-exec clear on the copy,
  // so an ordinary exec would hand it on to the child.
  const int fd = fcntl(opened, F_DUPFD, 100);
  close(opened);
  ASSERT_GE(fd, 100);
  std::string out = home_ + "/fds";
  EXPECT_EQ(LinuxSpecifics::RunProgram({"/bin/sh", "-c", "ls /proc/self/fd > \"$0\"", out}, true), 0);
  close(fd);
  std::istringstream listed(Read(out));
  std::string entry;
  while (listed >> entry) EXPECT_NE(entry, std::to_string(fd));
}

// A program starts with no signal blocked and SIGPIPE at its default,
// whatever the calling thread blocks (a host takes its signals on a thread of
// its own) and the process ignores; a detached one too.
TEST_F(XdgTest, RunProgramStartsWithNoSignalBlockedAndSIGPIPEAtItsDefault) {
  sigset_t blocked, previousMask;
  sigemptyset(&blocked);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&blocked, signal);
  // A child inherits the mask of the thread that starts it, so blocking here sets up the state
  // RunProgram has to undo.
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
  struct sigaction ignore {
  }, previousPipe{};
  ignore.sa_handler = SIG_IGN;
  // Unlike a handler, SIG_IGN survives exec, so without a reset the child would go on ignoring
  // SIGPIPE.
  sigaction(SIGPIPE, &ignore, &previousPipe);
  const std::string waited = home_ + "/waited", fifo = home_ + "/detached";
  // The result is kept rather than asserted, because a failing ASSERT returns at once and would
  // leave the signals blocked and SIGPIPE ignored.
  const bool made = mkfifo(fifo.c_str(), 0600) == 0;
  // No shell between: a shell may clear the mask itself.
  const int ran = LinuxSpecifics::RunProgram({"cp", "/proc/self/status", waited}, true);
  const int started = made ? LinuxSpecifics::RunProgram({"cp", "/proc/self/status", fifo}, false) : -1;
  sigaction(SIGPIPE, &previousPipe, nullptr);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  ASSERT_EQ(ran, 0);
  // Must come before the fifo is read: opening it with no writer on the way would block for good.
  ASSERT_EQ(started, 0);
  for (const std::string& output : {Read(waited), Read(fifo)}) {
    EXPECT_NE(output.find("SigBlk:\t0000000000000000\n"), std::string::npos) << output;
    const size_t ignored = output.find("SigIgn:\t");
    ASSERT_NE(ignored, std::string::npos) << output;
    // The label "SigIgn:" and its tab take 8 characters, then a hexadecimal mask follows in which
    // signal n is bit n - 1. SIGPIPE is 13, so a mask of 0000000000001000 would fail.
    EXPECT_EQ(std::strtoull(output.c_str() + ignored + 8, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u)
        << output.substr(ignored, 24);
  }
}

TEST_F(XdgTest, DetachedProgramRunsOnItsOwn) {
  std::string fifo = home_ + "/done";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The shell cannot open the fifo for writing until Read opens the other end, so a RunProgram
  // that waited for it would never return.
  EXPECT_EQ(LinuxSpecifics::RunProgram({"/bin/sh", "-c", "echo started > \"$0\"", fifo}, false), 0);
  EXPECT_EQ(Read(fifo), "started\n");  // blocks until the detached program writes
}

// A listening local socket at a path, or under an abstract name; closed by the destructor.
class CListeningSocket {
 public:
  CListeningSocket(const std::string& name, bool abstract) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte. The address is zeroed, so skipping one byte is
    // enough to leave it there.
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // Each byte within the length belongs to an abstract name, so trailing zeros must not be
    // counted. A name of 5 bytes gives 2 + 1 + 5 = 8.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    // Nothing calls accept: a connect succeeds once it is queued, and it keeps its place in the
    // queue. Keep the backlog of 4 in mind when adding cases that reach the same socket.
    listening =
        fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd_, 4) == 0;
  }
  ~CListeningSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool listening = false;

 private:
  int fd_ = -1;
};

// The session bus counts as reachable only when a socket answers where the
// process would connect: the address variable's unix entries in turn, or the
// runtime folder's "bus" without the variable; other transports are trusted.
TEST(SessionBus, IsReachableOnlyWhereASocketAnswers) {
  const char* saved[] = {std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR")};
  // Copies for the restore at the end, since the loop overwrites the variables. After that the
  // saved pointers serve only to tell unset from empty.
  const std::string savedAddress = saved[0] ? saved[0] : "", savedRuntime = saved[1] ? saved[1] : "";
  pf::testing::CTempFolder folder;
  const std::string runtime = fs::path(folder.Path()).string();
  const std::string empty = (fs::path(folder.Path()) / "empty").string();
  fs::create_directory(empty);
  const std::string listening = runtime + "/bus";
  CListeningSocket bus(listening, false);
  ASSERT_TRUE(bus.listening);
  // Abstract names have no folder to keep them apart, so the process id keeps parallel runs from
  // colliding.
  const std::string abstractName = "pf-session-bus-test-" + std::to_string(getpid());
  CListeningSocket abstract(abstractName, true);
  ASSERT_TRUE(abstract.listening);
  struct Case {
    // No value means the variable is unset. The last case sets it to an empty string, which is
    // treated like unset and falls back to the runtime folder.
    std::optional<std::string> address;
    std::optional<std::string> runtime;
    bool reachable;
  } const cases[] = {
      {std::nullopt, runtime, true},
      {std::nullopt, empty, false},
      {std::nullopt, std::nullopt, false},
      {std::nullopt, std::string("relative/run"), false},
      {"unix:path=" + listening, empty, true},
      {"unix:path=" + empty + "/bus", runtime, false},
      {"unix:path=" + empty + "/bus;unix:path=" + listening + ",guid=0123", empty, true},
      {"unix:abstract=" + abstractName + ",guid=1", empty, true},
      {"unix:abstract=pf-nobody-listens-here", empty, false},
      {std::string("tcp:host=localhost,port=1"), empty, true},
      {std::string(""), runtime, true},
  };
  for (const Case& c : cases) {
    // Names the address and runtime folder in a failure message, as all cases share one EXPECT.
    SCOPED_TRACE(c.address.value_or("(unset)") + " / " + c.runtime.value_or("(unset)"));
    if (c.address)
      setenv("DBUS_SESSION_BUS_ADDRESS", c.address->c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.runtime)
      setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(LinuxSpecifics::IsSessionBusReachable(), c.reachable);
  }
  if (saved[0])
    setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (saved[1])
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
