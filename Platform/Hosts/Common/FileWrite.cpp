#include <Platform/Hosts/Common/FileWrite.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace HostCommon {

// Part files of the process, for the interrupt handler -------------------------------------------
//
// The handler may only call async-signal-safe functions: the part files' paths
// are kept in fixed slots it reads without locks. A slot is 0 free, 2 being
// filled, 1 holding a part file.

namespace {

constexpr int kMaxParts = 32;
constexpr std::size_t kMaxPartPath = 4096;
char partPaths[kMaxParts][kMaxPartPath];
std::atomic<int> partSlots[kMaxParts];
std::atomic<int> committing{0};
std::atomic<int> pendingSignal{0};
char programName[64] = "host";
bool stderrIsTerminal = false;

bool RememberPart(const std::string& part) {
  if (part.size() >= kMaxPartPath) return false;
  for (int i = 0; i < kMaxParts; ++i) {
    int expected = 0;
    if (!partSlots[i].compare_exchange_strong(expected, 2)) continue;
    std::memcpy(partPaths[i], part.c_str(), part.size() + 1);
    partSlots[i].store(1);
    return true;
  }
  return false;
}

void ForgetPart(const std::string& part) {
  for (int i = 0; i < kMaxParts; ++i)
    if (partSlots[i].load() == 1 && part == partPaths[i]) {
      partSlots[i].store(0);
      return;
    }
}

void WriteText(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

[[noreturn]] void EndInterrupted(int signal, bool written) {
  for (int i = 0; i < kMaxParts; ++i)
    if (partSlots[i].load() == 1) ::unlink(partPaths[i]);
  if (stderrIsTerminal) WriteText("\n");
  WriteText(programName);
  WriteText(signal == SIGINT ? ": interrupted (SIGINT)" : ": interrupted (SIGTERM)");
  WriteText(written ? " once the outputs were written\n"
                    : ": nothing was written; the earlier files stay as they were\n");
  ::_exit(128 + signal);
}

void OnInterrupt(int signal) {
  // The renames that put the outputs in place are not cut short.
  if (committing.load() != 0) {
    pendingSignal.store(signal);
    return;
  }
  EndInterrupted(signal, false);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The real path of `folder`, or empty.
std::string RealFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string RandomText(std::size_t length) {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), static_cast<unsigned>(::getpid()),
                       static_cast<unsigned>(std::time(nullptr))};
    return std::mt19937_64(seed);
  }();
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += kLetters[pick(generator)];
  return text;
}

std::string Named(const std::string& option, const std::string& path) {
  return option.empty() ? path : option + " " + path;
}

}  // namespace

void InstallInterruptCleanup(const std::string& program) {
  std::snprintf(programName, sizeof(programName), "%s", program.c_str());
  stderrIsTerminal = ::isatty(STDERR_FILENO) != 0;
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    // A signal the caller ignores (a job started in the background) stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    error = path + ": is a folder";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the file (" + std::strerror(errno) + ")";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  return true;
}

// Outputs -----------------------------------------------------------------------------------------

COutputFiles::~COutputFiles() {
  for (const CPending& pending : pending_) RemovePart(pending.part);
}

void COutputFiles::AddInput(const std::string& option, const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  CPlanned input;
  input.option = option;
  input.path = path;
  input.exists = true;
  input.device = status.st_dev;
  input.inode = status.st_ino;
  inputs_.push_back(input);
}

bool COutputFiles::Plan(const std::string& option, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = (option.empty() ? std::string("an output") : option) + ": an empty file name";
    return false;
  }
  CPlanned output;
  output.option = option;
  output.path = path;
  const std::string name = NameOf(path);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      error = Named(option, path) + ": is a folder";
      return false;
    }
    output.exists = true;
    output.special = !S_ISREG(status.st_mode);
    output.device = status.st_dev;
    output.inode = status.st_ino;
  } else if (errno != ENOENT) {
    error = Named(option, path) + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  } else if (name.empty() || name == "." || name == "..") {
    error = Named(option, path) + ": names a folder, not a file";
    return false;
  }
  const std::string folder = FolderOf(path);
  struct stat folderStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
    error = Named(option, path) + ": the folder " + folder + " does not exist";
    return false;
  }
  // The part file is created in the folder: one that cannot be written would
  // only fail once the run has done its work.
  if (!output.special && ::access(folder.c_str(), W_OK | X_OK) != 0) {
    error =
        Named(option, path) + ": the folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  output.place = RealFolder(folder) + "/" + name;
  if (output.special) {
    planned_.push_back(output);
    return true;
  }
  const auto same = [&output](const CPlanned& other) {
    if (other.special) return false;
    if (output.exists && other.exists) return output.device == other.device && output.inode == other.inode;
    return !output.exists && !other.exists && output.place == other.place;
  };
  for (const CPlanned& input : inputs_)
    if (same(input)) {
      error = Named(option, path) + " and " + Named(input.option, input.path) +
              " name one file: an output cannot replace what the run reads";
      return false;
    }
  for (const CPlanned& other : planned_)
    if (same(other)) {
      error = Named(other.option, other.path) + " and " + Named(option, path) + " name one file";
      return false;
    }
  planned_.push_back(output);
  return true;
}

bool COutputFiles::IsPlannedPlace(const std::string& place) const {
  for (const CPlanned& planned : planned_)
    if (planned.place == place) return true;
  return false;
}

int COutputFiles::CreatePart(const std::string& path, std::string& part, std::string& error) {
  const std::string folder = FolderOf(path);
  const std::string realFolder = RealFolder(folder);
  // "out.wav.k3J9xQ.part", its name cut to fit the file system's limit.
  std::string name = NameOf(path).substr(0, NAME_MAX - 16);
  int lastError = EEXIST;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string partName = name + "." + RandomText(6) + ".part";
    if (IsPlannedPlace(realFolder + "/" + partName)) continue;
    const std::string candidate = folder + "/" + partName;
    // Exclusive creation never follows a link and never opens another run's file.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      lastError = errno;
      if (errno == EEXIST) continue;
      break;
    }
    if (!RememberPart(candidate)) {
      ::close(fd);
      ::unlink(candidate.c_str());
      error = path + ": cannot write the file (too many part files at once)";
      return -1;
    }
    part = candidate;
    return fd;
  }
  error = path + ": cannot write the file (" + std::strerror(lastError) + ")";
  return -1;
}

void COutputFiles::RemovePart(const std::string& part) {
  ::unlink(part.c_str());
  ForgetPart(part);
}

bool COutputFiles::Write(const std::string& path, const void* data, std::size_t size, std::string& error) {
  // A folder in the file's place would only refuse the rename at the commit,
  // after other outputs are in place: it is refused now.
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    error = path + ": cannot write the file (" + std::strerror(EISDIR) + ")";
    return false;
  }
  for (const CPending& pending : pending_)
    if (pending.path == path) {
      error = path + ": named for two outputs of the run";
      return false;
    }
  // A device or pipe is written in place.
  const bool special = exists && !S_ISREG(status.st_mode);
  std::string part;
  const int fd = special ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : CreatePart(path, part, error);
  if (fd < 0) {
    if (special) error = path + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  }
  const auto* bytes = static_cast<const char*>(data);
  int savedErrno = 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      savedErrno = written < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0 && savedErrno == 0) savedErrno = errno;
  if (savedErrno != 0) {
    if (!special) RemovePart(part);
    error = path + ": cannot write the file (" + std::strerror(savedErrno) + ")";
    return false;
  }
  if (!special) Adopt(path, part);
  return true;
}

void COutputFiles::Adopt(const std::string& path, const std::string& part) {
  pending_.push_back({path, part});
}

std::string COutputFiles::Describe() const {
  std::string text;
  for (const CPending& pending : pending_) text += (text.empty() ? "" : ", ") + pending.path;
  return text;
}

bool COutputFiles::Commit(std::string& error) {
  committing.store(1);
  std::string replaced;
  bool committed = true;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (std::rename(pending_[i].part.c_str(), pending_[i].path.c_str()) == 0) {
      ForgetPart(pending_[i].part);
      written_.insert(pending_[i].path);
      replaced += (replaced.empty() ? "" : ", ") + pending_[i].path;
      continue;
    }
    const std::string reason = std::strerror(errno);
    error = pending_[i].path + ": cannot replace the file (" + reason + "); it keeps what it held";
    std::string kept;
    for (size_t j = i + 1; j < pending_.size(); ++j) kept += (kept.empty() ? "" : ", ") + pending_[j].path;
    if (!kept.empty()) error += "; not replaced either: " + kept;
    if (!replaced.empty()) error += "; already replaced: " + replaced;
    for (size_t j = i; j < pending_.size(); ++j) RemovePart(pending_[j].part);
    committed = false;
    break;
  }
  pending_.clear();
  // Devices and pipes were written in place.
  if (committed)
    for (const CPlanned& planned : planned_)
      if (planned.special) written_.insert(planned.path);
  committing.store(0);
  if (const int signal = pendingSignal.exchange(0); signal != 0) EndInterrupted(signal, committed);
  return committed;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
  COutputFiles files;
  return files.Plan(std::string(), path, error) && files.Write(path, data, size, error) &&
         files.Commit(error);
}

}  // namespace HostCommon
