#pragma once
// CScriptLogQueue: the scripted filter's script log as seen from the threads
// that run scripts. Any thread, the audio thread included, logs into it
// without a lock and without allocating: each message is copied into one of
// a fixed number of slots (texts longer than a slot are cut). Another thread
// drains the queue into the real log (a file log), in the order the messages
// were queued. A message that finds the queue full is dropped and counted;
// the next drain reports the count as one warning line.
//
// Also here: the log file a filter writes, named uniquely and created
// exclusively, so that a filter only ever empties and deletes its own file.
//
// Threads: LogMessage from any number of threads at once; Drain from one
// thread at a time. Real-time safety: LogMessage is lock-free and allocates
// nothing; Drain calls the target log, which may do file I/O.

#include <Omber/Core/CharString.h>
#include <Omber/Core/MessageLog.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace PluginsFilters::QuillonFilter {

class CScriptLogQueue : public Omber::Core::IMessageLog {
 public:
  static constexpr int kDefaultSlots = 256;
  static constexpr int kTextCapacity = 512;

  // `slots` is rounded up to a power of two (at least 2). Allocates.
  explicit CScriptLogQueue(int slots = kDefaultSlots);
  ~CScriptLogQueue() override;
  CScriptLogQueue(const CScriptLogQueue&) = delete;
  CScriptLogQueue& operator=(const CScriptLogQueue&) = delete;

  // Queues a copy of the text (at most kTextCapacity - 1 bytes of it).
  void LogMessage(EMessageType type, const char* text, int level) override;

  // Hands every queued message, oldest first, to `target`, preceded by
  // "Warning: N log messages were dropped" when some were; the number of
  // messages handed on (the warning not counted).
  int Drain(Omber::Core::IMessageLog& target);

  // Messages dropped since the last drain.
  std::uint32_t GetDroppedCount() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Slot {
    std::atomic<std::size_t> sequence{0};
    EMessageType type = kInfo;
    int level = 0;
    char text[kTextCapacity] = {};
  };

  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
  alignas(64) std::atomic<std::size_t> enqueue_{0};
  alignas(64) std::size_t dequeue_ = 0;
  std::atomic<std::uint32_t> dropped_{0};
};

// Creates a new, empty log file "dsplog-<n>.txt" in `folder` (which must
// exist), trying numbers from `first` on until a name is free: the file is
// created exclusively, so no other file is ever taken over, and as a file of
// the run's own (PFCreateRunFile), which a host that ends on a signal
// removes. True with the file's path in `path`; false when no file could be
// created.
bool CreateUniqueLogFile(const char* folder, unsigned long first, Omber::Core::CCharString& path);

}  // namespace PluginsFilters::QuillonFilter
