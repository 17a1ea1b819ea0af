#include <Platform/Hosts/Common/PluginUserFolders.h>
#include <Platform/LinuxSpecifics.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace HostCommon {
namespace {

// A project file larger than this is not read: its names are near its start.
constexpr std::size_t kMostProjectBytes = 4u << 20;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// An attribute value with the five named entities and numeric references
// turned back into their characters (UTF-8).
std::string Unescaped(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
    if (end == std::string::npos || end - i > 12) {
      result += text[i];
      continue;
    }
    const std::string entity = text.substr(i + 1, end - i - 1);
    static const std::pair<const char*, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool known = false;
    for (const auto& [name, c] : kNamed)
      if (entity == name) {
        result += c;
        known = true;
      }
    if (!known && entity.size() > 1 && entity[0] == '#') {
      char* stop = nullptr;
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      const unsigned long code = std::strtoul(entity.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
      if (*stop == '\0' && code > 0 && code <= 0x10FFFF) {
        if (code < 0x80) {
          result += static_cast<char>(code);
        } else if (code < 0x800) {
          result += static_cast<char>(0xC0 | (code >> 6));
          result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
          result += static_cast<char>(0xE0 | (code >> 12));
          result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          result += static_cast<char>(0xF0 | (code >> 18));
          result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
          result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          result += static_cast<char>(0x80 | (code & 0x3F));
        }
        known = true;
      }
    }
    if (!known) {
      result += text[i];
      continue;
    }
    i = end;
  }
  return result;
}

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

// The module's data folder: "Contents/Resources/<name> data" for an
// executable in a bundle's Contents/MacOS, else "<name> data" beside it.
std::string DataFolderOf(const std::filesystem::path& module) {
  const std::string name = module.stem().string() + " data";
  const std::filesystem::path folder = module.parent_path();
  if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
    return (folder.parent_path() / "Resources" / name).string();
  return (folder / name).string();
}

}  // namespace

bool ReadPluginPackageNames(const std::string& path, CPluginPackageNames& names) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string text(kMostProjectBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  for (std::size_t at = text.find("<package"); at != std::string::npos; at = text.find("<package", at + 1)) {
    std::size_t i = at + 8;
    if (i < text.size() && !IsSpace(text[i]) && text[i] != '/' && text[i] != '>') continue;
    names = CPluginPackageNames();
    while (i < text.size() && text[i] != '>' && text[i] != '/') {
      while (i < text.size() && IsSpace(text[i])) ++i;
      const std::size_t nameStart = i;
      while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
      const std::string name = text.substr(nameStart, i - nameStart);
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (name.empty() || i >= text.size() || text[i] != '=') break;
      ++i;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) break;
      const std::size_t end = text.find(text[i], i + 1);
      if (end == std::string::npos) return false;
      const std::string value = Unescaped(text.substr(i + 1, end - i - 1));
      if (name == "manufacturer") names.manufacturer = value;
      if (name == "name") names.package = value;
      if (name == "component_name") names.component = value;
      i = end + 1;
    }
    return true;
  }
  return false;
}

std::vector<CPluginUserFolder> GetPluginUserFolders(const std::string& module) {
  std::vector<CPluginUserFolder> folders;
  if (module.empty()) return folders;
  const std::filesystem::path modulePath(module);
  CPluginPackageNames names;
  if (!ReadPluginPackageNames(DataFolderOf(modulePath) + "/Resources/plugin.dat", names)) return folders;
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
