/*
 * Works out script folders and paths, checks where a path really lies, and builds the back-end for
 * a script. ExpandScriptPath replaces placeholders as plain text, whereas IsInScriptFolders
 * compares paths as the disk resolves them. CreateBackEnd fills the name and path fields of
 * FilterData first and only then constructs the back-end on that same data.
 */
#include <Plugins/Filters/ScriptFiles.h>

#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/NativeImpl.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace PluginsFilters {
namespace {

using Omber::Core::CCharString;
using Omber::System::CFilePath;

// Takes a new[] text into a string.
CCharString Adopt(char* text) {
  return text ? CCharString(text, true) : CCharString("");
}

// The path with links, "." and ".." resolved as far as it exists: a file
// that does not exist yet resolves through its folder.
std::string Resolved(const char* path) {
  char buffer[PATH_MAX];
  // realpath fails for a file that does not exist, so below its folder alone is resolved and the
  // name put back: "/s/../t/new.js" becomes "/t/new.js" if both folders exist. If the folder does
  // not resolve either, the result is empty, which IsInside refuses.
  if (realpath(path, buffer)) return buffer;
  CFilePath folder(path);
  folder.CleanSeparators();
  CCharString name = Adopt(folder.BuildFileName());
  folder.Up();
  if (!realpath(folder.GetChar(), buffer)) return std::string();
  return std::string(buffer) + "/" + name.GetChar();
}

bool IsInside(const std::string& path, const char* folder) {
  if (!folder || !*folder || path.empty()) return false;
  char buffer[PATH_MAX];
  if (!realpath(folder, buffer)) return false;
  const std::string root = buffer;
  if (root == "/") return true;
  // The character after the root must be a slash: with root "/a/scripts", "/a/scripts/x.js" is
  // inside, but "/a/scripts2/x.js" is not, although it shares the prefix. The folder itself does
  // not count as inside. A root of "/" already ends in the slash, hence its own case above.
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

namespace JSFilterPaths {

void GetUserPath(CCharString& path, const char* manufacturer, const char* product) {
  const char* maker = manufacturer && *manufacturer ? manufacturer : "Velmora Audio";
  const char* name = product && *product ? product : "Velmora's Quillon";
  // Starts as null so that Adopt yields "" if the call sets nothing.
  char* folder = nullptr;
  Omber::System::ApplicationUtils::GetUserDocumentsFolderPath(maker, name, folder);
  CFilePath result(Adopt(folder));
  result.CleanSeparators();
  result.EndWithSeparator();
  path = result;
}

void GetUserScriptsPath(CCharString& path) {
  CCharString user;
  GetUserPath(user, nullptr, nullptr);
  CFilePath scripts(user);
  scripts.Down("Scripts");
  scripts.EndWithSeparator();
  path = scripts;
}

void GetDefaultFactoryScriptsPath(CCharString& path) {
  char* folder = nullptr;
  Omber::System::ApplicationUtils::GetDllApplicationDataPath(folder);
  CFilePath result(Adopt(folder));
  result.Down("Resources");
  result.Down("dsp-scripts");
  result.CleanSeparators();
  result.EndWithSeparator();
  path = result;
}

}  // namespace JSFilterPaths

namespace QuillonFilter {

CCharString ExpandScriptPath(const char* path, const char* factoryScriptsPath, const char* userScriptsPath) {
  std::string text = path ? path : "";
  const struct {
    const char* placeholder;
    const char* folder;
  } folders[] = {{"%FACTORY_SCRIPTS_PATH%/", factoryScriptsPath}, {"%USER_SCRIPTS_PATH%/", userScriptsPath}};
  for (const auto& folder : folders) {
    const std::string placeholder = folder.placeholder;
    std::string replacement = folder.folder ? folder.folder : "";
    // The placeholder includes its slash, so the replacement must end with one:
    // "%USER_SCRIPTS_PATH%/a.js" with folder "/u/s" becomes "/u/s/a.js". A null or empty folder
    // just removes the placeholder and leaves "a.js".
    if (!replacement.empty() && replacement.back() != '/') replacement += '/';
    // The search resumes behind the inserted text, so a folder name that itself contains the
    // placeholder cannot make this loop endless.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size()))
      text.replace(at, placeholder.size(), replacement);
  }
  CFilePath cleaned(text.c_str());
  cleaned.CleanSeparators();
  return cleaned;
}

bool IsInScriptFolders(const char* path, const char* factoryScriptsPath, const char* userScriptsPath) {
  if (!path || !*path) return false;
  const std::string resolved = Resolved(path);
  return IsInside(resolved, factoryScriptsPath) || IsInside(resolved, userScriptsPath);
}

void FindCompanionFiles(const char* scriptPath, CCharString& documentation, CCharString& skin) {
  const CCharString base = Adopt(CFilePath(scriptPath).BuildFilePathNoExtension());
  auto existing = [&](const char* extension) {
    const std::string candidate = std::string(base.GetChar()) + extension;
    return Omber::System::FileUtils::FileExists(candidate.c_str()) ? CCharString(candidate.c_str())
                                                                   : CCharString("");
  };
  documentation = existing(".html");
  // The PDF is looked for only when there is no HTML file, so with both present the HTML one wins.
  if (documentation.IsEmpty()) documentation = existing(".pdf");
  skin = existing(".ouiml");
}

bool IsNativeScriptPath(const char* path) {
  const CCharString extension = Adopt(CFilePath(path).BuildExtension());
  for (const char* native : {".bin", ".x86", ".x64"})
    if (std::strcmp(extension.GetChar(), native) == 0) return true;
  return false;
}

IDSPScriptImpl* CreateBackEnd(FilterData& data, const char* path) {
  CFilePath file(path);
  file.ConvertToUnixStyle();
  // For "/s/gain.js" the name is "gain", the description "gain.js" and the data path
  // "/s/gain-data".
  data.name = Adopt(file.BuildFileNoExtension());
  data.description = Adopt(file.BuildFileName());
  data.scriptFilePath = file.GetChar();
  data.scriptDataPath = std::string(Adopt(file.BuildFilePathNoExtension()).GetChar()) + "-data";
  if (IsNativeScriptPath(path)) {
    data.scriptSourceType = 1;
    return new CNativeImpl(data);
  }
  data.scriptSourceType = 0;
  return new CASImpl(data);
}

}  // namespace QuillonFilter
}  // namespace PluginsFilters
