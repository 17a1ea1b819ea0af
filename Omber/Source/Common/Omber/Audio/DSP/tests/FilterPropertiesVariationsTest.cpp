/*
 * Tests the values a filter receives for one block: begin and end states, dirty flags marking what
 * changed, and derivatives describing the ramp between them. Values are set and flagged at the end
 * state, ComputeLinearVariations turns them into slopes, and Roll moves the end state to the
 * beginning for the next block. Adapters show such data whole or cut down to one filter of a
 * chain. Strings are reference-counted items, so several tests also follow their counts.
 */
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>

#include "TestFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::FilterProperties;
using Omber::Audio::DSP::Testing::CChainFilter;
using Omber::Audio::DSP::Testing::SizeChain;

namespace {
// One parameter and one string, sized by hand as Allocate would.
void Size(CFilterPropertiesVariations& v, int params) {
  // Begin and end need equal counts, and each value needs its own dirty flag, because they are
  // matched by index.
  for (CFilterProperties* p : {&v.GetBegin(), &v.GetEnd()}) {
    p->params.SetCount(params);
    p->dirty[kParams].SetCount(params);
    p->strings.GetValues().SetCount(1);
    p->dirty[kStrings].SetCount(1);
  }
  for (auto& orders : v.derivatives) {
    orders.SetCount(1);
    orders[0].SetCount(params);
  }
  // Starts with no derivative orders in use; ComputeLinearVariations raises the number where
  // something changed.
  v.SetMaxDerivatives(0);
}
}  // namespace

TEST(FilterPropertiesVariations, LinearVariationsWithSlopeLimits) {
  struct Case {
    double begin, end, maximum, derivative, limitedEnd;
  };
  // The slope is (end - begin) / 100 samples. In the second row 0.01 exceeds the maximum 0.005, so
  // the slope is cut and the end becomes 0 + 0.005 * 100 = 0.5. A maximum of 0 means no limit.
  const Case cases[] = {
      {0.0, 1.0, 0.0, 0.01, 1.0},      // no limit
      {0.0, 1.0, 0.005, 0.005, 0.5},   // limited
      {1.0, 0.0, 0.005, -0.005, 0.5},  // limited downwards
      {0.0, 0.5, 0.005, 0.005, 0.5},   // equal to the limit: not limited
  };
  for (const Case& c : cases) {
    CFilterPropertiesVariations v;
    Size(v, 1);
    v.GetBegin().params.SetValue(0, c.begin);
    v.GetEnd().params.SetValue(0, c.end);
    // The flag marks the parameter as changed; the string stays unflagged and therefore reports no
    // orders below.
    v.GetEnd().dirty[kParams][0].SetDirty();
    CDynamicParamsValues maxima(1, &c.maximum);
    v.ComputeLinearVariations(100, &maxima);
    ASSERT_EQ(v.GetDerivatives(kParams).GetCount(), 1);
    EXPECT_DOUBLE_EQ(v.GetDerivatives(kParams).Item(0).GetValue(0), c.derivative);
    EXPECT_DOUBLE_EQ(v.GetEnd().params.GetValue(0), c.limitedEnd);
    EXPECT_EQ(v.GetDerivatives(kStrings).GetCount(), 0);
  }
}

TEST(FilterPropertiesVariations, RollSharesChangedItemsAndClearsFlags) {
  using Item = Omber::Core::MTRefCountItem<const char*, Omber::Core::CCharString>;
  CFilterPropertiesVariations v;
  Size(v, 1);
  Item* old = new Item("old");
  Item* fresh = new Item("new");
  // Count of the old item: 1 when created, 2 here, 4 once both states hold it, 3 after the test's
  // first Release. Replacing it in the end state leaves 2, and Roll drops the begin state's
  // reference, leaving the 1 checked below.
  old->Retain();  // the test keeps a reference
  v.GetBegin().strings.SetValue(0, *old);
  v.GetEnd().strings.SetValue(0, *old);
  old->Release();
  v.GetEnd().strings.SetValue(0, *fresh);
  fresh->Release();
  v.GetEnd().dirty[kStrings][0].SetDirty();
  // A block of zero samples is accepted. A string has no slope, so its change shows as one order
  // whose value is 0.
  v.ComputeLinearVariations(0, nullptr);
  EXPECT_EQ(v.GetDerivatives(kStrings).GetCount(), 1);
  EXPECT_EQ(v.GetDerivatives(kStrings).Item(0).GetValue(0), 0.0);
  // The begin state takes over both the item and its dirty flag, while the end state's flag is
  // cleared for new changes.
  v.Roll(false);
  EXPECT_STREQ(v.GetBeginValues().GetStringsValues().GetValue(0).Item(), "new");
  EXPECT_STREQ(v.GetEndValues().GetStringsValues().GetValue(0).Item(), "new");
  EXPECT_EQ(old->GetRefCount(), 1);
  EXPECT_TRUE(v.GetBeginValues().GetDirtyStates(kStrings).Item(0).IsDirty());
  EXPECT_FALSE(v.GetEndValues().GetDirtyStates(kStrings).Item(0).IsDirty());
  EXPECT_EQ(v.GetDerivatives(kStrings).GetCount(), 0);
  // After this second roll no flag remains on either side.
  v.Roll(true);
  EXPECT_FALSE(v.GetBeginValues().GetDirtyStates(kStrings).Item(0).IsDirty());
  // Gives up the test's own reference, the last one left.
  old->Release();
}

TEST(FilterProperties, UpdateCopiesDirtyValuesUpToTheTargetCount) {
  CFilterProperties source, target;
  source.params.SetCount(3);
  source.dirty[kParams].SetCount(3);
  target.params.SetCount(2);
  target.dirty[kParams].SetCount(2);
  // Nothing is flagged yet, so Update has nothing to copy and says so.
  EXPECT_FALSE(FilterPropertiesUtils::Update(target, source));
  source.params.SetValue(1, 4.0);
  source.params.SetValue(2, 9.0);
  source.dirty[kParams][1].SetDirty();
  // Index 2 lies past the target's two parameters, so this value must be passed over without a
  // write out of range.
  source.dirty[kParams][2].SetDirty();
  EXPECT_TRUE(FilterPropertiesUtils::Update(target, source));
  EXPECT_EQ(target.params.GetValue(1), 4.0);
  // The flag travels with the value, so the target can pass the change on.
  EXPECT_TRUE(FilterPropertiesUtils::HasAnyDirty(target, kParams));
  EXPECT_FALSE(FilterPropertiesUtils::HasAnyDirty(target, kStrings));
}

namespace {}  // namespace

TEST(FilterProperties, AssignmentSharesItemsAndKeepsEmptySlotsEmpty) {
  CFilterPropertiesVariations v;
  SizeChain(v);
  CFilterProperties& source = v.GetBegin();
  const auto& item = source.GetStringsValues().GetValue(1);
  EXPECT_EQ(item.GetRefCount(), 1);
  source.strings.GetValues()[2] = nullptr;  // as after growing or ResetReferences
  CFilterProperties copy;
  copy = source;
  // Comparing addresses proves that the item is shared rather than duplicated, which the count of
  // 2 confirms.
  EXPECT_EQ(&copy.GetStringsValues().GetValue(1), &item);
  EXPECT_EQ(item.GetRefCount(), 2);
  EXPECT_TRUE(copy.strings.GetValues()[2].IsNull());
  copy = source;  // the same items again: counts unchanged
  EXPECT_EQ(item.GetRefCount(), 2);
  // Drops the references but keeps the three slots, so the object can be filled again without
  // resizing.
  FilterPropertiesUtils::ResetReferences(copy);
  EXPECT_EQ(item.GetRefCount(), 1);
  EXPECT_EQ(copy.GetStringsValues().GetCount(), 3);
}

TEST(FilterPropertiesAdapter, ChainSlicesShowTheirOwnValuesAndFlags) {
  CFilterPropertiesVariations v;
  SizeChain(v);
  CFilterProperties& source = v.GetEnd();
  // Each of the three filters owns two parameters and one string. Index 3 is therefore the second
  // parameter of filter 1, at 3 - 2 = 1 within its slice.
  source.dirty[kParams][3].SetDirty();

  CFilterPropertiesAdapter adapter(source);
  // Until InitForChain narrows it, the adapter shows the whole source.
  EXPECT_EQ(adapter.GetParamsValues().GetCount(), 6);
  EXPECT_EQ(adapter.GetDirtyStates(kStrings).GetCount(), 3);

  CChainFilter filter;
  FilterPropertiesUtils::InitForChain(adapter, filter, 1);
  ASSERT_EQ(adapter.GetParamsValues().GetCount(), 2);
  EXPECT_EQ(adapter.GetParamsValues().GetValue(0), 20.0);
  EXPECT_EQ(adapter.GetParamsValues().GetValue(1), 30.0);
  EXPECT_FALSE(adapter.GetDirtyStates(kParams).Item(0).IsDirty());
  EXPECT_TRUE(adapter.GetDirtyStates(kParams).Item(1).IsDirty());
  ASSERT_EQ(adapter.GetStringsValues().GetCount(), 1);
  EXPECT_STREQ(adapter.GetStringsValues().GetValue(0).Item(), "s1");
  EXPECT_EQ(adapter.GetCurvesValues().GetCount(), 0);
  EXPECT_EQ(adapter.GetDirtyStates(kCustomProperties).GetCount(), 0);
  EXPECT_TRUE(FilterPropertiesUtils::HasAnyDirty(adapter));
  // The same adapter can be aimed at another filter. Filter 2 covers parameters 4 and 5, so the
  // flag at 3 must no longer be seen.
  FilterPropertiesUtils::InitForChain(adapter, filter, 2);
  EXPECT_FALSE(FilterPropertiesUtils::HasAnyDirty(adapter));
}

TEST(FilterPropertiesVariationsAdapter, SlicesReportOnlyTheOrdersThatVaryInThem) {
  CFilterPropertiesVariations v;
  SizeChain(v);
  CChainFilter filter;
  // Filter 1's second parameter ramps from 30 to 130; filter 2's string changes.
  v.GetEnd().params.SetValue(3, 130.0);
  v.GetEnd().dirty[kParams][3].SetDirty();
  v.GetEnd().dirty[kStrings][2].SetDirty();
  v.ComputeLinearVariations(100, nullptr);

  CFilterPropertiesVariationsAdapter whole(v);
  // Seen whole, both kinds vary, since one changed value anywhere in the chain is enough.
  EXPECT_EQ(whole.GetDerivatives(kParams).GetCount(), 1);
  EXPECT_EQ(whole.GetDerivatives(kStrings).GetCount(), 1);
  EXPECT_EQ(whole.GetDerivatives(kParams).Item(0).GetCount(), 6);

  struct Case {
    int index, paramOrders, stringOrders;
  };
  // The one ramp belongs to filter 1 and the one string change to filter 2, so filter 0 must
  // report no orders at all.
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 1}}) {
    CFilterPropertiesVariationsAdapter slice(v);
    FilterPropertiesVariationsUtils::InitForChain(slice, filter, c.index);
    EXPECT_EQ(slice.GetDerivatives(kParams).GetCount(), c.paramOrders) << c.index;
    EXPECT_EQ(slice.GetDerivatives(kStrings).GetCount(), c.stringOrders) << c.index;
    EXPECT_EQ(slice.GetDerivatives(kCurves).GetCount(), 0);
    // The second parameters begin at 10, 30 and 50, which shows that each slice starts at its own
    // offset.
    EXPECT_EQ(slice.GetBeginValues().GetParamsValues().GetValue(1), 20.0 * c.index + 10.0);
  }

  CFilterPropertiesVariationsAdapter second(v);
  FilterPropertiesVariationsUtils::InitForChain(second, filter, 1);
  // The slope is (130 - 30) / 100 = 1.0, while the slice's other parameter stands still at 0.
  EXPECT_DOUBLE_EQ(second.GetDerivatives(kParams).Item(0).GetValue(1), 1.0);
  EXPECT_EQ(second.GetDerivatives(kParams).Item(0).GetValue(0), 0.0);
  EXPECT_EQ(second.GetEndValues().GetParamsValues().GetValue(1), 130.0);

  // A variations object of its own built from the slice holds the same.
  CFilterPropertiesVariations own;
  // The target takes the slice's sizes, so it ends up with two parameters rather than six and with
  // no string orders.
  own = second;
  EXPECT_EQ(own.GetBeginValues().GetParamsValues().GetCount(), 2);
  EXPECT_EQ(own.GetEndValues().GetParamsValues().GetValue(1), 130.0);
  EXPECT_TRUE(own.GetEndValues().GetDirtyStates(kParams).Item(1).IsDirty());
  EXPECT_STREQ(own.GetEndValues().GetStringsValues().GetValue(0).Item(), "s1");
  ASSERT_EQ(own.GetDerivatives(kParams).GetCount(), 1);
  EXPECT_DOUBLE_EQ(own.GetDerivatives(kParams).Item(0).GetValue(1), 1.0);
  EXPECT_EQ(own.GetDerivatives(kStrings).GetCount(), 0);
}

TEST(FilterPropertiesVariationsAdapter, HighestOrdersWithoutChangeAreDropped) {
  CFilterPropertiesVariations v;
  SizeChain(v);
  CChainFilter filter;
  v.SetMaxDerivatives(2);
  auto set = [&](int order, int index, double value) {
    v.derivatives[kParams][order].SetValue(index, value);
  };
  // Both orders are zeroed first, so only the three values set below can count as change.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 6; ++i) set(j, i, 0.0);
  set(0, 0, 0.5);           // filter 0: first order only
  set(1, 2, 0.25);          // filter 1: second order only, the first stays with it
  set(1, 4, std::nan(""));  // filter 2: a NaN counts as no change
  // Orders are dropped from the highest down until one holds a change. Filter 1 keeps both
  // although its first order is all zero, because the second is not.
  const int expected[] = {1, 2, 0};
  CFilterPropertiesVariationsAdapter slice(v);
  // One adapter serves all three filters: the single order left for filter 0 must not limit filter
  // 1, which needs two again.
  for (int index = 0; index < 3; ++index) {
    FilterPropertiesVariationsUtils::InitForChain(slice, filter, index);
    EXPECT_EQ(slice.GetDerivatives(kParams).GetCount(), expected[index]) << index;
  }
  // Setting the maximum on the adapter lowers what it reports.
  slice.SetMaxDerivatives(0);
  EXPECT_EQ(slice.GetDerivatives(kParams).GetCount(), 0);
}
