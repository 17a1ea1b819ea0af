/*
 * Checks the ring of timed values that is read by an offset from its newest point: zero or a
 * positive offset gives the newest value, a negative one interpolates between the two points
 * around it, and anything older gives the default. Init sizes the ring, PushValue fills it in
 * strictly increasing time and Clear empties it until the next Init. Further tests cover wrapping,
 * shifting the times, copying, and reading stored histories whose attributes contradict each
 * other.
 */
#include <Omber/Math/SweptValuesFunction.h>
#include <Omber/Serialization/MemDataObject.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Omber::Math {
namespace {

using Serialization::CMemDataObject;
using Testing::CIncrementalView;

// Ordered comparisons with NaN are false, so a range check can let it through depending on which
// way it is written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SweptValues, InitRoundsTheCapacityUpToAPowerOfTwo) {
  struct Case {
    int count;
    int capacity;
  };
  // A request for 1 gives 2, while zero and negative requests give 1. The last case is the largest
  // power of two a 32-bit int holds and must come back without overflowing.
  Case const cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {1000, 1024}, {-5, 1}, {1 << 30, 1 << 30}};
  for (Case const& c : cases) EXPECT_EQ(SweptDetail::CapacityFor(c.count), c.capacity) << c.count;
  CSweptValues swept;
  swept.Init(1000);
  EXPECT_EQ(swept.GetCapacity(), 1024);
  EXPECT_EQ(swept.GetPointsCount(), 0);
  // -1 stands for a ring that has no newest point yet.
  EXPECT_EQ(swept.GetCurrentIndex(), -1);
}

TEST(SweptValues, GivesTheDefaultUntilTwoPointsSpanTheOffset) {
  CSweptValues swept;
  swept.SetDefaultValue(-7.0);
  EXPECT_EQ(swept.f(0.0), -7.0);
  swept.Init(4);
  EXPECT_EQ(swept.f(0.0), -7.0);
  EXPECT_EQ(swept.f(-1.0), -7.0);
  ASSERT_TRUE(swept.PushValue(0.0, 5.0));
  // A single point is enough for offset 0, but any earlier offset needs an older neighbour and
  // gets the default.
  EXPECT_EQ(swept.f(0.0), 5.0);
  EXPECT_EQ(swept.f(-0.1), -7.0);
  swept.SetDefaultValue(2.0);
  EXPECT_EQ(swept.f(-0.1), 2.0);
}

TEST(SweptValues, InterpolatesLinearlyBetweenTheEnclosingPoints) {
  CSweptValues swept;
  swept.Init(4);
  ASSERT_TRUE(swept.PushValue(0.0, 0.0));
  ASSERT_TRUE(swept.PushValue(1.0, 10.0));
  EXPECT_EQ(swept.f(0.0), 10.0);
  // Offsets after the newest point are held at its value, not extrapolated.
  EXPECT_EQ(swept.f(3.0), 10.0);
  EXPECT_EQ(swept.f(-0.5), 5.0);
  // The oldest time itself still belongs to the history; the default starts just before it.
  EXPECT_EQ(swept.f(-1.0), 0.0);
  EXPECT_EQ(swept.f(-1.5), 0.0 /* the default */);
  swept.SetDefaultValue(-1.0);
  EXPECT_EQ(swept.f(-1.5), -1.0);
  EXPECT_EQ(swept.f(kNaN), -1.0);
  EXPECT_EQ(swept.f(-kInf), -1.0);
}

TEST(SweptValues, RefusesPushesThatAreNotLaterThanTheNewestPoint) {
  CSweptValues swept;
  swept.Init(4);
  ASSERT_TRUE(swept.PushValue(1.0, 1.0));
  ASSERT_TRUE(swept.PushValue(2.0, 2.0));
  // Positive infinity is later than 2.0 and still refused; once stored, it would block every later
  // push.
  for (double time : {2.0, 1.5, kNaN, kInf, -kInf}) EXPECT_FALSE(swept.PushValue(time, 9.0)) << time;
  EXPECT_EQ(swept.GetPointsCount(), 2);
  EXPECT_EQ(swept.f(0.0), 2.0);
  EXPECT_EQ(swept.f(-0.5), 1.5);
  CSweptValues fresh;
  fresh.Init(2);
  // An empty ring has no newest time to compare with, so the test for finite times must not depend
  // on one.
  EXPECT_FALSE(fresh.PushValue(kNaN, 1.0));
  EXPECT_EQ(fresh.GetPointsCount(), 0);
}

TEST(SweptValues, RefusesPushesBeforeInitAndAfterClear) {
  CSweptValues swept;
  EXPECT_FALSE(swept.PushValue(0.0, 1.0));
  EXPECT_EQ(swept.f(0.0), 0.0);
  swept.Init(2);
  ASSERT_TRUE(swept.PushValue(0.0, 1.0));
  swept.Clear();
  EXPECT_EQ(swept.GetCapacity(), 0);
  EXPECT_FALSE(swept.PushValue(1.0, 1.0));
  EXPECT_EQ(swept.f(0.0), 0.0);
  swept.Init(2);
  EXPECT_TRUE(swept.PushValue(1.0, 1.0));
}

TEST(SweptValues, AFullRingOverwritesItsOldestPoint) {
  CSweptValues swept;
  swept.Init(2);
  ASSERT_TRUE(swept.PushValue(0.0, 1.0));
  ASSERT_TRUE(swept.PushValue(1.0, 2.0));
  ASSERT_TRUE(swept.PushValue(2.0, 3.0));
  EXPECT_EQ(swept.GetPointsCount(), 2);
  // Capacity 2 leaves the points at times 1 and 2, so -1.0 now reaches the oldest one, and -1.5
  // falls to the default although time 0 was once recorded.
  EXPECT_EQ(swept.f(-1.0), 2.0);
  EXPECT_EQ(swept.f(-1.5), 0.0);
  // Time 1.75 lies three quarters of the way from 2 to 3, hence 2.75.
  EXPECT_EQ(swept.f(-0.25), 2.75);
}

TEST(SweptValues, CountsPointsPerSecondOverTheRecordedSpan) {
  CSweptValues swept;
  swept.Init(8);
  for (double time : {0.0, 0.1, 0.2}) swept.PushValue(time, 1.0);
  // Three points span two intervals: 2 / 0.2 = 10, not 3 / 0.2 = 15. The tolerance absorbs the
  // rounding of 0.1 and 0.2.
  EXPECT_NEAR(swept.GetPointsPerSecond(), 10.0, 1e-12);
}

// Irregularly spaced points in a ring that has wrapped several times: every offset must give the
// interpolation between the two stored points around it, whatever the starting estimate.
TEST(SweptValues, FindsTheEnclosingPointsOfIrregularlySpacedSamples) {
  CSweptValues swept;
  swept.Init(16);
  std::vector<double> times;
  std::vector<double> values;
  double time = 3.0;
  for (int i = 0; i < 53; ++i) {
    // Every seventh step is 0.9 and the others run from 0.05 to 0.09, so a guess based on average
    // spacing often lands on the wrong point.
    time += (i % 7 == 0) ? 0.9 : 0.05 + 0.01 * (i % 5);
    double const value = std::sin(0.3 * i) * 10.0;
    ASSERT_TRUE(swept.PushValue(time, value));
    times.push_back(time);
    values.push_back(value);
  }
  // Of the 53 points the ring retains the last 16, so the reference lists are cut to the same
  // ones.
  times.erase(times.begin(), times.end() - 16);
  values.erase(values.begin(), values.end() - 16);
  double const newest = times.back();
  // The retained points span about 2.7 seconds; going on to -4 covers the default as well.
  for (double x = 0.0; x >= -4.0; x -= 0.0371) {
    double const target = newest + x;
    double expected = 0.0;  // the default
    for (std::size_t k = 0; k + 1 < times.size(); ++k) {
      // Half-open, so that a target equal to a stored time matches one interval, the one it
      // begins.
      if (times[k] <= target && target < times[k + 1]) {
        double const frac = (target - times[k]) / (times[k + 1] - times[k]);
        expected = values[k] + (values[k + 1] - values[k]) * frac;
      }
    }
    if (target >= newest) expected = values.back();
    // The comparison is exact, so f must round as the formula above does; an algebraically equal
    // rewrite of either can fail here.
    EXPECT_EQ(swept.f(x), expected) << "x = " << x;
  }
}

TEST(SweptValues, ResetCurrentTimeKeepsEveryOffset) {
  CSweptValues swept;
  swept.Init(4);
  swept.ResetCurrentTime(50.0);  // no point: nothing happens
  swept.PushValue(1.0, 0.0);
  swept.PushValue(2.0, 4.0);
  // The newest time moves from 2 to 100 and the older one from 1 to 99, so the spacing of 1 and
  // with it each offset's result stay the same.
  swept.ResetCurrentTime(100.0);
  EXPECT_EQ(swept.f(-0.25), 3.0);
  EXPECT_FALSE(swept.PushValue(99.0, 1.0));
  // The new point is 1 after the shifted newest time, so -0.5 lies midway between 4 and 8.
  EXPECT_TRUE(swept.PushValue(101.0, 8.0));
  EXPECT_EQ(swept.f(-0.5), 6.0);
}

TEST(SweptValues, ACopyIsIndependent) {
  CSweptValues swept;
  swept.Init(4);
  swept.PushValue(0.0, 1.0);
  swept.PushValue(1.0, 3.0);
  std::unique_ptr<IFunction> copy(swept.Clone());
  swept.PushValue(2.0, 100.0);
  EXPECT_EQ(copy->f(-0.5), 2.0);
  EXPECT_EQ(copy->f(0.0), 3.0);
}

// A valid history written into a memory stream, with one attribute then changed.
struct Corruption {
  char const* what;
  // A plain function pointer suffices because the lambdas in the table capture nothing.
  void (*apply)(CMemDataObject&);
};

TEST(SweptValues, AnInconsistentStoredHistoryIsDiscarded) {
  CSweptValues source;
  source.Init(4);
  source.SetDefaultValue(3.0);
  source.PushValue(0.0, 1.0);
  source.PushValue(1.0, 2.0);
  source.PushValue(2.0, 4.0);

  // The source has capacity 4, three points and newest index 2. Index 4 is thus one past the last
  // slot, -1 contradicts the three points, and a count of 5 exceeds the capacity. A count of 4
  // takes in the slot no push has filled, whose time would have to lie before 0.
  Corruption const corruptions[] = {
      {"mask", [](CMemDataObject& s) { s.WriteAttribute("mask", 7); }},
      {"currentIndex high", [](CMemDataObject& s) { s.WriteAttribute("currentIndex", 4); }},
      {"currentIndex low", [](CMemDataObject& s) { s.WriteAttribute("currentIndex", -2); }},
      {"no newest point", [](CMemDataObject& s) { s.WriteAttribute("currentIndex", -1); }},
      {"pointsCount", [](CMemDataObject& s) { s.WriteAttribute("pointsCount", 5); }},
      {"negative pointsCount", [](CMemDataObject& s) { s.WriteAttribute("pointsCount", -1); }},
      {"times out of order", [](CMemDataObject& s) { s.WriteAttribute("pointsCount", 4); }},
      {"values count",
       [](CMemDataObject& s) {
         Testing::CNestedWriter list([](Serialization::IWriteDataStream& w) {
           bool ok = w.WriteAttribute("valueCount", 2);
           // The write stands before `&& ok`, so the second value is written even if the first
           // failed.
           for (int i = 0; i < 2; ++i) ok = w.WriteAttribute(i == 0 ? "value0" : "value1", 1.0) && ok;
           return ok;
         });
         s.WriteAttribute("values", list);
       }},
  };
  for (Corruption const& corruption : corruptions) {
    CMemDataObject stored;
    ASSERT_TRUE(source.SerializeTo(stored));
    corruption.apply(stored);
    CSweptValues read;
    // The reader starts with a capacity and a default of its own, so that the checks below can
    // tell a reset from a read that changed nothing.
    read.Init(8);
    read.SetDefaultValue(5.0);
    EXPECT_FALSE(read.DeSerializeFrom(stored)) << corruption.what;
    EXPECT_EQ(read.GetCapacity(), 0) << corruption.what;
    EXPECT_EQ(read.GetPointsCount(), 0) << corruption.what;
    // Neither the reader's 5 nor the stored 3: after a discarded history the default is 0.
    EXPECT_EQ(read.f(0.0), 0.0) << corruption.what;
    EXPECT_FALSE(read.PushValue(10.0, 1.0)) << corruption.what;
  }

  CMemDataObject stored;
  ASSERT_TRUE(source.SerializeTo(stored));
  CSweptValues read;
  EXPECT_TRUE(read.DeSerializeFrom(stored));
  // The unchanged stream is the control case; -2.5 lies before the oldest point and compares the
  // stored default.
  for (double x : {0.0, -0.5, -1.75, -2.0, -2.5}) EXPECT_EQ(read.f(x), source.f(x)) << x;
}

TEST(SweptValues, AFullStreamWithoutItsListsLeavesNoHistory) {
  CSweptValues source;
  source.Init(2);
  source.PushValue(0.0, 1.0);
  CMemDataObject stored;
  // These three numbers agree with one another; the read fails because the lists of times and
  // values are absent.
  stored.WriteAttribute("mask", 1);
  stored.WriteAttribute("pointsCount", 1);
  stored.WriteAttribute("currentIndex", 0);
  EXPECT_FALSE(source.DeSerializeFrom(stored));
  EXPECT_EQ(source.GetCapacity(), 0);

  // An incremental stream with only a new default keeps the history.
  CSweptValues kept;
  kept.Init(2);
  kept.PushValue(0.0, 1.0);
  CMemDataObject update;
  update.WriteAttribute("defaultValue", 6.0);
  // In an incremental stream an absent attribute means unchanged, so the missing lists do not
  // count as damage here.
  EXPECT_TRUE(kept.DeSerializeFrom(CIncrementalView(update)));
  EXPECT_EQ(kept.f(0.0), 1.0);
  EXPECT_EQ(kept.f(-1.0), 6.0);
}

}  // namespace
}  // namespace Omber::Math
