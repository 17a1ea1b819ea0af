#pragma once
// What the VST 2 and VST3 slot values share when they read their stored
// form: text attributes, file names without extension, and the decision on a
// stored plug-in path (accepted by the path rules, found again when it moved,
// refused while the plug-in is quarantined).
//
// Threads: any; the relocation search runs on the caller's thread.

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Serialization/DataStream.h>

#include <functional>
#include <string>

namespace Omber::Audio::PluginHost {

// Reads a text attribute; true when present.
bool ReadTextAttribute(const Serialization::IReadDataStream& stream, const char* name, std::string& text);

// The file name of `path` (what follows its last '/').
std::string PathFileName(const std::string& path);
// The path without the extension of its file name (a leading dot is no
// extension).
std::string PathWithoutExtension(const std::string& path);

// The stored form a slot is restoring, for the crash journal's record: the
// bytes of `incoming` when it is an in-memory object (the whole stored form
// being read), else those of the slot's own stored form as it is now.
// Empty when neither can be written.
std::string StoredFormBytes(const Serialization::IReadDataStream& incoming,
                            const Serialization::ISerialize& slot);

// The stored path `text` climbs out of the root folders: relative and with a
// ".." part.
bool ClimbsOutOfRoots(const std::string& text);

// Where a stored plug-in is to be loaded from, and whether it may be.
struct ResolvedStoredPlugin {
  std::string path;
  // True when the path rules accept `path` and the plug-in is not
  // quarantined; otherwise `problem` says why it is not loaded.
  bool loadable = false;
  std::string problem;
  // The problem is a quarantine (already said in the diagnostic log).
  bool quarantined = false;
};

// Decides on the stored plug-in `candidate` (of ID text `idText`): a path
// that climbs out of the roots is refused; a missing one is looked for in the
// roots, where only files the path rules accept, not quarantined, and that
// `holdsPlugin` confirms (it runs the plug-in) are taken. A quarantined
// plug-in is also said in the diagnostic log (CrashJournal::ReportNotLoaded).
ResolvedStoredPlugin ResolveStoredPlugin(const std::string& candidate, bool climbs, EHostedPluginKind kind,
                                         const CHostedPluginRoots& roots, const std::string& idText,
                                         const std::function<bool(const std::string&)>& holdsPlugin);

// Says in the diagnostic log (the hosts print it on their standard error)
// that a slot restored with the plug-in `name` at `path` did not load it, and
// why (`problem`, a slot's load problem). Each plug-in and reason is said
// once a process: every restore of the slot (a state, an undo, a copy) comes
// here. A quarantined plug-in is said by CrashJournal::ReportNotLoaded.
void ReportNotRestored(const std::string& name, const std::string& path, const std::string& problem);

}  // namespace Omber::Audio::PluginHost
