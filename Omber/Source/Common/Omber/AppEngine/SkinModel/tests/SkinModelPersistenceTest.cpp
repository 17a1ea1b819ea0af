// Persistent objects of a skin model: the dirty and undo-dirty events, and saving and restoring
// the model's state through streams.
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <gtest/gtest.h>

#include <memory>

namespace Omber::AppEngine {
namespace {

using DataModel::Objects::CCaptureParam;
using Testing::CModelFixture;

// Three parameters 0..1 (default 0): "undoable" and "plain" persistent (the first undoable),
// "scratch" not persistent.
struct CPersistentModel : CModelFixture {
  // The recorder starts listening only after the objects are added and made persistent, so nothing
  // raised during the setup ends up in its log.
  CPersistentModel() {
    for (CCaptureParam* param : {&undoable, &plain, &scratch}) param->GetWritableInfo().SetMax(1.0);
    model.AddParam("undoable", undoable, nullptr, Core::kNotOwned);
    model.AddParam("plain", plain, nullptr, Core::kNotOwned);
    model.AddParam("scratch", scratch, nullptr, Core::kNotOwned);
    model.PersistObject("undoable", nullptr, true);
    model.PersistObject("plain", nullptr, false);
    events.Listen(model.GetDirtyEvent(), "dirty");
    events.Listen(model.GetUndoDirtyEvent(), "undo");
    events.Listen(model.GetEnableChangedEvent(), "enable");
  }
  // The recorder stops first, so it does not record what the model raises while it is taken down.
  // Destroy then runs before the parameters, which the model does not own, are destroyed as
  // members.
  ~CPersistentModel() {
    events.StopAll();
    model.Destroy();
  }
  CCaptureParam undoable;
  CCaptureParam plain;
  CCaptureParam scratch;
  Core::Testing::CEventRecorder events;
};

TEST(SkinModelPersistence, ChangesOfPersistentObjectsMakeTheModelDirty) {
  CPersistentModel f;
  // A refused second call also leaves the first setting in place: "plain" was made persistent
  // without undo, and its change below raises "dirty" alone.
  EXPECT_FALSE(f.model.PersistObject("plain", nullptr, true));  // persistent already
  EXPECT_FALSE(f.model.PersistObject("missing", nullptr, true));
  f.undoable.SetValue(0.5);
  // One change of an undoable object raises both events, "dirty" before "undo".
  EXPECT_EQ(f.events.log, (std::vector<std::string>{"dirty", "undo"}));
  f.events.log.clear();
  f.plain.SetValue(0.5);
  f.scratch.SetValue(0.5);
  // Two values changed but there is a single entry, which belongs to "plain". "scratch" is not
  // persistent and its changes go unheard.
  EXPECT_EQ(f.events.log, std::vector<std::string>{"dirty"});
  f.events.log.clear();
  // After Disconnect the model no longer follows its persistent objects, so the change below
  // raises nothing.
  f.model.Disconnect();
  f.undoable.SetValue(1.0);
  EXPECT_EQ(f.events.Count("dirty"), 0);
}

TEST(SkinModelPersistence, ChangeOfASavedMetadataItemMakesTheModelDirty) {
  CModelFixture f;
  CCaptureParam param;
  DataModel::Objects::CMTSharedMetadata metadata;
  // Starts unlocked, so that writing 1.0 further down is a real change of the item.
  DataModel::Objects::Meta::AddLockAttr(metadata, false);
  param.GetWritableInfo().SetMetadata(&metadata);
  ASSERT_TRUE(f.model.AddParam("gain", param, nullptr, Core::kNotOwned));
  ASSERT_TRUE(f.model.PersistObject("gain", nullptr, true));
  Core::Testing::CEventRecorder events;
  events.Listen(f.model.GetDirtyEvent(), "dirty");
  events.Listen(f.model.GetUndoDirtyEvent(), "undo");

  // The item is also published as gain.meta.locked; writing it there changes the metadata.
  auto* locked = f.Find<DataModel::ICaptureParam>("gain.meta.locked");
  ASSERT_NE(locked, nullptr);
  locked->SetValue(1.0);
  f.invoker.RunAll();  // the model hears of metadata through its own thread's invoker
  // The single write counts once for each event. "undo" comes along because "gain" was made
  // persistent as undoable, and its metadata follows that choice.
  EXPECT_EQ(events.Count("dirty"), 1);
  EXPECT_EQ(events.Count("undo"), 1);
  // param and metadata are declared after the fixture and would be destroyed before its model, so
  // the model is taken down here by hand.
  events.StopAll();
  f.model.Destroy();
}

TEST(SkinModelPersistence, RestoreOnAnEnabledModelPausesItOnce) {
  CPersistentModel f;
  CModelState state;
  f.undoable.SetValue(0.75);
  EXPECT_TRUE(f.model.SaveStateTo(state, nullptr, false));
  f.undoable.SetValue(0.0);
  f.model.RestoreStateFrom(state);  // disabled: no enable change
  EXPECT_EQ(f.undoable.GetValue(), 0.75);
  EXPECT_EQ(f.events.Count("enable"), 0);

  f.model.Enable(true);
  f.events.log.clear();
  f.undoable.SetValue(0.0);
  // Enabling the model and setting the value both leave entries, so the log is cleared once more
  // to record the restore alone.
  f.events.log.clear();
  f.model.RestoreStateFrom(state);
  // The first "enable" is the model being switched off, the second its return. The value goes from
  // 0.0 back to 0.75 in between. "plain" is saved and restored as 0, so it adds no second "dirty".
  EXPECT_EQ(f.events.log, (std::vector<std::string>{"enable", "dirty", "undo", "enable"}));
  EXPECT_TRUE(f.model.IsEnabled());
}

TEST(SkinModelPersistence, StreamsRestoreValuesAndAnUnreadableStateChangesNothing) {
  CPersistentModel f;
  f.undoable.SetValue(0.5);
  f.plain.SetValue(0.25);
  Serialization::CMemDataObject saved;
  ASSERT_TRUE(f.model.SerializeTo(saved));

  // Both values are moved away from the saved ones, since otherwise a restore that did nothing
  // would pass.
  f.undoable.SetValue(1.0);
  f.plain.SetValue(1.0);
  ASSERT_TRUE(f.model.DeSerializeFrom(saved));
  EXPECT_EQ(f.undoable.GetValue(), 0.5);
  EXPECT_EQ(f.plain.GetValue(), 0.25);

  // A state whose parameter list lost its count, and a stream without a state.
  Testing::CStreamWriter list(
      [](Serialization::IWriteDataStream& stream) { stream.WriteAttribute("p0", 1.0); });
  // The version and the "params" entry are in order, so the fault lies only inside the list: it
  // has an item "p0" but no "pCount".
  Testing::CStreamWriter state([&](Serialization::IWriteDataStream& stream) {
    stream.WriteAttribute("version", 5);
    stream.WriteAttribute("params", static_cast<Serialization::ISerialize const&>(list));
  });
  Serialization::CMemDataObject damaged;
  damaged.WriteAttribute("state", static_cast<Serialization::ISerialize const&>(state));
  Serialization::CMemDataObject empty;
  f.events.log.clear();
  // Both streams must be refused before anything is applied. The values stay at 0.5 and 0.25, and
  // the empty event log shows that they were not changed and set back in between.
  for (Serialization::CMemDataObject* stream : {&damaged, &empty}) {
    EXPECT_FALSE(f.model.DeSerializeFrom(*stream));
    EXPECT_EQ(f.undoable.GetValue(), 0.5);
    EXPECT_EQ(f.plain.GetValue(), 0.25);
  }
  EXPECT_TRUE(f.events.log.empty());
}

TEST(SkinModelPersistence, IncrementalStreamChangesOnlyWhatItHolds) {
  CPersistentModel f;
  f.undoable.SetValue(0.5);
  f.plain.SetValue(0.25);
  // Two full snapshots are taken around a single change: "plain" goes from 0.25 to 0.125 and
  // "undoable" stays at 0.5 in both.
  Serialization::CIncrementalMemDataObject before(nullptr, false, nullptr);
  ASSERT_TRUE(f.model.SerializeTo(before));
  f.plain.SetValue(0.125);
  Serialization::CIncrementalMemDataObject after(&before, false, nullptr);
  ASSERT_TRUE(f.model.SerializeTo(after));
  // The step from before to after holds only the changed parameter.
  Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
  ASSERT_TRUE(Serialization::CIncrementalMemDataObject::ComputeIncrementalDiff(before, after, step));
  ASSERT_TRUE(step.IsIncremental());

  // Both parameters now differ from either snapshot. Applying the step brings "plain" to 0.125,
  // while "undoable" keeps 0.75: it is not in the step, so it returns neither to 0.5 nor to its
  // default of 0.
  f.plain.SetValue(1.0);
  f.undoable.SetValue(0.75);
  EXPECT_TRUE(f.model.DeSerializeFrom(step));
  EXPECT_EQ(f.plain.GetValue(), 0.125);
  EXPECT_EQ(f.undoable.GetValue(), 0.75);
}

}  // namespace
}  // namespace Omber::AppEngine
