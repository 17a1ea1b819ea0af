// The lists the plug-in keeps of hosted plug-ins (the folders the user allowed, the records of
// plug-ins that stopped the program) are read only as regular files within a bound: anything else
// is said once, with the file and the reason. A crash record's identifying lines are read alone
// and read back as written; one that cannot be read is set aside. Processes that change the list
// of allowed folders at once lose none of each other's.
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
#include <Omber/System/tests/support/EndsWithin.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

// Points an XDG folder variable at a temporary folder for the test's life.
class CXdgFolder {
 public:
  explicit CXdgFolder(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, folder_.Path().c_str(), 1);
  }
  ~CXdgFolder() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  std::string operator/(const std::string& relative) const { return folder_ / relative; }

 private:
  const char* name_;
  std::optional<std::string> old_;
  System::Testing::CTempFolder folder_;
};

// The special entries each list is tried with: a FIFO without a writer, a link to an endless
// device, and a sparse regular file one byte past `bound`.
struct SEntry {
  const char* name;
  std::function<void(const std::string&)> make;
  std::string reason;
};

std::vector<SEntry> SpecialEntries(unsigned long long bound, const std::string& limit) {
  return {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"link to /dev/zero",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "not a regular file"},
      {"past the bound",
       [bound](const std::string& path) {
         { std::ofstream create(path); }
         std::filesystem::resize_file(path, bound + 1);
       },
       "larger than the limit of " + limit},
  };
}

TEST(HostedPluginLists, AnAllowedFolderListThatIsNoRegularFileOrTooLargeIsSaidAndAllowsNothing) {
  CXdgFolder config("XDG_CONFIG_HOME");
  const std::string file = config / "Omber/HostedPlugins/allowed-plugin-folders";
  for (const SEntry& entry : SpecialEntries(9ull << 20, "9 MiB")) {
    SCOPED_TRACE(entry.name);
    ForgetAllowedPluginFolders();
    entry.make(file);
    System::Testing::CDiagnosticRecorder diagnostics;
    std::vector<std::string> folders{"not read"};
    System::Testing::EndsWithin(std::chrono::seconds(20), "the allowed folders' read",
                                [&] { folders = GetAllowedPluginFolders(); });
    EXPECT_TRUE(folders.empty());
    // Said once, not at every later check.
    GetAllowedPluginFolders();
    EXPECT_EQ(diagnostics.Count("The allowed plug-in folders \"" + file + "\" are not read: " + entry.reason),
              1)
        << ::testing::PrintToString(diagnostics.texts);
  }
  // A plain list (an earlier version's: one path a line, as it is) is read again, and an allowed
  // folder replaces the refused file.
  ForgetAllowedPluginFolders();
  { std::ofstream(file) << "/opt/plug-ins\nnot absolute\n/opt/back\\slash\n"; }
  EXPECT_EQ(GetAllowedPluginFolders(), (std::vector<std::string>{"/opt/plug-ins", "/opt/back\\slash"}));
  ForgetAllowedPluginFolders();
}

// A folder whose name holds a line break (or a backslash) is kept as one folder: read again by a
// later process, the list allows it and no folder named after its break.
TEST(HostedPluginLists, AnAllowedFolderWithALineBreakInItsNameAllowsNoOther) {
  CXdgFolder config("XDG_CONFIG_HOME");
  System::Testing::CTempFolder plugins;
  ForgetAllowedPluginFolders();
  const std::string tricky = plugins / "x\n/home\\n";
  std::filesystem::create_directories(tricky);
  AllowPluginFolder(tricky);
  const std::vector<std::string> allowed = GetAllowedPluginFolders();
  ASSERT_EQ(allowed.size(), 1u);
  // The list as a later process reads it.
  const std::string file = config / "Omber/HostedPlugins/allowed-plugin-folders";
  std::string kept;
  {
    std::ifstream in(file, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ForgetAllowedPluginFolders();
  { std::ofstream(file, std::ios::binary) << kept; }
  EXPECT_EQ(GetAllowedPluginFolders(), allowed);
  EXPECT_EQ(allowed[0].find("x\n/home\\n"), allowed[0].size() - 9) << allowed[0];
  ForgetAllowedPluginFolders();
}

// The journal's records (of processes that are gone) in journal/, quarantine/ and set-aside/.
struct SJournal {
  std::string folder = CrashJournal::GetFolder();
  std::vector<std::string> Files(const char* which) const {
    std::vector<std::string> files;
    const std::string path = folder + "/" + which;
    if (std::filesystem::is_directory(path))
      for (const auto& entry : std::filesystem::directory_iterator(path)) files.push_back(entry.path());
    return files;
  }
};

// The id of a process that has ended.
pid_t GoneProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A record that cannot be read is set aside (moved to set-aside/) and said once, with the file and
// the reason: no later look at the journal reads it again or says it again, and it quarantines
// nothing.
TEST(HostedPluginLists, ACrashRecordThatCannotBeReadIsSetAsideAndSaidOnce) {
  CXdgFolder data("XDG_DATA_HOME");
  const SJournal journal;
  const std::string folder = journal.folder + "/journal";
  std::filesystem::create_directories(folder);
  std::vector<SEntry> entries = SpecialEntries(64ull << 20, "64 MiB");
  // Past the record's bound, its zeros hold no identifying line.
  entries.back().reason = "its identifying lines are not whole within 64 KiB";
  entries.push_back({"no process",
                     [](const std::string& path) {
                       std::ofstream(path) << "load\nName\n/usr/lib/vst/X.so\n1\nnot a number\n";
                     },
                     "it names no process"});
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i].make(folder + "/" + std::to_string(i) + ".record");
  System::Testing::CDiagnosticRecorder diagnostics;
  System::Testing::EndsWithin(std::chrono::seconds(20), "the crash records' read", [] {
    CrashJournal::CollectLeftRecords();
    CrashJournal::CollectLeftRecords();
    CrashJournal::IsQuarantined("/usr/lib/vst/X.so", "1");
  });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    const std::string record = folder + "/" + std::to_string(i) + ".record";
    EXPECT_EQ(diagnostics.Count("The crash record \"" + record + "\" is not read (" + entries[i].reason +
                                "): no plug-in is quarantined for it; it is kept as " + journal.folder +
                                "/set-aside/"),
              1)
        << ::testing::PrintToString(diagnostics.texts);
  }
  EXPECT_EQ(diagnostics.texts.size(), entries.size()) << ::testing::PrintToString(diagnostics.texts);
  EXPECT_TRUE(journal.Files("journal").empty());
  EXPECT_EQ(journal.Files("set-aside").size(), entries.size());
  EXPECT_TRUE(journal.Files("quarantine").empty());
}

// A record past its bound (a large stored form behind whole identifying lines) still quarantines
// its plug-in: it is set aside and said once, and a record of its identifying lines alone takes
// the quarantine's place, read by every later query without another word.
TEST(HostedPluginLists, ACrashRecordPastItsBoundStillQuarantinesItsPlugin) {
  CXdgFolder data("XDG_DATA_HOME");
  const SJournal journal;
  const std::string folder = journal.folder + "/journal";
  std::filesystem::create_directories(folder);
  const std::string record = folder + "/big.record";
  { std::ofstream(record) << "state restore\nBig\n/usr/lib/vst/Big.so\n7\n" << GoneProcess() << "\n"; }
  std::filesystem::resize_file(record, (64ull << 20) + 1);
  System::Testing::CDiagnosticRecorder diagnostics;
  CrashRecord found;
  EXPECT_TRUE(CrashJournal::IsQuarantined("/usr/lib/vst/Big.so", "7", &found));
  EXPECT_EQ(found.operation, "state restore");
  EXPECT_EQ(found.pluginName, "Big");
  EXPECT_TRUE(CrashJournal::IsQuarantined("/usr/lib/vst/Big.so", "7"));
  std::string stored = "not read";
  EXPECT_TRUE(CrashJournal::ReadQuarantinedState("/usr/lib/vst/Big.so", "7", stored));
  EXPECT_EQ(stored, "");
  ASSERT_EQ(diagnostics.texts.size(), 1u) << ::testing::PrintToString(diagnostics.texts);
  EXPECT_EQ(diagnostics.Count("The crash record \"" + record +
                              "\" is not read (larger than the limit of 64 MiB): its plug-in stays "
                              "quarantined, without the stored state it was restoring; it is kept as "),
            1)
      << diagnostics.texts[0];
  ASSERT_EQ(journal.Files("set-aside").size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(journal.Files("set-aside")[0]), (64ull << 20) + 1);
  const std::vector<std::string> quarantined = journal.Files("quarantine");
  ASSERT_EQ(quarantined.size(), 1u);
  EXPECT_LT(std::filesystem::file_size(quarantined[0]), 64u << 10);
  CrashJournal::LiftQuarantine("/usr/lib/vst/Big.so", "7");
  EXPECT_FALSE(CrashJournal::IsQuarantined("/usr/lib/vst/Big.so", "7"));
}

// A record's fields read back as they were written, line breaks and backslashes in a path and a
// name included (a plug-in so named is recognised as quarantined), and its stored form with them;
// a name is cut to 1 KiB.
TEST(HostedPluginLists, ACrashRecordReadsBackAsWritten) {
  CXdgFolder data("XDG_DATA_HOME");
  struct Case {
    const char* what;
    std::string path, name, stored;
  };
  for (const Case& c :
       {Case{"line breaks", "/usr/lib/vst/two\nlines\r.so", "A\nName", std::string("\0\n\\n", 4)},
        Case{"backslashes", "/usr/lib/vst/back\\nslash\\\\.so", "\\", "x"},
        Case{"a long name", "/usr/lib/vst/Long.so", std::string(5000, 'n'), ""}}) {
    SCOPED_TRACE(c.what);
    // The process that wrote the record ends inside the call it marks.
    const pid_t child = fork();
    if (child == 0) {
      CrashRecord record = CrashJournal::MakeRecord("load", c.name, c.path, "5");
      record.storedForm = c.stored;
      new CCrashJournalEntry(record);
      _exit(0);
    }
    waitpid(child, nullptr, 0);
    CrashRecord found;
    ASSERT_TRUE(CrashJournal::IsQuarantined(c.path, "5", &found));
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.pluginName, c.name.substr(0, 1024));
    EXPECT_EQ(found.operation, "load");
    std::string stored;
    EXPECT_TRUE(CrashJournal::ReadQuarantinedState(c.path, "5", stored));
    EXPECT_EQ(stored, c.stored);
    CrashJournal::LiftQuarantine(c.path, "5");
  }
}

// A left record names its process by id and start time: a record whose id now belongs to another
// process (one that started at another time, here the first process of the system) is collected
// and quarantines its plug-in; a record of the id alone (an earlier version's) is collected only
// once no process has the id, and a record of this process, with its start time, is not.
TEST(HostedPluginLists, ACrashRecordOfAReusedProcessIdIsCollected) {
  CXdgFolder data("XDG_DATA_HOME");
  const SJournal journal;
  const std::string folder = journal.folder + "/journal";
  std::filesystem::create_directories(folder);
  // A process's start time, the 22nd field of its /proc/<pid>/stat.
  auto startOf = [](const std::string& pid) {
    std::string line;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::getline(stat, line);
    std::string start = line.substr(line.rfind(')') + 2);
    for (int field = 3; field < 22; ++field) start.erase(0, start.find(' ') + 1);
    return std::stoull(start.substr(0, start.find(' ')));
  };
  const std::string start = std::to_string(startOf(std::to_string(getpid())));
  const std::string other = std::to_string(startOf("1") + 1);
  struct Case {
    const char* what;
    std::string process;
    bool collected;
  };
  for (const Case& c :
       {Case{"an id reused", "1 " + other, true}, Case{"an id alone, of a live process", "1", false},
        Case{"an id alone, of a gone process", std::to_string(GoneProcess()), true},
        Case{"this process", std::to_string(getpid()) + " " + start, false},
        Case{"this process's id, reused", std::to_string(getpid()) + " " + other, true}}) {
    SCOPED_TRACE(c.what);
    const std::string path = std::string("/usr/lib/vst/") + c.what + ".so";
    { std::ofstream(folder + "/left.record") << "load\nLeft\n" << path << "\n3\n" << c.process << "\n"; }
    EXPECT_EQ(CrashJournal::IsQuarantined(path, "3"), c.collected);
    EXPECT_EQ(journal.Files("journal").empty(), c.collected);
    std::filesystem::remove(folder + "/left.record");
    CrashJournal::LiftQuarantine(path, "3");
  }
  // The records that this process writes carry its start time.
  {
    CCrashJournalEntry entry(CrashJournal::MakeRecord("load", "Mine", "/usr/lib/vst/Mine.so", "4"));
    const std::vector<std::string> files = journal.Files("journal");
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0]);
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    EXPECT_EQ(line, std::to_string(getpid()) + " " + start);
  }
  EXPECT_TRUE(journal.Files("journal").empty());
}

// Processes that allow folders at the same time keep every one of them: each change merges what
// the others kept before it writes, under a temporary name of its own.
TEST(HostedPluginLists, ProcessesAllowingFoldersAtOnceLoseNone) {
  CXdgFolder config("XDG_CONFIG_HOME");
  System::Testing::CTempFolder plugins;
  ForgetAllowedPluginFolders();
  constexpr int kProcesses = 4;
  constexpr int kFolders = 25;
  std::vector<std::string> expected;
  for (int p = 0; p < kProcesses; ++p)
    for (int f = 0; f < kFolders; ++f) {
      expected.push_back(plugins / ("p" + std::to_string(p) + "-" + std::to_string(f)));
      std::filesystem::create_directories(expected.back());
    }
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      for (int f = 0; f < kFolders; ++f) AllowPluginFolder(expected[static_cast<size_t>(p * kFolders + f)]);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> kept = GetAllowedPluginFolders();
  std::sort(kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  // No temporary file is left beside the list.
  for (const auto& entry : std::filesystem::directory_iterator(config / "Omber/HostedPlugins"))
    EXPECT_TRUE(entry.path().filename() == "allowed-plugin-folders" ||
                entry.path().filename() == "allowed-plugin-folders.lock")
        << entry.path();
  ForgetAllowedPluginFolders();
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
