#pragma once
// A skin model with a script engine from the default factory, run once with native registrations
// and once through the generic-call wrappers (the test parameter), and a small collection whose
// items publish their objects into the model as a skin collection does.

#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/Objects/CaptureParam.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngineAngelScript::Testing {

// A script stopped by its time budget returns once the budget is spent, never
// before; a test calls it a hang only past this limit, far above any budget,
// so that a busy machine never reaches it.
inline constexpr std::chrono::seconds kStoppedScriptHangLimit{30};

// A collection of items holding one parameter "level" each, published as "<id>[i].level".
class CLevelsCollection : public virtual DataModel::ICollection {
 public:
  // The exposure (may be null: everything) decides which ids the model publishes.
  CLevelsCollection(AppEngine::CSkinModel& model, std::string id,
                    AppEngine::ISkinModelExposure const* exposure = nullptr)
      : model_(model), id_(std::move(id)), exposure_(exposure) {}
  int GetCount() const override { return count_; }
  Core::TIArgEventProvider<int>& GetCountWillChangeEvent() override { return willChange_; }
  Core::IEventProvider& GetCountChangedEvent() override { return changed_; }
  DataModel::ICollectionItem* Item(int) override { return nullptr; }
  void SetCount(int count) override {
    willChange_.Notify(count);
    for (int i = count; i < count_; ++i) model_.GetObjects().DeleteObject(LevelId(i).c_str());
    for (int i = count_; i < count; ++i) {
      auto* level = new DataModel::Objects::CCaptureParam;
      level->GetWritableInfo().SetMax(1.0);
      model_.AddWrappedParam(LevelId(i).c_str(), *level, exposure_, Core::kOwned);
    }
    count_ = count;
    changed_.Notify();
  }
  std::string LevelId(int i) const { return id_ + "[" + std::to_string(i) + "].level"; }

 private:
  AppEngine::CSkinModel& model_;
  std::string id_;
  AppEngine::ISkinModelExposure const* exposure_;
  int count_ = 0;
  Core::TArgEventProvider<int> willChange_;
  Core::CEventProvider changed_;
};

class ScriptEngineTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetGenericCallsForced(GetParam()); }
  void TearDown() override {
    engine_.reset();
    SetGenericCallsForced(false);
  }

  // A parameter of range [min, max] holding `value`, published under `id`.
  DataModel::Objects::CCaptureParam& AddParam(char const* id, double min, double max, double value) {
    auto* param = new DataModel::Objects::CCaptureParam;
    param->GetWritableInfo().SetMin(min);
    param->GetWritableInfo().SetMax(max);
    param->SetValue(value);
    f.model.AddParam(id, *param, nullptr, Core::kOwned);
    return *param;
  }

  // A collection published under `id`; it lives as long as the test (after the engine).
  CLevelsCollection& AddCollection(char const* id, AppEngine::ISkinModelExposure const* exposure = nullptr) {
    collections_.push_back(std::make_unique<CLevelsCollection>(f.model, id, exposure));
    f.model.AddCollection(id, *collections_.back(), exposure, Core::kNotOwned);
    return *collections_.back();
  }

  // Builds the engine, shows it the model's objects and compiles `module`.
  bool Connect(char const* module = "", AppEngine::CScriptEngineSettings settings = {}) {
    engine_.reset(dynamic_cast<CASAppScriptEngine*>(factory_.BuildScriptEngine(settings)));
    if (!engine_) return false;
    // Registration errors of the generated classes reach the test's log.
    engine_->GetWrapper().SetDefaultLog(&f.log);
    if (*module != '\0') engine_->LoadScriptString("module", module, &f.log, 0);
    engine_->ConnectPreCompiledModel(f.model.GetObjects(), &f.log);
    engine_->ConnectModel(f.model.GetObjects(), &f.log);
    return engine_->CompileScripts(&f.log);
  }

  // Compiles and runs a local script; false when it did not compile.
  bool Run(std::string const& code, char const* ownerId = "") {
    std::unique_ptr<Core::ICommand> command(engine_->AddLocalScript(code.c_str(), ownerId, "test", 0));
    if (!engine_->CompileScripts(&f.log)) {
      if (::testing::Test::HasFailure() || getenv("DUMP")) f.log.Dump();
      return false;
    }
    command->Execute();
    return true;
  }

  // Every message of the log, "type|text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> lines;
    for (auto const& message : f.log.GetMessages())
      lines.push_back(std::string(CoreUtilities::CMemMessageLog::TypeToString(message.type)) + "|" +
                      message.text.GetChar());
    return lines;
  }
  bool LogContains(std::string const& text) const {
    for (std::string const& line : Messages())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  AppEngine::Testing::CModelFixture f;
  CASAppScriptEngineFactory factory_;
  std::vector<std::unique_ptr<CLevelsCollection>> collections_;
  std::unique_ptr<CASAppScriptEngine> engine_;
};

}  // namespace Omber::AppEngineAngelScript::Testing
