#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/PluginHost/RecordLines.h>

#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/FileLoader.h>
#include <Omber/System/FileUtils.h>

#include <Platform/LinuxSpecifics.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Omber::Audio::PluginHost {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The resolved path, or "" (errno tells why).
std::string Resolve(const std::string& path) {
  char buffer[PATH_MAX];
  errno = 0;
  if (realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// Whether `path` is `folder` or inside it, comparing whole folder names.
bool IsInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

std::string FileName(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::mutex& AllowedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& AllowedFolders() {
  static std::vector<std::string> folders;
  return folders;
}

// The folders the user allowed are kept in the preferences, so that later
// processes allow them too: a first line that marks the form, then one
// resolved absolute path a line, escaped (RecordLines), so that a folder
// whose name holds a line break stays one folder and allows no other. A file
// without the mark (an earlier version's) holds the paths as they are.
constexpr size_t kMaxKeptFolders = 1000;
constexpr const char* kEscapedFoldersMark = "# allowed plug-in folders: one a line, escaped";

std::string KeptFoldersFile() {
  const std::string folder = LinuxSpecifics::GetPreferencesFolder() + "/Omber/HostedPlugins";
  LinuxSpecifics::CreateFolders(folder);
  return folder + "/allowed-plugin-folders";
}

// The reason the kept list was last refused for: a refusal is said once, not
// at every check, until the list is forgotten.
std::string& SaidKeptFoldersRefusal() {
  static std::string said;
  return said;
}

// The kept list is read whole, as a regular file of at most 9 MiB: room for a
// full list of the longest paths, each escaped.
constexpr unsigned long long kMaxKeptFoldersFileSize = 9ull << 20;
static_assert(kMaxKeptFoldersFileSize >= 1024 + kMaxKeptFolders * (2ull * PATH_MAX + 1ull));

// The kept folders merged into the process's list; call with the mutex held.
// A file that is missing adds nothing; one that is refused (no regular file,
// too large, unreadable) adds nothing either and is said once for each reason.
void MergeKeptFolders() {
  const std::string file = KeptFoldersFile();
  std::string text;
  std::string reason;
  if (!System::FileUtils::ReadRegularFile(file.c_str(), kMaxKeptFoldersFileSize, text, reason)) {
    std::string& said = SaidKeptFoldersRefusal();
    if (reason != std::strerror(ENOENT) && reason != said) {
      said = reason;
      CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                   "The allowed plug-in folders \"%s\" are not read: %s", file.c_str(),
                                   reason.c_str());
    }
    return;
  }
  std::istringstream in(text);
  std::string line;
  std::vector<std::string>& folders = AllowedFolders();
  bool escaped = false;
  for (bool first = true; folders.size() < kMaxKeptFolders && std::getline(in, line); first = false) {
    if (first && line == kEscapedFoldersMark) {
      escaped = true;
      continue;
    }
    if (escaped) line = RecordLines::Unescaped(line);
    if (line.empty() || line[0] != '/') continue;
    bool known = false;
    for (const std::string& folder : folders) known = known || folder == line;
    if (!known) folders.push_back(line);
  }
}

// Writes the process's list (which holds the kept one) to a temporary file
// of the process's own, renamed into place; call with the mutex and the
// kept list's lock held.
void KeepFolders() {
  std::string text = std::string(kEscapedFoldersMark) + '\n';
  for (const std::string& folder : AllowedFolders()) text += RecordLines::Escaped(folder) + '\n';
  System::FileUtils::WriteFileAtomically(KeptFoldersFile().c_str(), text.data(), text.size());
}

// Holds the kept list's lock for as long as it lives: the processes that
// change the list do so one at a time, each merging what the others kept
// before it writes, so that none loses another's folder. Without the lock
// (a lock file that cannot be opened) the change goes ahead all the same.
class CKeptFoldersLock {
 public:
  CKeptFoldersLock() : fd_(open((KeptFoldersFile() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0 && errno == EINTR) continue;
  }
  ~CKeptFoldersLock() {
    if (fd_ >= 0) close(fd_);
  }
  CKeptFoldersLock(const CKeptFoldersLock&) = delete;
  CKeptFoldersLock& operator=(const CKeptFoldersLock&) = delete;

 private:
  int fd_;
};

}  // namespace

void CHostedPluginRoots::InitWithString(const char* text) {
  folders_.clear();
  if (text == nullptr) return;
  std::string all(text);
  std::string::size_type start = 0;
  while (start <= all.size()) {
    std::string::size_type end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string piece = all.substr(start, end - start);
    if (piece.rfind("~/", 0) == 0) {
      std::string home = LinuxSpecifics::GetHomeFolder();
      piece = home.empty() ? std::string() : home + piece.substr(1);
    }
    piece = WithoutTrailingSlashes(piece);
    if (!piece.empty()) folders_.push_back(piece);
    start = end + 1;
  }
}

void CHostedPluginRoots::InitWithFolders(const std::vector<std::string>& folders) {
  folders_.clear();
  for (const std::string& folder : folders)
    if (!folder.empty()) folders_.push_back(WithoutTrailingSlashes(folder));
}

std::string CHostedPluginRoots::Relativize(const std::string& path) const {
  for (const std::string& root : folders_)
    if (IsInside(path, root)) return path.substr(root == "/" ? 1 : root.size() + 1);
  return path;
}

std::string CHostedPluginRoots::Absolutize(const std::string& text) const {
  if (text.empty() || text[0] == '/') return text;
  for (const std::string& root : folders_) {
    std::string joined = root == "/" ? "/" + text : root + "/" + text;
    struct stat info {};
    if (lstat(joined.c_str(), &info) == 0) return joined;
  }
  return text;
}

bool HasParentReference(const std::string& text) {
  std::string::size_type start = 0;
  while (start <= text.size()) {
    std::string::size_type end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

bool IsPluginOfKind(const std::string& path, EHostedPluginKind kind) {
  if (kind == EHostedPluginKind::kVST2) {
    if (!IsFolder(path)) return LinuxSpecifics::IsSharedObjectFile(path.c_str());
    const std::string name = FileName(path);
    if (!EndsWith(name, ".vst")) return false;
    return LinuxSpecifics::IsSharedObjectFile((path + "/" + name.substr(0, name.size() - 4) + ".so").c_str());
  }
  const std::string name = FileName(path);
  if (!IsFolder(path) || !EndsWith(name, ".vst3")) return false;
  return LinuxSpecifics::IsSharedObjectFile(
      (path + "/Contents/x86_64-linux/" + name.substr(0, name.size() - 5) + ".so").c_str());
}

CheckedPluginPath CheckPluginPath(const std::string& path, EHostedPluginKind kind,
                                  const CHostedPluginRoots& roots) {
  CheckedPluginPath result;
  if (path.empty() || path[0] != '/') {
    result.verdict =
        HasParentReference(path) ? EPluginPathVerdict::kParentReference : EPluginPathVerdict::kMissing;
    return result;
  }
  std::string resolved = Resolve(path);
  if (resolved.empty()) {
    result.verdict = errno == ENOENT ? EPluginPathVerdict::kMissing : EPluginPathVerdict::kUnresolvable;
    return result;
  }
  if (!IsPluginOfKind(resolved, kind)) {
    result.verdict = EPluginPathVerdict::kNotAPlugin;
    return result;
  }
  bool inside = false;
  for (const std::string& root : roots.GetFolders()) {
    std::string resolvedRoot = Resolve(root);
    if (!resolvedRoot.empty() && IsInside(resolved, resolvedRoot)) inside = true;
  }
  for (const std::string& folder : GetAllowedPluginFolders())
    if (IsInside(resolved, folder)) inside = true;
  if (!inside) {
    result.verdict = EPluginPathVerdict::kOutsideRoots;
    return result;
  }
  result.verdict = EPluginPathVerdict::kAccepted;
  result.resolved = resolved;
  return result;
}

CheckedPluginPath CheckChosenPluginPath(const std::string& path, EHostedPluginKind kind) {
  CHostedPluginRoots everywhere;
  everywhere.InitWithFolders({"/"});
  return CheckPluginPath(path, kind, everywhere);
}

CheckedPluginPath CheckLoaderPluginPath(const std::string& path, EHostedPluginKind kind) {
  if (!DataModel::CNamedByOutsideInput::IsActive()) return CheckChosenPluginPath(path, kind);
  CHostedPluginRoots standard;
  standard.InitWithFolders(kind == EHostedPluginKind::kVST2 ? LinuxSpecifics::GetVST2PluginFolders()
                                                            : LinuxSpecifics::GetVST3PluginFolders());
  CheckedPluginPath checked = CheckPluginPath(path, kind, standard);
  if (checked.verdict == EPluginPathVerdict::kOutsideRoots)
    checked.verdict = EPluginPathVerdict::kNamedOutsideRoots;
  return checked;
}

const char* DescribePluginPathVerdict(EPluginPathVerdict verdict) {
  switch (verdict) {
    case EPluginPathVerdict::kAccepted:
      return "accepted";
    case EPluginPathVerdict::kMissing:
      return "the plug-in is not there";
    case EPluginPathVerdict::kParentReference:
      return "the stored path climbs out of its folder (\"..\")";
    case EPluginPathVerdict::kUnresolvable:
      return "the path cannot be resolved (a link loop or an unreadable folder)";
    case EPluginPathVerdict::kNotAPlugin:
      return "the file is not a plug-in of this kind";
    case EPluginPathVerdict::kOutsideRoots:
      return "the plug-in lies outside the plug-in folders; load it once from the open panel to allow its "
             "folder";
    case EPluginPathVerdict::kNamedOutsideRoots:
      return "a skin named it, and a skin loads plug-ins only from the plug-in folders and the folders "
             "plug-ins were loaded from through the open panel";
  }
  return "";
}

void AllowPluginFolder(const std::string& folder) {
  std::string resolved = Resolve(folder);
  if (resolved.empty()) return;
  std::lock_guard<std::mutex> lock(AllowedMutex());
  const CKeptFoldersLock kept;
  MergeKeptFolders();
  for (const std::string& known : AllowedFolders())
    if (known == resolved) return;
  if (AllowedFolders().size() >= kMaxKeptFolders) AllowedFolders().erase(AllowedFolders().begin());
  AllowedFolders().push_back(resolved);
  KeepFolders();
}

void ForgetAllowedPluginFolders() {
  std::lock_guard<std::mutex> lock(AllowedMutex());
  const CKeptFoldersLock kept;
  AllowedFolders().clear();
  SaidKeptFoldersRefusal().clear();
  std::remove(KeptFoldersFile().c_str());
}

std::vector<std::string> GetAllowedPluginFolders() {
  std::lock_guard<std::mutex> lock(AllowedMutex());
  MergeKeptFolders();
  return AllowedFolders();
}

}  // namespace Omber::Audio::PluginHost
