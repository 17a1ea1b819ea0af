/*
 * Turns differences between thread clock readings into a budget's shared total. Scopes form a
 * per-thread stack through current_ and previous_, and each holds the reading its next charge
 * counts from. Checks count steps first, then charge through the innermost scope and test the
 * past-deadline flag. Nothing here clears that flag, so later checks fail without reading the
 * clock.
 */
#include <Omber/Core/WorkBudget.h>

#include <time.h>

#include <utility>

namespace Omber::Core {

CWorkBudget::CWorkBudget(std::chrono::nanoseconds limit, std::shared_ptr<CMemoryAccount> memory,
                         std::string what)
    : limit_(limit * kBuildSlowdown), memory_(std::move(memory)), what_(std::move(what)) {}

long long CWorkBudget::ReadThreadClock() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void CWorkBudget::Add(long long nanoseconds) {
  if (nanoseconds <= 0) return;
  // fetch_add returns the total before this addition, so the new part is added again for the test.
  // A total equal to the limit still passes.
  long long const spent = spent_.fetch_add(nanoseconds, std::memory_order_relaxed) + nanoseconds;
  if (spent > limit_.count()) past_.store(true, std::memory_order_relaxed);
}

bool CWorkBudget::CheckDeadline() {
  return CheckDeadline(1);
}

bool CWorkBudget::CheckDeadline(int steps) {
  if (IsPastDeadline()) return false;
  // A count of 1024 or more skips the addition, so steps_ cannot overflow. With steps_ at 1000, a
  // call with 30 reaches 1030 and goes on to read the clock.
  if (steps < kStepsPerClockRead && (steps_ += steps) < kStepsPerClockRead) return true;
  steps_ = 0;
  return CheckDeadlineNow();
}

bool CWorkBudget::CheckDeadlineNow() {
  // Only the thread's own scope knows where its last read was: another
  // thread's time is charged by that thread.
  if (current_ != nullptr && current_->budget_ == this) current_->Charge(ReadThreadClock());
  return !IsPastDeadline();
}

std::chrono::nanoseconds CWorkBudget::GetSpent() {
  if (current_ != nullptr && current_->budget_ == this) current_->Charge(ReadThreadClock());
  return std::chrono::nanoseconds(spent_.load(std::memory_order_relaxed));
}

std::string CWorkBudget::DescribeDeadline() const {
  return what_ + " needs more than " +
         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(limit_).count()) +
         " ms of processor time";
}

CWorkBudget* CWorkBudget::GetCurrent() {
  return current_ != nullptr ? current_->budget_ : nullptr;
}

bool CWorkBudget::CheckCurrentDeadline() {
  CWorkBudget* budget = GetCurrent();
  return budget == nullptr || budget->CheckDeadline();
}

bool CWorkBudget::IsCurrentPastDeadline() {
  CWorkBudget* budget = GetCurrent();
  return budget != nullptr && budget->IsPastDeadline();
}

CWorkBudget::CScope::CScope(CWorkBudget* budget)
    : CScope(budget, budget != nullptr ? budget->GetMemory().get() : nullptr) {}

CWorkBudget::CScope::CScope(CWorkBudget* budget, CMemoryAccount* memory)
    : budget_(budget),
      memory_(memory),
      previous_(current_),
      here_(budget != nullptr && budget->chargesShare_ ? budget->share_.get() : nullptr),
      lastRead_(ReadThreadClock()) {
  // The same reading ends the outer scope's interval and starts this one, so no time is lost or
  // charged twice.
  if (previous_ != nullptr) previous_->Charge(lastRead_);
  current_ = this;
}

CWorkBudget::CScope::~CScope() {
  long long const now = ReadThreadClock();
  Charge(now);
  // Without this the outer scope would also charge the inner scope's time.
  if (previous_ != nullptr) previous_->lastRead_ = now;
  current_ = previous_;
}

void CWorkBudget::CScope::Charge(long long now) {
  if (budget_ != nullptr) {
    budget_->Add(now - lastRead_);
    // Keeps a negative difference, such as after a failed read's 0, from becoming a huge unsigned
    // value.
    if (budget_->chargesShare_ && now > lastRead_)
      budget_->share_->Charge(CCoreShare::Now(), static_cast<std::uint64_t>(now - lastRead_));
  }
  lastRead_ = now;
}

}  // namespace Omber::Core
