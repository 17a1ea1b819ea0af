/*
 * Collects messages in a vector and reports on them through the level filter. The filter acts
 * twice, on arrival and again in each count or dump: lowering it hides kept records, and raising
 * it shows them again but cannot bring back messages refused on arrival. With filter 5, levels 1
 * and 4 are both kept; at filter 2 the count is 1 while GetMessages still holds 2.
 */
#include <Omber/CoreUtilities/MemMessageLog.h>

#include <algorithm>

namespace Omber::CoreUtilities {

void CMemMessageLog::LogMessage(EMessageType type, const char* text, int level) {
  if (!IsConsidered(level)) return;
  messages_.push_back(CMessage{type, Omber::Core::CCharString(text ? text : ""), level});
}

void CMemMessageLog::Empty() {
  messages_.clear();
}

void CMemMessageLog::Empty(EMessageType type) {
  // The filter is not consulted, so hidden records of this type go too.
  messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                 [type](const CMessage& message) { return message.type == type; }),
                  messages_.end());
}

int CMemMessageLog::GetMessagesCount() const {
  return int(std::count_if(messages_.begin(), messages_.end(),
                           [this](const CMessage& message) { return IsConsidered(message.level); }));
}

int CMemMessageLog::GetMessagesCount(EMessageType type) const {
  return int(std::count_if(messages_.begin(), messages_.end(), [this, type](const CMessage& message) {
    return message.type == type && IsConsidered(message.level);
  }));
}

void CMemMessageLog::Dump(FILE* out) const {
  for (const CMessage& message : messages_) DumpMessage(message, out);
}

void CMemMessageLog::DumpMessage(const CMessage& message, FILE* out) const {
  if (IsConsidered(message.level))
    fprintf(out, "%s: %s\n", TypeToString(message.type), message.text.GetChar());
}

void CMemMessageLog::DumpLastMessage(FILE* out) const {
  // Walks back from the newest record, passing over those the filter hides.
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (IsConsidered(it->level)) {
      DumpMessage(*it, out);
      return;
    }
  }
}

void CMemMessageLog::DumpLastMessage(EMessageType type, FILE* out) const {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (it->type == type && IsConsidered(it->level)) {
      DumpMessage(*it, out);
      return;
    }
  }
}

// CFileMessageLog returns these names too, and LogDiagnostic builds its line prefix from them.
const char* CMemMessageLog::TypeToString(EMessageType type) {
  switch (type) {
    case kError:
      return "Error";
    case kWarning:
      return "Warning";
    case kInfo:
      return "Info";
    default:
      return "Message";
  }
}

}  // namespace Omber::CoreUtilities
