/*
 * Checks reference counting, introspection and autorelease pools through messages, as callers use
 * them. Most tests build a CountingClass, whose instances raise gDeallocs when they are
 * deallocated, and compare that counter after each release. The counter is shared and reset by the
 * CountingClass constructor, so a test's numbers start from 0 and only one such class may be in
 * use at a time.
 */
#include <Platform/Foundation/NSAutoreleasePool.h>
#include <Platform/Foundation/NSObject.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

SEL S(const char* name) {
  return sel_registerName(name);
}

int gDeallocs = 0;

// A subclass whose -dealloc counts and then runs NSObject's.
void CountingDealloc(id self, SEL cmd) {
  ++gDeallocs;
  // Names the class where the search for dealloc starts. Going on to NSObject's version is what
  // frees the memory.
  objc_super super{self, objc_getClass("NSObject")};
  objc::SendSuper<void>(&super, cmd);
}

// Registers the class for the length of one test. Disposing of it at the end lets the next test
// register the same name again, and requires that its instances are gone by then.
class CountingClass {
 public:
  CountingClass() {
    cls_ = objc_allocateClassPair(objc_getClass("NSObject"), "PFTestCountingObject", 0);
    class_addMethod(cls_, S("dealloc"), reinterpret_cast<IMP>(CountingDealloc), "v@:");
    objc_registerClassPair(cls_);
    gDeallocs = 0;
  }
  ~CountingClass() { objc_disposeClassPair(cls_); }
  id New() const { return objc::Send<id>(cls_, S("new")); }
  Class get() const { return cls_; }

 private:
  Class cls_;
};

TEST(NSObject, ReferenceCountingDeallocatesOnTheLastRelease) {
  CountingClass cls;
  id obj = cls.New();
  ASSERT_NE(obj, nullptr);
  // The count goes 1, 2 after retain, 1 after the first release; only the second release
  // deallocates.
  EXPECT_EQ(objc::Send<NSUInteger>(obj, S("retainCount")), 1u);
  EXPECT_EQ(objc::Send<id>(obj, S("retain")), obj);
  EXPECT_EQ(objc::Send<NSUInteger>(obj, S("retainCount")), 2u);
  objc::Send<void>(obj, S("release"));
  EXPECT_EQ(gDeallocs, 0);
  objc::Send<void>(obj, S("release"));
  EXPECT_EQ(gDeallocs, 1);
}

TEST(NSObject, InstancesMadeByTheRunTimeStartWithOneReference) {
  CountingClass cls;
  // Goes past alloc and init, so the count of 1 can come only from the zero-filled memory.
  id obj = class_createInstance(cls.get(), 0);
  EXPECT_EQ(objc::Send<NSUInteger>(obj, S("retainCount")), 1u);
  objc::Send<void>(obj, S("release"));
  EXPECT_EQ(gDeallocs, 1);
}

TEST(NSObject, IntrospectionFollowsTheClassChain) {
  CountingClass cls;
  Class nsObject = objc_getClass("NSObject");
  id obj = cls.New();
  EXPECT_TRUE(objc::Send<BOOL>(obj, S("isKindOfClass:"), nsObject));
  EXPECT_TRUE(objc::Send<BOOL>(obj, S("isKindOfClass:"), cls.get()));
  // The object's class is the subclass, so membership, unlike kind, fails for NSObject.
  EXPECT_FALSE(objc::Send<BOOL>(obj, S("isMemberOfClass:"), nsObject));
  EXPECT_EQ(objc::Send<Class>(obj, S("class")), cls.get());
  EXPECT_EQ(objc::Send<Class>(obj, S("superclass")), nsObject);
  EXPECT_TRUE(objc::Send<BOOL>(obj, S("respondsToSelector:"), S("retain")));
  EXPECT_FALSE(objc::Send<BOOL>(obj, S("respondsToSelector:"), S("noSuchThing")));
  // Sent to the class object, this reaches the metaclass's method and returns the receiver, not
  // the metaclass.
  EXPECT_EQ(objc::Send<Class>(cls.get(), S("class")), cls.get());
  EXPECT_TRUE(objc::Send<BOOL>(cls.get(), S("isSubclassOfClass:"), nsObject));
  EXPECT_TRUE(objc::Send<BOOL>(cls.get(), S("instancesRespondToSelector:"), S("hash")));
  // Class objects answer NSObject's instance methods but are not counted.
  EXPECT_EQ(objc::Send<id>(cls.get(), S("retain")), reinterpret_cast<id>(cls.get()));
  objc::Send<void>(cls.get(), S("release"));
  objc::Send<void>(obj, S("release"));
}

TEST(NSObject, ConformanceIncludesSuperclasses) {
  Protocol* protocol = objc_allocateProtocol("PFTestNSObjectProtocol");
  objc_registerProtocol(protocol);
  Class base = objc_allocateClassPair(objc_getClass("NSObject"), "PFTestConformingBase", 0);
  class_addProtocol(base, protocol);
  objc_registerClassPair(base);
  Class sub = objc_allocateClassPair(base, "PFTestConformingSub", 0);
  objc_registerClassPair(sub);
  // Only the base class adopts the protocol; the object is of the subclass, so a YES has to come
  // from the walk upwards.
  id obj = objc::Send<id>(sub, S("new"));
  EXPECT_TRUE(objc::Send<BOOL>(obj, S("conformsToProtocol:"), protocol));
  EXPECT_FALSE(class_conformsToProtocol(sub, protocol)) << "the run time's test is for the class itself";
  objc::Send<void>(obj, S("release"));
  // The instance goes first, then the subclass, then the base, so nothing is left that refers to a
  // disposed class.
  objc_disposeClassPair(sub);
  objc_disposeClassPair(base);
}

id NewPool() {
  return objc::Send<id>(objc::Send<id>(objc_getClass("NSAutoreleasePool"), S("alloc")), S("init"));
}

TEST(NSAutoreleasePool, ReleasesWhatWasAutoreleasedInItsScope) {
  CountingClass cls;
  id kept = cls.New();
  id pool = NewPool();
  objc::Send<id>(cls.New(), S("autorelease"));
  // The extra reference belongs to the pool: kept stands at 2 here and should be back at 1 once
  // the outer pool is released.
  objc::Send<id>(objc::Send<id>(kept, S("retain")), S("autorelease"));
  id inner = NewPool();
  objc::Send<id>(cls.New(), S("autorelease"));
  objc::Send<void>(inner, S("drain"));
  // Draining the inner pool frees only the object autoreleased after it was made; the two entries
  // of the outer pool stay.
  EXPECT_EQ(gDeallocs, 1);
  NewPool();  // never released by hand: the outer pool releases it
  objc::Send<id>(cls.New(), S("autorelease"));
  objc::Send<void>(pool, S("release"));
  // One from the inner pool, plus the first object and the one autoreleased in the abandoned pool,
  // makes 3. kept survives on its own reference and brings the count to 4 when released.
  EXPECT_EQ(gDeallocs, 3);
  EXPECT_EQ(objc::Send<NSUInteger>(kept, S("retainCount")), 1u);
  objc::Send<void>(kept, S("release"));
  EXPECT_EQ(gDeallocs, 4);
}

TEST(NSAutoreleasePool, EachThreadHasItsOwnPools) {
  CountingClass cls;
  id pool = NewPool();
  // The main thread's pool is open all the while, yet must not receive the object autoreleased
  // here.
  std::thread([&] {
    id own = NewPool();
    objc::Send<id>(cls.New(), S("autorelease"));
    objc::Send<void>(own, S("release"));
  }).join();
  // Already 1 before the main thread's pool is released, and still 1 afterwards, so the object was
  // in the worker's pool alone. The join makes reading the plain counter from this thread sound.
  EXPECT_EQ(gDeallocs, 1);
  objc::Send<void>(pool, S("release"));
  EXPECT_EQ(gDeallocs, 1);
}

}  // namespace
