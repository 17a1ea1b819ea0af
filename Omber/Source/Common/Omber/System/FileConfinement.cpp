#include <Omber/System/FileConfinement.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace Omber::System {

CFileDescriptor& CFileDescriptor::operator=(CFileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

CFileDescriptor::~CFileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

namespace {

// The innermost opened-file name of this thread.
thread_local COpenedFileName* openedNames = nullptr;

}  // namespace

COpenedFileName::COpenedFileName(std::string path, int fd)
    : path_(std::move(path)), fd_(fd), previous_(openedNames) {
  openedNames = this;
}

COpenedFileName::~COpenedFileName() {
  // Taken out of the thread's list wherever it is (holders may go in any order).
  for (COpenedFileName** link = &openedNames; *link != nullptr; link = &(*link)->previous_)
    if (*link == this) {
      *link = previous_;
      break;
    }
}

std::string OpenedPath(char const* path) {
  std::string const name = path != nullptr ? path : "";
  for (COpenedFileName const* opened = openedNames; opened != nullptr; opened = opened->previous_)
    if (opened->fd_ >= 0 && opened->path_ == name) return DescriptorPath(opened->fd_);
  return name;
}

namespace {

constexpr int kMaxLinks = 40;

std::atomic<unsigned> temporaryCount{0};

// The components of a path ("" and "." dropped, ".." kept).
std::deque<std::string> Split(std::string const& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// The path with ".." taken lexically (a ".." removes the component before it): the path as its
// text names it, before any link is followed; the walk then checks every component of the result.
std::string Lexical(std::string const& path) {
  std::deque<std::string> parts;
  for (std::string& part : Split(path)) {
    if (part != "..")
      parts.push_back(std::move(part));
    else if (!parts.empty())
      parts.pop_back();
  }
  std::string result;
  for (std::string const& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

// The path with "" and "." components dropped, as a list; ".." kept.
std::string Join(std::deque<std::string> const& parts) {
  std::string path;
  for (std::string const& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// Whether `parts` begins with `prefix`; the rest goes to `rest`.
bool StartsWith(std::deque<std::string> const& parts, std::deque<std::string> const& prefix,
                std::deque<std::string>& rest) {
  if (parts.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (parts[i] != prefix[i]) return false;
  rest.assign(parts.begin() + static_cast<std::ptrdiff_t>(prefix.size()), parts.end());
  return true;
}

std::string RealPath(std::string const& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

std::string Reason(int error) {
  return std::strerror(error);
}

// Opens a regular file found as `name` in `folder` without blocking and without following a
// link, then makes it blocking again. `single`: a file with other hard links is refused.
CFileDescriptor OpenRegular(int folder, std::string const& name, int flags, bool single, std::string& why) {
  CFileDescriptor fd(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.IsOpen()) {
    // A FIFO opened for writing without a reader answers ENXIO.
    why = errno == ENXIO ? "it is not a regular file" : Reason(errno);
    return {};
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "it is not a regular file";
    return {};
  }
  if (single && status.st_nlink > 1) {
    why = "it has " + std::to_string(status.st_nlink - 1) +
          " other hard link(s): a file of the folder that is also a file elsewhere is not opened";
    return {};
  }
  int const current = ::fcntl(fd.Get(), F_GETFL);
  if (current < 0 || ::fcntl(fd.Get(), F_SETFL, current & ~O_NONBLOCK) != 0) {
    why = Reason(errno);
    return {};
  }
  return fd;
}

// One walk from an open folder. Returns the result, or sets `restart` to an absolute path to
// resolve afresh (a link with an absolute target), or fails with `why`.
struct CWalk {
  CFileConfinement::EOpen mode;
  bool anywhere;
  // Whether files may be written in an open folder.
  std::function<bool(int)> mayWriteIn;
  // Whether a file read in an open folder may have other hard links.
  std::function<bool(int)> mayReadLinkedIn;
  int links = 0;
  // Whether the last component was reached through a link (also across absolute targets).
  bool viaLink = false;

  CFileDescriptor Run(int root, std::deque<std::string> parts, std::string* name, std::string& restart,
                      std::string& why) {
    std::vector<CFileDescriptor> folders;
    folders.emplace_back(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!folders.back().IsOpen()) {
      why = Reason(errno);
      return {};
    }
    while (!parts.empty()) {
      std::string const part = std::move(parts.front());
      parts.pop_front();
      bool const last = parts.empty();
      if (part == "..") {
        if (folders.size() > 1)
          folders.pop_back();
        else if (!anywhere) {
          why = "it leads out of the allowed folders";
          return {};
        }
        continue;
      }
      int const folder = folders.back().Get();
      struct stat status {};
      bool const exists = ::fstatat(folder, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
      if (!exists && errno != ENOENT) {
        why = Reason(errno);
        return {};
      }
      if (exists && S_ISLNK(status.st_mode)) {
        if (++links > kMaxLinks) {
          why = "it goes through too many links";
          return {};
        }
        char target[PATH_MAX];
        ssize_t const size = ::readlinkat(folder, part.c_str(), target, sizeof target - 1);
        if (size <= 0) {
          why = size < 0 ? Reason(errno) : "it is an empty link";
          return {};
        }
        std::string const text(target, static_cast<std::size_t>(size));
        viaLink = viaLink || last;
        std::deque<std::string> followed = Split(text);
        if (text[0] == '/') {
          // Resolved afresh against every folder, with what remained after the link.
          followed.insert(followed.end(), parts.begin(), parts.end());
          restart = Join(followed);
          return {};
        }
        parts.insert(parts.begin(), followed.begin(), followed.end());
        continue;
      }
      if (!last) {
        if (!exists) {
          why = "a folder on its way does not exist";
          return {};
        }
        if (!S_ISDIR(status.st_mode)) {
          why = "a component on its way is not a folder";
          return {};
        }
        CFileDescriptor next(::openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen()) {
          why = Reason(errno);
          return {};
        }
        folders.push_back(std::move(next));
        continue;
      }
      return OpenLast(folder, part, exists, status, name, why);
    }
    // The path names a folder itself.
    if (mode != CFileConfinement::EOpen::kFolder) {
      why = "it is a folder";
      return {};
    }
    CFileDescriptor fd(::openat(folders.back().Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) why = Reason(errno);
    return fd;
  }

  CFileDescriptor OpenLast(int folder, std::string const& part, bool exists, struct stat const& status,
                           std::string* name, std::string& why) const {
    using EOpen = CFileConfinement::EOpen;
    if (!exists && (mode == EOpen::kRead || mode == EOpen::kFolder)) {
      why = "it does not exist";
      return {};
    }
    if ((mode == EOpen::kWrite || mode == EOpen::kParent) && !anywhere && !mayWriteIn(folder)) {
      why = "it lies in a folder that may only be read";
      return {};
    }
    if (!exists && viaLink) {
      why = "it is a link to nothing";
      return {};
    }
    switch (mode) {
      case EOpen::kRead:
        return OpenRegular(folder, part, O_RDONLY, !anywhere && !mayReadLinkedIn(folder), why);
      case EOpen::kFolder: {
        if (!S_ISDIR(status.st_mode)) {
          why = "it is not a folder";
          return {};
        }
        CFileDescriptor fd(::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.IsOpen()) why = Reason(errno);
        return fd;
      }
      case EOpen::kWrite: {
        if (exists) {
          CFileDescriptor fd = OpenRegular(folder, part, O_WRONLY, !anywhere, why);
          if (fd.IsOpen() && ::ftruncate(fd.Get(), 0) != 0) {
            why = Reason(errno);
            return {};
          }
          return fd;
        }
        CFileDescriptor fd(::openat(folder, part.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
        if (!fd.IsOpen()) why = Reason(errno);
        return fd;
      }
      case EOpen::kParent: {
        if (exists && !S_ISREG(status.st_mode)) {
          why = "it is not a regular file";
          return {};
        }
        CFileDescriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.IsOpen()) {
          why = Reason(errno);
          return {};
        }
        if (name != nullptr) *name = part;
        return fd;
      }
    }
    return {};
  }
};

}  // namespace

CFileConfinement CFileConfinement::Anywhere() {
  CFileConfinement confinement;
  confinement.anywhere_ = true;
  return confinement;
}

void CFileConfinement::AddFolder(std::string const& folder, EAccess access, ELinks links) {
  if (folder.empty() || folder[0] != '/') return;
  folders_.push_back(folder);
  access_.push_back(access);
  links_.push_back(links);
}

std::vector<std::size_t> CFileConfinement::NearestFolders(int folder) const {
  // The folders as they are now (they are trusted: their own paths may hold links).
  std::vector<struct stat> roots(folders_.size());
  std::vector<bool> found(folders_.size());
  for (std::size_t i = 0; i < folders_.size(); ++i) found[i] = ::stat(folders_[i].c_str(), &roots[i]) == 0;
  // Up from the folder by its descriptor: the first confinement folder met decides.
  CFileDescriptor current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  struct stat previous {};
  std::vector<std::size_t> matched;
  for (int depth = 0; current.IsOpen() && depth < 4096; ++depth) {
    struct stat status {};
    if (::fstat(current.Get(), &status) != 0) return {};
    if (depth > 0 && status.st_dev == previous.st_dev && status.st_ino == previous.st_ino) return {};
    for (std::size_t i = 0; i < folders_.size(); ++i)
      if (found[i] && roots[i].st_dev == status.st_dev && roots[i].st_ino == status.st_ino)
        matched.push_back(i);
    if (!matched.empty()) return matched;
    previous = status;
    current = CFileDescriptor(::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return {};
}

bool CFileConfinement::MayWriteIn(int folder) const {
  // A folder given both ways is read only.
  std::vector<std::size_t> const nearest = NearestFolders(folder);
  return !nearest.empty() && std::none_of(nearest.begin(), nearest.end(),
                                          [this](std::size_t i) { return access_[i] == EAccess::kReadOnly; });
}

bool CFileConfinement::MayReadLinkedIn(int folder) const {
  if (std::find(links_.begin(), links_.end(), ELinks::kAnyLinks) == links_.end()) return false;
  std::vector<std::size_t> const nearest = NearestFolders(folder);
  return !nearest.empty() && std::all_of(nearest.begin(), nearest.end(),
                                         [this](std::size_t i) { return links_[i] == ELinks::kAnyLinks; });
}

CFileDescriptor CFileConfinement::OpenToRead(char const* path, std::string& why) const {
  return Open(path, EOpen::kRead, nullptr, why);
}

CFileDescriptor CFileConfinement::OpenToWrite(char const* path, std::string& why) const {
  return Open(path, EOpen::kWrite, nullptr, why);
}

CFileDescriptor CFileConfinement::OpenFolder(char const* path, std::string& why) const {
  return Open(path, EOpen::kFolder, nullptr, why);
}

CFileDescriptor CFileConfinement::OpenParent(char const* path, std::string& name, std::string& why) const {
  return Open(path, EOpen::kParent, &name, why);
}

bool CFileConfinement::ReplaceFile(char const* path, Core::TIArgReturnCommand<bool, char const*>& write,
                                   std::string& why, std::string* note) const {
  std::string name;
  CFileDescriptor folder = OpenParent(path, name, why);
  if (!folder.IsOpen()) return false;
  struct stat old {};
  bool const exists = ::fstatat(folder.Get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    why = "it is not a regular file";
    return false;
  }
  // The new file is written without a name in the folder (O_TMPFILE) where the file system allows
  // it, else under a new name created where nothing is.
  auto newName = [&name] {
    return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(temporaryCount.fetch_add(1));
  };
  std::string temporary;
  CFileDescriptor file(::openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  bool const unnamed = file.IsOpen();
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    temporary = newName();
    file = CFileDescriptor(::openat(folder.Get(), temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
    if (!file.IsOpen() && errno != EEXIST) break;
  }
  if (!file.IsOpen()) {
    why = Reason(errno);
    return false;
  }
  // The writer reaches the new file through its descriptor: whatever a name in the folder comes to
  // name meanwhile, the bytes go to this file.
  bool ok = write.Execute(DescriptorPath(file.Get()).c_str());
  if (!ok) why = "it could not be written";
  struct stat written {};
  if (ok) {
    // The mode of the file replaced, set after the writing (a read-only file stays read-only).
    ok = ::fstat(file.Get(), &written) == 0 && (!exists || ::fchmod(file.Get(), old.st_mode & 0777) == 0) &&
         ::fsync(file.Get()) == 0;
    if (!ok) why = Reason(errno);
  }
  if (!ok) {
    if (!unnamed) ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return false;
  }
  // The file takes the place by a rename in the folder; what now has the name is checked to be the
  // file written. When another entry was put in the temporary name's place and renamed instead, an
  // unnamed file is given a new name and renamed again.
  bool placedOk = false;
  for (int attempt = 0; attempt < 8 && !placedOk; ++attempt) {
    if (unnamed) {
      temporary = newName();
      if (::linkat(AT_FDCWD, DescriptorPath(file.Get()).c_str(), folder.Get(), temporary.c_str(),
                   AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        why = Reason(errno);
        return false;
      }
    }
    if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
      why = Reason(errno);
      ::unlinkat(folder.Get(), temporary.c_str(), 0);
      return false;
    }
    struct stat placed {};
    placedOk = ::fstatat(folder.Get(), name.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
               placed.st_dev == written.st_dev && placed.st_ino == written.st_ino;
    if (!unnamed) break;
  }
  if (!placedOk) {
    why = "its folder was changed while it was saved";
    return false;
  }
  ::fsync(folder.Get());
  if (note != nullptr)
    *note = exists && old.st_nlink > 1 ? "replaced by a new file; its " + std::to_string(old.st_nlink - 1) +
                                             " other hard link(s) keep the earlier contents"
                                       : std::string();
  return true;
}

CFileDescriptor CFileConfinement::Open(char const* path, EOpen mode, std::string* name,
                                       std::string& why) const {
  why.clear();
  if (path == nullptr || *path == '\0') {
    why = "the path is empty";
    return {};
  }
  if (path[0] != '/') {
    why = "it is not an absolute path";
    return {};
  }
  CWalk walk{mode, anywhere_, [this](int folder) { return MayWriteIn(folder); },
             [this](int folder) { return MayReadLinkedIn(folder); }};
  std::string current = Lexical(path);
  // Each absolute link target starts the resolution again; the walk counts the links.
  while (true) {
    std::deque<std::string> const parts = Split(current);
    std::string restart;
    if (anywhere_) {
      CFileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!root.IsOpen()) {
        why = Reason(errno);
        return {};
      }
      CFileDescriptor fd = walk.Run(root.Get(), parts, name, restart, why);
      if (restart.empty()) return fd;
      current = restart;
      continue;
    }
    // The first folder that holds the path decides, the folder as given or as it really is.
    CFileDescriptor root;
    std::deque<std::string> rest;
    for (std::size_t i = 0; i < folders_.size() && !root.IsOpen(); ++i)
      for (std::string const& form : {folders_[i], RealPath(folders_[i])})
        if (!root.IsOpen() && !form.empty() && StartsWith(parts, Split(form), rest))
          root = CFileDescriptor(::open(form.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.IsOpen()) {
      why = current == Lexical(path) ? "it lies outside the allowed folders"
                                     : "a link leads out of the allowed folders";
      return {};
    }
    CFileDescriptor fd = walk.Run(root.Get(), rest, name, restart, why);
    if (restart.empty()) return fd;
    current = restart;
  }
}

}  // namespace Omber::System
