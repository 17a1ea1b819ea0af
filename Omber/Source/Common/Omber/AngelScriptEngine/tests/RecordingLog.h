#pragma once

// A message log that keeps every message as "type|text", for tests.

#include <Omber/Core/MessageLog.h>

#include <string>
#include <vector>

namespace Omber::AngelScriptEngine::Testing {

class CRecordingLog : public Core::IMessageLog {
 public:
  void LogMessage(EMessageType type, const char* text, int level) override {
    const char* name = type == kError     ? "Error"
                       : type == kWarning ? "Warning"
                       : type == kInfo    ? "Info"
                                          : "Message";
    m_lines.push_back(std::string(name) + "|" + (text ? text : "") + (level ? "|level" : ""));
  }

  const std::vector<std::string>& Lines() const { return m_lines; }
  bool Contains(const std::string& line) const {
    for (const std::string& l : m_lines)
      if (l == line) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& l : m_lines) all += l + "\n";
    return all;
  }
  void Clear() { m_lines.clear(); }

 private:
  std::vector<std::string> m_lines;
};

}  // namespace Omber::AngelScriptEngine::Testing
