#pragma once
// CFilePath: a path value, the framework string with the rules for going up and
// down folders, cleaning separators, making paths absolute or relative, and
// taking them apart.
//
// Paths are UTF-8 POSIX texts with "/" as the only separator; a backslash is
// accepted on input and becomes "/" when the path is cleaned. A path is
// absolute when it starts with "/". The root "/" stays "/" through every
// operation. Extensions are taken from the file name (the last component)
// only: "/x.d/file" has none. Paths compare byte for byte, letter case
// included, as Linux file systems do.
//
// Operations named Build* return a new[] text that the caller frees with delete[].
//
// Thread safety: none; a path is a value used by one thread at a time.
// Nothing here touches the file system.

#include <Omber/Core/CharString.h>

namespace Omber::System {

class CFilePath : public Core::CCharString {
 public:
  CFilePath() = default;
  // Null gives the empty path.
  CFilePath(const char* path);               // NOLINT(google-explicit-constructor): used as a value type
  CFilePath(const Core::CCharString& path);  // NOLINT(google-explicit-constructor)
  CFilePath(const CFilePath& path) = default;
  CFilePath& operator=(const CFilePath& path) = default;
  CFilePath& operator=(const char* path);

  bool IsAbsolute() const;

  // The text up to and including the last "/" ("" when there is none).
  char* BuildPath() const;
  // The last non-empty component ("/a/b/" gives "b"; "/" and "" give "").
  char* BuildFileName() const;
  // The file name's text from its last "." on, the "." included; "" when the
  // file name has no ".".
  char* BuildExtension() const;
  // The file name cut before its last "." (".hidden" gives "").
  char* BuildFileNoExtension() const;
  // The path without the file name's extension.
  char* BuildFilePathNoExtension() const;

  // Inserts `suffix` just before the file name's last "."; nothing when the
  // file name has no ".".
  void AddSuffix(const char* suffix);
  // Appends "/" (when the path is not empty and does not end with one), then
  // `name`; a null name appends nothing.
  void Down(const char* name);
  // Appends "/" to a non-empty path that does not end with one.
  void EndWithSeparator();
  // Removes trailing "/" (the root keeps its own).
  void RemoveEndSeparator();
  // Replaces every backslash by "/".
  void ConvertToUnixStyle();
  // Backslashes become "/", runs of "/" become one, "." components go, and a
  // ".." goes with the name before it: "a//b/./c" gives "a/b/c",
  // "a/b/../../c" gives "c", "a/../../b" gives "../b", "/a/.." gives "/",
  // "x\y\" gives "x/y". Trailing "/" are removed except the root's.
  void CleanSeparators();
  // Cleans, then goes up one folder: "/a/b" gives "/a", "/a" and "/" give
  // "/", "a" gives "a/..", ".." gives "../..", "" gives "..".
  void Up();
  // Cleans; a relative path is appended to the cleaned `base` (the result is
  // not cleaned again: "/a/b" with "../c" gives "/a/b/../c"). False when the
  // path was absolute (it stays, cleaned) or the base is empty.
  bool Absolutize(const char* base);
  // Cleans; when the path lies under the cleaned `base` (which it starts with,
  // followed by "/"), it becomes the rest and the result is true. Letter case
  // counts. False for an empty base.
  bool Relativize(const char* base);

 private:
  // Position of the file name's last "." and the end of the file name (before
  // trailing "/"), or -1 for the dot when the file name has none.
  void FindExtension(int& dot, int& end) const;
};

}  // namespace Omber::System
