/*
 * Exercises Objective-C classes built at run time: a name made unique by the module's load
 * address, a class allocated under it, registered, given methods and protocols, instantiated and
 * finally unregistered by name. The run time's class table is shared by the whole process, so the
 * tests dispose of the classes they register and leave the names free. CObjCClassManager keeps a
 * second registry for the module, and some tests make the two disagree to show which one answers.
 * The last test counts deallocations to show when autorelease pools drain.
 */
#include <Omber/System/tests/support/TempFolder.h>
#include "ProbeModule.h"

#include <Omber/Core/CharString.h>
#include <Omber/System/CodeModule.h>
#include <Omber/System/OSXAutoReleasePool.h>
#include <Omber/System/ObjCClassManager.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/Foundation/NSObject.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <dlfcn.h>

namespace Omber::System {
namespace {

using Testing::CProbeModule;
using Testing::CTempFolder;

// Takes ownership of a new[] array and frees it on return, after the text has been copied into the
// result. Null becomes a visible marker, because building a std::string from a null pointer is
// undefined.
std::string Take(char* text) {
  std::unique_ptr<char[]> owned(text);
  return text ? text : "<null>";
}

// Formats the address as the unique names do, an underscore and then %p: a base of 0x7f00 gives
// "_0x7f00" with glibc.
std::string Suffix(const void* base) {
  char text[64];
  std::snprintf(text, sizeof(text), "_%p", base);
  return text;
}

TEST(ObjCRuntime, UniqueNamesCarryTheModulesLoadAddress) {
  std::string expected =
      "ObjCDraggingSourceClass" + Suffix(CCodeModule::GetCurrentModule().GetSystemModule());
  EXPECT_EQ(Take(ObjCRuntime::BuildUniqueClassName("ObjCDraggingSourceClass")), expected);
  // Asking twice must give the same text: the name depends on the base name and the load address,
  // not on a counter.
  EXPECT_EQ(Take(ObjCRuntime::BuildUniqueClassName("ObjCDraggingSourceClass")), expected);
  EXPECT_EQ(ObjCRuntime::BuildUniqueClassName(nullptr), nullptr);
}

TEST(ObjCRuntime, TwoCopiesOfAModuleRegisterUnderTwoNamesAndDisposeOnUnload) {
  CTempFolder temp;
  // Two files at two paths are mapped at two addresses, so the same source code yields two
  // different class names in one process.
  CProbeModule first(temp / "a/Probe.so");
  CProbeModule second(temp / "b/Probe.so");
  ASSERT_TRUE(first.IsLoaded() && second.IsLoaded());
  std::string a = first.RegisterClass();
  std::string b = second.RegisterClass();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  Dl_info info{};
  // The address of an entry point inside the first copy leads to that copy's load address, which
  // the expected suffix is built from.
  ASSERT_NE(dladdr(first.Entry<void*>("ProbeModule_RegisterClass"), &info), 0);
  EXPECT_EQ(a, "ProbeModuleClass" + Suffix(info.dli_fbase));
  EXPECT_EQ(first.RegisterClass(), a) << "built once per module";

  objc_class* classA = objc_getClass(a.c_str());
  ASSERT_NE(classA, nullptr);
  ASSERT_NE(objc_getClass(b.c_str()), nullptr);
  EXPECT_TRUE(class_respondsToSelector(classA, sel_registerName("describe")));
  EXPECT_EQ(class_getSuperclass(classA), objc_getClass("NSObject"));

  first.Unload();
  EXPECT_EQ(objc_getClass(a.c_str()), nullptr) << "unloading disposes of the module's classes";
  EXPECT_NE(objc_getClass(b.c_str()), nullptr) << "the other copy keeps its own";
  second.Unload();
  EXPECT_EQ(objc_getClass(b.c_str()), nullptr);
}

// Builds a registered class of this module, disposed of at the end of the test.
class CModuleClass {
 public:
  // With no superName the class derives from NSObject, which the cast to NSObject in
  // InstancesAndCasts relies on. If allocation fails, cls_ stays null and registration is skipped.
  CModuleClass(const char* base, const char* superName = nullptr) {
    name_.Attach(ObjCRuntime::BuildUniqueClassName(base));
    cls_ = ObjCRuntime::AllocateClass(name_, superName);
    if (cls_) ObjCRuntime::RegisterClass(cls_);
  }
  // Disposal goes by name through the manager. Instances must be gone by then, since a class may
  // not be disposed of while objects of it exist.
  ~CModuleClass() { CObjCClassManager::GetInstance().UnRegisterClass(name_); }
  objc_class* get() const { return cls_; }
  const char* name() const { return name_; }

 private:
  Core::CCharString name_;
  objc_class* cls_ = nullptr;
};

TEST(ObjCRuntime, ClassesAreFoundByName) {
  CModuleClass view("TestView");
  ASSERT_NE(view.get(), nullptr);
  EXPECT_EQ(ObjCRuntime::GetClassFromName(view.name()), view.get());
  EXPECT_TRUE(ObjCRuntime::ClassExists(view.name()));
  EXPECT_STREQ(ObjCRuntime::GetClassName(view.get()), view.name());
  EXPECT_EQ(ObjCRuntime::GetClassFromName("TestNoSuchClass"), nullptr);
  EXPECT_FALSE(ObjCRuntime::ClassExists(nullptr));
  EXPECT_EQ(ObjCRuntime::AllocateClass(view.name(), nullptr), nullptr) << "the name is taken";
  EXPECT_EQ(ObjCRuntime::AllocateClass(nullptr, nullptr), nullptr);
  EXPECT_EQ(ObjCRuntime::AllocateClass("TestOrphan", "TestNoSuchSuperclass"), nullptr)
      << "an unknown superclass gives no class";
}

TEST(ObjCRuntime, SecondRegistrationUnderOneNameKeepsTheFirst) {
  // Only a registered name counts as taken, so both allocations succeed as long as neither class
  // has been registered. ClassesAreFoundByName shows the refusal once one has.
  objc_class* first = ObjCRuntime::AllocateClass("TestTwiceClass", nullptr);
  objc_class* second = ObjCRuntime::AllocateClass("TestTwiceClass", nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(ObjCRuntime::RegisterClass(first));
  // Registering the second class reports success although the name keeps leading to the first, so
  // a true result does not mean that this very class is the one found by name.
  EXPECT_TRUE(ObjCRuntime::RegisterClass(second));
  EXPECT_EQ(ObjCRuntime::GetClassFromName("TestTwiceClass"), first);
  EXPECT_EQ(CObjCClassManager::GetInstance().GetRegisteredClass("TestTwiceClass"), first);
  // The second class never came under the name, so it has to be freed by its pointer;
  // unregistering by name reaches only the first.
  ObjCRuntime::DeAllocateClass(second);
  CObjCClassManager::GetInstance().UnRegisterClass("TestTwiceClass");
  EXPECT_EQ(objc_getClass("TestTwiceClass"), nullptr);
  EXPECT_FALSE(ObjCRuntime::RegisterClass(nullptr));
  CObjCClassManager::GetInstance().UnRegisterClass("TestTwiceClass");  // unknown now: nothing
  CObjCClassManager::GetInstance().UnRegisterClass(nullptr);
}

TEST(ObjCRuntime, TheModulesRegistryAnswersWhenTheRunTimeDoesNot) {
  // Another module registered a class under the name first, then went away.
  objc_class* mine = ObjCRuntime::AllocateClass("TestShadowed", nullptr);
  ASSERT_NE(mine, nullptr);
  // The order matters: mine has to be allocated before foreign is registered, or the name would be
  // taken and the allocation would give null.
  objc_class* foreign = objc_allocateClassPair(objc_getClass("NSObject"), "TestShadowed", 0);
  objc_registerClassPair(foreign);
  EXPECT_TRUE(ObjCRuntime::RegisterClass(mine));
  EXPECT_EQ(ObjCRuntime::GetClassFromName("TestShadowed"), foreign);
  objc_disposeClassPair(foreign);
  EXPECT_EQ(objc_getClass("TestShadowed"), nullptr);
  // The lookup asks the run time first and gave foreign while that existed. With foreign disposed
  // of, it falls back to the module's registry and gives mine.
  EXPECT_EQ(ObjCRuntime::GetClassFromName("TestShadowed"), mine);
  EXPECT_EQ(ObjCRuntime::CreateInstance("TestShadowed"), nullptr) << "only the run time's classes";
  CObjCClassManager::GetInstance().UnRegisterClass("TestShadowed");
}

TEST(ObjCRuntime, InstancesAndCasts) {
  // Locals are destroyed in reverse order, so TestSub is disposed of before its superclass
  // TestBase, as the run time requires.
  CModuleClass base("TestBase");
  CModuleClass sub("TestSub", base.name());
  CModuleClass other("TestOther");
  objc_object* object = ObjCRuntime::CreateInstance(sub.name());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object_getClass(object), sub.get());
  EXPECT_EQ(ObjCRuntime::CastObjectTo(object, base.get()), object);
  EXPECT_EQ(ObjCRuntime::CastObjectTo(object, sub.get()), object);
  EXPECT_EQ(ObjCRuntime::CastObjectTo(object, objc_getClass("NSObject")), object);
  EXPECT_EQ(ObjCRuntime::CastObjectTo(object, other.get()), nullptr);
  EXPECT_EQ(ObjCRuntime::CastObjectTo(nullptr, base.get()), nullptr);
  EXPECT_EQ(ObjCRuntime::CreateInstance(nullptr), nullptr);
  EXPECT_EQ(ObjCRuntime::CreateInstance("TestNoSuchClass"), nullptr);

  // SetClass returns the class the object had before, here TestSub, and from then on the object is
  // a TestBase.
  EXPECT_EQ(ObjCRuntime::SetClass(object, base.get(), false), sub.get());
  EXPECT_EQ(object_getClass(object), base.get());
  EXPECT_EQ(ObjCRuntime::SetClass(nullptr, base.get(), true), nullptr);
  // Releases the only reference while the classes still exist; they are disposed of when the
  // test's locals go.
  objc::Send<void>(object, sel_registerName("release"));
}

TEST(ObjCRuntime, CastOfARootClassObjectWalksItsClasses) {
  // A class without a superclass has none of NSObject's methods, so the cast cannot send
  // isKindOfClass: and must follow the superclass chain itself. For the same reason the object is
  // freed with object_dispose, not with a release message.
  objc_class* root = objc_allocateClassPair(nullptr, "TestLoneRoot", 0);
  objc_registerClassPair(root);
  objc_object* object = class_createInstance(root, 0);
  EXPECT_EQ(ObjCRuntime::CastObjectTo(object, root), object);
  EXPECT_EQ(ObjCRuntime::CastObjectTo(object, objc_getClass("NSObject")), nullptr);
  object_dispose(object);
  objc_disposeClassPair(root);
}

enum EContext { kOutside, kInside };
// Both enums are expected to encode as i, even this one with its unsigned underlying type, whereas
// a plain unsigned int encodes as I.
enum class EWide : unsigned int { kOne = 1 };

// These functions are never called; only their signatures matter, because AddMethod derives the
// type string from the function pointer's type.
void V(objc_object*, objc_selector*) {}
objc_object* ObjectFromPointAndRect(objc_object*, objc_selector*, NSPoint, NSRect) {
  return nullptr;
}
void DragSource(objc_object*, objc_selector*, objc_object*, NSPoint, unsigned int) {}
signed char Bool(objc_object*, objc_selector*, EContext, bool, void*) {
  return 0;
}
bool Flag(objc_object*, objc_selector*, int, EWide) {
  return false;
}

TEST(ObjCRuntime, MethodTypesFollowTheFunctionsSignature) {
  CModuleClass cls("TestEncodings");
  struct Case {
    const char* selector;
    const char* types;
  } cases[] = {
      {"v", "v@:"},
      {"objectFrom:rect:", "@@:{CGPoint=dd}{CGRect={CGPoint=dd}{CGSize=dd}}"},
      {"draggedImage:endedAt:operation:", "v@:@{CGPoint=dd}I"},
      {"context:flag:pointer:", "c@:iB^v"},
      {"value:wide:", "B@:ii"},
  };
  ObjCRuntime::AddMethod(cls.get(), sel_registerName(cases[0].selector), V);
  ObjCRuntime::AddMethod(cls.get(), sel_registerName(cases[1].selector), ObjectFromPointAndRect);
  ObjCRuntime::AddMethod(cls.get(), sel_registerName(cases[2].selector), DragSource);
  ObjCRuntime::AddMethod(cls.get(), sel_registerName(cases[3].selector), Bool);
  ObjCRuntime::AddMethod(cls.get(), sel_registerName(cases[4].selector), Flag);
  for (const Case& c : cases) {
    Method method = class_getInstanceMethod(cls.get(), sel_registerName(c.selector));
    ASSERT_NE(method, nullptr) << c.selector;
    EXPECT_STREQ(method_getTypeEncoding(method), c.types) << c.selector;
  }
  ObjCRuntime::AddMethod<void>(nullptr, sel_registerName("v"), V);  // ignored
}

TEST(ObjCRuntime, ProtocolsByName) {
  CModuleClass cls("TestDragSource");
  EXPECT_FALSE(ObjCRuntime::AddProtocol(cls.get(), "TestNoSuchProtocol"));
  // The lookup by name succeeds only once the protocol is registered; before that, adding it
  // returned false.
  Protocol* protocol = objc_allocateProtocol("TestDraggingSource");
  objc_registerProtocol(protocol);
  EXPECT_TRUE(ObjCRuntime::AddProtocol(cls.get(), "TestDraggingSource"));
  EXPECT_FALSE(ObjCRuntime::AddProtocol(cls.get(), "TestDraggingSource")) << "already adopted";
  EXPECT_FALSE(ObjCRuntime::AddProtocol(nullptr, "TestDraggingSource"));
  EXPECT_TRUE(class_conformsToProtocol(cls.get(), protocol));
}

int gDeallocs = 0;
// Stands in for the inherited dealloc, so it must pass the message on or the object's memory would
// not be freed. The super call starts its search at NSObject, the direct superclass of TestPooled.
void CountingDealloc(objc_object* self, objc_selector* cmd) {
  ++gDeallocs;
  objc_super super{self, objc_getClass("NSObject")};
  objc::SendSuper<void>(&super, cmd);
}

TEST(OSXAutoReleasePool, ReleasesWhatWasAutoreleasedInItsScope) {
  // Declared before the pools so that it outlives them: they release its instances while the class
  // still exists.
  CModuleClass cls("TestPooled");
  ObjCRuntime::AddMethod(cls.get(), sel_registerName("dealloc"), CountingDealloc);
  gDeallocs = 0;
  {
    COSXAutoReleasePool outer;
    // Autorelease hands the new object's one reference to the innermost open pool. The inner
    // pool's end therefore frees only the second object, giving a count of 1, and the outer pool's
    // end frees this one, giving 2.
    objc::Send<objc_object*>(ObjCRuntime::CreateInstance(cls.name()), sel_registerName("autorelease"));
    {
      COSXAutoReleasePool inner;
      objc::Send<objc_object*>(ObjCRuntime::CreateInstance(cls.name()), sel_registerName("autorelease"));
    }
    EXPECT_EQ(gDeallocs, 1);
  }
  EXPECT_EQ(gDeallocs, 2);
}

}  // namespace
}  // namespace Omber::System
