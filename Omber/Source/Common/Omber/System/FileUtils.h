#pragma once
// FileUtils: testing, creating, copying, removing and finding files and
// folders. All functions take UTF-8 POSIX paths; a null path fails (false).
// Results only: nothing is logged.
//
// Folders made here get owner-only permissions (0700). The recursive copy and
// removal never follow a symbolic link inside the tree: a link is copied as a
// link and removed as a link, its target untouched.
//
// Thread safety: the functions are reentrant; concurrent changes to the file
// system during a walk give whatever the file system reports. Every function
// does file I/O: never call one from the audio thread.

#include <Omber/Core/Command.h>

#include <string>

namespace Omber::System {

// The caller's test for the search functions.
class IFindFileCheck {
 public:
  // Whether the entry `name` of `folder` is what the search looks for.
  virtual bool FileMatches(const char* folder, const char* name) = 0;
  virtual ~IFindFileCheck() = default;
};

namespace FileUtils {

// The path exists (any kind of entry, a dangling symbolic link included).
bool FileExists(const char* path);
// The path exists and is a folder (or a symbolic link to one).
bool IsDirectory(const char* path);
// The path is a folder that the system treats as a bundle (Core Foundation's
// package property of its URL).
bool IsBundleDirectory(const char* path);
// Creates one folder (0700); true when a folder is there afterwards (created
// now or before); false when its parent is missing or a file holds the name.
bool CreateFolder(const char* path);
// Creates the folder and every missing parent (0700). The empty path, "./",
// "../" and "/" give false.
bool RecurseCreateFolder(const char* path);
// Copies the bytes of one regular file into `destination`, which is created
// (with the source's permissions) or truncated. True when the source was read
// and the destination written whole (an empty file counts); false when either
// cannot be opened, writing fails, or both name the same file.
bool CopySingleFile(const char* source, const char* destination);
// Creates an empty file (0600) under a name nothing holds yet, never
// following a symbolic link; false, with errno telling why, when any entry
// exists under the name or the file cannot be created.
bool CreateNewFile(const char* path);
// Copies the bytes of one regular file into a new file (0700) that this call
// creates: it fails, touching nothing, when any entry (a symbolic link
// included) already exists under `destination`, and removes the file it
// created when the copy fails part way. On failure errno tells why.
bool CopyToNewFile(const char* source, const char* destination);
// Copies the content of `source` into `destination` (created 0700), in the
// order the file system lists it: folders recursively, symbolic links as
// links, regular files by CopySingleFile. True only when everything was
// copied; a failure does not stop the copy (errno then tells the first failure's
// reason). False at once when the source is
// not a folder or the destination lies inside the source.
bool RecurseCopyDirectory(const char* source, const char* destination);
// Removes the folder with everything in it; a symbolic link inside is removed
// as a link. False when the path is not a folder (a symbolic link to a folder
// is not); true only when every removal, the folder's own included, succeeded.
bool RecurseRemoveDirectory(const char* folder);
// Removes a file (not a folder); true on success.
bool RemoveFile(const char* path);
// Replaces the file at `path` by `size` bytes of `data` so that a reader
// sees either the old file whole or the new one whole: the bytes go to a new
// temporary file beside it (created exclusively, owner read and write),
// which is flushed to disk and then renamed over `path`. On any failure the
// temporary file is removed, the old file stays as it was and the result is
// false.
bool WriteFileAtomically(const char* path, const void* data, unsigned long size);
// The same with a writer that fills the file itself: `write` is called with
// the temporary file's path (an empty file, created exclusively) and returns
// whether it wrote it whole. With `asDocument` (a user's document, such as a
// preset) the new file gets the mode of the file it replaces, or that of a
// new document (0666 less the umask), not the temporary file's private mode.
bool ReplaceFileAtomically(const char* path, Core::TIArgReturnCommand<bool, const char*>& write,
                           bool asDocument = false);
// The process's umask, read without changing it (umask() sets it, and
// another thread may be making files meanwhile). Any thread.
unsigned GetProcessUmask();
// Reads a whole regular file of at most `maxSize` bytes into `content`. The
// file is opened without blocking and checked through its descriptor before a
// byte is read, so a FIFO, a device or a link to one is refused at once; a file
// past the bound (also one that grows past it while it is read) is refused
// whole. On failure `content` is empty and `reason` says why ("not a regular
// file", "larger than the limit of 8 MiB", the system's text), without the
// path; on success `reason` is empty.
bool ReadRegularFile(const char* path, unsigned long long maxSize, std::string& content, std::string& reason);
// The same from a descriptor the caller opened (and still owns): checked with
// fstat before a byte is read and read from its current offset to its end.
bool ReadRegularFile(int fd, unsigned long long maxSize, std::string& content, std::string& reason);
// The bound as the messages give it: "8 MiB", "512 KiB", "100 bytes".
std::string DescribeSize(unsigned long long bytes);
// Removes an empty folder; true on success.
bool RemoveEmptyDirectory(const char* path);

// Searches `folder` depth first, in the order the file system lists it, for an
// entry that is not a folder and whose name equals `name` (without a check) or
// that the check accepts. On success `found` receives the hit's full path as a
// new[] text (the caller frees it); it is null otherwise. Symbolic links are
// never descended into.
bool RecurseFindFile(const char* folder, const char* name, char*& found, IFindFileCheck* check);
// The same for bundle folders (IsBundleDirectory) whose full name equals
// `name` or that the check accepts. Folders that are not bundles are always
// searched; a bundle that is not a hit only when `searchInsideBundles` is set.
bool RecurseFindBundle(const char* folder, const char* name, char*& found, bool searchInsideBundles,
                       IFindFileCheck* check);

}  // namespace FileUtils
}  // namespace Omber::System
