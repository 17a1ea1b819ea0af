#pragma once
// CScriptThread: the scripted filter's script thread, a dedicated thread
// with a single command slot built for one hand-off per audio block. A
// caller hands a command over and waits for it to run.
//
// At most one command is in flight: every hand-off (and Wait) first waits
// for the one before to finish. Commands run one at a time, in the order
// they were handed over. Called on the script thread itself, InvokeAndWait
// runs the command at once, inside the call.
//
// The hand-off protocol. The slot's state is one 32-bit word: a phase (idle,
// requested, stop) and a sleeper bit. Each phase change is one atomic
// exchange, and the side that makes it wakes the word when the exchange
// found the sleeper bit set. A side that waits for the phase to change spins
// on the word first; to sleep it sets the sleeper bit with a compare-and-swap
// that succeeds only while the phase is still the one it waits on, then
// sleeps in the kernel only while the word still holds exactly that value
// (os_sync_wait_on_address: the test and the sleep are one step). Every
// change of the word after the bit was set therefore comes with a wake, and a
// change before it makes the compare-and-swap or the kernel's test fail: no
// wake-up can be lost, whatever the two threads' priorities and timing.
// Callers from several threads take a small lock of the same kind (free,
// held, held with sleepers) before they touch the slot.
//
// The waiting strategy, chosen from measurements of the filter at a host's
// pace and back to back (Plugins/Filters/bench, README.md there; 48 kHz,
// both threads real-time, pinned to 2 cores of a shared 8-core server):
// - The caller (the audio thread) spins up to kDefaultCallerSpinMicroseconds
//   for its command to finish before it sleeps. The audio thread has nothing
//   else to do meanwhile, and sleeping would add one wake of a sleeping
//   thread to the block (16 us median, 43 us p99 here); beyond a
//   millisecond of script work that wake is a small share of the block.
// - The script thread spins kDefaultThreadSpinMicroseconds after each
//   command, long enough to catch the next command of the same block and
//   blocks rendered back to back, then sleeps. Back to back a hand-off costs
//   0.2 us (median, lightly loaded machine; 0.4 us while both sides'
//   bookkeeping shared the slot's cache line); an empty AngelScript block
//   through the whole instance 0.75 us, 0.056 % of a 64-frame block (p99
//   0.10 %).
// - At a host's pace the script thread would be asleep at every block (a
//   hand-off then costs 18 us, one wake). So the caller may say when its next
//   hand-off will come (ExpectNextHandOffIn; the filter passes one block's
//   duration): after kFollowUpSpinMicroseconds the script thread sleeps with
//   a time-out until kDefaultLeadMicroseconds before that time and spins
//   until as long after it, so that a block arriving on time finds it awake:
//   a paced hand-off then costs 1.8 us, and an empty block through the
//   instance 9.1 us median, 0.68 % of the block (25 us and 1.85 % without);
//   the whole paced run used 15.7 % of one core against 13.8 % (all threads,
//   the benchmark's own included). When no block comes by the end of that
//   window (the host stopped) the thread sleeps until woken: an idle
//   instance between blocks sleeps and burns no core.
// - Spinning is bounded in time (not in pause instructions, whose length
//   varies tenfold between processors), and after kPureSpinMicroseconds it
//   yields the processor between its looks: two real-time threads of the
//   same priority on one processor would otherwise hold each other off for
//   a whole spin (a hand-off on one processor costs 45 us, not 1 ms).
//
// Threads: the invoke operations and Wait from any thread; callers from
// several threads are serialised among themselves. The destructor must not
// run on the script thread. Real-time safety: InvokeAndWait blocks until the
// command has run (the audio thread calls it only with commands that are
// real-time safe themselves); it allocates nothing and takes no lock that
// can sleep on anything but another caller's hand-off.
//
// Life cycle: the thread runs from construction to destruction; the
// destructor lets the command in flight finish, then joins the thread.

#include <Omber/System/ThreadInvoker.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace PluginsFilters::QuillonFilter {

class CScriptThread : public virtual Omber::System::IThreadInvoker {
 public:
  static constexpr int kDefaultCallerSpinMicroseconds = 1000;
  static constexpr int kDefaultThreadSpinMicroseconds = 50;
  static constexpr int kDefaultLeadMicroseconds = 100;
  // After a command with an expected next hand-off: the spin that catches
  // the same block's next command before the timed sleep.
  static constexpr int kFollowUpSpinMicroseconds = 10;
  // The part of any spin made of pause instructions only.
  static constexpr int kPureSpinMicroseconds = 20;

  // Starts the thread at that priority (Threading::SetThreadPriority; 1.0
  // asks for real-time scheduling). A spin of 0 sleeps at once; a lead of 0
  // ignores expected hand-offs.
  explicit CScriptThread(float priority = 1.0f, int callerSpinMicroseconds = kDefaultCallerSpinMicroseconds,
                         int threadSpinMicroseconds = kDefaultThreadSpinMicroseconds,
                         int leadMicroseconds = kDefaultLeadMicroseconds);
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
  // Says that the caller's next hand-off will come about `nanoseconds` after
  // the one it makes next (one block's duration at a host's pace; 0 for no
  // expectation). After that command the script thread sleeps until the lead
  // before the expected time and spins until the lead after it, then sleeps
  // as usual. Any thread, before the hand-off; real-time safe.
  void ExpectNextHandOffIn(std::int64_t nanoseconds) {
    expectedInterval_.store(nanoseconds, std::memory_order_relaxed);
  }

  // Both sides' states in words (the state word, the callers' lock, where the
  // script thread and the latest caller are, commands run so far), for a
  // watchdog that reports a stalled hand-off. Any thread; allocates.
  std::string DescribeState() const;

 private:
  enum : std::uint32_t { kIdle = 0, kRequested = 1, kStop = 2, kPhaseMask = 3, kSleeper = 4 };
  // Where a side is, for DescribeState.
  enum EActivity : std::uint32_t {
    kNone,
    kRunning,
    kSpinning,
    kSleeping,
    kSpinningForLock,
    kSleepingForLock,
    kStopped
  };

  void Loop();
  void Lock();
  void Unlock();
  // Sets the phase and wakes the sleepers the old word announced.
  void Publish(std::uint32_t phase);
  // Waits, spinning first, while the slot's phase is `phase`; `seen`, when
  // given, receives the clock's last reading in the spin (0 after a sleep).
  void WaitWhile(std::uint32_t phase, int spinMicroseconds, std::atomic<std::uint32_t>& activity,
                 std::int64_t* seen = nullptr);
  void HandOver(Omber::Core::ICommand& command, Omber::Core::EOwnership ownership);
  // The script thread's wait for the next command, around the expected
  // hand-off `deadline` (monotonic nanoseconds; 0 for none, and set to 0
  // once it has passed). `seen`: a reading of the clock at most a few looks
  // before the command was seen, or 0.
  void WaitForCommand(std::int64_t& deadline, std::int64_t& seen);
  // Sleeps while the phase is `phase`, at most until `until` (monotonic
  // nanoseconds); true when the phase changed.
  bool SleepWhileUntil(std::uint32_t phase, std::int64_t until);

  // The members are grouped by who writes them, each group on a cache line
  // of its own: a hand-off then moves only the slot's line between the two
  // processors (twice), and neither side's bookkeeping stalls the other's
  // spin.
  static constexpr std::size_t kLine = 64;

  // Read by both sides, written at construction.
  const int callerSpin_;
  const int threadSpin_;
  const std::int64_t lead_;
  std::atomic<std::thread::id> id_{};
  std::thread thread_;
  // The callers' side: their lock (0 free, 1 held, 2 held and another caller
  // sleeps on it) and where the latest caller is.
  alignas(kLine) std::atomic<std::uint32_t> callers_{0};
  std::atomic<std::uint32_t> callerActivity_{kNone};
  // The expectation said for the next hand-off, taken by that hand-off.
  std::atomic<std::int64_t> expectedInterval_{0};
  // The slot: the caller writes the command, its expectation and the
  // request; the script thread only reads them, then writes the end of the
  // command (the one store of its own to this line while a caller spins on
  // it).
  alignas(kLine) std::atomic<std::uint32_t> state_{kIdle};
  Omber::Core::ICommand* command_ = nullptr;
  bool owned_ = false;
  std::int64_t handedInterval_ = 0;
  // The script thread's side.
  alignas(kLine) std::atomic<std::uint32_t> threadActivity_{kNone};
  std::atomic<std::uint64_t> completed_{0};
};

}  // namespace PluginsFilters::QuillonFilter
