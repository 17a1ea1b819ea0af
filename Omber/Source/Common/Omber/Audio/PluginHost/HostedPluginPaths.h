#pragma once
// Where hosted plug-ins may be loaded from. A plug-in path read from a stored
// state, a clipboard or a skin is outside input: loading it runs the code it
// names. So a path is loaded only when all of these hold:
// - a relative text has no ".." part, and is joined to a root folder;
// - the path resolves (symbolic links followed, no loop) to a file of the
//   plug-in kind: an ELF shared object or an "X.vst" folder holding one (VST 2),
//   an "X.vst3" folder with its Contents/x86_64-linux/X.so (VST3);
// - the resolved path lies inside one of the roots (resolved too) or inside a
//   folder the user loaded a plug-in from through the open panel.
// Path prefixes compare case-sensitively, one whole folder name at a time.
//
// Threads: CHostedPluginRoots has no lock (one owner); the allowed folders
// are process-wide, guarded by a mutex of their own.

#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {

enum class EHostedPluginKind { kVST2, kVST3 };

// The ordered root folders of one plug-in kind.
class CHostedPluginRoots {
 public:
  // Splits at ";"; empty pieces are dropped; a leading "~/" is the home
  // folder; trailing "/" are removed.
  void InitWithString(const char* text);
  void InitWithFolders(const std::vector<std::string>& folders);
  const std::vector<std::string>& GetFolders() const { return folders_; }

  // The path relative to the first root that contains it (case-sensitive,
  // whole folder names), or the path unchanged when no root does.
  std::string Relativize(const std::string& path) const;
  // A relative text joined to each root in order; the first that exists
  // (without following a final link) is returned. An absolute text is
  // returned unchanged; a relative one no root holds is returned unchanged.
  std::string Absolutize(const std::string& text) const;

 private:
  std::vector<std::string> folders_;
};

// Why a path was not accepted.
enum class EPluginPathVerdict {
  kAccepted,
  kMissing,           // nothing at the path (relocation may look elsewhere)
  kParentReference,   // a relative text with a ".." part
  kUnresolvable,      // a link loop or an unreadable folder on the way
  kNotAPlugin,        // not a plug-in of the slot's kind
  kOutsideRoots,      // inside no root and no folder the user loaded from
  kNamedOutsideRoots  // named by a skin, inside no standard folder and no folder the user loaded from
};

struct CheckedPluginPath {
  EPluginPathVerdict verdict = EPluginPathVerdict::kMissing;
  std::string resolved;  // the resolved path, when accepted
};

// True when a path text has a ".." part.
bool HasParentReference(const std::string& text);
// Whether a resolved path is a plug-in of the kind (no code runs).
bool IsPluginOfKind(const std::string& path, EHostedPluginKind kind);
// Checks an absolute path against the rules above.
CheckedPluginPath CheckPluginPath(const std::string& path, EHostedPluginKind kind,
                                  const CHostedPluginRoots& roots);
// Checks a path the user chose in the open panel: as CheckPluginPath, but
// any folder may hold it (the user's choice allows it).
CheckedPluginPath CheckChosenPluginPath(const std::string& path, EHostedPluginKind kind);
// Checks a path given to a slot's file loader: chosen by the user (CheckChosenPluginPath), unless
// outside input named it (DataModel::CNamedByOutsideInput, a skin's load action): then only the
// standard plug-in folders of the kind and the folders the user loaded from hold it, and a path
// elsewhere is kNamedOutsideRoots.
CheckedPluginPath CheckLoaderPluginPath(const std::string& path, EHostedPluginKind kind);
// A message naming the verdict, for the slot's report.
const char* DescribePluginPathVerdict(EPluginPathVerdict verdict);

// The folders the user loaded plug-ins from through the open panel, which
// stored paths may then name too. The folder is kept resolved, and in the
// preferences (<Preferences>/Omber/HostedPlugins/allowed-plugin-folders, at
// most 1,000, the oldest dropped first) for later processes; forgetting
// removes them there too.
void AllowPluginFolder(const std::string& folder);
void ForgetAllowedPluginFolders();
std::vector<std::string> GetAllowedPluginFolders();

}  // namespace Omber::Audio::PluginHost
