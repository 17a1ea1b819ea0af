/*
 * Checks strings, file URLs, bundles and arrays against real files in temporary folders and
 * against exact reference counts. Most tests create an object, compare what its getters return and
 * release it, so the ownership rule for Create and Copy calls is exercised along the way. The
 * bundle tests share a fixture that builds bundle folders around a copied test module, whose
 * function and variable they then look up by name.
 */
#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives an empty string when no direct UTF-8 pointer is available, so a comparison fails instead
// of reading through null.
std::string Utf8(CFStringRef s) {
  const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
  return p ? p : "";
}

using pf::testing::CTempFolder;

// The caller releases the URL. The flag defaults to true because bundles are folders.
CFURLRef Url(const std::string& path, bool isDirectory = true) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                 static_cast<CFIndex>(path.size()), isDirectory);
}

TEST(CFString, CreatesOnlyFromValidTextInTheEncoding) {
  CFStringRef s =
      CFStringCreateWithCString(nullptr, "gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5", kCFStringEncodingUTF8);
  ASSERT_NE(s, nullptr);
  // Two plain letters, two letters of two bytes each, a space and the note make 2 + 2 + 1 + 2 = 7
  // units, from 11 bytes of UTF-8.
  EXPECT_EQ(CFStringGetLength(s), 7) << "UTF-16 units: the note needs two";
  char small[4];
  // The text needs 11 bytes and a terminator, so 4 must be refused rather than filled with a cut
  // string.
  EXPECT_FALSE(CFStringGetCString(s, small, sizeof(small), kCFStringEncodingUTF8));
  char ascii[32];
  EXPECT_FALSE(CFStringGetCString(s, ascii, sizeof(ascii), kCFStringEncodingASCII));
  EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingASCII), nullptr);
  EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
  CFRelease(s);

  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC3", kCFStringEncodingUTF8), nullptr)
      << "truncated sequence";
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC0\xAF", kCFStringEncodingUTF8), nullptr) << "overlong";
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xED\xA0\x80", kCFStringEncodingUTF8), nullptr)
      << "surrogate";
  // 0xE9 lies above 127, the last ASCII code. The same bytes are accepted as Latin-1 in the next
  // test.
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingASCII), nullptr);
  EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(CFString, Latin1RoundTripsThroughUtf8) {
  CFStringRef s = CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingISOLatin1);
  // The single byte 0xE9 becomes the two bytes 0xC3 0xA9 in UTF-8 and must shrink back to one on
  // the way out.
  EXPECT_EQ(Utf8(s), "caf\xC3\xA9");
  char back[8];
  ASSERT_TRUE(CFStringGetCString(s, back, sizeof(back), kCFStringEncodingISOLatin1));
  EXPECT_STREQ(back, "caf\xE9");
  CFRelease(s);
}

TEST(CFString, ConstantStringsAreSharedAndNeverFreed) {
  CFStringRef a = CFSTR("constant");
  EXPECT_EQ(a, CFSTR("constant"));
  CFIndex count = CFGetRetainCount(a);
  // Two releases without a retain would destroy a counted object; the constant's count must not
  // move.
  CFRelease(a);
  CFRelease(a);
  EXPECT_EQ(CFGetRetainCount(a), count);
  CFStringRef copy = CFStringCreateCopy(nullptr, a);
  // The copy is an object of its own, so equality and hash have to come from the text and not from
  // the address.
  EXPECT_NE(copy, a);
  EXPECT_TRUE(CFEqual(copy, a));
  EXPECT_EQ(CFHash(copy), CFHash(a));
  // Only the last letter differs: t is 0x74 and T is 0x54, so the lower-case text sorts after.
  EXPECT_EQ(CFStringCompare(a, CFSTR("constanT"), 0), kCFCompareGreaterThan);
  CFRelease(copy);
}

TEST(CFURL, RelativePathsBecomeAbsolute) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, CFSTR("some/file/"), kCFURLPOSIXPathStyle, false);
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  // The working directory goes in front and the trailing slash goes away.
  EXPECT_EQ(Utf8(path), std::string(cwd) + "/some/file");
  CFRelease(path);
  CFRelease(url);
  CFURLRef root = Url("/");
  // Two bytes hold exactly the slash and its terminator. It also shows that the root keeps its
  // slash.
  UInt8 buffer[2];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(root, true, buffer, sizeof(buffer)));
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/");
  CFRelease(root);
  // The length of 4 counts the zero byte, so the path can't simply be cut to /a; creation must
  // fail.
  const UInt8 embedded[] = {'/', 'a', 0, 'b'};
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, embedded, 4, false), nullptr);
}

TEST(CFURL, PackagePropertyFollowsTheBundleRule) {
  CTempFolder temp;
  const std::string base = temp.Path();
  fs::create_directories(base + "/Effect.vst3");
  fs::create_directories(base + "/Upper.COMPONENT");
  fs::create_directories(base + "/NoExtension/Contents");
  std::ofstream(base + "/NoExtension/Contents/Info.plist") << "<plist/>";
  fs::create_directories(base + "/plain.d");
  std::ofstream(base + "/file.vst3") << "x";
  struct Case {
    const char* name;
    bool exists;
    bool isPackage;
  } cases[] = {{"Effect.vst3", true, true}, {"Upper.COMPONENT", true, true}, {"NoExtension", true, true},
               {"plain.d", true, false},    {"file.vst3", true, false},      {"missing.vst3", false, false}};
  for (const Case& c : cases) {
    CFURLRef url = Url(base + "/" + c.name);
    // Value and error start out wrong on purpose, so the checks prove that the call writes both,
    // even for the missing path where it returns false. The fake error pointer is only compared,
    // never followed.
    CFBooleanRef value = kCFBooleanTrue;
    CFErrorRef error = reinterpret_cast<CFErrorRef>(1);
    EXPECT_EQ(CFURLCopyResourcePropertyForKey(url, kCFURLIsPackageKey, &value, &error), c.exists) << c.name;
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(CFBooleanGetValue(value), c.isPackage) << c.name;
    CFRelease(url);
  }
}

// Gives each test a temporary folder of its own, so bundle paths don't collide and no bundle
// object is found again from another test.
class CFBundleTest : public ::testing::Test {
 protected:
  // A bundle folder whose executable is a copy of the test module at `relative`.
  std::string MakeBundle(const std::string& name, const std::string& relative) {
    std::string bundle = temp_.Path() + "/" + name;
    // The copy doesn't create missing folders, so the parent chain has to exist first.
    fs::create_directories(fs::path(bundle + "/" + relative).parent_path());
    fs::copy_file(PF_TEST_BUNDLE_EXECUTABLE, bundle + "/" + relative);
    return bundle;
  }
  // The caller owns the result, which is null when the folder doesn't exist.
  CFBundleRef Open(const std::string& bundle) {
    CFURLRef url = Url(bundle);
    CFBundleRef result = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return result;
  }
  CTempFolder temp_;
};

TEST_F(CFBundleTest, OneObjectPerFolderCountedByReference) {
  std::string path = MakeBundle("Counted.component", "Contents/MacOS/Counted");
  CFBundleRef a = Open(path);
  ASSERT_NE(a, nullptr);
  // A trailing slash names the same folder, so the second call must return the first object with
  // one more reference.
  CFBundleRef b = Open(path + "/");
  EXPECT_EQ(a, b);
  EXPECT_EQ(CFGetRetainCount(a), 2);
  CFRelease(b);
  EXPECT_EQ(CFGetRetainCount(a), 1);
  CFRelease(a);
  // A count of 1 shows that the earlier releases balanced and that no hidden reference stays
  // behind for the path.
  CFBundleRef fresh = Open(path);
  EXPECT_EQ(CFGetRetainCount(fresh), 1);
  CFRelease(fresh);
  EXPECT_EQ(Open(temp_.Path() + "/nothing.component"), nullptr);
}

TEST_F(CFBundleTest, ExecutableStaysLoadedAfterTheBundleIsReleased) {
  std::string path = MakeBundle("Loaded.component", "Contents/MacOS/Loaded");
  CFBundleRef bundle = Open(path);
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
  auto answer =
      reinterpret_cast<int (*)()>(CFBundleGetFunctionPointerForName(bundle, CFSTR("PFTestBundleAnswer")));
  ASSERT_NE(answer, nullptr) << "looking up a function loads the executable";
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
  // The 42 and the 7 are defined in the small C module that MakeBundle copies in.
  EXPECT_EQ(*static_cast<int*>(CFBundleGetDataPointerForName(bundle, CFSTR("PFTestBundleValue"))), 7);
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchSymbol")), nullptr);
  CFRelease(bundle);
  // The bundle object was released, yet a new one for the same path must report the code as
  // loaded.
  bundle = Open(path);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
  CFRelease(bundle);
}

TEST_F(CFBundleTest, ExecutableLocations) {
  struct utsname machine;
  ASSERT_EQ(uname(&machine), 0);
  // The folder name depends on the machine, for example Contents/x86_64-linux on a 64-bit x86
  // system.
  std::string vst3 = MakeBundle("Linux.vst3", std::string("Contents/") + machine.machine + "-linux/Linux.so");
  // The executable is not named after the bundle, so only the property list can lead to it.
  std::string named = MakeBundle("Named.component", "Contents/MacOS/Other");
  std::ofstream(named + "/Contents/Info.plist")
      << "<plist><dict>\n  <key>CFBundleExecutable</key>\n  <string>Other</string>\n</dict></plist>\n";
  // The listed name climbs out of the bundle. It must be passed over in favour of the file named
  // after the folder.
  std::string escaping = MakeBundle("Escape.component", "Contents/MacOS/Escape");
  std::ofstream(escaping + "/Contents/Info.plist")
      << "<key>CFBundleExecutable</key><string>../../../elsewhere</string>";
  fs::create_directories(temp_.Path() + "/Empty.component/Contents/MacOS");

  struct Case {
    std::string bundle;
    std::string executable;
  } cases[] = {{vst3, vst3 + "/Contents/" + machine.machine + "-linux/Linux.so"},
               {named, named + "/Contents/MacOS/Other"},
               {escaping, escaping + "/Contents/MacOS/Escape"},
               {temp_.Path() + "/Empty.component", ""}};
  for (const Case& c : cases) {
    CFBundleRef bundle = Open(c.bundle);
    ASSERT_NE(bundle, nullptr) << c.bundle;
    CFURLRef url = CFBundleCopyExecutableURL(bundle);
    // The empty bundle opens but has no executable URL, so the path and both releases below depend
    // on null checks.
    CFStringRef path = url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr;
    EXPECT_EQ(path ? Utf8(path) : "", c.executable);
    EXPECT_EQ(CFBundleLoadExecutable(bundle), !c.executable.empty()) << c.bundle;
    if (path) CFRelease(path);
    if (url) CFRelease(url);
    CFRelease(bundle);
  }
}

TEST(CFArray, RetainsItsValuesOnlyWithTheTypeCallbacks) {
  // Values that are no CF objects, held by an array without callbacks, are
  // never read or written.
  unsigned char plain[64];
  std::fill(std::begin(plain), std::end(plain), 0xAB);
  const void* plainValues[] = {plain};
  CFArrayRef plainArray = CFArrayCreate(nullptr, plainValues, 1, nullptr);
  ASSERT_NE(plainArray, nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(plainArray, 0), plain);
  CFRelease(plainArray);
  EXPECT_TRUE(std::all_of(std::begin(plain), std::end(plain), [](unsigned char b) { return b == 0xAB; }));

  CFStringRef text = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
  const void* values[] = {text};
  CFArrayRef array = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
  // One reference is the test's and one the array's; releasing the array must give back only its
  // own.
  EXPECT_EQ(CFGetRetainCount(text), 2);
  CFRelease(array);
  EXPECT_EQ(CFGetRetainCount(text), 1);
  CFRelease(text);
}

}  // namespace
