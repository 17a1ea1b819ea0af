/*
 * Counts the registrations of each font file by path and mirrors the set of files in fontconfig's
 * application fonts. The first registration of a path adds the file and the last unregistration
 * takes it out by a rebuild. The map and fontconfig's set change together under one lock, which
 * font matching also takes, so a lookup cannot meet a half-rebuilt set.
 */
#include <Platform/CoreText/CTFontManager.h>
#include <Platform/CoreText/CTLock.h>

#include <fontconfig/fontconfig.h>
// After fontconfig.h, which it needs.
#include <fontconfig/fcfreetype.h>

#include <map>
#include <string>
#include <vector>

namespace pf::ct {

// Built on first use, so the order of static initialisation does not matter. Being recursive, it
// may be taken again by a thread that already holds it.
std::recursive_mutex& FontConfigLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace pf::ct

namespace {

// The registered files and how many registrations each has.
std::map<std::string, int>& Registered() {
  // Read and changed only while FontConfigLock is held.
  static std::map<std::string, int> files;
  return files;
}

// An empty string stands for failure: a null URL, or a path that cannot be written to the buffer.
std::string PathOf(CFURLRef url) {
  std::vector<UInt8> buffer(4096);
  if (!url ||
      !CFURLGetFileSystemRepresentation(url, true, buffer.data(), static_cast<CFIndex>(buffer.size())))
    return {};
  return reinterpret_cast<char const*>(buffer.data());
}

}  // namespace

extern "C" {

bool CTFontManagerRegisterFontsForURL(CFURLRef url, CTFontManagerScope, CFErrorRef* error) {
  if (error) *error = nullptr;
  std::string const path = PathOf(url);
  if (path.empty()) return false;
  std::lock_guard<std::recursive_mutex> const hold(pf::ct::FontConfigLock());
  auto& files = Registered();
  auto found = files.find(path);
  if (found != files.end()) {
    ++found->second;
    return true;
  }
  // fontconfig accepts files without fonts: ask FreeType first.
  int count = 0;
  // Only the first face is queried, as a probe; the pattern itself is not used.
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<FcChar8 const*>(path.c_str()), 0, nullptr, &count);
  if (!face) return false;
  FcPatternDestroy(face);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(path.c_str()))) return false;
  // Counted only after fontconfig has taken the file, so a failed registration leaves no entry
  // behind.
  files.emplace(path, 1);
  return true;
}

bool CTFontManagerUnregisterFontsForURL(CFURLRef url, CTFontManagerScope, CFErrorRef* error) {
  if (error) *error = nullptr;
  std::string const path = PathOf(url);
  std::lock_guard<std::recursive_mutex> const hold(pf::ct::FontConfigLock());
  auto& files = Registered();
  auto found = files.find(path);
  if (found == files.end()) return false;
  // After two registrations, the first call lowers the count from 2 to 1 and stops here; the
  // second reaches 0 and goes on to the rebuild.
  if (--found->second > 0) return true;
  // Erased before the rebuild, or the loop below would add the file again.
  files.erase(found);
  // fontconfig cannot drop one file: the application fonts are rebuilt from
  // the files still registered.
  FcConfigAppFontClear(nullptr);
  for (auto const& file : files)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(file.first.c_str()));
  return true;
}

CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType, CGFloat size, CFStringRef) {
  return CTFontCreateWithName(CFSTR("DejaVu Sans"), size > 0 ? size : 13.0, nullptr);
}
}
