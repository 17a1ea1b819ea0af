#pragma once
// What the stock action tests share: a skin model on manual timers seen as actions see it, a
// temporary folder, building an action from attributes, and the null backend's scripts and
// records emptied around each test.
#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace Omber::AppEngine::GUIActions::Testing {

// A skin model seen as actions see it.
class CModelConnect : public IAppModelConnect {
 public:
  explicit CModelConnect(CSkinModel& model) : model_(model) {}
  Runtime::IDynamicObject* FindObject(char const* id) const override {
    return model_.GetObjects().FindObject(id);
  }
  System::IThreadInvoker& GetThreadInvoker() const override { return model_.GetThreadInvoker(); }
  System::ITimerProvider& GetTimerProvider() const override { return model_.GetTimerProvider(); }

 private:
  CSkinModel& model_;
};

using Attributes = std::initializer_list<std::pair<char const*, std::string>>;

class CActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace null = pf::appkit::null;
    null::ClearAlertScript();
    null::ClearShownAlerts();
    null::ClearPanelScript();
    null::ClearShownPanels();
    null::ClearMenuScript();
    null::ClearShownMenus();
  }
  void TearDown() override {
    pf::appkit::null::ClearAlertScript();
    pf::appkit::null::ClearPanelScript();
    f_.model.Destroy();
  }

  // A new action of the factory's type, built from the attributes, its log set, connected.
  template <class Factory>
  std::unique_ptr<ICustomAction> Build(Attributes attributes, bool* connected = nullptr) {
    Containers::CNamedAttributes named;
    for (auto const& [name, value] : attributes) named.SetAttribute(name, value.c_str());
    std::unique_ptr<ICustomAction> action(Factory().BuildCustomAction(named));
    action->SetMessageLog(&log_);
    bool const result = action->Connect(connect_);
    if (connected != nullptr) *connected = result;
    return action;
  }

  // A parameter of the model (-10 to 10 unless given).
  DataModel::Objects::CCaptureParam& Param(char const* id, double value = 0.0, double maximum = 10.0,
                                           double minimum = -10.0) {
    auto* param = new DataModel::Objects::CCaptureParam;
    param->GetWritableInfo().SetMax(maximum);
    param->GetWritableInfo().SetMin(minimum);
    param->SetValue(value);
    f_.model.AddParam(id, *param, nullptr, Core::kOwned);
    return *param;
  }
  DataModel::Objects::CCaptureString& String(char const* id, char const* value = "") {
    auto* string = new DataModel::Objects::CCaptureString(value);
    f_.model.AddString(id, *string, nullptr, Core::kOwned);
    return *string;
  }
  // The model's "alive" parameter, at 1.
  DataModel::Objects::CCaptureParam& Alive() { return Param("alive", 1.0, 1.0, 0.0); }

  static std::string Read(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The text of every Error logged, one per line.
  std::string Errors() const {
    std::string text;
    for (auto const& message : log_.GetMessages())
      if (message.type == Core::IMessageLog::kError) text += std::string(message.text) + "\n";
    return text;
  }

  AppEngine::Testing::CModelFixture f_;
  CModelConnect connect_{f_.model};
  CoreUtilities::CMemMessageLog log_;
  System::Testing::CTempFolder folder_;
};

}  // namespace Omber::AppEngine::GUIActions::Testing
