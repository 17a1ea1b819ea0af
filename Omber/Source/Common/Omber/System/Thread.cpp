#include <Omber/System/Thread.h>

namespace Omber::System {

CThread::CThread(EntryFunction entry, void* argument, bool spawnNow) : argument_(argument), entry_(entry) {
  if (spawnNow) Spawn(-1.0f);
}

CThread::~CThread() {
  EndBeforeDestruction();
}

void CThread::EndBeforeDestruction() {
  entry_.store(nullptr, std::memory_order_release);
  if (!joinable_) return;
  if (IsCurrentThread()) {
    pthread_detach(handle_.load());
    joinable_ = false;
  } else {
    Wait(-1);
  }
}

void* CThread::ThreadMain(void* self) noexcept {
  auto* thread = static_cast<CThread*>(self);
  // Spawn publishes the thread's handle, state and priority before the entry
  // may run (and may destroy the object from this thread).
  thread->spawnLock_.lock();
  thread->spawnLock_.unlock();
  // Read once: the owner may clear the entry while destroying the object, and
  // the object may be gone once the entry returns.
  EntryFunction entry = thread->entry_.load(std::memory_order_acquire);
  if (entry != nullptr) entry(thread->argument_);
  return nullptr;
}

void CThread::Spawn(float priority) {
  if (joinable_) Wait(-1);  // the previous run ends before a new one starts
  terminateRequested_.store(false, std::memory_order_release);
  std::lock_guard<std::mutex> guard(spawnLock_);
  Threading::ThreadId handle{};
  if (pthread_create(&handle, nullptr, &CThread::ThreadMain, this) != 0) return;
  handle_.store(handle, std::memory_order_release);
  hasThread_.store(true, std::memory_order_release);
  joinable_ = true;
  if (priority >= 0.0f) Threading::SetThreadPriority(handle, priority);
}

void CThread::Terminate() {
  terminateRequested_.store(true, std::memory_order_release);
}

bool CThread::IsCurrentThread() const {
  return hasThread_.load(std::memory_order_acquire) &&
         Threading::CompareThreads(handle_.load(std::memory_order_acquire), Threading::GetCurrentThreadId());
}

void CThread::Wait(int milliseconds) const {
  if (milliseconds != -1 || !joinable_) return;
  // A thread cannot join itself; the owner joins it later.
  const Threading::ThreadId handle = handle_.load(std::memory_order_acquire);
  if (Threading::CompareThreads(handle, Threading::GetCurrentThreadId())) return;
  Threading::JoinThread(handle);
  joinable_ = false;
}

Threading::ThreadId CThread::GetId() const {
  return handle_.load(std::memory_order_acquire);
}

}  // namespace Omber::System
