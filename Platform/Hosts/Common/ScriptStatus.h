#pragma once
// What a stand-in host learns about the script a plug-in runs, from the
// plug-in's status report (the AU private property 64001, the AAX custom data
// 'isst'; lines "status: 2 Error", "message: ...", "script: ...", "log: ..."),
// how it reports it (every line of the script's log on standard error when
// the script did not run), and the exit codes the hosts share.
//
// Threads: plain values and free functions, used by one thread.

#include <cstdio>
#include <string>
#include <vector>

namespace HostCommon {

class COutputFiles;

// Exit codes of au-host and aax-host.
enum EExitCode {
  kExitSuccess = 0,
  // Any failure: a file that does not read or write, a plug-in that refuses,
  // a render that fails, a validation that fails.
  kExitFailure = 1,
  // A command line that does not parse or asks for something out of range.
  kExitUsage = 2,
  // The render finished but the plug-in's script did not run for all of it
  // (it did not load, failed or timed out): no output is written.
  // --allow-script-errors turns this into success and writes the outputs
  // (the audio partly or wholly the dry input).
  kExitScriptFailed = 3,
};
// The lines that list the exit codes at the end of a host's --help.
std::string DescribeExitCodes();
// Flushes standard output at the end of a run whose `status` is kExitSuccess
// and says when what the run printed there did not all reach it (a full disk,
// a device that takes nothing): the listing is lost, so the run fails
// (kExitFailure). Any other status is returned as it is, as its error was said.
int FinishStandardOutput(const char* tool, int status);

struct CScriptStatus {
  // The plug-in reported a status (plug-ins that run no script report none).
  bool reported = false;
  // 0 running, 1 running with a warning, 2 error (the script is disabled and
  // the plug-in passes its input through), 3 loading; -1 when not reported.
  int status = -1;
  std::string statusText;
  std::string message;
  std::string scriptPath;
  std::string logPath;

  // The script is not running: it failed to load, failed while running, or
  // is still loading.
  bool Failed() const { return reported && (status == 2 || status == 3); }
};

// --script-time-budget MS: every call into the plug-in's script, its load
// included, is limited to MS milliseconds instead of the plug-in's defaults
// (for this system's plug-ins 10 s for the load, 250 ms for each later call).
// The plug-in reads the budget from the environment variable
// OMBER_SCRIPT_TIME_BUDGET_MS when it loads a script (Plugins/Filters/ASImpl.h),
// so the host sets it before it loads the plug-in.
inline constexpr const char* kScriptTimeBudgetOption = "script-time-budget";
inline constexpr int kMaxScriptTimeBudgetMs = 600000;
// The help text of the option.
std::string DescribeScriptTimeBudgetOption();
// Sets the budget from the option's value; false with `error` naming the
// option for a value that is not a whole number from 1 to 600000.
bool ApplyScriptTimeBudget(const std::string& value, std::string& error);

// Reads a status report; an empty or unknown text leaves `reported` false.
CScriptStatus ParseStatusReport(const std::string& report);

// The lines of the script's log file. The plug-in writes its log on a thread
// of its own: the file is read again (up to `waitMs` milliseconds) until its
// last line is the reported message. Without a log file: the message alone.
std::vector<std::string> ReadScriptLog(const CScriptStatus& status, int waitMs = 1000);

// When the script failed: prints "<program>: script error: <line>" for every
// line of its log (or its message) and a summary naming the script to `out`,
// and returns true.
bool ReportScriptFailure(const std::string& program, const CScriptStatus& status, FILE* out = stderr);

// The end of a run that wrote `outputs` (not yet in their places): when the
// script did not run and that is not allowed, no output replaces its earlier
// file (the part files go when `outputs` does), the files are named on `out`
// (and the streams that got the data as the run went, which cannot be taken
// back) and the result is kExitScriptFailed; otherwise the outputs are committed,
// and a commit that fails is reported with kExitFailure.
int FinishRun(const std::string& program, COutputFiles& outputs, bool scriptFailed, bool allowScriptErrors,
              FILE* out = stderr);

// What became of the output `path` of a run FinishRun ended with `result`,
// for the run's summary lines: "into PATH" when it is in its place,
// "streamed into PATH as it went, although the script did not run" for a
// stream that got the data of a run that then failed, else "but not written
// to PATH (REASON)".
std::string DescribeOutcome(const COutputFiles& outputs, const std::string& path, int result);

}  // namespace HostCommon
