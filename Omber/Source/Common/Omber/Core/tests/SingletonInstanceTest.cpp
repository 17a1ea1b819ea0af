/*
 * Checks handles that share one lazily built object, selected by a tag type and guarded by a lock
 * class. The first GetObject builds the object through BuildObject, later handles with the same
 * tag join it, and the last handle that asked for it deletes it when destroyed. Two global
 * counters record builds and deletions, and the fixture clears them before each test. Tests with
 * the same tag use the same shared slot, so their handles have to be gone by the end of the test.
 */
#include <Omber/Core/SingletonInstance.h>
#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Omber::Core {
namespace {

// A lock that checks that every Lock is paired with an UnLock.
class CCheckedLock {
 public:
  void Lock() {
    mutex_.lock();
    // The depth changes only while the mutex is held, so it needs no atomic type. A Lock left
    // without its UnLock would keep it above 0 until the destructor checks it.
    ++depth_;
  }
  void UnLock() {
    --depth_;
    mutex_.unlock();
  }
  ~CCheckedLock() { EXPECT_EQ(depth_, 0); }

 private:
  std::mutex mutex_;
  int depth_ = 0;
};

std::atomic<int> gBuilt{0};
std::atomic<int> gDeleted{0};

struct CSharedThing {
  CSharedThing() { ++gBuilt; }
  virtual ~CSharedThing() { ++gDeleted; }
};

// The object type is the same for every tag; the tag alone tells apart the objects of handles that
// use the same lock.
template <class Tag, class L = CCheckedLock>
class CThingHandle : public TSingletonInstance<CSharedThing, Tag, L> {
 protected:
  CSharedThing* BuildObject() override { return new CSharedThing; }
};

struct TagA {};
struct TagB {};
struct TagThreads {};

class SingletonInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    gBuilt = 0;
    gDeleted = 0;
  }
};

TEST_F(SingletonInstance, HandlesShareOneObjectWhileAnyHoldsIt) {
  auto* first = new CThingHandle<TagA>;
  auto* second = new CThingHandle<TagA>;
  CSharedThing* object = first->GetObject();
  EXPECT_EQ(second->GetObject(), object);
  EXPECT_EQ(first->GetObject(), object);  // a handle counts once however often it asks
  EXPECT_EQ(gBuilt, 1);

  delete first;
  // The second handle still holds its reference, although the first one asked twice.
  EXPECT_EQ(gDeleted, 0);
  delete second;
  EXPECT_EQ(gDeleted, 1);

  CThingHandle<TagA> third;
  EXPECT_NE(third.GetObject(), nullptr);
  EXPECT_EQ(gBuilt, 2);  // built afresh after the last release
}

TEST_F(SingletonInstance, AHandleThatNeverAskedHoldsNothing) {
  CThingHandle<TagA> asking;
  asking.GetObject();
  { CThingHandle<TagA> idle; }
  // Had the idle handle given back a reference it never took, the object that asking still uses
  // would be gone.
  EXPECT_EQ(gDeleted, 0);
}

TEST_F(SingletonInstance, TagsSelectDifferentObjects) {
  CThingHandle<TagA> a;
  CThingHandle<TagB> b;
  EXPECT_NE(a.GetObject(), b.GetObject());
  EXPECT_EQ(gBuilt, 2);
}

struct TagNull {};
class CFailingHandle : public TSingletonInstance<CSharedThing, TagNull, CCheckedLock> {
 public:
  bool fail = true;

 protected:
  CSharedThing* BuildObject() override { return fail ? nullptr : new CSharedThing; }
};

TEST_F(SingletonInstance, AFailedBuildTakesNoReference) {
  {
    CFailingHandle handle;
    EXPECT_EQ(handle.GetObject(), nullptr);
    // The same handle tries again, so a null result must not be remembered as its object.
    handle.fail = false;
    EXPECT_NE(handle.GetObject(), nullptr);
  }
  EXPECT_EQ(gBuilt, 1);
  EXPECT_EQ(gDeleted, 1);  // the count did not keep the failed attempt
}

TEST_F(SingletonInstance, ConcurrentFirstUseBuildsOnceAndTheLastHandleDeletes) {
  constexpr int kThreads = 8;
  std::vector<CSharedThing*> seen(kThreads);
  std::atomic<bool> go{false};
  std::atomic<int> arrived{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Lives until the thread ends, and the wait below delays that until all eight have asked.
      // Without the wait, an early thread could drop the last reference and a later one would
      // build a second object.
      CThingHandle<TagThreads, System::CCriticalSection> handle;
      while (!go) std::this_thread::yield();
      seen[t] = handle.GetObject();
      // Keep every handle alive until all have their object.
      ++arrived;
      while (arrived < kThreads) std::this_thread::yield();
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(gBuilt, 1);
  EXPECT_EQ(gDeleted, 1);
  // The object is already deleted here, so the addresses are compared but not followed.
  for (CSharedThing* object : seen) EXPECT_EQ(object, seen[0]);
}

}  // namespace
}  // namespace Omber::Core
