// A small model stored and restored the way plug-in states, presets and undo steps store it: each
// object's value with its metadata, filtered by the persistence policy in the stream's context.
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Omber::DataModel {
namespace {

using Objects::CMTSharedMetadata;
namespace Meta = Objects::Meta;

// Five parameters over [0, 1] with default 0:
//   gain          locked by the user ("locked" is a writable item, so it is stored too)
//   mode          no metadata
//   undoOnly      stored only in the "Undo" context
//   notInPresets  stored everywhere but in the "Preset" context
//   scratch       never stored
struct SmallModel {
  SmallModel() {
    Add("gain", 0.5, [](CMTSharedMetadata& m) { Meta::AddLockAttr(m, true); });
    Add("mode", 0.25, nullptr);
    Add("undoOnly", 0.75, [](CMTSharedMetadata& m) { Meta::AddConstPersistenceContextAttr(m, "Undo"); });
    Add("notInPresets", 0.125,
        [](CMTSharedMetadata& m) { Meta::AddConstPersistenceContextAttr(m, "-Preset"); });
    Add("scratch", 1.0, [](CMTSharedMetadata& m) { Meta::AddConstPersistentAttr(m, false); });
  }
  void Add(const std::string& name, double value, const std::function<void(CMTSharedMetadata&)>& fill) {
    auto& param = params[name];
    param = std::make_unique<Objects::CCaptureParam>();
    param->GetWritableInfo().SetMax(1.0);
    if (fill) {
      CMTSharedMetadata metadata;
      fill(metadata);
      param->GetWritableInfo().SetMetadata(&metadata);
    }
    param->SetValue(value);
    objects.AddObject(name.c_str(),
                      *Objects::CDynamicObjectsFactory().BuildDynamicObject(
                          static_cast<ICaptureParam&>(*param), Core::kNotOwned),
                      Core::kOwned);
  }
  double Value(const std::string& name) { return params[name]->GetValue(); }
  void SetAll(double value) {
    for (auto& [name, param] : params) param->SetValue(value);
  }
  // The user's lock of "gain", read and written through the metadata.
  std::unique_ptr<ICaptureParam> Lock() {
    return std::unique_ptr<ICaptureParam>(static_cast<ICaptureParam*>(
        DataModelUtils::BuildLockAttrAccess(params["gain"]->GetInfo().GetMetadata())));
  }

  std::map<std::string, std::unique_ptr<Objects::CCaptureParam>> params;
  // Declared last: destroyed before the parameters its dynamic objects refer to.
  Runtime::CDynamicObjectsDictionary objects;
};

const IDataModelPersistencyPolicy* Policy() {
  return &CDataModelPersistencyPolicy::GetDefault();
}

// The model's XML in a context (null: none).
std::string SaveXml(SmallModel& model, const char* context) {
  Containers::CNamedAttributes metadata;
  if (context != nullptr) metadata.SetAttribute("ApplicativeContext", context);
  Serialization::CXmlDataObject xml("Model", Serialization::CXmlBaseDataObject::kXmlAttributes);
  xml.SetMetadata(&metadata);
  EXPECT_TRUE(DataModelUtils::SerializeModelObjectsValuesTo(xml, model.objects, Policy()));
  char* text = nullptr;
  xml.SaveToString(text);
  std::string result = text;
  delete[] text;
  return result;
}

bool Contains(const std::string& xml, const std::string& part) {
  return xml.find(part) != std::string::npos;
}

TEST(ModelPersistence, EachContextStoresWhatItsPolicyLetsThrough) {
  SmallModel model;
  struct Case {
    const char* context;
    bool lockStored, undoOnly, notInPresets;
  };
  for (const Case& c : {Case{"Preset", false, false, false}, Case{"Undo", true, true, true},
                        Case{nullptr, true, true, true}}) {
    const std::string xml = SaveXml(model, c.context);
    SCOPED_TRACE(xml);
    // Values are stored whether or not the object is locked: the lock only stops loading.
    EXPECT_TRUE(Contains(xml, "gain=\"0.5\""));
    EXPECT_TRUE(Contains(xml, "mode=\"0.25\""));
    // The user's lock travels with the object, except in the contexts where it applies.
    EXPECT_EQ(Contains(xml, "<gain.meta locked=\"1\"/>"), c.lockStored);
    EXPECT_EQ(Contains(xml, "undoOnly="), c.undoOnly);
    EXPECT_EQ(Contains(xml, "notInPresets="), c.notInPresets);
    EXPECT_FALSE(Contains(xml, "scratch"));
    // Constant metadata items are fixed by the model and never stored.
    EXPECT_FALSE(Contains(xml, "persistence_context"));
    EXPECT_FALSE(Contains(xml, ".meta persistent"));
  }
}

bool LoadXml(SmallModel& model, const std::string& text, const char* context) {
  Containers::CNamedAttributes metadata;
  if (context != nullptr) metadata.SetAttribute("ApplicativeContext", context);
  Serialization::CXmlDataObject xml("Model", Serialization::CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(xml.LoadFromString(text.c_str()));
  xml.SetMetadata(&metadata);
  return DataModelUtils::DeSerializeModelObjectsValuesFrom(xml, model.objects, Policy());
}

TEST(ModelPersistence, APresetLeavesLockedAndUndoOnlyObjectsAlone) {
  SmallModel model;
  const std::string undo = SaveXml(model, "Undo");  // holds every storable value
  model.SetAll(0.0);
  EXPECT_TRUE(LoadXml(model, undo, "Preset"));
  EXPECT_EQ(model.Value("gain"), 0.0);  // locked in presets
  EXPECT_EQ(model.Value("mode"), 0.25);
  EXPECT_EQ(model.Value("undoOnly"), 0.0);
  EXPECT_EQ(model.Value("notInPresets"), 0.0);
  EXPECT_EQ(model.Value("scratch"), 0.0);
  EXPECT_EQ(model.Lock()->GetValue(), 1.0);
}

TEST(ModelPersistence, AnUndoStepRestoresValuesAndTheLock) {
  SmallModel model;
  const std::string undo = SaveXml(model, "Undo");
  model.SetAll(0.0);
  model.Lock()->SetValue(0.0);
  EXPECT_TRUE(LoadXml(model, undo, "Undo"));
  EXPECT_EQ(model.Value("gain"), 0.5);
  EXPECT_EQ(model.Value("mode"), 0.25);
  EXPECT_EQ(model.Value("undoOnly"), 0.75);
  EXPECT_EQ(model.Value("notInPresets"), 0.125);
  EXPECT_EQ(model.Value("scratch"), 0.0);  // never stored, never read
  EXPECT_EQ(model.Lock()->GetValue(), 1.0);
}

TEST(ModelPersistence, IncrementalStepsKeepWhatTheyDoNotCarry) {
  SmallModel model;
  Containers::CNamedAttributes undo;
  undo.SetAttribute("ApplicativeContext", "Undo");
  // Two undo snapshots around a change of "gain"; the step back carries that change only.
  Serialization::CIncrementalMemDataObject before(nullptr, false, &undo);
  ASSERT_TRUE(DataModelUtils::SerializeModelObjectsValuesTo(before, model.objects, Policy()));
  model.params["gain"]->SetValue(0.9);
  Serialization::CIncrementalMemDataObject after(&before, false, &undo);
  ASSERT_TRUE(DataModelUtils::SerializeModelObjectsValuesTo(after, model.objects, Policy()));
  Serialization::CIncrementalMemDataObject stepBack(nullptr, true, &undo);
  ASSERT_TRUE(Serialization::CIncrementalMemDataObject::ComputeIncrementalDiff(after, before, stepBack));
  ASSERT_TRUE(stepBack.IsIncremental());
  EXPECT_FALSE(stepBack.HasAttribute("mode"));

  model.params["mode"]->SetValue(0.625);
  EXPECT_TRUE(DataModelUtils::DeSerializeModelObjectsValuesFrom(stepBack, model.objects, Policy()));
  EXPECT_EQ(model.Value("gain"), 0.5);
  EXPECT_EQ(model.Value("mode"), 0.625);
  EXPECT_EQ(model.Lock()->GetValue(), 1.0);

  // A complete stream that lacks a value resets it to its default and reports the failure.
  Serialization::CMemDataObject complete(&undo);
  complete.WriteAttribute("gain", 0.25);
  model.Lock()->SetValue(0.0);
  EXPECT_FALSE(DataModelUtils::DeSerializeModelObjectsValuesFrom(complete, model.objects, Policy()));
  EXPECT_EQ(model.Value("gain"), 0.25);
  EXPECT_EQ(model.Value("mode"), 0.0);
  // The lock is missing from that complete stream too: it reads as missing, back to its default.
  EXPECT_EQ(model.Lock()->GetValue(), 1.0);
}

}  // namespace
}  // namespace Omber::DataModel
