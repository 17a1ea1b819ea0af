#include <Omber/System/Clipboard.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Omber::System {
namespace {

std::vector<std::string> Names(IClipboard const& clipboard) {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(clipboard.BuildTypesIterator());
  std::vector<std::string> result;
  for (names->First(); !names->IsNull(); names->Next()) result.emplace_back(names->Item());
  return result;
}

TEST(MemClipboard, KeepsNamedEntriesInTheOrderFirstStored) {
  CMemClipboard clipboard;
  int const start = clipboard.GetSequenceNumber();
  EXPECT_TRUE(clipboard.SetDataForType("ab", 2, "x.one"));
  EXPECT_NE(clipboard.GetSequenceNumber(), start);
  EXPECT_TRUE(clipboard.SetDataForType("c", 1, "two"));
  EXPECT_TRUE(clipboard.SetDataForType("de", 2, "x.one"));
  EXPECT_EQ(Names(clipboard), (std::vector<std::string>{"x.one", "two"}));
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType("x.one"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<char const*>(data->GetData()), data->GetSize()), "de");
  EXPECT_TRUE(clipboard.IsTypeAvailable("two"));
  EXPECT_FALSE(clipboard.IsTypeAvailable(nullptr));
  EXPECT_EQ(clipboard.BuildDataAccessForType("three"), nullptr);
  EXPECT_FALSE(clipboard.SetDataForType("a", 1, nullptr));
  EXPECT_FALSE(clipboard.SetDataForType(nullptr, 3, "t"));
  EXPECT_FALSE(clipboard.SetDataForType("a", -1, "t"));
}

TEST(MemClipboard, AccessesAndIteratorsOutliveChanges) {
  CMemClipboard clipboard;
  clipboard.SetDataForType("old", 3, "t");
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
  EXPECT_STREQ(names->Item(), "");
  EXPECT_TRUE(Names(clipboard).empty());
}

TEST(ClipboardSystemTypes, TextIsStoredWithItsZeroAndTerminatedWhenRead) {
  CMemClipboard clipboard;
  ASSERT_TRUE(ClipboardSystemTypes::WriteString(clipboard, "hello"));
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType("public.utf8-plain-text"));
  EXPECT_EQ(data->GetSize(), 6u);
  char* text = nullptr;
  ASSERT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_STREQ(text, "hello");
  delete[] text;

  clipboard.SetDataForType("raw", 3, ClipboardSystemTypes::GetStringClipboardFormat());
  ASSERT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_STREQ(text, "raw");
  delete[] text;

  clipboard.SetDataForType("", 0, ClipboardSystemTypes::GetStringClipboardFormat());
  text = reinterpret_cast<char*>(&clipboard);
  EXPECT_TRUE(ClipboardSystemTypes::ReadString(clipboard, text));
  EXPECT_EQ(text, nullptr);

  CMemClipboard empty;
  EXPECT_FALSE(ClipboardSystemTypes::IsStringTypeAvailable(empty));
  EXPECT_FALSE(ClipboardSystemTypes::ReadString(empty, text));
}

TEST(ClipboardSystemTypes, FilePathsTravelAsFileUrls) {
  CMemClipboard clipboard;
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

  for (char const* notAFileUrl :
       {"http://host/x", "file://host/x", "file:///bad%zz", "file:///nul%00", "plain"}) {
    clipboard.SetDataForType(notAFileUrl, static_cast<int>(std::strlen(notAFileUrl) + 1), "public.file-url");
    EXPECT_FALSE(ClipboardSystemTypes::ReadFilePath(clipboard, read)) << notAFileUrl;
    EXPECT_EQ(read, nullptr);
  }
  EXPECT_FALSE(ClipboardSystemTypes::IsFileContentsTypeAvailable(clipboard));
  EXPECT_FALSE(ClipboardSystemTypes::WriteFileContents(clipboard, "x", 1));
  EXPECT_STREQ(ClipboardSystemTypes::GetFileContentsClipboardFormat(), "");
}

TEST(SystemClipboard, IsOneObjectForTheProcess) {
  EXPECT_EQ(&GetSystemClipboard(), &GetSystemClipboard());
}

}  // namespace
}  // namespace Omber::System
