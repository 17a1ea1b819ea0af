/*
 * Checks two containers that show concrete elements through an interface, one holding them by
 * value and one holding pointers it deletes, and an adapter that deletes its object through a base
 * pointer. Deletions are counted in a static member, which tests set to zero before measuring
 * because elements of other tests raise it too.
 */
#include <Omber/Containers/Collection.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>

#include <gtest/gtest.h>

using namespace Omber::CoreUtilities;
using Omber::Containers::IConstVector;
using Omber::Containers::IVector;

namespace {

class IFlag {
 public:
  virtual ~IFlag() = default;
  virtual bool IsSet() const = 0;
};

class CFlag : public IFlag {
 public:
  static int deleted;
  CFlag() = default;
  explicit CFlag(bool set) : set_(set) {}
  // Built from any flag seen through its interface.
  explicit CFlag(const IFlag& other) : set_(other.IsSet()) {}
  ~CFlag() override { ++deleted; }
  bool IsSet() const override { return set_; }
  void Set(bool value) { set_ = value; }

 private:
  bool set_ = false;
};
int CFlag::deleted = 0;

}  // namespace

TEST(DynamicCollection, ExposesElementsThroughTheInterface) {
  TDynamicCollection<CFlag, IFlag> flags(3);
  flags[1].Set(true);
  IVector<IFlag>& seen = flags;
  EXPECT_EQ(seen.GetCount(), 3);
  EXPECT_TRUE(seen.Item(1).IsSet());
  EXPECT_FALSE(seen.Item(2).IsSet());

  // The source is seen only as an interface vector, so each new element has to be built from an
  // IFlag. The differing addresses below show that the copy has elements of its own.
  TDynamicCollection<CFlag, IFlag, IConstVector<IFlag>> copy(static_cast<const IConstVector<IFlag>&>(flags));
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_TRUE(copy.Item(1).IsSet());
  EXPECT_NE(&copy.Item(1), &flags.Item(1));

  flags.SetCount(1, true);
  copy.CopyFrom(flags);
  EXPECT_EQ(copy.GetCount(), 1);
  // The copy held 3 elements before, so its capacity must come down with the count.
  EXPECT_EQ(copy.GetVector().GetCapacity(), 1);

  TDynamicCollection<CFlag, IFlag> assigned;
  assigned = flags;
  EXPECT_EQ(assigned.GetCount(), 1);
}

TEST(Collection, DeletesEachElementOnceAndSkipsNullSlots) {
  CFlag::deleted = 0;
  {
    CFlag** items = new CFlag* [3] { new CFlag(true), nullptr, new CFlag(false) };
    TCollection<CFlag, IFlag, IConstVector<IFlag>> collection(items, 3);
    collection.Add(new CFlag(true));
    EXPECT_EQ(collection.GetCount(), 4);
    EXPECT_TRUE(collection.Item(3).IsSet());
    EXPECT_EQ(collection.GetItem(1), nullptr);
  }
  // Slots 0, 2 and 3 held objects and slot 1 was null: 3 deletions for 4 slots.
  EXPECT_EQ(CFlag::deleted, 3);

  TCollection<CFlag, IFlag, IConstVector<IFlag>> empty;
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(DestroyAdapter, DeletesTheHeldObjectThroughIDestroy) {
  CFlag::deleted = 0;
  Omber::Core::IDestroy* adapter = new TDestroyAdapter<CFlag>(new CFlag(true));
  delete adapter;
  EXPECT_EQ(CFlag::deleted, 1);
  // A null object is accepted, and the counter stays at 1.
  delete static_cast<Omber::Core::IDestroy*>(new TDestroyAdapter<CFlag>(nullptr));
  EXPECT_EQ(CFlag::deleted, 1);
}
