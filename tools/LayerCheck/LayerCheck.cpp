/*
 * Turns the layer data into a dependency graph and measures source trees and a written layer list
 * against it. ParseLayerData builds the graph, and the functions after it read it without changing
 * it, so it must be complete first. Closure answers who may include whom, ComputeRanks gives the
 * heights, and OwnerOf ties a path to a target; CheckTree combines the three for each include.
 * LayerList prints the ranks as text, which CheckLayerList compares with a given list and the last
 * two functions cut out of or put into a larger text.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace LayerCheck {

// Both markers are searched for as literal text, so a changed wording here no longer matches the
// files that carry the old one.
const char* const kBeginMarker =
    "<!-- layers: begin (generated from the CMake targets; LayerCheck --update) -->";
const char* const kEndMarker = "<!-- layers: end -->";

namespace {

// Includes are written from below this folder while owned prefixes start at the source root, so it
// has to be put in front before the two can be compared.
const char* const kFrameworkRoot = "Omber/Source/Common/";

// The path (relative to the source root) that an include names, or "" when
// it names none of ours.
std::string IncludedPath(const std::string& name) {
  // "Omber/Mid/Mid.h" becomes "Omber/Source/Common/Omber/Mid/Mid.h"; a local "Local.h" or a system
  // "vector" falls through to "" and the caller skips it.
  if (name.rfind("Omber/", 0) == 0) return kFrameworkRoot + name;
  if (name.rfind("Platform/", 0) == 0) return name;
  return "";
}

// How a prefix reads in the layer list: framework folders by namespace.
std::string Pretty(std::string prefix) {
  const std::string framework = std::string(kFrameworkRoot) + "Omber/";
  if (prefix.rfind(framework, 0) == 0) prefix = prefix.substr(framework.size());
  // A trailing slash marks a folder and is dropped, so ".../Omber/Base/" reads "Base"; a prefix
  // without one can match several names, which the "*" shows.
  if (!prefix.empty() && prefix.back() == '/')
    prefix.pop_back();
  else
    prefix += "*";
  return prefix;
}

// The targets reachable from `name` through declared dependencies.
std::set<std::string> Closure(const LayerData& data, const std::string& name) {
  // The start itself is not put in here, so it ends up in the result only when a dependency leads
  // back to it. ComputeRanks relies on that to recognise a circle.
  std::set<std::string> seen;
  std::vector<std::string> pending{name};
  while (!pending.empty()) {
    std::string next = pending.back();
    pending.pop_back();
    auto found = data.targets.find(next);
    if (found == data.targets.end()) continue;
    // Only a first sighting is queued, which ends the walk even when targets form a circle.
    for (const std::string& dep : found->second.deps)
      if (seen.insert(dep).second) pending.push_back(dep);
  }
  return seen;
}

}  // namespace

LayerData ParseLayerData(std::istream& in, std::vector<std::string>& errors) {
  LayerData data;
  // Dependencies wait here until all records are read, so a "dep" line may come before the
  // "target" line it refers to.
  std::vector<std::pair<std::string, std::string>> deps;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::string record, name, value;
    // Blank lines are skipped but still counted, which keeps the numbers in the messages equal to
    // those of the file.
    if (!(fields >> record)) continue;
    fields >> name >> value;
    if (name.empty() || value.empty()) {
      errors.push_back("layer data line " + std::to_string(number) + ": incomplete record");
    } else if (record == "target") {
      data.targets[name].kind = value;
    } else if (record == "owns") {
      data.targets[name].owns.push_back(value);
    } else if (record == "dep") {
      deps.emplace_back(name, value);
    } else {
      errors.push_back("layer data line " + std::to_string(number) + ": unknown record '" + record + "'");
    }
  }
  for (const auto& [name, dep] : deps) {
    // A dependency on an unknown target is reported and left out, so that the later lookups with
    // at() find a target for each stored dependency.
    if (data.targets.count(dep) == 0)
      errors.push_back("layer data: " + name + " depends on unknown target " + dep);
    else
      data.targets[name].deps.push_back(dep);
  }
  return data;
}

// A depth-first walk that reports a circle whenever a dependency is still on the current path.
// With Base -> Top -> Mid -> Base it starts at Base, meets Base again from Mid and prints exactly
// that chain.
std::vector<std::string> FindCircles(const LayerData& data) {
  std::vector<std::string> circles;
  std::map<std::string, int> state;  // 0 unvisited, 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    state[name] = 1;
    path.push_back(name);
    for (const std::string& dep : data.targets.at(name).deps) {
      if (state[dep] == 1) {
        std::string circle;
        // The path may begin with targets that merely lead to the circle; the message starts at
        // the repeated one.
        auto start = std::find(path.begin(), path.end(), dep);
        for (auto it = start; it != path.end(); ++it) circle += *it + " -> ";
        circles.push_back(circle + dep);
      } else if (state[dep] == 0) {
        visit(dep);
      }
    }
    path.pop_back();
    // Done targets are not entered again, so a shared dependency such as Base under Mid and Side
    // is no circle.
    state[name] = 2;
  };
  for (const auto& [name, target] : data.targets)
    if (state[name] == 0) visit(name);
  return circles;
}

std::map<std::string, int> ComputeRanks(const LayerData& data) {
  std::map<std::string, int> ranks;
  // Circle members get their -1 before the recursion starts; without it, rank would call itself
  // around the circle without end.
  for (const auto& [name, target] : data.targets)
    if (Closure(data, name).count(name) != 0) ranks[name] = -1;
  std::function<int(const std::string&)> rank = [&](const std::string& name) -> int {
    auto known = ranks.find(name);
    if (known != ranks.end()) return known->second;
    int highest = -1;
    for (const std::string& dep : data.targets.at(name).deps) {
      int depRank = rank(dep);
      // The -1 spreads upward: a target that depends on a circle, even from outside it, has no
      // rank either.
      if (depRank < 0) return ranks[name] = -1;
      highest = std::max(highest, depRank);
    }
    // A group is only a name for its libraries: it takes their rank.
    if (data.targets.at(name).kind == "group") return ranks[name] = std::max(highest, 0);
    // Starting from -1, a target without dependencies gets 0; Base 0 gives Mid 1 and Top 2.
    return ranks[name] = highest + 1;
  };
  // Ranking all targets here is what lets callers use at() on the result.
  for (const auto& [name, target] : data.targets) rank(name);
  return ranks;
}

std::string OwnerOf(const LayerData& data, const std::string& path) {
  std::string owner;
  size_t longest = 0;
  // Top/tests/TopTest.cpp matches both "Top/" and "Top/tests/"; the longer prefix wins, so the
  // file belongs to TopTests. Of equally long matches the first target by name keeps the file.
  for (const auto& [name, target] : data.targets)
    for (const std::string& prefix : target.owns)
      if (prefix.size() > longest && path.rfind(prefix, 0) == 0) {
        longest = prefix.size();
        owner = name;
      }
  return owner;
}

std::vector<std::string> CheckTree(const std::string& root, const LayerData& data,
                                   const std::vector<std::string>& folders) {
  std::vector<std::string> faults;
  for (const std::string& circle : FindCircles(data)) faults.push_back("circle between targets: " + circle);
  const std::map<std::string, int> ranks = ComputeRanks(data);
  std::map<std::string, std::set<std::string>> closures;
  for (const auto& [name, target] : data.targets) closures[name] = Closure(data, name);

  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  static const std::regex osTest(R"((defined\s*\(?\s*|#\s*ifn?def\s+)(__linux__|__APPLE__|_WIN32))");
  static const std::set<std::string> sourceExtensions{".h", ".hpp", ".c", ".cpp"};
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    const fs::path top = fs::path(root) / folder;
    // A folder absent from the tree is skipped without a message.
    if (!fs::is_directory(top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (!entry.is_regular_file() || sourceExtensions.count(entry.path().extension().string()) == 0)
        continue;
      // Forward slashes on every platform, since the owned prefixes are compared as plain text.
      files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  // Directory iteration has no fixed order; sorting keeps the order of the messages stable between
  // runs.
  std::sort(files.begin(), files.end());

  for (const std::string& file : files) {
    const std::string from = OwnerOf(data, file);
    const bool outsidePlatform = file.rfind("Platform/", 0) != 0;
    std::ifstream in(fs::path(root) / file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      const std::string where = file + ":" + std::to_string(number);
      // This comes before the include match because the lines it looks for are usually no includes
      // and would be skipped below.
      if (outsidePlatform && std::regex_search(line, osTest))
        faults.push_back("operating-system test outside Platform/: " + where);
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string included = IncludedPath(match[1]);
      if (included.empty()) continue;
      const std::string to = OwnerOf(data, included);
      const std::string what = where + " includes <" + match[1].str() + ">";
      if (to.empty()) {
        faults.push_back("include of a file no target owns: " + what);
        continue;
      }
      if (from.empty()) {
        faults.push_back("file no target owns: " + what);
        continue;
      }
      // Indirect dependencies count too: Top may include Base through Mid.
      if (to == from || closures[from].count(to) != 0) continue;
      const int fromRank = ranks.at(from), toRank = ranks.at(to);
      std::string kind;
      // From here the include is a fault, and only its name is open. The closure is asked as well
      // as the rank because targets on or above a circle all have -1 and would otherwise look like
      // neighbours. Mid (1) to Side (1) is sideways; Top (2) to Side (1) is undeclared.
      if (closures[to].count(from) != 0 || toRank > fromRank)
        kind = "upward include";
      else if (toRank == fromRank)
        kind = "sideways include";
      else
        kind = "undeclared dependency";
      faults.push_back(kind + " (" + from + " -> " + to + "): " + what);
    }
  }
  return faults;
}

std::string LayerList(const LayerData& data) {
  const std::map<std::string, int> ranks = ComputeRanks(data);
  std::map<int, std::vector<std::string>> byRank;
  // Groups and tests take part in the ranking but are not listed.
  for (const auto& [name, target] : data.targets)
    if (target.kind == "library") byRank[ranks.at(name)].push_back(name);
  std::string list;
  for (const auto& [rank, names] : byRank) {
    list += "- " + std::to_string(rank) + ":";
    for (size_t i = 0; i < names.size(); ++i) {
      const Target& target = data.targets.at(names[i]);
      list += (i == 0 ? " `" : "; `") + names[i] + "` (";
      for (size_t j = 0; j < target.owns.size(); ++j) list += (j == 0 ? "" : ", ") + Pretty(target.owns[j]);
      list += ")";
    }
    list += "\n";
  }
  return list;
}

std::vector<std::string> CheckLayerList(const LayerData& data, const std::string& list) {
  std::vector<std::string> faults;
  std::map<std::string, int> lineOf;
  std::istringstream lines(list);
  std::string line;
  int number = 0;
  static const std::regex name("`([^`]+)`");
  while (std::getline(lines, line)) {
    ++number;
    for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it) {
      const std::string target = (*it)[1];
      auto found = data.targets.find(target);
      if (found == data.targets.end() || found->second.kind != "library")
        faults.push_back("layer list line " + std::to_string(number) + ": `" + target + "` is no library");
      else
        lineOf[target] = number;
    }
  }
  // A group in the closure has no line and is passed over, but the libraries behind it are in the
  // closure too and get compared.
  for (const auto& [target, at] : lineOf)
    for (const std::string& dep : Closure(data, target)) {
      auto depLine = lineOf.find(dep);
      if (depLine != lineOf.end() && depLine->second >= at)
        faults.push_back("layer list: `" + target + "` (line " + std::to_string(at) + ") depends on `" + dep +
                         "` (line " + std::to_string(depLine->second) + "), which must be listed below it");
    }
  for (const auto& [target, description] : data.targets)
    if (description.kind == "library" && lineOf.count(target) == 0)
      faults.push_back("layer list: the library `" + target + "` is missing");
  // Compared only when nothing else was found, so a specific message is not followed by this
  // general one.
  if (faults.empty() && list != LayerList(data))
    faults.push_back("layer list: the ranks or folders differ from the ones the targets give");
  return faults;
}

bool ExtractLayerList(const std::string& text, std::string& list) {
  const size_t begin = text.find(kBeginMarker);
  const size_t end = text.find(kEndMarker);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return false;
  const size_t start = text.find('\n', begin);
  // The list starts on the line after the begin marker, so an end marker on that same line is
  // refused.
  if (start == std::string::npos || start > end) return false;
  list = text.substr(start + 1, end - start - 1);
  return true;
}

std::string ReplaceLayerList(const std::string& text, const std::string& list) {
  const size_t begin = text.find(kBeginMarker);
  const size_t end = text.find(kEndMarker);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return text;
  const size_t start = text.find('\n', begin);
  // Both marker lines stay. The list has to end with a line break, as LayerList writes it, to keep
  // the end marker on its own line.
  return text.substr(0, start + 1) + list + text.substr(end);
}

}  // namespace LayerCheck
