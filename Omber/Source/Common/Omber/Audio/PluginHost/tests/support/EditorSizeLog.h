#pragma once
// Records a hosted editor's size at each of its size notifications.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Core/Command.h>

#include <utility>
#include <vector>

namespace Omber::Audio::PluginHost::Testing {

class CEditorSizeLog : public Core::ICommand {
 public:
  explicit CEditorSizeLog(Plugin::IPluginEditor& editor) : editor_(&editor) {
    editor.GetSizeChangedEvent().AddListener(*this);
  }
  ~CEditorSizeLog() override { Stop(); }
  // Stops listening; the editor stays.
  void Stop() {
    if (editor_) editor_->GetSizeChangedEvent().RemoveListener(*this);
    editor_ = nullptr;
  }
  // The editor went (with its event): nothing to leave.
  void Forget() { editor_ = nullptr; }
  void Execute() override {
    sizes.push_back({editor_->GetSize().GetWidth(), editor_->GetSize().GetHeight()});
  }
  std::vector<std::pair<int, int>> sizes;

 private:
  Plugin::IPluginEditor* editor_;
};

}  // namespace Omber::Audio::PluginHost::Testing
