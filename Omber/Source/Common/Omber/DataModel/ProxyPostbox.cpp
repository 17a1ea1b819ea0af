#include <Omber/DataModel/ProxyPostbox.h>

#include <cassert>

namespace Omber::DataModel {

CProxyPostbox* CProxyPostbox::Open(std::initializer_list<Core::ICommand*> commands) {
  assert(commands.size() <= kMaxCommands);
  auto* box = new CProxyPostbox();
  int i = 0;
  for (Core::ICommand* command : commands) {
    box->relays_[i].box = box;
    box->relays_[i].command = command;
    ++i;
  }
  return box;
}

bool CProxyPostbox::Post(System::IThreadInvoker& invoker, int index) {
  // Counted before it is queued: the invoker may run it before InvokeLater
  // returns.
  queued_.fetch_add(1, std::memory_order_acq_rel);
  if (invoker.InvokeLater(relays_[index], Core::kNotOwned)) return true;
  // Refused: it will never run. Close has not started (the owner still
  // posts), so the box cannot have to be freed here.
  std::lock_guard<std::mutex> guard(mutex_);
  Release();
  return false;
}

void CProxyPostbox::CRelay::Execute() {
  box->Run(*command);
}

void CProxyPostbox::Run(Core::ICommand& command) {
  bool free = false;
  {
    // Held while the member command runs, so that Close waits for it.
    std::lock_guard<std::mutex> guard(mutex_);
    if (open_) command.Execute();
    free = Release();
  }
  if (free) delete this;
}

bool CProxyPostbox::Release() {
  return queued_.fetch_sub(1, std::memory_order_acq_rel) == 1 && !open_;
}

void CProxyPostbox::Close() {
  bool free = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    open_ = false;
    free = queued_.load(std::memory_order_acquire) == 0;
  }
  if (free) delete this;
}

}  // namespace Omber::DataModel
