#include <Omber/AppEngine/SkinModel/WorkerScriptEngine.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/ThreadHandOff.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Omber::AppEngine {

namespace {

template <class F>
class CFunctionCommand : public virtual Core::ICommand {
 public:
  explicit CFunctionCommand(F& function) : function_(function) {}
  void Execute() override { function_(); }

 private:
  F& function_;
};

// Runs `function` on the loop's thread and waits for it: at once on that thread. False when the
// loop refused it (it does not run), in which case nothing ran. `waiting` (may be null) counts the
// runs of such functions for which another thread waits, where they run. `caller` (may be null)
// is the invoker of the waiting thread: what the function writes or reads of that thread's
// objects through proxies runs at once on the loop's thread, which the waiting thread leaves
// alone meanwhile, instead of both threads waiting for each other.
template <class F>
bool RunOnLoop(System::IThreadInvoker& loop, F function, std::atomic<int>* waiting = nullptr,
               System::IThreadInvoker const* caller = nullptr) {
  if (loop.IsCurrentThread()) {
    function();
    return true;
  }
  // Only a caller that is the thread waiting here hands its objects off.
  System::IThreadInvoker const* const waiter =
      caller != nullptr && caller->IsCurrentThread() ? caller : nullptr;
  auto marked = [&] {
    DataModel::CThreadHandOff const handOff(waiter);
    if (waiting != nullptr) ++*waiting;
    function();
    if (waiting != nullptr) --*waiting;
  };
  CFunctionCommand<decltype(marked)> command(marked);
  return loop.InvokeAndWait(command, Core::kNotOwned);
}

// Teardown runs in any case: on the loop's thread while it runs, else here (nothing runs there any
// more).
template <class F>
void TearDownOnLoop(System::IThreadInvoker& loop, F function, std::atomic<int>* waiting = nullptr,
                    System::IThreadInvoker const* caller = nullptr) {
  if (RunOnLoop(loop, function, waiting, caller)) return;
  if (waiting != nullptr) ++*waiting;
  function();
  if (waiting != nullptr) --*waiting;
}

// The messages of the worker's scripts on their way to the logs of the enclosing skin, which
// belong to the skin's thread. A message logged by a call that the skin's thread waits for goes
// straight to its log; otherwise it is queued and the skin's thread is asked to pass the queue on.
// Release passes on what is left, on the skin's thread, and ends the relay.
class CLogRelay {
 public:
  struct CMessage {
    Core::IMessageLog* target;
    Core::IMessageLog::EMessageType type;
    std::string text;
    int level;
  };
  // Only on the skin's thread, or on the loop's thread while the skin's thread waits.
  void Flush() {
    std::vector<CMessage> messages;
    {
      std::lock_guard<std::mutex> const guard(lock_);
      messages.swap(queue_);
    }
    for (CMessage const& message : messages)
      message.target->LogMessage(message.type, message.text.c_str(), message.level);
  }
  void Queue(CMessage message) {
    std::lock_guard<std::mutex> const guard(lock_);
    queue_.push_back(std::move(message));
  }
  // On the skin's thread.
  void End() {
    Flush();
    alive_ = false;
  }
  bool IsAlive() const { return alive_; }

 private:
  std::mutex lock_;
  std::vector<CMessage> queue_;
  bool alive_ = true;
};

class CFlushCommand : public virtual Core::ICommand {
 public:
  explicit CFlushCommand(std::shared_ptr<CLogRelay> relay) : relay_(std::move(relay)) {}
  void Execute() override {
    if (relay_->IsAlive()) relay_->Flush();
  }

 private:
  std::shared_ptr<CLogRelay> relay_;
};

// The log the real engine sees in place of one log of the skin.
class CRelayLog : public virtual Core::IMessageLog {
 public:
  CRelayLog(std::shared_ptr<CLogRelay> relay, Core::IMessageLog& target, std::atomic<int> const& waiting,
            System::IThreadInvoker* skinThread)
      : relay_(std::move(relay)), target_(target), waiting_(waiting), skinThread_(skinThread) {}
  void LogMessage(EMessageType type, char const* text, int level) override {
    if (text == nullptr) return;
    if (waiting_.load() > 0) {
      relay_->Flush();
      target_.LogMessage(type, text, level);
      return;
    }
    relay_->Queue({&target_, type, text, level});
    if (skinThread_ != nullptr) skinThread_->InvokeLater(*new CFlushCommand(relay_), Core::kOwned);
  }

 private:
  std::shared_ptr<CLogRelay> relay_;
  Core::IMessageLog& target_;
  std::atomic<int> const& waiting_;
  System::IThreadInvoker* skinThread_;
};

}  // namespace

// One command of AddLocalScript: the real command, run on the loop's thread.
class CWorkerLocalScript : public virtual Core::ICommand {
 public:
  CWorkerLocalScript(System::IThreadInvoker& loop, Core::ICommand* real,
                     System::IThreadInvoker const* skinThread)
      : loop_(loop), real_(real), skinThread_(skinThread) {}
  CWorkerLocalScript(CWorkerLocalScript const&) = delete;
  CWorkerLocalScript& operator=(CWorkerLocalScript const&) = delete;
  ~CWorkerLocalScript() override;

  void Execute() override {
    if (real_ == nullptr) return;
    RunOnLoop(
        loop_,
        [this] {
          if (real_ != nullptr) real_->Execute();
        },
        nullptr, skinThread_);
  }

  Core::ICommand* GetReal() const { return real_; }
  // Deletes the real command; called on the loop's thread (or with the loop stopped).
  void ReleaseReal() {
    delete real_;
    real_ = nullptr;
  }
  void SetEngine(CWorkerScriptEngine* engine) { engine_ = engine; }

 private:
  System::IThreadInvoker& loop_;
  Core::ICommand* real_;
  System::IThreadInvoker const* skinThread_;
  CWorkerScriptEngine* engine_ = nullptr;
};

class CWorkerScriptEngine : public virtual IAppScriptEngine {
 public:
  CWorkerScriptEngine(CWorkerScriptEngineFactory const& factory, System::IThreadInvoker& loop,
                      System::IThreadInvoker* skinThread, IAppScriptEngine* real)
      : factory_(factory), loop_(loop), skinThread_(skinThread), real_(real) {}
  CWorkerScriptEngine(CWorkerScriptEngine const&) = delete;
  CWorkerScriptEngine& operator=(CWorkerScriptEngine const&) = delete;
  ~CWorkerScriptEngine() override {
    if (real_ != nullptr)
      TearDownOnLoop(
          loop_, [this] { ReleaseReal(); }, &waiting_, skinThread_);
    relay_->End();
    for (CWorkerLocalScript* command : commands_) command->SetEngine(nullptr);
    factory_.Forget(this);
  }

  // On the skin's thread: deletes the real parts on the loop, then passes on what the scripts
  // logged.
  void Release() {
    TearDownOnLoop(
        loop_, [this] { ReleaseReal(); }, &waiting_, skinThread_);
    relay_->Flush();
  }

  // Disconnects and deletes the real engine and the real commands; on the loop's thread.
  void ReleaseReal() {
    if (real_ != nullptr) real_->Disconnect();
    for (CWorkerLocalScript* command : commands_) command->ReleaseReal();
    delete real_;
    real_ = nullptr;
  }

  void ForgetCommand(CWorkerLocalScript* command) {
    commands_.erase(std::remove(commands_.begin(), commands_.end(), command), commands_.end());
  }

  void Disconnect() override {
    if (real_ != nullptr)
      TearDownOnLoop(
          loop_, [this] { real_->Disconnect(); }, &waiting_, skinThread_);
  }

  bool SetObjectClassName(char const* objectId, char const* className) override {
    return Call([&] { return real_->SetObjectClassName(objectId, className); });
  }
  bool ConnectPreCompiledModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override {
    return Call([&] { return real_->ConnectPreCompiledModel(objects, Relay(log)); });
  }
  bool ConnectModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override {
    return Call([&] { return real_->ConnectModel(objects, Relay(log)); });
  }
  bool LoadScriptFile(char const* path, Core::IMessageLog* log) override {
    return Call([&] { return real_->LoadScriptFile(path, Relay(log)); });
  }
  bool LoadScriptString(char const* sectionName, char const* code, Core::IMessageLog* log,
                        int lineOffset) override {
    return Call([&] { return real_->LoadScriptString(sectionName, code, Relay(log), lineOffset); });
  }
  bool LoadExtension(char const* name, Core::IMessageLog* log) override {
    if (name != nullptr && std::string(name) == "Om::GUI") return false;
    return Call([&] { return real_->LoadExtension(name, Relay(log)); });
  }
  bool CompileScripts(Core::IMessageLog* log) override {
    return Call([&] { return real_->CompileScripts(Relay(log)); });
  }
  Core::ICommand* AddLocalScript(char const* code, char const* ownerId, char const* sectionName,
                                 int lineOffset) override {
    Core::ICommand* real = nullptr;
    if (real_ == nullptr ||
        !RunOnLoop(
            loop_, [&] { real = real_->AddLocalScript(code, ownerId, sectionName, lineOffset); }, &waiting_,
            skinThread_) ||
        real == nullptr)
      return nullptr;
    auto* command = new CWorkerLocalScript(loop_, real, skinThread_);
    command->SetEngine(this);
    commands_.push_back(command);
    return command;
  }
  bool SetLocalScriptTimeBudget(Core::ICommand* command, std::chrono::nanoseconds budget) override {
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
    return RunOnLoop(
               loop_, [&] { result = real_ != nullptr && function(); }, &waiting_, skinThread_) &&
           result;
  }

  // The relay that stands for `log` (null stays null); made during a call that the skin's thread
  // waits for.
  Core::IMessageLog* Relay(Core::IMessageLog* log) {
    if (log == nullptr) return nullptr;
    std::unique_ptr<CRelayLog>& relay = relays_[log];
    if (!relay) relay = std::make_unique<CRelayLog>(relay_, *log, waiting_, skinThread_);
    return relay.get();
  }

  CWorkerScriptEngineFactory const& factory_;
  System::IThreadInvoker& loop_;
  System::IThreadInvoker* skinThread_;
  std::atomic<int> waiting_{0};
  std::shared_ptr<CLogRelay> relay_ = std::make_shared<CLogRelay>();
  // The relays outlive the real engine, which keeps them for its scripts' runs.
  std::map<Core::IMessageLog*, std::unique_ptr<CRelayLog>> relays_;
  IAppScriptEngine* real_;
  std::vector<CWorkerLocalScript*> commands_;
};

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
  // The worker's thread is not the GUI's: its scripts get no keyboard, mouse or cursor.
  CScriptEngineSettings workerSettings = settings;
  workerSettings.guiAccess = false;
  // Its work is the skin's: the worker's scripts draw on the skin's share of a core.
  if (!workerSettings.coreShare)
    if (Core::CWorkBudget* const work = Core::CWorkBudget::GetCurrent())
      workerSettings.coreShare = work->GetCoreShare();
  if (!RunOnLoop(loop_, [&] { real = factory_->BuildScriptEngine(workerSettings); }) || real == nullptr)
    return nullptr;
  auto* const engine = new CWorkerScriptEngine(*this, loop_, skinThread_, real);
  std::lock_guard<std::mutex> const guard(lock_);
  engines_.push_back(engine);
  return engine;
}

void CWorkerScriptEngineFactory::Release() {
  std::vector<CWorkerScriptEngine*> engines;
  {
    std::lock_guard<std::mutex> const guard(lock_);
    engines = engines_;
  }
  for (CWorkerScriptEngine* engine : engines) engine->Release();
}

void CWorkerScriptEngineFactory::Forget(CWorkerScriptEngine* engine) const {
  std::lock_guard<std::mutex> const guard(lock_);
  engines_.erase(std::remove(engines_.begin(), engines_.end(), engine), engines_.end());
}

}  // namespace Omber::AppEngine
