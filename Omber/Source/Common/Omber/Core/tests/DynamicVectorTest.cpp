/*
 * Checks how the dynamic vectors choose their capacity and what becomes of the elements.
 * TNCDynamicVector loses them when the buffer is replaced, while TDynamicVector carries them over.
 * The step strategy grows to the larger of capacity plus step and the count; the exponential one
 * to the larger of one and a half times the capacity and the count, rounded up to a multiple of 4.
 * The second argument of SetCount permits shrinking.
 */
#include <Omber/Core/DynamicVector.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Omber::Core;

namespace {

struct CapacityCase {
  const char* name;
  int step;  // 0: exponential strategy
  int startCapacity;
  int newCount;
  bool shrink;
  int expectedCapacity;
};

template <class Vector>
int CapacityAfter(Vector& v, int startCapacity, int newCount, bool shrink) {
  // Growing from nothing gives exactly the start capacity: with step 8, max(0 + 8, 10) = 10.
  v.SetCount(startCapacity, false);
  v.SetCount(newCount, shrink);
  return v.GetCapacity();
}

}  // namespace

TEST(DynamicVector, GrowthAndShrinkRules) {
  // With step 8, a count of 11 gives 10 + 8 = 18, while 30 exceeds that and is taken as it is. In
  // the exponential rows the shrink limit for 8 is 2 * 8 / 3 = 5, so a count of 5 keeps the buffer
  // and 4 shrinks it.
  const CapacityCase cases[] = {
      {"step1 grows to count", 1, 10, 20, false, 20},
      {"step1 grows by step", 1, 10, 11, false, 11},
      {"step8 grows by step", 8, 10, 11, false, 18},
      {"step8 count beyond step", 8, 10, 30, false, 30},
      {"step1 no shrink unless asked", 1, 20, 5, false, 20},
      {"step1 shrinks below cap-step", 1, 20, 5, true, 5},
      {"step1 keeps at cap-step", 1, 20, 19, true, 20},
      {"step1 shrink to zero frees", 1, 20, 0, true, 0},
      {"exp grows by half", 0, 8, 9, false, 12},
      {"exp grows to count rounded", 0, 8, 30, false, 32},
      {"exp keeps above two thirds", 0, 8, 5, true, 8},
      {"exp shrinks below two thirds", 0, 8, 4, true, 4},
      {"exp shrinks to zero", 0, 8, 0, true, 0},
      {"exp no shrink unless asked", 0, 8, 1, false, 8},
      {"exp rounds small counts to 4", 0, 0, 1, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.step == 0) {
      TNCDynamicVector<int, CExpGrowthStrategy> v;
      v.SetCount(c.startCapacity);
      // 8 is a multiple of 4: the buffer is exactly the start capacity.
      ASSERT_EQ(v.GetCapacity(), c.startCapacity);
      v.SetCount(c.newCount, c.shrink);
      EXPECT_EQ(v.GetCapacity(), c.expectedCapacity);
      EXPECT_EQ(v.GetCount(), c.newCount);
      EXPECT_EQ(v.GetData() == nullptr, c.expectedCapacity == 0);
    } else {
      TNCDynamicVector<int> v;
      v.SetGrowthStep(c.step);
      EXPECT_EQ(CapacityAfter(v, c.startCapacity, c.newCount, c.shrink), c.expectedCapacity);
    }
  }
}

TEST(DynamicVector, StepSequenceFromTenElements) {
  TNCDynamicVector<int> v(10);
  EXPECT_EQ(v.GetGrowthStrategy().GetGrowthStep(), 1);
  v.SetCount(20);
  EXPECT_EQ(v.GetCapacity(), 20);
  v.SetCount(5, true);
  EXPECT_EQ(v.GetCapacity(), 5);
  v.SetCount(4, true);  // 4 is not below 5 - 1
  EXPECT_EQ(v.GetCapacity(), 5);
}

TEST(DynamicVector, ExpStrategySaturatesInsteadOfOverflowing) {
  CExpGrowthStrategy exp;
  // The arguments are the wanted count and the present capacity. One and a half times 2000000000
  // does not fit an int, so the result stops at INT_MAX.
  EXPECT_EQ(exp.ComputeCapacity(INT_MAX - 1, 2000000000), INT_MAX);
  EXPECT_EQ(exp.ComputeCapacity(2000000001, 2000000000), INT_MAX);
  CStepGrowthStrategy step(100);
  EXPECT_EQ(step.ComputeCapacity(INT_MAX - 1, INT_MAX - 2), INT_MAX);
}

TEST(DynamicVector, NegativeCountCountsAsZero) {
  TDynamicVector<int> v(3);
  v.SetCount(-5, true);
  EXPECT_EQ(v.GetCount(), 0);
  EXPECT_EQ(v.GetCapacity(), 0);
}

TEST(DynamicVector, NonCopyingVectorLosesElementsOnGrowth) {
  TNCDynamicVector<int> v(2);
  v[0] = 7;
  v[1] = 8;
  // Capacity 2 is too small, and the new buffer starts zeroed.
  v.SetCount(3);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0);
}

TEST(DynamicVector, CopyingVectorKeepsElementsOnGrowthAndShrink) {
  TDynamicVector<std::string> v(2);
  v[0] = "a";
  v[1] = "b";
  v.SetCount(5);
  ASSERT_EQ(v.GetCapacity(), 5);
  EXPECT_EQ(v[0], "a");
  EXPECT_EQ(v[1], "b");
  EXPECT_EQ(v[2], "");
  v.SetCount(1, true);
  ASSERT_EQ(v.GetCapacity(), 1);
  EXPECT_EQ(v[0], "a");

  TDynamicVector<double, CStepGrowthStrategy, TMemoryCopier> d(2);
  d[0] = 1.5;
  d[1] = 2.5;
  d.SetCount(9);
  EXPECT_EQ(d[0], 1.5);
  EXPECT_EQ(d[1], 2.5);
  EXPECT_EQ(d[8], 0.0);
}

TEST(DynamicVector, SlotsPastCountKeepTheirValues) {
  TDynamicVector<int> v(4);
  v[3] = 42;
  // Lowering the count leaves the buffer and slot 3 alone, so raising it again brings back the 42
  // instead of a zero.
  v.SetCount(2);
  v.SetCount(4);
  EXPECT_EQ(v[3], 42);
}

TEST(DynamicVector, ConstructionFromItemsAndCopy) {
  const int items[] = {1, 2, 3};
  TDynamicVector<int> v(3, items);
  v.SetGrowthStep(8);
  // Grows to max(3 + 8, 4) = 11.
  v.SetCount(4);
  ASSERT_EQ(v.GetCapacity(), 11);

  // The copy takes its capacity from the count and returns to step 1; neither the 11 nor the step
  // of 8 carries over.
  TDynamicVector<int> copy(v);
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(copy.GetCapacity(), 4);
  EXPECT_EQ(copy.GetGrowthStrategy().GetGrowthStep(), 1);
  EXPECT_EQ(copy[0], 1);
  EXPECT_EQ(copy[2], 3);

  TDynamicVector<int> assigned(20);
  assigned = v;
  EXPECT_EQ(assigned.GetCount(), 4);
  EXPECT_EQ(assigned[1], 2);
  assigned = assigned;
  EXPECT_EQ(assigned[1], 2);

  // A count of 0 allocates nothing, even with items given.
  TDynamicVector<int> empty(0, items);
  EXPECT_EQ(empty.GetData(), nullptr);
}
