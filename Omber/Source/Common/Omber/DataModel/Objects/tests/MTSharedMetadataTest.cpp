/*
 * Checks the shared metadata as a factory that maps names to items. A caller asks for a name and
 * an interface type and gets a proxy it owns, or null when the name is missing or the item lacks
 * that interface. Items are added by kind or through the Meta helpers, and proxies of one item
 * share its value, so a write through one is read through another. The tests also follow cloning,
 * name listing with custom factories, refused names, attributes that build runtime objects, and
 * use from two threads. The helpers Item, Answers, Kinds and Names take care of the raw pointers
 * that the factory returns.
 */
#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

using Runtime::TTypeInfo;
using IdIterator = Containers::IConstValueIterator<const char*>;

// Takes ownership of the iterator and frees it on return. A null iterator gives a marker entry, so
// that a test expecting an empty list fails instead of passing by accident.
std::vector<std::string> Names(IdIterator* iterator) {
  std::unique_ptr<IdIterator> owned(iterator);
  if (owned == nullptr) return {"(null iterator)"};
  std::vector<std::string> names;
  for (owned->First(); !owned->IsNull(); owned->Next()) names.push_back(owned->Item());
  return names;
}

// A proxy of an item seen through I, owned by the test (null when the item lacks I).
template <class I>
std::unique_ptr<I> Item(const Runtime::IClonableNamedObjectsFactory& metadata, const char* name) {
  // The factory returns a void pointer, so the cast is right only because the type id and the cast
  // both use I. Asking with one interface's id and casting to another would give a pointer to the
  // wrong base.
  return std::unique_ptr<I>(static_cast<I*>(metadata.BuildObjectWithType(name, TTypeInfo<I>::id, nullptr)));
}

// Tells whether an item can be seen through I. Unlike Item, it hands the object back to the
// factory with the type id it was built with, so each call also tests the destroy path; a refused
// destroy fails the running test.
template <class I>
bool Answers(const Runtime::IClonableNamedObjectsFactory& metadata, const char* name) {
  void* object = metadata.BuildObjectWithType(name, TTypeInfo<I>::id, nullptr);
  if (object == nullptr) return false;
  EXPECT_TRUE(metadata.DestroyObjectWithType(object, TTypeInfo<I>::id));
  return true;
}

// The kinds an item answers, writable ones in capitals ("PARAM", "param", ...).
std::set<std::string> Kinds(const Runtime::IClonableNamedObjectsFactory& metadata, const char* name) {
  // A writable item gives two entries and a constant one gives one: "PARAM" yields PARAM and
  // param, "param" yields only param. A name that answers nothing yields an empty set.
  std::set<std::string> kinds;
  if (Answers<ICaptureParam>(metadata, name)) kinds.insert("PARAM");
  if (Answers<IConstCaptureParam>(metadata, name)) kinds.insert("param");
  if (Answers<ICaptureString>(metadata, name)) kinds.insert("STRING");
  if (Answers<IConstCaptureString>(metadata, name)) kinds.insert("string");
  if (Answers<ICaptureCurve>(metadata, name)) kinds.insert("CURVE");
  if (Answers<IConstCaptureCurve>(metadata, name)) kinds.insert("curve");
  if (Answers<ICaptureSurface>(metadata, name)) kinds.insert("SURFACE");
  if (Answers<IConstCaptureSurface>(metadata, name)) kinds.insert("surface");
  if (Answers<ICaptureCustomProperty>(metadata, name)) kinds.insert("PROPERTY");
  if (Answers<IConstCaptureCustomProperty>(metadata, name)) kinds.insert("property");
  return kinds;
}

TEST(MTSharedMetadata, AConstantLockIsReadableOnlyAndNotReadBack) {
  CMTSharedMetadata metadata;
  Meta::AddConstLockAttr(metadata);
  auto locked = Item<IConstCaptureParam>(metadata, "locked");
  // Stops the test here on null, since the lines below dereference the proxy.
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->GetValue(), 1.0);
  EXPECT_STREQ(locked->GetInfo().GetName(), "Locked");
  EXPECT_STREQ(locked->GetInfo().GetComment(), "Item is Locked when loading presets");
  EXPECT_EQ(locked->GetInfo().GetType(), kParamTypeBoolean);
  EXPECT_EQ(Item<ICaptureParam>(metadata, "locked"), nullptr);
  // A constant item can be written out but not read in: of the three serialization interfaces only
  // IValueSerialize answers. Loading a preset therefore has no way to change the lock.
  EXPECT_EQ(Item<Serialization::IValueSerializable>(metadata, "locked"), nullptr);
  EXPECT_EQ(Item<Serialization::IValueDeSerialize>(metadata, "locked"), nullptr);
  EXPECT_NE(Item<Serialization::IValueSerialize>(metadata, "locked"), nullptr);
}

TEST(MTSharedMetadata, AWritableLockTravelsWithTheObject) {
  CMTSharedMetadata metadata;
  Meta::AddLockAttr(metadata, false);
  auto locked = Item<ICaptureParam>(metadata, "locked");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->GetValue(), 0.0);
  EXPECT_NE(Item<IConstCaptureParam>(metadata, "locked"), nullptr);
  EXPECT_NE(Item<Serialization::IValueSerializable>(metadata, "locked"), nullptr);
  locked->SetValue(1.0);
  // This is a new proxy, not the one written through, so the 1.0 shows that both reach the same
  // item.
  EXPECT_EQ(Item<IConstCaptureParam>(metadata, "locked")->GetValue(), 1.0);
}

TEST(MTSharedMetadata, WellKnownItemsHaveTheirFixedInfos) {
  CMTSharedMetadata metadata;
  Meta::AddConstMaxSlopeAttr(metadata, 12.5);
  Meta::AddConstPersistentAttr(metadata, false);
  Meta::AddConstPersistenceContextAttr(metadata, "-Preset");
  Meta::AddLockContextAttr(metadata, "Preset;Undo");
  Meta::AddConstReadOnlyAttr(metadata);
  Meta::AddConstIsReferenceAttr(metadata);
  Meta::AddConstLoadFileTypesAttr(metadata, "wav;aif");

  auto slope = Item<IConstCaptureParam>(metadata, "max_slope");
  ASSERT_NE(slope, nullptr);
  EXPECT_EQ(slope->GetInfo().GetType(), kParamTypeReal);
  // The one number passed in serves as maximum, default and value alike.
  EXPECT_EQ(slope->GetInfo().GetMax(), 12.5);
  EXPECT_EQ(slope->GetInfo().GetDefault(), 12.5);
  EXPECT_EQ(slope->GetValue(), 12.5);
  EXPECT_STREQ(slope->GetInfo().GetName(), "Max Parameter Slope");

  // Flags are boolean params: false reads as 0.0, and the two flags added without an argument read
  // as 1.0.
  EXPECT_EQ(Item<IConstCaptureParam>(metadata, "persistent")->GetValue(), 0.0);
  EXPECT_EQ(Item<IConstCaptureParam>(metadata, "read_only")->GetValue(), 1.0);
  EXPECT_EQ(Item<IConstCaptureParam>(metadata, "is_reference")->GetValue(), 1.0);
  EXPECT_STREQ(Item<IConstCaptureString>(metadata, "persistence_context")->GetValue(), "-Preset");
  EXPECT_STREQ(Item<IConstCaptureString>(metadata, "load_file_types")->GetValue(), "wav;aif");
  auto lockContext = Item<ICaptureString>(metadata, "lock_context");
  ASSERT_NE(lockContext, nullptr);
  EXPECT_STREQ(lockContext->GetValue(), "Preset;Undo");
  EXPECT_STREQ(lockContext->GetInfo().GetName(), "Lock Context");
  // Of the two context strings only the lock context is writable; the persistence context answers
  // as constant only.
  EXPECT_EQ(Item<ICaptureString>(metadata, "persistence_context"), nullptr);
}

// Metadata with one item of each of the ten kinds, with values other than their defaults.
struct AllKinds {
  // Takes the address of inits, which is declared before metadata and so is constructed earlier
  // and destroyed later. Keep that member order.
  AllKinds() : metadata(&inits) {
    CParamInfo paramInfo(kParamTypeReal, 0.0, 1.0, 0.5, "Param");
    metadata.AddParameter("PARAM", paramInfo)->SetValue(0.25);
    // Constant describes what clients of the metadata can ask for; the pointer returned by the add
    // call still allows a first value to be set.
    metadata.AddConstParameter("param", paramInfo)->SetValue(0.75);
    CStringInfo stringInfo("String", "", "default");
    metadata.AddString("STRING", stringInfo)->SetValue("written");
    // Left unwritten on purpose, so that the clone test can see the info's default come through as
    // the value.
    metadata.AddConstString("string", stringInfo);
    CCurveInfo curveInfo;
    curveInfo.SetName("Curve");
    metadata.AddCurve("CURVE", curveInfo)->SetValue(Math::CConstantFunction(0.125));
    metadata.AddConstCurve("curve", curveInfo);
    CSurfaceInfo surfaceInfo;
    surfaceInfo.SetName("Surface");
    metadata.AddSurface("SURFACE", surfaceInfo)->SetValue(Math::CConstantBinaryFunction(0.375));
    metadata.AddConstSurface("surface", surfaceInfo);
    CCustomPropertyInfo propertyInfo;
    propertyInfo.SetName("Property");
    // Kept so that the test can ask the item itself which init factory it was given.
    property = metadata.AddCustomProperty("PROPERTY", propertyInfo);
    metadata.AddConstCustomProperty("property", propertyInfo);
  }
  struct NoInits : ICustomPropertyInitFactory {
    // The custom properties are never written here, so a factory that builds nothing is enough;
    // the test looks only at its address.
    ICustomPropertyInit* BuildPropertyInit() const override { return nullptr; }
  } inits;
  CMTSharedMetadata metadata;
  CMTCaptureCustomProperty* property = nullptr;
};

TEST(MTSharedMetadata, AClonesItemsAreCopiesOfTheSourcesItems) {
  AllKinds source;
  EXPECT_EQ(source.property->GetInitFactory(), &source.inits);
  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(source.metadata.Clone());
  // The clone copies the items but not the init factory, so a clone has none of its own.
  EXPECT_EQ(dynamic_cast<CMTSharedMetadata&>(*clone).GetInitFactory(), nullptr);

  std::vector<std::string> names = Names(clone->BuildIdsConstIterator());
  // Compared as sets, because the order of the items is not part of what is checked.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"PARAM", "param", "STRING", "string", "CURVE", "curve", "SURFACE",
                                   "surface", "PROPERTY", "property"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Each item's name tells its kind and constness; a writable item also answers as constant.
    std::set<std::string> expected = {name};
    // For "PARAM" the lower-case name adds a second expected kind; for "param" it is the same
    // string and the set keeps one entry.
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    expected.insert(lower);
    EXPECT_EQ(Kinds(*clone, name.c_str()), expected);
  }

  // 0.25 is the written value and 0.5 the default, so this tells copying the current value from
  // starting again at the default.
  EXPECT_EQ(Item<IConstCaptureParam>(*clone, "PARAM")->GetValue(), 0.25);
  EXPECT_EQ(Item<IConstCaptureParam>(*clone, "param")->GetValue(), 0.75);
  EXPECT_STREQ(Item<IConstCaptureParam>(*clone, "param")->GetInfo().GetName(), "Param");
  EXPECT_EQ(Item<IConstCaptureParam>(*clone, "param")->GetInfo().GetDefault(), 0.5);
  EXPECT_STREQ(Item<IConstCaptureString>(*clone, "STRING")->GetValue(), "written");
  EXPECT_STREQ(Item<IConstCaptureString>(*clone, "string")->GetValue(), "default");
  EXPECT_EQ(Item<IConstCaptureCurve>(*clone, "CURVE")->GetValue().f(0.0), 0.125);
  EXPECT_EQ(Item<IConstCaptureSurface>(*clone, "SURFACE")->GetValue().f(0.0, 0.0), 0.375);
  EXPECT_STREQ(Item<IConstCaptureCustomProperty>(*clone, "property")->GetInfo().GetName(), "Property");

  // The clone is independent of its source, both ways.
  Item<ICaptureParam>(*clone, "PARAM")->SetValue(1.0);
  Item<ICaptureString>(source.metadata, "STRING")->SetValue("changed");
  // The 1.0 went to the clone only, and "changed" went to the source only, so each side keeps the
  // value it had at cloning.
  EXPECT_EQ(Item<IConstCaptureParam>(source.metadata, "PARAM")->GetValue(), 0.25);
  EXPECT_STREQ(Item<IConstCaptureString>(*clone, "STRING")->GetValue(), "written");
}

// A custom factory that lists fixed names and builds nothing.
class CListingFactory : public Runtime::IClonableNamedObjectsFactory {
 public:
  // Only the pointers are kept, so the names must outlive the factory and its clones; the tests
  // pass string literals.
  explicit CListingFactory(std::vector<const char*> names) : names_(std::move(names)) {}
  void* BuildObjectWithType(const char*, const char*, System::IThreadInvoker*) const override {
    return nullptr;
  }
  bool DestroyObjectWithType(void*, const char*) const override { return false; }
  IdIterator* BuildIdsConstIterator() const override {
    return new Containers::TConstValueIteratorCArrayAdapter<const char*>(names_.data(),
                                                                         static_cast<int>(names_.size()));
  }
  // The tests pass temporaries to AddCustomFactory that are gone when the names are listed, so the
  // metadata has to keep a copy of its own.
  IClonableNamedObjectsFactory* Clone() const override { return new CListingFactory(names_); }

 private:
  std::vector<const char*> names_;
};

TEST(MTSharedMetadata, NamesListItemsThenCustomFactoryNames) {
  CMTSharedMetadata empty;
  // The result is an empty list and not the "(null iterator)" marker, so even empty metadata
  // returns an iterator.
  EXPECT_EQ(Names(empty.BuildIdsConstIterator()), std::vector<std::string>{});

  CMTSharedMetadata onlyCustom;
  onlyCustom.AddCustomFactory(CListingFactory({"extra"}));
  EXPECT_EQ(Names(onlyCustom.BuildIdsConstIterator()), std::vector<std::string>{"extra"});

  CMTSharedMetadata both;
  Meta::AddConstLockAttr(both);
  Meta::AddConstReadOnlyAttr(both);
  both.AddCustomFactory(CListingFactory({"extra"}));
  std::vector<std::string> names = Names(both.BuildIdsConstIterator());
  ASSERT_EQ(names.size(), 3u);
  // The first two names are the items, in either order; the custom factory's name has to come
  // last.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2),
            (std::set<std::string>{"locked", "read_only"}));
  EXPECT_EQ(names.back(), "extra");

  // Clear drops the custom factory along with the items, and the metadata can be filled again
  // afterwards.
  both.Clear();
  EXPECT_EQ(Names(both.BuildIdsConstIterator()), std::vector<std::string>{});
  EXPECT_EQ(Item<IConstCaptureParam>(both, "locked"), nullptr);
  both.AddCustomFactory(CListingFactory({"again"}));
  EXPECT_EQ(Names(both.BuildIdsConstIterator()), std::vector<std::string>{"again"});
}

TEST(MTSharedMetadata, ATakenNameAddsNothing) {
  CMTSharedMetadata metadata;
  CParamInfo info(kParamTypeReal, 0.0, 10.0, 3.0);
  ASSERT_NE(metadata.AddParameter("item", info), nullptr);
  // A name is taken for all kinds at once: neither a constant param nor a string can be added
  // beside the param. The null result is the caller's only sign, so check it before use.
  EXPECT_EQ(metadata.AddConstParameter("item", info), nullptr);
  EXPECT_EQ(metadata.AddString("item", CStringInfo()), nullptr);
  EXPECT_EQ(metadata.AddParameter(nullptr, info), nullptr);
  EXPECT_EQ(metadata.AddParameter("", info), nullptr);
  Meta::AddConstLockAttr(metadata);
  Meta::AddLockAttr(metadata, false);  // the constant lock stays
  EXPECT_EQ(Item<ICaptureParam>(metadata, "locked"), nullptr);
  auto item = Item<ICaptureParam>(metadata, "item");
  ASSERT_NE(item, nullptr);
  // The refused adds left the first item as it was, still at its default of 3.
  EXPECT_EQ(item->GetValue(), 3.0);
  EXPECT_EQ(Names(metadata.BuildIdsConstIterator()).size(), 2u);
}

}  // namespace
}  // namespace Omber::DataModel::Objects

namespace Omber::DataModel::Objects::Testing {

// A loader for the attribute test below, which checks only that objects are built, so loading
// returns null.
class CMetadataLoader : public IDynamicPropertyValueLoader {
 public:
  IDynamicPropertyValue* LoadFromFile(const char*) const override { return nullptr; }
};

}  // namespace Omber::DataModel::Objects::Testing

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::Testing::CMetadataLoader);
OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Objects::Testing::CMetadataLoader, "CMetadataLoader",
                       "{7C1B5E90-2D4F-4A63-9B8E-0F1A2B3C4D5E}");
// Registers the class under the interface the test asks for. The attribute is given just the
// class's type id, so the class has to be found from that id. These macros stand at global scope,
// which is why the namespaces are closed and reopened around them.
OMBER_REGISTER_FACTORY(Omber::DataModel::Objects::Testing::CMetadataLoader,
                       Omber::DataModel::Objects::IDynamicPropertyValueLoader);

namespace Omber::DataModel::Objects {
namespace {

TEST(MTSharedMetadata, ARuntimeObjectAttributeBuildsANewObjectPerRequestAndIsNotListed) {
  CMTSharedMetadata metadata;
  Meta::AddConstLockAttr(metadata);
  Meta::AddRuntimeObjectAttribute<IDynamicPropertyValueLoader>(metadata, "wav_file_loader",
                                                               TTypeInfo<Testing::CMetadataLoader>::id);
  auto one = Item<IDynamicPropertyValueLoader>(metadata, "wav_file_loader");
  auto two = Item<IDynamicPropertyValueLoader>(metadata, "wav_file_loader");
  ASSERT_NE(one, nullptr);
  // Both loaders are alive here, so different addresses prove that they are two objects.
  EXPECT_NE(one, two);
  // Name and interface must both match: another name gives null, and so does the right name with
  // the saver interface.
  EXPECT_EQ(Item<IDynamicPropertyValueLoader>(metadata, "aif_file_loader"), nullptr);
  EXPECT_EQ(Item<IDynamicPropertyValueSaver>(metadata, "wav_file_loader"), nullptr);
  EXPECT_EQ(Names(metadata.BuildIdsConstIterator()), std::vector<std::string>{"locked"});
  // A clone keeps the attribute.
  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(metadata.Clone());
  EXPECT_NE(Item<IDynamicPropertyValueLoader>(*clone, "wav_file_loader"), nullptr);
}

}  // namespace
}  // namespace Omber::DataModel::Objects

namespace Omber::DataModel::Objects {
namespace {

TEST(MTSharedMetadata, ItemsAreReadAndWrittenFromSeveralThreadsThroughTheirProxies) {
  CMTSharedMetadata metadata;
  Meta::AddLockAttr(metadata, false);
  Meta::AddLockContextAttr(metadata, "Preset");
  // The threads work on a clone, so the original can show at the end that none of their writes
  // reached it.
  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> shared(metadata.Clone());
  constexpr int kRounds = 2000;
  std::thread writer([&] {
    // The writer keeps its two proxies for the whole run, while the reader builds new ones each
    // round, so proxies are also created and destroyed during writes.
    auto locked = Item<ICaptureParam>(*shared, "locked");
    auto context = Item<ICaptureString>(*shared, "lock_context");
    for (int i = 0; i < kRounds; ++i) {
      locked->SetValue(i % 2 == 0 ? 1.0 : 0.0);
      context->SetValue(i % 2 == 0 ? "Preset;Undo" : "Preset");
    }
    // The last round has i = 1999, which is odd and writes 0.0. This extra write makes the final
    // value 1.0, different from the original's 0.0.
    locked->SetValue(1.0);
  });
  std::thread reader([&] {
    for (int i = 0; i < kRounds / 10; ++i) {
      auto locked = Item<IConstCaptureParam>(*shared, "locked");
      auto context = Item<IConstCaptureString>(*shared, "lock_context");
      // Read once into a local: two reads could fall on either side of a write, and the check
      // would then compare different values.
      const double value = locked->GetValue();
      EXPECT_TRUE(value == 0.0 || value == 1.0);
      const std::string text = context->GetValue();
      EXPECT_TRUE(text == "Preset" || text == "Preset;Undo") << text;
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(Item<IConstCaptureParam>(*shared, "locked")->GetValue(), 1.0);
  EXPECT_EQ(Item<IConstCaptureParam>(metadata, "locked")->GetValue(), 0.0);
}

}  // namespace
}  // namespace Omber::DataModel::Objects
