#pragma once
// CScriptLog: the script log of one scripted filter, safe to log into from
// the audio thread. Every message goes into a lock-free queue
// (CScriptLogQueue); a process-wide writer thread drains the queues of all
// logs into their files every few milliseconds, so no thread that runs a
// script ever writes a file. The last message and whether an error or a
// warning was logged are kept beside the queue and can be read at once from
// any thread.
//
// Threads: LogMessage and the readers from any thread. Clear, SetFile,
// Flush and DeleteFile from threads that may block (the script thread for a
// load, the owner for the rest). Real-time safety: LogMessage, HasMessages
// and ReadLastMessage are lock-free and allocate nothing.

#include <Omber/Core/CharString.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/FileMessageLog.h>
#include <Plugins/Filters/ScriptLogQueue.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace PluginsFilters::QuillonFilter {

class CScriptLog : public Omber::Core::IMessageLog {
 public:
  static constexpr int kTextCapacity = CScriptLogQueue::kTextCapacity;

  // Registers with the writer thread; no file until SetFile.
  CScriptLog();
  // Unregisters, writes what is queued and closes the file.
  ~CScriptLog() override;
  CScriptLog(const CScriptLog&) = delete;
  CScriptLog& operator=(const CScriptLog&) = delete;

  void LogMessage(EMessageType type, const char* text, int level) override;

  // Whether a message of that type was logged since the last Clear.
  bool HasMessages(EMessageType type) const;
  // Copies the last message (cut to the capacity) into `text`; false when a
  // writer was busy with it (try again later).
  bool ReadLastMessage(char (&text)[kTextCapacity]) const;

  // Forgets every message: the queue is emptied, the file emptied, the flags
  // and the last message cleared.
  void Clear();
  // Writes the queued messages to the file now.
  void Flush();
  // Writes what is queued, then uses that file (null: none).
  void SetFile(const char* path);
  // Closes the file and deletes it.
  void DeleteFile();

 private:
  void SetLast(const char* text);
  void DrainLocked();

  CScriptLogQueue queue_;
  std::mutex fileMutex_;
  Omber::CoreUtilities::CFileMessageLog file_{nullptr};
  std::atomic<bool> hasError_{false};
  std::atomic<bool> hasWarning_{false};
  std::atomic<bool> hasInfo_{false};
  // The last message under a sequence lock: odd while a writer copies it.
  std::atomic<std::uint32_t> lastSequence_{0};
  std::atomic<char> last_[kTextCapacity] = {};
};

}  // namespace PluginsFilters::QuillonFilter
