#pragma once
// The status report a format glue hands to a host that asks for it (the AU
// private property 64001, the AAX custom data 'isst'): what the filter
// publishes about its own health, as lines of text "key: value":
//   status: <number> <text>   the private output "Status" and its text
//   message: <text>           the output string "Status" (the last message)
//   script: <path>            the output string "Script File"
//   log: <path>               the output string "Log File"
// A line is left out when the filter publishes no output of that name; a
// filter that publishes none of them gives an empty report. Before reading,
// the filter's output data is computed and copied as a timer would do, so
// the report is current.
//
// The editor reads the same outputs (ReadPluginStatus) and, for a script that
// does not run, its errors from the script's log (ReadScriptErrors).
//
// Threads: the host's main thread, never the audio thread: it takes the
// internals' process lock (waits for a running block) and allocates.

#include <string>
#include <vector>

namespace Omber::Audio::Plugin {

class CAudioPluginInternalsBase;

// The filter's outputs of its health, read from its report; status -1 and
// empty texts for what it does not publish.
struct CPluginStatus {
  // 0 running, 1 running with a warning, 2 error (the script does not run), 3 loading.
  int status = -1;
  std::string message;
  std::string script;
  std::string log;
};

CPluginStatus ReadPluginStatus(CAudioPluginInternalsBase& internals);
std::string ComposeStatusReport(CAudioPluginInternalsBase& internals);

// The error lines of the script's log (those that begin with "Error"), in
// their order, 32 at most. The filter writes its log on a thread of its own:
// the file is read again (up to `waitMs` milliseconds) until its last line is
// the message. Without a log file, or without an error line in it: the
// message alone (none when it is empty).
std::vector<std::string> ReadScriptErrors(const CPluginStatus& status, int waitMs = 1000);

}  // namespace Omber::Audio::Plugin
