#pragma once
// Runs commands on the thread an invoker stands for.
//
// InvokeAndWait runs the command on the invoker's thread and returns after it
// has run; InvokeLater has it run there without waiting where the
// implementation allows. With kOwned the invoker deletes the command after it
// has run, or when it discards it. An exception escaping a command ends the
// process.
//
// Implementations: CMessageLoop, CSingleThreadInvoker, CMutexThreadInvoker,
// CThreadInvokerSerializer. Each states which threads may call it.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>

namespace Omber::System {

class IThreadInvoker {
 public:
  // Returns true once the command has run; false when the invoker refused or
  // discarded it (the command then did not run; an owned one is deleted).
  virtual bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) = 0;
  // True when the command was accepted; false when it was refused.
  virtual bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) = 0;
  virtual bool IsCurrentThread() const = 0;
  virtual ~IThreadInvoker() = default;
};

}  // namespace Omber::System
