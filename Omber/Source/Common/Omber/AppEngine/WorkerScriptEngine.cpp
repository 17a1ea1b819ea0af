/*
 * Lets a script engine that must run on one thread, the loop's, be used from another.
 * CWorkerScriptEngineFactory builds the real engine on the loop and returns a CWorkerScriptEngine,
 * which forwards its calls there and waits for the answers; the commands of AddLocalScript are
 * wrapped in the same way. Real objects are created, used and deleted on the loop's thread while
 * it runs. Teardown may start at the command, the engine or the factory, so the three keep lists
 * and back pointers of each other and null what has been released. The factory's engine list is
 * guarded by its lock.
 */
#include <Omber/AppEngine/WorkerScriptEngine.h>

#include <algorithm>
#include <utility>

namespace Omber::AppEngine {

namespace {

// Adapts a callable to ICommand without copying it. It keeps a reference, so the callable has to
// outlive Execute; RunOnLoop ensures this by waiting before its own copy goes out of scope.
template <class F>
class CFunctionCommand : public virtual Core::ICommand {
 public:
  explicit CFunctionCommand(F& function) : function_(function) {}
  void Execute() override { function_(); }

 private:
  F& function_;
};

// Runs `function` on the loop's thread and waits for it: at once on that thread. False when the
// loop refused it (it does not run), in which case nothing ran.
template <class F>
bool RunOnLoop(System::IThreadInvoker& loop, F function) {
  // On the loop's own thread a queued command could not start before this call returned, so
  // waiting for it would block for good; the function is called directly instead.
  if (loop.IsCurrentThread()) {
    function();
    return true;
  }
  CFunctionCommand<F> command(function);
  // The command lives on this stack frame, so the loop must not delete it.
  return loop.InvokeAndWait(command, Core::kNotOwned);
}

// Teardown runs in any case: on the loop's thread while it runs, else here (nothing runs there any
// more).
template <class F>
void TearDownOnLoop(System::IThreadInvoker& loop, F function) {
  if (!RunOnLoop(loop, function)) function();
}

}  // namespace

// One command of AddLocalScript: the real command, run on the loop's thread.
class CWorkerLocalScript : public virtual Core::ICommand {
 public:
  CWorkerLocalScript(System::IThreadInvoker& loop, Core::ICommand* real) : loop_(loop), real_(real) {}
  CWorkerLocalScript(CWorkerLocalScript const&) = delete;
  CWorkerLocalScript& operator=(CWorkerLocalScript const&) = delete;
  ~CWorkerLocalScript() override;

  void Execute() override {
    if (real_ == nullptr) return;
    // The second test of real_ is made on the loop's thread, because the real command may have
    // been released there between the first test and this run.
    RunOnLoop(loop_, [this] {
      if (real_ != nullptr) real_->Execute();
    });
  }

  Core::ICommand* GetReal() const { return real_; }
  // Deletes the real command; called on the loop's thread (or with the loop stopped).
  void ReleaseReal() {
    delete real_;
    real_ = nullptr;
  }
  // A null engine tells the destructor that no list holds this command any more.
  void SetEngine(CWorkerScriptEngine* engine) { engine_ = engine; }

 private:
  System::IThreadInvoker& loop_;
  Core::ICommand* real_;
  CWorkerScriptEngine* engine_ = nullptr;
};

class CWorkerScriptEngine : public virtual IAppScriptEngine {
 public:
  CWorkerScriptEngine(CWorkerScriptEngineFactory const& factory, System::IThreadInvoker& loop,
                      IAppScriptEngine* real)
      : factory_(factory), loop_(loop), real_(real) {}
  CWorkerScriptEngine(CWorkerScriptEngine const&) = delete;
  CWorkerScriptEngine& operator=(CWorkerScriptEngine const&) = delete;
  // The real engine goes first, then the surviving commands lose their back pointer so that their
  // destructors do not call into a deleted engine. The commands themselves belong to their holder.
  // The factory and the loop are used here, so both must outlive the engine.
  ~CWorkerScriptEngine() override {
    if (real_ != nullptr) TearDownOnLoop(loop_, [this] { ReleaseReal(); });
    for (CWorkerLocalScript* command : commands_) command->SetEngine(nullptr);
    factory_.Forget(this);
  }

  // Disconnects and deletes the real engine and the real commands; on the loop's thread.
  void ReleaseReal() {
    // Disconnecting comes first and the real commands go while their engine still exists. Pointers
    // are nulled on the way, so a second call, such as the destructor's after the factory's
    // Release, finds nothing to do.
    if (real_ != nullptr) real_->Disconnect();
    for (CWorkerLocalScript* command : commands_) command->ReleaseReal();
    delete real_;
    real_ = nullptr;
  }

  void ForgetCommand(CWorkerLocalScript* command) {
    commands_.erase(std::remove(commands_.begin(), commands_.end(), command), commands_.end());
  }

  void Disconnect() override {
    // Disconnecting counts as teardown: it also takes place when the loop has stopped, unlike the
    // calls that go through Call.
    if (real_ != nullptr) TearDownOnLoop(loop_, [this] { real_->Disconnect(); });
  }

  bool SetObjectClassName(char const* objectId, char const* className) override {
    return Call([&] { return real_->SetObjectClassName(objectId, className); });
  }
  bool ConnectPreCompiledModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override {
    return Call([&] { return real_->ConnectPreCompiledModel(objects, log); });
  }
  bool ConnectModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override {
    return Call([&] { return real_->ConnectModel(objects, log); });
  }
  bool LoadScriptFile(char const* path, Core::IMessageLog* log) override {
    return Call([&] { return real_->LoadScriptFile(path, log); });
  }
  bool LoadScriptString(char const* sectionName, char const* code, Core::IMessageLog* log,
                        int lineOffset) override {
    return Call([&] { return real_->LoadScriptString(sectionName, code, log, lineOffset); });
  }
  bool LoadExtension(char const* name, Core::IMessageLog* log) override {
    return Call([&] { return real_->LoadExtension(name, log); });
  }
  bool CompileScripts(Core::IMessageLog* log) override {
    return Call([&] { return real_->CompileScripts(log); });
  }
  Core::ICommand* AddLocalScript(char const* code, char const* ownerId, char const* sectionName,
                                 int lineOffset) override {
    // Null results from a released real engine, a loop that refuses the call, or a real engine
    // that returns no command; a wrapper is created and listed after these three cases are ruled
    // out.
    Core::ICommand* real = nullptr;
    if (real_ == nullptr ||
        !RunOnLoop(loop_, [&] { real = real_->AddLocalScript(code, ownerId, sectionName, lineOffset); }) ||
        real == nullptr)
      return nullptr;
    auto* command = new CWorkerLocalScript(loop_, real);
    command->SetEngine(this);
    commands_.push_back(command);
    return command;
  }
  bool SetLocalScriptTimeBudget(Core::ICommand* command, std::chrono::nanoseconds budget) override {
    // The real engine knows its own command, not the wrapper, so the wrapper is looked up and
    // exchanged for the real one. A command of another engine is not in the list and gives false.
    auto const found = std::find(commands_.begin(), commands_.end(), command);
    if (found == commands_.end()) return false;
    Core::ICommand* const real = (*found)->GetReal();
    return real != nullptr && Call([&] { return real_->SetLocalScriptTimeBudget(real, budget); });
  }

 private:
  // The real engine's answer, computed on the loop's thread; false without real engine or loop.
  template <class F>
  bool Call(F function) {
    bool result = false;
    if (real_ == nullptr) return false;
    return RunOnLoop(loop_, [&] { result = real_ != nullptr && function(); }) && result;
  }

  CWorkerScriptEngineFactory const& factory_;
  System::IThreadInvoker& loop_;
  IAppScriptEngine* real_;
  std::vector<CWorkerLocalScript*> commands_;
};

// Leaving the engine's list first keeps a later ReleaseReal of the engine from reaching this
// command.
CWorkerLocalScript::~CWorkerLocalScript() {
  if (engine_ != nullptr) engine_->ForgetCommand(this);
  if (real_ != nullptr) TearDownOnLoop(loop_, [this] { ReleaseReal(); });
}

CWorkerScriptEngineFactory::~CWorkerScriptEngineFactory() {
  Release();
}

IAppScriptEngine* CWorkerScriptEngineFactory::BuildScriptEngine(CScriptEngineSettings const& settings) const {
  if (factory_ == nullptr) return nullptr;
  IAppScriptEngine* real = nullptr;
  if (!RunOnLoop(loop_, [&] { real = factory_->BuildScriptEngine(settings); }) || real == nullptr)
    return nullptr;
  auto* const engine = new CWorkerScriptEngine(*this, loop_, real);
  std::lock_guard<std::mutex> const guard(lock_);
  engines_.push_back(engine);
  return engine;
}

void CWorkerScriptEngineFactory::Release() {
  std::vector<CWorkerScriptEngine*> engines;
  {
    // The lock covers the copying alone. Held while waiting for the loop, it would block work
    // there that calls BuildScriptEngine or Forget, which take the same lock. The wrappers stay
    // listed until their destructors call Forget; until then they answer false or null.
    std::lock_guard<std::mutex> const guard(lock_);
    engines = engines_;
  }
  TearDownOnLoop(loop_, [&] {
    for (CWorkerScriptEngine* engine : engines) engine->ReleaseReal();
  });
}

void CWorkerScriptEngineFactory::Forget(CWorkerScriptEngine* engine) const {
  std::lock_guard<std::mutex> const guard(lock_);
  engines_.erase(std::remove(engines_.begin(), engines_.end(), engine), engines_.end());
}

}  // namespace Omber::AppEngine
