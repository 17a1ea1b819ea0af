#include <Omber/DataModel/ThreadHandOff.h>

#include <memory>

namespace Omber::DataModel {

namespace {

// The innermost hand-off of this thread.
thread_local CThreadHandOff const* innermost = nullptr;

// Runs a command inside a hand-off from the waiting thread, on the called thread.
class CHandedOffCommand : public virtual Core::ICommand {
 public:
  CHandedOffCommand(Core::ICommand& command, System::IThreadInvoker const* waiting)
      : command_(command), waiting_(waiting) {}
  void Execute() override {
    CThreadHandOff const scope(waiting_);
    command_.Execute();
  }

 private:
  Core::ICommand& command_;
  System::IThreadInvoker const* waiting_;
};

}  // namespace

CThreadHandOff::CThreadHandOff(System::IThreadInvoker const* waiting) : waiting_(waiting), outer_(innermost) {
  innermost = this;
}

CThreadHandOff::~CThreadHandOff() {
  innermost = outer_;
}

bool CThreadHandOff::IsWaitingForThisThread(System::IThreadInvoker const& invoker) {
  for (CThreadHandOff const* scope = innermost; scope != nullptr; scope = scope->outer_) {
    if (scope->waiting_ == &invoker) return true;
  }
  return false;
}

bool CThreadHandOff::InvokeAndWait(System::IThreadInvoker& invoker, Core::ICommand& command,
                                   Core::EOwnership ownership, System::IThreadInvoker const* caller) {
  std::unique_ptr<Core::ICommand> owned(ownership == Core::kOwned ? &command : nullptr);
  if (IsWaitingForThisThread(invoker)) {
    command.Execute();
    return true;
  }
  // Only a caller that is the thread waiting here hands its objects off.
  CHandedOffCommand handed(command, caller != nullptr && caller->IsCurrentThread() ? caller : nullptr);
  return invoker.InvokeAndWait(handed, Core::kNotOwned);
}

}  // namespace Omber::DataModel
