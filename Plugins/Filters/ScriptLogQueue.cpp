#include <Plugins/Filters/ScriptLogQueue.h>

#include <Platform/InterruptFiles.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace PluginsFilters::QuillonFilter {

// A bounded queue of slots, each with a sequence number that says whose turn
// it is: a producer claims the slot at the enqueue position when its
// sequence equals that position, fills it and publishes position + 1; the
// consumer takes it when the sequence is position + 1 and hands it back
// for the next round with position + slot count.

CScriptLogQueue::CScriptLogQueue(int slots) {
  std::size_t count = 2;
  while (count < static_cast<std::size_t>(slots > 0 ? slots : 0)) count <<= 1;
  slots_ = std::make_unique<Slot[]>(count);
  mask_ = count - 1;
  for (std::size_t i = 0; i < count; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
}

CScriptLogQueue::~CScriptLogQueue() = default;

void CScriptLogQueue::LogMessage(EMessageType type, const char* text, int level) {
  std::size_t position = enqueue_.load(std::memory_order_relaxed);
  Slot* slot = nullptr;
  for (;;) {
    slot = &slots_[position & mask_];
    const std::size_t sequence = slot->sequence.load(std::memory_order_acquire);
    const std::intptr_t difference =
        static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position);
    if (difference == 0) {
      if (enqueue_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
    } else if (difference < 0) {
      // Full: the consumer has not taken this slot's previous message yet.
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return;
    } else {
      position = enqueue_.load(std::memory_order_relaxed);
    }
  }
  slot->type = type;
  slot->level = level;
  const char* source = text ? text : "";
  std::size_t length = std::strlen(source);
  if (length > kTextCapacity - 1) length = kTextCapacity - 1;
  std::memcpy(slot->text, source, length);
  slot->text[length] = 0;
  slot->sequence.store(position + 1, std::memory_order_release);
}

int CScriptLogQueue::Drain(Omber::Core::IMessageLog& target) {
  const std::uint32_t dropped = dropped_.exchange(0, std::memory_order_relaxed);
  if (dropped > 0) {
    char warning[80];
    std::snprintf(warning, sizeof(warning), "Warning: %u log messages were dropped", dropped);
    target.LogMessage(kWarning, warning, 0);
  }
  int handed = 0;
  for (;;) {
    Slot& slot = slots_[dequeue_ & mask_];
    if (slot.sequence.load(std::memory_order_acquire) != dequeue_ + 1) break;
    target.LogMessage(slot.type, slot.text, slot.level);
    slot.sequence.store(dequeue_ + mask_ + 1, std::memory_order_release);
    ++dequeue_;
    ++handed;
  }
  return handed;
}

bool CreateUniqueLogFile(const char* folder, unsigned long first, Omber::Core::CCharString& path) {
  if (!folder || !*folder) return false;
  std::string base = folder;
  if (base.back() != '/') base += '/';
  for (unsigned long n = first, tries = 0; tries < 1000; ++n, ++tries) {
    const std::string candidate = base + "dsplog-" + std::to_string(n) + ".txt";
    // A file of the run's own: a host that ends on a signal removes it, as the filter does.
    if (PFCreateRunFile(candidate.c_str())) {
      path = candidate.c_str();
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace PluginsFilters::QuillonFilter
