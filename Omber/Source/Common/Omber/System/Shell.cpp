/*
 * Looks up the user's and the system's folders, opens items in desktop programs and creates
 * temporary entries, leaving the platform's details to LinuxSpecifics. The folder getters pass a
 * look-up to Folder, which turns its result into the text handed out. Both temporary creators go
 * through CreateTemp, which draws names from RandomName and tries again when a name is taken.
 */
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/OSXAutoReleasePool.h>
#include <Omber/System/Shell.h>

#include <Platform/LinuxSpecifics.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Omber::System::Shell {
namespace {

// Hands a folder out as a new[] text, null for none. Each look-up runs inside
// its own auto-release pool, as every call into the system's folder services does.
template <class Lookup>
void Folder(char*& path, Lookup lookup) {
  COSXAutoReleasePool pool;
  std::string folder = lookup();
  path = folder.empty() ? nullptr : CoreUtilities::CharUtils::Duplicate(folder.c_str());
}

constexpr int kRandomLength = 16;
constexpr int kAttempts = 100;

// 16 letters and digits, drawn without bias from the system's random source.
bool RandomName(char (&name)[kRandomLength + 1]) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The size of the array counts its terminating zero; without it 62 characters remain.
  constexpr unsigned kSize = sizeof(kAlphabet) - 1;
  int filled = 0;
  while (filled < kRandomLength) {
    unsigned char bytes[64];
    ssize_t n = getrandom(bytes, sizeof(bytes), 0);
    if (n < 0) {
      // A signal interrupted the draw; the characters gathered so far are kept and the draw is
      // repeated.
      if (errno == EINTR) continue;
      return false;
    }
    // 256 / 62 * 62 is 248, so bytes 248 to 255 are dropped. Kept, they would map to the first 8
    // characters again and make those likelier than the rest. Dropped bytes are why the outer loop
    // may need another draw.
    for (ssize_t i = 0; i < n && filled < kRandomLength; ++i)
      if (bytes[i] < 256 / kSize * kSize) name[filled++] = kAlphabet[bytes[i] % kSize];
  }
  name[kRandomLength] = 0;
  return true;
}

// Makes a new entry named prefix + random text in the temporary folder for
// code; `create` returns 0 on success or an errno value.
template <class Create>
bool CreateTemp(const char* prefix, char*& path, Create create) {
  // Cleared before the first check, so that every failing return leaves the caller a null path.
  path = nullptr;
  if (!prefix) prefix = "";
  if (std::strchr(prefix, '/')) return false;  // the entry stays in the temporary folder
  std::string folder = LinuxSpecifics::GetCodeTemporaryFolder();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[kRandomLength + 1];
    if (!RandomName(name)) return false;
    std::string candidate = folder + "/" + prefix + name;
    // The attempt to create is itself the test whether the name is free; a separate look
    // beforehand would leave a gap in which another process could take it.
    int error = create(candidate.c_str());
    if (error == 0) {
      path = CoreUtilities::CharUtils::Duplicate(candidate.c_str());
      return true;
    }
    // Only a taken name is worth a new draw. Other errors, such as a missing folder or a lack of
    // permission, would meet the next name as well.
    if (error != EEXIST) return false;
  }
  return false;
}

}  // namespace

void GetUserApplicationDataFolderPath(char*& path) {
  Folder(path, LinuxSpecifics::GetPreferencesFolder);
}

void GetAllUsersApplicationDataFolderPath(char*& path) {
  Folder(path, [] {
    std::string support = LinuxSpecifics::GetApplicationSupportFolder();
    // An empty result goes on to Folder, which makes it null; appending to it would give
    // "/Preferences" at the root of the file system.
    if (support.empty()) return support;
    std::string preferences = support + "/Preferences";
    LinuxSpecifics::CreateFolders(preferences);
    return preferences;
  });
}

void GetUserDocumentsFolderPath(char*& path) {
  Folder(path, LinuxSpecifics::GetDocumentsFolder);
}

void GetUserHomeFolderPath(char*& path) {
  Folder(path, LinuxSpecifics::GetHomeFolder);
}

void OSXGetUserLibraryFolderPath(char*& path) {
  Folder(path, LinuxSpecifics::GetLibraryFolder);
}

void GetProgramFilesPath(char*& path) {
  Folder(path, LinuxSpecifics::GetApplicationsFolder);
}

void GetProgramFiles64Path(char*& path) {
  GetProgramFilesPath(path);
}

void GetProgramFiles32Path(char*& path) {
  GetProgramFilesPath(path);
}

void GetTempDirPath(char*& path) {
  Folder(path, LinuxSpecifics::GetTemporaryFolder);
}

// Chooses between three routes: without an application the opener gets the item, "Finder" opens
// the folder around it, and another name is launched through its desktop entry, or falls back to
// the opener with a warning when it has none. The result is true when the program run reports 0.
bool OpenUrl(const char* target, const char* application) {
  std::string item = target ? target : "";
  if (item.empty()) return false;
  // A leading dash would make the item look like an option to the program that receives it; "-x"
  // becomes "./-x", which names the same file.
  if (item[0] == '-') item = "./" + item;
  if (CoreUtilities::CharUtils::IsEmpty(application))
    return LinuxSpecifics::RunProgram({LinuxSpecifics::GetOpenerProgram(), item}, false) == 0;
  if (std::strcmp(application, "Finder") == 0) {
    // File managers differ in how they select an item; showing the folder
    // that holds it works with every one the opener knows.
    CFilePath folder(item.c_str());
    folder.Up();
    return LinuxSpecifics::RunProgram({LinuxSpecifics::GetOpenerProgram(), folder.GetChar()}, false) == 0;
  }
  const std::string entry = LinuxSpecifics::FindDesktopApplication(application);
  if (entry.empty()) {
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                 "\"%s\" is opened with its default application: \"%s\" is no installed "
                                 "desktop application, so it was not used",
                                 item.c_str(), application);
    return LinuxSpecifics::RunProgram({LinuxSpecifics::GetOpenerProgram(), item}, false) == 0;
  }
  return LinuxSpecifics::RunProgram({LinuxSpecifics::GetDesktopLauncherProgram(), "launch", entry, item},
                                    false) == 0;
}

bool CreateTempFilePath(const char* prefix, char*& path) {
  return CreateTemp(prefix, path,
                    [](const char* candidate) { return FileUtils::CreateNewFile(candidate) ? 0 : errno; });
}

// Mode 0700 gives access to the owner alone. For an existing entry mkdir fails with EEXIST, the
// one value that makes CreateTemp draw another name.
bool CreateTempDirectoryPath(const char* prefix, char*& path) {
  return CreateTemp(prefix, path,
                    [](const char* candidate) { return mkdir(candidate, 0700) == 0 ? 0 : errno; });
}

}  // namespace Omber::System::Shell
