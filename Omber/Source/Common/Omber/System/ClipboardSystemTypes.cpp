/*
 * Text and file paths go into a clipboard as zero-terminated bytes and come back as new[] copies.
 * A path passes through BuildFileURL on its way in and BuildFilePathFromURL on its way out, so a
 * change to the encoding in one needs its match in the other. The functions keep no state of their
 * own, and the readers go by an entry's size, not by a terminator.
 */
#include <Omber/System/ClipboardSystemTypes.h>

#include <unistd.h>
#include <cstring>
#include <memory>
#include <string>

namespace Omber::System::ClipboardSystemTypes {

namespace {

char* CopyString(std::string const& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The entry's bytes as text, up to its first zero byte and never past its size.
bool ReadEntryText(IClipboard const& clipboard, char const* type, std::string& text) {
  std::unique_ptr<Core::IConstBuffer> const data(clipboard.BuildDataAccessForType(type));
  if (!data) return false;
  auto const* bytes = static_cast<char const*>(data->GetData());
  unsigned long const size = bytes ? data->GetSize() : 0;
  unsigned long length = 0;
  while (length < size && bytes[length] != '\0') ++length;
  // An entry without bytes gives the empty text and still counts as read; assign must not be
  // handed a null pointer, even for length 0.
  text.assign(bytes ? bytes : "", length);
  return true;
}

// The bytes that a file URL carries unchanged. '/' is among them because it separates the folders;
// '%' is not, so one in a name travels as "%25" and decodes back to itself.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

char const* GetStringClipboardFormat() {
  return "public.utf8-plain-text";
}
char const* GetFilePathClipboardFormat() {
  return "public.file-url";
}
char const* GetFileContentsClipboardFormat() {
  return "";
}

bool IsStringTypeAvailable(IClipboard const& clipboard) {
  return clipboard.IsTypeAvailable(GetStringClipboardFormat());
}

bool WriteString(IClipboard& clipboard, char const* text) {
  if (!text) text = "";
  // Counting the zero makes the empty text a one-byte entry, which ReadString gives back as "" and
  // not as null.
  return clipboard.SetDataForType(text, static_cast<int>(std::strlen(text) + 1), GetStringClipboardFormat());
}

bool ReadString(IClipboard const& clipboard, char*& text) {
  text = nullptr;
  std::unique_ptr<Core::IConstBuffer> const data(
      clipboard.BuildDataAccessForType(GetStringClipboardFormat()));
  if (!data) return false;
  unsigned long const size = data->GetSize();
  // An entry without bytes is still a success, with text left null: callers must test the pointer
  // as well as the result.
  if (size == 0 || !data->GetData()) return true;
  // Text from elsewhere need not end with a zero: the copy is terminated here.
  text = new char[size + 1];
  std::memcpy(text, data->GetData(), size);
  text[size] = '\0';
  return true;
}

bool IsFilePathTypeAvailable(IClipboard const& clipboard) {
  return clipboard.IsTypeAvailable(GetFilePathClipboardFormat());
}

char* BuildFileURL(char const* path) {
  if (!path) return nullptr;
  std::string absolute;
  if (path[0] != '/') {
    char folder[4096];
    if (getcwd(folder, sizeof folder)) absolute = folder;
    // The test keeps a current folder of "/" from giving "//name". If getcwd fails, the path is
    // taken from the root.
    if (absolute.empty() || absolute.back() != '/') absolute += '/';
  }
  absolute += path;
  static char const kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolute) {
    if (IsUnreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return CopyString(url);
}

char* BuildFilePathFromURL(char const* url) {
  if (!url) return nullptr;
  std::string text(url);
  static std::string const kScheme = "file://";
  if (text.compare(0, kScheme.size(), kScheme) != 0) return nullptr;
  size_t position = kScheme.size();
  size_t const slash = text.find('/', position);
  if (slash == std::string::npos) return nullptr;
  std::string const host = text.substr(position, slash - position);
  if (!host.empty() && host != "localhost") return nullptr;
  std::string path;
  for (position = slash; position < text.size(); ++position) {
    char const c = text[position];
    if (c != '%') {
      path += c;
      continue;
    }
    // Both digits must lie inside the text: "%4" at the end is refused, "%41" is accepted.
    if (position + 2 >= text.size()) return nullptr;
    int const high = HexValue(text[position + 1]);
    int const low = HexValue(text[position + 2]);
    // "%00" is refused along with bad digits, since a zero byte would cut the returned path short.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return nullptr;
    path += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step skips the '%'.
    position += 2;
  }
  return CopyString(path);
}

void WriteFilePath(IClipboard& clipboard, char const* path) {
  if (!path) return;
  std::unique_ptr<char[]> const url(BuildFileURL(path));
  clipboard.SetDataForType(url.get(), static_cast<int>(std::strlen(url.get()) + 1),
                           GetFilePathClipboardFormat());
}

bool ReadFilePath(IClipboard const& clipboard, char*& path) {
  path = nullptr;
  std::string url;
  if (!ReadEntryText(clipboard, GetFilePathClipboardFormat(), url)) return false;
  path = BuildFilePathFromURL(url.c_str());
  return path != nullptr;
}

bool IsFileContentsTypeAvailable(IClipboard const&) {
  return false;
}
bool WriteFileContents(IClipboard&, void const*, int) {
  return false;
}
Core::IConstBuffer* BuildFileContentsDataAccess(IClipboard const&) {
  return nullptr;
}

}  // namespace Omber::System::ClipboardSystemTypes
