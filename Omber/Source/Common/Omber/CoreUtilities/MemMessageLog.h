#pragma once

// CMemMessageLog: keeps messages in memory, in the order logged, for a later
// report (counts by type, dumps).
//
// A level filter, -1 at first, decides which messages are kept and which kept
// ones the counts and dumps consider: those whose level, compared as
// unsigned, is at most the filter (so -1 admits every level, and a negative
// level passes only the filter -1).
//
// Thread safety: none; the owner serialises the calls. Logging allocates.

#include <Omber/Core/CharString.h>
#include <Omber/Core/MessageLog.h>

#include <cstdio>
#include <vector>

namespace Omber::CoreUtilities {

class CMemMessageLog : public Omber::Core::IMessageLog {
 public:
  struct CMessage {
    EMessageType type;
    Omber::Core::CCharString text;
    int level;
  };

  CMemMessageLog() = default;

  // Appends a record with a copy of the text when the level passes the filter.
  void LogMessage(EMessageType type, const char* text, int level) override;
  ~CMemMessageLog() override = default;

  // Removes every record, or every record of one type (the others keep their order).
  virtual void Empty();
  virtual void Empty(EMessageType type);
  // The number of records that the filter considers, of any type or of one.
  virtual int GetMessagesCount() const;
  virtual int GetMessagesCount(EMessageType type) const;

  void SetLevelFilter(int filter) { levelFilter_ = filter; }
  int GetLevelFilter() const { return levelFilter_; }

  // Prints every considered record, in order, as "<type name>: <text>\n".
  void Dump(FILE* out = stdout) const;
  // Prints the record the same way when the filter considers it.
  void DumpMessage(const CMessage& message, FILE* out = stdout) const;
  // Prints the last considered record (of any type, or of one); nothing when
  // there is none.
  void DumpLastMessage(FILE* out = stdout) const;
  void DumpLastMessage(EMessageType type, FILE* out = stdout) const;

  // The records kept, in the order logged (also those the filter now hides).
  const std::vector<CMessage>& GetMessages() const { return messages_; }

  // "Error", "Warning", "Info" for 0, 1, 2, else "Message".
  static const char* TypeToString(EMessageType type);

 private:
  bool IsConsidered(int level) const {
    return static_cast<unsigned>(level) <= static_cast<unsigned>(levelFilter_);
  }

  int levelFilter_ = -1;
  std::vector<CMessage> messages_;
};

}  // namespace Omber::CoreUtilities
