#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptBuilder.h>
#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/Player/QlnPlayerBuilder.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PluginsFilters {

using Omber::Core::CCharString;
using Omber::Core::IMessageLog;
using Omber::System::CFilePath;
namespace FileUtils = Omber::System::FileUtils;

namespace {

#define QLN_PLIST_BUNDLE_KEYS                                            \
  "\t<key>CFBundleDevelopmentRegion</key>\n\t<string>English</string>\n" \
  "\t<key>CFBundleExecutable</key>\n\t<string>$EXEC_NAME$</string>\n"    \
  "\t<key>CFBundleGetInfoString</key>\n\t<string>$GET_INFO$</string>\n"  \
  "\t<key>CFBundleIdentifier</key>\n\t<string>$ID$</string>\n"           \
  "\t<key>CFBundleInfoDictionaryVersion</key>\n\t<string>6.0</string>\n" \
  "\t<key>CFBundlePackageType</key>\n\t<string>BNDL</string>\n"          \
  "\t<key>CFBundleSignature</key>\n\t<string>?\?\?\?</string>\n"         \
  "\t<key>CFBundleVersion</key>\n\t<string>$VERSION$</string>\n"         \
  "</dict>\n"                                                            \
  "</plist>\n"

#define QLN_PLIST_HEAD                                      \
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"            \
  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" " \
  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"   \
  "<plist version=\"1.0\">\n"                               \
  "<dict>\n"

const char kPList[] = QLN_PLIST_HEAD QLN_PLIST_BUNDLE_KEYS;

const char kAUPList[] = QLN_PLIST_HEAD
    "\t<key>AudioComponents</key>\n"
    "\t<array>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>description</key>\n\t\t\t<string>Audio Unit</string>\n"
    "\t\t\t<key>factoryFunction</key>\n\t\t\t<string>AudioUnitPlugFactoryEntry</string>\n"
    "\t\t\t<key>manufacturer</key>\n\t\t\t<string>$MANUFACTURER_ID$</string>\n"
    "\t\t\t<key>name</key>\n\t\t\t<string>$MANUFACTURER$: $FILTER_NAME$</string>\n"
    "\t\t\t<key>subtype</key>\n\t\t\t<string>$VSTID$</string>\n"
    "\t\t\t<key>type</key>\n\t\t\t<string>$FILTER_AU_TYPE$</string>\n"
    "\t\t\t<key>version</key>\n\t\t\t<integer>$HEX_VERSION_NUMBER$</integer>\n"
    "\t\t</dict>\n"
    "\t</array>\n" QLN_PLIST_BUNDLE_KEYS;

#undef QLN_PLIST_HEAD
#undef QLN_PLIST_BUNDLE_KEYS

bool Contains(const CCharString& text, const char* what) {
  return text.Find(what) >= 0;
}

std::string Adopt(char* text) {
  std::string value(text ? text : "");
  delete[] text;
  return value;
}

std::string FileName(const char* path) {
  return Adopt(CFilePath(path).BuildFileName());
}

std::string Join(const std::string& folder, const std::string& name) {
  CFilePath path(folder.c_str());
  path.Down(name.c_str());
  return path.GetChar();
}

// The text as the character data of an XML element.
std::string EscapeXml(const char* text) {
  std::string escaped;
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += *p;
    }
  }
  return escaped;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (!file) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return (std::fclose(file) == 0) && written;
}

// A real folder (a symbolic link is not one).
bool IsRealFolder(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// Messages of one export: each names a path and what went wrong.
class CReport {
 public:
  explicit CReport(IMessageLog* log) : log_(log) {}
  void Error(const std::string& path, const std::string& what) {
    ok_ = false;
    if (log_) log_->LogMessage(IMessageLog::kError, (Shown(path) + what).c_str(), 0);
  }
  // Paths that begin with `used` (the staging folder's descriptor) are named
  // as beginning with `shown` (its name).
  void ShowAs(const std::string& used, const std::string& shown) {
    used_ = used;
    shown_ = shown;
  }
  // " : cannot write file (reason)", the reason read from errno.
  static std::string CannotWrite() {
    return std::string(" : cannot write file (") + std::strerror(errno) + ")";
  }
  // `what` and the system's reason for the failure, read from errno (cleared
  // by Attempt before the step that failed).
  void Failed(const std::string& path, const std::string& what) {
    Error(path, what + " (" + (errno != 0 ? std::strerror(errno) : "no reason given by the system") + ")");
  }
  // Clears errno before a step whose failure Failed reports; always true.
  static bool Attempt() {
    errno = 0;
    return true;
  }
  bool Ok() const { return ok_; }
  std::string Shown(const std::string& path) const {
    if (used_.empty() || path.compare(0, used_.size(), used_) != 0) return path;
    return shown_ + path.substr(used_.size());
  }

 private:
  IMessageLog* log_;
  bool ok_ = true;
  std::string used_;
  std::string shown_;
};

// Trees copied and removed through descriptors -----------------------------
//
// Each folder is opened relative to its parent's descriptor, never by a path
// from the root, so a walk costs one lookup a folder however deep it goes,
// and no path grows with the depth. Links are copied as links and never
// followed below the root.

// Copies the regular file `in` (at its start) into the new `out`, keeping
// its holes: only the ranges that hold data are read and written, and the
// length is set last, so a sparse file takes no more disk in the copy than
// in the original. False with errno.
bool CopyDataKeepingHoles(int in, int out, off_t size) {
  std::vector<char> buffer(1 << 16);
  for (off_t at = 0; at < size;) {
    off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole from here on
      data = at;                  // a file system without holes: all of it is data
    }
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    for (off_t offset = data; offset < hole;) {
      const size_t want =
          static_cast<size_t>(std::min<off_t>(hole - offset, static_cast<off_t>(buffer.size())));
      const ssize_t got = ::pread(in, buffer.data(), want, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) {
        hole = offset;  // the file was cut while it was read
        size = std::min(size, offset);
        break;
      }
      for (ssize_t done = 0; done < got;) {
        const ssize_t put =
            ::pwrite(out, buffer.data() + done, static_cast<size_t>(got - done), offset + done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
          if (put == 0) errno = EIO;
          return false;
        }
        done += put;
      }
      offset += got;
    }
    at = hole;
  }
  return ::ftruncate(out, size) == 0;
}

// Copies the regular file `name` of the folder `from` as the new file
// `toName` of the folder `to`, with `mode` (less the umask), keeping its
// holes. False with errno; a copy that failed is removed.
bool CopyFileAt(int from, const char* name, int to, const char* toName, mode_t mode) {
  const int in = ::openat(from, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status {};
  if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(in);
    errno = error;
    return false;
  }
  const int out = ::openat(to, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  bool ok = CopyDataKeepingHoles(in, out, status.st_size);
  int error = ok ? 0 : errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlinkat(to, toName, 0);
    errno = error;
  }
  return ok;
}

// Opens the folder `name` of `parent` without following a link.
int OpenFolderAt(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entries of the open folder `fd` (without "." and ".."), in the order
// the folder gives them; false with errno.
bool ListFolder(int fd, std::vector<std::string>& names) {
  const int copy = ::dup(fd);
  if (copy < 0) return false;
  DIR* folder = ::fdopendir(copy);
  if (!folder) {
    const int error = errno;
    ::close(copy);
    errno = error;
    return false;
  }
  ::rewinddir(folder);
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(folder);
  errno = error;
  return error == 0;
}

// One copy of a folder's tree into a folder of the export.
struct STreeCopy {
  // The export's staging folder, which a source that holds it never copies into itself.
  dev_t stagingDevice = 0;
  ino_t stagingInode = 0;
  // The length of the path (as the bundle will name it) of the destination folder.
  size_t shownLength = 0;
};

// Copies what the folder `from` holds into the folder `to` (which exists),
// `depth` levels below the copy's root. False with errno at the first
// failure: a folder deeper than CQlnPlayerBuilder::kDeepestFolder or a path
// in the bundle too long for the system to name (ENAMETOOLONG), an entry
// that is not a file, folder or link (EINVAL).
bool CopyTreeAt(int from, int to, const STreeCopy& copy, size_t shownLength, int depth) {
  std::vector<std::string> names;
  if (!ListFolder(from, names)) return false;
  for (const std::string& name : names) {
    // The bundle's files must be reachable by name, as the loader reads them.
    if (shownLength + 1 + name.size() >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
    struct stat status {};
    if (::fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(status.st_mode)) {
      if (status.st_dev == copy.stagingDevice && status.st_ino == copy.stagingInode) continue;
      if (depth + 1 > CQlnPlayerBuilder::kDeepestFolder) {
        errno = ENAMETOOLONG;
        return false;
      }
      if (::mkdirat(to, name.c_str(), 0755) != 0 && errno != EEXIST) return false;
      const int source = OpenFolderAt(from, name.c_str());
      if (source < 0) return false;
      const int destination = OpenFolderAt(to, name.c_str());
      if (destination < 0) {
        const int error = errno;
        ::close(source);
        errno = error;
        return false;
      }
      const bool ok = CopyTreeAt(source, destination, copy, shownLength + 1 + name.size(), depth + 1);
      const int error = errno;
      ::close(source);
      ::close(destination);
      errno = error;
      if (!ok) return false;
    } else if (S_ISLNK(status.st_mode)) {
      std::vector<char> target(static_cast<size_t>(PATH_MAX));
      const ssize_t length = ::readlinkat(from, name.c_str(), target.data(), target.size() - 1);
      if (length < 0) return false;
      target[static_cast<size_t>(length)] = '\0';
      ::unlinkat(to, name.c_str(), 0);
      if (::symlinkat(target.data(), to, name.c_str()) != 0) return false;
    } else if (S_ISREG(status.st_mode)) {
      if (!CopyFileAt(from, name.c_str(), to, name.c_str(), 0644)) return false;
    } else {
      errno = EINVAL;
      return false;
    }
  }
  return true;
}

// Copies the folder `source` into the folder at `destination` (made when it
// is not there), whose path in the bundle is `shown`. False with errno.
bool CopyTree(const std::string& source, const std::string& destination, const std::string& shown,
              const STreeCopy& copy) {
  const int from = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (from < 0) return false;
  if (::mkdir(destination.c_str(), 0755) != 0 && errno != EEXIST) {
    const int error = errno;
    ::close(from);
    errno = error;
    return false;
  }
  const int to = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    errno = error;
    return false;
  }
  const bool ok = CopyTreeAt(from, to, copy, shown.size(), 0);
  const int error = errno;
  ::close(from);
  ::close(to);
  errno = error;
  return ok;
}

// Removes what the open folder `fd` holds, never following a link. False
// when something stayed.
bool EmptyFolderAt(int fd) {
  std::vector<std::string> names;
  bool ok = ListFolder(fd, names);
  for (const std::string& name : names) {
    struct stat status {};
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      const int inner = OpenFolderAt(fd, name.c_str());
      if (inner < 0 || !EmptyFolderAt(inner)) ok = false;
      if (inner >= 0) ::close(inner);
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  return ok;
}

// Gives the staged entry `name` of the folder `fd` (and all it holds) the
// permissions of an installed bundle: folders and the executables (files in
// "MacOS", "x64" or "Win32", or the entry itself when `executable`) 0755,
// other files 0644, less the umask; links are left as they are. False with
// errno.
bool SetInstalledModesAt(int fd, const std::string& name, bool executable, mode_t mask) {
  struct stat status {};
  if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(status.st_mode)) return true;
  if (!S_ISDIR(status.st_mode))
    return ::fchmodat(fd, name.c_str(), (executable ? 0755 : 0644) & ~mask, 0) == 0;
  const int folder = OpenFolderAt(fd, name.c_str());
  if (folder < 0) return false;
  bool ok = ::fchmod(folder, 0755 & ~mask) == 0;
  std::vector<std::string> names;
  ok = ListFolder(folder, names) && ok;
  const bool holdsExecutables = name == "MacOS" || name == "x64" || name == "Win32";
  for (const std::string& entry : names)
    if (ok) ok = SetInstalledModesAt(folder, entry, holdsExecutables, mask);
  const int error = errno;
  ::close(folder);
  errno = error;
  return ok;
}

// The folder in which one export is built: created fresh beside the target
// and removed with whatever it still holds when the export ends. It is used
// through the descriptor opened on it as it was made, never by its name: its
// own entries by openat and renameat relative to it, and the copies and
// writes of deeper files beneath /proc/self/fd/<descriptor>, which is that
// folder whatever its name becomes. A process that renames it away and puts
// a link (or another folder) in its place redirects nothing.
class CStagingFolder {
 public:
  CStagingFolder(int parent, const std::string& parentPath, const std::string& name,
                 CQlnPlayerBuilder::IStagingListener* listener)
      : parent_(parent), listener_(listener) {
    // The name is chosen and told first, then the folder made under it
    // (exclusively, as mkdtemp does) and opened without following a link.
    std::random_device device;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string entry = "." + name + ".export-";
      for (int i = 0; i < 6; ++i) entry += kLetters[device() % (sizeof(kLetters) - 1)];
      const std::string candidate = Join(parentPath, entry);
      if (listener_) listener_->Staging(candidate, false);
      if (::mkdirat(parent_, entry.c_str(), 0700) == 0) {
        fd_ = ::openat(parent_, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat made {};
        struct stat through {};
        // The descriptor's folder is the one just made (ours, empty, private), and its path
        // under /proc reaches it.
        if (fd_ >= 0 && ::fstat(fd_, &made) == 0 && made.st_uid == ::geteuid() && (made.st_mode & 077) == 0 &&
            ::stat(DescriptorPath(fd_).c_str(), &through) == 0 && through.st_dev == made.st_dev &&
            through.st_ino == made.st_ino) {
          entry_ = entry;
          path_ = candidate;
          used_ = DescriptorPath(fd_);
          if (listener_) listener_->Staging(path_, true);
          return;
        }
        const int error = errno != 0 ? errno : EACCES;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlinkat(parent_, entry.c_str(), AT_REMOVEDIR);
        if (listener_) listener_->Staging(std::string(), false);
        errno = error;
        return;
      }
      const int error = errno;
      if (listener_) listener_->Staging(std::string(), false);
      errno = error;
      if (error != EEXIST) return;
    }
  }
  ~CStagingFolder() {
    if (fd_ < 0) return;
    // What it holds goes through the descriptor; the folder itself, when its
    // entry in the parent is still it.
    EmptyFolderAt(fd_);
    struct stat made {};
    struct stat named {};
    if (::fstat(fd_, &made) == 0 && ::fstatat(parent_, entry_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == made.st_dev && named.st_ino == made.st_ino)
      ::unlinkat(parent_, entry_.c_str(), AT_REMOVEDIR);
    ::close(fd_);
    // A folder that would not go stays known to the listener.
    if (listener_ && !Exists(path_)) listener_->Staging(std::string(), false);
  }
  CStagingFolder(const CStagingFolder&) = delete;
  CStagingFolder& operator=(const CStagingFolder&) = delete;

  bool IsValid() const { return fd_ >= 0; }
  int GetDescriptor() const { return fd_; }
  // The path that reaches the folder through its descriptor, for the steps
  // that take paths.
  const std::string& GetUsedPath() const { return used_; }
  // Its name, for messages.
  const std::string& GetPath() const { return path_; }

 private:
  static std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

  int parent_;
  int fd_ = -1;
  std::string entry_;
  std::string path_;
  std::string used_;
  CQlnPlayerBuilder::IStagingListener* listener_;
};

// A folder held open for the *at calls, closed with it.
class CFolderDescriptor {
 public:
  explicit CFolderDescriptor(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~CFolderDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  CFolderDescriptor(const CFolderDescriptor&) = delete;
  CFolderDescriptor& operator=(const CFolderDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Whether `relative` names a regular file below the folder of `fd`.
bool IsRegularFileAt(int fd, const std::string& relative) {
  struct stat status {};
  return ::fstatat(fd, relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// Brackets the renames that put an export in place, for the listener.
class CPlacing {
 public:
  explicit CPlacing(CQlnPlayerBuilder::IStagingListener* listener) : listener_(listener) {
    if (listener_) listener_->Placing(true);
  }
  ~CPlacing() {
    if (listener_) listener_->Placing(false);
  }
  CPlacing(const CPlacing&) = delete;
  CPlacing& operator=(const CPlacing&) = delete;

 private:
  CQlnPlayerBuilder::IStagingListener* listener_;
};

// What one export writes, as paths inside the staging folder.
struct CLayout {
  std::string executableName;
  std::string executable;
  std::string plistFolder;  // empty: no property lists
  std::string dataFolder;
};

}  // namespace

const char* CQlnPlayerBuilder::GetPListContent() {
  return kPList;
}

const char* CQlnPlayerBuilder::GetAUPListContent() {
  return kAUPList;
}

std::uint32_t CQlnPlayerBuilder::GetVersionNumber(const char* version) {
  const std::string text(version ? version : "");
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(text.substr(start));
  auto number = [](const std::string& part) {
    return static_cast<std::uint32_t>(std::strtoul(part.c_str(), nullptr, 10));
  };
  // Each field is kept inside its bits, so that a large minor or patch
  // number cannot change the major one.
  std::uint32_t packed = (number(parts[0]) & 0xFFFF) << 16;
  if (parts.size() >= 3) return packed | (number(parts[1]) & 0xFF) << 8 | (number(parts[2]) & 0xFF);
  if (parts.size() == 2) {
    int shift = 8;
    bool leading = true;
    for (char c : parts[1]) {
      if (shift < 0 || c < '0' || c > '9') break;
      if (leading && c == '0') {
        shift -= 8;
        continue;
      }
      leading = false;
      packed |= static_cast<std::uint32_t>(c - '0') << shift;
      shift -= 8;
    }
  }
  return packed;
}

CCharString CQlnPlayerBuilder::GetBundleIdentifier(const CQlnPlayerProject& project,
                                                   const char* executableName) {
  const auto& metadata = project.GetMetadata();
  std::string id = metadata.GetIdentification().manufacturerReverseId.GetChar();
  if (id.empty()) id = std::string("com.") + metadata.GetProductInfo().GetManufacturerName();
  id += ".";
  id += executableName ? executableName : "";
  std::string clean;
  for (char c : id) {
    if (c == ' ' || c == '\t') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    clean += allowed ? c : '-';
  }
  return CCharString(clean.c_str());
}

bool CheckFileExists(const char* path, IMessageLog* log) {
  if (FileUtils::FileExists(path)) return true;
  if (log)
    log->LogMessage(IMessageLog::kError, (std::string(path ? path : "") + " : cannot access file").c_str(),
                    0);
  return false;
}

int DoPreprocess(const char* code, const char*, int, Omber::AngelScriptEngine::CScriptBuilder*,
                 void* userData) {
  auto* file = static_cast<std::FILE*>(userData);
  if (code && file) {
    std::fputs(code, file);
    std::fputs("\n", file);
  }
  return 0;
}

bool CQlnPlayerBuilder::CreatePlugin(const char* targetPath, IMessageLog* log) const {
  CReport report(log);
  const std::string target = CFilePath(targetPath).GetChar();

  // 1. Every input exists.
  bool inputs = CheckFileExists(sourceScriptPath, log);
  inputs = CheckFileExists(playerExecutablePath, log) && inputs;
  for (const CCharString* folder : {&skinsFolderPath, &presetsFolderPath, &extraDataFolderPath})
    if (!folder->IsEmpty()) inputs = CheckFileExists(*folder, log) && inputs;
  if (!exportedProject) {
    report.Error(target, " : no project to export");
    return false;
  }
  if (!inputs || target.empty()) return false;

  // 2. The folder that will hold the target, and the staging folder in it.
  CFilePath targetFile(target.c_str());
  targetFile.RemoveEndSeparator();
  const std::string name = FileName(targetFile);
  const std::string parent = Adopt(targetFile.BuildPath());
  if (name.empty() || (!parent.empty() && !FileUtils::IsDirectory(parent.c_str()) && CReport::Attempt() &&
                       !FileUtils::RecurseCreateFolder(parent.c_str()))) {
    report.Failed(parent, " : cannot create directory");
    return false;
  }
  CReport::Attempt();
  const std::string parentPath = parent.empty() ? "." : parent;
  const CFolderDescriptor parentFolder(parentPath);
  if (parentFolder.Get() < 0) {
    report.Failed(parent, " : cannot open directory");
    return false;
  }
  CStagingFolder staging(parentFolder.Get(), parentPath, name, stagingListener);
  if (!staging.IsValid()) {
    report.Failed(parent, " : cannot create directory");
    return false;
  }
  report.ShowAs(staging.GetUsedPath(), staging.GetPath());
  const std::string staged = Join(staging.GetUsedPath(), name);
  const bool mac = Contains(targetPlatform, "mac");
  const bool aax = Contains(targetPlatform, "aax");
  const bool win = Contains(targetPlatform, "win");

  // 3. and 4. The executable's name and place.
  CLayout layout;
  layout.executableName = mac ? Adopt(CFilePath(name.c_str()).BuildFileNoExtension()) : name;
  if (mac || aax) {
    const char* folder = Contains(targetPlatform, "x86")   ? "Win32"
                         : Contains(targetPlatform, "x64") ? "x64"
                         : mac                             ? "MacOS"
                                                           : nullptr;
    std::string place = Join(staged, "Contents");
    if (folder) place = Join(place, folder);
    if (!FileUtils::RecurseCreateFolder(place.c_str()))
      report.Error(Join(target, "Contents"), " : cannot create folder");
    layout.executable = Join(place, layout.executableName);
    layout.plistFolder = mac ? Join(staged, "Contents") : std::string();
  } else {
    layout.executable = staged;
  }

  // 5. Property lists.
  const auto& metadata = exportedProject->GetMetadata();
  const auto& product = metadata.GetProductInfo();
  if (!layout.plistFolder.empty() && report.Ok()) {
    const bool au = Contains(targetPlatform, "au.mac");
    std::string plist = au ? kAUPList : kPList;
    ReplaceAll(plist, "$EXEC_NAME$", EscapeXml(layout.executableName.c_str()));
    ReplaceAll(plist, "$ID$", GetBundleIdentifier(*exportedProject, layout.executableName.c_str()).GetChar());
    ReplaceAll(plist, "$VERSION$", EscapeXml(product.GetVersion()));
    ReplaceAll(plist, "$GET_INFO$", EscapeXml(product.GetVersion()));
    if (au) {
      const auto& ids = metadata.GetIdentification();
      const auto category = product.GetCategory();
      ReplaceAll(plist, "$MANUFACTURER_ID$", EscapeXml(FourCharCodeToString(ids.manufacturerAppleId)));
      ReplaceAll(plist, "$VSTID$", EscapeXml(FourCharCodeToString(ids.identifier)));
      ReplaceAll(plist, "$MANUFACTURER$", EscapeXml(product.GetManufacturerName()));
      ReplaceAll(plist, "$FILTER_NAME$", EscapeXml(product.GetName()));
      ReplaceAll(plist, "$FILTER_AU_TYPE$",
                 category == Omber::Audio::DSP::FilterCategory::kInstrument   ? "aumu"
                 : category == Omber::Audio::DSP::FilterCategory::kMIDIEffect ? "aumi"
                                                                              : "aumf");
      ReplaceAll(plist, "$HEX_VERSION_NUMBER$", std::to_string(GetVersionNumber(product.GetVersion())));
    }
    if (CReport::Attempt() && !WriteWholeFile(Join(layout.plistFolder, "Info.plist"), plist))
      report.Failed(Join(Join(target, "Contents"), "Info.plist"), " : cannot generate file");
    else if (CReport::Attempt() && !WriteWholeFile(Join(layout.plistFolder, "PkgInfo"), "BNDL????"))
      report.Failed(Join(Join(target, "Contents"), "PkgInfo"), " : cannot generate file");
  }

  // 6. The executable.
  if (report.Ok() && !FileUtils::CopyToNewFile(playerExecutablePath, layout.executable.c_str()))
    report.Error(layout.executable, CReport::CannotWrite());
  if (report.Ok() && (mac || aax) && !helperExecutablePath.IsEmpty()) {
    const std::string helper =
        Join(layout.executable.substr(0, layout.executable.find_last_of('/')), "omber-helper");
    if (!FileUtils::CopyToNewFile(helperExecutablePath, helper.c_str()))
      report.Error(helper, CReport::CannotWrite());
  }

  // 7. The data folder, new in the staging folder.
  std::string dataFolderEntry;  // the staging entry that holds it, when it is not the bundle
  if (report.Ok()) {
    char* folder = nullptr;
    if (win) {
      const std::string of = aax ? layout.executable : staged;
      Omber::System::ApplicationUtils::GetWinBundleApplicationDataPath(of.c_str(), folder);
      if (!aax) dataFolderEntry = FileName(folder);
    } else if (mac) {
      Omber::System::ApplicationUtils::GetMacBundleApplicationDataPath(staged.c_str(), folder);
    } else {
      report.Error(target, " : unsupported platform");
    }
    layout.dataFolder = Adopt(folder);
    if (report.Ok() && CReport::Attempt() && !FileUtils::RecurseCreateFolder(layout.dataFolder.c_str()))
      report.Failed(layout.dataFolder, " : cannot create directory");
  }
  if (!report.Ok()) return false;

  // 8. The script, pre-processed into one file or copied.
  const std::string resources = Join(layout.dataFolder, "Resources");
  const std::string scripts = Join(resources, "dsp-scripts");
  const std::string extension = Adopt(CFilePath(sourceScriptPath).BuildExtension());
  const std::string exported = Join(scripts, "default" + extension);
  if (CReport::Attempt() && !FileUtils::RecurseCreateFolder(scripts.c_str())) {
    report.Failed(scripts, " : cannot create directory");
  } else if (extension == ".bin" || extension == ".x86" || extension == ".x64") {
    if (!FileUtils::CopyToNewFile(sourceScriptPath, exported.c_str()))
      report.Error(exported, CReport::CannotWrite());
  } else {
    std::FILE* file = std::fopen(exported.c_str(), "wbx");
    if (!file) {
      report.Error(exported, CReport::CannotWrite());
    } else {
      Omber::AngelScriptEngine::CASEngine engine;
      Omber::AngelScriptEngine::CScriptBuilder builder;
      builder.SetPreproCallback(DoPreprocess, file);
      if (!engine.Initialize(log) || builder.StartNewModule(engine.GetEngine(), "export") < 0 ||
          builder.AddSectionFromFile(sourceScriptPath) < 0)
        report.Error(exported, " : failed preprocessing file");
      const bool written = !std::ferror(file);
      if (std::fclose(file) != 0 || !written) report.Error(exported, CReport::CannotWrite());
    }
  }
  // Folders are copied through descriptors, holes kept; a path is measured as the bundle in
  // place will name it.
  STreeCopy treeCopy;
  {
    struct stat made {};
    if (::fstat(staging.GetDescriptor(), &made) == 0) {
      treeCopy.stagingDevice = made.st_dev;
      treeCopy.stagingInode = made.st_ino;
    }
  }
  std::string placedParent = parentPath;
  if (placedParent.empty() || placedParent[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    placedParent = std::string(cwd ? cwd : "") + "/" + placedParent;
    std::free(cwd);
  }
  const auto placedPath = [&](const std::string& inStaging) {
    return placedParent + inStaging.substr(staging.GetUsedPath().size());
  };
  const std::string sourceData = Adopt(CFilePath(sourceScriptPath).BuildFilePathNoExtension()) + "-data";
  if (report.Ok() && FileUtils::IsDirectory(sourceData.c_str())) {
    const std::string exportedData = Adopt(CFilePath(exported.c_str()).BuildFilePathNoExtension()) + "-data";
    if (CReport::Attempt() && !CopyTree(sourceData, exportedData, placedPath(exportedData), treeCopy))
      report.Failed(exportedData, " : cannot write into directory");
  }

  // 9. The project file, read back.
  if (report.Ok()) {
    const std::string projectFile = Join(resources, "plugin.dat");
    if (CReport::Attempt() && (!exportedProject->SaveProjectFile(projectFile.c_str()) ||
                               !exportedProject->LoadProjectFile(projectFile.c_str())))
      report.Failed(projectFile, " : failed to create file");
  }

  // 10. to 12. Skins, presets and further data.
  auto copy = [&](const CCharString& source, const std::string& destination, const char* what) {
    if (report.Ok() && CReport::Attempt() &&
        !CopyTree(source.GetChar(), destination, placedPath(destination), treeCopy))
      report.Failed(std::string(source.GetChar()) + what, report.Shown(destination));
  };
  const std::string skins = Join(layout.dataFolder, "Skins");
  if (report.Ok() && CReport::Attempt() && !FileUtils::CreateFolder(skins.c_str()))
    report.Failed(skins, " : cannot create directory");
  if (!skinsFolderPath.IsEmpty()) copy(skinsFolderPath, skins, " : cannot copy directory to ");
  if (!presetsFolderPath.IsEmpty())
    copy(presetsFolderPath, Join(layout.dataFolder, "Presets"), " : cannot copy directory to ");
  if (!extraDataFolderPath.IsEmpty())
    copy(extraDataFolderPath, layout.dataFolder, " : cannot copy directory content to ");
  if (!report.Ok()) return false;

  // Into place: each staged entry replaces an earlier export of the same
  // name, which goes into the staging folder and is removed with it.
  std::vector<std::string> entries = {name};
  if (!dataFolderEntry.empty()) entries.push_back(dataFolderEntry);
  const std::string stagedDataRelative = layout.dataFolder.substr(staging.GetUsedPath().size() + 1);
  for (const std::string& entry : entries) {
    const std::string destination = Join(parent, entry);
    if (!Exists(destination)) continue;
    // An earlier export holds the project where this one puts it; a plain
    // file is an earlier executable of a single-file target.
    const std::string relative = entry == name && stagedDataRelative.rfind(name + "/", 0) == 0
                                     ? stagedDataRelative.substr(name.size() + 1)
                                     : std::string();
    const bool isExport =
        IsRealFolder(destination)
            ? FileUtils::FileExists(
                  Join(Join(Join(destination, relative), "Resources"), "plugin.dat").c_str())
            : !IsRealFolder(staging.GetUsedPath() + "/" + entry);
    if (!isExport) {
      // A link is never followed, even to an earlier export: the export would land elsewhere.
      struct stat link {};
      const bool isLink = ::lstat(destination.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      report.Error(destination, isLink ? " : already exists as a symbolic link, which an export does not "
                                         "follow or replace"
                                       : " : already exists and is not an exported plug-in");
      return false;
    }
  }
  // What the placed export must hold, relative to the target's folder.
  std::vector<std::string> whole = {layout.executable.substr(staging.GetUsedPath().size() + 1),
                                    Join(Join(stagedDataRelative, "Resources"), "plugin.dat")};
  if (!layout.plistFolder.empty())
    whole.push_back(Join(layout.plistFolder.substr(staging.GetUsedPath().size() + 1), "Info.plist"));
  const int from = staging.GetDescriptor();
  const int to = parentFolder.Get();
  std::vector<std::pair<std::string, std::string>> moved;  // entry, where the earlier one went
  // Undoes the entries already moved, so that the earlier export stays whole.
  auto undo = [&] {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      ::renameat(to, it->first.c_str(), from, it->first.c_str());
      if (!it->second.empty()) ::renameat(from, it->second.c_str(), to, it->first.c_str());
    }
  };
  // The export gets an installed bundle's permissions before it is placed, so that it is never
  // in place with the staging folder's private modes.
  const mode_t mask = static_cast<mode_t>(FileUtils::GetProcessUmask());
  for (const std::string& entry : entries)
    if (CReport::Attempt() &&
        !SetInstalledModesAt(from, entry, !IsRealFolder(staging.GetUsedPath() + "/" + entry), mask)) {
      report.Failed(Join(staging.GetPath(), entry), " : cannot set its permissions");
      return false;
    }
  // The target's folder is still the one opened at the start: one renamed or replaced since
  // would take the export somewhere the user did not name.
  const auto folderMoved = [&] {
    struct stat opened {};
    struct stat named {};
    return ::fstat(to, &opened) != 0 || ::stat(parentPath.c_str(), &named) != 0 ||
           opened.st_dev != named.st_dev || opened.st_ino != named.st_ino;
  };
  std::string shownParent = parentPath;
  while (shownParent.size() > 1 && shownParent.back() == '/') shownParent.pop_back();
  const std::string movedText = " : the folder " + shownParent +
                                " was moved or replaced during the export; nothing was exported, an earlier "
                                "export stays as it was";
  CPlacing placing(stagingListener);
  if (folderMoved()) {
    report.Error(target, movedText);
    return false;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    const std::string previous = ".previous-" + std::to_string(i);
    struct stat status {};
    const bool hadPrevious = ::fstatat(to, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    bool ok = !hadPrevious || ::renameat(to, entry.c_str(), from, previous.c_str()) == 0;
    int error = ok ? 0 : errno;
    if (ok && ::renameat(from, entry.c_str(), to, entry.c_str()) != 0) {
      error = errno;
      if (hadPrevious) ::renameat(from, previous.c_str(), to, entry.c_str());
      ok = false;
    }
    if (!ok) {
      undo();
      errno = error;
      report.Error(Join(parent, entry), CReport::CannotWrite());
      return false;
    }
    moved.emplace_back(entry, hadPrevious ? previous : std::string());
  }
  if (stagingListener) stagingListener->Placed();
  if (folderMoved()) {
    undo();
    report.Error(target, movedText);
    return false;
  }
  // The export in place is whole, or it is not exported.
  for (const std::string& file : whole) {
    if (IsRegularFileAt(to, file)) continue;
    undo();
    report.Error(target, " : the exported bundle is not whole once in place (" + Join(parent, file) +
                             " is missing); nothing was exported");
    return false;
  }
  return true;
}

}  // namespace PluginsFilters
