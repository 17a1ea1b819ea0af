/*
 * Holds the helpers that the stock actions share: attribute access, file and folder checks, and
 * guarded writes to model objects. Most functions stand alone. PrepareStartFolder is the
 * exception: it combines RealPath and IsInside to decide whether a missing folder may be created.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Shell.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Omber::AppEngine::GUIActions::Utils {

char const* GetAttributeOr(Containers::IConstNamedAttributes const& attributes, char const* name,
                           char const* fallback) {
  char const* value = attributes.GetAttribute(name);
  // Only an absent attribute gives the fallback; one that is present but empty stays empty.
  return value != nullptr ? value : fallback;
}

Core::CCharString GetPathAttribute(Containers::IConstNamedAttributes const& attributes, char const* name) {
  System::CFilePath path(attributes.GetAttribute(name));
  path.CleanSeparators();
  return path;
}

bool ReadObjectFile(char const* path, std::string& content) {
  std::string reason;
  // The reason for a failure is dropped, so callers learn only that the read failed.
  return System::FileUtils::ReadRegularFile(path, kMaxObjectFileSize, content, reason);
}

bool IsRegularFile(char const* path) {
  if (path == nullptr || *path == '\0') return false;
  struct stat status {};
  return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

void ShowErrorBox(char const* title, char const* text) {
  GUI::OSUtils::DisplayErrorMessageBox(nullptr, text, title);
}

int PreferredRootIndex(DataModel::IConstCaptureParam const* index) {
  if (index == nullptr) return -1;
  double const value = index->GetValue();
  // Out-of-range values (NaN included) prefer no root rather than overflow the conversion.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
  // 2.9 gives 2, and -0.5 gives 0, which is the first root and not "no preference".
  return static_cast<int>(std::trunc(value));
}

namespace {

// The real path of an existing entry, or "".
std::string RealPath(char const* path) {
  // Given a null buffer, realpath allocates the result with malloc, so it must be released with
  // free and not delete.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Whether the real path `inner` is `outer` or lies below it.
bool IsInside(std::string const& inner, std::string const& outer) {
  // RealPath gives "" for a root that does not exist. Such a root contains nothing, and
  // prefix.back() below needs a character.
  if (outer.empty()) return false;
  if (inner == outer) return true;
  std::string prefix = outer;
  // The closing slash keeps "/a/bc" from counting as inside "/a/b". The root "/" already ends with
  // one.
  if (prefix.back() != '/') prefix += '/';
  return inner.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

Core::CCharString PrepareStartFolder(char const* folder, System::CRootFilePathList const* roots) {
  System::CFilePath path(folder);
  path.CleanSeparators();
  // A relative folder would be taken from the process's current folder: the system chooses.
  if (!path.IsAbsolute()) return {};
  if (System::FileUtils::IsDirectory(path)) return path;
  // The nearest existing folder above: the place to start in when the folder cannot be made.
  System::CFilePath existing(path);
  while (!System::FileUtils::IsDirectory(existing) && existing != "/") existing.Up();
  if (!System::FileUtils::IsDirectory(existing)) return {};
  // The cleaned absolute path holds no "..": what is created lies below `existing`, whose real
  // place decides whether creating is allowed.
  std::string const realExisting = RealPath(existing);
  // The roots are tried first, and the documents folder is asked for only when none of them
  // matches. If the real path of `existing` cannot be found, nothing matches and no folder is
  // created.
  bool allowed = false;
  if (roots != nullptr) {
    for (int i = 0; i < roots->GetCount() && !allowed; ++i)
      allowed = IsInside(realExisting, RealPath(roots->GetDefault(i)));
  }
  if (!allowed) {
    char* documents = nullptr;
    System::Shell::GetUserDocumentsFolderPath(documents);
    // Takes over the array the call allocated, so it is freed on leaving the block.
    std::unique_ptr<char[]> owned(documents);
    if (documents != nullptr) allowed = IsInside(realExisting, RealPath(documents));
  }
  if (allowed && System::FileUtils::RecurseCreateFolder(path)) return path;
  return existing;
}

Core::CCharString DefaultExtensionOfFileTypes(char const* fileTypes) {
  std::string types = fileTypes != nullptr ? fileTypes : "";
  std::string const first = types.substr(0, types.find(';'));
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return {};
  std::string const extension = first.substr(2);
  // A second dot is refused as well: "*.tar.gz" gives no default extension.
  if (extension.find_first_of("*?./") != std::string::npos) return {};
  return Core::CCharString(extension.c_str());
}

bool IsOpenableTarget(char const* target) {
  // The qualification matters: the bare name would find this function and call it without end.
  return AppEngine::IsOpenableTarget(target);
}

void SetParamAsGesture(DataModel::ICaptureParam* param, double value) {
  if (param == nullptr) return;
  // The bracket closes when the function returns, so the value changes between BeginCapture and
  // EndCapture.
  CCaptureBracket bracket(param);
  param->SetValue(value);
}

void SetStringAsGesture(DataModel::ICaptureString* string, char const* value) {
  if (string == nullptr) return;
  CCaptureBracket bracket(string);
  string->SetValue(value);
}

CAliveHold::CAliveHold(DataModel::ICaptureParam* alive) {
  // Holds can nest: an inner one finds 0, keeps no pointer and restores nothing, so only the
  // outermost puts the 1 back.
  if (alive != nullptr && alive->GetValue() != 0.0) {
    alive_ = alive;
    alive_->SetValue(0.0);
  }
}

CAliveHold::~CAliveHold() {
  if (alive_ != nullptr) alive_->SetValue(1.0);
}

}  // namespace Omber::AppEngine::GUIActions::Utils
