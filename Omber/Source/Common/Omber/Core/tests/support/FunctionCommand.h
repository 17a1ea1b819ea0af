#pragma once
// A command that runs a function; it counts its own deletion when given a
// counter, so that tests can see who deleted an owned command and when.

#include <Omber/Core/Command.h>

#include <atomic>
#include <functional>
#include <utility>

namespace Omber::Core::Testing {

class CFunctionCommand : public virtual ICommand {
 public:
  explicit CFunctionCommand(std::function<void()> function, std::atomic<int>* deletions = nullptr)
      : function_(std::move(function)), deletions_(deletions) {}
  ~CFunctionCommand() override {
    if (deletions_ != nullptr) ++*deletions_;
  }
  void Execute() override { function_(); }

 private:
  std::function<void()> function_;
  std::atomic<int>* deletions_;
};

// A target for TCommand that counts its calls.
class CCounter {
 public:
  void Count() { ++count; }
  int count = 0;
};

}  // namespace Omber::Core::Testing
