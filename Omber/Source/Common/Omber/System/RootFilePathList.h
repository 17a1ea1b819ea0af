#pragma once
// CRootFilePathList: an ordered list of root folders against which relative
// paths are made absolute, made relative, or searched for. Roots are cleaned
// (CFilePath::CleanSeparators) and never empty; indexes count from 0 in the
// order the roots were added. Operations that return an int return the index
// of the root used, or -1.
//
// Thread safety: none; the owner serialises the calls. The Absolutize with an
// existence test and the searches do file I/O: never on the audio thread.

#include <Omber/Core/CharString.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <vector>

namespace Omber::System {

class CRootFilePathList {
 public:
  // Splits `text` at `separator` and appends the non-empty cleaned parts, in
  // order, after the roots already there.
  void InitWithString(const char* text, char separator);
  void Clear();
  bool IsEmpty() const;
  int GetCount() const;
  // The root at `index` when in range, else the first; null for an empty list.
  const char* GetDefault(int index) const;

  // Makes a relative path absolute: against the preferred root when it is in
  // range and (with `mustExist`) the result exists, else against the first
  // other root, in order, that fits. An absolute path is left alone (-1); -1
  // with the path unchanged when no root fits.
  int Absolutize(Core::CCharString& path, bool mustExist, int preferredIndex) const;
  // Makes the path relative to the first root it lies under; -1 with the path
  // unchanged when there is none.
  int Relativize(Core::CCharString& path) const;
  // Searches the roots (the preferred one first) for the path's file name
  // (FileUtils::RecurseFindFile); on a hit the path becomes the full path
  // found. An empty file name gives -1.
  int RecurseFindFile(Core::CCharString& path, int preferredIndex, IFindFileCheck* check) const;
  // The same with FileUtils::RecurseFindBundle.
  int RecurseFindBundle(Core::CCharString& path, int preferredIndex, bool searchInsideBundles,
                        IFindFileCheck* check) const;

 private:
  // The roots in search order: the preferred index first when it is in range.
  std::vector<int> SearchOrder(int preferredIndex) const;
  template <class Find>
  int FindInRoots(Core::CCharString& path, int preferredIndex, Find find) const;

  std::vector<CFilePath> roots_;
};

}  // namespace Omber::System
