// The share of a core that a skin's threads draw on together: what runs set aside and what is
// charged never add up to more than the share.
#include <Omber/Core/CoreShare.h>
#include <Omber/Core/WorkBudget.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using Omber::Core::CCoreShare;
using Omber::Core::CWorkBudget;

namespace {

constexpr std::uint64_t kMs = 1000000;

// Runs starting on several threads while the others still run: each is granted a part of what no
// other has set aside, the first most of it, and once all is set aside the next is granted nothing
// (it waits) rather than a little more than the share.
TEST(CoreShare, RunsStartedMeanwhileAreGrantedOnlyWhatIsFree) {
  CCoreShare share;
  std::uint64_t const available = share.GetAvailable();
  ASSERT_EQ(available, 250 * kMs);
  std::vector<std::uint64_t> grants;
  std::uint64_t total = 0;
  for (int run = 0; run < 8; ++run) {
    grants.push_back(share.ReserveLeft(available, 2 * kMs));
    total += grants.back();
    EXPECT_LE(total, available) << "after run " << run;
  }
  EXPECT_GE(grants[0], available / 8 * 7);
  EXPECT_GT(grants[1], 0u) << "a run started meanwhile still finds a part kept for it";
  EXPECT_EQ(total, available);
  EXPECT_EQ(grants.back(), 0u);
  EXPECT_TRUE(share.IsUsedUp());

  share.Release(grants[0]);
  EXPECT_FALSE(share.IsUsedUp());
  EXPECT_GE(share.ReserveLeft(available, 2 * kMs), grants[0] / 8 * 7);
}

// A run inside work that charges the share when it ends (a piece of a worker model's work, a
// timer's tick) gives back its part at its end but keeps what it spent set aside until that work
// has charged it, so that no other thread takes that time again meanwhile. Outside such work the
// run has charged itself, and everything is given back at once.
TEST(CoreShare, WhatARunSpentStaysSetAsideUntilTheWorkAroundItIsCharged) {
  using TEnclose = std::function<void(std::shared_ptr<CCoreShare> const&, std::function<void()> const&)>;
  // Work with a deadline that charges the share (a piece of work after the load) or does not (the
  // load itself).
  auto const inWork = [](bool charges) -> TEnclose {
    return [charges](auto const& share, auto const& work) {
      auto const deadline = std::make_shared<CWorkBudget>(std::chrono::seconds(10), nullptr, "the work");
      deadline->SetCoreShare(share, charges);
      CWorkBudget::CScope const charged(deadline.get());
      work();
    };
  };
  struct Case {
    char const* name;
    // Runs `work` inside the work the case stands for.
    TEnclose enclose;
    bool chargedAround;
  };
  std::vector<Case> const cases = {
      {"a timer's tick",
       [](auto const& share, auto const& work) {
         CCoreShare::CCharge const charged(share.get());
         work();
       },
       true},
      {"a piece of work", inWork(true), true},
      {"work that does not charge the share", inWork(false), false},
      {"no work", [](auto const&, auto const& work) { work(); }, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    auto const share = std::make_shared<CCoreShare>();
    c.enclose(share, [&] {
      EXPECT_EQ(CCoreShare::IsChargedHere(share.get()), c.chargedAround);
      std::uint64_t const granted = share->ReserveLeft(share->GetAvailable(), 2 * kMs);
      share->Release(granted, 30 * kMs);
      EXPECT_EQ(share->GetReserved(), c.chargedAround ? 30 * kMs : 0u);
      // Another thread's work beginning and ending gives back nothing of this thread's.
      std::thread([&] { CCoreShare::CCharge const other(share.get()); }).join();
      EXPECT_EQ(share->GetReserved(), c.chargedAround ? 30 * kMs : 0u);
    });
    EXPECT_EQ(share->GetReserved(), 0u);
    EXPECT_FALSE(CCoreShare::IsChargedHere(share.get()));
  }
}

// Work that is charged when it ends (a paint, a timer's tick, a worker's wake-ups) may take more
// than the share had left: the second holds at most the share, the rest is owed and takes the room
// each following second frees before anything is available again, so that over a span the work
// gets no more than the share however long one piece of it took.
TEST(CoreShare, WorkBeyondTheShareIsPaidBackFromTheFollowingSeconds) {
  CCoreShare share;
  std::uint64_t const second = 1000 * kMs;
  // Past one second and one slot, a charge has left the window.
  std::uint64_t const later = second + second / CCoreShare::kSlots;
  std::uint64_t now = 100 * second;
  share.Charge(now, second);
  EXPECT_EQ(share.GetAvailable(now), 0u);
  EXPECT_EQ(share.GetOwed(), 750 * kMs);
  for (std::uint64_t owed : {500 * kMs, 250 * kMs, 0 * kMs}) {
    now += later;
    EXPECT_EQ(share.GetAvailable(now), 0u) << "still owed: " << owed / kMs << " ms";
    EXPECT_EQ(share.GetOwed(), owed);
  }
  now += later;
  EXPECT_EQ(share.GetAvailable(now), 250 * kMs);

  // Charges that fit take only room: nothing is owed.
  share.Charge(now, 100 * kMs);
  share.Charge(now, 150 * kMs);
  EXPECT_EQ(share.GetOwed(), 0u);
  EXPECT_EQ(share.GetAvailable(now), 0u);
}

}  // namespace
