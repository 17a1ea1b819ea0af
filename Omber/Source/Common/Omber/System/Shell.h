#pragma once
// Shell: the user's standard folders, temporary files and folders, and
// opening documents and web addresses with other applications.
//
// Folders (Linux mapping of the standard folders, see Platform/LinuxSpecifics.h):
//   GetUserApplicationDataFolderPath      preferences ($XDG_CONFIG_HOME, ~/.config)
//   GetAllUsersApplicationDataFolderPath  Application Support/Preferences (~/.local/share/Preferences)
//   GetUserDocumentsFolderPath            documents (XDG documents folder, ~/Documents)
//   GetUserHomeFolderPath                 home
//   OSXGetUserLibraryFolderPath           the user's Library (~/.local/share)
//   GetProgramFiles[64|32]Path            the applications folder (/opt)
//   GetTempDirPath                        temporary files ($TMPDIR, /tmp)
// Each returns a new[] text through its argument (the caller frees it), or
// null when the system gives no folder. Missing user folders are created (0700).
//
// Thread safety: any thread. Every function does file I/O or starts a
// process: never on the audio thread.

namespace Omber::System::Shell {

void GetUserApplicationDataFolderPath(char*& path);
void GetAllUsersApplicationDataFolderPath(char*& path);
void GetUserDocumentsFolderPath(char*& path);
void GetUserHomeFolderPath(char*& path);
void OSXGetUserLibraryFolderPath(char*& path);
void GetProgramFilesPath(char*& path);
void GetProgramFiles64Path(char*& path);
void GetProgramFiles32Path(char*& path);
void GetTempDirPath(char*& path);

// Opens `target` (a path or an address) without a shell and without copying
// the process (LinuxSpecifics::RunProgram), each item one argument, so that
// no text in it can change the command:
//   - no application: with its default application (the system opener);
//   - application "Finder": shows the folder that holds the target;
//   - any other application: the installed desktop application of that name
//     (its desktop entry, LinuxSpecifics::FindDesktopApplication) opens the
//     target. A name that is no such application (a path, a program, an
//     interpreter) never starts anything of its own: the target goes to the
//     system opener, and a Warning on the diagnostic log says the
//     application was not used.
// Nothing starts for an empty target, whatever the application. A target
// that starts with "-" is passed as "./<target>" so that it cannot be taken
// for an option. True when the opener or the application was started (the
// opener's own failure is said on the diagnostic log when it ends).
bool OpenUrl(const char* target, const char* application);

// Creates a new empty file (0600) named the prefix followed by 16 random
// letters and digits, atomically and never over an existing entry, in a
// temporary folder from which code may be loaded; `path` receives its full
// path (new[], the caller frees it and removes the file). False, with `path`
// null, when it cannot be created or the prefix holds a "/".
bool CreateTempFilePath(const char* prefix, char*& path);
// The same for a new folder (0700).
bool CreateTempDirectoryPath(const char* prefix, char*& path);

}  // namespace Omber::System::Shell
