#pragma once
// CScriptThread: the scripted filter's script thread, a dedicated thread
// with a single command slot built for one hand-off per audio block. A
// caller hands a command over and waits: both sides spin briefly on one
// atomic word before they sleep on it, so that a command that runs for less
// than the spin costs no system call on either side, and a waiting side that
// has gone to sleep is woken by the other's store.
//
// At most one command is in flight: every hand-off (and Wait) first waits
// for the one before to finish. Commands run one at a time, in the order
// they were handed over. Called on the script thread itself, InvokeAndWait
// runs the command at once, inside the call.
//
// Threads: the invoke operations and Wait from any thread; callers from
// several threads are serialised among themselves. The destructor must not
// run on the script thread. Real-time safety: InvokeAndWait blocks until the
// command has run (the audio thread calls it only with commands that are
// real-time safe themselves); it allocates nothing and takes no lock.
//
// Life cycle: the thread runs from construction to destruction; the
// destructor lets the command in flight finish, then joins the thread.

#include <Omber/System/ThreadInvoker.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace PluginsFilters::QuillonFilter {

class CScriptThread : public virtual Omber::System::IThreadInvoker {
 public:
  // Pause instructions either side spins before it sleeps (a few tens of
  // microseconds on current processors).
  static constexpr int kDefaultSpins = 2048;

  // Starts the thread at that priority (Threading::SetThreadPriority; 1.0
  // asks for real-time scheduling).
  explicit CScriptThread(float priority = 1.0f, int spins = kDefaultSpins);
  ~CScriptThread() override;
  CScriptThread(const CScriptThread&) = delete;
  CScriptThread& operator=(const CScriptThread&) = delete;

  // Runs the command on the script thread and returns after it has run. True.
  bool InvokeAndWait(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) override;
  // Hands the command over and returns at once. True.
  bool InvokeLater(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership) override;
  bool IsCurrentThread() const override { return std::this_thread::get_id() == id_.load(); }
  // Returns once the command in flight, if any, has finished.
  void Wait();

 private:
  enum : std::uint32_t { kIdle = 0, kRequested = 1, kStop = 2 };

  void Loop();
  void Lock();
  void Unlock() { callers_.store(false, std::memory_order_release); }
  // Waits, spinning first, while the slot's state is `state`.
  void WaitWhile(std::uint32_t state);
  void HandOver(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership);

  const int spins_;
  std::atomic<std::uint32_t> state_{kIdle};
  std::atomic<bool> callers_{false};
  Omber::Core::ICommand* command_ = nullptr;
  bool owned_ = false;
  std::atomic<std::thread::id> id_{};
  std::thread thread_;
};

}  // namespace PluginsFilters::QuillonFilter
