#pragma once
// The player bundle exporter: turns a DSP script and a project into a
// self-contained player plug-in.
//
// For a target platform containing "mac" (an Audio Unit with "au.mac") the
// target is a bundle folder "X.<ext>":
//   X.<ext>/Contents/Info.plist        property list (CFBundleExecutable "X")
//   X.<ext>/Contents/PkgInfo           "BNDL????"
//   X.<ext>/Contents/MacOS/X           the player executable, a copy
//   X.<ext>/Contents/Resources/X data/ the data folder:
//       Resources/plugin.dat           the project
//       Resources/dsp-scripts/default.<ext of the script>
//                                      the script (AngelScript source
//                                      pre-processed into one file, a
//                                      native library copied), and its
//                                      "-data" folder when it has one
//       Skins/, Presets/, ...          the optional folders
// This is the layout from which the executable, once loaded, finds its data
// folder (Omber::System::ApplicationUtils) and its project.
//
// Safety: the export is built in a fresh folder beside the target and moved
// into place only when every step succeeded, so a failed export leaves
// nothing behind and the earlier target as it was. An existing target is
// replaced only when it holds an earlier export (the data folder with
// "Resources/plugin.dat" where this export puts it); anything else under the
// target's name is left alone and the export fails. Removals touch only the
// exporter's own folder and the replaced export, and never follow a
// symbolic link.
//
// The folders copied into it are copied through descriptors, keeping the
// holes of sparse files, to a depth of kDeepestFolder levels; the export
// gets an installed bundle's permissions (folders and executables 0755,
// other files 0644, less the umask) before it is put in place, and it is put
// in place only in the folder the target named: one renamed or replaced
// while the export ran fails the export and keeps the earlier one.
//
// Threads: the calling thread only; file I/O throughout, never on the audio
// thread.

#include <Omber/Core/CharString.h>
#include <Omber/Core/MessageLog.h>

#include <cstdint>
#include <string>

namespace Omber::AngelScriptEngine {
class CScriptBuilder;
}

namespace PluginsFilters {

class CQlnPlayerProject;

class CQlnPlayerBuilder {
 public:
  // How deep folders may nest in a folder that is copied (its own entries
  // are one level deep); a deeper one fails the export.
  static constexpr int kDeepestFolder = 128;

  // The DSP script: AngelScript source, or a native library with the
  // extension ".bin", ".x86" or ".x64".
  Omber::Core::CCharString sourceScriptPath;
  // The player executable copied into the bundle.
  Omber::Core::CCharString playerExecutablePath;
  // The helper process's executable (empty: none), copied beside the player
  // executable in a bundle, where the player finds it.
  Omber::Core::CCharString helperExecutablePath;
  // Matched by the substrings "mac", "aax", "au.mac", "win", "x86", "x64".
  Omber::Core::CCharString targetPlatform;
  // Optional folders (empty: none): copied as "Skins", as "Presets", and
  // whose content is copied into the data folder.
  Omber::Core::CCharString skinsFolderPath;
  Omber::Core::CCharString presetsFolderPath;
  Omber::Core::CCharString extraDataFolderPath;
  // Written as "plugin.dat" and read back from it; not owned.
  CQlnPlayerProject* exportedProject = nullptr;

  // Told of the export's staging folder, for a caller that must remove it
  // when the process is interrupted: Staging(path, false) once its name is
  // chosen, before it is made (so that no moment has a folder the caller does
  // not know of), Staging(path, true) once it is made (and held open: it is
  // used through its descriptor from then on, whatever its name becomes),
  // Staging("", false) when it could not be made or is gone; Placing(true)
  // and Placing(false) bracket the renames that put the export in place (no
  // interrupt may cut them short), and Placed() comes between them once the
  // renames ran, before the export in place is checked whole.
  class IStagingListener {
   public:
    virtual ~IStagingListener() = default;
    virtual void Staging(const std::string& folder, bool made) = 0;
    virtual void Placing(bool begins) = 0;
    virtual void Placed() {}
  };
  // Not owned; optional.
  IStagingListener* stagingListener = nullptr;

  // Exports to `targetPath`; true when every step succeeded. Each problem is
  // logged as an Error naming the path concerned (when a log is given).
  bool CreatePlugin(const char* targetPath, Omber::Core::IMessageLog* log) const;

  // The property-list templates, with their "$NAME$" placeholders.
  static const char* GetPListContent();
  static const char* GetAUPListContent();
  // The version text packed into one number: major in bits 16 and up, minor
  // in bits 8-15, patch in bits 0-7 ("1.23" reads as 1.2.3).
  static std::uint32_t GetVersionNumber(const char* version);
  // The bundle identifier for the project and the executable name.
  static Omber::Core::CCharString GetBundleIdentifier(const CQlnPlayerProject& project,
                                                      const char* executableName);
};

// True when the file or folder exists; otherwise logs the path followed by
// " : cannot access file".
bool CheckFileExists(const char* path, Omber::Core::IMessageLog* log);

// The script builder's pre-processing callback: writes the section's text and
// one line break to the open file (a std::FILE*) given as user data.
int DoPreprocess(const char* code, const char* sectionName, int lineOffset,
                 Omber::AngelScriptEngine::CScriptBuilder* builder, void* userData);

}  // namespace PluginsFilters
