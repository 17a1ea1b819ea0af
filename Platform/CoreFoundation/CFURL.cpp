/*
 * A file URL here is an absolute path plus a directory flag, both fixed at creation. Both creators
 * end in Create, which uses Absolute to normalise the path, so the other functions can use it as
 * it stands. The flag is the caller's word and is not checked against the disk; only
 * CFURLCopyResourcePropertyForKey asks the file system.
 */
#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/LinuxSpecifics.h>

#include <climits>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

struct __CFURL : pf::cf::Object {
  __CFURL(std::string p, bool dir) : Object(pf::cf::kURLTypeID), path(std::move(p)), isDirectory(dir) {}
  bool Equals(const Object& other) const override {
    auto& url = static_cast<const __CFURL&>(other);
    return path == url.path && isDirectory == url.isDirectory;
  }
  // The flag is left out, which is allowed: URLs differing only in it share a hash, and Equals
  // tells them apart.
  CFHashCode Hash() const override { return std::hash<std::string>()(path); }
  const std::string path;
  const bool isDirectory;
};

namespace {

std::string Absolute(std::string path) {
  // With /home/u as the current folder, "docs/" becomes "/home/u/docs" and an empty path becomes
  // "/home/u". "." and ".." parts stay as written. An empty result means getcwd failed, and Create
  // turns that into null.
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) return {};
    path = path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

CFURLRef Create(const std::string& path, bool isDirectory) {
  std::string absolute = Absolute(path);
  return absolute.empty() ? nullptr : new __CFURL(std::move(absolute), isDirectory);
}

}  // namespace

extern "C" {

const CFStringRef kCFURLIsDirectoryKey = CFSTR("NSURLIsDirectoryKey");
const CFStringRef kCFURLIsPackageKey = CFSTR("NSURLIsPackageKey");

CFTypeID CFURLGetTypeID(void) {
  return pf::cf::kURLTypeID;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
  if (!buffer || bufLen < 0) return nullptr;
  std::string path(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen));
  // A NUL inside would cut the path short wherever it is later used as a C string.
  if (path.find('\0') != std::string::npos) return nullptr;
  return Create(path, isDirectory);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle,
                                       Boolean isDirectory) {
  const char* path = CFStringGetCStringPtr(filePath, kCFStringEncodingUTF8);
  return path ? Create(path, isDirectory) : nullptr;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  if (!url || !buffer || static_cast<CFIndex>(url->path.size()) >= maxBufLen) return false;
  std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) {
  // A path made from raw bytes need not be valid UTF-8; the result is then null.
  return url ? CFStringCreateWithCString(nullptr, url->path.c_str(), kCFStringEncodingUTF8) : nullptr;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
  return url && url->isDirectory;
}

Boolean CFURLCopyResourcePropertyForKey(CFURLRef url, CFStringRef key, void* propertyValueTypeRefPtr,
                                        CFErrorRef* error) {
  // Both outputs are cleared first, so every failure below leaves them null.
  if (error) *error = nullptr;
  auto* out = static_cast<CFTypeRef*>(propertyValueTypeRefPtr);
  if (out) *out = nullptr;
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as a folder, whatever the URL's own
  // flag says.
  if (!url || !key || !out || stat(url->path.c_str(), &st) != 0) return false;
  if (CFEqual(key, kCFURLIsDirectoryKey)) {
    *out = S_ISDIR(st.st_mode) ? kCFBooleanTrue : kCFBooleanFalse;
  } else if (CFEqual(key, kCFURLIsPackageKey)) {
    *out = LinuxSpecifics::IsBundleFolder(url->path.c_str()) ? kCFBooleanTrue : kCFBooleanFalse;
  } else {
    return false;
  }
  return true;
}
}
