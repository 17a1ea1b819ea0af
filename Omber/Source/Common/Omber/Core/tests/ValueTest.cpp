/*
 * Exercises TValue and TValueFactory with scalars, C strings and cloneable objects. Tests of
 * change detection attach a CWatcher, set contents and compare its count with the number of sets
 * that should count as changes. Equality decides that, whether it is the default rule, a functor
 * given as template argument or an override of ValueEquals. Tally counts clones and destructor
 * runs, which shows who owns which object.
 */
#include <Omber/Core/Value.h>
#include <Omber/Core/ValueFactory.h>
#include <Omber/System/MTEventProvider.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace Omber::Core {
namespace {

// Counts notifications and runs an optional check in each.
class CWatcher : public ICommand {
 public:
  explicit CWatcher(IValueChangedEventProvider& value) : value_(value) {
    value_.GetValueChangedEvent().AddListener(this);
  }
  // The event must still exist here, so a watcher is declared after its value and destroyed before
  // it.
  ~CWatcher() override { value_.GetValueChangedEvent().RemoveListener(*this); }
  void Execute() override {
    ++notified;
    if (check) check();
  }
  int notified = 0;
  std::function<void()> check;

 private:
  IValueChangedEventProvider& value_;
};

TEST(Value, ScalarNotifiesOnFirstSetAndOnEachChange) {
  TValue<int> value;
  CWatcher watcher(value);
  watcher.check = [&] { EXPECT_EQ(value.GetValue(), 7); };  // notified after the store
  value.SetValue(7);
  value.SetValue(7);
  EXPECT_EQ(watcher.notified, 1);

  TValue<int> fresh;
  CWatcher freshWatcher(fresh);
  fresh.SetValue(0);  // equal to the initial content, but no value was set yet
  EXPECT_EQ(freshWatcher.notified, 1);

  TValue<int> initialised(5);
  CWatcher initialisedWatcher(initialised);
  // A value given at construction counts as set, so an equal one is no change.
  initialised.SetValue(5);
  EXPECT_EQ(initialisedWatcher.notified, 0);
}

TEST(Value, NaNEqualsEveryDouble) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TValue<double> value;
  CWatcher watcher(value);
  value.SetValue(1.5);
  // NaN counts as equal to the stored 1.5, so nothing is stored and nobody is notified.
  value.SetValue(nan);
  EXPECT_EQ(watcher.notified, 1);
  EXPECT_EQ(value.GetValue(), 1.5);

  TValue<double> fresh;
  CWatcher freshWatcher(fresh);
  // With no value set yet, equality does not matter and even NaN is stored.
  fresh.SetValue(nan);
  EXPECT_EQ(freshWatcher.notified, 1);
  EXPECT_TRUE(std::isnan(fresh.GetValue()));
}

// The data model's string rule: two nulls are equal, null differs from any
// text, otherwise bytes are compared.
struct StringEquals {
  bool operator()(const char* a, const char* b) const {
    // strcmp must not receive null; with one null, a == b holds only if both are.
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
  }
};

TEST(Value, TextFormKeepsItsOwnCopy) {
  TValue<const char*, CEventProvider, StringEquals> value;
  CWatcher watcher(value);
  value.SetValue(nullptr);
  EXPECT_EQ(watcher.notified, 0);  // null on a fresh value is no change
  value.SetValue("");
  EXPECT_EQ(watcher.notified, 1);

  char buffer[] = "gain";
  value.SetValue(buffer);
  EXPECT_EQ(watcher.notified, 2);
  EXPECT_NE(value.GetValue(), buffer);
  // Changing the caller's buffer must not reach the stored text.
  buffer[0] = 'r';
  EXPECT_STREQ(value.GetValue(), "gain");

  // Same bytes at another address: the rule compares content, so the count stays at 2.
  value.SetValue("gain");
  EXPECT_EQ(watcher.notified, 2);
  value.SetValue(nullptr);
  EXPECT_EQ(watcher.notified, 3);
  EXPECT_EQ(value.GetValue(), nullptr);
}

// A rule that never finds values equal stores even its own text again.
struct NeverEqual {
  template <class A, class B>
  bool operator()(const A&, const B&) const {
    return false;
  }
};

TEST(Value, SettingTheValueItHoldsIsSafe) {
  TValue<const char*, CEventProvider, NeverEqual> text("level");
  // The argument points at the text the value itself holds, so the new copy has to be made before
  // the old one is released.
  text.SetValue(text.GetValue());
  EXPECT_STREQ(text.GetValue(), "level");
}

// Shared by reference among a curve and its clones, so it must outlive them all.
struct Tally {
  int clones = 0;
  int deaths = 0;
};

class CCurve {
 public:
  CCurve(Tally& tally, double level) : tally_(tally), level_(level) {}
  // Without a copy constructor, Clone is the only way for a holder to duplicate a curve.
  CCurve(const CCurve&) = delete;
  virtual ~CCurve() { ++tally_.deaths; }
  virtual CCurve* Clone() const {
    ++tally_.clones;
    return new CCurve(tally_, level_);
  }
  double GetLevel() const { return level_; }
  // Compares levels only, so two distinct curves of level 1.0 are equal.
  bool operator==(const CCurve& other) const { return level_ == other.level_; }

 private:
  Tally& tally_;
  double level_;
};

TEST(Value, ObjectFormHoldsItsOwnClone) {
  // Declared outside the block because curve destructors still write to it as the block ends.
  Tally tally;
  {
    TValue<const CCurve&> value;
    EXPECT_FALSE(value.HasValue());
    CWatcher watcher(value);
    CCurve first(tally, 1.0);
    value.SetValue(first);
    EXPECT_EQ(watcher.notified, 1);
    EXPECT_NE(&value.GetValue(), &first);
    EXPECT_EQ(value.GetValue().GetLevel(), 1.0);

    CCurve same(tally, 1.0);
    value.SetValue(same);
    EXPECT_EQ(watcher.notified, 1);
    // The equal curve was not cloned; the single clone is that of first.
    EXPECT_EQ(tally.clones, 1);

    CCurve second(tally, 2.0);
    value.SetValue(second);
    EXPECT_EQ(watcher.notified, 2);
    EXPECT_EQ(tally.deaths, 1);  // the first clone

    TValue<const CCurve&> copy(value);
    EXPECT_EQ(copy.GetValue().GetLevel(), 2.0);
    EXPECT_NE(&copy.GetValue(), &value.GetValue());
  }
  // Locals and both values' clones are gone.
  EXPECT_EQ(tally.deaths, tally.clones + 3);
}

TEST(Value, ObjectFormStoresItsOwnValueSafelyUnderAnyRule) {
  Tally tally;
  TValue<const CCurve&, CEventProvider, NeverEqual> value;
  CCurve curve(tally, 3.0);
  value.SetValue(curve);
  // The argument refers to the clone being replaced, and NeverEqual forces the replacement, so
  // cloning has to come before deletion.
  value.SetValue(value.GetValue());
  EXPECT_EQ(value.GetValue().GetLevel(), 3.0);
}

// ValueEquals is the hook through which a derived value changes the rule.
class CCoarseValue : public TValue<int> {
 public:
  // Integer division groups by tens: 11 and 15 both give 1, while 21 gives 2. It truncates towards
  // zero, so -9 to 9 form one group.
  bool ValueEquals(int value) const override { return GetValue() / 10 == value / 10; }
};

TEST(Value, DerivedValuesChangeTheEqualityRule) {
  CCoarseValue value;
  CWatcher watcher(value);
  value.SetValue(11);
  // Equal to 11 under the coarse rule, so neither stored nor notified.
  value.SetValue(15);
  value.SetValue(21);
  EXPECT_EQ(watcher.notified, 2);
  EXPECT_EQ(value.GetValue(), 21);
}

TEST(Value, CopiesHaveTheirOwnEvent) {
  TValue<bool, System::CMTEventProvider> value;
  CWatcher watcher(value);
  value.SetValue(true);
  TValue<bool, System::CMTEventProvider> copy(value);
  EXPECT_TRUE(copy.GetValue());
  // Changes only the copy: the watcher on the original stays at 1.
  copy.SetValue(false);
  EXPECT_EQ(watcher.notified, 1);
  EXPECT_TRUE(value.GetValue());
}

TEST(ValueFactory, TextFormHandsOutNewCopies) {
  TValueFactory<const char*, CEventProvider, StringEquals> factory;
  CWatcher watcher(factory);
  EXPECT_EQ(factory.BuildValue(), nullptr);
  factory.SetValue("wet");
  factory.SetValue("wet");
  EXPECT_EQ(watcher.notified, 1);
  // The caller owns the returned array, which is released with delete[].
  std::unique_ptr<char[]> first(factory.BuildValue());
  std::unique_ptr<char[]> second(factory.BuildValue());
  EXPECT_STREQ(first.get(), "wet");
  EXPECT_NE(first.get(), second.get());
}

TEST(ValueFactory, ObjectFormHandsOutNewClones) {
  Tally tally;
  {
    TValueFactory<const CCurve&> factory;
    CWatcher watcher(factory);
    EXPECT_EQ(factory.BuildValue(), nullptr);
    CCurve curve(tally, 4.0);
    factory.SetValue(curve);
    factory.SetValue(curve);
    EXPECT_EQ(watcher.notified, 1);
    std::unique_ptr<CCurve> copy(factory.BuildValue());
    EXPECT_EQ(copy->GetLevel(), 4.0);
    // One clone for the first SetValue and one for BuildValue; the second, equal SetValue makes
    // none.
    EXPECT_EQ(tally.clones, 2);
  }
  // The local curve, the factory's clone and the built copy.
  EXPECT_EQ(tally.deaths, 3);
}

}  // namespace
}  // namespace Omber::Core
