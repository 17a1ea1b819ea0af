#pragma once
// A command that, when executed, posts a member-function command to an
// invoker (not owned) and returns at once; the member function runs later on
// the invoker's thread. The object and this command must outlive every run
// they have posted.
//
// Thread safety: Execute may be called from any thread the invoker accepts
// InvokeLater from.

#include <Omber/Core/Command.h>
#include <Omber/System/ThreadInvoker.h>

namespace Omber::System {

template <class T>
class TAsyncCommand : public virtual Core::ICommand {
 public:
  using Method = void (T::*)();
  TAsyncCommand(T* object, Method method, IThreadInvoker* invoker)
      : command_(object, method), invoker_(invoker) {}
  TAsyncCommand(T& object, Method method, IThreadInvoker& invoker)
      : TAsyncCommand(&object, method, &invoker) {}

  void Execute() override {
    if (invoker_ != nullptr) invoker_->InvokeLater(command_, Core::kNotOwned);
  }

 private:
  Core::TCommand<T> command_;
  IThreadInvoker* invoker_;
};

}  // namespace Omber::System
