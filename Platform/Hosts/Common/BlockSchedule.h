#pragma once
// Block sizes a stand-in host renders with: fixed ("512"), a list repeated in
// turn ("32,100,4096"), or pseudo-random sizes between two bounds
// ("random:32:4096" or "random:32:4096:SEED"), drawn from a generator of our
// own so that a schedule gives the same sizes on every machine and run.
//
// Threads: a plain value, used by one thread.

#include <cstdint>
#include <string>
#include <vector>

namespace HostCommon {

class CBlockSchedule {
 public:
  // A fixed schedule of 512 samples.
  CBlockSchedule() = default;
  explicit CBlockSchedule(int fixedSize) : sizes_{fixedSize} {}

  // False with `error` for a malformed text or a size below 1 (or above
  // `maxSize` when given).
  static bool Parse(const std::string& text, CBlockSchedule& schedule, std::string& error,
                    int maxSize = 1 << 20);

  // The next block size, at most `remaining` when that is positive.
  int Next(std::int64_t remaining = 0);
  // Back to the first size (and the seed's first draw).
  void Reset();
  // The largest size the schedule can give: the host's maximum block size.
  int GetMaxBlockSize() const;
  bool IsFixed() const { return !random_ && sizes_.size() == 1; }
  std::string Describe() const;

 private:
  std::vector<int> sizes_{512};
  size_t index_ = 0;
  bool random_ = false;
  int minimum_ = 0;
  int maximum_ = 0;
  std::uint64_t seed_ = 1;
  std::uint64_t state_ = 1;
};

}  // namespace HostCommon
