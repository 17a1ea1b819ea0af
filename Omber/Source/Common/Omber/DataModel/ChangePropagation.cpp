#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/ChangePropagation.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <queue>
#include <utility>
#include <vector>

namespace Omber::DataModel {

struct CChangeFollower::CState : std::enable_shared_from_this<CChangeFollower::CState> {
  explicit CState(CChangeFollower* owner) : follower(owner) {}
  CChangeFollower* follower;  // null once the follower went
  int depth = 1;
  // The propagation that `runs` counts for.
  std::uint64_t propagation = 0;
  int runs = 0;
  bool queued = false;
  // The follower whose telling scheduled this one last in `propagation`
  // (null: a change from outside). Followed only while that propagation
  // runs, which keeps the states it reaches alive.
  CState* cause = nullptr;
  // The followers that this one's tellings scheduled in `propagation`: they
  // are deeper, and are made deeper again when this one is.
  std::vector<CState*> scheduled;
  // The last follower and telling that listed this one in its `scheduled`.
  CState const* listedBy = nullptr;
  int listedAt = 0;
  // The depth raise that visited this follower last.
  std::uint64_t raise = 0;
};

namespace {

// Deeper than this, a follower is taken to be in a loop and keeps this depth.
constexpr int kMaxDepth = 1 << 24;

thread_local std::uint64_t tellCount = 0;

// The propagation of one thread: the scheduled followers by depth, then by
// the order they were scheduled in.
class CPropagation : public virtual Core::ICommand {
 public:
  void Schedule(std::shared_ptr<CChangeFollower::CState> const& state, CChangeFollower::CState* by) {
    // A new propagation, unless one runs, waits for its pass or is held.
    if (held_ == 0 && Idle()) Start();
    // A change made while a follower tells its listeners comes from that
    // follower, whoever passes it on (a link, a script, a widget).
    if (by == nullptr) by = current_;
    Touch(*state);
    // A follower writing outside its telling joins the propagation too, so
    // that what it schedules is deepened with it.
    if (by != nullptr) Touch(*by);
    if (!state->queued) {
      if (state->runs >= CChangeFollower::kMaxRunsPerChange) return;
      // Told already in this change: told again when reached by another path
      // (its depth was learnt too shallow), never by its own telling coming
      // back round a loop.
      if (state->runs > 0 && Causes(*state, by)) return;
    }
    if (by != nullptr && (state->listedBy != by || state->listedAt != by->runs)) {
      state->listedBy = by;
      state->listedAt = by->runs;
      by->scheduled.push_back(state.get());
    }
    if (by != nullptr && by != state.get() && state->depth <= by->depth) Deepen(*state, by->depth + 1);
    if (state->queued) return;
    state->cause = by;
    state->queued = true;
    queue_.push({state->depth, order_++, state});
    if (running_ || waiting_ || held_ > 0) return;
    Run();
  }

  // Schedules the follower, then tells it at once when this change has not
  // told it yet, nothing holds the propagation and the notification passes
  // running on this thread are not too deep; else it waits its turn.
  void ScheduleOrTell(std::shared_ptr<CChangeFollower::CState> const& state, CChangeFollower::CState* by) {
    Schedule(state, by);
    if (!state->queued || state->runs > 0 || held_ > 0) return;
    if (Core::GetNotificationDepth() >= CChangeFollower::kMaxImmediateDepth) return;
    if (!Core::CWorkBudget::CheckCurrentDeadline()) return;  // the propagation drops it
    // Kept alive while it tells, whatever its telling does to the follower.
    std::shared_ptr<CChangeFollower::CState> const telling = state;
    telling->queued = false;
    ++telling->runs;
    if (telling->follower == nullptr) return;
    ++tellCount;
    struct CRestore {
      CChangeFollower::CState*& current;
      CChangeFollower::CState* previous;
      ~CRestore() { current = previous; }
    } const restore{current_, std::exchange(current_, telling.get())};
    telling->follower->TellChange();
  }

  void Hold() {
    if (held_++ == 0 && Idle()) Start();
  }
  // Runs what was scheduled meanwhile once the last hold ends (`run`: not
  // by an exception), unless a propagation runs or waits for its pass.
  void Release(bool run) {
    if (--held_ > 0 || !run || queue_.empty() || !Idle()) return;
    Run();
  }

  // Whether no propagation runs or waits for a pass (one that waited for a
  // pass that ended by an exception waits no more).
  bool Idle() {
    if (running_) return false;
    if (waiting_ && Core::GetNotificationDepth() >= waitDepth_) return false;
    waiting_ = false;
    return true;
  }

  // Tells the scheduled followers now, or once the notification pass that
  // runs now has reached all its listeners.
  void Run() {
    const int depth = Core::GetNotificationDepth();
    if (depth == 0) {
      Execute();
      return;
    }
    waiting_ = true;
    waitDepth_ = depth;
    Core::RunAfterNotification(this, depth);
  }

  // Runs the propagation. Past the current work's deadline the followers
  // still scheduled are not told: the work stops there.
  void Execute() override {
    waiting_ = false;
    running_ = true;
    CChangeFollower::CState* const writing = current_;
    try {
      while (!queue_.empty()) {
        if (!Core::CWorkBudget::CheckCurrentDeadline()) {
          Drop();
          current_ = writing;
          return;
        }
        const CEntry entry = queue_.top();
        queue_.pop();
        CChangeFollower::CState& state = *entry.state;
        if (!state.queued || entry.depth != state.depth) continue;
        state.queued = false;
        ++state.runs;
        if (state.follower == nullptr) continue;
        ++tellCount;
        current_ = &state;
        state.follower->TellChange();
        current_ = writing;
      }
    } catch (...) {
      Drop();
      current_ = writing;
      throw;
    }
    running_ = false;
  }

  // Makes `state` one of this propagation's: not told yet, scheduling nothing
  // yet, and kept alive while the propagation runs.
  void Touch(CChangeFollower::CState& state) {
    if (state.propagation == propagation_) return;
    state.propagation = propagation_;
    state.runs = 0;
    state.cause = nullptr;
    state.scheduled.clear();
    state.listedBy = nullptr;
    touched_.push_back(state.shared_from_this());
  }

  void Start() {
    ++propagation_;
    touched_.clear();
  }

  // Gives `state` at least `depth`, and what its tellings scheduled in this
  // propagation a depth below it, and so on (each follower once): those
  // wait for it to be told again instead of being told before it. A queued
  // entry of an old depth is passed over.
  void Deepen(CChangeFollower::CState& state, int depth) {
    ++raise_;
    raising_.clear();
    raising_.push_back({&state, depth});
    while (!raising_.empty()) {
      auto const [at, wanted] = raising_.back();
      raising_.pop_back();
      if (at->raise == raise_ || at->depth >= wanted) continue;
      at->raise = raise_;
      at->depth = std::min(wanted, kMaxDepth);
      if (at->queued) queue_.push({at->depth, order_++, at->shared_from_this()});
      if (at->propagation != propagation_ || !Core::CWorkBudget::CheckCurrentDeadline()) continue;
      // Last first, so that they keep the order they were scheduled in.
      for (auto next = at->scheduled.rbegin(); next != at->scheduled.rend(); ++next)
        raising_.push_back({*next, at->depth + 1});
    }
  }

  // The follower whose changes count as its telling now (CWriting).
  CChangeFollower::CState* SwapCurrent(CChangeFollower::CState* state) {
    return std::exchange(current_, state);
  }

 private:
  struct CEntry {
    int depth;
    std::uint64_t order;
    std::shared_ptr<CChangeFollower::CState> state;
  };
  struct CLater {
    bool operator()(CEntry const& a, CEntry const& b) const {
      return a.depth != b.depth ? a.depth > b.depth : a.order > b.order;
    }
  };

  // Whether `state`'s telling led to `by`'s (following the causes back).
  // A chain longer than the followers of the propagation turns round (a
  // writer told after what it scheduled): a loop too.
  bool Causes(CChangeFollower::CState const& state, CChangeFollower::CState const* by) const {
    std::size_t steps = 0;
    for (CChangeFollower::CState const* at = by; at != nullptr && at->propagation == propagation_;
         at = at->cause) {
      if (at == &state || ++steps > touched_.size()) return true;
      if (!Core::CWorkBudget::CheckCurrentDeadline()) return true;
    }
    return false;
  }

  void Drop() {
    while (!queue_.empty()) {
      queue_.top().state->queued = false;
      queue_.pop();
    }
    running_ = false;
  }

  std::priority_queue<CEntry, std::vector<CEntry>, CLater> queue_;
  // Every follower scheduled in this propagation, kept alive for Causes.
  std::vector<std::shared_ptr<CChangeFollower::CState>> touched_;
  // The follower telling now, or null.
  CChangeFollower::CState* current_ = nullptr;
  // Deepen's work list and pass.
  std::vector<std::pair<CChangeFollower::CState*, int>> raising_;
  std::uint64_t raise_ = 0;
  std::uint64_t order_ = 0;
  std::uint64_t propagation_ = 0;
  int waitDepth_ = 0;
  bool waiting_ = false;
  bool running_ = false;
  int held_ = 0;
};

CPropagation& ThreadPropagation() {
  thread_local CPropagation propagation;
  return propagation;
}

}  // namespace

CChangeFollower::CChangeFollower() : state_(std::make_shared<CState>(this)) {}

CChangeFollower::~CChangeFollower() {
  state_->follower = nullptr;
}

void CChangeFollower::ScheduleChange(const CChangeFollower* by) {
  ThreadPropagation().Schedule(state_, by != nullptr ? by->state_.get() : nullptr);
}

void CChangeFollower::ChangeNow(const CChangeFollower* by) {
  ThreadPropagation().ScheduleOrTell(state_, by != nullptr ? by->state_.get() : nullptr);
}

CChangeFollower::CWriting::CWriting(const CChangeFollower& follower)
    : previous_(ThreadPropagation().SwapCurrent(follower.state_.get())) {}

CChangeFollower::CWriting::~CWriting() {
  ThreadPropagation().SwapCurrent(previous_);
}

CChangeFollower::CHold::CHold() : exceptions_(std::uncaught_exceptions()) {
  ThreadPropagation().Hold();
}

CChangeFollower::CHold::~CHold() noexcept(false) {
  ThreadPropagation().Release(std::uncaught_exceptions() == exceptions_);
}

void CChangeFollower::FollowDepthOf(const CChangeFollower& source) {
  if (state_->depth <= source.state_->depth) ThreadPropagation().Deepen(*state_, source.state_->depth + 1);
}

int CChangeFollower::GetDepth() const {
  return state_->depth;
}

std::uint64_t CChangeFollower::GetTellCount() {
  return tellCount;
}

}  // namespace Omber::DataModel
