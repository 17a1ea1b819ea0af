#pragma once
// Batches commands posted to an invoker and runs them in groups on the
// invoker's thread: either one batch per burst of posts (posted to the invoker
// once when the queue turns non-empty) or one batch per timer tick when a
// timer provider and a refresh time are given.
//
// Thread safety: InvokeLater may be called from any thread. InvokeAndWait is
// passed straight to the wrapped invoker. Batches never overlap; the queue's
// lock is never held while a command runs. Start, Stop, Flush, Empty and
// SetRefreshTime are called by the owner (refreshTime is the owner's).
// Life cycle: stopped (commands accumulate) -> Start -> started (batches run)
// -> Stop. The destructor empties the queue; a batch posted to the invoker
// that has not run yet then runs nothing.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

#include <list>
#include <memory>

namespace Omber::System {

class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime {
 public:
  CThreadInvokerSerializer(IThreadInvoker& invoker, ITimerProvider* timerProvider, int refreshTime);
  ~CThreadInvokerSerializer() override;

  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override;
  // Queues the command; false (and an owned command deleted) during Flush.
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override;
  bool IsCurrentThread() const override { return invoker_.IsCurrentThread(); }

  // Runs one batch: every queued command, including those posted meanwhile,
  // while started.
  void Execute() override;

  void Start();
  // Queued commands stay queued.
  void Stop();
  // Runs a batch, then discards what is left; posts made meanwhile are refused.
  void Flush();
  // Discards every queued command (owned ones deleted).
  void Empty();

  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() const override { return refreshTime_; }

 private:
  // Posted to the invoker in place of the serialiser itself, so that a batch
  // that runs after the serialiser is gone does nothing.
  struct CLifeline {
    CCriticalSection lock;
    CThreadInvokerSerializer* serializer;
  };
  class CPostedBatch;

  bool IsTimerDriven() const { return refreshTime_ != 0 && timerProvider_ != nullptr; }
  void PostBatch();

  std::list<Core::TOwnership<Core::ICommand>*> queue_;
  ITimerProvider* timerProvider_;
  IThreadInvoker& invoker_;
  CCriticalSection queueLock_;
  CCriticalSection executeLock_;
  int refreshTime_;
  bool started_ = false;
  bool accepting_ = true;
  std::shared_ptr<CLifeline> lifeline_;
};

}  // namespace Omber::System
