/*
 * Runs commands synchronously: the later form forwards to the waiting one, so neither queues.
 */
#include <Omber/System/MutexThreadInvoker.h>

namespace Omber::System {

bool CMutexThreadInvoker::InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) {
  {
    Core::CLockGuard guard(lock_);
    command.Execute();
  }
  // Deleted after the guard's scope ends, outside this call's lock.
  if (ownership == Core::kOwned) delete &command;
  return true;
}

bool CMutexThreadInvoker::InvokeLater(Core::ICommand& command, Core::EOwnership ownership) {
  return InvokeAndWait(command, ownership);
}

}  // namespace Omber::System
