/*
 * Checks reference-counted items and the smart pointer that shares them, for both the plain and
 * the multithreaded item. An item starts with one reference that belongs to its creator; Retain
 * adds one, Release drops one, and the release that reaches zero deletes the item with its
 * storage. Payloads count their deaths in a counter outside the item, because the item must not be
 * touched after its last release. Tests therefore hand the item to its holders first and then
 * release the creator's reference.
 */
#include <Omber/Core/CharString.h>
#include <Omber/Core/RefCountItem.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Omber::Core {
namespace {

// The death counter is atomic because the last release, and with it this destructor, may run on
// any thread.
class CPayload {
 public:
  explicit CPayload(std::atomic<int>& deaths) : deaths_(deaths) {}
  virtual ~CPayload() { ++deaths_; }
  int value = 42;

 private:
  std::atomic<int>& deaths_;
};

// The typed tests below run once for each item type in Policies, so both have to keep the same
// counting rules.
template <class Item>
class RefCountItemPolicy : public ::testing::Test {};
using Policies = ::testing::Types<RefCountItem<CPayload*, OwnedPtr<CPayload>>,
                                  MTRefCountItem<CPayload*, OwnedPtr<CPayload>>>;
TYPED_TEST_SUITE(RefCountItemPolicy, Policies);

TYPED_TEST(RefCountItemPolicy, LastReleaseDeletesTheItemAndItsStorage) {
  std::atomic<int> deaths{0};
  IRefCountItem<CPayload*>* item = new TypeParam(new CPayload(deaths));
  EXPECT_EQ(item->GetRefCount(), 1);
  item->Retain();
  item->Retain();
  EXPECT_EQ(item->GetRefCount(), 3);
  item->Release();
  item->Release();
  // Three references less two leaves the creator's own, so the payload is still alive.
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(item->GetRefCount(), 1);
  item->Release();
  EXPECT_EQ(deaths, 1);
}

TEST(RefCountItem, HandsOutThePointerAndTheReferenceForms) {
  std::atomic<int> deaths{0};
  auto* byPointer = new RefCountItem<CPayload*, OwnedPtr<CPayload>>(new CPayload(deaths));
  IRefCountItem<CPayload*>& pointerItem = *byPointer;
  CPayload* payload = pointerItem.Item();
  EXPECT_EQ(pointerItem->value, 42);
  EXPECT_EQ(static_cast<CPayload*>(pointerItem), payload);
  // The item is declared for a pointer, yet it converts to a reference as well; both forms name
  // the same payload.
  EXPECT_EQ(&static_cast<CPayload&>(pointerItem), payload);
  pointerItem.Release();

  auto* byReference = new MTRefCountItem<const CPayload&, OwnedPtr<CPayload>>(new CPayload(deaths));
  IRefCountItem<const CPayload&>& referenceItem = *byReference;
  const CPayload& held = referenceItem.Item();
  EXPECT_EQ(held.value, 42);
  EXPECT_EQ(static_cast<const CPayload*>(referenceItem), &held);
  EXPECT_EQ(referenceItem->value, 42);
  referenceItem.Release();
  EXPECT_EQ(deaths, 2);
}

TEST(RefCountItem, TextItemsKeepTheirOwnCopy) {
  char text[] = "preset";
  auto* item = new MTRefCountItem<const char*, CCharString>(text);
  // Changes the source buffer after construction; an item that kept just the pointer would now
  // read "Xreset".
  text[0] = 'X';
  EXPECT_STREQ(item->Item(), "preset");
  RefCountItemPtr<const char*> shared;
  // Assignment retains, making two references, so the creator's release below leaves one with the
  // pointer.
  shared = item;
  item->Release();
  EXPECT_STREQ(shared->Item(), "preset");

  // A null source is stored as empty text, so Item gives a readable string and not a null pointer.
  auto* empty = new RefCountItem<const char*, CCharString>(nullptr);
  EXPECT_STREQ(empty->Item(), "");
  empty->Release();
}

TEST(RefCountItemPtr, AssignmentRetainsTheIncomingItemBeforeReleasingTheHeldOne) {
  std::atomic<int> deaths{0};
  auto* first = new MTRefCountItem<CPayload*, OwnedPtr<CPayload>>(new CPayload(deaths));
  auto* second = new MTRefCountItem<CPayload*, OwnedPtr<CPayload>>(new CPayload(deaths));
  {
    RefCountItemPtr<CPayload*> ptr;
    EXPECT_TRUE(ptr.IsNull());
    ptr = first;
    first->Release();  // the pointer now holds the only reference
    EXPECT_EQ(first->GetRefCount(), 1);

    // The count is 1 here, so releasing the held item before retaining the incoming one would
    // delete it during the assignment.
    ptr = ptr;  // self-assignment keeps the item alive
    ptr = first;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(first->GetRefCount(), 1);

    RefCountItemPtr<CPayload*> copy(ptr);
    EXPECT_EQ(first->GetRefCount(), 2);
    // The first item drops to one reference, held by copy, and the second rises to two until its
    // creator lets go.
    ptr = second;
    second->Release();
    EXPECT_EQ(deaths, 0);
    copy = ptr;  // drops the last reference on the first item
    EXPECT_EQ(deaths, 1);

    RefCountItemPtr<CPayload*> moved(std::move(copy));
    EXPECT_TRUE(copy.IsNull());
    // The references belong to ptr and moved: a move hands its reference over without adding one.
    EXPECT_EQ(second->GetRefCount(), 2);
  }
  EXPECT_EQ(deaths, 2);
}

TEST(RefCountItemPtr, ElementsOfAVectorShareTheirItems) {
  std::atomic<int> deaths{0};
  auto* item = new RefCountItem<CPayload*, OwnedPtr<CPayload>>(new CPayload(deaths));
  {
    std::vector<RefCountItemPtr<CPayload*>> slots(3);
    for (auto& slot : slots) slot = item;
    item->Release();
    std::vector<RefCountItemPtr<CPayload*>> copies = slots;
    // The creator's reference is gone, so the count is three slots plus three copies.
    EXPECT_EQ(item->GetRefCount(), 6);
    slots.clear();
    EXPECT_EQ(item->GetRefCount(), 3);
  }
  EXPECT_EQ(deaths, 1);
}

// Holders on many threads retain and release one item; the count must come
// back exactly and the item must be deleted once, by the last release.
TEST(MTRefCountItem, CountsExactlyAcrossThreads) {
  std::atomic<int> deaths{0};
  auto* item = new MTRefCountItem<CPayload*, OwnedPtr<CPayload>>(new CPayload(deaths));
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  // Holds the threads back until all have been started, so that their rounds overlap.
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t) {
    // Taken on the starting thread, before the new one exists, so the item cannot reach zero
    // whichever thread finishes first.
    item->Retain();  // the thread's own reference, handed over below
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        item->Retain();
        EXPECT_EQ(item->Item()->value, 42);
        item->Release();
      }
      item->Release();
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(deaths, 0);
  // What is left is the creator's reference. A lost increment or decrement among the threads would
  // show as another number.
  EXPECT_EQ(item->GetRefCount(), 1);
  item->Release();
  EXPECT_EQ(deaths, 1);
}

TEST(MTRefCountItem, LastReleaseOnAnyThreadDeletesOnce) {
  std::atomic<int> deaths{0};
  auto* item = new MTRefCountItem<CPayload*, OwnedPtr<CPayload>>(new CPayload(deaths));
  constexpr int kThreads = 8;
  std::vector<RefCountItemPtr<CPayload*>> holders(kThreads);
  for (auto& holder : holders) holder = item;
  item->Release();  // only the holders keep it now
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Assigning null releases the held item. Each thread changes its own element only, so the
    // reference count is the one thing they compete for.
    threads.emplace_back([&holders, t] { holders[t] = nullptr; });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace Omber::Core
