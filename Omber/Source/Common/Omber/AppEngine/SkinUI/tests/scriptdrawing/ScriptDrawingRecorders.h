#pragma once
// What a skin says while its scripts run in these tests: the message boxes its
// loading report shows, and the diagnostic log's messages after the load.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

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

using System::Testing::CDiagnosticRecorder;

}  // namespace Omber::AppEngine::Testing
