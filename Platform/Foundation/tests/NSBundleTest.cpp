// NSBundle: the bundle of a class is found from the file that holds its code,
// and class_copyMethodList, which that look-up uses.

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/NSBundle.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// Its address lies in the test program itself, so the look-up should lead to the program's own
// folder.
int Answer(id, SEL) {
  return 42;
}

Class ClassWithCode() {
  // Registered once, as several tests use the class and a class name can be taken only once.
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSBundleTestClass", 0);
    class_addMethod(c, Sel("answer"), reinterpret_cast<IMP>(Answer), "i@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

std::string ExecutableFolder() {
  char path[PATH_MAX] = {};
  // readlink adds no terminator, so the string is built from the returned length; a failure, -1,
  // gives an empty string.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, length > 0 ? static_cast<size_t>(length) : 0);
  return text.substr(0, text.find_last_of('/'));
}

TEST(NSBundle, AClassOutsideABundleBelongsToItsFilesFolder) {
  id bundle = objc::Send<id, Class>(objc_getClass("NSBundle"), Sel("bundleForClass:"), ClassWithCode());
  ASSERT_NE(bundle, nullptr);
  auto path = reinterpret_cast<CFStringRef>(objc::Send<id>(bundle, Sel("bundlePath")));
  ASSERT_NE(path, nullptr);
  // Holds when the test program lies outside a "Contents/MacOS" folder, where the bundle path is
  // simply the folder.
  EXPECT_EQ(std::string(CFStringGetCStringPtr(path, kCFStringEncodingUTF8)), ExecutableFolder());
  // One object per bundle.
  id again = objc::Send<id, Class>(objc_getClass("NSBundle"), Sel("bundleForClass:"), ClassWithCode());
  EXPECT_EQ(again, bundle);
}

TEST(NSBundle, AClassWithoutMethodsHasNoBundle) {
  // A root class, so neither it nor its metaclass has a method to take an address from.
  Class empty = objc_allocateClassPair(nullptr, "NSBundleTestEmptyRoot", 0);
  objc_registerClassPair(empty);
  id bundle = objc::Send<id, Class>(objc_getClass("NSBundle"), Sel("bundleForClass:"), empty);
  EXPECT_EQ(bundle, nullptr);
  // Starts at a value other than 0 to show that the call writes the count even when there is
  // nothing to list.
  unsigned int count = 7;
  EXPECT_EQ(class_copyMethodList(empty, &count), nullptr);
  EXPECT_EQ(count, 0u);
}

TEST(NSBundle, CopyMethodListGivesTheClassesOwnMethods) {
  unsigned int count = 0;
  Method* methods = class_copyMethodList(ClassWithCode(), &count);
  // The methods inherited from NSObject are not listed.
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(method_getName(methods[0]), Sel("answer"));
  // The list ends with a null entry that the count leaves out.
  EXPECT_EQ(methods[1], nullptr);
  std::free(methods);
}

}  // namespace
