/*
 * Turns each message into one string and keeps them in arrival order until Clear, so a test can
 * look for an exact line or print the whole log when an expectation fails.
 */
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
    // A null text is kept as empty, and any nonzero level adds the same suffix: a warning "x" at
    // level 2 becomes "Warning|x|level".
    lines_.push_back(std::string(name) + "|" + (text ? text : "") + (level ? "|level" : ""));
  }

  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(const std::string& line) const {
    for (const std::string& l : lines_)
      if (l == line) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
  }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace Omber::AngelScriptEngine::Testing
