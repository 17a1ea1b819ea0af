#pragma once
// A dedicated thread with a single command slot: at most one command is in
// flight, and the next call of either invoke operation (or Wait) first waits
// for it to finish. Commands run one at a time on the invoker's thread, in the
// order they were handed over.
//
// Thread safety: the invoke operations and Wait may be called from any
// thread; calls from several threads are serialised among themselves. Called
// from the invoker's own thread, both invoke operations run the command at
// once, inside the call. The destructor must not run on the invoker's thread.
// Real-time safety: none of the operations is real-time safe (they block).
//
// Life cycle: the thread runs from construction to destruction; the
// destructor lets a command in flight finish, then joins the thread.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/CommandThread.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/Event.h>
#include <Omber/System/ThreadInvoker.h>

#include <atomic>

namespace Omber::System {

class CSingleThreadInvoker : public virtual IThreadInvoker {
 public:
  // Spawns the thread, then applies Threading::SetThreadPriority with the
  // given priority to it (1.0 asks for real-time scheduling).
  explicit CSingleThreadInvoker(float priority);
  ~CSingleThreadInvoker() override;

  // Hands the command over and blocks until it has run. True.
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override;
  // Hands the command over and returns at once. True.
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override;
  bool IsCurrentThread() const override { return thread_.IsCurrentThread(); }
  // Returns once the last command handed over by InvokeLater has finished.
  void Wait();

 private:
  void DoLoop();
  bool RunHereWhenOnOwnThread(Core::ICommand& command, Core::EOwnership ownership);
  void HandOver(Core::ICommand& command, Core::EOwnership ownership);
  void WaitForPendingLocked();

  Core::TCommand<CSingleThreadInvoker> loopCommand_;
  CCommandThread thread_;
  std::atomic<bool> running_{true};
  bool pending_ = true;  // the thread's first ready signal has not been waited for
  Core::TOwnership<Core::ICommand> slot_;
  CWaitableEvent commandEvent_{false};
  CWaitableEvent readyEvent_{false};
  CEvent exitEvent_{false};
  CCriticalSection callersLock_;  // serialises callers from other threads
};

}  // namespace Omber::System
