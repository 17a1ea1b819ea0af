#include <Omber/Audio/DSP/FilterPropertiesVariations.h>

#include <gtest/gtest.h>

using namespace Omber::Audio::DSP;
using namespace Omber::Audio::DSP::FilterProperties;

namespace {
// One parameter and one string, sized by hand as Allocate would.
void Size(CFilterPropertiesVariations& v, int params) {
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
  v.SetMaxDerivatives(0);
}
}  // namespace

TEST(FilterPropertiesVariations, LinearVariationsWithSlopeLimits) {
  struct Case {
    double begin, end, maximum, derivative, limitedEnd;
  };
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
  old->Retain();  // the test keeps a reference
  v.GetBegin().strings.SetValue(0, *old);
  v.GetEnd().strings.SetValue(0, *old);
  old->Release();
  v.GetEnd().strings.SetValue(0, *fresh);
  fresh->Release();
  v.GetEnd().dirty[kStrings][0].SetDirty();
  v.ComputeLinearVariations(0, nullptr);
  EXPECT_EQ(v.GetDerivatives(kStrings).GetCount(), 1);
  EXPECT_EQ(v.GetDerivatives(kStrings).Item(0).GetValue(0), 0.0);
  v.Roll(false);
  EXPECT_STREQ(v.GetBeginValues().GetStringsValues().GetValue(0).Item(), "new");
  EXPECT_STREQ(v.GetEndValues().GetStringsValues().GetValue(0).Item(), "new");
  EXPECT_EQ(old->GetRefCount(), 1);
  EXPECT_TRUE(v.GetBeginValues().GetDirtyStates(kStrings).Item(0).IsDirty());
  EXPECT_FALSE(v.GetEndValues().GetDirtyStates(kStrings).Item(0).IsDirty());
  EXPECT_EQ(v.GetDerivatives(kStrings).GetCount(), 0);
  v.Roll(true);
  EXPECT_FALSE(v.GetBeginValues().GetDirtyStates(kStrings).Item(0).IsDirty());
  old->Release();
}

TEST(FilterProperties, UpdateCopiesDirtyValuesUpToTheTargetCount) {
  CFilterProperties source, target;
  source.params.SetCount(3);
  source.dirty[kParams].SetCount(3);
  target.params.SetCount(2);
  target.dirty[kParams].SetCount(2);
  EXPECT_FALSE(FilterPropertiesUtils::Update(target, source));
  source.params.SetValue(1, 4.0);
  source.params.SetValue(2, 9.0);
  source.dirty[kParams][1].SetDirty();
  source.dirty[kParams][2].SetDirty();
  EXPECT_TRUE(FilterPropertiesUtils::Update(target, source));
  EXPECT_EQ(target.params.GetValue(1), 4.0);
  EXPECT_TRUE(FilterPropertiesUtils::HasAnyDirty(target, kParams));
  EXPECT_FALSE(FilterPropertiesUtils::HasAnyDirty(target, kStrings));
}
