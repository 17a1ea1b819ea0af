/*
 * Checks Array by what a caller can observe: capacity, element values, live instances and
 * allocator traffic. The second constructor argument decides what happens to slots past the count:
 * when it is true they are destroyed, when it is false every slot of the capacity stays
 * constructed. CTracked counts constructions less destructions, and the fixture resets that
 * counter before each test and demands zero afterwards. CRecordingAllocator writes block sizes to
 * a Log that has to outlive every allocator holding a reference to it.
 */
#include <Omber/Core/Array.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Omber::Core::Array;
using Omber::Core::IMemAllocator;

namespace {

// Counts live instances so that tests can see which slots are constructed.
struct CTracked {
  static int live;
  // Marks a default-constructed element, since the tests store numbers from 0 up.
  int value = -1;
  CTracked() { ++live; }
  explicit CTracked(int v) : value(v) { ++live; }
  CTracked(const CTracked& other) : value(other.value) { ++live; }
  // Assignment leaves the counter alone, because the number of objects stays the same.
  CTracked& operator=(const CTracked& other) = default;
  ~CTracked() {
    --live;
    value = -2;
  }
};
int CTracked::live = 0;

// Records every block it hands out and takes back.
class CRecordingAllocator : public IMemAllocator {
 public:
  struct Log {
    std::vector<std::size_t> allocated, freed;
    int deleted = 0;
  };
  explicit CRecordingAllocator(Log& log) : log_(log) {}
  ~CRecordingAllocator() override { ++log_.deleted; }
  void* Allocate(std::size_t size) override {
    log_.allocated.push_back(size);
    return std::malloc(size);
  }
  void Free(void* block, std::size_t size) override {
    log_.freed.push_back(size);
    std::free(block);
  }
  // Returns a separate allocator that shares the log, so its blocks and its deletion are recorded
  // together with this one's.
  IMemAllocator* GetArrayAllocator() override { return new CRecordingAllocator(log_); }

 private:
  Log& log_;
};

class ArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { CTracked::live = 0; }
  // Runs after the test body, when the arrays declared there have been destroyed.
  void TearDown() override { EXPECT_EQ(CTracked::live, 0); }
};

}  // namespace

TEST_F(ArrayTest, NewElementsAreZero) {
  Array<double> values;
  values.SetCount(3);
  EXPECT_EQ(values.GetCapacity(), 3);
  for (double v : values) EXPECT_EQ(v, 0.0);
  Array<int> clear(4, false);
  for (int v : clear) EXPECT_EQ(v, 0);
}

TEST_F(ArrayTest, CapacityIsExactlyWhatWasAskedFor) {
  Array<int> a;
  a.SetCount(5);
  EXPECT_EQ(a.GetCapacity(), 5);
  int* buffer = a.GetData();
  a.SetCount(2);
  EXPECT_EQ(a.GetData(), buffer);
  EXPECT_EQ(a.GetCapacity(), 5);
  a.SetCount(6);
  EXPECT_EQ(a.GetCapacity(), 6);
  // Reserving less than the present capacity changes nothing.
  a.Reserve(4);
  EXPECT_EQ(a.GetCapacity(), 6);
  a.Reserve(10);
  EXPECT_EQ(a.GetCapacity(), 10);
  EXPECT_EQ(a.GetCount(), 6);
}

TEST_F(ArrayTest, FlagSetConstructsAndDestroysAsCountMoves) {
  Array<CTracked> a(10);
  for (int i = 0; i < 10; ++i) a[i].value = i;
  a.SetCount(3);
  EXPECT_EQ(CTracked::live, 3);
  a.SetCount(8);
  EXPECT_EQ(CTracked::live, 8);
  EXPECT_EQ(a[2].value, 2);
  EXPECT_EQ(a[5].value, -1);  // rebuilt
  // The count goes from 8 to 9, so only slot 8 takes the fill.
  a.SetCount(9, CTracked(77));
  EXPECT_EQ(a[8].value, 77);
  a.SetCount(12);  // past the capacity: exactly 12, elements kept
  EXPECT_EQ(a.GetCapacity(), 12);
  EXPECT_EQ(CTracked::live, 12);
  EXPECT_EQ(a[8].value, 77);
  a.SetCount(13);
  EXPECT_EQ(a.GetCapacity(), 13);
}

TEST_F(ArrayTest, FlagClearKeepsEverySlotLive) {
  Array<CTracked> a(10, false);
  for (int i = 0; i < 10; ++i) a[i].value = i;
  a.SetCount(3);
  a.SetCount(8);
  EXPECT_EQ(CTracked::live, 10);
  EXPECT_EQ(a[5].value, 5);  // kept
  a.SetCount(2);
  // Slots 2 and 3 are still live and get the fill by value; slot 4 lies past the new count and
  // keeps its 4.
  a.SetCount(4, CTracked(40));
  EXPECT_EQ(a[2].value, 40);
  EXPECT_EQ(a[3].value, 40);
  EXPECT_EQ(a[4].value, 4);
  a.SetCount(3);
  a.SetCount(12, CTracked(50));  // grows: slots 3..11 take the fill
  EXPECT_EQ(CTracked::live, 12);
  EXPECT_EQ(a[2].value, 40);
  EXPECT_EQ(a[6].value, 50);
  EXPECT_EQ(a[11].value, 50);
  // Reserve also constructs the slots beyond the count: 20 are live while the count stays 12.
  a.Reserve(20);
  EXPECT_EQ(CTracked::live, 20);
  EXPECT_EQ(a.GetCount(), 12);
}

TEST_F(ArrayTest, FillMayComeFromTheArrayItself) {
  Array<std::string> a;
  a.SetCount(1, std::string(100, 'x'));
  a.Add(a[0]);
  // The fill refers to an element of the array being resized, so it must be read before its buffer
  // is released.
  a.SetCount(5, a[1]);
  ASSERT_EQ(a.GetCount(), 5);
  for (const auto& s : a) EXPECT_EQ(s, std::string(100, 'x'));
}

TEST_F(ArrayTest, AssignmentFromItselfAndChangingFlags) {
  Array<CTracked> a(4);
  for (int i = 0; i < 4; ++i) a[i].value = i;
  a = a;
  EXPECT_EQ(a.GetCount(), 4);
  EXPECT_EQ(a[3].value, 3);

  Array<CTracked> clear(2, false);
  clear[0].value = 10;
  clear[1].value = 11;
  a = clear;  // fits: assigned in place, then every slot live
  EXPECT_FALSE(a.IsConstructingElements());
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetCapacity(), 4);
  EXPECT_EQ(a[1].value, 11);
  EXPECT_EQ(CTracked::live, 4 + 2);

  Array<CTracked> set(1);
  set[0].value = 20;
  a = set;  // only the counted slot stays live
  EXPECT_TRUE(a.IsConstructingElements());
  EXPECT_EQ(CTracked::live, 1 + 2 + 1);

  Array<CTracked> big(6);
  a = big;
  EXPECT_EQ(a.GetCapacity(), 6);
  // Six slots in `a`, two in `clear`, one in `set` and six in `big`.
  EXPECT_EQ(CTracked::live, 6 + 2 + 1 + 6);
}

TEST_F(ArrayTest, CopyConstructionAndPublishedAddresses) {
  Array<int> a(3);
  a[0] = 5;
  a.Reserve(10);
  Array<int> b(a);
  // The copy is sized by the source's count of 3, not by its reserved 10.
  EXPECT_EQ(b.GetCapacity(), 3);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(*b.GetCountAddress(), 3);
  EXPECT_EQ(*b.GetDataAddress(), b.GetData());
  b.SetCount(7);
  EXPECT_EQ(*b.GetCountAddress(), 7);
  EXPECT_EQ(*b.GetDataAddress(), b.GetData());
  EXPECT_EQ(*a.GetDataAddress(), a.GetData());
}

TEST_F(ArrayTest, AllocatorIsUsedAndOwned) {
  CRecordingAllocator::Log log;
  {
    Array<double> a(0, true, new CRecordingAllocator(log));
    a.SetCount(4);
    a.SetCount(6);
    // A double takes 8 bytes, so 4 and 6 elements ask for 32 and 48; the 32 goes back once the
    // larger block replaces it.
    ASSERT_EQ(log.allocated, (std::vector<std::size_t>{32, 48}));
    EXPECT_EQ(log.freed, (std::vector<std::size_t>{32}));

    CRecordingAllocator source(log);
    // The copy gets its own allocator from `source`, which remains the test's object.
    Array<double> copy(a, &source);
    EXPECT_EQ(log.allocated.back(), 48u);
    // Without an allocator argument the copy bypasses the log, which stays at three entries.
    Array<double> plain(a);
    EXPECT_EQ(log.allocated.size(), 3u);
  }
  EXPECT_EQ(log.freed, (std::vector<std::size_t>{32, 48, 48}));
  EXPECT_EQ(log.deleted, 3);  // the two kept allocators and `source`
}
