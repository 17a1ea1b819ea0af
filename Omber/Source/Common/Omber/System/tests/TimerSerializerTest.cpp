/*
 * Tests a serializer that serves many timers from one base timer at a provider. The base period is
 * the greatest common divisor of the rounded periods, and an entry fires once enough base ticks
 * have gone by. Setting, killing and enabling can replace or remove that base timer, so the
 * fixture looks it up again for each tick. Its callbacks append to a shared log, which shows what
 * fired in which tick and in what order.
 */
#include <Omber/System/TimerSerializer.h>

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CFunctionCommand;
using Omber::System::CTimerSerializer;
using Omber::System::Testing::CManualTimerProvider;

namespace {

// A serialiser over a manual provider, with named callbacks that log their runs.
struct SerializerFixture {
  CManualTimerProvider provider;
  // Constructed on provider, so it is declared after it and destroyed before it. The true starts
  // it enabled.
  CTimerSerializer serializer{provider, true};
  std::string log;
  int ticks = 0;

  // The serializer is given the command's address, so callers keep the result in a variable for as
  // long as its timer may tick.
  CFunctionCommand Callback(char name) {
    return CFunctionCommand([this, name] { log += name; });
  }
  // Runs one base tick; a '.' in the log separates ticks.
  void Tick() {
    provider.Tick(provider.Only());
    log += '.';
    ++ticks;
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }
};

}  // namespace

TEST(TimerSerializer, PeriodsAreRoundedUpToTensOfMilliseconds) {
  const std::pair<int, int> cases[] = {{0, 10},  {7, 10},  {10, 10}, {11, 20},
                                       {20, 20}, {21, 30}, {25, 30}, {-5, 10}};
  for (auto [asked, period] : cases) EXPECT_EQ(CTimerSerializer::RoundPeriod(asked), period) << asked;
}

TEST(TimerSerializer, BaseTimerRunsAtTheCommonDivisorOfAllPeriods) {
  SerializerFixture f;
  auto a = f.Callback('a'), b = f.Callback('b'), c = f.Callback('c');
  EXPECT_EQ(f.provider.GetTimerCount(), 0u);  // nothing set before the first timer

  f.serializer.SetTimer(30, &a);
  EXPECT_EQ(f.provider.PeriodOf(f.provider.Only()), 30);
  f.serializer.SetTimer(50, &b);
  EXPECT_EQ(f.serializer.GetBasePeriod(), 10);
  EXPECT_EQ(f.provider.PeriodOf(f.provider.Only()), 10);
  f.serializer.SetTimer(100, &c);
  EXPECT_EQ(f.provider.PeriodOf(f.provider.Only()), 10);

  f.serializer.KillTimer(&a, false);
  EXPECT_EQ(f.provider.PeriodOf(f.provider.Only()), 50);  // 50 and 100 remain
  const int setsBefore = f.provider.GetSetCount();
  f.serializer.KillTimer(&b, false);
  EXPECT_EQ(f.serializer.GetBasePeriod(), 100);
  EXPECT_EQ(f.provider.PeriodOf(f.provider.Only()), 100);
  EXPECT_EQ(f.provider.GetSetCount(), setsBefore + 1);  // the base timer was set again

  f.serializer.KillTimer(&c, false);
  EXPECT_EQ(f.provider.GetTimerCount(), 0u);
  EXPECT_EQ(f.serializer.GetBasePeriod(), -1);
}

TEST(TimerSerializer, EntriesFireEveryPeriodOverBaseTicksInTheOrderSet) {
  SerializerFixture f;
  auto a = f.Callback('a'), b = f.Callback('b'), z = f.Callback('z');
  // With a 10 ms base, a is due every 3rd tick and b every 2nd. Tick 6 is the first where all
  // three are due, and they fire in the order set, not by period.
  f.serializer.SetTimer(25, &a);  // every 30 ms
  f.serializer.SetTimer(20, &b);  // every 20 ms
  f.serializer.SetTimer(0, &z);   // every 10 ms, the base
  f.Ticks(6);
  EXPECT_EQ(f.log, "z.bz.az.bz.z.abz.");
}

TEST(TimerSerializer, SynchronizeTimersAlignsTheirCounts) {
  SerializerFixture f;
  auto fifty = f.Callback('5'), hundred = f.Callback('H');
  CFunctionCommand pace([] {});
  f.serializer.SetTimer(20, &pace);  // keeps the base at 10 ms
  f.serializer.SetTimer(50, &fifty);
  f.Ticks(2);
  f.serializer.SetTimer(100, &hundred);  // 20 ms behind the 50 ms timer
  // The 50 ms entry has counted 2 of its 5 base ticks. Aligning starts both counts together, so it
  // fires on ticks 5 and 10 and the 100 ms one on tick 10.
  f.serializer.SynchronizeTimers();
  f.log.clear();
  f.Ticks(10);
  // Without synchronising, the 50 ms timer would fire on ticks 3 and 8.
  EXPECT_EQ(f.log, "....5.....5H.");
}

TEST(TimerSerializer, KillingTheFollowingEntryFromACallbackSkipsIt) {
  SerializerFixture f;
  CFunctionCommand b([&] { f.log += 'b'; });
  CFunctionCommand c([&] { f.log += 'c'; });
  CFunctionCommand a([&] {
    f.log += 'a';
    // Runs in the middle of a base tick: b is due in this same tick yet must not run, and c must
    // not be skipped with it. The second tick kills b again, which changes nothing.
    f.serializer.KillTimer(&b, false);
  });
  f.serializer.SetTimer(10, &a);
  f.serializer.SetTimer(10, &b);
  f.serializer.SetTimer(10, &c);
  f.Ticks(2);
  EXPECT_EQ(f.log, "ac.ac.");
}

TEST(TimerSerializer, CallbackMayKillItsOwnEntryAndTheLastKillStopsTheBaseTimer) {
  SerializerFixture f;
  // Filled in once the command exists; the lambda reads it by reference, so it must be set before
  // the first tick.
  CFunctionCommand* self = nullptr;
  CFunctionCommand once([&] {
    f.log += 'o';
    f.serializer.KillTimer(self, false);
  });
  self = &once;
  auto later = f.Callback('l');
  f.serializer.SetTimer(10, &once);
  f.serializer.SetTimer(10, &later);
  f.Ticks(2);
  EXPECT_EQ(f.log, "ol.l.");
  f.serializer.KillTimer(&later, false);
  EXPECT_EQ(f.provider.GetTimerCount(), 0u);
}

TEST(TimerSerializer, KillTimerRemovesOneEntryAndDeletesWhenAsked) {
  SerializerFixture f;
  std::atomic<int> deletions{0};
  auto twice = f.Callback('t');
  f.serializer.SetTimer(10, &twice);
  f.serializer.SetTimer(10, &twice);  // a second entry
  f.Tick();
  f.serializer.KillTimer(&twice, false);
  f.Tick();
  EXPECT_EQ(f.log, "tt.t.");
  f.serializer.KillTimer(new CFunctionCommand([] {}, &deletions), true);  // never set
  EXPECT_EQ(deletions.load(), 1);
  f.serializer.KillTimer(nullptr, true);
}

TEST(TimerSerializer, EnableSetsAndKillsTheBaseTimerAndNotifies) {
  CManualTimerProvider provider, other;
  CTimerSerializer serializer(provider, false);
  int notifications = 0;
  CFunctionCommand listener([&] { ++notifications; });
  serializer.GetEnableChangedEvent().AddListener(&listener);
  CFunctionCommand a([] {});
  serializer.SetTimer(40, &a);
  EXPECT_EQ(provider.GetTimerCount(), 0u);  // disabled: nothing at the provider
  serializer.Enable(true);
  EXPECT_EQ(provider.PeriodOf(provider.Only()), 40);
  EXPECT_EQ(notifications, 1);
  serializer.Enable(true);
  EXPECT_EQ(notifications, 1);

  // Switching while enabled moves the base timer: it goes from the old provider and appears at the
  // new one with the same period.
  serializer.SetTimerProvider(other);
  EXPECT_EQ(provider.GetTimerCount(), 0u);
  EXPECT_EQ(other.PeriodOf(other.Only()), 40);
  EXPECT_TRUE(serializer.IsEnabled());

  serializer.Enable(false);
  EXPECT_EQ(other.GetTimerCount(), 0u);
  EXPECT_FALSE(serializer.IsEnabled());
  // listener is destroyed before serializer, so it is taken off the event first.
  serializer.GetEnableChangedEvent().RemoveListener(listener);
}
