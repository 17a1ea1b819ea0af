#include <Platform/Hosts/Common/PluginUserFolders.h>
#include <Platform/LinuxSpecifics.h>

#include <tinyxml2.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace HostCommon {
namespace {

// A project file larger than this is not read: its names are near its start.
constexpr std::size_t kMostProjectBytes = 4u << 20;

// One folder level as the framework makes it: "." and ".." name no level,
// separators become "_".
std::string Level(std::string name) {
  if (name == "." || name == "..") return std::string();
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  return name;
}

std::string Below(std::string folder, const std::vector<std::string>& names) {
  if (folder.empty()) return folder;
  for (const std::string& name : names) {
    const std::string level = Level(name);
    if (!level.empty()) folder += "/" + level;
  }
  return folder;
}

}  // namespace

std::string GetModuleDataFolder(const std::string& module) {
  const std::filesystem::path path(module);
  const std::string name = path.stem().string() + " data";
  const std::filesystem::path folder = path.parent_path();
  if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
    return (folder.parent_path() / "Resources" / name).string();
  return (folder / name).string();
}

bool ReadPluginPackageNames(const std::string& path, CPluginPackageNames& names) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string text(kMostProjectBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  // The first "package" element in document order, found without recursion
  // (the parser bounds the depth).
  const tinyxml2::XMLElement* element = document.RootElement();
  while (element != nullptr && std::strcmp(element->Name(), "package") != 0) {
    const tinyxml2::XMLElement* next = element->FirstChildElement();
    while (next == nullptr && element != nullptr) {
      next = element->NextSiblingElement();
      if (next == nullptr) {
        const tinyxml2::XMLNode* parent = element->Parent();
        element = parent != nullptr ? parent->ToElement() : nullptr;
      }
    }
    element = next;
  }
  if (element == nullptr) return false;
  const auto attribute = [element](const char* name) {
    const char* value = element->Attribute(name);
    return std::string(value != nullptr ? value : "");
  };
  names.manufacturer = attribute("manufacturer");
  names.package = attribute("name");
  names.component = attribute("component_name");
  return true;
}

std::vector<CPluginUserFolder> GetPluginUserFolders(const std::string& module) {
  std::vector<CPluginUserFolder> folders;
  if (module.empty()) return folders;
  const std::filesystem::path modulePath(module);
  CPluginPackageNames names;
  if (!ReadPluginPackageNames(GetModuleDataFolder(modulePath) + "/Resources/plugin.dat", names))
    return folders;
  const std::string manufacturer = names.manufacturer.empty() ? "Velmora Audio" : names.manufacturer;
  const std::string moduleName = modulePath.stem().string();

  // User skins and presets, below the package's documents folder (the module's
  // name stands for a package without one).
  const std::string documents = LinuxSpecifics::GetDocumentsFolder();
  folders.push_back({"the plug-in's user documents",
                     Below(documents, {manufacturer, names.package.empty() ? moduleName : names.package,
                                       names.component})});
  // "global.pref" and the global data.
  const std::string preferences = LinuxSpecifics::GetPreferencesFolder();
  folders.push_back({"the plug-in's preferences", Below(preferences, {manufacturer, moduleName})});
  // The scripts of the user's own, which a DSP script may include.
  folders.push_back(
      {"the user's scripts", Below(documents, {"Velmora Audio", "Velmora's Quillon", "Scripts"})});
  // The hosted plug-ins a skin may load: their folders and the crash journal.
  folders.push_back({"the hosted plug-in lists", Below(preferences, {"Omber", "HostedPlugins"})});
  folders.push_back({"the hosted plug-in journal",
                     Below(LinuxSpecifics::GetApplicationSupportFolder(), {"Omber", "HostedPlugins"})});
  return folders;
}

}  // namespace HostCommon
