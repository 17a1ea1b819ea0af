#include <Omber/AngelScriptEngine/ScriptWatchdog.h>

#include <angelscript.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Omber::AngelScriptEngine {
namespace {

using CWatch = CScriptWatchdog::CWatch;

// The one watchdog thread of the process. It is started with the first armed
// watch, sleeps without waking while no watch is armed, and is stopped when
// the process (or the module holding this code) unloads.
class CWatchdogThread {
 public:
  static CWatchdogThread& Instance() {
    static CWatchdogThread instance;
    return instance;
  }

  void Add(CWatch* watch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) watches_.push_back(watch);
    UpdatePeriod();
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

  void Remove(CWatch* watch) {
    std::lock_guard<std::mutex> lock(mutex_);
    watches_.erase(std::remove(watches_.begin(), watches_.end(), watch), watches_.end());
    UpdatePeriod();
  }

  // Under the lock: a watch's settings may change only while it is out of the list.
  template <class F>
  void Locked(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f();
  }

 private:
  CWatchdogThread() = default;
  ~CWatchdogThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void UpdatePeriod();
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<CWatch*> watches_;
  std::chrono::nanoseconds period_{std::chrono::milliseconds(20)};
  bool stop_ = false;
  std::thread thread_;
};

void CWatchdogThread::UpdatePeriod() {
  std::uint64_t smallest = 0;
  for (const CWatch* watch : watches_) {
    const std::uint64_t budget = watch->GetBudget();
    if (smallest == 0 || budget < smallest) smallest = budget;
  }
  const std::uint64_t eighth = smallest / 8;
  period_ = std::chrono::nanoseconds(std::clamp<std::uint64_t>(eighth, 1000000, 20000000));
}

void CWatchdogThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (watches_.empty()) {
      wake_.wait(lock);
      continue;
    }
    wake_.wait_for(lock, period_);
    if (stop_) break;
    for (CWatch* watch : watches_) watch->Check();
  }
}

}  // namespace

void CWatch::Arm(AngelScript::asIScriptContext* context, std::chrono::nanoseconds budget, TClock clock) {
  Disarm();
  if (!context || budget.count() <= 0) return;
  CWatchdogThread::Instance().Locked([&] {
    context_ = context;
    engine_ = context->GetEngine();
    // Read while no run of the engine is sealed (0 would be a seal's).
    if (const auto nested = engine_->GetEngineProperty(AngelScript::asEP_MAX_NESTED_CALLS); nested != 0)
      nestedCalls_ = static_cast<std::uintptr_t>(nested);
    else if (nestedCalls_ == 0)
      nestedCalls_ = kLibraryNestedCalls;
    budget_.store(static_cast<std::uint64_t>(budget.count()), std::memory_order_relaxed);
    armedBudget_ = static_cast<std::uint64_t>(budget.count());
    clock_ = clock ? clock : SteadyNanoseconds;
    seenSequence_.store(0, std::memory_order_relaxed);
    state_.store(kIdle, std::memory_order_relaxed);
  });
  armed_ = true;
  CWatchdogThread::Instance().Add(this);
}

void CWatch::Disarm() {
  if (!armed_) return;
  armed_ = false;
  CWatchdogThread::Instance().Remove(this);
}

void CWatch::Check(std::uint64_t state) {
  const std::uint64_t sequence = state >> 2;
  const std::uint64_t now = clock_();
  if (sequence != seenSequence_.load(std::memory_order_relaxed)) {
    start_.store(now, std::memory_order_relaxed);
    seenSequence_.store(sequence, std::memory_order_release);
    return;
  }
  if (now - start_.load(std::memory_order_relaxed) < budget_.load(std::memory_order_relaxed)) return;
  if (!state_.compare_exchange_strong(state, (sequence << 2) | kAborting, std::memory_order_acq_rel)) return;
  Seal();
  context_->Abort();
  state_.store((sequence << 2) | kAborted, std::memory_order_release);
}

void CWatch::AbortRun() {
  if (!armed_) return;
  std::uint64_t state = state_.load(std::memory_order_acquire);
  for (;;) {
    // A run asked to abort before is asked again: a nested run's preparation
    // may have taken the request.
    if ((state & 3) == kIdle || (state & 3) == kAborting) return;
    if (state_.compare_exchange_weak(state, (state & ~std::uint64_t{3}) | kAborting,
                                     std::memory_order_acq_rel))
      break;
  }
  Seal();
  context_->Abort();
  state_.store((state & ~std::uint64_t{3}) | kAborted, std::memory_order_release);
}

// The library checks the depth of nested executions when each one starts,
// against the engine's property: at 0 none may start. It is asked again at
// each abort, so that a seal another watch of the engine lifted early is
// put back.
void CWatch::Seal() {
  engine_->SetEngineProperty(AngelScript::asEP_MAX_NESTED_CALLS, 0);
  sealed_.store(true, std::memory_order_release);
}

void CWatch::Unseal() {
  sealed_.store(false, std::memory_order_relaxed);
  engine_->SetEngineProperty(AngelScript::asEP_MAX_NESTED_CALLS, nestedCalls_);
}

std::uint64_t CScriptWatchdog::SteadyNanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace Omber::AngelScriptEngine
