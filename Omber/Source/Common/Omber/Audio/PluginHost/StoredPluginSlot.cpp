/*
 * Decides whether a stored plug-in path may be loaded, and supplies the text and byte helpers used
 * around that decision. A candidate passes the path rules, is relocated if missing, and is then
 * checked against the crash journal's quarantine; the result holds either permission to load or a
 * problem text. ReportNotRestored logs such a problem, remembering what it has already said in a
 * process-wide set under a mutex.
 */
#include <Omber/Audio/PluginHost/StoredPluginSlot.h>

#include <Omber/Audio/PluginHost/PluginRelocation.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/Serialization/MemDataObject.h>

#include <mutex>
#include <set>
#include <vector>

namespace Omber::Audio::PluginHost {

bool ReadTextAttribute(const Serialization::IReadDataStream& stream, const char* name, std::string& text) {
  char* value = nullptr;
  if (!stream.ReadAttribute(name, value)) return false;
  // A present attribute with a null value reads as empty text; an absent one returns earlier and
  // leaves `text` untouched. The array belongs to this function once read, hence the delete[].
  text = value != nullptr ? value : "";
  delete[] value;
  return true;
}

std::string PathFileName(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathWithoutExtension(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  std::string::size_type dot = path.rfind('.');
  // "/a/Echo.vst3" becomes "/a/Echo". "/a.b/Echo" stays whole because its dot lies in a folder
  // name, and "/a/.vst" because its dot starts the file name.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return path;
  return path.substr(0, dot);
}

namespace {

std::string ContentBytes(const Serialization::CMemDataObject& data) {
  unsigned long size = data.ComputeContentSizeInBytes();
  std::vector<unsigned char> bytes(size);
  if (!data.WriteContentToBytes(bytes.data(), size)) return {};
  return std::string(reinterpret_cast<const char*>(bytes.data()), size);
}

}  // namespace

std::string StoredFormBytes(const Serialization::IReadDataStream& incoming,
                            const Serialization::ISerialize& slot) {
  if (const auto* memory = dynamic_cast<const Serialization::CMemDataObject*>(&incoming))
    return ContentBytes(*memory);
  // Any other kind of stream gives no bytes to copy here, so the slot is written to a temporary
  // object instead.
  Serialization::CMemDataObject own;
  slot.SerializeTo(own);
  return ContentBytes(own);
}

bool ClimbsOutOfRoots(const std::string& text) {
  return !text.empty() && text[0] != '/' && HasParentReference(text);
}

ResolvedStoredPlugin ResolveStoredPlugin(const std::string& candidate, bool climbs, EHostedPluginKind kind,
                                         const CHostedPluginRoots& roots, const std::string& idText,
                                         const std::function<bool(const std::string&)>& holdsPlugin) {
  ResolvedStoredPlugin resolved;
  resolved.path = candidate;
  CheckedPluginPath checked;
  // A refusal is the starting verdict, so a climbing path skips both the path check and the
  // relocation and falls through to the problem text.
  checked.verdict = EPluginPathVerdict::kParentReference;
  if (!climbs) checked = CheckPluginPath(candidate, kind, roots);
  if (checked.verdict == EPluginPathVerdict::kMissing) {
    // Only files the path rules accept are run to confirm the plug-in.
    const std::string found = RelocatePlugin(candidate, kind, roots, [&](const std::string& path) {
      // The order matters: `holdsPlugin` runs the plug-in, so it comes last, after the path rules
      // and the quarantine have let the file through.
      return CheckPluginPath(path, kind, roots).verdict == EPluginPathVerdict::kAccepted &&
             !CrashJournal::IsQuarantined(path, idText) && holdsPlugin(path);
    });
    if (!found.empty()) {
      resolved.path = found;
      // RelocatePlugin can return a cached or same-named file without calling the confirmation
      // above, so the path rules are applied to the new path here and the quarantine is looked up
      // for it below.
      checked = CheckPluginPath(found, kind, roots);
    }
  }
  CrashRecord crashed;
  if (checked.verdict != EPluginPathVerdict::kAccepted)
    resolved.problem = DescribePluginPathVerdict(checked.verdict);
  else if (CrashJournal::IsQuarantined(resolved.path, idText, &crashed)) {
    resolved.problem = CrashJournal::DescribeQuarantine(crashed);
    resolved.quarantined = true;
    CrashJournal::ReportNotLoaded(crashed);
  } else
    resolved.loadable = true;
  return resolved;
}

void ReportNotRestored(const std::string& name, const std::string& path, const std::string& problem) {
  if (problem.empty()) return;
  {
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    // insert reports false for a pair already present, which ends the repeat. The key joins path
    // and problem, so the same plug-in failing for a new reason is logged again. The lock is
    // released before logging.
    if (!reported.insert(path + '\n' + problem).second) return;
  }
  // Without a name, "/p/Echo.vst3" is shown as "Echo".
  const std::string shown = name.empty() ? PathWithoutExtension(PathFileName(path)) : name;
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                               "The hosted plug-in \"%s\" (%s) is not loaded: %s", shown.c_str(),
                               path.c_str(), problem.c_str());
}

}  // namespace Omber::Audio::PluginHost
