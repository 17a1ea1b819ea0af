#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/DataModel/ChangePropagation.h>

#include <algorithm>
#include <queue>
#include <vector>

namespace Omber::DataModel {

struct CChangeFollower::CState {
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
  CState const* cause = nullptr;
};

namespace {

// Deeper than this, a follower is taken to be in a loop and keeps this depth.
constexpr int kMaxDepth = 1 << 24;

thread_local std::uint64_t tellCount = 0;

// The propagation of one thread: the scheduled followers by depth, then by
// the order they were scheduled in.
class CPropagation : public virtual Core::ICommand {
 public:
  void Schedule(std::shared_ptr<CChangeFollower::CState> const& state, CChangeFollower::CState const* by) {
    if (!running_ && (!waiting_ || Core::GetNotificationDepth() < waitDepth_)) {
      // A new propagation (also after one whose pass ended by an exception).
      waiting_ = false;
      ++propagation_;
      touched_.clear();
    }
    // A change made while a follower tells its listeners comes from that
    // follower, whoever passes it on (a link, a script, a widget).
    if (by == nullptr) by = current_;
    if (state->propagation != propagation_) {
      state->propagation = propagation_;
      state->runs = 0;
      state->cause = nullptr;
      touched_.push_back(state);
    }
    if (!state->queued) {
      if (state->runs >= CChangeFollower::kMaxRunsPerChange) return;
      // Told already in this change: told again when reached by another path
      // (its depth was learnt too shallow), never by its own telling coming
      // back round a loop.
      if (state->runs > 0 && Causes(*state, by)) return;
    }
    if (by != nullptr && state->depth <= by->depth) {
      state->depth = std::min(by->depth + 1, kMaxDepth);
      // A queued entry of the old depth is passed over.
      if (state->queued) queue_.push({state->depth, order_++, state});
    }
    if (state->queued) return;
    state->cause = by != nullptr && by->propagation == propagation_ ? by : nullptr;
    state->queued = true;
    queue_.push({state->depth, order_++, state});
    if (running_ || waiting_) return;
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
    try {
      while (!queue_.empty()) {
        if (!Core::CWorkBudget::CheckCurrentDeadline()) {
          Drop();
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
        current_ = nullptr;
      }
    } catch (...) {
      Drop();
      throw;
    }
    running_ = false;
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
  bool Causes(CChangeFollower::CState const& state, CChangeFollower::CState const* by) const {
    for (CChangeFollower::CState const* at = by; at != nullptr && at->propagation == propagation_;
         at = at->cause) {
      if (at == &state) return true;
      if (!Core::CWorkBudget::CheckCurrentDeadline()) return true;
    }
    return false;
  }

  void Drop() {
    while (!queue_.empty()) {
      queue_.top().state->queued = false;
      queue_.pop();
    }
    current_ = nullptr;
    running_ = false;
  }

  std::priority_queue<CEntry, std::vector<CEntry>, CLater> queue_;
  // Every follower scheduled in this propagation, kept alive for Causes.
  std::vector<std::shared_ptr<CChangeFollower::CState>> touched_;
  // The follower telling now, or null.
  CChangeFollower::CState const* current_ = nullptr;
  std::uint64_t order_ = 0;
  std::uint64_t propagation_ = 0;
  int waitDepth_ = 0;
  bool waiting_ = false;
  bool running_ = false;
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

void CChangeFollower::FollowDepthOf(const CChangeFollower& source) {
  if (state_->depth <= source.state_->depth) state_->depth = std::min(source.state_->depth + 1, kMaxDepth);
}

int CChangeFollower::GetDepth() const {
  return state_->depth;
}

std::uint64_t CChangeFollower::GetTellCount() {
  return tellCount;
}

}  // namespace Omber::DataModel
