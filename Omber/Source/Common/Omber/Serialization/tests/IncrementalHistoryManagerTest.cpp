#include <Omber/Core/Command.h>
#include <Omber/Serialization/IncrementalHistoryManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Omber::Serialization {
namespace {

// A plug-in-like state: three parameters, a nested part and an optional text.
// Reading records which attributes the stream held.
class CState : public virtual ISerializable {
 public:
  struct CPart : public virtual ISerializable {
    int count = 0;
    bool SerializeTo(IWriteDataStream& s) const override { return s.WriteAttribute("count", count); }
    bool DeSerializeFrom(IReadDataStream const& s) override {
      return s.ReadAttribute("count", count) || s.IsIncremental();
    }
  };

  bool SerializeTo(IWriteDataStream& stream) const override {
    if (auto const* metadata = stream.GetWriteMetadata())
      writeContext = metadata->GetAttribute("ApplicativeContext");
    for (auto const& [name, value] : params) stream.WriteAttribute(name.c_str(), value);
    stream.WriteAttribute("part", part);
    if (hasExtra) stream.WriteAttribute("extra", extra.c_str());
    return true;
  }

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    lastIncremental = stream.IsIncremental();
    loadingSeen = history && history->IsLoading();
    if (auto const* metadata = stream.GetReadMetadata())
      readContext = metadata->GetAttribute("ApplicativeContext");
    lastRead.clear();
    for (auto& [name, value] : params)
      if (stream.ReadAttribute(name.c_str(), value)) lastRead.push_back(name);
    if (stream.ReadAttribute("part", part)) lastRead.push_back("part");
    char* text = nullptr;
    if (stream.ReadAttribute("extra", text)) {
      extra = text;
      hasExtra = true;
      delete[] text;
      lastRead.push_back("extra");
    } else if (!lastIncremental) {
      hasExtra = false;
    }
    return true;
  }

  std::map<std::string, double> params = {{"p1", 0}, {"p2", 0}, {"p3", 0}};
  CPart part;
  bool hasExtra = false;
  std::string extra;

  CIncrementalHistoryManager* history = nullptr;
  bool loadingSeen = false;
  bool lastIncremental = false;
  std::vector<std::string> lastRead;
  mutable std::string writeContext;
  std::string readContext;
};

struct CCounter : public Core::ICommand {
  int calls = 0;
  void Execute() override { ++calls; }
};

class IncrementalHistoryManagerTest : public testing::Test {
 protected:
  IncrementalHistoryManagerTest() : history(&state) {
    state.history = &history;
    history.GetItemAddedEvent().AddListener(added);
    history.GetHasNextChangedEvent().AddListener(nextChanged);
    history.GetHasPreviousChangedEvent().AddListener(previousChanged);
  }
  ~IncrementalHistoryManagerTest() override {
    history.GetItemAddedEvent().RemoveListener(added);
    history.GetHasNextChangedEvent().RemoveListener(nextChanged);
    history.GetHasPreviousChangedEvent().RemoveListener(previousChanged);
  }

  void Record(std::string const& name, double value) {
    state.params[name] = value;
    history.AddItem();
  }

  CState state;
  CIncrementalHistoryManager history;
  CCounter added;
  CCounter nextChanged;
  CCounter previousChanged;
};

TEST_F(IncrementalHistoryManagerTest, AnUnchangedStateRecordsNoStep) {
  history.AddItem();
  history.AddItem();
  EXPECT_EQ(history.GetItemCount(), 1);
  EXPECT_EQ(added.calls, 1);
  EXPECT_FALSE(history.HasPrevious());
  EXPECT_FALSE(history.HasNext());
}

TEST_F(IncrementalHistoryManagerTest, UndoAndRedoRestoreTheRecordedStates) {
  history.AddItem();
  Record("p1", 1);
  Record("p2", 2);
  EXPECT_EQ(previousChanged.calls, 1);
  history.Previous();
  EXPECT_EQ(state.params["p2"], 0);
  EXPECT_EQ(state.params["p1"], 1);
  EXPECT_TRUE(history.HasNext());
  EXPECT_EQ(nextChanged.calls, 1);
  history.Previous();
  EXPECT_EQ(state.params["p1"], 0);
  EXPECT_FALSE(history.HasPrevious());
  EXPECT_EQ(previousChanged.calls, 2);
  history.Previous();  // nothing before the first state
  history.Next();
  history.Next();
  EXPECT_EQ(state.params["p1"], 1);
  EXPECT_EQ(state.params["p2"], 2);
  EXPECT_FALSE(history.HasNext());
  EXPECT_EQ(nextChanged.calls, 2);
}

// A change is told by the stored bits: NaN differs from every value, itself
// included only when its bits differ, and -0.0 differs from 0.0.
TEST_F(IncrementalHistoryManagerTest, RealsThatCompareEqualButDifferAreSteps) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    char const* name;
    double before;
    double after;
  };
  for (Case const& test : {Case{"value to NaN", 0.5, nan}, Case{"NaN to value", nan, 1.0},
                           Case{"zero to negative zero", 0.0, -0.0}}) {
    SCOPED_TRACE(test.name);
    history.Empty();
    state.params["p1"] = test.before;
    history.AddItem();
    Record("p1", test.after);
    ASSERT_EQ(history.GetItemCount(), 2);
    history.Previous();
    EXPECT_EQ(std::memcmp(&state.params["p1"], &test.before, sizeof(double)), 0);
    history.Next();
    EXPECT_EQ(std::memcmp(&state.params["p1"], &test.after, sizeof(double)), 0);
  }
  // The same NaN again changes nothing.
  Record("p1", nan);
  Record("p1", nan);
  EXPECT_EQ(history.GetItemCount(), 3);
}

TEST_F(IncrementalHistoryManagerTest, ANewStepAfterUndoDropsTheRedoBranch) {
  history.AddItem();
  Record("p1", 1);
  Record("p1", 2);
  history.Previous();
  ASSERT_TRUE(history.HasNext());
  int const before = nextChanged.calls;
  Record("p3", 3);
  EXPECT_FALSE(history.HasNext());
  EXPECT_EQ(nextChanged.calls, before + 1);
  EXPECT_EQ(history.GetItemCount(), 3);
  history.Previous();
  EXPECT_EQ(state.params["p1"], 1);
  EXPECT_EQ(state.params["p3"], 0);
}

TEST_F(IncrementalHistoryManagerTest, TheLimitKeepsTheNewestStates) {
  history.SetLimit(3);
  history.SetDiffMode(true);
  for (int i = 1; i <= 5; ++i) Record("p1", i);
  EXPECT_EQ(history.GetItemCount(), 3);
  history.Previous();
  history.Previous();
  EXPECT_FALSE(history.HasPrevious());
  EXPECT_EQ(state.params["p1"], 3);
  history.Next();
  history.Next();
  EXPECT_EQ(state.params["p1"], 5);

  CIncrementalHistoryManager none(&state);
  none.SetLimit(0);
  none.AddItem();
  EXPECT_EQ(none.GetItemCount(), 0);
  CIncrementalHistoryManager one(&state);
  one.SetLimit(1);
  one.AddItem();
  state.params["p1"] = 42;
  one.AddItem();
  EXPECT_EQ(one.GetItemCount(), 1);
  EXPECT_FALSE(one.HasPrevious());
}

TEST_F(IncrementalHistoryManagerTest, DifferenceModeHandsOnlyTheChange) {
  history.SetDiffMode(true);
  history.AddItem();
  Record("p2", 5);
  history.Previous();
  EXPECT_TRUE(state.lastIncremental);
  EXPECT_EQ(state.lastRead, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(state.params["p2"], 0);
  history.Next();
  EXPECT_EQ(state.lastRead, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(state.params["p2"], 5);

  state.part.count = 9;
  history.AddItem();
  history.Previous();
  EXPECT_EQ(state.lastRead, (std::vector<std::string>{"part"}));
  EXPECT_EQ(state.part.count, 0);
}

TEST_F(IncrementalHistoryManagerTest, WithoutDifferenceModeTheWholeStateIsRead) {
  history.AddItem();
  Record("p2", 5);
  history.Previous();
  EXPECT_FALSE(state.lastIncremental);
  EXPECT_EQ(state.lastRead.size(), 4u);
  EXPECT_EQ(state.params["p2"], 0);
}

TEST_F(IncrementalHistoryManagerTest, RemovingAnAttributeIsAStep) {
  history.SetDiffMode(true);
  state.hasExtra = true;
  state.extra = "x";
  history.AddItem();
  state.hasExtra = false;
  history.AddItem();
  ASSERT_EQ(history.GetItemCount(), 2);
  history.Previous();
  EXPECT_TRUE(state.hasExtra);
  EXPECT_EQ(state.extra, "x");
  history.Next();
  EXPECT_FALSE(state.lastIncremental);  // a removal needs the whole state
  EXPECT_FALSE(state.hasExtra);
}

TEST_F(IncrementalHistoryManagerTest, UpdateCurrentItemChangesNoPosition) {
  history.UpdateCurrentItem();
  EXPECT_EQ(history.GetItemCount(), 1);
  Record("p1", 1);
  state.params["p1"] = 7;
  history.UpdateCurrentItem();
  EXPECT_EQ(history.GetItemCount(), 2);
  EXPECT_EQ(history.GetCurrentIndex(), 1);
  history.Previous();
  history.Next();
  EXPECT_EQ(state.params["p1"], 7);
}

TEST_F(IncrementalHistoryManagerTest, IsLoadingOnlyWhileAStateIsApplied) {
  history.AddItem();
  Record("p1", 1);
  EXPECT_FALSE(history.IsLoading());
  history.Previous();
  EXPECT_TRUE(state.loadingSeen);
  EXPECT_FALSE(history.IsLoading());
  state.loadingSeen = false;
  history.Next();
  EXPECT_TRUE(state.loadingSeen);
  EXPECT_FALSE(history.IsLoading());
}

TEST_F(IncrementalHistoryManagerTest, SnapshotsAndDifferencesCarryTheUndoContext) {
  history.SetDiffMode(true);
  history.AddItem();
  EXPECT_EQ(state.writeContext, "Undo");
  Record("p1", 1);
  history.Previous();
  EXPECT_EQ(state.readContext, "Undo");
}

TEST_F(IncrementalHistoryManagerTest, EmptyAndSetObjectForgetEverything) {
  history.AddItem();
  Record("p1", 1);
  history.Previous();
  int const next = nextChanged.calls;
  history.Empty();
  EXPECT_EQ(history.GetItemCount(), 0);
  EXPECT_EQ(history.GetCurrentIndex(), -1);
  EXPECT_EQ(nextChanged.calls, next + 1);
  Record("p1", 2);
  history.SetObject(nullptr);
  EXPECT_EQ(history.GetItemCount(), 0);
  history.AddItem();
  EXPECT_EQ(history.GetItemCount(), 0);
}

TEST(IncrementalMemDataObject, SharesUnchangedValuesWithThePreviousSnapshot) {
  CState state;
  CIncrementalMemDataObject first(nullptr, false, nullptr);
  state.SerializeTo(first);
  EXPECT_FALSE(first.IsSameAsPrevious());
  state.params["p1"] = 1;
  CIncrementalMemDataObject second(&first, false, nullptr);
  state.SerializeTo(second);
  EXPECT_FALSE(second.IsSameAsPrevious());
  EXPECT_NE(first.FindHolder("p1"), second.FindHolder("p1"));
  EXPECT_EQ(first.FindHolder("p2"), second.FindHolder("p2"));
  EXPECT_EQ(first.FindHolder("part"), second.FindHolder("part"));

  CIncrementalMemDataObject third(&second, false, nullptr);
  state.SerializeTo(third);
  EXPECT_TRUE(third.IsSameAsPrevious());

  CIncrementalMemDataObject difference;
  ASSERT_TRUE(CIncrementalMemDataObject::ComputeIncrementalDiff(first, second, difference));
  EXPECT_TRUE(difference.IsIncremental());
  EXPECT_EQ(difference.GetCount(), 1);
  double value = 0;
  EXPECT_TRUE(difference.ReadAttribute("p1", value));
  EXPECT_EQ(value, 1);

  CIncrementalMemDataObject unrelated;
  EXPECT_FALSE(CIncrementalMemDataObject::ComputeIncrementalDiff(first, third, unrelated));
}

TEST(IncrementalDataBuffer, CopiesKeepTheirOwnValue) {
  CIncrementalDataBuffer source;
  source.SetValue(12);
  CIncrementalDataBuffer copy(source);
  EXPECT_TRUE(copy.Equals(source));
  source.SetValue(13);
  EXPECT_FALSE(copy.Equals(source));
  EXPECT_TRUE(copy.Equals(12));

  CIncrementalDataBuffer text;
  text.SetValue("a");
  EXPECT_TRUE(text.Equals("a"));
  EXPECT_FALSE(text.Equals(copy));
  CIncrementalDataBuffer empty;
  EXPECT_TRUE(empty.Equals(CIncrementalDataBuffer()));
}

}  // namespace
}  // namespace Omber::Serialization
