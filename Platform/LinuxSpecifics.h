#pragma once
// The decisions that only Linux needs, in one place: where the standard
// folders are (XDG), what a bundle is and where its executable lies, how code
// modules are opened, and how documents and addresses are opened with other
// programs. Platform layers and the few framework files that stand in for
// platform services call these; nothing else knows about Linux.
//
// All functions may be called from any thread. Paths are UTF-8, without a
// trailing "/" (except "/" itself); an empty text means "none".

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <vector>

namespace LinuxSpecifics {

// ---- Folders ---------------------------------------------------------------
// The standard folders of the user, following the XDG base directory rules: a
// variable that is unset, empty or not an absolute path counts as unset.
// The folders marked "created" are made (with every missing parent) with
// owner-only permissions (0700) when missing; they are returned even when that
// fails.

// $HOME, else the home folder of the user's account.
std::string GetHomeFolder();
// Preferences: $XDG_CONFIG_HOME, default ~/.config (created).
std::string GetPreferencesFolder();
// Documents: XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, default ~/Documents (created).
std::string GetDocumentsFolder();
// Application Support: $XDG_DATA_HOME, default ~/.local/share (created). It also
// stands for the all-users domain, which no user may write to on Linux.
std::string GetApplicationSupportFolder();
// The user's Library folder: the Application Support folder (created).
std::string GetLibraryFolder();
// The local Applications folder: /opt (not created).
std::string GetApplicationsFolder();
// Temporary files: $TMPDIR when it names an existing folder, else /tmp.
std::string GetTemporaryFolder();
// A temporary folder from which code may be loaded: the temporary folder unless
// `allowsCode` says no for it (it is mounted noexec), else pf-temp in
// $XDG_CACHE_HOME (default ~/.cache), created.
bool FolderAllowsCode(const char* path);
std::string GetCodeTemporaryFolder(bool (*allowsCode)(const char*) = FolderAllowsCode);

// Creates the folder and its missing parents with mode 0700; true when the
// path is a folder afterwards.
bool CreateFolders(const std::string& path);

// ---- Bundles ---------------------------------------------------------------
// Deliverables keep the bundle layout (Contents/MacOS, Contents/Resources,
// Contents/Info.plist, Contents/PkgInfo); the executable inside is an ELF
// shared object. VST3 bundles use Contents/<machine>-linux/<name>.so.

// A folder is a bundle when its extension is one of the bundle extensions
// (app, bundle, component, framework, plugin, vst, vst3, aaxplugin; letter
// case ignored) or it holds Contents/Info.plist.
bool IsBundleFolder(const char* path);
// A regular file that is an ELF shared object (its header is read, no code
// runs). A VST 2 plug-in on Linux is such a file, and is a bundle of itself.
bool IsSharedObjectFile(const char* path);
// The bundle's executable: a shared object file is its own; for a folder,
// Contents/MacOS/<CFBundleExecutable of Info.plist>, else
// Contents/MacOS/<bundle name without extension>, else
// Contents/<machine>-linux/<bundle name without extension>.so, else (a VST 2
// folder "X.vst") the shared object <bundle name without extension>.so inside
// it; the first that is a file, or "" when none is.
std::string GetBundleExecutablePath(const char* bundlePath);

// ---- Hosted plug-in folders ------------------------------------------------
// The folders searched for VST 2 plug-ins when no preference names them:
// /usr/lib/vst, /usr/local/lib/vst, /usr/lib/lxvst, ~/.vst, in that order.
std::vector<std::string> GetVST2PluginFolders();
// The VST3 folders: ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3.
std::vector<std::string> GetVST3PluginFolders();
// A VST 2 plug-in file's extension, without its dot: "so".
const char* GetVST2FileExtension();

// ---- Code modules ----------------------------------------------------------
// Modules are opened with lazy binding and kept local, so that two modules
// built on the framework keep separate registries and singletons in one host.
constexpr int kModuleOpenMode = RTLD_LAZY | RTLD_LOCAL;

// What is wrong with the module file at `path` before it is opened: "" when it
// is a whole ELF file of this process's class and byte order whose program
// headers and every segment's file bytes lie inside it, and whose dynamic
// section and what the loader follows from it (string, symbol, hash,
// relocation and version tables, the names of the libraries it needs,
// its initialisers) lie inside its loaded segments and the file; also when
// it cannot be opened or read (the loader then says why). Otherwise a
// sentence that starts "the file is damaged" and says where: a table or
// segment past the file's end, moved out of the segments, a run of a page
// or more of zeros at the file's end (a copy made at its full size and cut
// off; a hole of a sparse file is passed over, never read), the loaded
// segments out of address order or two of different permissions sharing a
// page (the loader maps that page twice, the second time with the second
// one's permissions), a table without the size, entry size, count or kind
// the loader reads it by, a relocation outside the writable segments, into
// the dynamic section (the loader reads its tables, initialisers and
// finaliser from there after relocation) or of another kind among those
// counted relative, a resolver,
// initialiser or finaliser outside the file bytes of the code. A whole file
// that asks for an executable stack (PT_GNU_STACK with PF_X, or none) is not
// damaged and is refused all the same: "the module asks for an executable
// stack ...; it is refused (the file itself is whole)". The dynamic entries
// are read as the loader reads
// them: the last of a repeated tag counts. The loader maps and follows all
// of these without comparing them with the file, and a page past the file's
// end or an address outside the segments ends the process (SIGBUS,
// SIGSEGV) or an assertion of the loader ends it; so every load of a
// module file is checked first. A path that names no regular file (a FIFO,
// a device, a folder) gives "it is a FIFO, not a regular file" and the
// like: it is opened without waiting, and never reaches the loader, which
// would wait on a FIFO for a writer. The libraries the module needs
// (DT_NEEDED) are not checked here: OpenModuleFile's trial load loads them.
std::string DescribeModuleFileDamage(const char* path);

// Loads the module file at `path` (dlopen with `mode`) once the check above
// passed and a trial load of the same file in a child of the helper process
// passed (TryModuleLoad, HelperProcess.h: the loader's crashes and
// assertions, a crash, exit or hang of an initialiser or of a finaliser,
// damage in a library the module needs, an executable stack asked for by
// one of them, symbols bound as they bind against this process's global
// scope), on the very file that was checked: the file is opened once,
// checked through its descriptor, tried through the same descriptor and
// loaded through /proc/self/fd/N, so that nothing put at the path in
// between reaches the loader. A descriptor's name (/proc/self/fd/N,
// /dev/fd/N) is opened as the file it stands for. The descriptor stays open
// while the module is loaded (the loader names the module by it). A module
// whose library path says $ORIGIN (which the loader takes from that name)
// is loaded from a folder of links of its own (in $TMPDIR, removed once the
// loader has read it): the module's name leads to the checked file's
// descriptor and every other name to that entry of the module's folder,
// held open, so that the module is the file checked and $ORIGIN its folder
// whatever is renamed meanwhile; the trial loads it the same way. One whose
// path leads above its folder ("$ORIGIN/..") or whose folder holds more
// than 4096 entries is loaded through its folder's descriptor and its name
// there, checked again just before. Null with `damage` set when the file is
// damaged or its trial refused it (the trial's sentence: "the module
// stopped its loading process by signal 11 (SIGSEGV)"; a helper that cannot
// be started refuses it too, with its reason); null with `damage` empty when
// the loader refused it (dlerror says why). Every native module the project
// loads into a process comes through here: a bundle's executable (CFBundle,
// au-host's player module, hosted VST 2 and VST3 plug-ins), aax-host's
// module, a native DSP script (Omber::System::Module). The crash journal of
// hosted plug-ins still quarantines what crashes after the load.
void* OpenModuleFile(const char* path, int mode, std::string& damage);
// The calling thread's last refusal by OpenModuleFile (its `damage`), ""
// when its last call was not refused or the refusal was taken already: for
// callers that learn of a failed load only through a call that has no room
// for the reason (a bundle's CFBundleLoadExecutable).
std::string TakeLastModuleFileRefusal();
// Unloads a module of OpenModuleFile (dlclose's result); -1 for null.
int CloseModuleFile(void* handle);

// ---- Opening documents and addresses ---------------------------------------
// The program that opens a document, folder or address with its default
// application: $PF_OPENER when set (tests name a recorder there), else "xdg-open".
std::string GetOpenerProgram();

// Starts argv[0] (searched in PATH when it has no "/") with exactly these
// arguments, never through a shell and never by copying the calling process
// (posix_spawn), with stdin and stdout on /dev/null, none of the caller's
// other descriptors, every signal at its default and none blocked (whatever
// the calling thread blocks and the process ignores). With `waitForExit` the
// result is the program's exit status (-1 when a signal ended it), otherwise
// 0 once the program has started: it runs in a session of its own and a
// thread of this library reaps it when it ends (waiting on its pidfd, never
// on the process's other children), saying an exit status other than 0 as a
// platform diagnostic; -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& argv, bool waitForExit);
// Waits until every program that RunProgram started without waiting has
// ended, at most `timeout`; false when one still runs.
bool WaitForStartedPrograms(std::chrono::milliseconds timeout);

// The desktop entry of an installed application named `name` ("org.gnome.gedit"
// or "org.gnome.gedit.desktop"): the first "<name>.desktop" of type
// Application in the "applications" folder of $XDG_DATA_HOME (~/.local/share)
// and of each folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share). Only a
// plain name is looked up (letters, digits, ".", "-" and "_"): "" for a path,
// an empty name or an entry that is missing, hidden or of another type.
std::string FindDesktopApplication(const std::string& name);
// The program that starts a desktop application with a document or address,
// given "launch", the entry's path and the item: $PF_DESKTOP_LAUNCHER when set
// (tests name a recorder there), else "gio" (GLib's "gio launch").
std::string GetDesktopLauncherProgram();

// ---- Desktop session ---------------------------------------------------------
// Whether a D-Bus session bus answers at the address the process would use:
// each "unix:path=" or "unix:abstract=" entry of $DBUS_SESSION_BUS_ADDRESS is
// tried with a socket connection (other transports count as reachable);
// without the variable, $XDG_RUNTIME_DIR/bus. Nothing is started (no
// autolaunch).
bool IsSessionBusReachable();

// ---- Processes ---------------------------------------------------------------
// When the process `pid` started, in clock ticks since the system booted (the
// 22nd field of /proc/<pid>/stat): with its id it names one process, whose id
// a later one may reuse. 0 when the process does not exist or its record
// cannot be read.
unsigned long long GetProcessStartTime(long pid);

}  // namespace LinuxSpecifics
