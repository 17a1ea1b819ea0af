/*
 * Checks how CObjectInfo stores its name, comment and metadata, and when it raises its
 * info-changed event. The fake metadata counts its live instances in one static counter and
 * carries a tag, so a test can tell a clone from an adopted pointer and sees a leak or a double
 * delete as a wrong count. The fixture expects that counter to be back at zero after each test,
 * and counts notifications only for an info that was passed to Listen.
 */
#include <Omber/DataModel/ObjectInfo.h>

#include <Omber/Core/Command.h>

#include <gtest/gtest.h>

#include <string>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::DataModel::CObjectInfo;
using Omber::DataModel::IConstObjectInfo;
using Omber::Runtime::IClonableNamedObjectsFactory;

namespace {

// Metadata that counts its live instances and carries a tag, so that clones
// can be told apart from the original.
class CFakeMetadata : public IClonableNamedObjectsFactory {
 public:
  explicit CFakeMetadata(std::string tag) : tag(std::move(tag)) { ++alive; }
  // Cloning goes through this constructor and the destructor decrements for every instance, so a
  // copy has to increment as well or the count would fall below the real number.
  CFakeMetadata(const CFakeMetadata& other) : IClonableNamedObjectsFactory(), tag(other.tag) { ++alive; }
  ~CFakeMetadata() override { --alive; }
  void* BuildObjectWithType(const char*, const char*, Omber::System::IThreadInvoker*) const override {
    return nullptr;
  }
  bool DestroyObjectWithType(void*, const char*) const override { return false; }
  Omber::Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override {
    return nullptr;
  }
  IClonableNamedObjectsFactory* Clone() const override { return new CFakeMetadata(*this); }

  std::string tag;
  static int alive;
};
int CFakeMetadata::alive = 0;

// Needs an info whose metadata is not null; metadata of another type makes the reference cast
// throw std::bad_cast.
const std::string& TagOf(const IConstObjectInfo& info) {
  return dynamic_cast<const CFakeMetadata&>(*info.GetMetadata()).tag;
}

struct CCounter {
  void Count() { ++count; }
  int count = 0;
};

class ObjectInfo : public ::testing::Test {
 protected:
  void Listen(CObjectInfo& info) { info.GetInfoChangedEvent().AddListener(command_); }
  // Runs after the test body has returned, so infos and metadata local to the body are already
  // destroyed when the count is read.
  void TearDown() override { EXPECT_EQ(CFakeMetadata::alive, 0); }

  CCounter counter_;
  // Holds a pointer to counter_. Both are fixture members and so outlive an info declared in a
  // test body that still has the command as a listener.
  Omber::Core::TCommand<CCounter> command_{&counter_, &CCounter::Count};
};

}  // namespace

TEST_F(ObjectInfo, AbsentTextsReadAsEmpty) {
  CObjectInfo info;
  EXPECT_STREQ(info.GetName(), "");
  EXPECT_STREQ(info.GetComment(), "");
  EXPECT_EQ(info.GetMetadata(), nullptr);
  info.SetName("Gain");
  info.SetName(nullptr);
  EXPECT_STREQ(info.GetName(), "");
}

TEST_F(ObjectInfo, SettersNotifyOnceEvenWithoutChange) {
  CObjectInfo info("Gain", "Level");
  Listen(info);
  // The argument is the pointer the getter has just returned, so the setter has to cope with text
  // that may be its own storage.
  info.SetName(info.GetName());
  EXPECT_STREQ(info.GetName(), "Gain");
  info.SetComment("Level");
  info.SetMetadata(nullptr);
  // One notification each for the name, the comment and the metadata, although all three were set
  // to what they already held.
  EXPECT_EQ(counter_.count, 3);
}

TEST_F(ObjectInfo, KeepsItsOwnCloneOfTheMetadata) {
  {
    auto* metadata = new CFakeMetadata("original");
    CObjectInfo info("Gain", nullptr, metadata);
    EXPECT_NE(info.GetMetadata(), metadata);
    metadata->tag = "changed";
    delete metadata;
    EXPECT_EQ(TagOf(info), "original");

    CObjectInfo copy(info);
    EXPECT_NE(copy.GetMetadata(), info.GetMetadata());
    EXPECT_EQ(TagOf(copy), "original");
    // The two live instances are the clones held by info and copy; the instance given to the
    // constructor was deleted above.
    EXPECT_EQ(CFakeMetadata::alive, 2);
    info.SetMetadata(info.GetMetadata());  // clones before releasing its own
    EXPECT_EQ(TagOf(info), "original");
  }
  EXPECT_EQ(CFakeMetadata::alive, 0);
}

TEST_F(ObjectInfo, SetMetadataPtrAdoptsWithTheGivenOwnership) {
  CFakeMetadata shared("shared");
  {
    CObjectInfo info;
    info.SetMetadataPtr(&shared, kNotOwned);
    EXPECT_EQ(info.GetMetadata(), &shared);
  }
  EXPECT_EQ(CFakeMetadata::alive, 1);  // not owned: left alive

  auto* owned = new CFakeMetadata("owned");
  CObjectInfo info;
  info.SetMetadataPtr(owned, kOwned);
  info.SetMetadataPtr(owned, kOwned);  // the same pointer is not deleted
  EXPECT_EQ(TagOf(info), "owned");
  info.SetMetadataPtr(&shared, kNotOwned);  // replacing deletes the owned one
  EXPECT_EQ(CFakeMetadata::alive, 1);
  info.SetMetadataPtr(nullptr, kNotOwned);
}

TEST_F(ObjectInfo, CopiesKeepAbsentTextsButInterfaceCopiesReadThroughGetters) {
  CObjectInfo source(nullptr, "Comment");
  CObjectInfo copy(source);
  EXPECT_STREQ(copy.GetName(), "");
  // The cast selects construction from the interface. The source's name is null but reads as "",
  // and the two infos still compare equal.
  CObjectInfo fromInterface(static_cast<const IConstObjectInfo&>(source));
  EXPECT_STREQ(fromInterface.GetComment(), "Comment");
  EXPECT_TRUE(fromInterface == source);
}

TEST_F(ObjectInfo, EqualityComparesNameAndCommentOnly) {
  CFakeMetadata a("a"), b("b");
  CObjectInfo first("Gain", "Level", &a);
  CObjectInfo second("Gain", "Level", &b);
  EXPECT_TRUE(first == second);
  second.SetComment("Other");
  EXPECT_FALSE(first == second);
  // An info without a name or comment equals itself and equals one whose
  // texts are empty.
  CObjectInfo blank;
  EXPECT_TRUE(blank == blank);
  EXPECT_TRUE(blank == CObjectInfo("", ""));
  EXPECT_FALSE(blank == first);
}

TEST_F(ObjectInfo, AssignmentCopiesEverythingAndNotifiesTheTargetOnce) {
  CFakeMetadata metadata("m");
  CObjectInfo source("Gain", "Level", &metadata);
  CObjectInfo target("Other");
  Listen(target);
  target = source;
  // Name, comment and metadata are all replaced under a single notification, where three separate
  // setters would raise three.
  EXPECT_EQ(counter_.count, 1);
  EXPECT_STREQ(target.GetName(), "Gain");
  EXPECT_STREQ(target.GetComment(), "Level");
  EXPECT_EQ(TagOf(target), "m");

  target.SetMetadata(nullptr);
  target.SetObjectInfoWithoutMetadata(source);
  EXPECT_EQ(target.GetMetadata(), nullptr);
  target = target;  // self-assignment keeps the texts
  EXPECT_STREQ(target.GetName(), "Gain");
  // One each from the assignment, SetMetadata, SetObjectInfoWithoutMetadata and the
  // self-assignment, which therefore notifies too.
  EXPECT_EQ(counter_.count, 4);
}
