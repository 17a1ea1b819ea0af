/*
 * Builds file and folder operations on POSIX calls, with Core Foundation used only to recognise
 * bundles. File copies share one path: the source is opened and checked as a regular file, the
 * destination is opened, and both descriptors go to one loop that closes them. The tree functions
 * walk a folder, skip the dot entries and call themselves for subfolders. Atomic writing runs in a
 * fixed order: temporary file, writer, flush, rename. Several functions report the reason of a
 * failure in errno, so they save it around cleanup calls that could change it.
 */
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <Platform/CoreFoundation/CFURL.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Omber::System::FileUtils {
namespace {

std::string Join(const char* folder, const char* name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// The walks skip these two names: following "." would never end, and ".." would lead out of the
// folder being copied, removed or searched.
bool IsDots(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Whether `inner` is `outer` or lies inside it, after resolving both.
bool IsSameOrInside(const char* inner, const char* outer) {
  char a[PATH_MAX];
  char b[PATH_MAX];
  // realpath resolves only existing paths, which is why RecurseCopyDirectory makes the destination
  // before asking.
  if (!realpath(inner, a) || !realpath(outer, b)) return false;
  size_t n = std::strlen(b);
  if (n == 1) return true;  // everything lies inside "/"
  // The character after the match decides: with outer "/a/b", "/a/b/c" has "/" there and counts,
  // "/a/bc" has "c" and does not.
  return std::strncmp(a, b, n) == 0 && (a[n] == 0 || a[n] == '/');
}

// Replaces whatever is at `destination` (but a folder) by a link with the same target as `source`.
bool CopyLink(const char* source, const char* destination) {
  char target[PATH_MAX];
  ssize_t n = readlink(source, target, sizeof(target) - 1);
  if (n < 0) return false;
  target[n] = 0;
  struct stat st;
  // lstat looks at the entry itself, so an old link is removed and not its target. A folder is
  // left, and symlink then fails because the name is taken.
  if (lstat(destination, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(destination);
  return symlink(target, destination) == 0;
}

}  // namespace

bool FileExists(const char* path) {
  struct stat st;
  return path && lstat(path, &st) == 0;
}

bool IsDirectory(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsBundleDirectory(const char* path) {
  if (!path) return false;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                         static_cast<CFIndex>(std::strlen(path)), true);
  if (!url) return false;
  CFBooleanRef isPackage = nullptr;
  bool result = CFURLCopyResourcePropertyForKey(url, kCFURLIsPackageKey, &isPackage, nullptr) &&
                CFBooleanGetValue(isPackage);
  if (isPackage) CFRelease(isPackage);
  CFRelease(url);
  return result;
}

bool CreateFolder(const char* path) {
  if (!path || !*path) return false;
  // EEXIST covers a folder made earlier or by another process meanwhile; IsDirectory then rules
  // out a file of that name.
  return (mkdir(path, 0700) == 0 || errno == EEXIST) && IsDirectory(path);
}

bool RecurseCreateFolder(const char* path) {
  if (!path) return false;
  // An existing entry counts only when it is a folder: a file in the way is a failure.
  if (FileExists(path)) return IsDirectory(path);
  CFilePath folder(path);
  folder.CleanSeparators();
  folder.EndWithSeparator();
  if (folder.IsEmpty() || folder == "./" || folder == "../" || folder == "/") return false;
  if (CreateFolder(folder)) return true;
  CFilePath parent(folder);
  // Up cleans the path again, so "/a/b/" becomes "/a". For a missing relative "a/" the parent is
  // "a/..", which the nested call cleans to the empty path and refuses, ending the recursion.
  parent.Up();
  if (!RecurseCreateFolder(parent)) return false;
  return CreateFolder(folder);
}

namespace {

// Opens `source` as a regular file for reading; -1 when it is none.
int OpenRegularFile(const char* source, struct stat& from) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; it has no
  // effect on reading a regular file.
  int in = open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return -1;
  // Only regular files have an end to copy to.
  if (fstat(in, &from) != 0 || !S_ISREG(from.st_mode)) {
    // The reason is chosen before close, which may change errno: fstat's own error, EISDIR for a
    // folder, EINVAL for other kinds such as a FIFO.
    const int error = fstat(in, &from) != 0 ? errno : S_ISDIR(from.st_mode) ? EISDIR : EINVAL;
    close(in);
    errno = error;
    return -1;
  }
  return in;
}

// Copies what remains of `in` into `out` and closes both; true when every
// byte was read and written, else false with errno telling the first failure.
bool CopyAndClose(int in, int out) {
  bool ok = true;
  int error = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      if (!ok) error = errno;
      break;
    }
    if (!WriteAll(out, buffer, n)) {
      ok = false;
      error = errno;
      break;
    }
  }
  close(in);
  // close can report a write error that was delayed until then, so it counts as a failed copy
  // unless an earlier error is already recorded.
  if (close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) errno = error;
  return ok;
}

}  // namespace

std::string DescribeSize(unsigned long long bytes) {
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1ull << 10) && bytes % (1ull << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool ReadRegularFile(int fd, unsigned long long maxSize, std::string& content, std::string& reason) {
  content.clear();
  reason.clear();
  // Drops the bytes read so far and asks for their memory back, so a refused file leaves no
  // partial content.
  const auto fail = [&](std::string why) {
    content.clear();
    content.shrink_to_fit();
    reason = std::move(why);
    return false;
  };
  if (fd < 0) return fail("no file");
  struct stat status {};
  if (fstat(fd, &status) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) {
    return fail(S_ISDIR(status.st_mode) ? "a folder, not a regular file" : "not a regular file");
  }
  const std::string tooLarge = "larger than the limit of " + DescribeSize(maxSize);
  // Checked before the reserve, so a file already too large costs no memory. A size equal to the
  // limit passes.
  if (static_cast<unsigned long long>(status.st_size) > maxSize) return fail(tooLarge);
  content.reserve(static_cast<size_t>(status.st_size));
  char buffer[65536];
  // Runs until read returns 0 and not until st_size, since the size may change, and files such as
  // those in /proc report 0 while having content.
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      // The bound holds for what is read, not only for the size seen at the
      // open: the file may grow meanwhile.
      if (content.size() + static_cast<size_t>(got) > maxSize) return fail(tooLarge);
      content.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      return fail(std::strerror(errno));
    }
  }
  return true;
}

bool ReadRegularFile(const char* path, unsigned long long maxSize, std::string& content,
                     std::string& reason) {
  content.clear();
  reason.clear();
  if (!path || !*path) {
    reason = "no file";
    return false;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  const bool read = ReadRegularFile(fd, maxSize, content, reason);
  close(fd);
  return read;
}

bool CopySingleFile(const char* source, const char* destination) {
  if (!source || !destination) return false;
  struct stat from;
  struct stat to;
  // The source is opened and checked first, so a missing or unsuitable one leaves the destination
  // untruncated.
  int in = OpenRegularFile(source, from);
  if (in < 0) return false;
  // Copying a file onto itself would truncate it before it is read.
  if (stat(destination, &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
    close(in);
    return false;
  }
  // The mode matters only when the file is created, and the umask still reduces it: 0666 under
  // umask 022 gives 0644. An existing destination keeps its own mode.
  int out = open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, from.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  return CopyAndClose(in, out);
}

bool CreateNewFile(const char* path) {
  if (!path) {
    errno = EINVAL;
    return false;
  }
  // O_EXCL makes the test for an existing entry and the creation one step, so of two callers
  // racing for a name only one succeeds.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool CopyToNewFile(const char* source, const char* destination) {
  if (!source || !destination) return false;
  struct stat from;
  int in = OpenRegularFile(source, from);
  if (in < 0) return false;
  int out = open(destination, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (out < 0) {
    close(in);
    return false;
  }
  // The file is ours from here on: a failed copy removes it.
  if (CopyAndClose(in, out)) return true;
  const int error = errno;
  unlink(destination);
  errno = error;
  return false;
}

bool RecurseCopyDirectory(const char* source, const char* destination) {
  if (!IsDirectory(source) || !destination) return false;
  bool existed = FileExists(destination);
  if (!CreateFolder(destination)) return false;
  // A destination inside the source would be copied into itself without end.
  if (IsSameOrInside(destination, source)) {
    // Only a folder made by this call is taken away again; one that was there before stays, even
    // when empty.
    if (!existed) rmdir(destination);
    return false;
  }
  bool ok = true;
  int firstError = 0;  // the reason of the first copy that failed, told in errno at the end
  CDirectoryWalker walker(source);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    const char* name = walker.Item();
    if (IsDots(name)) continue;
    std::string from = Join(source, name);
    std::string to = Join(destination, name);
    struct stat st;
    bool copied;
    if (lstat(from.c_str(), &st) != 0)
      copied = false;
    else if (S_ISDIR(st.st_mode))
      copied = RecurseCopyDirectory(from.c_str(), to.c_str());
    else if (S_ISLNK(st.st_mode))
      copied = CopyLink(from.c_str(), to.c_str());
    else
      copied = CopySingleFile(from.c_str(), to.c_str());
    // Tested before ok is updated, so only the first failure is recorded; later copies may change
    // errno until it is put back after the walk.
    if (!copied && ok) firstError = errno;
    ok = copied && ok;
  }
  if (!ok) errno = firstError;
  return ok;
}

bool RecurseRemoveDirectory(const char* folder) {
  struct stat st;
  if (!folder || lstat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  bool ok = true;
  CDirectoryWalker walker(folder);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    const char* name = walker.Item();
    if (IsDots(name)) continue;
    std::string path = Join(folder, name);
    struct stat entry;
    bool removed;
    if (lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode))
      removed = RecurseRemoveDirectory(path.c_str());
    else
      removed = unlink(path.c_str()) == 0;
    ok = removed && ok;
  }
  // rmdir comes first in the condition, so it is tried even after a failed removal; it then fails
  // if entries remain.
  return rmdir(folder) == 0 && ok;
}

bool RemoveFile(const char* path) {
  return path && unlink(path) == 0;
}

namespace {

// Flushes a written file to disk.
bool SyncFile(const char* path) {
  // The writer has closed its own descriptor by now; fsync acts on the file, so a read-only
  // descriptor opened afresh is enough.
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

// Adapts a block of memory to the writer that ReplaceFileAtomically calls. It borrows the data,
// which must outlive Execute, and opens without O_CREAT, so the file must already exist. Size 0
// leaves an empty file and never reads the pointer.
class CBytesWriter : public Core::TIArgReturnCommand<bool, const char*> {
 public:
  CBytesWriter(const void* data, unsigned long size) : data_(static_cast<const char*>(data)), size_(size) {}
  bool Execute(const char* path) override {
    const int fd = open(path, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    unsigned long written = 0;
    bool ok = true;
    while (ok && written < size_) {
      const ssize_t n = write(fd, data_ + written, size_ - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        written += static_cast<unsigned long>(n);
    }
    return close(fd) == 0 && ok;
  }

 private:
  const char* data_;
  unsigned long size_;
};

}  // namespace

unsigned GetProcessUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return mask & 0777;
  }
  // umask() returns the current mask only by setting a new one, so a second call puts it back.
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

bool ReplaceFileAtomically(const char* path, Core::TIArgReturnCommand<bool, const char*>& write,
                           bool asDocument) {
  if (path == nullptr || *path == 0) return false;
  // The temporary file lies in the same folder, because rename replaces a file in one step only
  // within one file system. mkstemp fills in the X's in place.
  std::string temporary = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = true;
  if (asDocument) {
    // The document keeps the mode it had, or gets the one the user's new files get.
    struct stat earlier {};
    // fchmod ignores the umask, so it is taken off by hand: with umask 022 a new document gets
    // 0666 & ~022 = 0644.
    const mode_t mode = stat(path, &earlier) == 0 && S_ISREG(earlier.st_mode) ? earlier.st_mode & 07777
                                                                              : 0666 & ~GetProcessUmask();
    ok = fchmod(fd, mode) == 0;
  }
  ok = close(fd) == 0 && ok;
  ok = ok && write.Execute(temporary.c_str());
  // Flushing before the rename keeps the name from pointing at content that has not reached the
  // disk.
  ok = ok && SyncFile(temporary.c_str());
  ok = ok && rename(temporary.c_str(), path) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool WriteFileAtomically(const char* path, const void* data, unsigned long size) {
  if (data == nullptr && size > 0) return false;
  CBytesWriter writer(data, size);
  return ReplaceFileAtomically(path, writer);
}

bool RemoveEmptyDirectory(const char* path) {
  return path && rmdir(path) == 0;
}

bool RecurseFindFile(const char* folder, const char* name, char*& found, IFindFileCheck* check) {
  found = nullptr;
  if (!folder || (!name && !check)) return false;
  CDirectoryWalker walker(folder);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    const char* entry = walker.Item();
    if (IsDots(entry)) continue;
    if (walker.IsDirectoryItem()) {
      // A subfolder is searched when it is reached, so a hit inside it wins over a matching file
      // listed later in this folder.
      if (RecurseFindFile(Join(folder, entry).c_str(), name, found, check)) return true;
      continue;
    }
    if (check ? check->FileMatches(folder, entry) : std::strcmp(entry, name) == 0) {
      found = CFilePath(Join(folder, entry).c_str()).Detach();
      return true;
    }
  }
  return false;
}

bool RecurseFindBundle(const char* folder, const char* name, char*& found, bool searchInsideBundles,
                       IFindFileCheck* check) {
  found = nullptr;
  if (!folder || (!name && !check)) return false;
  CDirectoryWalker walker(folder);
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    const char* entry = walker.Item();
    if (IsDots(entry) || !walker.IsDirectoryItem()) continue;
    std::string path = Join(folder, entry);
    if (IsBundleDirectory(path.c_str())) {
      // A bundle is tested before its content, so the outer of two nested matches is returned. The
      // starting folder itself is never tested.
      if (check ? check->FileMatches(folder, entry) : std::strcmp(entry, name) == 0) {
        found = CFilePath(path.c_str()).Detach();
        return true;
      }
      if (!searchInsideBundles) continue;
    }
    if (RecurseFindBundle(path.c_str(), name, found, searchInsideBundles, check)) return true;
  }
  return false;
}

}  // namespace Omber::System::FileUtils
