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
// Threads: the host's main thread, never the audio thread: it takes the
// internals' process lock (waits for a running block) and allocates.

#include <string>

namespace Omber::Audio::Plugin {

class CAudioPluginInternalsBase;

std::string ComposeStatusReport(CAudioPluginInternalsBase& internals);

}  // namespace Omber::Audio::Plugin
