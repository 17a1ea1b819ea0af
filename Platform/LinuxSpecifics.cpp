/*
 * Answers questions about the Linux system it runs on: where the user's folders are, which file a
 * bundle runs, whether a desktop entry or the session bus is there, and when a process started.
 * The folder functions try an environment variable first and fall back to a place in the home
 * folder or a fixed path. Bundle and desktop lookups walk a list of candidates in order, and the
 * first that fits decides. Nothing is cached, so a changed environment or disk shows in the next
 * call. Failure comes back as an empty string, false or 0, not as an exception of its own.
 */
#include <Platform/LinuxSpecifics.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LinuxSpecifics {
namespace {

// Follows links: a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Stops at one character so that the root survives: "/a//" becomes "/a", while "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return WithoutTrailingSlashes(value);
}

// Stays empty when there is no home, so that an unknown home does not turn into a path at the root
// such as "/.config".
std::string InHome(const char* relative) {
  std::string home = GetHomeFolder();
  return home.empty() ? std::string() : WithoutTrailingSlashes(home + "/" + relative);
}

// Creates the folder on the way out, parents included. The result of the creation is not passed
// on: a path returned from here is no proof that the folder exists.
std::string Created(std::string path) {
  if (!path.empty()) CreateFolders(path);
  return path;
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/x"
// or XDG_DOCUMENTS_DIR="/x" (the only two forms the file may hold).
std::string UserDirsDocuments(const std::string& configHome) {
  if (configHome.empty()) return {};
  std::ifstream file(configHome + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(file, line)) {
    // The key must start the line, so a line commented out with # is passed over. The first line
    // that matches decides, even when its value turns out unusable.
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(key.size(), end - key.size());
    // The character after $HOME is checked so that "$HOMEWORK/x" is not taken for the home folder.
    // With a home of /home/u, "$HOME/Docs" keeps "/Docs" from position 5 and gives "/home/u/Docs".
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      std::string home = GetHomeFolder();
      return home.empty() ? std::string() : WithoutTrailingSlashes(home + value.substr(5));
    }
    // An empty value is fine here: index 0 of an empty string reads as the terminating zero, and
    // the result is empty.
    return value[0] == '/' ? WithoutTrailingSlashes(value) : std::string();
  }
  return {};
}

// Trailing slashes go first, or "/x/Synth.vst3/" would give an empty name instead of "Synth.vst3".
std::string FileName(const std::string& path) {
  std::string clean = WithoutTrailingSlashes(path);
  size_t slash = clean.rfind('/');
  return slash == std::string::npos ? clean : clean.substr(slash + 1);
}

// Only the last extension goes ("a.b.so" gives "a.b"), and a leading dot does not start one, so
// ".hidden" stays whole.
std::string WithoutExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The CFBundleExecutable value of an XML Info.plist, or "" when it has none
// that names a file inside Contents/MacOS.
std::string PlistExecutableName(const std::string& plistPath) {
  std::ifstream file(plistPath);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  size_t key = content.find("<key>CFBundleExecutable</key>");
  if (key == std::string::npos) return {};
  // 29 is the length of the key element searched for above, and 8 below is that of "<string>".
  // Only white space may stand between the two; anything else counts as no name.
  size_t open = content.find_first_not_of(" \t\r\n", key + 29);
  if (open == std::string::npos || content.compare(open, 8, "<string>") != 0) return {};
  size_t close = content.find("</string>", open + 8);
  if (close == std::string::npos) return {};
  std::string name = content.substr(open + 8, close - open - 8);
  // A slash or a dot name would lead out of the MacOS folder. The text is not parsed as XML, so a
  // value holding markup or an entity such as &amp; is refused rather than used undecoded.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/<&") != std::string::npos)
    return {};
  return name;
}

}  // namespace

std::string GetHomeFolder() {
  const char* home = std::getenv("HOME");
  // HOME wins over the password database, but only as an absolute path.
  if (home && home[0] == '/') return WithoutTrailingSlashes(home);
  struct passwd entry;
  struct passwd* result = nullptr;
  char buffer[4096];
  // A return of 0 with a null result means that the user has no entry, so both are checked. The
  // entry's strings lie in the local buffer; the result is a copy of its own.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) == 0 && result && result->pw_dir &&
      result->pw_dir[0] == '/')
    return WithoutTrailingSlashes(result->pw_dir);
  return {};
}

std::string GetPreferencesFolder() {
  std::string path = XdgVariable("XDG_CONFIG_HOME");
  return Created(path.empty() ? InHome(".config") : path);
}

std::string GetDocumentsFolder() {
  std::string configHome = XdgVariable("XDG_CONFIG_HOME");
  // The configuration folder is only read here, so unlike in GetPreferencesFolder it is not
  // created.
  std::string path = UserDirsDocuments(configHome.empty() ? InHome(".config") : configHome);
  return Created(path.empty() ? InHome("Documents") : path);
}

std::string GetApplicationSupportFolder() {
  std::string path = XdgVariable("XDG_DATA_HOME");
  return Created(path.empty() ? InHome(".local/share") : path);
}

std::string GetLibraryFolder() {
  return GetApplicationSupportFolder();
}

std::string GetApplicationsFolder() {
  return "/opt";
}

std::string GetTemporaryFolder() {
  std::string path = XdgVariable("TMPDIR");
  // An unset or relative TMPDIR arrives as an empty path, which is no folder, and so ends at /tmp
  // like one that does not exist.
  return IsFolder(path) ? path : "/tmp";
}

bool FolderAllowsCode(const char* path) {
  struct statvfs st;
  if (!path || statvfs(path, &st) != 0) return false;
  // The flag belongs to the mount that holds the path: on a noexec mount, code cannot be mapped
  // from a file. A path that cannot be examined counts as not allowing code.
  return (st.f_flag & ST_NOEXEC) == 0;
}

std::string GetCodeTemporaryFolder(bool (*allowsCode)(const char*)) {
  std::string temp = GetTemporaryFolder();
  // A null `allowsCode` skips the question and accepts the usual temporary folder.
  if (!allowsCode || allowsCode(temp.c_str())) return temp;
  std::string cache = XdgVariable("XDG_CACHE_HOME");
  if (cache.empty()) cache = InHome(".cache");
  // With neither a cache folder nor a home, the temporary folder is returned although it was
  // turned down, so the result is never empty.
  if (cache.empty()) return temp;
  return Created(cache + "/pf-temp");
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  size_t slash = WithoutTrailingSlashes(path).rfind('/');
  // Parents come first, by recursion: "/a/b/c" asks for "/a/b", which asks for "/a", whose only
  // slash is at 0 and ends the descent. A parent's failure needs no check, since the mkdir below
  // then fails too.
  if (slash != std::string::npos && slash > 0) CreateFolders(path.substr(0, slash));
  // EEXIST is let through because another thread or process may have made the folder since the
  // check above; the last check then tells a folder from a file of that name.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsFolder(path);
}

bool IsBundleFolder(const char* path) {
  if (!path || !IsFolder(path)) return false;
  std::string name = FileName(path);
  size_t dot = name.rfind('.');
  // A name that merely starts with a dot, such as ".vst3", has no extension here and is judged by
  // its Info.plist alone.
  if (dot != std::string::npos && dot > 0) {
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const char* const kBundleExtensions[] = {"app",    "bundle", "component", "framework",
                                                    "plugin", "vst",    "vst3",      "aaxplugin"};
    for (const char* known : kBundleExtensions)
      if (extension == known) return true;
  }
  return IsFile(std::string(path) + "/Contents/Info.plist");
}

bool IsSharedObjectFile(const char* path) {
  if (!path || !IsFile(path)) return false;
  // The ELF identification and the object type (e_type at offset 16, ET_DYN =
  // 3, little-endian on every machine this runs on): nothing else is read.
  // Opened without waiting, and read only when it is still a regular file: a
  // FIFO put there since would wait for a writer.
  unsigned char header[18] = {};
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  // 18 bytes are the 16 of the identification and the two of the type, so a shorter file fails the
  // read.
  const bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                    pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  close(fd);
  if (!read) return false;
  // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  return std::memcmp(header,
                     "\x7f"
                     "ELF",
                     4) == 0 &&
         header[16] == 3 && header[17] == 0;
}

std::string GetBundleExecutablePath(const char* bundlePath) {
  // A plug-in that is a bare library file is its own executable.
  if (IsSharedObjectFile(bundlePath)) return WithoutTrailingSlashes(bundlePath);
  if (!bundlePath || !IsFolder(bundlePath)) return {};
  std::string contents = WithoutTrailingSlashes(bundlePath) + "/Contents";
  std::string fromPlist = PlistExecutableName(contents + "/Info.plist");
  // The plist's name counts only when that file exists; otherwise the search goes on with the
  // bundle's own name.
  if (!fromPlist.empty() && IsFile(contents + "/MacOS/" + fromPlist)) return contents + "/MacOS/" + fromPlist;
  std::string name = WithoutExtension(FileName(bundlePath));
  if (IsFile(contents + "/MacOS/" + name)) return contents + "/MacOS/" + name;
  struct utsname machine;
  if (uname(&machine) == 0) {
    // For Synth.vst3 on an x86_64 machine this is Contents/x86_64-linux/Synth.so inside the
    // bundle.
    std::string vst3 = contents + "/" + machine.machine + "-linux/" + name + ".so";
    if (IsFile(vst3)) return vst3;
  }
  std::string beside = WithoutTrailingSlashes(bundlePath) + "/" + name + ".so";
  if (IsSharedObjectFile(beside.c_str())) return beside;
  return {};
}

std::string FindDesktopApplication(const std::string& name) {
  if (name.empty() || name[0] == '.' || name[0] == '-') return {};
  // Without slashes in the name, the lookup cannot leave the applications folders. The cast
  // matters: isalnum is undefined for the negative values a plain char can have.
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return {};
  const std::string file =
      name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0 ? name : name + ".desktop";
  std::vector<std::string> folders;
  const std::string dataHome = XdgVariable("XDG_DATA_HOME");
  // The user's own folder goes first so that an entry there overrides the system's.
  folders.push_back(dataHome.empty() ? InHome(".local/share") : dataHome);
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(dirs, folder, ':');)
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
  for (const std::string& folder : folders) {
    const std::string path = WithoutTrailingSlashes(folder) + "/applications/" + file;
    if (!IsFile(path)) continue;
    // The first entry of that name decides, as the desktop's own lookup does.
    std::ifstream entry(path);
    bool application = false, hidden = false, inMainGroup = false;
    int lines = 0;
    // Reading ends after 1000 lines, which bounds the work on a huge file; keys further down are
    // not seen.
    for (std::string line; std::getline(entry, line) && ++lines <= 1000;) {
      if (!line.empty() && line[0] == '[') {
        // Keys count only in the main group: other groups, such as those of desktop actions, can
        // hold keys of their own.
        inMainGroup = line == "[Desktop Entry]";
        continue;
      }
      if (!inMainGroup) continue;
      if (line == "Type=Application") application = true;
      if (line == "Hidden=true") hidden = true;
    }
    // A hidden entry ends the search with no result, even when a later folder has a visible one.
    return application && !hidden ? path : std::string();
  }
  return {};
}

std::string GetDesktopLauncherProgram() {
  const char* launcher = std::getenv("PF_DESKTOP_LAUNCHER");
  return launcher && *launcher ? launcher : "gio";
}

std::vector<std::string> GetVST2PluginFolders() {
  // The list is in search order and names folders whether or not they exist.
  std::vector<std::string> folders = {"/usr/lib/vst", "/usr/local/lib/vst", "/usr/lib/lxvst"};
  std::string home = GetHomeFolder();
  if (!home.empty()) folders.push_back(WithoutTrailingSlashes(home + "/.vst"));
  return folders;
}

std::vector<std::string> GetVST3PluginFolders() {
  std::vector<std::string> folders;
  std::string home = GetHomeFolder();
  if (!home.empty()) folders.push_back(WithoutTrailingSlashes(home + "/.vst3"));
  folders.push_back("/usr/lib/vst3");
  folders.push_back("/usr/local/lib/vst3");
  return folders;
}

const char* GetVST2FileExtension() {
  return "so";
}

namespace {

// Connects to a local socket by path, or by abstract name; true when it answers.
bool CanConnect(const std::string& name, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte, which the zeroed address already holds, so the name
  // goes in one byte further on.
  const size_t offset = abstract ? 1 : 0;
  // The comparison keeps one byte free for the terminating zero of a path: with the 108 bytes of
  // Linux, a path may have 107 and an abstract name 106.
  if (name.empty() || name.size() + offset >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The exact length matters for abstract names, where each byte counted belongs to the name:
  // "bus" takes 2 + 1 + 3 = 6, and passing the whole structure would name another socket.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
  int result = -1;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  } while (result != 0 && errno == EINTR);
  close(fd);
  return result == 0;
}

// The value of `key` in a D-Bus address entry ("unix:path=/run/bus,guid=..."), or "".
std::string AddressValue(const std::string& entry, const std::string& key) {
  const std::string::size_type colon = entry.find(':');
  if (colon == std::string::npos) return "";
  std::string::size_type start = colon + 1;
  while (start < entry.size()) {
    std::string::size_type end = entry.find(',', start);
    if (end == std::string::npos) end = entry.size();
    const std::string pair = entry.substr(start, end - start);
    // Comparing with the equals sign keeps a longer key with the same beginning from matching. For
    // "path" in "unix:path=/run/bus,guid=1" the pair is "path=/run/bus" and the value "/run/bus".
    if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
    start = end + 1;
  }
  return "";
}

}  // namespace

bool IsSessionBusReachable() {
  const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // With no address set, the bus is looked for at its usual socket in the runtime folder.
  if (variable == nullptr || *variable == '\0') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return false;
    return CanConnect(std::string(runtime) + "/bus", false);
  }
  const std::string address(variable);
  std::string::size_type start = 0;
  while (start < address.size()) {
    // The variable may list several addresses separated by semicolons; one that can be reached is
    // enough.
    std::string::size_type end = address.find(';', start);
    if (end == std::string::npos) end = address.size();
    const std::string entry = address.substr(start, end - start);
    start = end + 1;
    if (entry.compare(0, 5, "unix:") != 0) {
      // Other transports, such as tcp, are not tried but taken as reachable. Empty entries, as
      // from a doubled semicolon, are skipped.
      if (!entry.empty()) return true;
      continue;
    }
    const std::string path = AddressValue(entry, "path");
    if (!path.empty() && CanConnect(path, false)) return true;
    const std::string abstract = AddressValue(entry, "abstract");
    if (!abstract.empty() && CanConnect(abstract, true)) return true;
  }
  return false;
}

unsigned long long GetProcessStartTime(long pid) {
  if (pid <= 0) return 0;
  const std::string file = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  // The record is one short line; the command's name in it (in parentheses,
  // up to 16 bytes) may hold spaces and parentheses, so the fields are
  // counted from its last closing parenthesis.
  char buffer[1024];
  std::size_t size = 0;
  // One byte stays free for the terminating zero that the string searches below rely on. A read
  // may be short or interrupted, so it is repeated until the end of the file, an error or a full
  // buffer.
  while (size < sizeof buffer - 1) {
    const ssize_t got = read(fd, buffer + size, sizeof buffer - 1 - size);
    if (got > 0)
      size += static_cast<std::size_t>(got);
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(fd);
  buffer[size] = '\0';
  const char* at = std::strrchr(buffer, ')');
  if (at == nullptr) return 0;
  ++at;
  // After the name: the state (field 3) ... the start time (field 22).
  for (int field = 3; field < 22 && at != nullptr; ++field) {
    // Each step moves from the space before a field to the space after it. The 19 steps for fields
    // 3 to 21 end on the space before field 22; a record with too few fields ends the loop with
    // null.
    at = std::strchr(at + 1, ' ');
  }
  if (at == nullptr) return 0;
  char* end = nullptr;
  const unsigned long long start = std::strtoull(at + 1, &end, 10);
  // No digits at that place gives 0, the same answer as for a process that does not exist. The
  // time itself is in clock ticks since boot.
  return end != at + 1 ? start : 0;
}

}  // namespace LinuxSpecifics
