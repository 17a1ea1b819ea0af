#include <Omber/System/TimerWithThreadSynchronization.h>

#include <cstdint>

namespace Omber::System {

struct CTimerWithThreadSynchronization::CShared {
  bool alive = true;  // cleared by the destructor, on the target thread
  std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> adapters;
  uint64_t lastSerial = 0;  // numbers the adapters, so that a new one is never taken for a killed one

  void OnInvokeLater(Core::ICommand* command, uint64_t serial);
};

// One per timer; set at the provider, which owns it once set and deletes it
// when the timer is killed.
class CTimerWithThreadSynchronization::CThreadSyncCommandAdapter : public virtual Core::ICommand {
 public:
  CThreadSyncCommandAdapter(Core::ICommand* command, std::shared_ptr<CShared> shared, IThreadInvoker& invoker)
      : command_(command), shared_(std::move(shared)), invoker_(invoker), serial_(++shared_->lastSerial) {}

  uint64_t GetSerial() const { return serial_; }

  // A tick, on the provider's thread.
  void Execute() override;

  void Enable(bool ready) {
    Core::CLockGuard guard(lock_);
    ready_ = ready;
  }

 private:
  Core::ICommand* command_;
  std::shared_ptr<CShared> shared_;
  IThreadInvoker& invoker_;
  const uint64_t serial_;
  bool ready_ = true;  // no callback of this timer waits on the target thread
  CCriticalSection lock_;
  int skippedTicks_ = 0;
};

// The callback posted to the target thread for one tick.
class CTimerWithThreadSynchronization::CPostedCallback : public virtual Core::ICommand {
 public:
  CPostedCallback(std::shared_ptr<CShared> shared, Core::ICommand* command, uint64_t serial)
      : shared_(std::move(shared)), command_(command), serial_(serial) {}
  void Execute() override { shared_->OnInvokeLater(command_, serial_); }

 private:
  std::shared_ptr<CShared> shared_;
  Core::ICommand* command_;
  uint64_t serial_;  // of the adapter that posted it, which may be gone
};

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute() {
  {
    Core::CLockGuard guard(lock_);
    if (!ready_ && skippedTicks_ < kMaxSkippedTicks) {
      ++skippedTicks_;
      return;
    }
    ready_ = false;
  }
  skippedTicks_ = 0;
  invoker_.InvokeLater(*new CPostedCallback(shared_, command_, serial_), Core::kOwned);
}

void CTimerWithThreadSynchronization::CShared::OnInvokeLater(Core::ICommand* command, uint64_t serial) {
  if (!alive || command == nullptr) return;
  auto found = adapters.find(command);
  // Killed after the tick (or killed and set again): this callback is stale.
  if (found == adapters.end() || found->second->GetSerial() != serial) return;
  found->second->Enable(true);
  command->Execute();
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider& provider,
                                                                 IThreadInvoker& invoker)
    : provider_(provider), invoker_(invoker), shared_(std::make_shared<CShared>()) {}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization() {
  shared_->alive = false;
  auto adapters = std::move(shared_->adapters);
  shared_->adapters.clear();
  for (auto& entry : adapters) provider_.KillTimer(entry.second, true);
}

void CTimerWithThreadSynchronization::SetTimer(int milliseconds, Core::ICommand* command) {
  if (command == nullptr) return;
  auto found = shared_->adapters.find(command);
  if (found != shared_->adapters.end()) {
    provider_.SetTimer(milliseconds, found->second);
    return;
  }
  auto* adapter = new CThreadSyncCommandAdapter(command, shared_, invoker_);
  shared_->adapters.emplace(command, adapter);
  provider_.SetTimer(milliseconds, adapter);
}

void CTimerWithThreadSynchronization::KillTimer(Core::ICommand* command, bool deleteCommand) {
  auto found = shared_->adapters.find(command);
  if (found != shared_->adapters.end()) {
    CThreadSyncCommandAdapter* adapter = found->second;
    shared_->adapters.erase(found);
    provider_.KillTimer(adapter, true);  // after a running tick of it has ended
  }
  if (deleteCommand && command != nullptr) delete command;
}

}  // namespace Omber::System
