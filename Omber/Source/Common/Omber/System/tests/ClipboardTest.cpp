/*
 * Runs the clipboard contract against an in-memory clipboard and against one over a system
 * pasteboard. Entries are bytes stored under a type name; reading builds an access object or an
 * iterator that the caller owns and that must survive later changes. The helpers for text and file
 * paths sit on top of this and add the terminating zero and the URL encoding. The pasteboard tests
 * also cover names that are not valid type identifiers, which are encoded on storing and decoded
 * on listing.
 */
#include <Omber/System/Clipboard.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <Platform/AppKit/NSPasteboard.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Omber::System {
namespace {

// Collects the type names in listing order. The iterator is positioned by First before its state
// is read, and the names are copied because they must outlast it.
std::vector<std::string> Names(IClipboard const& clipboard) {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(clipboard.BuildTypesIterator());
  std::vector<std::string> result;
  for (names->First(); !names->IsNull(); names->Next()) result.emplace_back(names->Item());
  return result;
}

TEST(MemClipboard, KeepsNamedEntriesInTheOrderFirstStored) {
  CMemClipboard clipboard;
  // Sequence numbers are only compared for being different; no test relies on how far they move.
  int const start = clipboard.GetSequenceNumber();
  EXPECT_TRUE(clipboard.SetDataForType("ab", 2, "x.one"));
  EXPECT_NE(clipboard.GetSequenceNumber(), start);
  EXPECT_TRUE(clipboard.SetDataForType("c", 1, "two"));
  // Storing under a name already present replaces the bytes but keeps the place, so x.one still
  // comes before two.
  EXPECT_TRUE(clipboard.SetDataForType("de", 2, "x.one"));
  EXPECT_EQ(Names(clipboard), (std::vector<std::string>{"x.one", "two"}));
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType("x.one"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<char const*>(data->GetData()), data->GetSize()), "de");
  EXPECT_TRUE(clipboard.IsTypeAvailable("two"));
  EXPECT_FALSE(clipboard.IsTypeAvailable(nullptr));
  EXPECT_EQ(clipboard.BuildDataAccessForType("three"), nullptr);
  // A null type, null data with a positive size and a negative size are each refused.
  EXPECT_FALSE(clipboard.SetDataForType("a", 1, nullptr));
  EXPECT_FALSE(clipboard.SetDataForType(nullptr, 3, "t"));
  EXPECT_FALSE(clipboard.SetDataForType("a", -1, "t"));
}

TEST(MemClipboard, AccessesAndIteratorsOutliveChanges) {
  CMemClipboard clipboard;
  clipboard.SetDataForType("old", 3, "t");
  // Both objects are built before the clipboard is emptied and read afterwards, so they must hold
  // their own copy or share of the content.
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType("t"));
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(clipboard.BuildTypesIterator());
  int const before = clipboard.GetSequenceNumber();
  EXPECT_TRUE(clipboard.Empty());
  EXPECT_NE(clipboard.GetSequenceNumber(), before);
  EXPECT_EQ(std::string(static_cast<char const*>(data->GetData()), data->GetSize()), "old");
  names->First();
  ASSERT_FALSE(names->IsNull());
  EXPECT_STREQ(names->Item(), "t");
  names->Next();
  EXPECT_TRUE(names->IsNull());
  // Past the end the item is an empty string, not null.
  EXPECT_STREQ(names->Item(), "");
  EXPECT_TRUE(Names(clipboard).empty());
}

TEST(ClipboardSystemTypes, TextIsStoredWithItsZeroAndTerminatedWhenRead) {
  CMemClipboard clipboard;
  ASSERT_TRUE(ClipboardSystemTypes::WriteString(clipboard, "hello"));
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType("public.utf8-plain-text"));
  // Five letters and the terminating zero.
  EXPECT_EQ(data->GetSize(), 6u);
  char* text = nullptr;
  ASSERT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_STREQ(text, "hello");
  delete[] text;

  // Three bytes without a zero: the reader has to supply the terminator itself.
  clipboard.SetDataForType("raw", 3, ClipboardSystemTypes::GetStringClipboardFormat());
  ASSERT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_STREQ(text, "raw");
  delete[] text;

  clipboard.SetDataForType("", 0, ClipboardSystemTypes::GetStringClipboardFormat());
  // The pointer starts as something other than null, so the check below proves that reading an
  // empty entry succeeds and sets it to null. A missing entry, tested next, makes the read fail
  // instead.
  text = reinterpret_cast<char*>(&clipboard);
  EXPECT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_EQ(text, nullptr);

  CMemClipboard empty;
  EXPECT_FALSE(ClipboardSystemTypes::IsStringTypeAvailable(empty));
  EXPECT_FALSE(ClipboardSystemTypes::ReadString(empty, text));
}

TEST(ClipboardSystemTypes, FilePathsTravelAsFileUrls) {
  CMemClipboard clipboard;
  // The path holds a space, two non-ASCII letters of two UTF-8 bytes each, a hash and a percent
  // sign. In the URL each such byte is escaped on its own, so C3 A9 becomes %C3%A9, while slashes
  // and the dot stay as they are.
  char const* path = "/tmp/My Folder/\xC3\xA9t\xC3\xA9 #1%.wav";
  ClipboardSystemTypes::WriteFilePath(clipboard, path);
  ASSERT_TRUE(ClipboardSystemTypes::IsFilePathTypeAvailable(clipboard));
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType("public.file-url"));
  EXPECT_STREQ(static_cast<char const*>(data->GetData()),
               "file:///tmp/My%20Folder/%C3%A9t%C3%A9%20%231%25.wav");
  char* read = nullptr;
  ASSERT_TRUE(ClipboardSystemTypes::ReadFilePath(clipboard, read));
  EXPECT_STREQ(read, path);
  delete[] read;

  // In turn: another scheme, a file URL with a host, a malformed escape, an escape that decodes to
  // a zero byte, which would cut the path short, and text without a scheme.
  for (char const* notAFileUrl :
       {"http://host/x", "file://host/x", "file:///bad%zz", "file:///nul%00", "plain"}) {
    clipboard.SetDataForType(notAFileUrl, static_cast<int>(std::strlen(notAFileUrl) + 1), "public.file-url");
    EXPECT_FALSE(ClipboardSystemTypes::ReadFilePath(clipboard, read)) << notAFileUrl;
    // The pointer still held the freed path before the first round, so a failed read must reset it
    // to null.
    EXPECT_EQ(read, nullptr);
  }
  // File contents are not supported here: the type is never available, writing fails and the
  // format name is empty.
  EXPECT_FALSE(ClipboardSystemTypes::IsFileContentsTypeAvailable(clipboard));
  EXPECT_FALSE(ClipboardSystemTypes::WriteFileContents(clipboard, "x", 1));
  EXPECT_STREQ(ClipboardSystemTypes::GetFileContentsClipboardFormat(), "");
}

TEST(SystemClipboard, IsOneObjectForTheProcessOverTheGeneralPasteboard) {
  EXPECT_EQ(&GetSystemClipboard(), &GetSystemClipboard());
  // A null pasteboard selects the general one, so text written through the process-wide object can
  // be read through this separate one.
  CClipboard general(nullptr);
  ASSERT_TRUE(GetSystemClipboard().Empty());
  ASSERT_TRUE(ClipboardSystemTypes::WriteString(GetSystemClipboard(), "shared"));
  char* text = nullptr;
  ASSERT_TRUE(ClipboardSystemTypes::ReadString(general, text));
  EXPECT_STREQ(text, "shared");
  delete[] text;
}

// A pasteboard of its own for each test.
objc_object* Pasteboard(char const* name) {
  CFStringRef string = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  // A CFString can be passed where an NSString is expected. The string was created here and is
  // released after the call; the pasteboard is returned without being retained.
  objc_object* pasteboard = objc::Send<id, CFStringRef>(objc_getClass("NSPasteboard"),
                                                        sel_registerName("pasteboardWithName:"), string);
  CFRelease(string);
  return pasteboard;
}

std::string IdentifierOf(char const* name) {
  CFStringRef identifier = OSXBuildUTIEncodedTypeNSString(name);
  // The characters belong to the identifier, so they are copied before it is released.
  std::string text = CFStringGetCStringPtr(identifier, kCFStringEncodingUTF8);
  CFRelease(identifier);
  return text;
}

TEST(PasteboardClipboard, KeepsTypeIdentifiersAndStoresOtherNamesUnderDynamicOnes) {
  struct Case {
    char const* name;
    bool compliant;
  };
  // The compliant names consist of letters, digits, hyphens and dots. The others have no dot,
  // start with a hyphen or a dot, contain an underscore or a non-ASCII letter, or are empty.
  Case const cases[] = {{"a1.b-c", true},   {"public.utf8-plain-text", true},
                        {"ab", false},      {"-a.b", false},
                        {".ab", false},     {"a_b.c", false},
                        {"", false},        {"_VelmoraAudio_-[Synth]-Preset", false},
                        {"Grün.wav", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OSXIsUTICompliant(c.name), c.compliant);
    std::string const identifier = IdentifierOf(c.name);
    if (c.compliant) {
      EXPECT_EQ(identifier, c.name);
      continue;
    }
    // The replacement must be a valid identifier itself and decode to exactly the original name,
    // even for the empty name.
    EXPECT_EQ(identifier.compare(0, 4, "dyn."), 0) << identifier;
    EXPECT_TRUE(OSXIsUTICompliant(identifier.c_str()));
    CFStringRef string = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
    std::unique_ptr<char[]> const decoded(OSXBuildUTIDecodedType(string));
    CFRelease(string);
    ASSERT_NE(decoded, nullptr);
    EXPECT_STREQ(decoded.get(), c.name);
  }
  CFStringRef plain = CFStringCreateWithCString(nullptr, "public.data", kCFStringEncodingUTF8);
  // An ordinary identifier carries no encoded name, which null reports.
  EXPECT_EQ(OSXBuildUTIDecodedType(plain), nullptr);
  CFRelease(plain);
}

TEST(PasteboardClipboard, ListsEntriesUnderTheirOwnNamesOnceAndCountsEveryChange) {
  objc_object* pasteboard = Pasteboard("test.clipboard.names");
  CClipboard clipboard(pasteboard);
  ASSERT_TRUE(clipboard.Empty());
  int sequence = clipboard.GetSequenceNumber();
  std::string const object = "_VelmoraAudio_-[Synth]-Preset";
  // Both sizes used for this name count the terminating zero. The name is not a valid identifier,
  // so it has to be stored in encoded form and decoded again for the listing.
  ASSERT_TRUE(clipboard.SetDataForType("a", 2, object.c_str()));
  EXPECT_NE(clipboard.GetSequenceNumber(), sequence);
  sequence = clipboard.GetSequenceNumber();
  ASSERT_TRUE(clipboard.SetDataForType("bc", 3, object.c_str()));
  // Replacing an existing entry counts as a change too, although the list of names stays the same.
  EXPECT_NE(clipboard.GetSequenceNumber(), sequence);
  ASSERT_TRUE(ClipboardSystemTypes::WriteString(clipboard, "text"));

  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(clipboard.BuildTypesIterator());
  // Read again here so that the next comparison measures the emptying alone, not the text written
  // before it.
  sequence = clipboard.GetSequenceNumber();
  ASSERT_TRUE(clipboard.Empty());  // the iterator keeps the list it was built on
  EXPECT_NE(clipboard.GetSequenceNumber(), sequence);
  std::vector<std::string> listed;
  for (names->First(); !names->IsNull(); names->Next()) listed.emplace_back(names->Item());
  EXPECT_EQ(listed, (std::vector<std::string>{object, "public.utf8-plain-text"}));
  EXPECT_TRUE(Names(clipboard).empty());
  EXPECT_FALSE(clipboard.IsTypeAvailable(object.c_str()));

  ASSERT_TRUE(clipboard.SetDataForType("bc", 3, object.c_str()));
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType(object.c_str()));
  EXPECT_TRUE(clipboard.IsTypeAvailable(object.c_str()));
  EXPECT_FALSE(clipboard.IsTypeAvailable(nullptr));
  ASSERT_TRUE(clipboard.Empty());  // the access keeps its bytes
  ASSERT_NE(data, nullptr);
  // The explicit length keeps the zero in the comparison, so all three stored bytes are checked.
  EXPECT_EQ(std::string(static_cast<char const*>(data->GetData()), data->GetSize()), std::string("bc", 3));
  EXPECT_EQ(clipboard.BuildDataAccessForType(object.c_str()), nullptr);
  EXPECT_FALSE(clipboard.SetDataForType(nullptr, 1, "x.y"));
}

TEST(PasteboardClipboard, TerminatesForeignTextReadAsAString) {
  CClipboard clipboard(Pasteboard("test.clipboard.standard"));
  ASSERT_TRUE(clipboard.Empty());
  ASSERT_TRUE(clipboard.SetDataForType("abc", 3, "public.utf8-plain-text"));  // no terminating zero
  char* text = nullptr;
  ASSERT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_STREQ(text, "abc");
  delete[] text;
}

TEST(PasteboardClipboard, FailsOverAnObjectThatIsNoPasteboard) {
  // An NSObject does not answer pasteboard messages, so the clipboard has to detect this and
  // report failure from each call instead of sending them.
  objc_object* object = objc::Send<id>(objc_getClass("NSObject"), sel_registerName("new"));
  {
    // The inner block ends the clipboard's life before the object it was given is released.
    CClipboard clipboard(object);
    EXPECT_FALSE(clipboard.Empty());
    EXPECT_FALSE(clipboard.SetDataForType("a", 1, "a.b"));
    EXPECT_FALSE(clipboard.IsTypeAvailable("a.b"));
    // Minus one stands for no sequence number.
    EXPECT_EQ(clipboard.GetSequenceNumber(), -1);
    EXPECT_EQ(clipboard.BuildDataAccessForType("a.b"), nullptr);
    EXPECT_EQ(clipboard.BuildTypesIterator(), nullptr);
    EXPECT_EQ(NSPasteboardFromId(object), nullptr);
  }
  // Balances the reference that new returned.
  objc::Send<void>(object, sel_registerName("release"));
}

}  // namespace
}  // namespace Omber::System
