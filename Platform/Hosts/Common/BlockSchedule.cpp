/*
 * Turns a schedule text into a sequence of block sizes, either a list used in turn or seeded
 * pseudo-random sizes within a range. Parse checks the text and fills a schedule that is ready to
 * use; each Next call then yields one size and moves the sequence on. Reset returns to the start,
 * so the same text gives the same sequence again.
 */
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/BlockSchedule.h>

#include <algorithm>
#include <sstream>

namespace HostCommon {

namespace {

// getline reports no empty part after a final separator, so "64," would pass as "64"; the extra
// part lets the caller check it. Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

}  // namespace

bool CBlockSchedule::Parse(const std::string& text, CBlockSchedule& schedule, std::string& error,
                           int maxSize) {
  const auto check = [&](const std::string& part, int& size) {
    if (!ParseInt(part, size) || size < 1 || size > maxSize) {
      error = "block size '" + part + "' in '" + text + "' is not a whole number from 1 to " +
              std::to_string(maxSize);
      return false;
    }
    return true;
  };
  // Filled apart from `schedule`, which therefore keeps its old value when parsing fails.
  CBlockSchedule parsed;
  if (text.rfind("random:", 0) == 0) {
    const std::vector<std::string> parts = Split(text.substr(7), ':');
    if (parts.size() < 2 || parts.size() > 3) {
      error = "block schedule '" + text + "': expected random:MIN:MAX or random:MIN:MAX:SEED";
      return false;
    }
    if (!check(parts[0], parsed.minimum_) || !check(parts[1], parsed.maximum_)) return false;
    if (parsed.minimum_ > parsed.maximum_) {
      error = "block schedule '" + text + "': the minimum is above the maximum";
      return false;
    }
    // Used when no seed is given: "random:16:512" equals "random:16:512:1".
    std::int64_t seed = 1;
    if (parts.size() == 3 && (!ParseInt(parts[2], seed) || seed < 0)) {
      error = "block schedule '" + text + "': the seed is not a whole number";
      return false;
    }
    parsed.random_ = true;
    parsed.seed_ = static_cast<std::uint64_t>(seed);
  } else {
    parsed.sizes_.clear();
    for (const std::string& part : Split(text, ',')) {
      int size = 0;
      if (!check(part, size)) return false;
      parsed.sizes_.push_back(size);
    }
    if (parsed.sizes_.empty()) {
      error = "empty block schedule";
      return false;
    }
  }
  parsed.Reset();
  schedule = parsed;
  return true;
}

int CBlockSchedule::Next(std::int64_t remaining) {
  int size = 0;
  if (random_) {
    // A 64-bit linear congruential generator (Knuth's MMIX constants); the
    // high bits are the well-mixed ones.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // With 16 to 512 the span is 497, so the remainder 0 to 496 gives both ends a chance.
    const std::uint64_t span = static_cast<std::uint64_t>(maximum_ - minimum_) + 1;
    size = minimum_ + static_cast<int>((state_ >> 33) % span);
  } else {
    size = sizes_[index_];
    index_ = (index_ + 1) % sizes_.size();
  }
  // Cuts the last block: 512 with 100 left gives 100. Zero or a negative `remaining` sets no
  // limit. The sequence has already moved on by a full step either way.
  if (remaining > 0 && size > remaining) size = static_cast<int>(remaining);
  return size;
}

void CBlockSchedule::Reset() {
  index_ = 0;
  state_ = seed_;
}

// For random sizes this is the upper bound, which may never be drawn.
int CBlockSchedule::GetMaxBlockSize() const {
  if (random_) return maximum_;
  return *std::max_element(sizes_.begin(), sizes_.end());
}

std::string CBlockSchedule::Describe() const {
  if (random_)
    return "random sizes from " + std::to_string(minimum_) + " to " + std::to_string(maximum_) + " (seed " +
           std::to_string(seed_) + ")";
  if (sizes_.size() == 1) return "blocks of " + std::to_string(sizes_[0]);
  std::string text = "blocks of ";
  for (size_t i = 0; i < sizes_.size(); ++i) text += (i ? "," : "") + std::to_string(sizes_[i]);
  return text + " in turn";
}

}  // namespace HostCommon
