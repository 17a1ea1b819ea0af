#pragma once
// CFileConfinement: the one rule for the files that outside input (a skin, its actions, its
// scripts) names. A path is opened only when it resolves, its last component included, inside one
// of the confinement's folders:
//
// - the walk starts from a descriptor of the folder and opens each component relative to the one
//   before, never following a link on its own (O_NOFOLLOW); a link is read and its target walked
//   in turn, so that a link that stays inside is followed and one that leads out (by an absolute
//   target outside every folder, or by ".." above the folder) is refused; so is a ".." of the path
//   itself that climbs above the folder, and more than 40 links in one walk;
// - only regular files are opened as files, without blocking (O_NONBLOCK, cleared once the file is
//   known to be regular), so that a FIFO or a device never hangs the caller;
// - a file is created only where no entry exists (O_CREAT | O_EXCL | O_NOFOLLOW): a link to nothing
//   is refused, never followed to create its target;
// - a file opened for reading or written in place has one name only (a link count of 1): a hard link
//   of a folder's entry to a file elsewhere is refused, since the walk cannot tell where it lies;
//   but for a file read (never written in place) in a folder of the product's own installed files
//   (AddFolder with ELinks::kAnyLinks), which an install or a copy may deploy by hard links (package
//   stores, "cp -al", deduplicating tools);
// - a file is written or replaced only in a folder whose nearest confinement folder (the folder
//   itself or the first of its parents that is one, found by descriptor) is writable: a read-only
//   folder (AddFolder with kReadOnly) and every folder below it, except the writable folders inside
//   it, are read only; a folder given both ways is read only.
//
// What the walk checked is what the caller gets: the descriptor it opened. Callers use that
// descriptor (or DescriptorPath for a library that needs a name), never the path again.
//
// The folders themselves are trusted (the owner chose them): links in their own paths are followed.
// An unconfined rule (Anywhere) opens any path, with the same checks on the file itself.
//
// Every refusal gives a reason, a short text that the caller puts after the file's path ("it lies
// outside the allowed folders").
//
// Thread safety: a confinement is a value; const functions may run on any thread. Every function
// that opens does file I/O: never on the audio thread.

#include <Omber/Core/Command.h>

#include <string>
#include <utility>
#include <vector>

namespace Omber::System {

// An open descriptor, closed when the holder goes.
class CFileDescriptor {
 public:
  CFileDescriptor() = default;
  explicit CFileDescriptor(int fd) : fd_(fd) {}
  CFileDescriptor(CFileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  CFileDescriptor& operator=(CFileDescriptor&& other) noexcept;
  CFileDescriptor(CFileDescriptor const&) = delete;
  CFileDescriptor& operator=(CFileDescriptor const&) = delete;
  ~CFileDescriptor();

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

class CFileConfinement {
 public:
  // Confined to no folder: every path is refused until folders are added.
  CFileConfinement() = default;
  // Any path, with the checks on the file itself.
  static CFileConfinement Anywhere();

  enum class EAccess { kReadWrite, kReadOnly };
  // Whether a file read in the folder may have other hard links: kAnyLinks for the product's own
  // installed files only. Like the access, it holds for the folders below it but for the
  // confinement folders inside it; a folder given more than once reads linked files only when
  // every time says kAnyLinks.
  enum class ELinks { kSingleName, kAnyLinks };
  // Adds a folder (an absolute path; empty and relative ones are ignored).
  void AddFolder(std::string const& folder, EAccess access = EAccess::kReadWrite,
                 ELinks links = ELinks::kSingleName);
  std::vector<std::string> const& GetFolders() const { return folders_; }
  bool IsAnywhere() const { return anywhere_; }

  // A regular file opened for reading (blocking reads).
  CFileDescriptor OpenToRead(char const* path, std::string& why) const;
  // A regular file opened for writing and emptied, or a new file (mode 0644) where nothing is.
  CFileDescriptor OpenToWrite(char const* path, std::string& why) const;
  // A folder opened for listing (O_DIRECTORY).
  CFileDescriptor OpenFolder(char const* path, std::string& why) const;
  // The folder that holds the entry the path resolves to, opened, and that entry's name in it: for
  // a file written beside its place and renamed over it. The entry need not exist, but a link to
  // nothing is refused.
  CFileDescriptor OpenParent(char const* path, std::string& name, std::string& why) const;

  // Replaces the file the path resolves to atomically: `write` writes a new file beside it, created
  // exclusively and given as the path of its open descriptor (DescriptorPath), which then takes its
  // place by a rename inside the folder's descriptor, with the mode of the file it replaces; false,
  // with the old file untouched and nothing left behind, when the path is refused or writing fails.
  // A replaced file that had other hard links is split from them: `note`, when given, then says so.
  bool ReplaceFile(char const* path, Core::TIArgReturnCommand<bool, char const*>& write, std::string& why,
                   std::string* note = nullptr) const;

  // Whether the path may be read (OpenToRead succeeds).
  bool MayRead(char const* path, std::string& why) const { return OpenToRead(path, why).IsOpen(); }

  enum class EOpen { kRead, kWrite, kFolder, kParent };

 private:
  CFileDescriptor Open(char const* path, EOpen mode, std::string* name, std::string& why) const;
  // The confinement folders that the open folder is, or the first of its parents that is one, found
  // by descriptor; empty when none is met.
  std::vector<std::size_t> NearestFolders(int folder) const;
  // Whether files may be written in the open folder (its nearest confinement folder is writable).
  bool MayWriteIn(int folder) const;
  // Whether a file read in the open folder may have other hard links (ELinks::kAnyLinks).
  bool MayReadLinkedIn(int folder) const;

  std::vector<std::string> folders_;
  std::vector<EAccess> access_;
  std::vector<ELinks> links_;
  bool anywhere_ = false;
};

// A path that names the open descriptor itself, for interfaces that only take paths (valid while
// the descriptor stays open): opening it opens the same file, whatever its name has become.
std::string DescriptorPath(int fd);

// While one lives, OpenedPath(path) on the same thread gives DescriptorPath(fd) for `path`: for
// loaders that reach a file by its name (and read its extension there) after their caller opened it
// through a confinement, so that what they read is the file that was checked. The descriptor stays
// the caller's and must outlive this.
class COpenedFileName {
 public:
  COpenedFileName(std::string path, int fd);
  ~COpenedFileName();
  COpenedFileName(COpenedFileName const&) = delete;
  COpenedFileName& operator=(COpenedFileName const&) = delete;

 private:
  std::string path_;
  int fd_;
  COpenedFileName* previous_;
  friend std::string OpenedPath(char const* path);
};

// The name to open for `path`: its descriptor's path while a COpenedFileName of this thread holds
// it, else `path` itself.
std::string OpenedPath(char const* path);

}  // namespace Omber::System
