#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "FakeMetadata.h"

namespace Omber::DataModel {
namespace {

using Testing::CFakeMetadata;

struct Stream {
  explicit Stream(std::optional<std::string> context) {
    if (context) attributes.SetAttribute("ApplicativeContext", context->c_str());
  }
  Containers::CNamedAttributes attributes;
};

const CDataModelPersistencyPolicy& Policy() {
  return CDataModelPersistencyPolicy::GetDefault();
}

bool Saves(const CFakeMetadata& metadata, std::optional<std::string> context) {
  CObjectInfo info("object", nullptr, &metadata);
  Stream stream(context);
  return Policy().ShouldSaveObjectValue(&stream.attributes, &info);
}
bool Loads(const CFakeMetadata& metadata, std::optional<std::string> context) {
  CObjectInfo info("object", nullptr, &metadata);
  Stream stream(context);
  return Policy().ShouldLoadObjectValue(&stream.attributes, &info);
}

TEST(DataModelTypeInfo, IdsAreExactTextsAndRecordsAreNamedAfterTheInterfaces) {
  EXPECT_STREQ(Runtime::TTypeInfo<IConstCaptureParam>::GetInstance().GetId(),
               "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
  EXPECT_STRNE(Runtime::TTypeInfo<IConstCaptureParam>::id, "{99671D9A-E4F3-4FD8-BCCD-6F28E23A6B3F}");
  EXPECT_STREQ(Runtime::TTypeInfo<ICaptureParam>::GetInstance().GetName(), "ICaptureParam");
  EXPECT_STREQ(Runtime::TTypeInfo<IConstCaptureCustomPropertyProxy>::GetInstance().GetName(),
               "IConstCaptureCustomPropertyProxy");
  EXPECT_EQ(&Runtime::TTypeInfo<IObjectsGroup>::GetInstance(),
            &Runtime::TTypeInfo<IObjectsGroup>::GetInstance());
}

TEST(DataModelPersistencyPolicy, NoInfoNoMetadataOrNoStreamContextMeansSaveAndLoad) {
  Stream preset("Preset");
  EXPECT_TRUE(Policy().ShouldSaveObjectValue(&preset.attributes, nullptr));
  EXPECT_TRUE(Policy().ShouldLoadObjectValue(nullptr, nullptr));
  CObjectInfo plain("plain");
  EXPECT_TRUE(Policy().ShouldSaveObjectValue(&preset.attributes, &plain));
  EXPECT_TRUE(Policy().ShouldLoadObjectValue(&preset.attributes, &plain));
}

TEST(DataModelPersistencyPolicy, ContextListsDecideSavingAndLoading) {
  struct Case {
    const char* list;
    std::optional<std::string> context;
    bool expected;
  } cases[] = {
      {"Preset", "Preset", true},
      {"Preset", "Undo", false},
      {"Preset", std::nullopt, true},
      {"-Preset", "Undo", true},
      {"-Preset", "Preset", false},
      {"+Preset;Undo", "Undo", true},
      {"+Preset;Undo", "Preset", true},
      {"Preset", "Presets", false},
      {"Preset", " Preset", false},
      {"", "Preset", false},
      {"", std::nullopt, true},
      {"Preset", "", false},
      {"-Preset", "", true},
  };
  for (const Case& c : cases) {
    CFakeMetadata metadata;
    metadata.String("persistence_context", c.list);
    SCOPED_TRACE(std::string(c.list) + " / " + c.context.value_or("<none>"));
    EXPECT_EQ(Saves(metadata, c.context), c.expected);
    EXPECT_EQ(Loads(metadata, c.context), c.expected);
  }
}

TEST(DataModelPersistencyPolicy, NotPersistentIsNeverSavedNorLoaded) {
  CFakeMetadata metadata;
  metadata.Param("persistent", 0).String("persistence_context", "Preset");
  for (auto context : {std::optional<std::string>("Preset"), std::optional<std::string>("Undo"),
                       std::optional<std::string>()}) {
    EXPECT_FALSE(Saves(metadata, context));
    EXPECT_FALSE(Loads(metadata, context));
  }
  CFakeMetadata persistent;
  persistent.Param("persistent", 1);
  EXPECT_TRUE(Saves(persistent, "Preset"));
}

TEST(DataModelPersistencyPolicy, LockedObjectsKeepTheirValueInTheirLockContext) {
  CFakeMetadata locked;
  locked.Param("locked", 1);
  EXPECT_TRUE(Saves(locked, "Preset"));
  EXPECT_FALSE(Loads(locked, "Preset"));
  EXPECT_TRUE(Loads(locked, std::nullopt));
  EXPECT_TRUE(Loads(locked, "Undo"));

  CFakeMetadata undoLocked;
  undoLocked.Param("locked", 1).String("lock_context", "Undo");
  EXPECT_FALSE(Loads(undoLocked, "Undo"));
  EXPECT_TRUE(Loads(undoLocked, "Preset"));

  CFakeMetadata halfLocked;
  halfLocked.Param("locked", 0.5);
  EXPECT_TRUE(Loads(halfLocked, "Preset"));
}

TEST(DataModelPersistencyPolicy, TheLockedItemIsLeftOutOfLockContextStreams) {
  CFakeMetadata metadata;
  metadata.Param("locked", 1).Param("other", 2);
  Stream preset("Preset"), undo("Undo"), none(std::nullopt);
  EXPECT_FALSE(Policy().ShouldSaveMetadataItem(&preset.attributes, metadata, "locked"));
  EXPECT_FALSE(Policy().ShouldLoadMetadataItem(&preset.attributes, metadata, "locked"));
  EXPECT_TRUE(Policy().ShouldSaveMetadataItem(&undo.attributes, metadata, "locked"));
  EXPECT_TRUE(Policy().ShouldSaveMetadataItem(&none.attributes, metadata, "locked"));
  EXPECT_TRUE(Policy().ShouldSaveMetadataItem(nullptr, metadata, "locked"));
  EXPECT_TRUE(Policy().ShouldSaveMetadataItem(&preset.attributes, metadata, "other"));
}

}  // namespace
}  // namespace Omber::DataModel
