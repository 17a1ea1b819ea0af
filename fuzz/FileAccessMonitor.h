// Watches the files a fuzz target's code opens, creates, renames or removes
// through the C library while a CFileAccessMonitor lives: the process's own
// definitions of open, fopen, mkdir, rename, unlink and their kin take the
// place of the C library's (and call it), and each access to a path that
// the monitor does not allow aborts with the path and the call.
//
// Paths are judged by their real path (links resolved; for a path that does
// not exist yet, its folder's real path and its name). Reading is allowed
// below the listed readable and writable folders and below the system's own
// folders (/usr, /etc, /proc, /sys, /dev, /var, /lib, /lib64, /run), where
// the libraries keep their data; writing only below the writable folders
// and /dev. Any access below a forbidden folder aborts, even within the
// system's folders.
//
// One monitor at a time; accesses from every thread count while it lives.
#pragma once

#include <string>
#include <vector>

namespace OmberFuzz {

struct CFileAccessRules {
  std::vector<std::string> readable;
  std::vector<std::string> writable;
  std::vector<std::string> forbidden;
};

// Lets libFuzzer write its artifacts (a crash's, a timeout's input) while a
// monitor lives: the files "crash-", "timeout-", "oom-", "leak-" and
// "slow-unit-" after the -artifact_prefix of the command line (the working
// folder by default), and -exact_artifact_path. Called once, from
// LLVMFuzzerInitialize.
void AllowFuzzerArtifacts(int argc, char** argv);

class CFileAccessMonitor {
 public:
  explicit CFileAccessMonitor(CFileAccessRules rules);
  CFileAccessMonitor(CFileAccessMonitor const&) = delete;
  CFileAccessMonitor& operator=(CFileAccessMonitor const&) = delete;
  ~CFileAccessMonitor();
};

}  // namespace OmberFuzz
