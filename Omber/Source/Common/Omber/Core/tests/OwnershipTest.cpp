/*
 * Checks who deletes an object when a raw pointer travels with an ownership flag, and in what
 * order a value held in a base class is built and destroyed. Tracked objects write their deletions
 * and clones into a tally that outlives them, so a test can count deletions after the object is
 * gone. The tests take holders through destruction, reset, move and copy, where a copy clones the
 * object instead of sharing it. The last test logs the construction order of a class that inherits
 * its held value.
 */
#include <Omber/Core/Holder.h>
#include <Omber/Core/Ownership.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::Core {
namespace {

// Counts its deletions and clones into a shared tally.
struct Tally {
  int deleted = 0;
  int cloned = 0;
};

class CTracked {
 public:
  CTracked(Tally& tally, int value) : tally_(tally), value_(value) {}
  virtual ~CTracked() { ++tally_.deleted; }
  // The clone reports to the same tally, so its deletion is counted together with that of its
  // source.
  virtual CTracked* Clone() const {
    ++tally_.cloned;
    return new CTracked(tally_, value_);
  }
  int GetValue() const { return value_; }

 private:
  Tally& tally_;
  int value_;
};

// Deleting through the base must reach the derived destructor.
class CDerivedTracked : public CTracked {
 public:
  CDerivedTracked(Tally& tally, int& derivedDeaths) : CTracked(tally, 7), derivedDeaths_(derivedDeaths) {}
  ~CDerivedTracked() override { ++derivedDeaths_; }

 private:
  int& derivedDeaths_;
};

TEST(Ownership, DestructorDeletesOnlyOwnedNonNullPointees) {
  struct Case {
    const char* name;
    bool withObject;
    EOwnership ownership;
    int deleted;
  };
  // Just the exact value kOwned makes the holder delete; the value 2 stands for a flag outside the
  // two named ones.
  const Case cases[] = {
      {"owned", true, kOwned, 1},
      {"not owned", true, kNotOwned, 0},
      {"owned null", false, kOwned, 0},
      {"unknown flag counts as not owned", true, static_cast<EOwnership>(2), 0},
  };
  for (const Case& c : cases) {
    Tally tally;
    CTracked* object = c.withObject ? new CTracked(tally, 1) : nullptr;
    { TOwnership<CTracked> holder(object, c.ownership); }
    EXPECT_EQ(tally.deleted, c.deleted) << c.name;
    // The holder left this object alone, so the test frees it. The count was compared above, so
    // this deletion does not disturb it.
    if (c.withObject && c.deleted == 0) delete object;
  }
}

TEST(Ownership, DeletesThroughVirtualDestructorAndThroughIVoid) {
  Tally tally;
  int derivedDeaths = 0;
  // Deleting through IVoid has to pass two virtual destructors: the holder's, then the pointee's
  // down to the derived class.
  IVoid* erased = new TOwnership<CTracked>(new CDerivedTracked(tally, derivedDeaths), kOwned);
  EXPECT_EQ(static_cast<CTracked*>(erased->ToVoid())->GetValue(), 7);
  const IVoid* constErased = erased;
  EXPECT_EQ(constErased->ToVoid(), erased->ToVoid());
  delete erased;
  EXPECT_EQ(derivedDeaths, 1);
  EXPECT_EQ(tally.deleted, 1);
}

TEST(Ownership, TakingTheObjectBackOutLeavesItAlive) {
  Tally tally;
  auto* holder = new TOwnership<CTracked>(new CTracked(tally, 3), kOwned);
  CTracked* object = holder->pointer;
  // Clearing the flag before the holder dies passes the duty to delete to the local pointer.
  holder->ownership = kNotOwned;
  delete holder;
  EXPECT_EQ(tally.deleted, 0);
  delete object;
}

TEST(Ownership, ResetDeletesThePreviousOwnedPointeeOnlyWhenItChanges) {
  Tally tally;
  TOwnership<CTracked> holder(new CTracked(tally, 1), kOwned);
  // Deleting the old pointee here would leave the holder with a dangling pointer to the same
  // object.
  holder.Reset(holder.pointer, kOwned);
  EXPECT_EQ(tally.deleted, 0);

  // Lives on the stack, so a holder that deleted it would corrupt memory. The flag passed to Reset
  // has to prevent that.
  CTracked borrowed(tally, 2);
  holder.Reset(&borrowed, kNotOwned);
  EXPECT_EQ(tally.deleted, 1);
  holder.Reset(new CTracked(tally, 3), kOwned);
  EXPECT_EQ(tally.deleted, 1);  // the borrowed object is left alone
  EXPECT_EQ(holder->GetValue(), 3);
  holder.Reset();
  EXPECT_EQ(tally.deleted, 2);
  EXPECT_EQ(holder.pointer, nullptr);
}

TEST(Ownership, MoveTransfersTheDutyToDelete) {
  Tally tally;
  TOwnership<CTracked> first(new CTracked(tally, 1), kOwned);
  TOwnership<CTracked> second(std::move(first));
  // The source is emptied; otherwise both holders would delete the same object at the end of the
  // test.
  EXPECT_EQ(first.pointer, nullptr);
  TOwnership<CTracked> third;
  third = std::move(second);
  EXPECT_EQ(tally.deleted, 0);
  EXPECT_EQ(third->GetValue(), 1);
  third.Reset();
  EXPECT_EQ(tally.deleted, 1);
}

TEST(OwnershipWithClone, CopyHoldsAnOwnedCloneOrNull) {
  Tally tally;
  CTracked shared(tally, 5);
  {
    TOwnershipWithClone<const CTracked> original(&shared, kNotOwned);
    TOwnershipWithClone<const CTracked> copy(original);
    EXPECT_EQ(tally.cloned, 1);
    EXPECT_NE(copy.pointer, &shared);
    EXPECT_EQ(copy->GetValue(), 5);
    EXPECT_EQ(copy.ownership, kOwned);

    TOwnershipWithClone<const CTracked> empty;
    TOwnershipWithClone<const CTracked> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.pointer, nullptr);
    // An empty copy is marked owned too, which is harmless because a null pointee is never
    // deleted.
    EXPECT_EQ(emptyCopy.ownership, kOwned);

    copy = original;  // clones again and deletes the clone it owned
    EXPECT_EQ(tally.cloned, 2);
    EXPECT_EQ(tally.deleted, 1);
  }
  EXPECT_EQ(tally.deleted, 2);  // only the clones; the shared object is not owned
}

TEST(Holder, BuildsTheHeldValueBeforeLaterBasesAndDestroysItAfterThem) {
  std::vector<std::string> log;
  struct CHeld {
    explicit CHeld(std::vector<std::string>& l) : log(l) { log.push_back("held built"); }
    ~CHeld() { log.push_back("held destroyed"); }
    std::vector<std::string>& log;
  };
  // Takes its log from the held value in its constructor, so it works only if that value is
  // already built.
  struct CUser {
    explicit CUser(CHeld& held) : log(held.log) { log.push_back("user built"); }
    virtual ~CUser() { log.push_back("user destroyed"); }
    std::vector<std::string>& log;
  };
  // Bases are built in the order they are listed and destroyed in reverse. With THolder first,
  // held exists before CUser receives it and outlives CUser's destructor. Were held a plain
  // member, it would be built after both bases.
  struct CComposite : THolder<CHeld>, CUser {
    explicit CComposite(std::vector<std::string>& l) : THolder<CHeld>(l), CUser(held) {}
  };
  THolder<CHeld>* box = new CComposite(log);
  // The pointer has the holder's type, so the full order in the log also needs a virtual
  // destructor in THolder.
  delete box;
  EXPECT_EQ(log, (std::vector<std::string>{"held built", "user built", "user destroyed", "held destroyed"}));
}

}  // namespace
}  // namespace Omber::Core
