#pragma once
// The diagnostic log's messages, recorded while the recorder is installed:
// what the framework says after a load, a run or a refusal, for tests to read.
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Omber::System::Testing {

class CDiagnosticRecorder : public virtual Core::IMessageLog {
 public:
  CDiagnosticRecorder() : previous_(CoreUtilities::SetDiagnosticLog(this)) {}
  ~CDiagnosticRecorder() override { CoreUtilities::SetDiagnosticLog(previous_); }
  CDiagnosticRecorder(const CDiagnosticRecorder&) = delete;
  CDiagnosticRecorder& operator=(const CDiagnosticRecorder&) = delete;
  void LogMessage(EMessageType, char const* text, int) override { texts.emplace_back(text); }
  // How many messages hold `part`.
  int Count(std::string const& part) const {
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](std::string const& text) {
      return text.find(part) != std::string::npos;
    }));
  }
  std::vector<std::string> texts;

 private:
  Core::IMessageLog* previous_;
};

}  // namespace Omber::System::Testing
