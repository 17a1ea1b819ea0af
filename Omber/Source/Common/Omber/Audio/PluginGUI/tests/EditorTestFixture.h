#pragma once
// The fixture of the editor's tests: an instance of the gain test filter (parameter 1 is its
// gain, 0 to 2) driven as an Audio Unit glue drives it, with an editor opened in a frame window
// of AppKit's null backend, settings in a temporary folder, and readers of the skin model.
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace Omber::Audio::Plugin::Testing {

inline void ServeRunLoop() {
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

// Serves the run loop for a while, so that the 50 ms timers (proxies, preset refresh) tick.
inline void ServeFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
}

class CEditorTestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::appkit::null::ClearShownAlerts();
    pf::appkit::null::ClearShownPanels();
    pf::appkit::null::ClearPanelScript();
    ASSERT_TRUE(window_.Create(static_cast<objc_object*>(nullptr)));
  }
  void TearDown() override {
    host_.reset();
    window_.Destroy();
    ServeRunLoop();
  }

  std::string Skins() const { return settings_.GetFolder() + "/data/Skins"; }
  void WriteFactorySkin(std::string const& text) const { std::ofstream(Skins() + "/default.xml") << text; }
  // The gain filter's instance with an editor; `data` may set more (features, product).
  void StartInstance(CAudioPluginData data = {}) {
    data.filter = new CGainFilter(2, 0.0, false);
    editor_ = new CAudioPluginSkinGUI;
    data.editor = editor_;
    host_ = std::make_unique<CHostDriver>(data, "AU", &settings_);
    host_->Initialize(48000.0, 64, 2, 2);
  }
  bool OpenEditor() { return editor_->Open(window_.GetContentWidget()->GetOSRef()); }
  AppEngine::ISkinModel& Model() { return editor_->GetSkinWidget().GetSkinData().GetModel(); }
  template <class I>
  I* Find(char const* id) {
    Runtime::IDynamicObject* object = Model().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<I*>(object->CastTo(Runtime::TTypeInfo<I>::id)) : nullptr;
  }
  std::string String(char const* id) {
    auto* string = Find<DataModel::IConstCaptureString>(id);
    return string != nullptr ? string->GetValue() : "(none)";
  }
  double Param(char const* id) {
    auto* param = Find<DataModel::IConstCaptureParam>(id);
    return param != nullptr ? param->GetValue() : -1.0;
  }
  bool Run(char const* statement) {
    auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(Model().GetScriptEngine());
    return engine != nullptr && engine->GetWrapper().ExecuteScript(statement, nullptr);
  }

  CTestSettings settings_;
  GUI::CFrameWindow window_;
  CAudioPluginSkinGUI* editor_ = nullptr;
  std::unique_ptr<CHostDriver> host_;
};

}  // namespace Omber::Audio::Plugin::Testing
