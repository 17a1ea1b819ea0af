#pragma once
// Progress of long work in a stand-in host, on standard error: on a terminal
// one line rewritten in place ("rendering: 42%"), otherwise a line every 10%,
// so that logs stay short. Quiet mode prints nothing.
//
// Threads: used by one thread.

#include <cstdint>
#include <cstdio>
#include <string>

namespace HostCommon {

class CProgress {
 public:
  // `total` units of work (0: unknown; nothing but the final line is shown).
  CProgress(std::string label, std::int64_t total, bool quiet = false, FILE* out = stderr);
  ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;

  void Update(std::int64_t done);
  // Prints "<label>: done" (once). Without it the destructor only ends the
  // progress line, so that an error message follows on a line of its own.
  void Finish();

 private:
  std::string label_;
  std::int64_t total_;
  bool quiet_;
  FILE* out_;
  bool terminal_;
  int lastShown_ = -1;
  bool finished_ = false;
};

}  // namespace HostCommon
