/*
 * Finds a moved plug-in by trying a per-kind cache, then an exact name search, then a near name
 * search over the root folders. Both searches share one recursive walk and differ only in the
 * match function they pass to it. The cache pairs a list in order of use with a hash index of
 * iterators into that list, and its mutex guards the two together. A path found by searching is
 * recorded, so the next lookup of the same missing path can skip the walk while the file still
 * exists.
 */
#include <Omber/Audio/PluginHost/PluginRelocation.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace Omber::Audio::PluginHost {

namespace {

std::string FileName(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result keeps its dot: "Echo.vst3" gives ".vst3". A name whose last dot comes first, such as
// ".vst3", has no extension.
std::string Extension(const std::string& name) {
  std::string::size_type dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// stat follows links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool IsBundleName(const std::string& name) {
  const std::string ext = Extension(name);
  return ext == ".vst" || ext == ".vst3";
}

std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened reads as empty, so the search goes on with its siblings.
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting makes the first match the same on each run over unchanged
  // folders.
  std::sort(names.begin(), names.end());
  return names;
}

// Depth first: the first entry (file or bundle folder) that `match` accepts.
// Folders reached through a link are not entered, nor are bundles; the depth
// is bounded.
std::string Find(const std::string& folder,
                 const std::function<bool(const std::string&, const std::string&)>& match, int depth) {
  // A root is depth 0, so folders up to 16 levels below it are read and deeper ones yield nothing.
  if (depth > 16) return {};
  for (const std::string& name : SortedEntries(folder)) {
    const std::string path = folder + "/" + name;
    struct stat link {};
    // lstat describes the link itself, so a linked folder is not S_ISDIR: it is offered to `match`
    // by name but not entered, which also keeps link cycles out of the walk.
    if (lstat(path.c_str(), &link) != 0) continue;
    const bool folderEntry = S_ISDIR(link.st_mode);
    if (!folderEntry || IsBundleName(name)) {
      if (match(path, name)) return path;
      continue;
    }
    std::string found = Find(path, match, depth + 1);
    if (!found.empty()) return found;
  }
  return {};
}

std::string FindInRoots(const CHostedPluginRoots& roots,
                        const std::function<bool(const std::string&, const std::string&)>& match) {
  for (const std::string& root : roots.GetFolders()) {
    std::string found = Find(root, match, 0);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

std::string CRelocationCache::Lookup(const std::string& missing) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(missing);
  if (found == index_.end()) return {};
  // splice relinks the node without copying it, so the iterators held in `index_` stay valid.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void CRelocationCache::Record(const std::string& missing, const std::string& found) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = index_.find(missing);
  if (known != index_.end()) {
    known->second->second = found;
    order_.splice(order_.begin(), order_, known->second);
    return;
  }
  order_.emplace_front(missing, found);
  index_[missing] = order_.begin();
  while (order_.size() > kCapacity) {
    // The index entry goes first, because its key is read from the list node that pop_back
    // destroys.
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}

void CRelocationCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  order_.clear();
  index_.clear();
}

CRelocationCache& GetRelocationCache(EHostedPluginKind kind) {
  static CRelocationCache vst2;
  static CRelocationCache vst3;
  return kind == EHostedPluginKind::kVST2 ? vst2 : vst3;
}

int GetMinimumSharedPrefix(const std::string& fileName) {
  // "Reverb.vst3" has 11 - 5 = 6 characters before the extension, giving 3, so a near name must
  // share at least 4. For "Ab.vst3" the half is 1 and the floor of 2 applies.
  const int length = static_cast<int>(fileName.size() - Extension(fileName).size());
  return std::max(length / 2, 2);
}

std::string RelocatePlugin(const std::string& missing, EHostedPluginKind kind,
                           const CHostedPluginRoots& roots,
                           const std::function<bool(const std::string&)>& confirm) {
  CRelocationCache& cache = GetRelocationCache(kind);
  std::string cached = cache.Lookup(missing);
  // A cached path that has vanished is passed over, and a later successful search overwrites its
  // entry.
  if (!cached.empty() && Exists(cached)) return cached;

  const std::string name = FileName(missing);
  const std::string ext = Extension(name);
  std::string found =
      FindInRoots(roots, [&](const std::string&, const std::string& entry) { return entry == name; });
  if (found.empty()) {
    const int minimum = GetMinimumSharedPrefix(name);
    found = FindInRoots(roots, [&](const std::string& path, const std::string& entry) {
      int shared = 0;
      while (shared < static_cast<int>(std::min(entry.size(), name.size())) && entry[shared] == name[shared])
        ++shared;
      // The cheap name tests come first, so `confirm`, which may load the plug-in, runs only for
      // likely candidates.
      return shared > minimum && Extension(entry) == ext && confirm(path);
    });
  }
  if (!found.empty() && found != missing) cache.Record(missing, found);
  return found;
}

}  // namespace Omber::Audio::PluginHost
