#pragma once
// Finding a hosted plug-in that is no longer where its slot was stored: a
// process-wide cache of the last relocations per plug-in kind, and a search of
// the root folders, first for the same file name, then for a near name that
// a confirmation (the plug-in's ID, checked by loading it) accepts.
//
// Threads: the cache has a mutex of its own; the search runs on the caller's
// thread.

#include <Omber/Audio/PluginHost/HostedPluginPaths.h>

#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Omber::Audio::PluginHost {

// Least recently used map from a missing path to where it was found.
class CRelocationCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  // The found path of `missing` (the entry becomes the most recent), or "".
  std::string Lookup(const std::string& missing);
  // Records (or updates) an entry as the most recent; the least recent ones
  // beyond the capacity are dropped.
  void Record(const std::string& missing, const std::string& found);
  void Clear();

 private:
  std::mutex mutex_;
  std::list<std::pair<std::string, std::string>> order_;  // most recent first
  std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> index_;
};

// The process's cache for a plug-in kind.
CRelocationCache& GetRelocationCache(EHostedPluginKind kind);

// The minimum number of leading characters a near name must share with the
// missing file name, plus one: max((name length - extension length) / 2, 2).
int GetMinimumSharedPrefix(const std::string& fileName);

// Looks for the missing plug-in `missing` (as the slot holds it): the cache, then
// the roots in order (depth first, names sorted, without entering bundles or
// following linked folders) for the same file name, then for a near name with
// the same extension that `confirm` accepts. Returns the path found, or "".
// A path found by a search is recorded in the cache.
std::string RelocatePlugin(const std::string& missing, EHostedPluginKind kind,
                           const CHostedPluginRoots& roots,
                           const std::function<bool(const std::string&)>& confirm);

}  // namespace Omber::Audio::PluginHost
