/*
 * Checks how pasteboards store and list data, fetch it late from a provider, and exchange it with
 * a clipboard bridge. The tests send messages to the classes and turn the answers into C++ strings
 * and vectors to compare them. A pasteboard is shared by name throughout the process, so the
 * storing tests use names of their own. The bridge test works on the general pasteboard, and must
 * detach its bridge before that local object goes away.
 */
#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// Strings kept for the whole test run.
CFStringRef Str(const char* text) {
  // The map is never freed, so its strings stay valid through program exit. Callers borrow them
  // and must not release them.
  static auto* strings = new std::map<std::string, CFStringRef>;
  CFStringRef& string = (*strings)[text];
  if (!string) string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  return string;
}

CFDataRef DataFor(id object, const char* type) {
  return objc::Send<CFDataRef, CFStringRef>(object, Sel("dataForType:"), Str(type));
}

// Null becomes a visible marker, so a missing string can't pass for an empty one.
std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "<null>";
}

std::vector<std::string> Types(id object) {
  CFArrayRef types = objc::Send<CFArrayRef>(object, Sel("types"));
  std::vector<std::string> names;
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i)
    names.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i))));
  return names;
}

// The array retains its strings through the callbacks, so the vector may go once the call returns.
// The caller releases the array.
CFArrayRef Array(std::vector<CFStringRef> strings) {
  return CFArrayCreate(nullptr, reinterpret_cast<const void**>(strings.data()),
                       static_cast<CFIndex>(strings.size()), &kCFTypeArrayCallBacks);
}

std::string Bytes(CFDataRef data) {
  if (!data) return "<null>";
  // Takes the length from the data and doesn't stop at a zero byte.
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<size_t>(CFDataGetLength(data)));
}

void SetData(id object, const char* type, const std::string& bytes) {
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  objc::Send<BOOL, CFDataRef, CFStringRef>(object, Sel("setData:forType:"), data, Str(type));
  CFRelease(data);
}

id Pasteboard(const char* name) {
  return objc::Send<id, CFStringRef>(objc_getClass("NSPasteboard"), Sel("pasteboardWithName:"), Str(name));
}

// A data provider that writes "<type>#<call>" into the item it is asked for
// and records the requests.
struct ProviderLog {
  std::vector<std::string> requests;
  int finished = 0;
};
ProviderLog gLog;

Class ProviderClass() {
  // Runs once, on the first call; a second class of the same name could not be allocated.
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "PFTestPasteboardProvider", 0);
    pf::foundation::Add(
        c, "pasteboard:item:provideDataForType:",
        +[](id, SEL, id pasteboard, id item, CFStringRef type) {
          // Recorded before the bytes are made, so the first request is numbered 1: asking for
          // dyn.pxyz first gives "dyn.pxyz#1".
          gLog.requests.push_back(Text(type));
          const std::string bytes = Text(type) + "#" + std::to_string(gLog.requests.size());
          // Written through the pasteboard, as a clipboard over it does.
          SetData(pasteboard ? pasteboard : item, Text(type).c_str(), bytes);
        },
        "v@:@@@");
    pf::foundation::Add(
        c, "pasteboardFinishedWithDataProvider:", +[](id, SEL, id) { ++gLog.finished; }, "v@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

TEST(NSPasteboard, NamedPasteboardsAreSharedAndTheGeneralOneIsNamed) {
  id general = objc::Send<id>(objc_getClass("NSPasteboard"), Sel("generalPasteboard"));
  EXPECT_EQ(general, Pasteboard("Apple CFPasteboard general"));
  EXPECT_EQ(Pasteboard("Apple CFPasteboard drag"), Pasteboard("Apple CFPasteboard drag"));
  EXPECT_NE(general, Pasteboard("Apple CFPasteboard drag"));
  EXPECT_EQ(Text(objc::Send<CFStringRef>(general, Sel("name"))), "Apple CFPasteboard general");
}

TEST(NSPasteboard, StoresReplacesAndListsTypesInOrderWithAChangeCountPerChange) {
  id board = Pasteboard("test.store");
  NSInteger count = objc::Send<NSInteger>(board, Sel("clearContents"));
  EXPECT_TRUE(Types(board).empty());

  SetData(board, "public.utf8-plain-text", "one");
  SetData(board, "dyn.pabc", "two");
  // Compares with greater-than because the test relies on the count growing, not on the size of
  // the step.
  EXPECT_GT(objc::Send<NSInteger>(board, Sel("changeCount")), count);
  count = objc::Send<NSInteger>(board, Sel("changeCount"));
  SetData(board, "public.utf8-plain-text", "three");
  EXPECT_GT(objc::Send<NSInteger>(board, Sel("changeCount")), count);

  // Replacing the text kept its place in front: the order is that of first storing, not of last
  // writing.
  EXPECT_EQ(Types(board), (std::vector<std::string>{"public.utf8-plain-text", "dyn.pabc"}));
  EXPECT_EQ(Bytes(DataFor(board, "public.utf8-plain-text")), "three");
  CFStringRef two = objc::Send<CFStringRef, CFStringRef>(board, Sel("stringForType:"), Str("dyn.pabc"));
  EXPECT_EQ(Text(two), "two");
  EXPECT_EQ(DataFor(board, "public.missing"), nullptr);

  // The first type wanted isn't on the pasteboard, so the search must go on to the second.
  CFArrayRef wanted = Array({Str("public.file-url"), Str("dyn.pabc")});
  CFStringRef available = objc::Send<CFStringRef, CFArrayRef>(board, Sel("availableTypeFromArray:"), wanted);
  EXPECT_EQ(Text(available), "dyn.pabc");
  CFRelease(wanted);

  CFArrayRef declared = Array({Str("public.file-url")});
  // Declaring replaces the earlier contents. With no owner and no data set, the type is listed but
  // reading it gives null.
  objc::Send<NSInteger, CFArrayRef, id>(board, Sel("declareTypes:owner:"), declared, nullptr);
  CFRelease(declared);
  EXPECT_EQ(Types(board), std::vector<std::string>{"public.file-url"});
  EXPECT_EQ(DataFor(board, "public.file-url"), nullptr);
}

TEST(NSPasteboard, AsksAProviderOnceForEachTypeReadAndForgetsItWhenCleared) {
  gLog = {};
  id board = Pasteboard("test.lazy");
  objc::Send<NSInteger>(board, Sel("clearContents"));
  id provider = objc::Send<id>(ProviderClass(), Sel("new"));
  id item = objc::Send<id>(pf::appkit::PasteboardItemClass(), Sel("new"));
  CFArrayRef types = Array({Str("public.utf8-plain-text"), Str("dyn.pxyz")});
  const BOOL set = objc::Send<BOOL, id, CFArrayRef>(item, Sel("setDataProvider:forTypes:"), provider, types);
  EXPECT_TRUE(set);
  CFRelease(types);
  // One reference is from new and one from the item, although the item promises two types.
  EXPECT_EQ(objc::Send<NSUInteger>(provider, Sel("retainCount")), 2u);

  NSArray* items = pf::foundation::NewArray(&item, 1);
  const BOOL written = objc::Send<BOOL, NSArray*>(board, Sel("writeObjects:"), items);
  EXPECT_TRUE(written);
  objc::Send<void>(items, Sel("release"));
  objc::Send<void>(item, Sel("release"));
  // Writing the item must not fetch its data yet. The log checked further down holds one request,
  // so listing the types asks for nothing either.
  EXPECT_TRUE(gLog.requests.empty());
  EXPECT_EQ(Types(board), (std::vector<std::string>{"public.utf8-plain-text", "dyn.pxyz"}));

  const NSInteger count = objc::Send<NSInteger>(board, Sel("changeCount"));
  EXPECT_EQ(Bytes(DataFor(board, "dyn.pxyz")), "dyn.pxyz#1");
  // A second request would have returned "dyn.pxyz#2"; the same "#1" shows that the first answer
  // was kept.
  EXPECT_EQ(Bytes(DataFor(board, "dyn.pxyz")), "dyn.pxyz#1");
  EXPECT_EQ(gLog.requests, std::vector<std::string>{"dyn.pxyz"});
  EXPECT_EQ(objc::Send<NSInteger>(board, Sel("changeCount")), count);  // provided data is no change

  objc::Send<NSInteger>(board, Sel("clearContents"));
  // Clearing ends the promise for both types with one call, though one of them was never asked
  // for, and drops the reference to the provider.
  EXPECT_EQ(gLog.finished, 1);
  EXPECT_EQ(objc::Send<NSUInteger>(provider, Sel("retainCount")), 1u);
  objc::Send<void>(provider, Sel("release"));
}

// A desktop clipboard that offers one text of another application until this
// process publishes its own contents.
class CTestBridge : public pf::appkit::IPasteboardBridge {
 public:
  void Published(NSPasteboard* pasteboard) override {
    published.push_back(Types(pasteboard));  // reading inside does not call WillRead
  }
  void WillRead(NSPasteboard* pasteboard) override {
    ++reads;
    if (!foreign) return;
    // Lowered so that later reads leave the contents alone; otherwise each would replace what this
    // process has stored since.
    foreign = false;
    objc::Send<NSInteger>(pasteboard, Sel("clearContents"));  // importing publishes nothing
    SetData(pasteboard, "public.utf8-plain-text", "from elsewhere");
  }
  std::vector<std::vector<std::string>> published;
  int reads = 0;
  bool foreign = true;
};

TEST(NSPasteboard, TheBridgeImportsBeforeReadsAndIsToldOfEveryChangeButItsOwn) {
  id general = objc::Send<id>(objc_getClass("NSPasteboard"), Sel("generalPasteboard"));
  CTestBridge bridge;
  pf::appkit::SetPasteboardBridge(&bridge);
  // The read first lets the bridge import its text, so it finds data that no line of this test
  // stored.
  EXPECT_EQ(Bytes(DataFor(general, "public.utf8-plain-text")), "from elsewhere");
  EXPECT_TRUE(bridge.published.empty());
  EXPECT_EQ(bridge.reads, 1);

  objc::Send<NSInteger>(general, Sel("clearContents"));
  SetData(general, "dyn.pabc", "mine");
  SetData(Pasteboard("test.bridge.other"), "dyn.pabc", "elsewhere");  // not the general pasteboard
  // The empty list comes from the clear and the second from the store. The write to the other
  // pasteboard adds none.
  EXPECT_EQ(bridge.published, (std::vector<std::vector<std::string>>{{}, {"dyn.pabc"}}));
  EXPECT_EQ(Bytes(DataFor(general, "dyn.pabc")), "mine");
  // The bridge lives on the stack, so it is detached before the test returns. The clear that
  // follows is no longer reported to it.
  pf::appkit::SetPasteboardBridge(nullptr);
  objc::Send<NSInteger>(general, Sel("clearContents"));
}

}  // namespace
