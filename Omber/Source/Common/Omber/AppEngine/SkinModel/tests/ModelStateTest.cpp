// The saved state of a set of model objects: extraction, the stored form, reading older and
// damaged streams, and restoring complete and incremental states.
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/StdContainerSerializer.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using DataModel::Objects::CCaptureParam;
using DataModel::Testing::CNumberPropertyValue;

// A counted collection, to see which counts a restore sets.
class CFakeCollection : public virtual DataModel::ICollection {
 public:
  int GetCount() const override { return count; }
  Core::TIArgEventProvider<int>& GetCountWillChangeEvent() override { return willChange_; }
  Core::IEventProvider& GetCountChangedEvent() override { return changed_; }
  DataModel::ICollectionItem* Item(int) override { return nullptr; }
  // Counts each call, even one that sets the value already there, so a test can tell a skipped
  // write from a write of the same number. No event is raised.
  void SetCount(int value) override {
    count = value;
    ++setCalls;
  }
  int count = 0;
  int setCalls = 0;

 private:
  Core::TArgEventProvider<int> willChange_;
  Core::CEventProvider changed_;
};

// Parameters 0..1 (default 0.25), a string (default "none"), a custom property and a collection,
// published in one dictionary as a skin model publishes its persistent objects.
struct CObjects {
  // Each parameter starts at 0.5, away from its default of 0.25, so a reset, a restore and an
  // untouched value can be told apart. The indices follow the loop: 0 is "alpha", 1 is "Zeta", 2
  // is "beta".
  CObjects() {
    for (char const* id : {"alpha", "Zeta", "beta"}) {
      // The dictionary entries refer to the parameters, so these must not move when the vector
      // grows. Holding them by unique_ptr keeps their addresses fixed.
      auto& param = params.emplace_back(std::make_unique<CCaptureParam>());
      param->GetWritableInfo().SetMax(1.0);
      param->GetWritableInfo().SetDefault(0.25);
      param->SetValue(0.5);
      // Two ownerships meet here. The built dynamic object does not own the parameter, which stays
      // with params, but the dictionary owns the dynamic object.
      dictionary.AddObject(
          id, *factory.BuildDynamicObject(static_cast<DataModel::ICaptureParam&>(*param), Core::kNotOwned),
          Core::kOwned);
    }
    text.GetWritableInfo().SetDefault("none");
    text.SetValue("some");
    dictionary.AddObject(
        "text", *factory.BuildDynamicObject(static_cast<DataModel::ICaptureString&>(text), Core::kNotOwned),
        Core::kOwned);
    property.SetValue(CNumberPropertyValue(9));
    dictionary.AddObject("prop",
                         *factory.BuildDynamicObject(
                             static_cast<DataModel::ICaptureCustomProperty&>(property), Core::kNotOwned),
                         Core::kOwned);
    collection.count = 3;
    dictionary.AddObject(
        "coll",
        *factory.BuildDynamicObject(static_cast<DataModel::ICollection&>(collection), Core::kNotOwned),
        Core::kOwned);
  }
  CCaptureParam& Param(int index) { return *params[static_cast<std::size_t>(index)]; }

  DataModel::Objects::CDynamicObjectsFactory factory;
  std::vector<std::unique_ptr<CCaptureParam>> params;
  DataModel::Objects::CCaptureString text;
  DataModel::Objects::CCaptureCustomProperty property;
  CFakeCollection collection;
  // Declared last and so destroyed first, while the objects its entries refer to and the factory
  // that built the entries still exist.
  Runtime::CDynamicObjectsDictionary dictionary;
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
template <class T>
std::vector<std::string> Names(std::vector<T> const& list) {
  std::vector<std::string> names;
  for (T const& element : list) names.emplace_back(element.GetName());
  return names;
}

TEST(ModelState, EmptyDictionaryWritesOnlyTheVersion) {
  Runtime::CDynamicObjectsDictionary empty;
  CModelState state;
  // The last argument chooses the kind of state: false for a complete one, true for an incremental
  // one that names only part of the objects.
  state.ExtractFromObjects(empty, nullptr, false);
  Serialization::CMemDataObject stream;
  EXPECT_TRUE(state.SerializeTo(stream));
  // The one attribute is the version. Empty lists are left out of the stream altogether, so a
  // reader has to accept their absence.
  EXPECT_EQ(stream.GetCount(), 1);
  int version = 0;
  EXPECT_TRUE(stream.ReadAttribute("version", version));
  EXPECT_EQ(version, 5);
}

TEST(ModelState, ExtractsSortedListsAndRoundTripsThroughAStream) {
  CObjects objects;
  CModelState state;
  state.ExtractFromObjects(objects.dictionary, nullptr, false);
  // Bytewise: an upper-case initial sorts first.
  EXPECT_EQ(Names(state.GetParams()), (std::vector<std::string>{"Zeta", "alpha", "beta"}));
  EXPECT_EQ(Names(state.GetStrings()), std::vector<std::string>{"text"});
  EXPECT_EQ(Names(state.GetProperties()), std::vector<std::string>{"prop"});
  // A collection is saved as a number under its own id plus ".count", so "coll" becomes
  // "coll.count".
  EXPECT_EQ(Names(state.GetCollectionCounts()), std::vector<std::string>{"coll.count"});

  Serialization::CMemDataObject stream;
  ASSERT_TRUE(state.SerializeTo(stream));
  CModelState read;
  ASSERT_TRUE(read.DeSerializeFrom(stream));
  EXPECT_EQ(Names(read.GetParams()), Names(state.GetParams()));
  EXPECT_STREQ(read.GetStrings()[0].GetValue(), "some");
  EXPECT_EQ(read.GetCollectionCounts()[0].GetValue(), 3);
  // The property's type is registered nowhere: it reads as null, the rest of the state stands.
  ASSERT_EQ(Names(read.GetProperties()), std::vector<std::string>{"prop"});
  EXPECT_EQ(read.GetProperties()[0].GetObject(), nullptr);
  // Moves the property off the saved 9. The element read back holds no object, and restoring must
  // leave the 5 alone instead of writing null or the default.
  objects.property.SetValue(CNumberPropertyValue(5));
  read.RestoreToObjects(objects.dictionary);
  EXPECT_EQ(CNumberPropertyValue::NumberOf(objects.property.GetValue()), 5);
}

TEST(ModelState, ReadingSortsWhatTheStreamStoredInAnotherOrder) {
  std::vector<CModelState::ParamElement> params{{"beta", 1.0}, {"Zeta", 2.0}, {"alpha", 3.0}};
  // The serializer writes a count under "pCount" and the items under "p0", "p1" and so on. The "p"
  // has to match what CModelState looks for under "params".
  Serialization::TStdContainerSerializer<std::vector<CModelState::ParamElement>> list(&params, "p");
  Serialization::CMemDataObject stream;
  stream.WriteAttribute("version", 5);
  stream.WriteAttribute("params", static_cast<Serialization::ISerialize const&>(list));
  CModelState state;
  ASSERT_TRUE(state.DeSerializeFrom(stream));
  // Sorted by byte value, "Zeta" comes before "alpha" because 'Z' is 0x5A and 'a' is 0x61. The
  // list was written as beta, Zeta, alpha, so the order comes from the read.
  EXPECT_EQ(Names(state.GetParams()), (std::vector<std::string>{"Zeta", "alpha", "beta"}));
}

TEST(ModelState, FullStateResetsWhatItDoesNotNameAndIncrementalTouchesOnlyWhatItNames) {
  CObjects objects;
  Runtime::CDynamicObjectsDictionary empty;
  CModelState full;
  // A complete state taken from an empty dictionary names nothing, so restoring it resets the
  // parameters, the string and the property to their defaults.
  full.ExtractFromObjects(empty, nullptr, false);
  full.RestoreToObjects(objects.dictionary);
  EXPECT_EQ(objects.Param(0).GetValue(), 0.25);
  EXPECT_STREQ(objects.text.GetValue(), "none");
  EXPECT_EQ(CNumberPropertyValue::NumberOf(objects.property.GetValue()), -1);  // the empty default
  EXPECT_EQ(objects.collection.count, 3);
  // Counts are the exception to the reset: a collection the state does not name keeps its 3, and
  // SetCount is not called at all.
  EXPECT_EQ(objects.collection.setCalls, 0);

  // An incremental state naming only "beta".
  objects.Param(0).SetValue(0.5);
  Runtime::CDynamicObjectsDictionary one;
  // Borrows the entry that the full dictionary owns, under the same id, so the incremental state
  // can later be restored to the full set.
  one.AddObject("beta", *objects.dictionary.FindObject("beta"), Core::kNotOwned);
  CModelState incremental;
  // The order matters: 0.75 is set before the extraction so that it is saved, and 0.0 after it so
  // that the restore has something to change back.
  objects.Param(2).SetValue(0.75);
  incremental.ExtractFromObjects(one, nullptr, true);
  objects.Param(2).SetValue(0.0);
  incremental.RestoreToObjects(objects.dictionary);
  EXPECT_EQ(objects.Param(2).GetValue(), 0.75);
  // "alpha" is not named by the incremental state and keeps 0.5. A complete state would have put
  // it back to 0.25.
  EXPECT_EQ(objects.Param(0).GetValue(), 0.5);
  one.Clear();
}

TEST(ModelState, CollectionCountsAreSetOnlyWhenTheyDiffer) {
  CObjects objects;
  CModelState state;
  state.ExtractFromObjects(objects.dictionary, nullptr, false);
  state.RestoreToObjects(objects.dictionary);
  EXPECT_EQ(objects.collection.setCalls, 0);
  // Written straight to the field, so setCalls stays 0 and the one call counted below is the
  // restore's own.
  objects.collection.count = 1;
  state.RestoreToObjects(objects.dictionary);
  EXPECT_EQ(objects.collection.count, 3);
  EXPECT_EQ(objects.collection.setCalls, 1);
}

TEST(ModelState, OlderStreamLeavesTheKindsItDidNotKnowAlone) {
  CObjects objects;
  CModelState state;
  state.ExtractFromObjects(objects.dictionary, nullptr, false);
  ASSERT_EQ(state.GetProperties().size(), 1u);

  // A version-1 stream with one parameter (and lists it should not know of).
  Serialization::CMemDataObject stream;
  state.SerializeTo(stream);
  // Writing an attribute again replaces its value. The stream first gets the whole current state,
  // then the version drops to 1 and the parameter list is cut to "alpha".
  stream.WriteAttribute("version", 1);
  std::vector<CModelState::ParamElement> params{{"alpha", 1.0}};
  Serialization::TStdContainerSerializer<std::vector<CModelState::ParamElement>> list(&params, "p");
  stream.WriteAttribute("params", static_cast<Serialization::ISerialize const&>(list));
  // Reads into the state that was just extracted. Its property and count lists must come out
  // empty, so the read has to clear what the state held even for kinds it does not take from this
  // version.
  ASSERT_TRUE(state.DeSerializeFrom(stream));
  EXPECT_EQ(Names(state.GetParams()), std::vector<std::string>{"alpha"});
  EXPECT_EQ(Names(state.GetStrings()), std::vector<std::string>{"text"});
  EXPECT_TRUE(state.GetProperties().empty());
  EXPECT_TRUE(state.GetCollectionCounts().empty());

  // The stream still holds a count of 3 for the collection. That the value stays 1 after the
  // restore shows that the version decides what is read, not the presence of a list.
  objects.collection.count = 1;
  state.RestoreToObjects(objects.dictionary);
  // "alpha" gets the 1.0 from the replaced list. A version-1 state still counts as complete for
  // parameters, so those it does not name go to their default.
  EXPECT_EQ(objects.Param(0).GetValue(), 1.0);
  EXPECT_EQ(objects.Param(1).GetValue(), 0.25);                               // not named: default
  EXPECT_EQ(CNumberPropertyValue::NumberOf(objects.property.GetValue()), 9);  // neither applied nor reset
  EXPECT_EQ(objects.collection.count, 1);
}

TEST(ModelState, DamagedListsFailTheRead) {
  struct Case {
    char const* what;
    int count;
  };
  // Neither count fits the single stored item: INT_MAX promises 2147483647 items, and -1 is no
  // count at all. The reader must refuse both and must not size memory by the number.
  for (Case const& c : {Case{"huge count with one item", INT_MAX}, Case{"negative count", -1}}) {
    SCOPED_TRACE(c.what);
    CModelState::ParamElement item("alpha", 1.0);
    // Writes by hand the keys that a list serializer would produce, so that the count can disagree
    // with the items.
    Testing::CStreamWriter list([&](Serialization::IWriteDataStream& stream) {
      stream.WriteAttribute("pCount", c.count);
      stream.WriteAttribute("p0", static_cast<Serialization::ISerialize const&>(item));
    });
    Serialization::CMemDataObject stream;
    stream.WriteAttribute("version", 5);
    stream.WriteAttribute("params", static_cast<Serialization::ISerialize const&>(list));
    CModelState state;
    EXPECT_FALSE(state.DeSerializeFrom(stream));
    // At most the one real item may remain after the failed read. The bound is an upper limit, so
    // a reader that stops before any item passes too.
    EXPECT_LE(state.GetParams().size(), 1u);
    // The item that is there reads; nothing is reserved or appended for the missing ones.
    EXPECT_LE(state.GetParams().capacity(), 1u);
  }
}

TEST(ModelState, ParameterWithSavedMetadataGivesAMetadataElement) {
  CCaptureParam param;
  DataModel::Objects::CMTSharedMetadata metadata;
  // Creates a metadata item "locked" with the value true, which reads as 1.0 when it is seen as a
  // parameter.
  DataModel::Objects::Meta::AddLockAttr(metadata, true);
  param.GetWritableInfo().SetMetadata(&metadata);
  DataModel::Objects::CDynamicObjectsFactory factory;
  Runtime::CDynamicObjectsDictionary dictionary;
  dictionary.AddObject(
      "gain", *factory.BuildDynamicObject(static_cast<DataModel::ICaptureParam&>(param), Core::kNotOwned),
      Core::kOwned);
  CModelState state;
  state.ExtractFromObjects(dictionary, nullptr, false);
  EXPECT_EQ(Names(state.GetParams()), std::vector<std::string>{"gain"});
  // Metadata does not go into the parameter's own element. It gets a separate one named after the
  // parameter with ".meta" added, here "gain.meta".
  ASSERT_EQ(Names(state.GetMetadata()), std::vector<std::string>{"gain.meta"});
  // The value of a metadata element is itself a state with its own parameter list, so items are
  // saved the way top-level objects are.
  EXPECT_EQ(Names(state.GetMetadata()[0].GetValue().GetParams()), std::vector<std::string>{"locked"});

  // Restoring puts the item back.
  std::unique_ptr<DataModel::ICaptureParam> locked(
      static_cast<DataModel::ICaptureParam*>(param.GetInfo().GetMetadata()->BuildObjectWithType(
          "locked", Runtime::TTypeInfo<DataModel::ICaptureParam>::id, nullptr)));
  locked->SetValue(0.0);
  state.RestoreToObjects(dictionary);
  EXPECT_EQ(locked->GetValue(), 1.0);
}

TEST(ModelState, ReadingACopyLeavesTheSharedValuesOfTheOriginalAlone) {
  CObjects objects;
  CModelState original;
  original.ExtractFromObjects(objects.dictionary, nullptr, false);
  CModelState copy(original);
  // Copying a state copies the pointers to property values, not the values, so both states share
  // one object.
  EXPECT_EQ(copy.GetProperties()[0].GetObject(), original.GetProperties()[0].GetObject());

  Serialization::CIncrementalMemDataObject stream(nullptr, true, nullptr);
  objects.property.SetValue(CNumberPropertyValue(4));
  CModelState changed;
  changed.ExtractFromObjects(objects.dictionary, nullptr, false);
  changed.SerializeTo(stream);
  copy.DeSerializeFrom(stream);
  // If the read wrote into the shared value, the original would now show 4. It must still hold the
  // 9 it was extracted with.
  EXPECT_EQ(CNumberPropertyValue::NumberOf(*original.GetProperties()[0].GetObject()), 9);
}

}  // namespace
}  // namespace Omber::AppEngine
