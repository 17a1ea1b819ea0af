// The aggregates: the chained composition and the four operations.
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Math/FunctionsComposition.h>
#include <Omber/Math/FunctionsOperation.h>
#include <Omber/Serialization/MemDataObject.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Omber::Math {
namespace {

using Serialization::CMemDataObject;
using Serialization::IWriteDataStream;
using Testing::CCountedFunction;
using Testing::CIncrementalView;
using Testing::CNestedWriter;
using Testing::Linear;

constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty entry passes its input on unchanged, so a composition with no entries, or with empty
// ones alone, is the identity.
TEST(FunctionsComposition, AppliesEntryZeroFirstAndSkipsEmptyEntries) {
  CFunctionsComposition composition(3, Core::kOwned);
  EXPECT_EQ(composition.f(3.0), 3.0);
  composition.SetFunctionAt(0, Linear(1.0, 1.0).release());
  composition.SetFunctionAt(2, Linear(2.0, 0.0).release());
  // Entry 0 adds one, entry 1 is skipped and entry 2 doubles: (3 + 1) * 2 = 8. The opposite order
  // would give 2 * 3 + 1 = 7.
  EXPECT_EQ(composition.f(3.0), 8.0);
  EXPECT_EQ(CFunctionsComposition().f(-4.0), -4.0);
}

TEST(FunctionsOperation, FoldsFromTheLeftSkippingEmptyEntries) {
  // With nothing to fold the result is 0 for the ratio as well as for the sum.
  EXPECT_EQ(CFunctionsSum().f(5.0), 0.0);
  EXPECT_EQ(CFunctionsRatio(2).f(5.0), 0.0);

  CFunctionsRatio ratio(3, Core::kOwned);
  ratio.SetFunctionAt(0, FunctionObjectsLibrary::Identity().Clone());
  ratio.SetFunctionAt(2, Linear(1.0, -1.0).release());
  // The empty middle entry is skipped rather than used as a divisor: 3 / (3 - 1) = 1.5.
  EXPECT_EQ(ratio.f(3.0), 1.5);
  // Division by zero is not trapped: 1 / 0 gives infinity by floating-point rules.
  EXPECT_EQ(ratio.f(1.0), kInf);

  // An empty first entry is different from a later one: the fold starts from 0. So f(2) is 0 / 2 =
  // 0, and f(0) is 0 / 0, a NaN.
  CFunctionsRatio emptyFirst(2, Core::kOwned);
  emptyFirst.SetFunctionAt(1, FunctionObjectsLibrary::Identity().Clone());
  EXPECT_EQ(emptyFirst.f(2.0), 0.0);
  EXPECT_TRUE(std::isnan(emptyFirst.f(0.0)));

  CFunctionsProduct product(3, Core::kOwned);
  product.SetFunctionAt(1, Linear(1.0, 10.0).release());
  product.SetFunctionAt(2, FunctionObjectsLibrary::Exp().Clone());
  // The same rule makes the whole product 0, whatever the later factors are.
  EXPECT_EQ(product.f(2.0), 0.0);

  CFunctionsDiff diff(3, Core::kOwned);
  for (int i = 0; i < 3; ++i) diff.SetFunctionAt(i, Linear(i + 1.0, 0.0).release());
  // The slopes are 1, 2 and 3, and the later entries are each subtracted from the first: 1 - 2 - 3
  // = -4.
  EXPECT_EQ(diff.f(1.0), 1.0 - 2.0 - 3.0);
  CFunctionsSum sum(2, Core::kOwned);
  sum.SetFunctionAt(0, FunctionObjectsLibrary::Square().Clone());
  sum.SetFunctionAt(1, FunctionObjectsLibrary::Identity().Clone());
  EXPECT_EQ(sum.f(3.0), 12.0);
}

TEST(FunctionsAggregate, SetCountDeletesDroppedOwnedEntriesAndAddsEmptyOnes) {
  int const before = CCountedFunction::Live();
  CCountedFunction outside(9.0);
  {
    CFunctionsSum sum(3, Core::kOwned);
    for (int i = 0; i < 3; ++i) sum.SetFunctionAt(i, new CCountedFunction(i + 1.0));
    sum.SetCount(1);
    EXPECT_EQ(sum.GetCount(), 1);
    // Entries 1 and 2 were deleted; `outside` and entry 0 remain.
    EXPECT_EQ(CCountedFunction::Live(), before + 2);
    sum.SetCount(3);
    EXPECT_EQ(sum.GetCount(), 3);
    EXPECT_EQ(sum.GetFunctionAt(1), nullptr);
    EXPECT_EQ(sum.GetFunctionAt(2), nullptr);
    // The re-added entries are empty and skipped, so entry 0 alone counts: 1 * 2 = 2.
    EXPECT_EQ(sum.f(2.0), 2.0);
    // Were the index accepted, the owning aggregate would later delete a stack object.
    sum.SetFunctionAt(3, &outside);  // beyond the count: nothing happens
    sum.SetFunctionAt(0, new CCountedFunction(4.0));
    // Replacing an owned entry deletes the old one, so the count does not move.
    EXPECT_EQ(CCountedFunction::Live(), before + 2);
    // A negative count is treated as zero and removes the last owned entry.
    sum.SetCount(-1);
    EXPECT_EQ(sum.GetCount(), 0);
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
  {
    // Without ownership the same object may fill several entries, since neither shrinking nor
    // destruction deletes it.
    CFunctionsSum shared(2, Core::kNotOwned);
    shared.SetFunctionAt(0, &outside);
    shared.SetFunctionAt(1, &outside);
    shared.SetCount(0);
    shared.SetCount(1);
    shared.SetFunctionAt(0, &outside);
  }
  EXPECT_EQ(outside.f(1.0), 9.0);
}

TEST(FunctionsAggregate, ACopyOwnsClonesOfTheEntries) {
  int const before = CCountedFunction::Live();
  CCountedFunction shared(2.0);
  CFunctionsComposition composition(3, Core::kNotOwned);
  composition.SetFunctionAt(0, &shared);
  composition.SetFunctionAt(2, &shared);
  {
    std::unique_ptr<IFunction> copy(composition.Clone());
    EXPECT_STREQ(copy->GetType(), composition.GetType());
    // The shared curve is cloned once for each entry that refers to it: one original plus two
    // clones. Giving both entries one clone would delete it twice.
    EXPECT_EQ(CCountedFunction::Live(), before + 3);
    EXPECT_EQ(copy->f(1.0), 4.0);
    auto const& aggregate = dynamic_cast<TNFunctionsAggregate<IFunction> const&>(*copy);
    EXPECT_EQ(aggregate.GetOwnership(), Core::kOwned);
    EXPECT_EQ(aggregate.GetFunctionAt(1), nullptr);
  }
  EXPECT_EQ(CCountedFunction::Live(), before + 1);
}

TEST(FunctionsAggregate, StoresEmptyEntriesAsNullObjectsAndReadsThemBack) {
  CFunctionsSum sum(2, Core::kOwned);
  sum.SetFunctionAt(0, FunctionObjectsLibrary::Square().Clone());
  std::string text;
  std::unique_ptr<IFunction> rebuilt = Testing::RoundTripXml<IFunction>(sum, &text);
  EXPECT_NE(text.find("<INTEGER name=\"itemCount\">2</INTEGER>"), std::string::npos) << text;
  // The null marker keeps item1 in its place, so the entries keep their indexes when read back.
  EXPECT_NE(text.find("<OBJECT name=\"item1\"><BOOL name=\"isNull\">1</BOOL></OBJECT>"), std::string::npos)
      << text;
  ASSERT_NE(rebuilt, nullptr);
  auto const& aggregate = dynamic_cast<TNFunctionsAggregate<IFunction> const&>(*rebuilt);
  EXPECT_EQ(aggregate.GetCount(), 2);
  EXPECT_EQ(aggregate.GetFunctionAt(1), nullptr);
  EXPECT_EQ(rebuilt->f(3.0), 9.0);
}

TEST(FunctionsAggregate, AStoredNullItemEmptiesAnOwnedEntry) {
  int const before = CCountedFunction::Live();
  CMemDataObject stored;
  CFunctionsSum written(2, Core::kOwned);
  written.SetFunctionAt(0, FunctionObjectsLibrary::Square().Clone());
  ASSERT_TRUE(written.SerializeTo(stored));

  CFunctionsSum sum(2, Core::kOwned);
  sum.SetFunctionAt(0, new CCountedFunction(1.0));
  sum.SetFunctionAt(1, new CCountedFunction(1.0));
  EXPECT_TRUE(sum.DeSerializeFrom(stored));
  EXPECT_EQ(sum.GetFunctionAt(1), nullptr);
  // Both counting curves are gone: entry 0 was replaced by a square of another type, and entry 1
  // was emptied by the stored null.
  EXPECT_EQ(CCountedFunction::Live(), before);
  EXPECT_EQ(sum.f(3.0), 9.0);
}

TEST(FunctionsAggregate, AnIncrementalStreamUpdatesOnlyTheItemsItHolds) {
  auto* first = new CCountedFunction(1.0);
  auto* second = new CCountedFunction(1.0);
  CFunctionsSum sum(2, Core::kOwned);
  sum.SetFunctionAt(0, first);
  sum.SetFunctionAt(1, second);

  CCountedFunction three(3.0);
  // Holds the full count but just item1, the shape of an update in which item0 did not change.
  CNestedWriter list([&](IWriteDataStream& s) {
    return s.WriteAttribute("itemCount", 2) && FunctionParts::WritePart(s, "item1", &three);
  });
  CMemDataObject update;
  ASSERT_TRUE(update.WriteAttribute("functions", list));
  EXPECT_TRUE(sum.DeSerializeFrom(CIncrementalView(update)));
  EXPECT_EQ(sum.GetFunctionAt(0), first);
  EXPECT_EQ(sum.GetFunctionAt(1), second);  // the same type reads in place
  EXPECT_EQ(second->GetSlope(), 3.0);

  CNestedWriter square([&](IWriteDataStream& s) {
    return s.WriteAttribute("itemCount", 2) &&
           FunctionParts::WritePart(s, "item1", &FunctionObjectsLibrary::Square());
  });
  CMemDataObject replace;
  ASSERT_TRUE(replace.WriteAttribute("functions", square));
  // The square has another type, so `second` is deleted here and must not be used again.
  EXPECT_TRUE(sum.DeSerializeFrom(CIncrementalView(replace)));
  EXPECT_EQ(sum.GetFunctionAt(0), first);
  EXPECT_EQ(sum.f(2.0), 2.0 + 4.0);
}

TEST(FunctionsAggregate, ReadingNeverChangesOrDeletesEntriesItDoesNotOwn) {
  int const before = CCountedFunction::Live();
  CCountedFunction shared(2.0);
  CCountedFunction update(5.0);
  // The count grows from 2 to 3 and just the new item is stored, so the existing entries must come
  // from the aggregate itself.
  CNestedWriter list([&](IWriteDataStream& s) {
    return s.WriteAttribute("itemCount", 3) && FunctionParts::WritePart(s, "item2", &update);
  });
  CMemDataObject stored;
  ASSERT_TRUE(stored.WriteAttribute("functions", list));
  {
    CFunctionsSum sum(2, Core::kNotOwned);
    sum.SetFunctionAt(0, &shared);
    sum.SetFunctionAt(1, &shared);
    EXPECT_TRUE(sum.DeSerializeFrom(CIncrementalView(stored)));
    // Ownership covers the whole aggregate. Since the newly read entry has to be owned, the
    // borrowed entries are replaced by clones; otherwise the destructor would delete `shared`, a
    // stack object.
    EXPECT_EQ(sum.GetOwnership(), Core::kOwned);
    EXPECT_NE(sum.GetFunctionAt(0), &shared);
    EXPECT_EQ(sum.f(1.0), 2.0 + 2.0 + 5.0);
  }
  EXPECT_EQ(shared.GetSlope(), 2.0);
  EXPECT_EQ(CCountedFunction::Live(), before + 2);
}

TEST(FunctionsAggregate, AListThatCannotBeReadEmptiesTheAggregateOnAFullStream) {
  int const before = CCountedFunction::Live();
  CCountedFunction built(4.0);
  // Written by hand as a non-null object whose type id is expected to build nothing, so reading
  // item1 fails after item0 has already been built.
  CNestedWriter unknown([](IWriteDataStream& s) {
    return s.WriteAttribute("isNull", false) &&
           s.WriteAttribute("type", "{00000000-0000-0000-0000-000000000000}");
  });
  CNestedWriter list([&](IWriteDataStream& s) {
    return s.WriteAttribute("itemCount", 2) && FunctionParts::WritePart(s, "item0", &built) &&
           s.WriteAttribute("item1", unknown);
  });
  CMemDataObject stored;
  ASSERT_TRUE(stored.WriteAttribute("functions", list));

  CFunctionsSum incremental(1, Core::kOwned);
  incremental.SetFunctionAt(0, new CCountedFunction(1.0));
  // An incremental read is all or nothing: a list that fails part way leaves the old entry in
  // place and still reports success.
  EXPECT_TRUE(incremental.DeSerializeFrom(CIncrementalView(stored)));
  EXPECT_EQ(incremental.GetCount(), 1);
  EXPECT_EQ(CCountedFunction::Live(), before + 2);  // the object built for item0 is gone again

  CFunctionsSum full(1, Core::kOwned);
  full.SetFunctionAt(0, new CCountedFunction(1.0));
  EXPECT_FALSE(full.DeSerializeFrom(stored));
  // A full read fails and also clears the old entries, so no mixture of old and new functions is
  // left behind.
  EXPECT_EQ(full.GetCount(), 0);
  EXPECT_EQ(CCountedFunction::Live(), before + 2);

  CMemDataObject empty;
  CFunctionsSum missing(1, Core::kOwned);
  missing.SetFunctionAt(0, new CCountedFunction(1.0));
  // A missing list follows the same split: unchanged on an incremental stream, emptied and refused
  // on a full one.
  EXPECT_TRUE(missing.DeSerializeFrom(CIncrementalView(empty)));
  EXPECT_EQ(missing.GetCount(), 1);
  EXPECT_FALSE(missing.DeSerializeFrom(empty));
  EXPECT_EQ(missing.GetCount(), 0);
}

// The count comes from stored data, so it has to be checked before storage is sized from it; one
// value is negative and the other far too large.
TEST(FunctionsAggregate, ADamagedItemCountFailsWithoutAllocating) {
  for (int count : {-1, 2000000000}) {
    CNestedWriter list([&](IWriteDataStream& s) { return s.WriteAttribute("itemCount", count); });
    CMemDataObject stored;
    ASSERT_TRUE(stored.WriteAttribute("functions", list));
    CFunctionsComposition composition(1, Core::kOwned);
    composition.SetFunctionAt(0, FunctionObjectsLibrary::Square().Clone());
    EXPECT_TRUE(composition.DeSerializeFrom(CIncrementalView(stored)));
    // The square is still in place: 2 squared is 4, whereas an emptied composition would return 2.
    EXPECT_EQ(composition.f(2.0), 4.0);
    EXPECT_FALSE(composition.DeSerializeFrom(stored));
    EXPECT_EQ(composition.GetCount(), 0);
  }
}

}  // namespace
}  // namespace Omber::Math
