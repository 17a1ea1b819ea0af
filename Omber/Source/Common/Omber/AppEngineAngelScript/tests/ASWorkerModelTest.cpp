// Scripts of a worker model: they run on an engine of the worker's own, on the worker's thread,
// and what they write reaches the enclosing skin through the thread proxies.
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Core/MemoryAccount.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace std::chrono_literals;

// The default factory, noting the thread each engine is built on.
class CThreadNotingFactory : public virtual AppEngine::IAppScriptEngineFactory {
 public:
  AppEngine::IAppScriptEngine* BuildScriptEngine(
      AppEngine::CScriptEngineSettings const& settings) const override {
    builtOn = std::this_thread::get_id();
    trusted = settings.systemAccess;
    return factory_.BuildScriptEngine(settings);
  }
  mutable std::thread::id builtOn;
  mutable bool trusted = false;

 private:
  CASAppScriptEngineFactory factory_;
};

constexpr char const* kWorker =
    "<MODEL id=\"w\">\n"
    "<PARAM id=\"level\" max=\"100\" exposed=\"true\"/>\n"
    "<SCRIPT script=\"double loaded = Load(); double Load() { level = 2; return 1; }\"/>\n"
    "<ACTION type=\"Script\" id=\"bump\" exposed=\"true\" script=\"level += 1;\"/>\n"
    "<ACTION type=\"Script\" id=\"fail\" exposed=\"true\" script=\"int z = 0; level = 1 / z;\"/>\n"
    "<ACTION type=\"Script\" id=\"spin\" exposed=\"true\" script=\"while (true) { level += 0; }\"/>\n"
    "</MODEL>\n";

struct CFixture {
  System::Testing::CTempFolder folder;
  CThreadNotingFactory engines;
  AppEngine::Testing::CModelFixture f;
  AppEngine::CSkinParser parser{f.log};
  AppEngine::CSkinModelFactory factory{f.log, parser, f.model, nullptr};
  CFixture() { factory.SetScriptEngineFactory(&engines); }
  ~CFixture() { Unload(); }
  // Requests that the worker posted to the skin's thread before it stopped still run (they find
  // their proxies gone), as a message loop would run them.
  void Unload() {
    f.model.Disconnect();
    f.model.Destroy();
    f.invoker.RunAll();
  }
  bool Build(char const* worker = kWorker) {
    std::ofstream(folder / "worker.xml") << worker;
    std::ofstream(folder / "skin.xml") << "<MODEL><WORKER_MODEL id=\"dsp\" src=\"worker.xml\"/></MODEL>";
    return factory.BuildFromFile((folder / "skin.xml").c_str(), false);
  }
  AppEngine::ISkinModel* Worker() {
    return AppEngine::AppEngineUtils::CastFoundObject<AppEngine::ISkinModel>(
        f.model.GetObjects().FindObject("dsp"), "dsp", nullptr, "model");
  }
  std::string Errors() const {
    std::string all;
    for (auto const& message : f.log.GetMessages())
      if (message.type == Core::IMessageLog::kError) all += std::string(message.text.GetChar()) + "\n";
    return all;
  }
};

template <class F>
bool PumpUntil(AppEngine::Testing::CModelFixture& f, F done) {
  auto const end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    f.invoker.RunAll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(WorkerModelScripts, RunOnTheWorkersThreadAndReachTheSkinThroughItsProxies) {
  CFixture x;
  x.parser.SetTrustedSkin(true);
  ASSERT_TRUE(x.Build()) << x.Errors();
  EXPECT_NE(x.engines.builtOn, std::this_thread::get_id());
  EXPECT_NE(x.engines.builtOn, std::thread::id());
  EXPECT_TRUE(x.engines.trusted);
  // Set by the script at load.
  auto* const level = x.f.Find<DataModel::ICaptureParam>("dsp.level");
  ASSERT_NE(level, nullptr) << x.Errors();
  EXPECT_EQ(level->GetValue(), 2.0);

  AppEngine::ISkinModel* const worker = x.Worker();
  ASSERT_NE(worker, nullptr);
  auto* const inner = static_cast<DataModel::ICaptureParam*>(
      worker->GetObjects().FindObject("level")->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
  ASSERT_NE(inner, nullptr);
  std::atomic<int> onWorker{0};
  std::atomic<int> elsewhere{0};
  Core::Testing::CFunctionCommand where(
      [&] { ++(worker->GetThreadInvoker().IsCurrentThread() ? onWorker : elsewhere); });
  inner->GetValueChangedEvent().AddListener(where);

  auto* const bump = x.f.Find<DataModel::Objects::IConstAction>("dsp.bump");
  ASSERT_NE(bump, nullptr);
  bump->Execute();
  EXPECT_TRUE(PumpUntil(x.f, [&] { return level->GetValue() == 3.0; })) << level->GetValue();
  EXPECT_EQ(onWorker.load(), 1);
  EXPECT_EQ(elsewhere.load(), 0);
  inner->GetValueChangedEvent().RemoveListener(where);
  EXPECT_EQ(x.Errors(), "");

  // What a script reports on the worker's thread reaches the skin's log on the skin's thread.
  auto* const fail = x.f.Find<DataModel::Objects::IConstAction>("dsp.fail");
  ASSERT_NE(fail, nullptr);
  fail->Execute();
  EXPECT_TRUE(PumpUntil(x.f, [&] { return x.Errors().find("Divide by zero") != std::string::npos; }))
      << x.Errors();
}

// The worker's thread is not the GUI's: its scripts cannot reach the keyboard, mouse or cursor.
TEST(WorkerModelScripts, GetNoGUIExtension) {
  CFixture x;
  x.Build("<MODEL id=\"w\"><SCRIPT script=\"bool Alt() { return Om::Keyboard::IsAltKeyDown(); }\"/></MODEL>");
  EXPECT_NE(x.Errors().find("IsAltKeyDown"), std::string::npos) << x.Errors();
}

TEST(WorkerModelScripts, UnloadingWaitsForARunningScriptThatTheBudgetEnds) {
  CFixture x;
  x.parser.SetScriptTimeBudget(100ms);
  ASSERT_TRUE(x.Build()) << x.Errors();
  AppEngine::ISkinModel* const worker = x.Worker();
  ASSERT_NE(worker, nullptr);
  auto* const spin =
      static_cast<DataModel::Objects::IConstAction*>(worker->GetObjects().FindObject("spin")->CastTo(
          Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id));
  ASSERT_NE(spin, nullptr);
  std::atomic<bool> started{false};
  Core::Testing::CFunctionCommand run([&] {
    started = true;
    spin->Execute();
  });
  worker->GetThreadInvoker().InvokeLater(run, Core::kNotOwned);
  while (!started) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(10ms);
  x.Unload();
  // The watchdog ended the run on the worker's thread; its report reached the skin's log.
  EXPECT_NE(x.Errors().find("ran longer than its time budget of 100 ms"), std::string::npos) << x.Errors();
}

// A worker model built for a skin's load charges its scripts' heap to the
// skin's memory account, as the skin's own scripts do: one ceiling for both.
TEST(WorkerModelScripts, ChargeTheirHeapToTheSkinsMemory) {
  CFixture x;
  auto const skin = std::make_shared<Core::CMemoryAccount>(8LL << 20);
  auto const load = std::make_shared<Core::CWorkBudget>(std::chrono::seconds(60), skin, "the test's load");
  Core::CWorkBudget::CScope const scope(load.get());
  x.Build("<MODEL id=\"w\"><SCRIPT script=\"array&lt;int&gt; big(4000000);\"/></MODEL>");
  EXPECT_NE(x.Errors().find("(within a shared limit of 8 MiB)"), std::string::npos) << x.Errors();
}

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
