#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>

#include <algorithm>
#include <utility>

namespace Omber::AppEngine {

CSkinLoadBudget::CSkinLoadBudget(CLimits const& limits) : limits_(limits) {}

CSkinLoadBudget::~CSkinLoadBudget() {
  if (!whole_) return;
  for (int resource = 0; resource < kResourceCount; ++resource)
    whole_->GiveChain(static_cast<EResource>(resource), used_[resource].load());
}

std::shared_ptr<CSkinLoadBudget> CSkinLoadBudget::CreatePart(std::shared_ptr<CSkinLoadBudget> whole) {
  auto part = std::make_shared<CSkinLoadBudget>();
  part->whole_ = std::move(whole);
  return part;
}

bool CSkinLoadBudget::TakeHere(EResource resource, long long amount) {
  std::atomic<long long>& used = used_[resource];
  long long before = used.load();
  do {
    if (amount > limits_[resource] - before) return false;
  } while (!used.compare_exchange_weak(before, before + amount));
  return true;
}

// Up the chain of wholes first, so that a refusal anywhere leaves nothing taken.
bool CSkinLoadBudget::TakeChain(EResource resource, long long amount) {
  if (whole_ && !whole_->TakeChain(resource, amount)) return false;
  if (TakeHere(resource, amount)) return true;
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

long long CSkinLoadBudget::GetRemaining(EResource resource) const {
  long long remaining = std::max(limits_[resource] - used_[resource].load(), 0LL);
  if (whole_) remaining = std::min(remaining, whole_->GetRemaining(resource));
  return remaining;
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
    default:
      return "";
  }
}

}  // namespace Omber::AppEngine
