#include <Omber/System/ApplicationUtils.h>
#include <Omber/System/CodeModule.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Shell.h>

#include <cstring>

namespace Omber::System::ApplicationUtils {
namespace {

// Adopts a new[] text as a string.
Core::CCharString Take(char* text) {
  return Core::CCharString(text, true);
}

bool HasName(const CFilePath& folder, const char* name) {
  return Take(folder.BuildFileName()) == name;
}

// The data folder rule applied to the path of an executable.
char* DataPathOf(const char* executable) {
  CFilePath path(executable);
  Core::CCharString name = Take(path.BuildFileNoExtension());
  name.Append(" data");
  CFilePath folder(Take(path.BuildPath()));
  CFilePath parent(path);
  parent.Up();
  if (HasName(parent, "MacOS")) {
    parent.Up();
    if (HasName(parent, "Contents")) {
      folder = parent;
      folder.Down("Resources");
    }
  }
  folder.Down(name);
  return folder.Detach();
}

// One folder name: separators cannot lead out of the base, and "." and ".." name no level.
Core::CCharString Level(const char* name) {
  Core::CCharString level(name);
  if (level == "." || level == "..") return {};
  char* p = level.GetPointer();
  for (int i = 0; i < level.GetLength(); ++i)
    if (p[i] == '/' || p[i] == '\\') p[i] = '_';
  return level;
}

// base/manufacturer/product, each level created; adopts `base`.
void ProductFolder(char* base, const char* manufacturer, const char* product, char*& path) {
  path = nullptr;
  if (!base) return;
  CFilePath folder;
  folder.Attach(base);
  for (const char* name : {manufacturer, product}) {
    Core::CCharString level = Level(name);
    if (level.IsEmpty()) continue;
    folder.Down(level);
    FileUtils::CreateFolder(folder);
  }
  path = folder.Detach();
}

Core::CCharString NameOf(const CCodeModule& module) {
  return Take(CFilePath(module.GetFileFullPath()).BuildFileNoExtension());
}

char* UserPreferences() {
  char* base = nullptr;
  Shell::GetUserApplicationDataFolderPath(base);
  return base;
}

char* UserDocuments() {
  char* base = nullptr;
  Shell::GetUserDocumentsFolderPath(base);
  return base;
}

char* AllUsersPreferences() {
  char* base = nullptr;
  Shell::GetAllUsersApplicationDataFolderPath(base);
  return base;
}

}  // namespace

void GetDllApplicationDataPath(char*& path) {
  path = DataPathOf(CCodeModule::GetCurrentModule().GetFileFullPath());
}

void GetExeApplicationDataPath(char*& path) {
  path = DataPathOf(CCodeModule::GetCurrentApplication().GetFileFullPath());
}

void GetMacBundleApplicationDataPath(const char* bundlePath, char*& path) {
  CFilePath bundle(bundlePath);
  bundle.RemoveEndSeparator();
  Core::CCharString name = Take(bundle.BuildFileNoExtension());
  name.Append(" data");
  bundle.Down("Contents");
  bundle.Down("Resources");
  bundle.Down(name);
  path = bundle.Detach();
}

void GetBundleApplicationDataPath(const char* bundlePath, char*& path) {
  GetMacBundleApplicationDataPath(bundlePath, path);
}

void GetWinBundleApplicationDataPath(const char* bundlePath, char*& path) {
  CFilePath bundle(bundlePath);
  bundle.RemoveEndSeparator();
  Core::CCharString name = Take(bundle.BuildFileNoExtension());
  name.Append(" data");
  CFilePath folder(Take(bundle.BuildPath()));
  folder.Down(name);
  path = folder.Detach();
}

void GetUserApplicationDataPath(const char* manufacturer, const char* product, char*& path) {
  ProductFolder(UserPreferences(), manufacturer, product, path);
}

void GetUserExeApplicationDataPath(const char* manufacturer, char*& path) {
  ProductFolder(UserPreferences(), manufacturer, NameOf(CCodeModule::GetCurrentApplication()), path);
}

void GetUserDllApplicationDataPath(const char* manufacturer, char*& path) {
  ProductFolder(UserPreferences(), manufacturer, NameOf(CCodeModule::GetCurrentModule()), path);
}

void GetUserDocumentsFolderPath(const char* manufacturer, const char* product, char*& path) {
  ProductFolder(UserDocuments(), manufacturer, product, path);
}

void GetUserExeDocumentsFolderPath(const char* manufacturer, char*& path) {
  ProductFolder(UserDocuments(), manufacturer, NameOf(CCodeModule::GetCurrentApplication()), path);
}

void GetUserDllDocumentsFolderPath(const char* manufacturer, char*& path) {
  ProductFolder(UserDocuments(), manufacturer, NameOf(CCodeModule::GetCurrentModule()), path);
}

void GetAllUsersApplicationDataPath(const char* manufacturer, const char* product, char*& path) {
  ProductFolder(AllUsersPreferences(), manufacturer, product, path);
}

void GetAllUsersExeApplicationDataPath(const char* manufacturer, char*& path) {
  ProductFolder(AllUsersPreferences(), manufacturer, NameOf(CCodeModule::GetCurrentApplication()), path);
}

void GetAllUsersDllApplicationDataPath(const char* manufacturer, char*& path) {
  ProductFolder(AllUsersPreferences(), manufacturer, NameOf(CCodeModule::GetCurrentModule()), path);
}

}  // namespace Omber::System::ApplicationUtils
