// The layer check: the CMake build declares which of our targets owns which
// files and which targets each one links; the check derives the layers from
// those declared dependencies and finds every include that does not follow
// them, every circle between targets, and every test of the operating system
// outside Platform/.
//
// The layer data is a text file that the configure step writes, one record a
// line:
//   target <name> <kind>          kind: library, test, support or group
//                                 (a name for the libraries it depends on,
//                                 owning no files)
//   owns <name> <path prefix>     files whose path (relative to the source
//                                 root) starts with the prefix; the longest
//                                 matching prefix decides
//   dep <name> <dependency>       a declared (direct) dependency
#pragma once

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace LayerCheck {

struct Target {
  std::string kind;
  std::vector<std::string> owns;
  std::vector<std::string> deps;
};

struct LayerData {
  std::map<std::string, Target> targets;
};

// Reads the layer data; unknown records and dependencies on targets that are
// not ours are errors, returned in `errors`.
LayerData ParseLayerData(std::istream& in, std::vector<std::string>& errors);

// Every circle between targets, each as "A -> B -> A".
std::vector<std::string> FindCircles(const LayerData& data);

// The rank of each target: 0 without dependencies, else one above its
// highest dependency (a group takes the rank of its highest library).
// Targets on a circle get -1.
std::map<std::string, int> ComputeRanks(const LayerData& data);

// The target owning a file (path relative to the source root), or "".
std::string OwnerOf(const LayerData& data, const std::string& path);

// Checks the includes of every source file under the given folders (relative
// to `root`) and the operating-system tests; one message per fault.
std::vector<std::string> CheckTree(const std::string& root, const LayerData& data,
                                   const std::vector<std::string>& folders);

// The layer list of the libraries, lowest first, as CONTRIBUTING shows it
// (the lines between the markers).
std::string LayerList(const LayerData& data);

// Checks a layer list (as LayerList writes it) against the targets: every
// target it names is a library, a library is listed on a later line than
// every library it depends on, directly or not, every library is listed, and
// the list reads exactly as LayerList writes it (ranks and folders), so that
// the list in CONTRIBUTING is the build's own in every configuration. One
// message per fault.
std::vector<std::string> CheckLayerList(const LayerData& data, const std::string& list);

// The text between the layer-list markers of a CONTRIBUTING text, or false
// when the markers are missing; ReplaceLayerList puts a new list there.
bool ExtractLayerList(const std::string& text, std::string& list);
std::string ReplaceLayerList(const std::string& text, const std::string& list);

extern const char* const kBeginMarker;
extern const char* const kEndMarker;

}  // namespace LayerCheck
