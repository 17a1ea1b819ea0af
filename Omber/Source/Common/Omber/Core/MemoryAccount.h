#pragma once
// CMemoryAccount: the bytes of memory that one source of outside input (a
// skin, with everything it loads and runs) may hold at one time, charged
// where the memory is taken: by a script engine's allocator, an image
// decoder before it decodes, a surface before it is allocated, a recorder
// before it sizes its history.
//
// Accounts form a chain: an account made as a part of a whole counts what it
// takes against its own limit and against every whole above it at once, and
// gives back to them what it still holds when it is destroyed. A take is all
// or nothing; a refused take leaves every account of the chain as it was and
// marks this account refused (WasRefused), so that the work that asked can
// end and say which limit stopped it.
//
// The current account: code below the skin engine that takes memory on
// behalf of whatever runs (image loaders, script heaps) charges the calling
// thread's current account, set for a stretch of work by a CScope. No
// current account means nothing is charged (trusted work, the audio thread).
// What outlives the work that charged it (a decoded image) keeps its account
// alive, through shared_from_this: an account made current must be owned by
// a shared_ptr to be charged by such objects.
//
// Thread safety: Take, Give and the getters may be called from any thread
// (worker models and script threads charge the account of their skin); the
// counts are atomic. The current account is per thread. Real-time safety:
// Take and Give are lock-free and never allocate.

#include <atomic>
#include <memory>

namespace Omber::Core {

class CMemoryAccount : public std::enable_shared_from_this<CMemoryAccount> {
 public:
  // An account of `limit` bytes (0 or less: no limit of its own), a part of
  // `whole` when that is not null.
  explicit CMemoryAccount(long long limit, std::shared_ptr<CMemoryAccount> whole = nullptr)
      : limit_(limit), whole_(std::move(whole)) {}
  // Gives what this account still holds back to its whole.
  ~CMemoryAccount() {
    long long const held = held_.load();
    if (whole_ != nullptr && held > 0) whole_->Give(held);
  }
  CMemoryAccount(CMemoryAccount const&) = delete;
  CMemoryAccount& operator=(CMemoryAccount const&) = delete;

  // Takes `bytes` (not negative) from this account and every whole above
  // it: all of it, or nothing when one of them would pass its limit.
  bool Take(long long bytes) {
    if (bytes <= 0) return true;
    if (!TakeHere(bytes)) {
      refused_.store(true);
      return false;
    }
    if (whole_ != nullptr && !whole_->Take(bytes)) {
      held_.fetch_sub(bytes);
      refused_.store(true);
      return false;
    }
    return true;
  }

  // Gives back `bytes` taken before, here and to every whole above.
  void Give(long long bytes) {
    if (bytes <= 0) return;
    held_.fetch_sub(bytes);
    if (whole_ != nullptr) whole_->Give(bytes);
  }

  long long GetHeld() const { return held_.load(); }
  long long GetPeak() const { return peak_.load(); }
  long long GetLimit() const { return limit_; }
  // What may still be taken here, the wholes' limits included (a large
  // number when no account of the chain has a limit).
  long long GetRemaining() const {
    long long remaining = limit_ > 0 ? limit_ - held_.load() : kUnlimited;
    if (whole_ != nullptr) {
      long long const whole = whole_->GetRemaining();
      if (whole < remaining) remaining = whole;
    }
    return remaining < 0 ? 0 : remaining;
  }
  // True once a take of this account was refused.
  bool WasRefused() const { return refused_.load(); }
  std::shared_ptr<CMemoryAccount> const& GetWhole() const { return whole_; }

  // The calling thread's current account, or null.
  static CMemoryAccount* GetCurrent() { return current_; }

  // Makes an account the calling thread's current one for the scope's life
  // (null: none), and the previous one current again afterwards.
  class CScope {
   public:
    explicit CScope(CMemoryAccount* account) : previous_(current_) { current_ = account; }
    ~CScope() { current_ = previous_; }
    CScope(CScope const&) = delete;
    CScope& operator=(CScope const&) = delete;

   private:
    CMemoryAccount* previous_;
  };

  static constexpr long long kUnlimited = 1LL << 62;

 private:
  bool TakeHere(long long bytes) {
    long long held = held_.load();
    for (;;) {
      if (limit_ > 0 && (bytes > limit_ || held > limit_ - bytes)) return false;
      if (held_.compare_exchange_weak(held, held + bytes)) break;
    }
    long long const now = held + bytes;
    long long peak = peak_.load();
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
    return true;
  }

  long long const limit_;
  std::atomic<long long> held_{0};
  std::atomic<long long> peak_{0};
  std::atomic<bool> refused_{false};
  std::shared_ptr<CMemoryAccount> const whole_;
  static inline thread_local CMemoryAccount* current_ = nullptr;
};

}  // namespace Omber::Core
