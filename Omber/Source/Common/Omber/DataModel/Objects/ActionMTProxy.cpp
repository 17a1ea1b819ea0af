#include <Omber/DataModel/Objects/ActionMTProxy.h>
#include <Omber/DataModel/ThreadHandOff.h>

#include <mutex>

namespace Omber::DataModel::Objects {

namespace {
using CProxyCommand = Core::TCommand<CConstActionMTProxy>;

// Runs a method on the invoker's thread and waits. When the invoker refuses
// (its thread no longer serves commands, so nothing runs there), the method
// runs here: registration and unregistration must happen in any case.
void RunOnSourceThread(System::IThreadInvoker& invoker, CConstActionMTProxy* proxy,
                       void (CConstActionMTProxy::*method)()) {
  if (!invoker.InvokeAndWait(*new CProxyCommand(proxy, method), Core::kOwned)) (proxy->*method)();
}
}  // namespace

// Shared by the proxy and the commands it posted to the target invoker.
struct CConstActionMTProxy::CLiveness {
  std::mutex mutex;
  CConstActionMTProxy* proxy;
};

class CConstActionMTProxy::CPostedCommand : public Core::ICommand {
 public:
  CPostedCommand(std::shared_ptr<CLiveness> liveness, void (CConstActionMTProxy::*method)())
      : liveness_(std::move(liveness)), method_(method) {}
  void Execute() override {
    std::lock_guard<std::mutex> guard(liveness_->mutex);
    if (liveness_->proxy != nullptr) (liveness_->proxy->*method_)();
  }

 private:
  std::shared_ptr<CLiveness> liveness_;
  void (CConstActionMTProxy::*method_)();
};

CConstActionMTProxy::CConstActionMTProxy(IConstAction& source, System::IThreadInvoker* targetInvoker,
                                         System::IThreadInvoker& sourceInvoker)
    : infoSyncCommand_(this, &CConstActionMTProxy::DoThreadSyncUpdateProxyInfo),
      enabledSyncCommand_(this, &CConstActionMTProxy::DoThreadSyncGetEnabled),
      executeSyncCommand_(this, &CConstActionMTProxy::DoThreadSyncExecute),
      targetInvoker_(targetInvoker),
      sourceInvoker_(sourceInvoker),
      source_(source),
      liveness_(std::make_shared<CLiveness>()) {
  liveness_->proxy = this;
  RunOnSourceThread(sourceInvoker_, this, &CConstActionMTProxy::RegisterEvents);
  ApplyInfoCache();
  if (runningCount_.load(std::memory_order_acquire) != 0) runningChangedEvent_.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy() {
  {
    std::lock_guard<std::mutex> guard(liveness_->mutex);
    liveness_->proxy = nullptr;
  }
  RunOnSourceThread(sourceInvoker_, this, &CConstActionMTProxy::UnregisterEvents);
}

void CConstActionMTProxy::RegisterEvents() {
  runningListener_ = new CProxyCommand(this, &CConstActionMTProxy::OnThreadRunningChanged);
  enableListener_ = new CProxyCommand(this, &CConstActionMTProxy::OnThreadEnableChanged);
  infoListener_ = new CProxyCommand(this, &CConstActionMTProxy::OnThreadInfoUpdate);
  source_.GetRunningChangedEvent().AddListener(runningListener_);
  source_.GetEnableChangedEvent().AddListener(enableListener_);
  source_.GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
  DoThreadSyncUpdateProxyInfo();
  // The enabled state is taken now: a proxy over a disabled action must not
  // offer it as enabled until the action next changes.
  enabled_.store(source_.IsEnabled(), std::memory_order_release);
  runningCount_.fetch_add(source_.IsRunning() ? 1 : 0, std::memory_order_acq_rel);
}

void CConstActionMTProxy::UnregisterEvents() {
  source_.GetRunningChangedEvent().RemoveListener(runningListener_, true);
  source_.GetEnableChangedEvent().RemoveListener(enableListener_, true);
  source_.GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_, true);
}

void CConstActionMTProxy::OnThreadRunningChanged() {
  if (targetInvoker_ == nullptr || executing_.load(std::memory_order_acquire)) return;
  Post(source_.IsRunning() ? &CConstActionMTProxy::IncrementRunningCount
                           : &CConstActionMTProxy::DecrementRunningCount);
}

void CConstActionMTProxy::OnThreadEnableChanged() {
  enableDirty_.store(true, std::memory_order_release);
  if (targetInvoker_ != nullptr) Post(&CConstActionMTProxy::UpdateProxyValue);
}

void CConstActionMTProxy::OnThreadInfoUpdate() {
  infoDirty_.store(true, std::memory_order_release);
  if (targetInvoker_ != nullptr) Post(&CConstActionMTProxy::UpdateProxyValue);
}

void CConstActionMTProxy::Post(void (CConstActionMTProxy::*method)()) {
  if (targetInvoker_->IsCurrentThread()) {
    (this->*method)();
    return;
  }
  targetInvoker_->InvokeLater(*new CPostedCommand(liveness_, method), Core::kOwned);
}

void CConstActionMTProxy::IncrementRunningCount() {
  if (runningCount_.fetch_add(1, std::memory_order_acq_rel) == 0) runningChangedEvent_.Notify();
}

void CConstActionMTProxy::DecrementRunningCount() {
  unsigned count = runningCount_.load(std::memory_order_acquire);
  if (count == 0) return;  // a stop whose start was never counted
  runningCount_.store(count - 1, std::memory_order_release);
  if (count == 1) runningChangedEvent_.Notify();
}

bool CConstActionMTProxy::IsUpdateEnabled() {
  Core::CLockGuard guard(lock_);
  return updateEnabled_;
}

void CConstActionMTProxy::EnableProxyUpdate(bool enable) {
  Core::CLockGuard guard(lock_);
  updateEnabled_ = enable;
}

// The lock is held only to read the update-enabled flag, never across a wait
// for the source thread or a notification: a thread that calls
// EnableProxyUpdate while the source thread is busy cannot deadlock with it.
void CConstActionMTProxy::UpdateProxyValue() {
  if (!IsUpdateEnabled()) return;
  if (enableDirty_.load(std::memory_order_acquire)) {
    bool previous = enabled_.load(std::memory_order_acquire);
    if (!sourceInvoker_.InvokeAndWait(enabledSyncCommand_, Core::kNotOwned)) return;
    if (enabled_.load(std::memory_order_acquire) != previous) enableChangedEvent_.Notify();
  }
  if (infoDirty_.load(std::memory_order_acquire) && IsUpdateEnabled()) {
    if (!sourceInvoker_.InvokeAndWait(infoSyncCommand_, Core::kNotOwned)) return;
    ApplyInfoCache();
    info_.NotifyInfoChanged();
  }
}

void CConstActionMTProxy::DoThreadSyncGetEnabled() {
  enableDirty_.store(false, std::memory_order_release);
  enabled_.store(source_.IsEnabled(), std::memory_order_release);
}

void CConstActionMTProxy::DoThreadSyncUpdateProxyInfo() {
  infoDirty_.store(false, std::memory_order_release);
  IActionInfo& info = source_.GetInfo();
  const char* name = info.GetName();
  const char* comment = info.GetComment();
  hasName_ = name != nullptr;
  nameCache_ = name != nullptr ? name : "";
  hasComment_ = comment != nullptr;
  commentCache_ = comment != nullptr ? comment : "";
  metadataCache_ = info.GetMetadata();
}

void CConstActionMTProxy::ApplyInfoCache() {
  CObjectInfo texts(hasName_ ? nameCache_.c_str() : nullptr, hasComment_ ? commentCache_.c_str() : nullptr);
  info_.SetQuietly(texts, metadataCache_, Core::kNotOwned);
}

void CConstActionMTProxy::Execute() {
  if (!enabled_.load(std::memory_order_acquire)) return;
  IncrementRunningCount();
  // The source's action may use objects of this thread through proxies: they run at once there.
  CThreadHandOff::InvokeAndWait(sourceInvoker_, executeSyncCommand_, Core::kNotOwned, targetInvoker_);
  DecrementRunningCount();
}

void CConstActionMTProxy::DoThreadSyncExecute() {
  executing_.store(true, std::memory_order_release);
  source_.Execute();
  executing_.store(false, std::memory_order_release);
}

}  // namespace Omber::DataModel::Objects
