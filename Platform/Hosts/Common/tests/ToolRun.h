#pragma once
// Runs a command line through the shell for the host tests: its exit status
// and what it wrote to standard output and standard error together.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace HostTesting {

struct CToolRun {
  int exitCode = -1;  // -1 when the command did not exit normally
  std::string text;   // standard output and error
};

inline CToolRun RunTool(const std::string& command) {
  CToolRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.text.append(buffer, read);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace HostTesting
