/*
 * Runs a test again in a new process of the same program, so that it starts with process-wide
 * state unset and with added environment variables. RunTestInFreshProcess spawns a named test and
 * returns its exit code; RunCurrentTestInChild forks and executes the current one, may kill it
 * inside a journalled call, and returns the raw wait status. As the latter runs the calling test's
 * own body again, that body has to tell child from parent, for which a variable passed in and read
 * with GetFreshProcessValue serves.
 */
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>

#include <Omber/Audio/PluginHost/CrashJournal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Omber::Audio::PluginHost::Testing {

int RunTestInFreshProcess(const std::string& testName, const FreshProcessEnvironment& environment) {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so one byte is held back for it.
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return -1;
  self[length] = 0;
  std::vector<std::string> arguments = {self, "--gtest_filter=" + testName};
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);

  // These pointers lead into the strings above, so both string vectors must be complete by now: a
  // later push_back could move the strings.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, self, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// True while the process `pid` has a crash journal record of `operation`
// written: it is inside that call. Records are renamed into place whole.
bool IsInJournalledCall(pid_t pid, const std::string& operation) {
  // The dash keeps process 12 from matching a record of process 123.
  const std::string prefix = std::to_string(pid) + "-";
  // With the error code, a journal folder that does not exist yet gives an empty loop instead of
  // an exception.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(CrashJournal::GetFolder() + "/journal", error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || entry.path().extension() != ".record") continue;
    std::ifstream in(entry.path());
    std::string first;
    if (std::getline(in, first) && first == operation) return true;
  }
  return false;
}

}  // namespace

int RunCurrentTestInChild(const FreshProcessEnvironment& environment, const char* hangsIn) {
  // Only against a test that hangs: a sanitized child on a busy machine may
  // take many seconds to start, and nothing here depends on how long.
  constexpr auto kSafetyNet = std::chrono::seconds(120);
  const std::string filter = "--gtest_filter=" + GetCurrentTestName();
  pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kSafetyNet;
  int status = 0;
  for (;;) {
    // Asked before the journal, so a child that has already ended returns its own status even if
    // its record remains.
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (hangsIn != nullptr && IsInJournalledCall(pid, hangsIn)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the child neither stopped nor reached its journalled call within "
                    << kSafetyNet.count() << " s";
      break;
    }
    usleep(10000);
  }
  // SIGKILL cannot be caught, so the child gets no chance to leave the call or clean up.
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string GetCurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the name is empty.
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

std::string GetFreshProcessValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace Omber::Audio::PluginHost::Testing
