/*
 * Drives the undo history over a small serializable state and checks what it records, restores and
 * announces. AddItem serializes the state into a snapshot and keeps it as a step when something
 * changed; Previous and Next read a neighbouring step back into the state, as a whole or, in
 * difference mode, as an incremental stream of the changed attributes. CState notes what it was
 * handed, and counting commands on the three events show when they fire. The closing tests take
 * the snapshot and buffer classes by themselves, without a manager.
 */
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
      // A missing count is acceptable in an incremental stream, where it means unchanged, and an
      // error in a full one.
      return s.ReadAttribute("count", count) || s.IsIncremental();
    }
  };

  // Stores the context in a mutable member, since this method is const.
  bool SerializeTo(IWriteDataStream& stream) const override {
    if (auto const* metadata = stream.GetWriteMetadata())
      writeContext = metadata->GetAttribute("ApplicativeContext");
    for (auto const& [name, value] : params) stream.WriteAttribute(name.c_str(), value);
    stream.WriteAttribute("part", part);
    // Leaves the attribute out entirely when there is no extra, which lets the tests produce a
    // step that removes an attribute.
    if (hasExtra) stream.WriteAttribute("extra", extra.c_str());
    return true;
  }

  // Records the names found in the stream, in the order p1, p2, p3, part, extra, so a test can
  // tell a full read from a difference.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    lastIncremental = stream.IsIncremental();
    // Sampled during the read because IsLoading is false again by the time Previous or Next
    // returns. The history is null for a state used without a manager.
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
  IncrementalHistoryManagerTest() : history_(&state_) {
    state_.history = &history_;
    history_.GetItemAddedEvent().AddListener(added_);
    history_.GetHasNextChangedEvent().AddListener(nextChanged_);
    history_.GetHasPreviousChangedEvent().AddListener(previousChanged_);
  }
  // The counters are declared after history_ and so destroyed before it; they must be unregistered
  // here, or the events would be left with listeners that no longer exist.
  ~IncrementalHistoryManagerTest() override {
    history_.GetItemAddedEvent().RemoveListener(added_);
    history_.GetHasNextChangedEvent().RemoveListener(nextChanged_);
    history_.GetHasPreviousChangedEvent().RemoveListener(previousChanged_);
  }

  // Changes one parameter and takes a snapshot; a value equal to the current one therefore adds no
  // step once a state is recorded.
  void Record(std::string const& name, double value) {
    state_.params[name] = value;
    history_.AddItem();
  }

  // Declared before history_, which is constructed with its address and must not outlive it.
  CState state_;
  CIncrementalHistoryManager history_;
  CCounter added_;
  CCounter nextChanged_;
  CCounter previousChanged_;
};

TEST_F(IncrementalHistoryManagerTest, AnUnchangedStateRecordsNoStep) {
  history_.AddItem();
  history_.AddItem();
  // The first call stores the starting state, and the second finds it unchanged. One item has no
  // neighbour, so there is nothing to undo.
  EXPECT_EQ(history_.GetItemCount(), 1);
  EXPECT_EQ(added_.calls, 1);
  EXPECT_FALSE(history_.HasPrevious());
  EXPECT_FALSE(history_.HasNext());
}

TEST_F(IncrementalHistoryManagerTest, UndoAndRedoRestoreTheRecordedStates) {
  history_.AddItem();
  Record("p1", 1);
  Record("p2", 2);
  // Two steps but one call: the event tells that HasPrevious has changed, here from false to true
  // at the first step, and not that a step was added.
  EXPECT_EQ(previousChanged_.calls, 1);
  history_.Previous();
  EXPECT_EQ(state_.params["p2"], 0);
  EXPECT_EQ(state_.params["p1"], 1);
  EXPECT_TRUE(history_.HasNext());
  EXPECT_EQ(nextChanged_.calls, 1);
  history_.Previous();
  EXPECT_EQ(state_.params["p1"], 0);
  EXPECT_FALSE(history_.HasPrevious());
  EXPECT_EQ(previousChanged_.calls, 2);
  history_.Previous();  // nothing before the first state
  history_.Next();
  history_.Next();
  EXPECT_EQ(state_.params["p1"], 1);
  EXPECT_EQ(state_.params["p2"], 2);
  EXPECT_FALSE(history_.HasNext());
  EXPECT_EQ(nextChanged_.calls, 2);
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
    // Starts each case with its own first state; otherwise the steps of the case before would add
    // to the count of 2.
    history_.Empty();
    state_.params["p1"] = test.before;
    history_.AddItem();
    Record("p1", test.after);
    ASSERT_EQ(history_.GetItemCount(), 2);
    history_.Previous();
    // Compares bytes because == is of no use here: NaN is unequal to itself, and -0.0 equals 0.0.
    EXPECT_EQ(std::memcmp(&state_.params["p1"], &test.before, sizeof(double)), 0);
    history_.Next();
    EXPECT_EQ(std::memcmp(&state_.params["p1"], &test.after, sizeof(double)), 0);
  }
  // The same NaN again changes nothing.
  Record("p1", nan);
  Record("p1", nan);
  // The last case left two items. The first NaN adds a third, and the second has the same bits and
  // adds none.
  EXPECT_EQ(history_.GetItemCount(), 3);
}

TEST_F(IncrementalHistoryManagerTest, ANewStepAfterUndoDropsTheRedoBranch) {
  history_.AddItem();
  Record("p1", 1);
  Record("p1", 2);
  history_.Previous();
  ASSERT_TRUE(history_.HasNext());
  int const before = nextChanged_.calls;
  // Recorded from the state p1 = 1, so the undone p1 = 2 is dropped and p3 takes its place: three
  // items before and after.
  Record("p3", 3);
  EXPECT_FALSE(history_.HasNext());
  EXPECT_EQ(nextChanged_.calls, before + 1);
  EXPECT_EQ(history_.GetItemCount(), 3);
  history_.Previous();
  EXPECT_EQ(state_.params["p1"], 1);
  EXPECT_EQ(state_.params["p3"], 0);
}

TEST_F(IncrementalHistoryManagerTest, TheLimitKeepsTheNewestStates) {
  history_.SetLimit(3);
  history_.SetDiffMode(true);
  // Records 1 to 5 with room for three, so 3, 4 and 5 remain. Two undos end at 3, and the
  // differences between the kept states must still work after the older ones are gone.
  for (int i = 1; i <= 5; ++i) Record("p1", i);
  EXPECT_EQ(history_.GetItemCount(), 3);
  history_.Previous();
  history_.Previous();
  EXPECT_FALSE(history_.HasPrevious());
  EXPECT_EQ(state_.params["p1"], 3);
  history_.Next();
  history_.Next();
  EXPECT_EQ(state_.params["p1"], 5);

  CIncrementalHistoryManager none(&state_);
  // A limit of 0 stores nothing at all, not even the starting state.
  none.SetLimit(0);
  none.AddItem();
  EXPECT_EQ(none.GetItemCount(), 0);
  CIncrementalHistoryManager one(&state_);
  one.SetLimit(1);
  one.AddItem();
  state_.params["p1"] = 42;
  // With a limit of 1 a changed state still leaves a single item, so undo is never possible.
  one.AddItem();
  EXPECT_EQ(one.GetItemCount(), 1);
  EXPECT_FALSE(one.HasPrevious());
}

TEST_F(IncrementalHistoryManagerTest, DifferenceModeHandsOnlyTheChange) {
  history_.SetDiffMode(true);
  history_.AddItem();
  Record("p2", 5);
  history_.Previous();
  EXPECT_TRUE(state_.lastIncremental);
  // Undo reads p2 alone; the other parameters and the part are not in the stream and keep their
  // values.
  EXPECT_EQ(state_.lastRead, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(state_.params["p2"], 0);
  history_.Next();
  EXPECT_EQ(state_.lastRead, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(state_.params["p2"], 5);

  // A change inside the nested object counts as a change of the attribute "part" as a whole.
  state_.part.count = 9;
  history_.AddItem();
  history_.Previous();
  EXPECT_EQ(state_.lastRead, (std::vector<std::string>{"part"}));
  EXPECT_EQ(state_.part.count, 0);
}

TEST_F(IncrementalHistoryManagerTest, WithoutDifferenceModeTheWholeStateIsRead) {
  history_.AddItem();
  Record("p2", 5);
  history_.Previous();
  EXPECT_FALSE(state_.lastIncremental);
  // The four are p1, p2, p3 and part; "extra" is not set and so not written.
  EXPECT_EQ(state_.lastRead.size(), 4u);
  EXPECT_EQ(state_.params["p2"], 0);
}

TEST_F(IncrementalHistoryManagerTest, RemovingAnAttributeIsAStep) {
  history_.SetDiffMode(true);
  state_.hasExtra = true;
  state_.extra = "x";
  history_.AddItem();
  state_.hasExtra = false;
  history_.AddItem();
  ASSERT_EQ(history_.GetItemCount(), 2);
  history_.Previous();
  EXPECT_TRUE(state_.hasExtra);
  EXPECT_EQ(state_.extra, "x");
  // An incremental stream cannot express a removal: CState would take the missing "extra" as
  // unchanged and keep it.
  history_.Next();
  EXPECT_FALSE(state_.lastIncremental);  // a removal needs the whole state
  EXPECT_FALSE(state_.hasExtra);
}

TEST_F(IncrementalHistoryManagerTest, UpdateCurrentItemChangesNoPosition) {
  // With no current item there is nothing to replace, so the call records the first one.
  history_.UpdateCurrentItem();
  EXPECT_EQ(history_.GetItemCount(), 1);
  Record("p1", 1);
  state_.params["p1"] = 7;
  history_.UpdateCurrentItem();
  EXPECT_EQ(history_.GetItemCount(), 2);
  EXPECT_EQ(history_.GetCurrentIndex(), 1);
  // Leaving the step and coming back reads the stored snapshot; 7 instead of 1 shows that it was
  // rewritten in place.
  history_.Previous();
  history_.Next();
  EXPECT_EQ(state_.params["p1"], 7);
}

TEST_F(IncrementalHistoryManagerTest, IsLoadingOnlyWhileAStateIsApplied) {
  history_.AddItem();
  Record("p1", 1);
  EXPECT_FALSE(history_.IsLoading());
  history_.Previous();
  EXPECT_TRUE(state_.loadingSeen);
  EXPECT_FALSE(history_.IsLoading());
  // Cleared so that the check after Next cannot pass on the value left by Previous.
  state_.loadingSeen = false;
  history_.Next();
  EXPECT_TRUE(state_.loadingSeen);
  EXPECT_FALSE(history_.IsLoading());
}

TEST_F(IncrementalHistoryManagerTest, SnapshotsAndDifferencesCarryTheUndoContext) {
  history_.SetDiffMode(true);
  history_.AddItem();
  EXPECT_EQ(state_.writeContext, "Undo");
  Record("p1", 1);
  history_.Previous();
  EXPECT_EQ(state_.readContext, "Undo");
}

TEST_F(IncrementalHistoryManagerTest, EmptyAndSetObjectForgetEverything) {
  history_.AddItem();
  Record("p1", 1);
  // Makes HasNext true first, so that emptying the history changes it and must fire the event.
  history_.Previous();
  int const next = nextChanged_.calls;
  history_.Empty();
  EXPECT_EQ(history_.GetItemCount(), 0);
  EXPECT_EQ(history_.GetCurrentIndex(), -1);
  EXPECT_EQ(nextChanged_.calls, next + 1);
  Record("p1", 2);
  history_.SetObject(nullptr);
  EXPECT_EQ(history_.GetItemCount(), 0);
  // Without an object there is nothing to serialize, so the call is ignored.
  history_.AddItem();
  EXPECT_EQ(history_.GetItemCount(), 0);
}

TEST(IncrementalMemDataObject, SharesUnchangedValuesWithThePreviousSnapshot) {
  CState state;
  // Has no predecessor to compare with, so it can never count as the same.
  CIncrementalMemDataObject first(nullptr, false, nullptr);
  state.SerializeTo(first);
  EXPECT_FALSE(first.IsSameAsPrevious());
  state.params["p1"] = 1;
  CIncrementalMemDataObject second(&first, false, nullptr);
  state.SerializeTo(second);
  EXPECT_FALSE(second.IsSameAsPrevious());
  EXPECT_NE(first.FindHolder("p1"), second.FindHolder("p1"));
  // Equal holder pointers mean that both snapshots use one stored value. Only the changed p1 gets
  // a holder of its own; the nested part is shared as well.
  EXPECT_EQ(first.FindHolder("p2"), second.FindHolder("p2"));
  EXPECT_EQ(first.FindHolder("part"), second.FindHolder("part"));

  CIncrementalMemDataObject third(&second, false, nullptr);
  state.SerializeTo(third);
  EXPECT_TRUE(third.IsSameAsPrevious());

  CIncrementalMemDataObject difference;
  // The difference leads from the first snapshot to the second and takes the second's value, p1 =
  // 1.
  ASSERT_TRUE(CIncrementalMemDataObject::ComputeIncrementalDiff(first, second, difference));
  EXPECT_TRUE(difference.IsIncremental());
  EXPECT_EQ(difference.GetCount(), 1);
  double value = 0;
  EXPECT_TRUE(difference.ReadAttribute("p1", value));
  EXPECT_EQ(value, 1);

  CIncrementalMemDataObject unrelated;
  // The third snapshot was built on the second, not on the first, and a difference is formed only
  // between direct neighbours.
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
  // A text and an int differ by type, while two buffers without a value are equal.
  EXPECT_FALSE(text.Equals(copy));
  CIncrementalDataBuffer empty;
  EXPECT_TRUE(empty.Equals(CIncrementalDataBuffer()));
}

}  // namespace
}  // namespace Omber::Serialization
