#pragma once
// An invoker that runs every command at once on the calling thread, under a
// lock: commands of all threads are serialised, and a command may invoke again
// on the same invoker (the lock is recursive).
//
// Thread safety: every operation may be called from any thread.

#include <Omber/System/CriticalSection.h>
#include <Omber/System/ThreadInvoker.h>

namespace Omber::System {

class CMutexThreadInvoker : public virtual IThreadInvoker {
 public:
  // Runs the command under the lock, then deletes it when owned. True.
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override;
  // The same as InvokeAndWait: the command has run when this returns.
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override;
  // Every thread is this invoker's thread.
  bool IsCurrentThread() const override { return true; }
  // The lock the commands run under, for objects that share it.
  Core::ILock& GetLock() { return lock_; }

 private:
  CCriticalSection lock_;
};

}  // namespace Omber::System
