#pragma once
// Synchronous calls between two threads that cannot deadlock: while a thread
// waits for another to run a call (InvokeAndWait), the waiting thread does
// nothing else, so the called thread may use the waiting thread's objects in
// its place. A call that the called thread would in turn make on the waiting
// thread and wait for (a worker model's script writing an object of the
// skin's model while the skin's thread waits for the worker) runs at once on
// the called thread instead of waiting for a thread that waits for it.
//
// Thread safety: any thread; each thread keeps its own record of the threads
// waiting for it.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/ThreadInvoker.h>

namespace Omber::DataModel {

class CThreadHandOff {
 public:
  // For its scope, the calling thread runs a call for which the thread of
  // `waiting` waits (null: none).
  explicit CThreadHandOff(System::IThreadInvoker const* waiting);
  ~CThreadHandOff();
  CThreadHandOff(CThreadHandOff const&) = delete;
  CThreadHandOff& operator=(CThreadHandOff const&) = delete;

  // Whether the thread of `invoker` waits for a call that the calling thread
  // runs (directly or through calls nested in it).
  static bool IsWaitingForThisThread(System::IThreadInvoker const& invoker);

  // Runs the command on the thread of `invoker` and waits for it, as
  // InvokeAndWait does; there, calls back to the caller's thread (`caller`,
  // the invoker of the calling thread, may be null: unknown) run at once. When
  // the thread of `invoker` waits for this one, the command runs here at once.
  // False when the invoker refused the command (nothing ran).
  static bool InvokeAndWait(System::IThreadInvoker& invoker, Core::ICommand& command,
                            Core::EOwnership ownership, System::IThreadInvoker const* caller);

 private:
  System::IThreadInvoker const* waiting_;
  CThreadHandOff const* outer_;
};

}  // namespace Omber::DataModel
