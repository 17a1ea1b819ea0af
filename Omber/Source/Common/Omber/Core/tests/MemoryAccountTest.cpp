/*
 * Checks accounts that keep a running total of what is taken and given back, refuse a take that
 * would pass a limit, and may charge a second account, the whole, along with themselves. A take
 * has to fit both the part and its whole, and a refused one leaves both totals unchanged. Further
 * tests run one account from several threads and follow the current account, which is set per
 * thread by nested scopes.
 */
#include <Omber/Core/MemoryAccount.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Omber::Core::CMemoryAccount;

TEST(MemoryAccount, PartsChargeTheirWholeAndGiveBackWhatTheyHoldWhenDestroyed) {
  auto whole = std::make_shared<CMemoryAccount>(100);
  {
    CMemoryAccount part(60, whole);
    EXPECT_TRUE(part.Take(50));
    EXPECT_EQ(whole->GetHeld(), 50);
    // Past the part's own limit: nothing taken anywhere.
    EXPECT_FALSE(part.Take(20));
    EXPECT_TRUE(part.WasRefused());
    EXPECT_EQ(part.GetHeld(), 50);
    EXPECT_EQ(whole->GetHeld(), 50);
    // The part's own limit is the tighter one here: 60 - 50 = 10, while the whole still has 50
    // left.
    EXPECT_EQ(part.GetRemaining(), 10);
    part.Give(30);
    EXPECT_EQ(whole->GetHeld(), 20);
  }
  // The part still held 50 - 30 = 20, which its destructor gave back.
  EXPECT_EQ(whole->GetHeld(), 0);
  EXPECT_EQ(whole->GetPeak(), 50);
  EXPECT_FALSE(whole->WasRefused());
}

TEST(MemoryAccount, ATakePastTheWholeIsRefusedAndLeavesThePartAsItWas) {
  auto whole = std::make_shared<CMemoryAccount>(100);
  // A limit of 0 sets no bound on the part itself, so only the whole's 100 counts.
  CMemoryAccount first(0, whole), second(0, whole);
  EXPECT_TRUE(first.Take(80));
  EXPECT_FALSE(second.Take(30));
  EXPECT_EQ(second.GetHeld(), 0);
  EXPECT_EQ(whole->GetHeld(), 80);
  // What remains comes from the whole: 100 - 80 = 20.
  EXPECT_EQ(second.GetRemaining(), 20);
  // A huge request never wraps the count.
  EXPECT_FALSE(second.Take(CMemoryAccount::kUnlimited));
  EXPECT_EQ(whole->GetHeld(), 80);
}

TEST(MemoryAccount, ThreadsSharingAnAccountNeverPassItsLimit) {
  CMemoryAccount account(1000);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i)
        if (account.Take(7)) {
          EXPECT_LE(account.GetHeld(), 1000);
          account.Give(7);
        }
    });
  for (auto& thread : threads) thread.join();
  // A lost or doubled update in the race would leave a total other than 0.
  EXPECT_EQ(account.GetHeld(), 0);
  EXPECT_LE(account.GetPeak(), 1000);
}

TEST(MemoryAccount, TheCurrentAccountIsPerThreadAndScopesNest) {
  CMemoryAccount outer(0), inner(0);
  EXPECT_EQ(CMemoryAccount::GetCurrent(), nullptr);
  {
    CMemoryAccount::CScope a(&outer);
    {
      CMemoryAccount::CScope b(&inner);
      EXPECT_EQ(CMemoryAccount::GetCurrent(), &inner);
      std::thread([] { EXPECT_EQ(CMemoryAccount::GetCurrent(), nullptr); }).join();
    }
    EXPECT_EQ(CMemoryAccount::GetCurrent(), &outer);
  }
  EXPECT_EQ(CMemoryAccount::GetCurrent(), nullptr);
}
