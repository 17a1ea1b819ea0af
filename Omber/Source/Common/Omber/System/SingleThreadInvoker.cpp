#include <Omber/System/SingleThreadInvoker.h>

namespace Omber::System {

CSingleThreadInvoker::CSingleThreadInvoker(float priority)
    : loopCommand_(this, &CSingleThreadInvoker::DoLoop), thread_(loopCommand_, Core::kNotOwned, false) {
  thread_.Spawn(-1.0f);
  Threading::SetThreadPriority(thread_.GetId(), priority);
}

CSingleThreadInvoker::~CSingleThreadInvoker() {
  {
    // A caller handing over a command finishes before the thread is told to end.
    Core::CLockGuard guard(callersLock_);
    running_.store(false, std::memory_order_release);
    commandEvent_.Signal();
  }
  exitEvent_.Wait(-1);
  thread_.Wait(-1);
  // The thread has ended: a command it did not take is deleted when owned
  // (slot_'s own destructor does that).
}

void CSingleThreadInvoker::DoLoop() {
  for (;;) {
    readyEvent_.Signal();
    commandEvent_.Wait(-1);
    if (slot_.pointer != nullptr) {
      Core::ICommand* command = slot_.pointer;
      const Core::EOwnership ownership = slot_.ownership;
      slot_.pointer = nullptr;
      slot_.ownership = Core::kNotOwned;
      command->Execute();
      if (ownership == Core::kOwned) delete command;
    }
    if (!running_.load(std::memory_order_acquire)) break;
  }
  exitEvent_.Signal();
}

bool CSingleThreadInvoker::RunHereWhenOnOwnThread(Core::ICommand& command, Core::EOwnership ownership) {
  if (!thread_.IsCurrentThread()) return false;
  command.Execute();
  if (ownership == Core::kOwned) delete &command;
  return true;
}

void CSingleThreadInvoker::WaitForPendingLocked() {
  if (!pending_) return;
  readyEvent_.Wait(-1);
  pending_ = false;
}

void CSingleThreadInvoker::HandOver(Core::ICommand& command, Core::EOwnership ownership) {
  WaitForPendingLocked();
  // The thread empties the slot before it signals that it is ready, so it is
  // empty here; an owned leftover would be deleted by the holder.
  slot_.Reset(&command, ownership);
  commandEvent_.Signal();
}

bool CSingleThreadInvoker::InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) {
  if (RunHereWhenOnOwnThread(command, ownership)) return true;
  Core::CLockGuard guard(callersLock_);
  HandOver(command, ownership);
  readyEvent_.Wait(-1);
  return true;
}

bool CSingleThreadInvoker::InvokeLater(Core::ICommand& command, Core::EOwnership ownership) {
  if (RunHereWhenOnOwnThread(command, ownership)) return true;
  Core::CLockGuard guard(callersLock_);
  HandOver(command, ownership);
  pending_ = true;
  return true;
}

void CSingleThreadInvoker::Wait() {
  if (thread_.IsCurrentThread()) return;  // the thread cannot wait for itself
  Core::CLockGuard guard(callersLock_);
  WaitForPendingLocked();
}

}  // namespace Omber::System
