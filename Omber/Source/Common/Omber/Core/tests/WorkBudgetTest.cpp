#include <Omber/Core/WorkBudget.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Omber::Core::CMemoryAccount;
using Omber::Core::CWorkBudget;
using namespace std::chrono_literals;

namespace {

// Works on the calling thread until the current budget's deadline passes;
// the number of steps it took.
long long SpinUntilPastDeadline() {
  long long steps = 0;
  volatile double sink = 1.0;
  while (CWorkBudget::CheckCurrentDeadline()) {
    sink = sink * 1.000001 + 1.0;
    ++steps;
  }
  return steps;
}

}  // namespace

TEST(WorkBudget, WorkStopsOnceItsThreadsSpentTheLimitAndTheBudgetNamesIt) {
  auto memory = std::make_shared<CMemoryAccount>(1000);
  auto budget = std::make_shared<CWorkBudget>(20ms, memory, "the test's work");
  EXPECT_EQ(budget->GetLimit(), 20ms * CWorkBudget::kBuildSlowdown);
  EXPECT_TRUE(CWorkBudget::CheckCurrentDeadline()) << "no budget: nothing is bounded";
  {
    CWorkBudget::CScope const scope(budget.get());
    EXPECT_EQ(CWorkBudget::GetCurrent(), budget.get());
    EXPECT_EQ(CMemoryAccount::GetCurrent(), memory.get());
    EXPECT_GT(SpinUntilPastDeadline(), 0);
    EXPECT_TRUE(budget->IsPastDeadline());
    EXPECT_FALSE(CWorkBudget::CheckCurrentDeadline()) << "past stays past";
  }
  EXPECT_GE(budget->GetSpent(), budget->GetLimit());
  EXPECT_EQ(CWorkBudget::GetCurrent(), nullptr);
  EXPECT_EQ(CMemoryAccount::GetCurrent(), nullptr);
  EXPECT_EQ(budget->DescribeDeadline(), "the test's work needs more than " +
                                            std::to_string(20 * CWorkBudget::kBuildSlowdown) +
                                            " ms of processor time");
}

TEST(WorkBudget, EveryThreadInAScopeChargesTheSameBudgetAndAnInnerScopeChargesOnlyItsOwn) {
  auto budget = std::make_shared<CWorkBudget>(10s, nullptr, "outer");
  auto inner = std::make_shared<CWorkBudget>(15ms, nullptr, "inner");
  {
    CWorkBudget::CScope const scope(budget.get());
    {
      // The inner work runs out; the outer budget is not charged for it.
      CWorkBudget::CScope const nested(inner.get());
      SpinUntilPastDeadline();
    }
    EXPECT_EQ(CWorkBudget::GetCurrent(), budget.get());
    EXPECT_FALSE(budget->IsPastDeadline());
    EXPECT_LT(budget->GetSpent(), inner->GetSpent());
  }
  // A worker thread's time adds to the budget it works for.
  auto shared = std::make_shared<CWorkBudget>(30ms, nullptr, "shared");
  std::thread worker([&] {
    CWorkBudget::CScope const scope(shared.get());
    SpinUntilPastDeadline();
  });
  worker.join();
  EXPECT_TRUE(shared->IsPastDeadline());
  // Waiting costs no processor time: a thread that sleeps in its scope charges almost nothing.
  auto idle = std::make_shared<CWorkBudget>(10s, nullptr, "idle");
  {
    CWorkBudget::CScope const scope(idle.get());
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_LT(idle->GetSpent(), 40ms);
}

// Steps of weight: one large piece of work counts as many steps, so the
// clock is read after as few large pieces as their weight says, not after
// kStepsPerClockRead of them.
TEST(WorkBudget, AWeightedStepReadsTheClockAsSoonAsItsWeightSays) {
  auto budget = std::make_shared<CWorkBudget>(1ns, nullptr, "the test's work");
  CWorkBudget::CScope const scope(budget.get());
  // Spend the limit without reading the clock.
  auto const start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 5ms) {
  }
  int pieces = 0;
  while (budget->CheckDeadline(CWorkBudget::kStepsPerClockRead / 4) && pieces < 100) ++pieces;
  EXPECT_LE(pieces, 4) << "four pieces of a quarter of the steps each read the clock";
  EXPECT_TRUE(budget->IsPastDeadline());
}
