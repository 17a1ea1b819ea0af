/*
 * Counts what a skin's load takes of each resource against fixed limits, and holds the deadline
 * and memory account that go with it. Budgets form a chain: a part made by CreatePart points to
 * its whole, and each Take is charged to the part and to every budget above it. A part returns its
 * charges when it is destroyed. The counters are atomic, so a limit holds even when several
 * threads take at once.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>

#include <algorithm>
#include <utility>

namespace Omber::AppEngine {

std::shared_ptr<Core::CMemoryAccount> CSkinLoadBudget::CreateMemory() {
  return std::make_shared<Core::CMemoryAccount>(kMaxMemory);
}

std::shared_ptr<Core::CWorkBudget> CSkinLoadBudget::CreateLoadDeadline(
    std::shared_ptr<Core::CMemoryAccount> memory, std::shared_ptr<Core::CCoreShare> share, bool charged) {
  auto deadline = std::make_shared<Core::CWorkBudget>(kLoadTime, std::move(memory), "the skin's load");
  deadline->SetCoreShare(std::move(share), charged);
  return deadline;
}

namespace {

std::shared_ptr<Core::CWorkBudget> WorkDeadline(std::chrono::nanoseconds limit,
                                                std::shared_ptr<Core::CMemoryAccount> memory,
                                                std::shared_ptr<Core::CCoreShare> share) {
  auto deadline =
      std::make_shared<Core::CWorkBudget>(limit, std::move(memory), "one piece of the skin's work");
  deadline->SetCoreShare(std::move(share), true);
  return deadline;
}

}  // namespace

std::shared_ptr<Core::CWorkBudget> CSkinLoadBudget::CreateWorkDeadline(
    std::shared_ptr<Core::CMemoryAccount> memory, std::shared_ptr<Core::CCoreShare> share) {
  return WorkDeadline(kWorkTime, std::move(memory), std::move(share));
}

// Without a share this is an ordinary work deadline; with one, the time is the shorter of the work
// limit and the share's time.
std::shared_ptr<Core::CWorkBudget> CSkinLoadBudget::CreatePaintDeadline(
    std::shared_ptr<Core::CMemoryAccount> memory, std::shared_ptr<Core::CCoreShare> share) {
  if (share == nullptr) return CreateWorkDeadline(std::move(memory), nullptr);
  // Given, as every limit, as the plain build's figure, which the budget scales.
  constexpr std::chrono::nanoseconds kShareTime(static_cast<long long>(Core::CCoreShare::GetShareTime()) /
                                                Core::CWorkBudget::kBuildSlowdown);
  // The share's time was divided by the slowdown because the budget multiplies it back: 40 ms at a
  // slowdown of 4 is passed as 10 ms.
  return WorkDeadline(std::min<std::chrono::nanoseconds>(kWorkTime, kShareTime), std::move(memory),
                      std::move(share));
}

namespace {

std::shared_ptr<Core::CWorkBudget> CurrentDeadline() {
  Core::CWorkBudget* current = Core::CWorkBudget::GetCurrent();
  // Gives shared ownership, so the deadline may outlive the scope that made it current. The result
  // is null if no shared_ptr owns it, where shared_from_this would throw.
  return current != nullptr ? current->weak_from_this().lock() : nullptr;
}

}  // namespace

CSkinLoadBudget::CSkinLoadBudget(CLimits const& limits, std::shared_ptr<Core::CWorkBudget> deadline)
    : limits_(limits), deadline_(std::move(deadline)) {
  // The deadline is settled before the memory, which is taken from it: the one given, else the
  // thread's current one, else a new one.
  if (!deadline_) deadline_ = CurrentDeadline();
  if (!deadline_) deadline_ = CreateLoadDeadline(CreateMemory());
  memory_ = deadline_->GetMemory();
  if (!memory_) memory_ = CreateMemory();
}

CSkinLoadBudget::~CSkinLoadBudget() {
  // Parts hold their whole by shared_ptr, so any parts of this budget are already gone and have
  // returned their charges; what is left in the counters is its own.
  if (!whole_) return;
  for (int resource = 0; resource < kResourceCount; ++resource)
    whole_->GiveChain(static_cast<EResource>(resource), used_[resource].load());
}

std::shared_ptr<CSkinLoadBudget> CSkinLoadBudget::CreatePart(std::shared_ptr<CSkinLoadBudget> whole) {
  if (!whole) return std::make_shared<CSkinLoadBudget>();
  // The work that loads the part bounds its time; without one, the part's
  // load gets a deadline of its own.
  std::shared_ptr<Core::CWorkBudget> deadline = CurrentDeadline();
  if (!deadline) deadline = CreateLoadDeadline(whole->memory_, whole->deadline_->GetCoreShare());
  auto part = std::make_shared<CSkinLoadBudget>(kDefaultLimits, std::move(deadline));
  // A limit of 0 means the account has none of its own, and the whole's account is the one that
  // bounds it.
  part->memory_ = std::make_shared<Core::CMemoryAccount>(0, whole->memory_);
  // Must stay last, since the move empties the pointer that the steps above read.
  part->whole_ = std::move(whole);
  return part;
}

bool CSkinLoadBudget::TakeHere(EResource resource, long long amount) {
  std::atomic<long long>& used = used_[resource];
  long long before = used.load();
  do {
    // Compared by subtraction so that a huge amount can't overflow the sum. With a limit of 32 and
    // 30 used, 3 is refused because only 2 remain, and the count stays at 30.
    if (amount > limits_[resource] - before) return false;
  } while (!used.compare_exchange_weak(before, before + amount));
  return true;
}

// Up the chain of wholes first, so that a refusal anywhere leaves nothing taken.
bool CSkinLoadBudget::TakeChain(EResource resource, long long amount) {
  if (whole_ && !whole_->TakeChain(resource, amount)) return false;
  if (TakeHere(resource, amount)) return true;
  // The budgets above had already accepted the amount, so it is returned to them.
  if (whole_) whole_->GiveChain(resource, amount);
  return false;
}

void CSkinLoadBudget::GiveChain(EResource resource, long long amount) {
  used_[resource].fetch_sub(amount);
  if (whole_) whole_->GiveChain(resource, amount);
}

bool CSkinLoadBudget::Take(EResource resource, long long amount) {
  if (TakeChain(resource, amount < 0 ? 0 : amount)) return true;
  // A whole that ran out stops too: what is still loading from it ends.
  for (CSkinLoadBudget* budget = this; budget != nullptr; budget = budget->whole_.get())
    if (budget == this || budget->GetRemaining(resource) < amount) budget->Stop();
  return false;
}

// The smallest remainder along the chain: 10 left here and 4 in the whole gives 4. It reserves
// nothing, so another thread may take it before the caller does.
long long CSkinLoadBudget::GetRemaining(EResource resource) const {
  long long remaining = std::max(limits_[resource] - used_[resource].load(), 0LL);
  if (whole_) remaining = std::min(remaining, whole_->GetRemaining(resource));
  return remaining;
}

std::string CSkinLoadBudget::DescribeMemory() const {
  Core::CMemoryAccount const* account = memory_.get();
  while (account->GetLimit() <= 0 && account->GetWhole()) account = account->GetWhole().get();
  // The loop has climbed past accounts without a limit, so a part reports the figure that really
  // bounds it. The shift turns bytes into whole MiB: 268435456 becomes 256.
  return "the skin needs more than " + std::to_string(account->GetLimit() >> 20) + " MiB of memory";
}

char const* CSkinLoadBudget::GetName(EResource resource) {
  switch (resource) {
    case kElements:
      return "elements";
    case kText:
      return "characters of attribute text";
    case kFormulaText:
      return "characters of formula text";
    case kWorkerModels:
      return "worker models";
    case kReadText:
      return "characters of files and texts read";
    default:
      return "";
  }
}

}  // namespace Omber::AppEngine
