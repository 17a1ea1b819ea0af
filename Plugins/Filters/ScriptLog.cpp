/*
 * Moves log messages from the threads that log them to files written in the background. LogMessage
 * queues a message, sets its type's flag and copies the text to last_; CLogWriter wakes about
 * every 20 ms and calls Flush on each registered log, which drains the queue into file_. Draining
 * and changes to file_ happen under fileMutex_, so the queue has one consumer at a time. The
 * writer takes its own mutex_ before a log's fileMutex_.
 */
#include <Platform/InterruptFiles.h>
#include <Plugins/Filters/ScriptLog.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace PluginsFilters::QuillonFilter {
namespace {

// The thread that writes the queued messages of every script log to its
// file, a few times a second. Built on first use, stopped at process exit.
class CLogWriter {
 public:
  static CLogWriter& Get() {
    static CLogWriter writer;
    return writer;
  }

  void Add(CScriptLog* log) {
    std::lock_guard<std::mutex> guard(mutex_);
    logs_.push_back(log);
  }
  // After Remove returns the writer no longer touches the log.
  void Remove(CScriptLog* log) {
    // The writer holds this mutex for a whole pass of flushes, so Remove waits until the pass is
    // over.
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = logs_.begin(); it != logs_.end(); ++it)
      if (*it == log) {
        logs_.erase(it);
        break;
      }
  }

 private:
  CLogWriter() : thread_([this] { Run(); }) {}
  ~CLogWriter() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      // The wait releases the mutex, which is when Add and Remove get their turn. After a stop,
      // one more pass runs before the loop ends.
      wake_.wait_for(lock, std::chrono::milliseconds(20));
      for (CScriptLog* log : logs_) log->Flush();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<CScriptLog*> logs_;
  bool stop_ = false;
  // Declared last so that the mutex, the list and the stop flag exist before Run starts to use
  // them.
  std::thread thread_;
};

// Drops every message handed to it.
class CDiscardLog : public Omber::Core::IMessageLog {
 public:
  void LogMessage(EMessageType, const char*, int) override {}
};

}  // namespace

CScriptLog::CScriptLog() {
  CLogWriter::Get().Add(this);
}

CScriptLog::~CScriptLog() {
  // Must come before fileMutex_ is taken: the writer holds its mutex while it waits for fileMutex_
  // in Flush, so the opposite order could deadlock.
  CLogWriter::Get().Remove(this);
  std::lock_guard<std::mutex> guard(fileMutex_);
  DrainLocked();
  file_.SetFileName(nullptr);
}

void CScriptLog::LogMessage(EMessageType type, const char* text, int level) {
  // If the queue is full the message never reaches the file, yet its flag and the last message are
  // still set below.
  queue_.LogMessage(type, text, level);
  switch (type) {
    case kError:
      hasError_.store(true, std::memory_order_relaxed);
      break;
    case kWarning:
      hasWarning_.store(true, std::memory_order_relaxed);
      break;
    case kInfo:
      hasInfo_.store(true, std::memory_order_relaxed);
      break;
    default:
      break;
  }
  SetLast(text);
}

void CScriptLog::SetLast(const char* text) {
  // Writers take turns on the last message: an even sequence is free.
  std::uint32_t sequence = lastSequence_.load(std::memory_order_relaxed);
  for (;;) {
    // Starting from 4, a writer makes the number 5, copies its text and ends at 6. A second writer
    // that sees 5 loops until the number is even again.
    if ((sequence & 1u) == 0 &&
        lastSequence_.compare_exchange_weak(sequence, sequence + 1, std::memory_order_acquire))
      break;
    sequence = lastSequence_.load(std::memory_order_relaxed);
  }
  // Release stores: a reader that loads one of these characters (acquire)
  // then sees the odd sequence number stored before it and retries.
  const char* source = text ? text : "";
  int i = 0;
  for (; i < kTextCapacity - 1 && source[i] != 0; ++i) last_[i].store(source[i], std::memory_order_release);
  last_[i].store(0, std::memory_order_release);
  lastSequence_.store(sequence + 2, std::memory_order_release);
}

bool CScriptLog::HasMessages(EMessageType type) const {
  switch (type) {
    case kError:
      return hasError_.load(std::memory_order_relaxed);
    case kWarning:
      return hasWarning_.load(std::memory_order_relaxed);
    case kInfo:
      return hasInfo_.load(std::memory_order_relaxed);
    default:
      return false;
  }
}

bool CScriptLog::ReadLastMessage(char (&text)[kTextCapacity]) const {
  // Gives up after four tries instead of waiting for a writer. An equal, even number before and
  // after the copy shows that no writer changed the text meanwhile; after a false result, `text`
  // may hold a mixture.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::uint32_t before = lastSequence_.load(std::memory_order_acquire);
    if ((before & 1u) != 0) continue;
    int i = 0;
    for (; i < kTextCapacity - 1; ++i) {
      text[i] = last_[i].load(std::memory_order_acquire);
      if (text[i] == 0) break;
    }
    text[i] = 0;
    if (lastSequence_.load(std::memory_order_relaxed) == before) return true;
  }
  return false;
}

void CScriptLog::Clear() {
  std::lock_guard<std::mutex> guard(fileMutex_);
  CDiscardLog discard;
  queue_.Drain(discard);
  file_.Clear();
  hasError_.store(false, std::memory_order_relaxed);
  hasWarning_.store(false, std::memory_order_relaxed);
  hasInfo_.store(false, std::memory_order_relaxed);
  SetLast("");
}

void CScriptLog::Flush() {
  std::lock_guard<std::mutex> guard(fileMutex_);
  DrainLocked();
}

void CScriptLog::SetFile(const char* path) {
  std::lock_guard<std::mutex> guard(fileMutex_);
  // Drained before the name changes, so that messages already queued go to the previous file.
  DrainLocked();
  file_.SetFileName(path);
}

void CScriptLog::DeleteFile() {
  std::lock_guard<std::mutex> guard(fileMutex_);
  CDiscardLog discard;
  queue_.Drain(discard);
  // Copied first because the name is gone from file_ after SetFileName(nullptr), which has to
  // close the file before it is removed.
  const Omber::Core::CCharString path(file_.GetFilename() ? file_.GetFilename() : "");
  file_.SetFileName(nullptr);
  if (!path.IsEmpty()) PFRemoveRunFile(path.GetChar());
}

void CScriptLog::DrainLocked() {
  if (queue_.Drain(file_) > 0) file_.Flush();
}

}  // namespace PluginsFilters::QuillonFilter
