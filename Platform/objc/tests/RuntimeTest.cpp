/*
 * Checks the class run time from the outside, through its C functions and the typed Send
 * templates. A typical test allocates a class, adds methods or instance variables, registers it
 * and then messages or inspects an instance. Plain functions with easily told results serve as
 * method bodies, so a returned number shows which implementation ran. The registry is shared by
 * the whole process, so tests use names of their own and give class names back by disposing of the
 * classes. Instances have to be disposed of before the guard that owns their class leaves scope.
 */
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two doubles, matching the encoding {Pair=dd} used below. It checks that a struct passes through
// a message by value, both as an argument and as a result.
struct Pair {
  double a;
  double b;
};

// A root class made for one test and disposed of at its end.
class ScopedClass {
 public:
  // Only allocates: a test calls objc_registerClassPair itself once methods and instance variables
  // are in place. A refused allocation leaves null here, which the destructor may still hand to
  // objc_disposeClassPair.
  ScopedClass(const char* name, Class super = nullptr) : cls_(objc_allocateClassPair(super, name, 0)) {}
  // Locals are destroyed in reverse order, so a subclass declared after its base is disposed of
  // first.
  ~ScopedClass() { objc_disposeClassPair(cls_); }
  operator Class() const { return cls_; }
  Class get() const { return cls_; }
  // A class is an object whose isa is its metaclass, so asking for the class of the class gives
  // the place where class methods are added.
  Class meta() const { return object_getClass(reinterpret_cast<id>(cls_)); }

 private:
  Class cls_;
};

// Erases the signature so that functions of different types fit class_addMethod. The types given
// to objc::Send must therefore match the function's real ones.
template <typename F>
IMP Imp(F f) {
  return reinterpret_cast<IMP>(f);
}

// Twice and Thrice share a signature but differ in result: for 5 they give 10 and 15, which tells
// an original from its override.
int Twice(id, SEL, int v) {
  return 2 * v;
}
int Thrice(id, SEL, int v) {
  return 3 * v;
}
// Takes a float after a struct, so the message has to pass the argument as a float and not widen
// it to double.
double Sum(id, SEL, Pair p, float f) {
  return p.a + p.b + f;
}
Pair Swap(id, SEL, Pair p) {
  return {p.b, p.a};
}
const char* ClassTag(id, SEL) {
  return "class method";
}

TEST(ObjcRuntime, ClassIsVisibleByNameOnlyWhileRegistered) {
  Class cls = objc_allocateClassPair(nullptr, "PFTestLifecycle", 0);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(objc_getClass("PFTestLifecycle"), nullptr);
  objc_registerClassPair(cls);
  EXPECT_EQ(objc_getClass("PFTestLifecycle"), cls);
  EXPECT_STREQ(class_getName(cls), "PFTestLifecycle");
  EXPECT_EQ(objc_getMetaClass("PFTestLifecycle"), object_getClass(reinterpret_cast<id>(cls)));
  EXPECT_TRUE(class_isMetaClass(objc_getMetaClass("PFTestLifecycle")));
  EXPECT_EQ(objc_allocateClassPair(nullptr, "PFTestLifecycle", 0), nullptr) << "a registered name is taken";
  objc_disposeClassPair(cls);
  EXPECT_EQ(objc_getClass("PFTestLifecycle"), nullptr);
  // This one is never registered, so the disposal below also covers a class that is only
  // allocated.
  Class again = objc_allocateClassPair(nullptr, "PFTestLifecycle", 0);
  EXPECT_NE(again, nullptr) << "a disposed class frees its name";
  objc_disposeClassPair(again);
}

TEST(ObjcRuntime, NullAndUnknownNamesGiveNothing) {
  EXPECT_EQ(objc_getClass(nullptr), nullptr);
  EXPECT_EQ(objc_getClass("PFTestNoSuchClass"), nullptr);
  EXPECT_EQ(objc_allocateClassPair(nullptr, nullptr, 0), nullptr);
  EXPECT_STREQ(class_getName(nullptr), "nil");
  EXPECT_EQ(objc_getProtocol("PFTestNoSuchProtocol"), nullptr);
  EXPECT_EQ(object_setClass(nullptr, nullptr), nullptr);
  // These two calls return nothing to compare; the test passes if they accept null and come back.
  objc_registerClassPair(nullptr);
  objc_disposeClassPair(nullptr);
}

TEST(ObjcRuntime, SecondRegistrationUnderOneNameKeepsTheFirst) {
  Class first = objc_allocateClassPair(nullptr, "PFTestTwice", 0);
  Class second = objc_allocateClassPair(nullptr, "PFTestTwice", 0);
  ASSERT_NE(second, nullptr) << "allocated classes do not hold a name yet";
  objc_registerClassPair(first);
  objc_registerClassPair(second);
  EXPECT_EQ(objc_getClass("PFTestTwice"), first);
  // Removal from the registry has to go by the class and not by its name alone, or this would drop
  // the first class's entry.
  objc_disposeClassPair(second);
  EXPECT_EQ(objc_getClass("PFTestTwice"), first) << "disposing the loser leaves the winner";
  objc_disposeClassPair(first);
}

TEST(ObjcRuntime, SubclassNeedsARegisteredSuperclass) {
  ScopedClass base("PFTestUnregisteredBase");
  // The base is allocated but not registered, and that is enough for the subclass to be refused.
  EXPECT_EQ(objc_allocateClassPair(base, "PFTestEarlySub", 0), nullptr);
  EXPECT_EQ(objc_allocateClassPair(base.meta(), "PFTestMetaSub", 0), nullptr);
}

TEST(ObjcRuntime, MessagesRunTheMethodFoundFromTheReceiversClassUp) {
  ScopedClass base("PFTestBase");
  SEL twice = sel_registerName("twice:");
  ASSERT_TRUE(class_addMethod(base, twice, Imp(Twice), "i@:i"));
  // The refused call must leave Twice in place; the result 10 for the base instance below confirms
  // it.
  EXPECT_FALSE(class_addMethod(base, twice, Imp(Thrice), "i@:i")) << "the class already has the method";
  class_addMethod(base, sel_registerName("sum:plus:"), Imp(Sum), "d@:{Pair=dd}f");
  class_addMethod(base, sel_registerName("swap:"), Imp(Swap), "{Pair=dd}@:{Pair=dd}");
  class_addMethod(base.meta(), sel_registerName("tag"), Imp(ClassTag), "*@:");
  objc_registerClassPair(base);
  // Allocated only after the base is registered, since an unregistered superclass is refused.
  ScopedClass sub("PFTestSub", base);
  ASSERT_TRUE(class_addMethod(sub, twice, Imp(Thrice), "i@:i")) << "overriding an inherited method";
  objc_registerClassPair(sub);

  id b = class_createInstance(base, 0);
  id s = class_createInstance(sub, 0);
  EXPECT_EQ(objc::Send<int>(b, twice, 5), 10);
  EXPECT_EQ(objc::Send<int>(s, twice, 5), 15);
  // super_class is the class where the search starts, not the receiver's own class. Starting at
  // base skips the override in sub, so the same receiver gives 10 here and 15 above.
  objc_super super{s, base};
  EXPECT_EQ(objc::SendSuper<int>(&super, twice, 5), 10);
  // The argument types are spelled out because a braced list cannot be deduced as Pair. The extra
  // parentheses keep the macro from splitting at the template's commas.
  EXPECT_EQ((objc::Send<double, Pair, float>(s, sel_registerName("sum:plus:"), {1.0, 2.0}, 0.5f)), 3.5);
  Pair swapped = objc::Send<Pair>(s, sel_registerName("swap:"), Pair{1.0, 2.0});
  EXPECT_EQ(swapped.a, 2.0);
  EXPECT_EQ(swapped.b, 1.0);
  // The receiver is the class itself, so the search runs through metaclasses: sub's has no tag,
  // and base's supplies it.
  EXPECT_STREQ(objc::Send<const char*>(sub.get(), sel_registerName("tag")), "class method");
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(sub, twice)), "i@:i");
  EXPECT_NE(class_getClassMethod(sub, sel_registerName("tag")), nullptr);
  // The question is about instances of sub, and a method on the metaclass is not visible to them.
  EXPECT_FALSE(class_respondsToSelector(sub, sel_registerName("tag")));
  object_dispose(b);
  object_dispose(s);
}

TEST(ObjcRuntime, ReplacingAMethodReturnsTheOldImplementation) {
  ScopedClass cls("PFTestReplace");
  SEL sel = sel_registerName("twice:");
  EXPECT_EQ(class_replaceMethod(cls, sel, Imp(Twice), "i@:i"), nullptr) << "adds when absent";
  EXPECT_EQ(class_replaceMethod(cls, sel, Imp(Thrice), "i@:i"), Imp(Twice));
  // Works on the Method handle instead of class and selector; the lookup below shows that the
  // class sees the change.
  EXPECT_EQ(method_setImplementation(class_getInstanceMethod(cls, sel), Imp(Twice)), Imp(Thrice));
  EXPECT_EQ(class_getMethodImplementation(cls, sel), Imp(Twice));
}

// No class implements this selector: with a nil receiver no method is searched for, and the result
// is the zero value of the requested type, structs included.
TEST(ObjcRuntime, MessageToNilReturnsZero) {
  SEL sel = sel_registerName("anything");
  EXPECT_EQ(objc::Send<int>(static_cast<id>(nullptr), sel), 0);
  EXPECT_EQ(objc::Send<id>(static_cast<id>(nullptr), sel), nullptr);
  Pair p = objc::Send<Pair>(static_cast<id>(nullptr), sel);
  EXPECT_EQ(p.a, 0.0);
  objc::Send<void>(static_cast<id>(nullptr), sel);
}

TEST(ObjcRuntimeDeathTest, UnrecognizedSelectorEndsTheProcessNamingIt) {
  // This style runs the test program anew for each death check instead of continuing in a bare
  // fork, which matters in a program whose other tests start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedClass cls("PFTestMute");
  objc_registerClassPair(cls);
  id obj = class_createInstance(cls, 0);
  EXPECT_DEATH(objc::Send<void>(obj, sel_registerName("speak")),
               "-\\[PFTestMute speak\\]: unrecognized selector sent to instance");
  // The same selector sent to the class is reported with a plus sign in place of the minus.
  EXPECT_DEATH(objc::Send<void>(cls.get(), sel_registerName("speak")), "\\+\\[PFTestMute speak\\]");
  object_dispose(obj);
}

TEST(ObjcRuntime, InstanceVariablesAreLaidOutAfterTheSuperclasssAndAligned) {
  ScopedClass base("PFTestIvarBase");
  ASSERT_TRUE(class_addIvar(base, "flag", 1, 0, "c"));
  // Alignment is given as a log2, so 3 means 8 bytes. With 8-byte pointers flag sits at offset 8,
  // right after isa, and ptr can start no earlier than 16.
  ASSERT_TRUE(class_addIvar(base, "ptr", sizeof(void*), 3, "^v"));
  EXPECT_FALSE(class_addIvar(base, "flag", 4, 2, "i")) << "duplicate name";
  EXPECT_FALSE(class_addIvar(base.meta(), "x", 4, 2, "i")) << "no ivars on a metaclass";
  objc_registerClassPair(base);
  EXPECT_FALSE(class_addIvar(base, "late", 4, 2, "i")) << "layout is fixed once registered";

  ScopedClass sub("PFTestIvarSub", base);
  EXPECT_FALSE(class_addIvar(sub, "ptr", 8, 3, "^v")) << "name taken in the superclass";
  ASSERT_TRUE(class_addIvar(sub, "value", sizeof(double), 3, "d"));
  objc_registerClassPair(sub);

  Ivar flag = class_getInstanceVariable(sub, "flag");
  Ivar ptr = class_getInstanceVariable(sub, "ptr");
  Ivar value = class_getInstanceVariable(sub, "value");
  EXPECT_EQ(ivar_getOffset(flag), static_cast<ptrdiff_t>(sizeof(Class)));
  EXPECT_EQ(ivar_getOffset(ptr) % 8, 0);
  EXPECT_GT(ivar_getOffset(ptr), ivar_getOffset(flag));
  EXPECT_GE(ivar_getOffset(value), ivar_getOffset(ptr) + 8);
  // The size ends right after the last variable. No tail padding is expected, because value is a
  // double that already ends on an 8-byte boundary.
  EXPECT_EQ(class_getInstanceSize(sub), static_cast<size_t>(ivar_getOffset(value)) + sizeof(double));
  EXPECT_STREQ(ivar_getTypeEncoding(value), "d");

  id obj = class_createInstance(sub, 32);
  int local = 0;
  EXPECT_EQ(object_setInstanceVariable(obj, "ptr", &local), ptr);
  void* read = nullptr;
  EXPECT_EQ(object_getInstanceVariable(obj, "ptr", &read), ptr);
  EXPECT_EQ(read, &local);
  // read still holds the address of local here, so the null check after it proves that a failed
  // lookup clears the output.
  EXPECT_EQ(object_getInstanceVariable(obj, "missing", &read), nullptr);
  EXPECT_EQ(read, nullptr);
  object_setIvar(obj, ptr, obj);
  EXPECT_EQ(object_getIvar(obj, ptr), obj);
  auto* extra = static_cast<char*>(object_getIndexedIvars(obj));
  EXPECT_GE(extra, reinterpret_cast<char*>(obj) + class_getInstanceSize(sub));
  extra[31] = 1;  // the extra bytes belong to the instance (checked under ASan)
  object_dispose(obj);
}

TEST(ObjcRuntime, SetClassReturnsThePreviousClassAndRedirectsMessages) {
  ScopedClass a("PFTestSetClassA");
  ScopedClass b("PFTestSetClassB");
  SEL sel = sel_registerName("twice:");
  class_addMethod(a, sel, Imp(Twice), "i@:i");
  class_addMethod(b, sel, Imp(Thrice), "i@:i");
  objc_registerClassPair(a);
  objc_registerClassPair(b);
  id obj = class_createInstance(a, 0);
  // Neither class adds instance variables, so the memory made for the first also fits the second.
  EXPECT_EQ(object_setClass(obj, b), a.get());
  EXPECT_EQ(object_getClass(obj), b.get());
  EXPECT_STREQ(object_getClassName(obj), "PFTestSetClassB");
  EXPECT_EQ(objc::Send<int>(obj, sel, 2), 6);
  object_dispose(obj);
}

TEST(ObjcRuntime, SelectorsAreInterned) {
  std::string name = "some:selector:";
  SEL a = sel_registerName(name.c_str());
  // Changing the buffer after registration shows that the selector keeps its own copy of the name.
  // The changed text later gives a different selector, so case counts.
  name[0] = 'S';
  SEL b = sel_registerName("some:selector:");
  EXPECT_EQ(a, b);
  EXPECT_TRUE(sel_isEqual(a, sel_getUid("some:selector:")));
  EXPECT_STREQ(sel_getName(a), "some:selector:");
  EXPECT_NE(a, sel_registerName("Some:selector:"));
}

TEST(ObjcRuntime, ProtocolsCreatedAtRunTime) {
  // Nothing here removes the protocols again, so their names stay taken for the rest of the
  // process.
  Protocol* base = objc_allocateProtocol("PFTestBaseProtocol");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(objc_getProtocol("PFTestBaseProtocol"), nullptr) << "not before registration";
  protocol_addMethodDescription(base, sel_registerName("draw"), "v@:", YES, YES);
  objc_registerProtocol(base);
  EXPECT_EQ(objc_getProtocol("PFTestBaseProtocol"), base);
  EXPECT_EQ(objc_allocateProtocol("PFTestBaseProtocol"), nullptr);

  Protocol* derived = objc_allocateProtocol("PFTestDerivedProtocol");
  protocol_addProtocol(derived, base);
  objc_registerProtocol(derived);
  EXPECT_TRUE(protocol_conformsToProtocol(derived, base));
  EXPECT_FALSE(protocol_conformsToProtocol(base, derived));
  EXPECT_STREQ(protocol_getName(derived), "PFTestDerivedProtocol");
  EXPECT_STREQ(protocol_getMethodDescription(base, sel_registerName("draw"), YES, YES).types, "v@:");
  // The required and instance flags are part of the lookup: draw was declared as required, so
  // asking for an optional one finds nothing.
  EXPECT_EQ(protocol_getMethodDescription(base, sel_registerName("draw"), NO, YES).name, nullptr);

  ScopedClass cls("PFTestAdopter");
  EXPECT_TRUE(class_addProtocol(cls, derived));
  EXPECT_FALSE(class_addProtocol(cls, derived)) << "already adopted";
  EXPECT_FALSE(class_addProtocol(cls, base)) << "already adopted through the derived protocol";
  EXPECT_TRUE(class_conformsToProtocol(cls, base));
  EXPECT_FALSE(class_addProtocol(cls, nullptr));
}

// Counts releases so that pools can be observed without Foundation.
std::atomic<int> gReleases{0};
// Only counts and frees nothing, so one object can be autoreleased many times and still be
// disposed of once by the test. The counter is atomic because a second thread pops a pool too.
void CountRelease(id, SEL) {
  ++gReleases;
}

// The count runs 2 from the inner pool, 3 after the other thread's own pool, and 5 once the outer
// pop releases its one object and the one in the pool left open.
TEST(ObjcRuntime, AutoreleasePoolsReleaseInnermostFirstAndPerThread) {
  ScopedClass cls("PFTestCounted");
  class_addMethod(cls, sel_registerName("release"), Imp(CountRelease), "v@:");
  objc_registerClassPair(cls);
  id obj = class_createInstance(cls, 0);
  gReleases = 0;

  void* outer = objc_autoreleasePoolPush();
  objc_autorelease(obj);
  void* inner = objc_autoreleasePoolPush();
  objc_autorelease(obj);
  objc_autorelease(obj);
  objc_autoreleasePoolPop(inner);
  EXPECT_EQ(gReleases, 2);
  objc_autoreleasePoolPush();  // left open: popping the outer pool releases it too
  objc_autorelease(obj);
  std::thread([&] {
    objc_autoreleasePoolPop(outer);  // not this thread's pool: ignored
    void* mine = objc_autoreleasePoolPush();
    objc_autorelease(obj);
    objc_autoreleasePoolPop(mine);
  }).join();
  EXPECT_EQ(gReleases, 3);
  objc_autoreleasePoolPop(outer);
  EXPECT_EQ(gReleases, 5);
  objc_autoreleasePoolPop(outer);  // already popped: ignored
  EXPECT_EQ(gReleases, 5);
  object_dispose(obj);
}

TEST(ObjcRuntime, ConcurrentLookupsAndClassBuilding) {
  ScopedClass shared("PFTestShared");
  SEL sel = sel_registerName("twice:");
  class_addMethod(shared, sel, Imp(Twice), "i@:i");
  objc_registerClassPair(shared);
  id obj = class_createInstance(shared, 0);

  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. It goes
    // into the class name, which keeps all 800 names distinct.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Messages to the shared object run while other threads add and remove classes. Failures
        // go into an atomic flag that is checked once, after the joins.
        if (objc::Send<int>(obj, sel, i) != 2 * i) failed = true;
        std::string name = "PFTestConcurrent" + std::to_string(t) + "_" + std::to_string(i);
        Class cls = objc_allocateClassPair(shared, name.c_str(), 0);
        class_addMethod(cls, sel_registerName(("m" + std::to_string(i)).c_str()), Imp(Thrice), "i@:i");
        objc_registerClassPair(cls);
        if (objc_getClass(name.c_str()) != cls) failed = true;
        // Each thread disposes only of the subclass it built itself; the shared superclass and its
        // instance outlive all the threads.
        objc_disposeClassPair(cls);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed);
  object_dispose(obj);
}

}  // namespace
