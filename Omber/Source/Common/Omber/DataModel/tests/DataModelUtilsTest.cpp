#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMetadata.h"

namespace Omber::DataModel {
namespace {

using Runtime::TTypeInfo;

// A parameter object: the capture parameter under its interfaces, its info, and a value
// serializer that writes the value as a double and logs every read.
struct ParamObject {
  explicit ParamObject(std::vector<std::string>* log = nullptr, std::string name = "")
      : serializer(param, log, std::move(name)) {
    param.GetWritableInfo().SetMax(1.0);
    object.AddObject(new Core::TOwnership<ICaptureParam>(&param, Core::kNotOwned),
                     TTypeInfo<ICaptureParam>::id);
    object.AddObject(new Core::TOwnership<IConstCaptureParam>(&param, Core::kNotOwned),
                     TTypeInfo<IConstCaptureParam>::id);
    object.AddObject(new Core::TOwnership<IConstObjectInfo>(&param.GetWritableInfo(), Core::kNotOwned),
                     TTypeInfo<IConstObjectInfo>::id);
    object.AddObject(new Core::TOwnership<Serialization::IValueSerialize>(&serializer, Core::kNotOwned),
                     TTypeInfo<Serialization::IValueSerialize>::id);
    object.AddObject(new Core::TOwnership<Serialization::IValueDeSerialize>(&serializer, Core::kNotOwned),
                     TTypeInfo<Serialization::IValueDeSerialize>::id);
  }
  struct Serializer : Serialization::IValueSerializable {
    Serializer(Objects::CCaptureParam& p, std::vector<std::string>* l, std::string n)
        : param(p), log(l), name(std::move(n)) {}
    bool SerializeValueTo(Serialization::IWriteDataHolder& holder) const override {
      return holder.SetValue(param.GetValue());
    }
    bool DeSerializeValueFrom(const Serialization::IReadDataHolder& holder) override {
      if (log != nullptr) log->push_back(name);
      double value = 0;
      if (holder.GetValue(value)) param.SetValue(value);
      return true;
    }
    Objects::CCaptureParam& param;
    std::vector<std::string>* log;
    std::string name;
  };
  Objects::CCaptureParam param;
  Serializer serializer;
  Runtime::CDynamicObject object;
};

TEST(DataModelUtils, ValuesRoundTripAndNotPersistentValuesAreLeftOut) {
  ParamObject kept, skipped;
  kept.param.SetValue(0.25);
  skipped.param.SetValue(0.75);
  Testing::CFakeMetadata notPersistent;
  notPersistent.Param("persistent", 0);
  skipped.param.GetWritableInfo().SetMetadata(&notPersistent);

  Runtime::CDynamicObjectsDictionary objects;
  objects.AddObject("kept", kept.object, Core::kNotOwned);
  objects.AddObject("skipped", skipped.object, Core::kNotOwned);
  Serialization::CMemDataObject stream;
  const auto* policy = &CDataModelPersistencyPolicy::GetDefault();
  ASSERT_TRUE(DataModelUtils::SerializeModelObjectsValuesTo(stream, objects, policy));
  double value = 0;
  EXPECT_TRUE(stream.ReadAttribute("kept", value));
  EXPECT_EQ(value, 0.25);
  EXPECT_FALSE(stream.ReadAttribute("skipped", value));

  kept.param.SetValue(0.5);
  skipped.param.SetValue(0.5);
  ASSERT_TRUE(DataModelUtils::DeSerializeModelObjectsValuesFrom(stream, objects, policy));
  EXPECT_EQ(kept.param.GetValue(), 0.25);
  EXPECT_EQ(skipped.param.GetValue(), 0.5);
}

TEST(DataModelUtils, PriorityObjectsAreReadFirstThenTheOthersInOrder) {
  std::vector<std::string> log;
  ParamObject a(&log, "a"), b(&log, "b"), urgent(&log, "urgent");
  Testing::CFakeMetadata priority;
  priority.Param("persistence_priority", 1);
  urgent.param.GetWritableInfo().SetMetadata(&priority);
  Runtime::CDynamicObjectsDictionary objects;
  objects.AddObject("a", a.object, Core::kNotOwned);
  objects.AddObject("b", b.object, Core::kNotOwned);
  objects.AddObject("urgent", urgent.object, Core::kNotOwned);
  std::vector<std::string> order;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.BuildIdsConstIterator());
  for (ids->First(); !ids->IsNull(); ids->Next())
    if (std::string(ids->Item()) != "urgent") order.push_back(ids->Item());
  order.insert(order.begin(), "urgent");

  Serialization::CMemDataObject stream;
  EXPECT_TRUE(DataModelUtils::DeSerializeModelObjectsValuesFrom(stream, objects, nullptr));
  EXPECT_EQ(log, order);
}

TEST(DataModelUtils, ObjectsWithoutValueWritersFailAndTypesAndEmptyingFollowInterfaces) {
  Runtime::CDynamicObject bare;
  Serialization::CMemDataObject stream;
  EXPECT_FALSE(DataModelUtils::WriteModelObjectValueAttribute(stream, "bare", bare, nullptr));
  EXPECT_FALSE(DataModelUtils::ReadModelObjectValueAttribute(stream, "bare", bare, nullptr));
  EXPECT_EQ(DataModelUtils::GetModelObjectMainConstType(bare), nullptr);
  EXPECT_FALSE(DataModelUtils::EmptyObjectValue(bare));

  ParamObject param;
  param.param.GetWritableInfo().SetDefault(0.5);
  param.param.SetValue(0.9);
  EXPECT_STREQ(DataModelUtils::GetModelObjectMainConstType(param.object), TTypeInfo<IConstCaptureParam>::id);
  EXPECT_TRUE(DataModelUtils::EmptyObjectValue(param.object));
  EXPECT_EQ(param.param.GetValue(), 0.5);

  Objects::CCaptureString text("hello");
  Runtime::CDynamicObject textObject;
  textObject.AddObject(new Core::TOwnership<ICaptureString>(&text, Core::kNotOwned),
                       TTypeInfo<ICaptureString>::id);
  EXPECT_TRUE(DataModelUtils::EmptyObjectValue(textObject));
  EXPECT_STREQ(text.GetValue(), "");
}

TEST(DataModelUtils, ReadOnlyAndReferenceItemsAreReadAsFlags) {
  Testing::CFakeMetadata metadata;
  metadata.Param("read_only", 1).Param("is_reference", 0);
  CObjectInfo info("object", nullptr, &metadata);
  EXPECT_TRUE(DataModelUtils::IsObjectReadOnly(info));
  EXPECT_FALSE(DataModelUtils::IsReference(info));
  EXPECT_FALSE(DataModelUtils::IsObjectReadOnly(CObjectInfo("plain")));
  EXPECT_EQ(DataModelUtils::BuildLockAttrConstAccess(nullptr), nullptr);
  auto* readOnly = static_cast<IConstCaptureParam*>(DataModelUtils::BuildReadOnlyAttrConstAccess(&metadata));
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(readOnly->GetValue(), 1.0);
  delete readOnly;
}

}  // namespace
}  // namespace Omber::DataModel
