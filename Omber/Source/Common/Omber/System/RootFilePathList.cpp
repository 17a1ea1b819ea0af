/*
 * Resolves paths against an ordered list of root folders. InitWithString fills the list;
 * Absolutize and both searches walk it in the order that SearchOrder gives, while Relativize keeps
 * to list order. The path argument is input and output at once, and is written only when a root
 * fits.
 */
#include <Omber/System/RootFilePathList.h>

#include <memory>

namespace Omber::System {

void CRootFilePathList::InitWithString(const char* text, char separator) {
  if (!text) return;
  const char* start = text;
  for (const char* p = text;; ++p) {
    // The terminating zero ends a part too, so the last one needs no separator after it: "/a;;/b"
    // split at ';' yields "/a", an empty part and "/b".
    if (*p != separator && *p != 0) continue;
    CFilePath root;
    root.AppendN(start, static_cast<int>(p - start));
    root.CleanSeparators();
    if (!root.IsEmpty()) roots_.push_back(root);
    if (*p == 0) break;
    start = p + 1;
  }
}

void CRootFilePathList::Clear() {
  roots_.clear();
}

bool CRootFilePathList::IsEmpty() const {
  return roots_.empty();
}

int CRootFilePathList::GetCount() const {
  return static_cast<int>(roots_.size());
}

const char* CRootFilePathList::GetDefault(int index) const {
  if (roots_.empty()) return nullptr;
  return index >= 0 && index < GetCount() ? roots_[index].GetChar() : roots_[0].GetChar();
}

// With three roots, a preferred index of 1 gives 1, 0, 2; an index out of range, such as -1 or 3,
// gives 0, 1, 2.
std::vector<int> CRootFilePathList::SearchOrder(int preferredIndex) const {
  std::vector<int> order;
  bool preferred = preferredIndex >= 0 && preferredIndex < GetCount();
  if (preferred) order.push_back(preferredIndex);
  for (int i = 0; i < GetCount(); ++i)
    if (!preferred || i != preferredIndex) order.push_back(i);
  return order;
}

int CRootFilePathList::Absolutize(Core::CCharString& path, bool mustExist, int preferredIndex) const {
  if (CFilePath(path).IsAbsolute()) return -1;
  for (int index : SearchOrder(preferredIndex)) {
    // A fresh copy for each root, because Absolutize rewrites the candidate; `path` stays relative
    // until a root fits.
    CFilePath candidate(path);
    candidate.Absolutize(roots_[index]);
    if (!mustExist || FileUtils::FileExists(candidate)) {
      path = candidate;
      return index;
    }
  }
  return -1;
}

int CRootFilePathList::Relativize(Core::CCharString& path) const {
  for (int index = 0; index < GetCount(); ++index) {
    CFilePath candidate(path);
    if (candidate.Relativize(roots_[index])) {
      path = candidate;
      return index;
    }
  }
  return -1;
}

// The part both searches share: `find` gets a root and the bare file name, so folders in the
// incoming path play no role, and returns its hit through `found`, which is then attached to
// `path`.
template <class Find>
int CRootFilePathList::FindInRoots(Core::CCharString& path, int preferredIndex, Find find) const {
  std::unique_ptr<char[]> name(CFilePath(path).BuildFileName());
  if (!name[0]) return -1;
  for (int index : SearchOrder(preferredIndex)) {
    char* found = nullptr;
    if (find(roots_[index].GetChar(), name.get(), found)) {
      path.Attach(found);
      return index;
    }
  }
  return -1;
}

int CRootFilePathList::RecurseFindFile(Core::CCharString& path, int preferredIndex,
                                       IFindFileCheck* check) const {
  return FindInRoots(path, preferredIndex, [check](const char* root, const char* name, char*& found) {
    return FileUtils::RecurseFindFile(root, name, found, check);
  });
}

int CRootFilePathList::RecurseFindBundle(Core::CCharString& path, int preferredIndex,
                                         bool searchInsideBundles, IFindFileCheck* check) const {
  return FindInRoots(path, preferredIndex, [&](const char* root, const char* name, char*& found) {
    return FileUtils::RecurseFindBundle(root, name, found, searchInsideBundles, check);
  });
}

}  // namespace Omber::System
