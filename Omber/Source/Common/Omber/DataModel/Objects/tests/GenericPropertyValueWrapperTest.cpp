/*
 * Exercises a property value that holds a function through a reference-counted shared item. Clones
 * share the item, and equality goes by that item rather than by what the function computes.
 * Reading from a stream gives the wrapper an item of its own, so earlier clones keep the old
 * function. A wrapper may also be empty, which is how the object factory builds it.
 */
#include <Omber/DataModel/Objects/GenericPropertyValueWrapper.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <gtest/gtest.h>

#include <memory>

using Omber::DataModel::Objects::CEmptyDynamicPropertyValue;
using Omber::DataModel::Objects::CFunctionPropertyValue;
using Omber::DataModel::Objects::IDynamicPropertyValue;
using Omber::Math::CConstantFunction;
using Omber::Math::IFunction;
using Omber::Serialization::CMemDataObject;

namespace {

constexpr const char* kWrapperId = "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
constexpr const char* kFunctionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";

// The returned wrapper holds the only reference to its item, so reference counts in the tests
// start at 1.
CFunctionPropertyValue Wrap(double value) {
  return CFunctionPropertyValue(CFunctionPropertyValue::BuildSharedItem(new CConstantFunction(value)));
}

// The functions wrapped here are constant, so the argument doesn't matter. The wrapper must not be
// empty, because its function pointer is dereferenced.
double ValueOf(const CFunctionPropertyValue& wrapper) {
  return wrapper.GetFunction()->f(0.0);
}

}  // namespace

TEST(GenericPropertyValueWrapper, ClonesShareTheFunction) {
  CFunctionPropertyValue wrapper = Wrap(0.5);
  std::unique_ptr<IDynamicPropertyValue> clone(wrapper.Clone());
  EXPECT_TRUE(clone->Equals(wrapper));
  EXPECT_TRUE(wrapper.Equals(*clone));
  EXPECT_EQ(clone->CastTo(kFunctionId), wrapper.GetFunction());
  EXPECT_EQ(wrapper.GetSharedItem()->GetRefCount(), 2);
  clone.reset();
  EXPECT_EQ(wrapper.GetSharedItem()->GetRefCount(), 1);

  CFunctionPropertyValue sameContent = Wrap(0.5);
  // Both functions return 0.5 but sit in separate items, so the wrappers differ; two empty
  // wrappers, in contrast, are equal.
  EXPECT_FALSE(wrapper.Equals(sameContent));
  EXPECT_TRUE(CFunctionPropertyValue().Equals(CFunctionPropertyValue()));
  EXPECT_FALSE(CFunctionPropertyValue().Equals(CEmptyDynamicPropertyValue()));
  EXPECT_FALSE(CEmptyDynamicPropertyValue().Equals(CFunctionPropertyValue()));
}

TEST(GenericPropertyValueWrapper, CastsToItselfAndItsFunction) {
  CFunctionPropertyValue empty;
  EXPECT_EQ(empty.CastTo(kFunctionId), nullptr);
  // Even when empty, the wrapper answers its own id; only the function's id depends on the
  // content.
  EXPECT_EQ(empty.CastTo(kWrapperId), &empty);
  EXPECT_EQ(empty.CastTo(nullptr), nullptr);
  EXPECT_EQ(empty.CastTo("{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"), nullptr);
  EXPECT_STREQ(empty.GetType(), kWrapperId);
  CFunctionPropertyValue full = Wrap(1.0);
  EXPECT_EQ(static_cast<IFunction*>(full.CastTo(kFunctionId)), full.GetFunction());
}

TEST(GenericPropertyValueWrapper, IsBuiltEmptyFromItsTypeId) {
  void* built =
      Omber::Runtime::Utils::BuildObjectWithType(kWrapperId, "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}");
  ASSERT_NE(built, nullptr);
  // Takes ownership of the built object, which arrives as a bare void pointer.
  std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(built));
  EXPECT_TRUE(value->Equals(CFunctionPropertyValue()));
}

TEST(GenericPropertyValueWrapper, RoundTripGivesANewItemAndLeavesSharersAlone) {
  CFunctionPropertyValue source = Wrap(0.75);
  CMemDataObject stream;
  ASSERT_TRUE(source.SerializeTo(stream));

  CFunctionPropertyValue target = Wrap(0.25);
  // Cloned before the read, so it shares the item holding 0.25. Reading into that item in place
  // would turn the clone's value into 0.75 as well.
  std::unique_ptr<IDynamicPropertyValue> sharer(target.Clone());
  ASSERT_TRUE(target.DeSerializeFrom(stream));
  EXPECT_EQ(ValueOf(target), 0.75);
  EXPECT_FALSE(target.Equals(source));
  EXPECT_FALSE(target.Equals(*sharer));
  EXPECT_EQ(static_cast<IFunction*>(sharer->CastTo(kFunctionId))->f(0.0), 0.25);
}

TEST(GenericPropertyValueWrapper, CompleteStreamsWithoutAFunctionEmptyTheWrapper) {
  CMemDataObject nullObject;
  Omber::Serialization::CTypeSerializer nullSerializer(nullptr);
  // Stores an object that is explicitly null, which counts as a successful read of "no function".
  ASSERT_TRUE(nullObject.WriteAttribute("object", nullSerializer));
  CFunctionPropertyValue stored = Wrap(0.5);
  EXPECT_TRUE(stored.DeSerializeFrom(nullObject));
  EXPECT_EQ(stored.GetFunction(), nullptr);

  CMemDataObject noObject;
  CFunctionPropertyValue missing = Wrap(0.5);
  // Here the attribute is absent, so the read reports failure, yet the wrapper is emptied all the
  // same.
  EXPECT_FALSE(missing.DeSerializeFrom(noObject));
  EXPECT_EQ(missing.GetFunction(), nullptr);
}

TEST(GenericPropertyValueWrapper, IncrementalStreamWithoutTheValueKeepsTheFunction) {
  Omber::Serialization::CEmptyDataObject unchanged(true, nullptr);
  CFunctionPropertyValue wrapper = Wrap(0.5);
  // Keeps the item's address, because comparing values alone would not notice an item rebuilt with
  // the same content.
  const auto* item = wrapper.GetSharedItem();
  // Returns false as for a complete stream without the object, but here absence means unchanged,
  // so the function stays.
  EXPECT_FALSE(wrapper.DeSerializeFrom(unchanged));
  EXPECT_EQ(wrapper.GetSharedItem(), item);
  EXPECT_EQ(ValueOf(wrapper), 0.5);
}
