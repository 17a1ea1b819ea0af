/*
 * Checks the containers that hold parameter values and the counter that decides when output data
 * is due. The value tests cover copying, resizing, bounds and count mismatches, and use Taken to
 * drain the record of changed indices. The OutputDataSync tests work with an interval in samples,
 * derived from sample rate and refresh rate. Samples add up until that interval is reached, and
 * Reset starts the count again.
 */
#include <Omber/Audio/DSP/OutputDataSync.h>
#include <Omber/Audio/DSP/ParamsValues.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Omber::Audio::DSP {
namespace {

TEST(ParamsValuesTest, ConstructionCopiesOrZeroes) {
  CParamsValues empty(0, nullptr);
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetValue(0), 0.0);

  CParamsValues zeros(3);
  ASSERT_EQ(zeros.GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zeros.GetValue(i), 0.0);

  double source[] = {1.5, -2.0, 7.0};
  CParamsValues copied(2, source);
  // Changing the source afterwards shows that the values were copied, not referenced.
  source[0] = 99.0;
  ASSERT_EQ(copied.GetCount(), 2);
  EXPECT_EQ(copied.GetValue(0), 1.5);
  EXPECT_EQ(copied.GetValue(1), -2.0);

  // The cast selects the constructor that takes the read-only vector interface; without it the
  // copy constructor would be chosen.
  CParamsValues fromVector(static_cast<const Containers::IConstValueVector<double>&>(copied));
  EXPECT_TRUE(fromVector.Equals(copied));
  CParamsValues copy(copied);
  EXPECT_TRUE(copy.Equals(copied));
}

// Collects the changed indices and clears their marks, so a second call with no write in between
// returns nothing. The marks are cleared even through a const reference.
std::vector<int> Taken(const CChangeTrackingParamsValues& values) {
  std::vector<int> indices;
  values.TakeChanged([&](int index, double value) {
    // Compares bits, because a NaN would fail an ordinary equality check and -0.0 would pass as
    // 0.0.
    EXPECT_EQ(std::memcmp(&value, &values.GetValues()[index], sizeof(double)), 0);
    indices.push_back(index);
  });
  return indices;
}

// Writes are made in the order 129, 64, 0 and come back as 0, 64, 129. A change means a different
// bit pattern, not a different number.
TEST(ParamsValuesTest, ChangeTrackingReportsEachChangedValueOnceInIndexOrder) {
  CChangeTrackingParamsValues values(130);
  std::vector<int> all(130);
  for (int i = 0; i < 130; ++i) all[i] = i;
  EXPECT_EQ(Taken(values), all) << "everything counts as changed at first";
  EXPECT_TRUE(Taken(values).empty());

  values.SetValue(129, 2.0);
  values.SetValue(3, 0.0);  // the same value: no change
  values.SetValue(64, 1.0);
  values.SetValue(0, -0.0);   // another bit pattern: a change
  values.SetValue(64, 1.5);   // changed twice: reported once
  values.SetValue(130, 1.0);  // outside: nothing
  values.SetValue(-1, 1.0);
  EXPECT_EQ(Taken(values), (std::vector<int>{0, 64, 129}));
  EXPECT_EQ(values.GetValue(64), 1.5);

  values.SetValue(7, std::nan(""));
  EXPECT_EQ(Taken(values), std::vector<int>{7});
  values.SetValue(7, std::nan(""));
  EXPECT_TRUE(Taken(values).empty()) << "the same NaN is no change";

  // A copy starts with all 130 values marked as changed, although its source has nothing pending.
  // Setting the count likewise marks the values that remain.
  CChangeTrackingParamsValues copy(values);
  EXPECT_EQ(Taken(copy).size(), 130u);
  EXPECT_EQ(copy.GetValue(129), 2.0);
  values.SetCount(3);
  EXPECT_EQ(Taken(values), (std::vector<int>{0, 1, 2}));
}

TEST(ParamsValuesTest, OutOfRangeIndexesReadZeroAndWriteNothing) {
  const double source[] = {1.0, 2.0};
  CParamsValues values(2, source);
  // These are the index just below the range, the one just past it and one far outside.
  for (int index : {-1, 2, 1000}) {
    EXPECT_EQ(values.GetValue(index), 0.0);
    values.SetValue(index, 5.0);
  }
  EXPECT_EQ(values.GetValue(0), 1.0);
  EXPECT_EQ(values.GetValue(1), 2.0);
}

TEST(ParamsValuesTest, ResizingKeepsValuesAndAddsZeros) {
  const double source[] = {1.0, 2.0};
  CParamsValues values(2, source);
  values.GetValues().SetCount(4);
  ASSERT_EQ(values.GetCount(), 4);
  EXPECT_EQ(values.GetValue(1), 2.0);
  EXPECT_EQ(values.GetValue(3), 0.0);
  values.SetCount(1);
  ASSERT_EQ(values.GetCount(), 1);
  EXPECT_EQ(values.GetValue(0), 1.0);
  // Growing again after shrinking gives 0 at index 1, not the 2.0 that stood there before.
  values.SetCount(2);
  EXPECT_EQ(values.GetValue(1), 0.0);
}

// Operands of different counts compare unequal, and leave the target unchanged in
// ComputeDerivative and CopyFrom. A NaN on the left side of Equals matches the 5.0 opposite it.
TEST(ParamsValuesTest, EqualsDerivativeAndCopyCheckCounts) {
  const double a[] = {1.0, NAN, 3.0};
  const double b[] = {1.0, 5.0, 3.0};
  EXPECT_TRUE(CParamsValues(3, a).Equals(CParamsValues(3, b)));
  EXPECT_FALSE(CParamsValues(2, a).Equals(CParamsValues(3, b)));
  EXPECT_FALSE(CParamsValues(3, b).Equals(CParamsValues(3, (const double[]){1.0, 5.0, 4.0})));

  CParamsValues current(3, b);
  current.ComputeDerivative(CParamsValues(2, a), 4);
  EXPECT_EQ(current.GetValue(1), 5.0);
  // The result is the difference divided by the sample count: (1 - 0) / 4 = 0.25, (5 - 1) / 4 = 1
  // and (3 - 3) / 4 = 0. A count of 0 gives zeros instead of a division.
  current.ComputeDerivative(CParamsValues(3, (const double[]){0.0, 1.0, 3.0}), 4);
  EXPECT_EQ(current.GetValue(0), 0.25);
  EXPECT_EQ(current.GetValue(1), 1.0);
  EXPECT_EQ(current.GetValue(2), 0.0);
  current.ComputeDerivative(CParamsValues(3), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(current.GetValue(i), 0.0);

  current.CopyFrom(CParamsValues(2, b));
  EXPECT_EQ(current.GetValue(0), 0.0);
  current.CopyFrom(CParamsValues(3, b));
  EXPECT_EQ(current.GetValue(1), 5.0);
}

// The quotient is cut to whole samples: 48000 / 45 = 1066.67 becomes 1066. Zero or NaN rates, and
// a quotient of 1e15 that does not fit an int, give interval 0. Output is due straight after
// Initialize in all these cases.
TEST(OutputDataSyncTest, IntervalFromRates) {
  struct Case {
    double sampleRate, refreshRate;
    int interval;
  } cases[] = {{44100, 50, 882}, {48000, 45, 1066}, {44100, 0, 0},
               {44100, NAN, 0},  {0, 50, 0},        {1e12, 1e-3, 0}};
  for (const Case& c : cases) {
    COutputDataSync sync;
    sync.SetRefreshRate(c.refreshRate);
    sync.Initialize(c.sampleRate);
    EXPECT_EQ(sync.GetInterval(), c.interval) << c.sampleRate << " / " << c.refreshRate;
    EXPECT_TRUE(sync.ShouldComputeOutputData());
  }
}

// At interval 882 one block of 512 is too short and two make 1024. Reset discards the extra 142.
// If they were carried over, blocks 2, 4 and 6 would be due and then block 7, which breaks the
// even pattern.
TEST(OutputDataSyncTest, ResetDropsOvershootSoBlocksOf512AreDueEverySecondBlock) {
  COutputDataSync sync;
  sync.SetRefreshRate(50);
  EXPECT_EQ(sync.GetRefreshRate(), 50);
  sync.Initialize(44100);
  ASSERT_TRUE(sync.ShouldComputeOutputData());
  sync.Reset();
  int due = 0;
  for (int block = 1; block <= 8; ++block) {
    sync.AddSamples(512);
    const bool shouldCompute = sync.ShouldComputeOutputData();
    EXPECT_EQ(shouldCompute, block % 2 == 0) << block;
    if (shouldCompute) {
      ++due;
      sync.Reset();
    }
  }
  EXPECT_EQ(due, 4);
}

TEST(OutputDataSyncTest, NewRateKeepsElapsedCount) {
  COutputDataSync sync;
  sync.SetRefreshRate(50);
  sync.Initialize(44100);
  sync.Reset();
  sync.AddSamples(500);
  EXPECT_FALSE(sync.ShouldComputeOutputData());
  // 500 samples are too few for the old interval of 882 but enough for 441, so the change of rate
  // alone makes output due.
  sync.SetRefreshRate(100);  // interval 441
  EXPECT_EQ(sync.GetElapsedSamples(), 500);
  EXPECT_TRUE(sync.ShouldComputeOutputData());
}

}  // namespace
}  // namespace Omber::Audio::DSP
