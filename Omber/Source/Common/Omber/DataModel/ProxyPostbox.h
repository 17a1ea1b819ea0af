#pragma once
// The way a thread proxy posts its own member commands to the thread it
// serves without allocating per post, and without a queued post ever
// reaching the proxy after it is gone.
//
// A postbox is opened by the proxy with the member commands it will post
// (at most kMaxCommands, not owned). Post queues the postbox's relay for one
// of them on an invoker, without ownership; the relay runs the member
// command when the invoker gets to it, unless the proxy has closed the box
// meanwhile. The proxy closes the box in its destructor, after it has
// stopped posting (its listeners are gone): from then on no relay runs a
// member command, a relay running one on another thread is waited for, and
// the box frees itself when the last queued relay has run (at once when
// none is queued). A relay that its invoker discards without running is
// never counted back, and the box (a few dozen bytes) is then left behind.
//
// Thread safety: Post may be called from any thread until Close starts;
// relays run on the invoker's thread; Close is called once, by the proxy,
// and never from inside one of the member commands (it would wait for
// itself). Real-time safety: Post does not allocate; it does what the
// invoker's InvokeLater does.

#include <Omber/Core/Command.h>
#include <Omber/System/ThreadInvoker.h>

#include <atomic>
#include <initializer_list>
#include <mutex>

namespace Omber::DataModel {

class CProxyPostbox {
 public:
  static constexpr int kMaxCommands = 4;

  // A new open box for the given commands, in this order (index 0 first).
  static CProxyPostbox* Open(std::initializer_list<Core::ICommand*> commands);
  CProxyPostbox(const CProxyPostbox&) = delete;
  CProxyPostbox& operator=(const CProxyPostbox&) = delete;

  // Queues the command of that index on the invoker (InvokeLater, not owned).
  // The invoker's answer is returned.
  bool Post(System::IThreadInvoker& invoker, int index);
  // Ends the owner's part; the box frees itself (see above). The pointer is
  // not to be used afterwards.
  void Close();

  // How many posted relays have not run yet.
  int GetQueuedCount() const { return queued_.load(std::memory_order_acquire); }

 private:
  class CRelay : public Core::ICommand {
   public:
    void Execute() override;
    CProxyPostbox* box = nullptr;
    Core::ICommand* command = nullptr;
  };

  CProxyPostbox() = default;
  ~CProxyPostbox() = default;
  void Run(Core::ICommand& command);
  // Counts one relay back; frees the box when it is closed and nothing is
  // queued. Called with the mutex held; true when the box must be freed.
  bool Release();

  std::mutex mutex_;
  bool open_ = true;
  std::atomic<int> queued_{0};
  CRelay relays_[kMaxCommands];
};

}  // namespace Omber::DataModel
