/*
 * Turns counts of finished units into a percentage and prints it only when it enters a new step.
 * The last percentage shown also tells Finish and the destructor whether a terminal line is still
 * open and needs its newline.
 */
#include <Platform/Hosts/Common/Progress.h>

#include <unistd.h>

namespace HostCommon {

CProgress::CProgress(std::string label, std::int64_t total, bool quiet, FILE* out)
    : label_(std::move(label)),
      total_(total),
      quiet_(quiet),
      out_(out),
      terminal_(isatty(fileno(out)) != 0) {}

CProgress::~CProgress() {
  // Work abandoned before Finish (an error) only ends the progress line.
  if (!finished_ && !quiet_ && terminal_ && lastShown_ >= 0) std::fputc('\n', out_);
}

void CProgress::Update(std::int64_t done) {
  if (quiet_ || finished_ || total_ <= 0) return;
  const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
  const int step = terminal_ ? 1 : 10;
  // -1 / 10 is 0 in integer division, so without the second test a first report below 10% would
  // pass for one already shown.
  if (percent / step == lastShown_ / step && lastShown_ >= 0) return;
  lastShown_ = percent;
  if (terminal_)
    std::fprintf(out_, "\r%s: %3d%%", label_.c_str(), percent);
  else
    std::fprintf(out_, "%s: %d%%\n", label_.c_str(), percent);
  std::fflush(out_);
}

void CProgress::Finish() {
  if (finished_) return;
  finished_ = true;
  if (quiet_) return;
  if (terminal_ && lastShown_ >= 0) std::fputc('\n', out_);
  std::fprintf(out_, "%s: done\n", label_.c_str());
  std::fflush(out_);
}

}  // namespace HostCommon
