#include <Omber/GUI/SystemColors.h>

#include <atomic>

namespace Omber::GUI::SystemColors {

namespace {

// Constant-initialised, so that a source installed by another file's static
// initialiser is never overwritten by this one's.
std::atomic<Source> source{nullptr};

}  // namespace

void SetSource(Source newSource) {
  source.store(newSource, std::memory_order_release);
}

Core::CColor GetSystemColor(OSUtils::ESystemColor color) {
  const Source current = source.load(std::memory_order_acquire);
  return current != nullptr ? current(color) : Core::CColor(0, 0, 0);
}

}  // namespace Omber::GUI::SystemColors
