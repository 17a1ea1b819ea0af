#pragma once
// What a skin says in the skin UI's tests: the message boxes its loading
// report shows, and the diagnostic log's messages after the load.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Omber::AppEngine::Testing {

// The message boxes the loading report shows, while it is installed.
class CBoxRecorder : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CBoxRecorder() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CBoxRecorder() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override {
    texts.emplace_back(text);
  }
  std::vector<std::string> texts;
};

// The diagnostic log's messages, while it is installed.
class CDiagnosticRecorder : public virtual Core::IMessageLog {
 public:
  CDiagnosticRecorder() : previous_(CoreUtilities::SetDiagnosticLog(this)) {}
  ~CDiagnosticRecorder() override { CoreUtilities::SetDiagnosticLog(previous_); }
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

}  // namespace Omber::AppEngine::Testing
