/*
 * Carries a notification from the source's thread to the target's by posting a command that holds
 * a shared token rather than the proxy. The constructor fills the token and then registers the
 * relay; the destructor clears the token and then unregisters it, both steps running through the
 * source invoker. OnNotified decides between notifying at once and posting.
 */
#include <Omber/DataModel/EventProviderMTProxy.h>

#include <mutex>

namespace Omber::DataModel {

// Shared by the proxy and every notification it posted; a notification runs
// the proxy's Notify only while the proxy is alive, under the mutex, so the
// destructor waits for one that is running.
struct CEventProviderMTProxy::CLiveness {
  std::mutex mutex;
  const CEventProviderMTProxy* proxy;
};

class CEventProviderMTProxy::CPostedNotify : public Core::ICommand {
 public:
  explicit CPostedNotify(std::shared_ptr<CLiveness> liveness) : liveness_(std::move(liveness)) {}
  // The command's shared_ptr keeps the token alive, so the lock is valid even after the proxy has
  // gone. The mutex stays held during Notify, so a listener that destroyed the proxy here would
  // lock it twice on one thread.
  void Execute() override {
    std::lock_guard<std::mutex> guard(liveness_->mutex);
    if (liveness_->proxy != nullptr) liveness_->proxy->Notify();
  }

 private:
  std::shared_ptr<CLiveness> liveness_;
};

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider& source,
                                             System::IThreadInvoker* targetInvoker,
                                             System::IThreadInvoker& sourceInvoker)
    : sourceInvoker_(sourceInvoker),
      targetInvoker_(targetInvoker),
      source_(source),
      relayCommand_(this, &CEventProviderMTProxy::OnNotified),
      liveness_(std::make_shared<CLiveness>()) {
  // Must precede the registration: a notification can arrive as soon as the source has the
  // listener, and its posted command reads this pointer.
  liveness_->proxy = this;
  auto* command = new Core::TCommand<CEventProviderMTProxy>(this, &CEventProviderMTProxy::_RegisterEvents);
  sourceInvoker_.InvokeAndWait(*command, Core::kOwned);
}

CEventProviderMTProxy::~CEventProviderMTProxy() {
  {
    std::lock_guard<std::mutex> guard(liveness_->mutex);
    liveness_->proxy = nullptr;
  }
  // Waiting keeps relayCommand_ alive until the source has let go of it.
  auto* command = new Core::TCommand<CEventProviderMTProxy>(this, &CEventProviderMTProxy::_UnRegisterEvents);
  sourceInvoker_.InvokeAndWait(*command, Core::kOwned);
}

void CEventProviderMTProxy::OnNotified() {
  if (targetInvoker_ != nullptr && !targetInvoker_->IsCurrentThread()) {
    auto* command = new CPostedNotify(liveness_);
    targetInvoker_->InvokeLater(*command, Core::kOwned);
    return;
  }
  Notify();
}

void CEventProviderMTProxy::_RegisterEvents() {
  source_.AddListener(relayCommand_);
}

void CEventProviderMTProxy::_UnRegisterEvents() {
  source_.RemoveListener(relayCommand_);
}

}  // namespace Omber::DataModel
