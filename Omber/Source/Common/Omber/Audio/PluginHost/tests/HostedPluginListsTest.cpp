// The lists the plug-in keeps of hosted plug-ins (the folders the user allowed, the records of
// plug-ins that stopped the program) are read only as regular files within a bound: anything else
// is said, with the file and the reason, and read as no list.
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
#include <Omber/System/tests/support/EndsWithin.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  for (const SEntry& entry : SpecialEntries(4ull << 20, "4 MiB")) {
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
  // A plain list is read again, and an allowed folder replaces the refused file.
  ForgetAllowedPluginFolders();
  { std::ofstream(file) << "/opt/plug-ins\nnot absolute\n"; }
  EXPECT_EQ(GetAllowedPluginFolders(), std::vector<std::string>{"/opt/plug-ins"});
  ForgetAllowedPluginFolders();
}

TEST(HostedPluginLists, ACrashRecordThatIsNoRegularFileOrTooLargeIsSaidAndQuarantinesNothing) {
  CXdgFolder data("XDG_DATA_HOME");
  const std::string journal = CrashJournal::GetFolder() + "/journal";
  std::filesystem::create_directories(journal);
  const std::vector<SEntry> entries = SpecialEntries(64ull << 20, "64 MiB");
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i].make(journal + "/" + std::to_string(i) + ".record");
  System::Testing::CDiagnosticRecorder diagnostics;
  System::Testing::EndsWithin(std::chrono::seconds(20), "the crash records' read",
                              [] { CrashJournal::CollectLeftRecords(); });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    const std::string record = journal + "/" + std::to_string(i) + ".record";
    EXPECT_EQ(diagnostics.Count("The crash record \"" + record + "\" is not read: " + entries[i].reason), 1)
        << ::testing::PrintToString(diagnostics.texts);
    // Left where it is: nothing was moved to the quarantine.
    struct stat status {};
    EXPECT_EQ(::lstat(record.c_str(), &status), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(CrashJournal::GetFolder() + "/quarantine"));
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
