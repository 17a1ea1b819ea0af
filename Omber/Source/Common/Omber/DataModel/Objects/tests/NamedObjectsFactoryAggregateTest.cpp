/*
 * Checks two ways of building objects by name and interface id. An aggregate asks its factories in
 * the order they were added until one answers; destroying works the same way, while listing names
 * and cloning run through all of them. Tagged test factories write requests to a shared log, so
 * the tests can see who was asked. A runtime object factory instead builds one registered type
 * under one name. Objects travel as void pointers, so each caller casts to exactly the interface
 * it asked for.
 */
#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Omber/DataModel/Objects/NamedObjectsFactoryAggregate.h>
#include <Omber/DataModel/Objects/RuntimeObjectFactory.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::DataModel::Objects::Testing {

// A value loader registered in the factory registry, as a file-type plug-in registers its own.
class CRegisteredLoader : public IDynamicPropertyValueLoader {
 public:
  IDynamicPropertyValue* LoadFromFile(const char*) const override { return new CEmptyDynamicPropertyValue(); }
};

}  // namespace Omber::DataModel::Objects::Testing

// The global type info and registration let a factory that knows just the type id create this
// loader behind its interface.
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::Testing::CRegisteredLoader);
OMBER_DEFINE_TYPE_INFO(Omber::DataModel::Objects::Testing::CRegisteredLoader, "CRegisteredLoader",
                       "{2F6A9C3E-5B1D-4E7F-8A0B-1C2D3E4F5A6B}");
OMBER_REGISTER_FACTORY(Omber::DataModel::Objects::Testing::CRegisteredLoader,
                       Omber::DataModel::Objects::IDynamicPropertyValueLoader);

namespace Omber::DataModel::Objects {
namespace {

using IdIterator = Containers::IConstValueIterator<const char*>;

// Takes ownership of the iterator. A null one yields a marker entry, so it can be told apart from
// a valid iterator without names.
std::vector<std::string> Names(IdIterator* iterator) {
  std::unique_ptr<IdIterator> owned(iterator);
  std::vector<std::string> names;
  if (owned == nullptr) return {"(null iterator)"};
  for (owned->First(); !owned->IsNull(); owned->Next()) names.push_back(owned->Item());
  return names;
}

// A factory that builds a tagged object for its own names, logs every request and counts clones.
class CTaggedFactory : public Runtime::IClonableNamedObjectsFactory {
 public:
  CTaggedFactory(std::string tag, std::vector<const char*> names,
                 std::shared_ptr<std::vector<std::string>> log)
      : tag_(std::move(tag)), names_(std::move(names)), log_(std::move(log)) {}

  void* BuildObjectWithType(const char* name, const char*, System::IThreadInvoker*) const override {
    // Logged before the name is compared, so a refused request shows up too. The name must not be
    // null here, because it is appended to a string.
    log_->push_back(tag_ + " build " + name);
    for (const char* own : names_)
      if (CoreUtilities::CharUtils::Equals(own, name)) return new std::string(tag_);
    return nullptr;
  }
  bool DestroyObjectWithType(void* object, const char*) const override {
    log_->push_back(tag_ + " destroy");
    // The object is read as a std::string, so it must come from a factory of this class. A foreign
    // tag is refused without deleting, which leaves the object for the next factory.
    if (*static_cast<std::string*>(object) != tag_) return false;
    delete static_cast<std::string*>(object);
    return true;
  }
  IdIterator* BuildIdsConstIterator() const override {
    // Null stands for a factory that lists nothing, a case the aggregate has to step over.
    if (names_.empty()) return nullptr;
    return new Containers::TConstValueIteratorCArrayAdapter<const char*>(names_.data(),
                                                                         static_cast<int>(names_.size()));
  }
  IClonableNamedObjectsFactory* Clone() const override {
    log_->push_back(tag_ + " cloned");
    // The copy shares the log, so requests to a clone are recorded beside those to its original.
    return new CTaggedFactory(tag_, names_, log_);
  }

 private:
  std::string tag_;
  // Borrowed pointers: the tests pass string literals, which outlive the factories.
  std::vector<const char*> names_;
  std::shared_ptr<std::vector<std::string>> log_;
};

struct NamedObjectsFactoryAggregate : ::testing::Test {
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  CNamedObjectsFactoryAggregate aggregate;
  void Add(std::string tag, std::vector<const char*> names) {
    aggregate.Add(new CTaggedFactory(std::move(tag), std::move(names), log));
  }
};

TEST_F(NamedObjectsFactoryAggregate, TheFirstFactoryThatBuildsAnswers) {
  Add("first", {"shared"});
  aggregate.Add(nullptr);
  Add("second", {"shared", "own"});
  std::unique_ptr<std::string> shared(
      static_cast<std::string*>(aggregate.BuildObjectWithType("shared", "{I}", nullptr)));
  std::unique_ptr<std::string> own(
      static_cast<std::string*>(aggregate.BuildObjectWithType("own", "{I}", nullptr)));
  EXPECT_EQ(*shared, "first");
  EXPECT_EQ(*own, "second");
  EXPECT_EQ(*log, (std::vector<std::string>{"first build shared", "first build own", "second build own"}));

  log->clear();
  // release() gives the string up because the second factory deletes it; the first sees a tag
  // other than its own and answers false.
  EXPECT_TRUE(aggregate.DestroyObjectWithType(own.release(), "{I}"));
  EXPECT_EQ(*log, (std::vector<std::string>{"first destroy", "second destroy"}));
}

TEST_F(NamedObjectsFactoryAggregate, NullRequestsReachNoFactory) {
  Add("first", {"shared"});
  EXPECT_EQ(aggregate.BuildObjectWithType(nullptr, "{I}", nullptr), nullptr);
  EXPECT_EQ(aggregate.BuildObjectWithType("shared", nullptr, nullptr), nullptr);
  // This text equals the factory's tag, so a request that got through would be accepted and would
  // delete a local object. The refusal has to come from the aggregate.
  std::string object = "first";
  EXPECT_FALSE(aggregate.DestroyObjectWithType(&object, nullptr));
  EXPECT_TRUE(log->empty());
}

TEST_F(NamedObjectsFactoryAggregate, NamesRunThroughEveryFactoryThatListsSome) {
  EXPECT_EQ(Names(aggregate.BuildIdsConstIterator()), std::vector<std::string>{});
  Add("silent", {});
  Add("first", {"a", "b"});
  Add("empty-named", {});
  Add("second", {"c"});
  EXPECT_EQ(Names(aggregate.BuildIdsConstIterator()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(NamedObjectsFactoryAggregate, AClonesFactoriesAreItsOwn) {
  Add("first", {"a"});
  aggregate.Add(nullptr);
  Add("second", {"b"});
  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(aggregate.Clone());
  EXPECT_EQ(*log, (std::vector<std::string>{"first cloned", "second cloned"}));
  EXPECT_EQ(Names(clone->BuildIdsConstIterator()), (std::vector<std::string>{"a", "b"}));
  // The clone holds two factories although three were added to the original: the null one does not
  // appear in it.
  EXPECT_EQ(dynamic_cast<CNamedObjectsFactoryAggregate*>(clone.get())->GetCount(), 2);
}

TEST(RuntimeObjectFactory, BuildsANewObjectForItsNameAndInterfaceOnly) {
  const char* loaderId = Runtime::TTypeInfo<IDynamicPropertyValueLoader>::id;
  TRuntimeObjectFactory<IDynamicPropertyValueLoader> factory(
      "wav_file_loader", Runtime::TTypeInfo<Testing::CRegisteredLoader>::id);
  std::unique_ptr<IDynamicPropertyValueLoader> one(static_cast<IDynamicPropertyValueLoader*>(
      factory.BuildObjectWithType("wav_file_loader", loaderId, nullptr)));
  // A second request for the same name has to give a separate object, as each caller deletes its
  // own.
  std::unique_ptr<IDynamicPropertyValueLoader> two(static_cast<IDynamicPropertyValueLoader*>(
      factory.BuildObjectWithType("wav_file_loader", loaderId, nullptr)));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  std::unique_ptr<IDynamicPropertyValue> loaded(one->LoadFromFile("x.wav"));
  EXPECT_NE(loaded, nullptr);

  // A request must match both the name and the interface id; the saver's id fails even with the
  // right name.
  EXPECT_EQ(factory.BuildObjectWithType("aif_file_loader", loaderId, nullptr), nullptr);
  EXPECT_EQ(factory.BuildObjectWithType("wav_file_loader", Runtime::TTypeInfo<IDynamicPropertyValueSaver>::id,
                                        nullptr),
            nullptr);
  EXPECT_EQ(factory.BuildObjectWithType(nullptr, loaderId, nullptr), nullptr);
  EXPECT_EQ(factory.BuildIdsConstIterator(), nullptr);

  TRuntimeObjectFactory<IDynamicPropertyValueLoader> unknown("wav_file_loader",
                                                             "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(unknown.BuildObjectWithType("wav_file_loader", loaderId, nullptr), nullptr);

  std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
  std::unique_ptr<IDynamicPropertyValueLoader> three(static_cast<IDynamicPropertyValueLoader*>(
      clone->BuildObjectWithType("wav_file_loader", loaderId, nullptr)));
  EXPECT_NE(three, nullptr);

  EXPECT_TRUE(factory.DestroyObjectWithType(nullptr, loaderId));
  // A refused object is left alone, so get() suffices here; release() follows with the matching
  // id, when the factory really deletes it.
  EXPECT_FALSE(factory.DestroyObjectWithType(two.get(), Runtime::TTypeInfo<IDynamicPropertyValueSaver>::id));
  EXPECT_TRUE(factory.DestroyObjectWithType(two.release(), loaderId));
}

}  // namespace
}  // namespace Omber::DataModel::Objects
