#pragma once
// A plug-in load presenter for tests: records the lists and errors it is
// asked to show, answers each choice with a scripted index, and is installed
// for its lifetime.

#include <Omber/Audio/PluginHost/PluginLoadChoice.h>

#include <string>
#include <vector>

namespace Omber::Audio::PluginHost::Testing {

class CRecordingLoadPresenter : public IPluginLoadPresenter {
 public:
  explicit CRecordingLoadPresenter(int answer = 0)
      : answer_(answer), previous_(SetPluginLoadPresenter(this)) {}
  ~CRecordingLoadPresenter() override { SetPluginLoadPresenter(previous_); }
  CRecordingLoadPresenter(const CRecordingLoadPresenter&) = delete;
  CRecordingLoadPresenter& operator=(const CRecordingLoadPresenter&) = delete;

  int ChoosePlugin(GUI::IWidget*, const char* title, const char* welcome,
                   const std::vector<std::string>& items) override {
    titles.emplace_back(title);
    welcomes.emplace_back(welcome);
    lists.push_back(items);
    return answer_;
  }
  void ShowError(GUI::IWidget*, const char* title, const char* text) override {
    errors.push_back(std::string(title) + ": " + text);
  }

  std::vector<std::string> titles;
  std::vector<std::string> welcomes;
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> errors;

 private:
  int answer_;
  IPluginLoadPresenter* previous_;
};

}  // namespace Omber::Audio::PluginHost::Testing
