#include <Omber/Core/CoreShare.h>

#include <time.h>

#include <utility>

namespace Omber::Core {

std::uint64_t CCoreShare::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(now.tv_nsec);
}

void CCoreShare::Book(std::uint64_t current, std::uint64_t spent) {
  if (spent == 0) return;
  int const slot = static_cast<int>(current % kSlots);
  std::uint64_t seen = number_[slot].load(std::memory_order_acquire);
  if (seen < current && number_[slot].compare_exchange_strong(seen, current, std::memory_order_acq_rel))
    spent_[slot].store(0, std::memory_order_relaxed);
  // A charge for a slot that has already been reused is past the window anyway.
  if (number_[slot].load(std::memory_order_acquire) == current)
    spent_[slot].fetch_add(spent, std::memory_order_relaxed);
}

std::uint64_t CCoreShare::GetAvailable(std::uint64_t now) {
  std::uint64_t const current = now / kSlotLength;
  std::uint64_t const share = GetShareTime();
  // The slots of the last kSlots numbers, the current one included, cover
  // the last second and at most one slot more.
  std::uint64_t spent = 0;
  for (int i = 0; i < kSlots; ++i) {
    std::uint64_t const number = number_[i].load(std::memory_order_acquire);
    if (number + kSlots > current && number <= current) spent += spent_[i].load(std::memory_order_relaxed);
  }
  if (spent > share) {
    // What the second holds beyond the share is owed instead, taken from its newest slots (where the
    // charges that passed it went), so that it does not leave with them a second from now.
    std::uint64_t excess = spent - share;
    for (std::uint64_t back = 0; excess > 0 && back < kSlots && back <= current; ++back) {
      std::uint64_t const number = current - back;
      int const slot = static_cast<int>(number % kSlots);
      if (number_[slot].load(std::memory_order_acquire) != number) continue;
      std::uint64_t held = spent_[slot].load(std::memory_order_relaxed);
      std::uint64_t taken = 0;
      do {
        taken = held < excess ? held : excess;
      } while (taken > 0 &&
               !spent_[slot].compare_exchange_weak(held, held - taken, std::memory_order_relaxed));
      owed_.fetch_add(taken, std::memory_order_relaxed);
      excess -= taken;
    }
    return 0;
  }
  if (spent == share) return 0;
  std::uint64_t left = share - spent;
  // What is owed takes the room first: it is charged now, in one step, so
  // that two threads asking at once do not both pay the same debt.
  std::uint64_t owed = owed_.load(std::memory_order_relaxed);
  while (owed > 0) {
    std::uint64_t const paid = owed < left ? owed : left;
    if (owed_.compare_exchange_weak(owed, owed - paid, std::memory_order_relaxed)) {
      Book(current, paid);
      left -= paid;
      break;
    }
  }
  return left;
}

void CCoreShare::Charge(std::uint64_t now, std::uint64_t spent) {
  // What passes the share is found owed at the next look at what is available.
  Book(now / kSlotLength, spent);
}

std::uint64_t CCoreShare::ReserveLeft(std::uint64_t available, std::uint64_t least) {
  std::uint64_t reserved = reserved_.load(std::memory_order_relaxed);
  std::uint64_t granted = 0;
  do {
    // Never more than is free: what other runs set aside is theirs until they have been charged.
    std::uint64_t const free = available > reserved ? available - reserved : 0;
    // An eighth of it stays for the runs that other threads start meanwhile.
    granted = free - free / 8;
    if (granted < least) granted = free < least ? free : least;
  } while (!reserved_.compare_exchange_weak(reserved, reserved + granted, std::memory_order_relaxed));
  return granted;
}

void CCoreShare::Release(std::uint64_t time, std::uint64_t pending) {
  // Pending time is kept only where the work around the run charges it to this share.
  if (charged_ != this) pending = 0;
  pending_ += pending;
  // One step (modulo 2^64), so that the figure never shows both given back.
  reserved_.fetch_add(pending - time, std::memory_order_relaxed);
}

bool CCoreShare::Refuse(char const* text) {
  IMessageLog* const log = log_.load(std::memory_order_acquire);
  if (log == nullptr) return false;
  log->LogMessage(IMessageLog::kError, text, 0);
  return true;
}

bool CCoreShare::IsChargedHere(CCoreShare const* share) {
  return share != nullptr && charged_ == share;
}

CCoreShare::CChargedHere::CChargedHere(CCoreShare* share, bool mark) : mark_(mark) {
  if (!mark_) return;
  previous_ = std::exchange(charged_, share);
  previousPending_ = std::exchange(pending_, 0);
}

CCoreShare::CChargedHere::~CChargedHere() {
  if (!mark_) return;
  // The owner has charged the work by now: what the runs inside kept set aside is charged.
  if (charged_ != nullptr && pending_ > 0) charged_->reserved_.fetch_sub(pending_, std::memory_order_relaxed);
  charged_ = previous_;
  pending_ = previousPending_;
}

CCoreShare::CCharge::CCharge(CCoreShare* share)
    : share_(share != charged_ ? share : nullptr), here_(share_, share_ != nullptr) {
  if (share_ != nullptr) start_ = Now();
}

CCoreShare::CCharge::~CCharge() {
  if (share_ == nullptr) return;
  std::uint64_t const now = Now();
  share_->Charge(now, now > start_ ? now - start_ : 0);
}

}  // namespace Omber::Core
