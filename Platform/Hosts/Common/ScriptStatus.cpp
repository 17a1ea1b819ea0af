/*
 * Carries a script's outcome from the plug-in's report text to the host's messages and exit code.
 * ParseStatusReport fills a CScriptStatus, and ReportScriptFailure prints the log and returns true
 * if the script failed. That answer is what FinishRun expects as scriptFailed when it chooses
 * between leaving the outputs uncommitted and committing them. DescribeOutcome then words the
 * result for a single path, so it has to come after FinishRun. The time budget goes the other way,
 * through the environment, and must be set before the plug-in loads a script.
 */
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/ScriptStatus.h>

#include <Platform/Hosts/Common/FileWrite.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace HostCommon {

int FinishStandardOutput(const char* tool, int status) {
  if (status != kExitSuccess) return status;
  // Cleared so that a value left by an earlier call is not given as the reason. The stream's error
  // flag may stem from a write before this flush; the flush can then succeed and leave errno at 0,
  // and the message falls back to "a write failed".
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  const int reason = errno;
  std::fprintf(stderr, "%s: error: standard output: what the run printed there was not all written (%s)\n",
               tool, reason != 0 ? std::strerror(reason) : "a write failed");
  return kExitFailure;
}

std::string DescribeExitCodes() {
  return "exit status:\n"
         "  0  success\n"
         "  1  failure (a file that does not read or write, a plug-in that refuses, a failed validation)\n"
         "  2  a command line that does not parse or asks for something out of range, or outputs\n"
         "     that cannot all be written (an empty name, a missing folder, a folder in a file's\n"
         "     place, two outputs naming one file, an output naming an input); nothing is written\n"
         "  3  the plug-in's script did not run for the whole render (it did not load, failed or\n"
         "     timed out; its errors are on standard error); no output is written, the earlier\n"
         "     files stay. --allow-script-errors exits 0 in this case and writes the outputs (the\n"
         "     audio holds the dry input from where the script stopped)\n"
         "  130, 143, 129, 131  interrupted by SIGINT (Ctrl-C), SIGTERM, SIGHUP or SIGQUIT (128 plus\n"
         "     the signal): the run's part files are removed, nothing is written, the earlier files\n"
         "     stay\n"
         "  Outputs are written beside their places and renamed over them only when the run\n"
         "  succeeds: a run that fails leaves every earlier file as it was.\n";
}

std::string DescribeScriptTimeBudgetOption() {
  return "limit every call into the plug-in's script, its load included, to MS milliseconds (1 to " +
         std::to_string(kMaxScriptTimeBudgetMs) +
         "; default: the plug-in's, 10000 for the load and 250 for each later call)";
}

bool ApplyScriptTimeBudget(const std::string& value, std::string& error) {
  int budget = 0;
  // ParseInt must succeed before the range is looked at; 0 and negative numbers are refused,
  // 600000 is still accepted.
  if (!ParseInt(value, budget) || budget < 1 || budget > kMaxScriptTimeBudgetMs) {
    error = std::string("--") + kScriptTimeBudgetOption + " '" + value +
            "' is not a whole number from 1 to " + std::to_string(kMaxScriptTimeBudgetMs);
    return false;
  }
  // The last argument replaces a value inherited from the caller's environment, so the option
  // wins. The parsed number is written back as text, not the user's own spelling.
  if (setenv("OMBER_SCRIPT_TIME_BUDGET_MS", std::to_string(budget).c_str(), 1) != 0) {
    error = std::string("--") + kScriptTimeBudgetOption + ": cannot set the environment";
    return false;
  }
  return true;
}

CScriptStatus ParseStatusReport(const std::string& report) {
  CScriptStatus status;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (key == "status") {
      try {
        size_t used = 0;
        status.status = std::stoi(value, &used);
        // For "2 Error" stoi uses one character, so the text starts at index 2, past the space:
        // "Error". A bare "2" leaves the text empty.
        status.statusText = used < value.size() ? value.substr(used + 1) : std::string();
        status.reported = true;
      } catch (const std::exception&) {
        // stoi throws for text without a leading number and for one that does not fit an int. As
        // reported is set only after a successful conversion, such a line alone does not make
        // Failed() true.
        status.status = -1;
      }
    } else if (key == "message") {
      status.message = value;
    } else if (key == "script") {
      status.scriptPath = value;
    } else if (key == "log") {
      status.logPath = value;
    }
  }
  return status;
}

std::vector<std::string> ReadScriptLog(const CScriptStatus& status, int waitMs) {
  std::vector<std::string> lines;
  if (status.logPath.empty()) {
    if (!status.message.empty()) lines.push_back(status.message);
    return lines;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Each round reads the whole file afresh, so the lines of the round before must go or they
    // would appear twice.
    lines.clear();
    std::ifstream file(status.logPath);
    std::string line;
    while (std::getline(file, line))
      if (!line.empty()) lines.push_back(line);
    // The reported message serves as the end mark: once it is the last non-empty line, the log has
    // caught up. Without a message there is nothing to wait for and one read is enough.
    if (status.message.empty() || (!lines.empty() && lines.back() == status.message)) break;
    // Tested after the read, so even a waitMs of 0 reads the file once. A log file that cannot be
    // opened gives no lines and ends here too, with the message alone.
    if (std::chrono::steady_clock::now() >= deadline) {
      // The writer did not catch up: the message at least is known.
      lines.push_back(status.message);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return lines;
}

bool ReportScriptFailure(const std::string& program, const CScriptStatus& status, FILE* out) {
  if (!status.Failed()) return false;
  for (const std::string& line : ReadScriptLog(status))
    std::fprintf(out, "%s: script log: %s\n", program.c_str(), line.c_str());
  // Failed() lets only 2 and 3 through, so whatever is not 3 here is the error state.
  std::fprintf(out, "%s: error: the script %s %s; the plug-in passed its input through\n", program.c_str(),
               status.scriptPath.empty() ? "(none)" : status.scriptPath.c_str(),
               status.status == 3 ? "was still loading" : "did not run");
  return true;
}

int FinishRun(const std::string& program, COutputFiles& outputs, bool scriptFailed, bool allowScriptErrors,
              FILE* out) {
  // This branch returns without calling Commit, which is what keeps the earlier files in place.
  // With allowScriptErrors a failed script takes the same path as a good one and can end in
  // kExitSuccess.
  if (scriptFailed && !allowScriptErrors) {
    const std::string files = outputs.Describe();
    if (!files.empty())
      std::fprintf(out,
                   "%s: error: not written, as the script did not run: %s (the earlier files stay; "
                   "--allow-script-errors writes them)\n",
                   program.c_str(), files.c_str());
    // A stream cannot be taken back: what went out is said.
    const std::string streams = outputs.DescribeStreamed();
    if (!streams.empty())
      std::fprintf(out, "%s: error: streamed as the run went, although the script did not run: %s\n",
                   program.c_str(), streams.c_str());
    return kExitScriptFailed;
  }
  std::string error;
  const bool committed = outputs.Commit(error);
  // Notes are printed before the result is looked at, so they appear for a failed commit as well.
  for (const std::string& note : outputs.GetNotes())
    std::fprintf(out, "%s: note: %s\n", program.c_str(), note.c_str());
  if (!committed) {
    std::fprintf(out, "%s: error: %s\n", program.c_str(), error.c_str());
    return kExitFailure;
  }
  PauseForTest("committed");
  return kExitSuccess;
}

// The first match decides: a path in its place, then a stream, then a reason drawn from the exit
// code. The result must therefore be the one FinishRun returned for these outputs; a code other
// than kExitScriptFailed or kExitFailure reads as a run that did not finish.
std::string DescribeOutcome(const COutputFiles& outputs, const std::string& path, int result) {
  if (outputs.WasWritten(path)) return "into " + path;
  if (outputs.WasStreamed(path))
    return "streamed into " + path + " as it went, although " +
           (result == kExitScriptFailed ? "the script did not run" : "the run failed");
  const char* reason = result == kExitScriptFailed ? "the script did not run"
                       : result == kExitFailure    ? "the outputs could not all be put in place"
                                                   : "the run did not finish";
  return "but not written to " + path + " (" + reason + ")";
}

}  // namespace HostCommon
