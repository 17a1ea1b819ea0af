#include <Plugins/Filters/ScriptThread.h>

#include <Omber/System/Threading.h>

namespace PluginsFilters::QuillonFilter {
namespace {

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

CScriptThread::CScriptThread(float priority, int spins) : spins_(spins < 0 ? 0 : spins) {
  thread_ = std::thread([this] { Loop(); });
  id_.store(thread_.get_id());
  Omber::System::Threading::SetThreadPriority(thread_.native_handle(), priority);
}

CScriptThread::~CScriptThread() {
  Lock();
  WaitWhile(kRequested);
  state_.store(kStop, std::memory_order_release);
  state_.notify_all();
  Unlock();
  thread_.join();
}

void CScriptThread::Lock() {
  // Callers are few and hold the slot for one hand-off: spin, then yield.
  for (int i = 0; callers_.exchange(true, std::memory_order_acquire); ++i) {
    if (i < spins_)
      Pause();
    else
      std::this_thread::yield();
  }
}

void CScriptThread::WaitWhile(std::uint32_t state) {
  for (int i = 0; i < spins_; ++i) {
    if (state_.load(std::memory_order_acquire) != state) return;
    Pause();
  }
  while (state_.load(std::memory_order_acquire) == state) state_.wait(state, std::memory_order_acquire);
}

void CScriptThread::HandOver(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) {
  WaitWhile(kRequested);
  command_ = &command;
  owned_ = ownership == Omber::Core::kOwned;
  state_.store(kRequested, std::memory_order_release);
  state_.notify_all();
}

bool CScriptThread::InvokeAndWait(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) {
  if (IsCurrentThread()) {
    command.Execute();
    if (ownership == Omber::Core::kOwned) delete &command;
    return true;
  }
  Lock();
  HandOver(command, ownership);
  WaitWhile(kRequested);
  Unlock();
  return true;
}

bool CScriptThread::InvokeLater(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) {
  Lock();
  HandOver(command, ownership);
  Unlock();
  return true;
}

void CScriptThread::Wait() {
  if (IsCurrentThread()) return;
  WaitWhile(kRequested);
}

void CScriptThread::Loop() {
  for (;;) {
    WaitWhile(kIdle);
    if (state_.load(std::memory_order_acquire) == kStop) return;
    command_->Execute();
    if (owned_) delete command_;
    command_ = nullptr;
    state_.store(kIdle, std::memory_order_release);
    state_.notify_all();
  }
}

}  // namespace PluginsFilters::QuillonFilter
