#pragma once
// Runs one test of the current test binary again in a process of its own, for
// what only a fresh process shows: a plug-in's state restored into a plug-in
// that never ran in this process, module entry and exit, crashes.
//
// The child runs with "--gtest_filter=<test>" and the given environment
// variables added; a test tells it is the child by the variable it was given
// (GetFreshProcessValue). The result is the child's exit status (0 when its
// test passed), or -1 when it could not be started or did not exit normally.

#include <string>
#include <utility>
#include <vector>

namespace Omber::Audio::PluginHost::Testing {

using FreshProcessEnvironment = std::vector<std::pair<std::string, std::string>>;

int RunTestInFreshProcess(const std::string& testName, const FreshProcessEnvironment& environment);
// Runs the current test again in a child process with the variables added,
// for a child that stops the process; the child's wait status (as waitpid
// gives it). Without `hangsIn` the child is to stop itself (a crash) and is
// waited for. With it the child is to hang in a journalled call of that
// operation ("load", "editor", ...): it is killed once its crash journal
// record of the call is written, as a user would end a hung program. A child
// that neither ends nor gets there within a generous limit (a safety net
// against a test that hangs) is killed and the test fails.
int RunCurrentTestInChild(const FreshProcessEnvironment& environment, const char* hangsIn = nullptr);
// The full name ("Suite.Test", with its parameter suffix) of the running test.
std::string GetCurrentTestName();
// The value of an environment variable given to the child, or "" (also in the parent).
std::string GetFreshProcessValue(const char* name);

}  // namespace Omber::Audio::PluginHost::Testing
