/*
 * Lists a folder's entries, either straight from the system in its own order or sorted by name.
 * The sorted walker runs the plain one to its end in First, keeps copies of the names and then
 * steps through them by index. Both need First before the first Item, and both become null at the
 * end or when the folder cannot be opened.
 */
#include <Omber/System/DirectoryWalker.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Omber::System {

CDirectoryWalker::CDirectoryWalker(const char* path) : path_(path) {}

// The copy takes the path only, since two walkers closing one DIR would close it twice; it needs
// its own First.
CDirectoryWalker::CDirectoryWalker(const CDirectoryWalker& other)
    : Containers::IConstValueIterator<char const*>(), path_(other.path_) {}

CDirectoryWalker::~CDirectoryWalker() {
  Null();
}

bool CDirectoryWalker::IsNull() const {
  return folder_ == nullptr;
}

void CDirectoryWalker::Null() {
  if (folder_) closedir(static_cast<DIR*>(folder_));
  folder_ = nullptr;
  item_ = nullptr;
  itemIsFolder_ = false;
}

void CDirectoryWalker::First() {
  Null();
  folder_ = opendir(path_.GetChar());
  // If opendir failed, folder_ is null, ReadEntry returns at once and the walker stays null.
  ReadEntry();
}

void CDirectoryWalker::Next() {
  ReadEntry();
}

char const* CDirectoryWalker::Item() const {
  return item_;
}

bool CDirectoryWalker::IsDirectoryItem() const {
  return itemIsFolder_;
}

void CDirectoryWalker::ReadEntry() {
  if (!folder_) return;
  auto* dir = static_cast<DIR*>(folder_);
  const dirent* entry = readdir(dir);
  if (!entry) {
    Null();
    return;
  }
  // The name lies in the directory stream's own storage: it is valid until the next read or close,
  // so callers that keep it must copy it.
  item_ = entry->d_name;
  if (entry->d_type != DT_UNKNOWN) {
    // A symbolic link to a folder does not count as a folder, here or in the fallback below.
    itemIsFolder_ = entry->d_type == DT_DIR;
  } else {
    // Some file systems do not report the type in the listing: ask for the
    // entry itself, without following a symbolic link.
    struct stat st;
    itemIsFolder_ = fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
  }
}

// Any option other than kSortByNameNoExtension sorts by full name.
CSortedDirectoryWalker::CSortedDirectoryWalker(const char* path, ESortOption option)
    : path_(path), option_(option == kSortByNameNoExtension ? kSortByNameNoExtension : kSortByName) {}

CSortedDirectoryWalker::CSortedDirectoryWalker(const CSortedDirectoryWalker& other)
    : Containers::IConstValueIterator<char const*>(), path_(other.path_), option_(other.option_) {}

CSortedDirectoryWalker::~CSortedDirectoryWalker() = default;

bool CSortedDirectoryWalker::IsNull() const {
  return position_ >= items_.size();
}

void CSortedDirectoryWalker::Null() {
  // Moves past the last entry but keeps the list; First reads the folder afresh.
  position_ = items_.size();
}

void CSortedDirectoryWalker::First() {
  Clear();
  CDirectoryWalker walker(path_.GetChar());
  for (walker.First(); !walker.IsNull(); walker.Next())
    items_.push_back({walker.Item(), walker.IsDirectoryItem()});
  auto less = option_ == kSortByNameNoExtension ? ItemIsLessNoExt : ItemIsLess;
  // Stable, so names that compare equal without their extensions, such as "a.mid" and "a.wav",
  // keep the folder's order.
  std::stable_sort(items_.begin(), items_.end(), [less](const ListItem& a, const ListItem& b) {
    return less(a.name.GetChar(), b.name.GetChar());
  });
  position_ = 0;
}

void CSortedDirectoryWalker::Next() {
  if (position_ < items_.size()) ++position_;
}

char const* CSortedDirectoryWalker::Item() const {
  return IsNull() ? nullptr : items_[position_].name.GetChar();
}

bool CSortedDirectoryWalker::IsDirectoryItem() const {
  return !IsNull() && items_[position_].isFolder;
}

void CSortedDirectoryWalker::Clear() {
  items_.clear();
  items_.shrink_to_fit();
  position_ = 0;
}

// Compares bytes, so case counts: "Z" comes before "a".
bool CSortedDirectoryWalker::ItemIsLess(const char* a, const char* b) {
  return std::strcmp(a, b) < 0;
}

bool CSortedDirectoryWalker::ItemIsLessNoExt(const char* a, const char* b) {
  const char* dotA = std::strrchr(a, '.');
  const char* dotB = std::strrchr(b, '.');
  if (!dotA || !dotB) return std::strcmp(a, b) < 0;
  std::ptrdiff_t i = dotA - a;
  std::ptrdiff_t j = dotB - b;
  // Compares the common length of the two stems; on a tie the shorter stem comes first. "a.wav"
  // against "a-b.wav" has stems of 1 and 3 bytes, equal over the first, so "a.wav" leads, whereas
  // strcmp would put '-' before '.'.
  int c = std::memcmp(a, b, static_cast<size_t>(std::min(i, j)));
  return c < 0 || (c == 0 && i < j);
}

}  // namespace Omber::System
