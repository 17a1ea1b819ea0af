#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/ModelValueSerializer.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/DataStreamAttribute.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeMetadata.h"

namespace Omber::DataModel::Testing {

// A custom property value with two fields, counting its live instances. Reading takes the fields
// that are present and keeps the others, so a read into a clone shows what the clone started from.
class CTwoFieldValue : public virtual Objects::IDynamicPropertyValue {
 public:
  CTwoFieldValue() { ++live; }
  CTwoFieldValue(int number, std::string label) : number(number), label(std::move(label)) { ++live; }
  CTwoFieldValue(const CTwoFieldValue& other) : number(other.number), label(other.label) { ++live; }
  ~CTwoFieldValue() override { --live; }

  void* CastTo(const char* id) override {
    return CoreUtilities::CharUtils::Equals(id, GetType()) ? this : nullptr;
  }
  const void* CastTo(const char* id) const override {
    return CoreUtilities::CharUtils::Equals(id, GetType()) ? this : nullptr;
  }
  IDynamicPropertyValue* Clone() const override { return new CTwoFieldValue(*this); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    auto* value = static_cast<const CTwoFieldValue*>(other.CastTo(GetType()));
    return value != nullptr && value->number == number && value->label == label;
  }
  const char* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteAttribute("number", number) && stream.WriteAttribute("label", label.c_str());
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    stream.ReadAttribute("number", number);
    char* text = nullptr;
    if (stream.ReadAttribute("label", text)) label = text != nullptr ? text : "";
    delete[] text;
    return true;
  }

  int number = 0;
  std::string label;
  static inline int live = 0;
};

}  // namespace Omber::DataModel::Testing

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Testing::CTwoFieldValue);
OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Testing::CTwoFieldValue, "CTwoFieldValue",
                       "{6B1E2A47-93C5-4D8E-A0F1-2C3D4E5F6071}");
OMBER_REGISTER_FACTORY(Omber::DataModel::Testing::CTwoFieldValue,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::DataModel {

const char* Testing::CTwoFieldValue::GetType() const {
  return Runtime::TTypeInfo<CTwoFieldValue>::id;
}

namespace {

using Serialization::CReadDataStreamAttribute;
using Serialization::CWriteDataStreamAttribute;
using Testing::CTwoFieldValue;

// The fields of a value, or (-1, "not a two-field value").
std::pair<int, std::string> AsTwoFields(const Objects::IDynamicPropertyValue& value) {
  auto* fields = static_cast<const CTwoFieldValue*>(value.CastTo(Runtime::TTypeInfo<CTwoFieldValue>::id));
  if (fields == nullptr) return {-1, "not a two-field value"};
  return {fields->number, fields->label};
}

// Writes a typed object by hand: "isNull", then optionally "type" and the content fields.
struct HandWrittenTypedValue : Serialization::ISerialize {
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    stream.WriteAttribute("isNull", isNull);
    if (type != nullptr) stream.WriteAttribute("type", type);
    struct Content : Serialization::ISerialize {
      explicit Content(const HandWrittenTypedValue& o) : owner(o) {}
      bool SerializeTo(Serialization::IWriteDataStream& s) const override {
        return s.WriteAttribute("number", owner.number);
      }
      const HandWrittenTypedValue& owner;
    };
    if (!isNull) stream.WriteAttribute("content", Content(*this));
    return true;
  }
  bool isNull = false;
  const char* type = nullptr;
  int number = 0;
};

TEST(ModelValueSerializer, MissingParameterResetsOnlyInACompleteStream) {
  struct Case {
    bool incremental;
    bool present;
    double expectedValue;
    bool expectedResult;
  };
  for (const Case& c : {Case{false, false, 0.25, false}, Case{true, false, 0.75, true},
                        Case{false, true, 0.5, true}, Case{true, true, 0.5, true}}) {
    SCOPED_TRACE(::testing::Message() << "incremental " << c.incremental << ", present " << c.present);
    Objects::CCaptureParam param;
    param.GetWritableInfo().SetMax(1.0);
    param.GetWritableInfo().SetDefault(0.25);
    param.SetValue(0.75);
    Serialization::CIncrementalMemDataObject stream(nullptr, c.incremental, nullptr);
    if (c.present) stream.WriteAttribute("p", 0.5);
    ModelValueDeSerializer<ICaptureParam> reader(param);
    EXPECT_EQ(reader.DeSerializeValueFrom(CReadDataStreamAttribute(stream, "p")), c.expectedResult);
    EXPECT_EQ(param.GetValue(), c.expectedValue);
  }
}

TEST(ModelValueSerializer, StringsTravelAsTextAndAnEmptyOneStaysEmpty) {
  for (const char* text : {"a few words", ""}) {
    Objects::CCaptureString source(text);
    Serialization::CXmlDataObject xml("Root", Serialization::CXmlBaseDataObject::kXmlAttributes);
    Serialization::CMemDataObject memory;
    for (Serialization::IReadWriteDataStream* stream :
         std::vector<Serialization::IReadWriteDataStream*>{&xml, &memory}) {
      CWriteDataStreamAttribute out(*stream, "s");
      ASSERT_TRUE(ModelValueSerializer<IConstCaptureString>(source).SerializeValueTo(out));
      Objects::CCaptureString target("old");
      EXPECT_TRUE(ModelValueDeSerializer<ICaptureString>(target).DeSerializeValueFrom(
          CReadDataStreamAttribute(*stream, "s")));
      ASSERT_NE(target.GetValue(), nullptr);
      EXPECT_STREQ(target.GetValue(), text);
    }
  }
}

TEST(ModelValueSerializer, ACurveIsRebuiltFromItsStoredType) {
  Objects::CCaptureCurve source;
  source.SetValue(Math::CConstantFunction(0.5));
  Serialization::CXmlDataObject xml("Root", Serialization::CXmlBaseDataObject::kXmlAttributes);
  CWriteDataStreamAttribute out(xml, "curve");
  ASSERT_TRUE(ModelTypedValueSerializer<IConstCaptureCurve>(source).SerializeValueTo(out));

  Objects::CCaptureCurve target;
  const Math::IFunction* before = &target.GetValue();
  EXPECT_TRUE(ModelTypedValueDeSerializer<ICaptureCurve>(target).DeSerializeValueFrom(
      CReadDataStreamAttribute(xml, "curve")));
  EXPECT_NE(&target.GetValue(), before);
  EXPECT_STREQ(target.GetValue().GetType(), source.GetValue().GetType());
  EXPECT_EQ(target.GetValue().f(0.1), 0.5);
}

// x + x + ... + x with `operators` sums, each the first part of the next, as a formula's chain of
// operators builds it.
std::unique_ptr<Math::IFunction> Chain(int operators) {
  std::unique_ptr<Math::IFunction> chain(Math::FunctionObjectsLibrary::Identity().Clone());
  for (int i = 0; i < operators; ++i)
    chain = std::make_unique<Math::CFunctionsCombination>(
        *chain.release(), *Math::FunctionObjectsLibrary::Identity().Clone(),
        *Math::BinaryFunctionObjectsLibrary::Sum().Clone(), Core::kOwned);
  return chain;
}

// A curve whose value would store deeper than a state reads back is not written, and the log names
// it; the values beside it are written as usual and read back. Within the limit, the deepest chain
// is stored and read back inside the levels a state keeps for itself.
TEST(ModelValueSerializer, ACurveTooDeepToReadBackIsNotStoredAndTheRestIs) {
  CoreUtilities::CMemMessageLog log;
  Core::IMessageLog* const before = CoreUtilities::SetDiagnosticLog(&log);
  Objects::CCaptureCurve deep;
  deep.GetWritableInfo().SetName("tone curve");
  deep.SetValue(*Chain(24));
  Objects::CCaptureCurve shallow;
  shallow.SetValue(*Chain(23));
  for (const bool xml : {true, false}) {
    SCOPED_TRACE(xml ? "xml" : "memory");
    log.Empty();
    std::unique_ptr<Serialization::IReadWriteDataStream> stream;
    if (xml)
      stream = std::make_unique<Serialization::CXmlDataObject>(
          "Root", Serialization::CXmlBaseDataObject::kXmlElements);
    else
      stream = std::make_unique<Serialization::CMemDataObject>();
    CWriteDataStreamAttribute deepOut(*stream, "deep");
    EXPECT_FALSE(ModelTypedValueSerializer<IConstCaptureCurve>(deep).SerializeValueTo(deepOut));
    CWriteDataStreamAttribute shallowOut(*stream, "shallow");
    EXPECT_TRUE(ModelTypedValueSerializer<IConstCaptureCurve>(shallow).SerializeValueTo(shallowOut));
    ASSERT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 1);
    const std::string said = log.GetMessages()[0].text.GetChar();
    EXPECT_NE(said.find("tone curve"), std::string::npos) << said;
    EXPECT_NE(said.find("not stored"), std::string::npos) << said;

    Objects::CCaptureCurve target;
    EXPECT_FALSE(ModelTypedValueDeSerializer<ICaptureCurve>(target).DeSerializeValueFrom(
        CReadDataStreamAttribute(*stream, "deep")));
    EXPECT_TRUE(ModelTypedValueDeSerializer<ICaptureCurve>(target).DeSerializeValueFrom(
        CReadDataStreamAttribute(*stream, "shallow")));
    EXPECT_EQ(target.GetValue().f(0.5), 12);
  }
  CoreUtilities::SetDiagnosticLog(before);
}

struct TypedModelValues : ::testing::Test {
  TypedModelValues() { property.SetValue(CTwoFieldValue(1, "current")); }
  ~TypedModelValues() override { EXPECT_EQ(CTwoFieldValue::live, liveBefore + 1); }
  int liveBefore = CTwoFieldValue::live;
  Objects::CCaptureCustomProperty property;
};

TEST_F(TypedModelValues, AStoredValueIsRebuiltAndTheTemporaryDeleted) {
  Serialization::CMemDataObject stream;
  {
    Objects::CCaptureCustomProperty source;
    source.SetValue(CTwoFieldValue(7, "stored"));
    CWriteDataStreamAttribute out(stream, "v");
    ASSERT_TRUE(ModelTypedValueSerializer<IConstCaptureCustomProperty>(source).SerializeValueTo(out));
  }
  EXPECT_TRUE(ModelTypedValueDeSerializer<ICaptureCustomProperty>(property).DeSerializeValueFrom(
      CReadDataStreamAttribute(stream, "v")));
  EXPECT_EQ(AsTwoFields(property.GetValue()).first, 7);
  EXPECT_EQ(AsTwoFields(property.GetValue()).second, "stored");
}

// An initialiser that records the info it was connected to and the values it was given, with the
// number each value held at that moment.
struct RecordingInit : Objects::ICustomPropertyInit {
  void ConnectTo(const Objects::IConstCustomPropertyInfo& info) override { connectedTo = &info; }
  void Execute(Objects::IDynamicPropertyValue* value) override {
    numbers.push_back(value != nullptr ? AsTwoFields(*value).first : -1);
  }
  const Objects::IConstCustomPropertyInfo* connectedTo = nullptr;
  std::vector<int>& numbers;
  explicit RecordingInit(std::vector<int>& n) : numbers(n) {}
};

TEST_F(TypedModelValues, ANewValueMeetsTheInitialiserBeforeItsContentIsRead) {
  Serialization::CMemDataObject stream;
  HandWrittenTypedValue stored;
  stored.type = Runtime::TTypeInfo<CTwoFieldValue>::id;
  stored.number = 9;
  stream.WriteAttribute("v", stored);
  std::vector<int> numbers;
  auto* init = new RecordingInit(numbers);
  ModelTypedValueDeSerializer<ICaptureCustomProperty> reader(property, init);
  EXPECT_TRUE(reader.DeSerializeValueFrom(CReadDataStreamAttribute(stream, "v")));
  EXPECT_EQ(init->connectedTo, &property.GetInfo());
  EXPECT_EQ(numbers, std::vector<int>{0});
  EXPECT_EQ(AsTwoFields(property.GetValue()).first, 9);
}

TEST_F(TypedModelValues, AReferencePropertyReadsIntoAClonedCurrentValue) {
  // The stored content has a number but no label: a value read into a clone of the current one
  // keeps the current label, a value built anew has none.
  for (bool reference : {true, false}) {
    SCOPED_TRACE(reference);
    Testing::CFakeMetadata metadata;
    metadata.Param("is_reference", reference ? 1 : 0);
    property.GetWritableInfo().SetMetadata(&metadata);
    property.SetValue(CTwoFieldValue(1, "current"));
    Serialization::CMemDataObject stream;
    HandWrittenTypedValue stored;
    stored.type = Runtime::TTypeInfo<CTwoFieldValue>::id;
    stored.number = 5;
    stream.WriteAttribute("v", stored);
    EXPECT_TRUE(ModelTypedValueDeSerializer<ICaptureCustomProperty>(property).DeSerializeValueFrom(
        CReadDataStreamAttribute(stream, "v")));
    EXPECT_EQ(AsTwoFields(property.GetValue()).first, 5);
    EXPECT_EQ(AsTwoFields(property.GetValue()).second, reference ? "current" : "");
  }
}

TEST_F(TypedModelValues, AnIncrementalStepWithoutTypeUpdatesAClone) {
  // Two undo snapshots that differ in one field; their difference carries the content without
  // "type" or "isNull".
  Objects::CCaptureCustomProperty source;
  source.SetValue(CTwoFieldValue(1, "current"));
  Serialization::CIncrementalMemDataObject first;
  CWriteDataStreamAttribute firstOut(first, "v");
  ModelTypedValueSerializer<IConstCaptureCustomProperty>(source).SerializeValueTo(firstOut);
  source.SetValue(CTwoFieldValue(2, "current"));
  Serialization::CIncrementalMemDataObject second(&first, false, nullptr);
  CWriteDataStreamAttribute secondOut(second, "v");
  ModelTypedValueSerializer<IConstCaptureCustomProperty>(source).SerializeValueTo(secondOut);
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  ASSERT_TRUE(Serialization::CIncrementalMemDataObject::ComputeIncrementalDiff(first, second, step));
  ASSERT_TRUE(step.IsIncremental());

  const Objects::IDynamicPropertyValue* before = &property.GetValue();
  EXPECT_TRUE(ModelTypedValueDeSerializer<ICaptureCustomProperty>(property).DeSerializeValueFrom(
      CReadDataStreamAttribute(step, "v")));
  EXPECT_NE(&property.GetValue(), before);
  EXPECT_EQ(AsTwoFields(property.GetValue()).first, 2);
  EXPECT_EQ(AsTwoFields(property.GetValue()).second, "current");
}

TEST_F(TypedModelValues, UnreadableOrNullValuesFollowTheStreamKind) {
  struct Case {
    const char* name;
    bool incremental;
    bool isNull;
    const char* type;
    bool expectedResult;
    bool expectedDefault;
  };
  const char* unknown = "{00000000-0000-0000-0000-000000000000}";
  for (const Case& c : {
           Case{"unknown type, complete", false, false, unknown, false, true},
           Case{"unknown type, incremental", true, false, unknown, false, false},
           Case{"null, complete", false, true, nullptr, true, true},
           Case{"null, incremental", true, true, nullptr, true, false},
       }) {
    SCOPED_TRACE(c.name);
    property.SetValue(CTwoFieldValue(1, "current"));
    Serialization::CIncrementalMemDataObject stream(nullptr, c.incremental, nullptr);
    HandWrittenTypedValue stored;
    stored.isNull = c.isNull;
    stored.type = c.type;
    stream.WriteAttribute("v", stored);
    EXPECT_EQ(ModelTypedValueDeSerializer<ICaptureCustomProperty>(property).DeSerializeValueFrom(
                  CReadDataStreamAttribute(stream, "v")),
              c.expectedResult);
    const bool isDefault = property.GetValue().Equals(Objects::CEmptyDynamicPropertyValue());
    EXPECT_EQ(isDefault, c.expectedDefault);
  }
  property.SetValue(CTwoFieldValue(1, "current"));
}

TEST(ModelValueSerializer, AGroupWithoutStoredContentAppliesItsMembersRules) {
  for (bool incremental : {false, true}) {
    SCOPED_TRACE(incremental);
    Objects::CCaptureParam param;
    param.GetWritableInfo().SetMax(1.0);
    param.GetWritableInfo().SetDefault(0.25);
    param.SetValue(0.75);
    std::unique_ptr<Runtime::IDynamicObject> member(Objects::CDynamicObjectsFactory().BuildDynamicObject(
        static_cast<ICaptureParam&>(param), Core::kNotOwned));
    CObjectsGroup group;
    group.AddObject("p", *member);
    Serialization::CIncrementalMemDataObject stream(nullptr, incremental, nullptr);
    CObjectsGroupContentValueDeSerializer reader(group, nullptr);
    EXPECT_EQ(reader.DeSerializeValueFrom(CReadDataStreamAttribute(stream, "group")), incremental);
    EXPECT_EQ(param.GetValue(), incremental ? 0.75 : 0.25);
    group.Disconnect();
  }
}

TEST(ModelValueSerializer, AGroupsContentTravelsAsOneNestedObject) {
  Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1.0);
  param.SetValue(0.5);
  Objects::CCaptureString text("hello");
  Objects::CDynamicObjectsFactory factory;
  std::unique_ptr<Runtime::IDynamicObject> paramObject(
      factory.BuildDynamicObject(static_cast<ICaptureParam&>(param), Core::kNotOwned));
  std::unique_ptr<Runtime::IDynamicObject> textObject(
      factory.BuildDynamicObject(static_cast<ICaptureString&>(text), Core::kNotOwned));
  CObjectsGroup group;
  group.AddObject("p", *paramObject);
  group.AddObject("t", *textObject);

  Serialization::CXmlDataObject xml("Root", Serialization::CXmlBaseDataObject::kXmlAttributes);
  CWriteDataStreamAttribute out(xml, "group");
  ASSERT_TRUE(CObjectsGroupContentValueSerializer(group, nullptr).SerializeValueTo(out));
  char* printed = nullptr;
  xml.SaveToString(printed);
  const std::string textForm = printed;
  delete[] printed;
  EXPECT_NE(textForm.find("<group"), std::string::npos) << textForm;
  EXPECT_NE(textForm.find("p=\"0.5\""), std::string::npos) << textForm;
  EXPECT_NE(textForm.find("t=\"hello\""), std::string::npos) << textForm;

  param.SetValue(0.0);
  text.SetValue("bye");
  EXPECT_TRUE(CObjectsGroupContentValueDeSerializer(group, nullptr)
                  .DeSerializeValueFrom(CReadDataStreamAttribute(xml, "group")));
  EXPECT_EQ(param.GetValue(), 0.5);
  EXPECT_STREQ(text.GetValue(), "hello");
  group.Disconnect();
}

}  // namespace
}  // namespace Omber::DataModel
