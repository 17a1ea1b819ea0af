#include <Omber/System/ThreadInvokerSerializer.h>

namespace Omber::System {

class CThreadInvokerSerializer::CPostedBatch : public virtual Core::ICommand {
 public:
  explicit CPostedBatch(std::shared_ptr<CLifeline> lifeline) : lifeline_(std::move(lifeline)) {}
  void Execute() override {
    Core::CLockGuard guard(lifeline_->lock);
    if (lifeline_->serializer != nullptr) lifeline_->serializer->Execute();
  }

 private:
  std::shared_ptr<CLifeline> lifeline_;
};

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker& invoker, ITimerProvider* timerProvider,
                                                   int refreshTime)
    : timerProvider_(timerProvider),
      invoker_(invoker),
      refreshTime_(refreshTime),
      lifeline_(std::make_shared<CLifeline>()) {
  lifeline_->serializer = this;
}

CThreadInvokerSerializer::~CThreadInvokerSerializer() {
  {
    // Waits for a batch running on the invoker's thread; later ones run nothing.
    Core::CLockGuard guard(lifeline_->lock);
    lifeline_->serializer = nullptr;
  }
  Empty();
}

void CThreadInvokerSerializer::PostBatch() {
  invoker_.InvokeLater(*new CPostedBatch(lifeline_), Core::kOwned);
}

bool CThreadInvokerSerializer::InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) {
  return invoker_.InvokeAndWait(command, ownership);
}

bool CThreadInvokerSerializer::InvokeLater(Core::ICommand& command, Core::EOwnership ownership) {
  bool post = false;
  {
    Core::CLockGuard guard(queueLock_);
    if (!accepting_) {
      if (ownership == Core::kOwned) delete &command;
      return false;
    }
    post = queue_.empty() && !IsTimerDriven();
    queue_.push_back(new Core::TOwnership<Core::ICommand>(&command, ownership));
  }
  if (post) PostBatch();
  return true;
}

void CThreadInvokerSerializer::Execute() {
  Core::CLockGuard batch(executeLock_);
  for (;;) {
    Core::TOwnership<Core::ICommand>* entry = nullptr;
    {
      Core::CLockGuard guard(queueLock_);
      if (queue_.empty() || !started_) break;
      entry = queue_.front();
      queue_.pop_front();
    }
    if (entry->pointer != nullptr) entry->pointer->Execute();
    delete entry;
  }
}

// The provider and the invoker are called outside executeLock_: killing a
// timer waits for its running tick, and that tick takes executeLock_.
void CThreadInvokerSerializer::Start() {
  {
    Core::CLockGuard guard(executeLock_);
    started_ = true;
  }
  if (IsTimerDriven()) {
    timerProvider_->SetTimer(refreshTime_, this);
    return;
  }
  bool hasWork = false;
  {
    Core::CLockGuard guard(queueLock_);
    hasWork = !queue_.empty();
  }
  if (hasWork) PostBatch();
}

void CThreadInvokerSerializer::Stop() {
  {
    Core::CLockGuard guard(executeLock_);
    started_ = false;
  }
  if (IsTimerDriven()) timerProvider_->KillTimer(this, false);
}

void CThreadInvokerSerializer::SetRefreshTime(int milliseconds) {
  if (milliseconds == refreshTime_) return;
  bool wasStarted = false;
  {
    Core::CLockGuard guard(executeLock_);
    wasStarted = started_;
  }
  if (wasStarted) Stop();  // removes the timer set with the old refresh time
  refreshTime_ = milliseconds;
  if (wasStarted) Start();
}

void CThreadInvokerSerializer::Flush() {
  {
    Core::CLockGuard guard(queueLock_);
    accepting_ = false;
  }
  Execute();
  Empty();
  Core::CLockGuard guard(queueLock_);
  accepting_ = true;
}

void CThreadInvokerSerializer::Empty() {
  Core::CLockGuard batch(executeLock_);
  std::list<Core::TOwnership<Core::ICommand>*> discarded;
  {
    Core::CLockGuard guard(queueLock_);
    discarded.swap(queue_);
  }
  // Owned commands are deleted outside the queue's lock: a destructor may post.
  for (auto* entry : discarded) delete entry;
}

}  // namespace Omber::System
