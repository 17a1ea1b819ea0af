#pragma once

// CFileMessageLog: writes each message as one line of a text file.
//
// The file is opened for writing (created, or emptied when it exists) at
// construction or by SetFileName and stays open until destruction or the
// next SetFileName; Clear empties it again. Lines hold the text only (no
// type, no time stamp; the level is ignored) and reach the disk when the C
// library's buffer fills, on Flush and on closing. Without a file (no name,
// or one that cannot be opened) the log only remembers the last message and
// which types were logged.
//
// Thread safety: none; the owner serialises the calls. Every operation may
// do file I/O: never call one from the audio thread.

#include <Omber/Core/CharString.h>
#include <Omber/Core/MessageLog.h>

#include <cstdio>

namespace Omber::CoreUtilities {

class CFileMessageLog : public Omber::Core::IMessageLog {
 public:
  // Opens `fileName` when it is not null.
  explicit CFileMessageLog(const char* fileName);
  CFileMessageLog(const CFileMessageLog&) = delete;
  CFileMessageLog& operator=(const CFileMessageLog&) = delete;

  // Writes the text and a line feed when a file is open, keeps the text as
  // the last message and notes its type (0, 1 or 2).
  void LogMessage(EMessageType type, const char* text, int level) override;
  // Closes the file.
  ~CFileMessageLog() override;

  void Flush();
  // Closes the open file; for a non-null name stores it and opens that file
  // anew. A null name leaves the log without file.
  void SetFileName(const char* fileName);
  // When something was logged since the file was opened, empties the file
  // and the last message; in every case clears the three type flags.
  void Clear();

  const char* GetFilename() const { return fileName_; }
  const char* GetLastMessage() const { return lastMessage_; }
  // Whether a message of type 0, 1 or 2 was logged (since the last Clear);
  // false for other types.
  bool HasMessages(EMessageType type) const;
  bool HasFile() const { return file_ != nullptr; }

  static const char* TypeToString(EMessageType type);

 private:
  void Open();
  void Close();

  Omber::Core::CCharString lastMessage_;
  Omber::Core::CCharString fileName_;
  bool written_ = false;
  FILE* file_ = nullptr;
  bool hasErrors_ = false;
  bool hasWarnings_ = false;
  bool hasInfos_ = false;
};

}  // namespace Omber::CoreUtilities
