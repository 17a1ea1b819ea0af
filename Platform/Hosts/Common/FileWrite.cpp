#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/InterruptFiles.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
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
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

namespace HostCommon {

// The interrupt thread ---------------------------------------------------------------------------
//
// The signals are blocked in every thread and read from a signalfd by a
// thread of their own, which takes `state.lock` before it reads one: the
// sections that create and record a part file and the commit hold the lock,
// so the thread acts between them, and the exit's last check (which holds it
// to the end) takes a signal still waiting. The lock is recursive: a commit
// of the main thread may create no part, but a hold may nest.

namespace {

struct COutputRecord {
  std::string path;
  bool stream = false;
  bool started = false;   // a stream: data went out
  bool finished = false;  // a stream: all of its data went out
  bool written = false;
};

struct CInterruptState {
  pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  int signalFd = -1;
  pthread_t mainThread{};
  std::string program = "host";
  bool stderrIsTerminal = false;
  const char* pauseAt = nullptr;
  std::vector<std::string> parts;      // the part files of the process
  std::vector<std::string> removals;   // files of the run's own that go with an interrupt
  int limitPipe[2] = {-1, -1};         // written by the handler of the limit signals
  std::vector<COutputRecord> outputs;  // every planned output, in plan order
  std::function<SInterruptCleanup(int)> cleanup;
  int standardOutput = -1;  // the process's standard output, once an output took it
};

CInterruptState& State() {
  // Never destroyed: the interrupt thread may use it while the process exits.
  static CInterruptState* state = new CInterruptState;
  return *state;
}

sem_t mainStopped;

void WriteText(std::string_view text) {
  const char* at = text.data();
  std::size_t length = text.size();
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, at, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    at += written;
    length -= static_cast<std::size_t>(written);
  }
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGXFSZ:
      return "SIGXFSZ: a file reached the size limit of the process";
    case SIGXCPU:
      return "SIGXCPU: the process reached its processor time limit";
    default:
      return "a signal";
  }
}

std::string JoinPaths(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
  return text;
}

// Removes the tree `name` below the folder `parent` without allocating (the
// entries are read into a buffer on the stack), `depth` folders down; false
// with `error` when some of it stays.
bool RemoveTreeAt(int parent, const char* name, int depth, int& error) {
  if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) {
    error = errno;
    return false;
  }
  constexpr int kMostDepth = 256;
  const int folder =
      depth < kMostDepth ? ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  if (folder < 0) {
    error = depth < kMostDepth ? errno : ELOOP;
    return false;
  }
  // Read again from the start after each pass: removing entries while reading may skip some.
  for (bool removedSome = true; removedSome;) {
    removedSome = false;
    if (::lseek(folder, 0, SEEK_SET) < 0) break;
    alignas(8) char entries[4096];
    for (;;) {
      const ssize_t length = ::getdents64(folder, entries, sizeof entries);
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        int ignored = 0;
        if (RemoveTreeAt(folder, entry->d_name, depth + 1, ignored)) removedSome = true;
      }
    }
  }
  ::close(folder);
  if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  error = errno;
  return false;
}

// The main thread, stopped by the interrupt thread, waits here until the process ends.
void OnStopMainThread(int) {
  sem_post(&mainStopped);
  for (;;) ::pause();
}

// Called with the lock held; never returns.
[[noreturn]] void EndInterrupted(int signal) {
  CInterruptState& state = State();
  for (const std::string& part : state.parts) ::unlink(part.c_str());
  for (const std::string& file : state.removals) ::unlink(file.c_str());
  std::string text = state.stderrIsTerminal ? "\n" : "";
  text += state.program + ": interrupted (" + SignalName(signal) + ")";
  if (state.cleanup) {
    const SInterruptCleanup cleanup = state.cleanup(signal);
    if (!pthread_equal(pthread_self(), state.mainThread)) {
      struct sigaction action {};
      action.sa_handler = &OnStopMainThread;
      sigemptyset(&action.sa_mask);
      ::sigaction(SIGRTMIN, &action, nullptr);
      if (pthread_kill(state.mainThread, SIGRTMIN) == 0)
        while (sem_wait(&mainStopped) != 0 && errno == EINTR) {
        }
    }
    // The main thread is stopped, perhaps inside the allocator: nothing from here allocates.
    int error = 0;
    struct stat there {};
    const bool absent = cleanup.folder.empty() || ::lstat(cleanup.folder.c_str(), &there) != 0;
    const bool removed = absent || RemoveTreeAt(AT_FDCWD, cleanup.folder.c_str(), 0, error);
    WriteText(text);
    WriteText(": ");
    WriteText(absent ? cleanup.absent : removed ? cleanup.removed : cleanup.notRemoved);
    if (!removed) {
      const char* reason = strerrordesc_np(error);
      WriteText(std::string_view(reason != nullptr ? reason : "an error"));
      WriteText(")");
    }
    WriteText("\n");
    ::_exit(128 + signal);
  } else {
    std::vector<std::string> written, kept, cut;
    for (const COutputRecord& output : state.outputs)
      (output.written || output.finished ? written
       : output.stream && output.started ? cut
                                         : kept)
          .push_back(output.path);
    if (written.empty() && cut.empty()) {
      text += ": nothing was written; the earlier files stay as they were\n";
    } else if (kept.empty() && cut.empty()) {
      text += " once the outputs were written: " + JoinPaths(written) + "\n";
    } else {
      text += ":";
      if (!written.empty()) text += " written: " + JoinPaths(written) + ";";
      if (!cut.empty()) text += " cut short: " + JoinPaths(cut) + ";";
      if (!kept.empty())
        text += " not written, the earlier files stay as they were: " + JoinPaths(kept) + ";";
      text.back() = '\n';
    }
  }
  WriteText(text);
  ::_exit(128 + signal);
}

// Takes a signal that is waiting, if one is; the lock is held.
void TakeWaitingSignal() {
  CInterruptState& state = State();
  unsigned char limit = 0;
  if (state.limitPipe[0] >= 0 && ::read(state.limitPipe[0], &limit, 1) == 1) EndInterrupted(limit);
  if (state.signalFd < 0) return;
  signalfd_siginfo info{};
  if (::read(state.signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
    EndInterrupted(static_cast<int>(info.ssi_signo));
}

// SIGXFSZ goes to the thread whose write passed the limit, where no other
// thread can read it: its handler hands it to the interrupt thread through a
// pipe (the write that passed the limit fails with EFBIG).
void OnLimitSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(State().limitPipe[1], &number, 1);
  errno = saved;
}

void* InterruptThread(void*) {
  CInterruptState& state = State();
  for (;;) {
    pollfd wait[2] = {{state.signalFd, POLLIN, 0}, {state.limitPipe[0], POLLIN, 0}};
    if (::poll(wait, state.limitPipe[0] >= 0 ? 2 : 1, -1) <= 0) continue;
    pthread_mutex_lock(&state.lock);
    TakeWaitingSignal();
    pthread_mutex_unlock(&state.lock);
  }
  return nullptr;
}

// At the exit: a signal that came after the program's last step still ends it
// as an interrupt. The lock is kept, so that none comes after this check.
void TakeSignalAtExit() {
  pthread_mutex_lock(&State().lock);
  TakeWaitingSignal();
}

// A child process starts with no signal blocked.
void UnblockInChild() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
}

void RememberPart(const std::string& part) {
  State().parts.push_back(part);
}

void ForgetPart(const std::string& part) {
  CInterruptHold hold;
  auto& parts = State().parts;
  for (auto it = parts.begin(); it != parts.end(); ++it)
    if (*it == part) {
      parts.erase(it);
      return;
    }
}

// The functions of the process's table through which a plug-in makes the
// files of its own that an interrupt removes (its log).
int CreateRemovedAtInterrupt(const char* path) {
  CInterruptHold hold;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) State().removals.push_back(path);
  return fd;
}

int RemoveRemovedAtInterrupt(const char* path) {
  CInterruptHold hold;
  const int result = ::unlink(path);
  const int saved = errno;
  auto& removals = State().removals;
  for (auto it = removals.begin(); it != removals.end(); ++it)
    if (*it == path) {
      removals.erase(it);
      break;
    }
  errno = saved;
  return result;
}

const SPFInterruptFiles kInterruptFiles = {&CreateRemovedAtInterrupt, &RemoveRemovedAtInterrupt};

// Descriptors 0 to 2 closed when the process starts are opened on /dev/null
// before anything else runs (before the libraries' initialisers), so that no
// descriptor the process makes takes their numbers: "-" is never a signal's
// or a stream's descriptor, and what is printed never goes into one. Bit N
// of closedAtStart: descriptor N was closed.
unsigned closedAtStart = 0;

void HoldStandardDescriptors(int, char**, char**) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closedAtStart |= 1u << fd;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

__attribute__((section(".preinit_array"),
               used)) void (*holdStandardDescriptors)(int, char**, char**) = &HoldStandardDescriptors;

COutputRecord* RecordOf(const std::string& path) {
  for (COutputRecord& output : State().outputs)
    if (output.path == path) return &output;
  return nullptr;
}

// Paths and files --------------------------------------------------------------------------------

const char* const kStandardNames[] = {"standard input", "standard output", "standard error"};

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The real path of `path`, or empty.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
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

// A path that reaches the file or folder open at `fd` whatever the working
// folder is.
std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

std::string Named(const std::string& option, const std::string& path) {
  return option.empty() ? path : option + " " + path;
}

bool WriteAll(int fd, const char* bytes, std::size_t size, int& savedErrno) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      savedErrno = written < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// The descriptor of this process that `link` (a link in a /proc/PID/fd
// folder) stands for; -1 when it is not one, -2 when it is another process's.
int OwnDescriptorOf(const std::string& link) {
  const std::string folder = RealPath(FolderOf(link));
  if (folder.rfind("/proc/", 0) != 0 || NameOf(folder) != "fd") return -1;
  const std::string pid = "/proc/" + std::to_string(::getpid());
  if (folder != pid + "/fd" && folder.rfind(pid + "/task/", 0) != 0) return -2;
  const std::string name = NameOf(link);
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  return end != name.c_str() && *end == '\0' && number >= 0 && number <= INT_MAX ? static_cast<int>(number)
                                                                                 : -1;
}

}  // namespace

void InstallInterruptCleanup(const std::string& program) {
  CInterruptState& state = State();
  state.program = program;
  state.stderrIsTerminal = ::isatty(STDERR_FILENO) != 0;
  state.mainThread = pthread_self();
  state.pauseAt = std::getenv("OMBER_TEST_OUTPUT_PAUSE");
  sem_init(&mainStopped, 0, 0);
  ::signal(SIGPIPE, SIG_IGN);
  const auto ignored = [](int signal) {
    struct sigaction previous {};
    return ::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
  };
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU})
    if (!ignored(signal)) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  state.signalFd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (!ignored(SIGXFSZ) && ::pipe2(state.limitPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    struct sigaction action {};
    action.sa_handler = &OnLimitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
  }
  // The plug-in's own files that an interrupt removes are made through the process's table.
  PFProcessObject(kPFInterruptFilesName, const_cast<SPFInterruptFiles*>(&kInterruptFiles));
  pthread_atfork(nullptr, nullptr, &UnblockInChild);
  pthread_t thread;
  if (state.signalFd >= 0 && pthread_create(&thread, nullptr, &InterruptThread, nullptr) == 0)
    pthread_detach(thread);
  std::atexit(&TakeSignalAtExit);
}

void SetInterruptCleanup(std::function<SInterruptCleanup(int signal)> cleanup) {
  CInterruptHold hold;
  State().cleanup = std::move(cleanup);
}

CInterruptHold::CInterruptHold() {
  pthread_mutex_lock(&State().lock);
}

CInterruptHold::~CInterruptHold() {
  pthread_mutex_unlock(&State().lock);
}

void PauseForTest(const char* moment) {
  CInterruptState& state = State();
  if (state.pauseAt == nullptr || std::strcmp(state.pauseAt, moment) != 0) return;
  // Once: the test signals the run at the first time it gets there.
  state.pauseAt = nullptr;
  WriteText(state.program + ": test pause: " + moment + "\n");
  ::raise(SIGSTOP);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, std::size_t most) {
  return ReadWholeFile(path, path, bytes, error, most);
}

bool ReadWholeFile(const std::string& path, const std::string& opened, std::string& bytes, std::string& error,
                   std::size_t most) {
  bytes.clear();
  // Without blocking: a FIFO without a writer is refused, not waited for.
  const int fd = ::open(opened.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot open the file (" + std::strerror(errno) + ")";
    return false;
  }
  struct CCloser {
    int fd;
    ~CCloser() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = path + ": cannot read the file (" + std::strerror(errno) + ")";
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = path + ": is a folder";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + ": is not a regular file (a FIFO, a device or a socket is not read)";
    return false;
  }
  const auto tooLarge = [&](unsigned long long size) {
    bytes.clear();
    error = path + ": is larger than a state file may be (" + std::to_string(size) + " bytes; at most " +
            std::to_string(most) + ")";
    return false;
  };
  if (static_cast<unsigned long long>(status.st_size) > most)
    return tooLarge(static_cast<unsigned long long>(status.st_size));
  // One byte more than the bound tells a file that grew meanwhile.
  bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), most) + 1);
  std::size_t length = 0;
  while (true) {
    if (length == bytes.size()) {
      if (length > most) return tooLarge(length);
      bytes.resize(std::min(most + 1, bytes.size() * 2));
    }
    const ssize_t count = ::read(fd, bytes.data() + length, bytes.size() - length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      bytes.clear();
      error = path + ": cannot read the file (" + std::strerror(errno) + ")";
      return false;
    }
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  if (length > most) return tooLarge(length);
  bytes.resize(length);
  return true;
}

std::string PinInputPath(const std::string& path) {
  if (path.empty() || path == "-") return path;
  static std::map<std::string, std::string>* pinned = new std::map<std::string, std::string>();
  static std::mutex lock;
  std::lock_guard guard(lock);
  if (const auto known = pinned->find(path); known != pinned->end()) return known->second;
  // Never closed: the path stays valid to the process's end.
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  const std::string opened = fd >= 0 ? DescriptorPath(fd) : path;
  if (fd >= 0) pinned->emplace(path, opened);
  return opened;
}

// Outputs -----------------------------------------------------------------------------------------

COutputFiles::~COutputFiles() {
  for (const CPending& pending : pending_)
    if (!pending.stream) RemovePart(pending.part);
  for (const CPlanned& planned : planned_)
    for (const int fd : {planned.descriptor, planned.folder, planned.pinned})
      if (fd >= 0) ::close(fd);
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

void COutputFiles::AddInputFolder(const std::string& option, const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
  // Every file of the folder is an input by what it resolves to: links are
  // followed (a script or a skins folder linked from elsewhere is read as the
  // bundle's own), and a folder reached through a link is an input folder
  // too. A tree of more files than this is still covered by its folders.
  constexpr int kMostEntries = 20000;
  constexpr int kDeepest = 64;
  int budget = kMostEntries;
  std::set<std::pair<dev_t, ino_t>> folders;
  const std::function<void(const std::string&, int)> walk = [&](const std::string& folder, int depth) {
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode) ||
        !folders.insert({folderStatus.st_dev, folderStatus.st_ino}).second)
      return;
    const std::string real = RealPath(folder);
    if (real.empty()) return;
    // A folder inside one known already is covered by it.
    if (std::none_of(inputFolders_.begin(), inputFolders_.end(), [&real](const std::string& known) {
          return real == known || real.rfind(known + "/", 0) == 0;
        })) {
      inputFolders_.push_back(real);
      inputFolderOptions_.push_back(depth == 0 ? Named(option, path)
                                               : Named(option, path) + " (through its link " + folder + ")");
    }
    std::error_code code;
    for (std::filesystem::directory_iterator it(real, code), end; !code && it != end && budget > 0;
         it.increment(code), --budget) {
      const std::string entry = it->path().string();
      struct stat entryStatus {};
      if (::stat(entry.c_str(), &entryStatus) != 0) continue;
      if (S_ISREG(entryStatus.st_mode))
        AddInput(option + " file", entry);
      else if (S_ISDIR(entryStatus.st_mode) && depth < kDeepest)
        walk(entry, depth + 1);
    }
  };
  walk(path, 0);
}

bool COutputFiles::Plan(const std::string& option, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = (option.empty() ? std::string("an output") : option) + ": an empty file name";
    return false;
  }
  CPlanned output;
  output.option = option;
  output.path = path;
  output.target = path;
  const std::string named = Named(option, path);
  // Follow the links to the file they end at; a link to one of the process's
  // descriptors ("/dev/stdout") is that descriptor.
  int descriptor = path == "-" ? STDOUT_FILENO : -1;
  struct stat status {};
  bool exists = false;
  for (int hops = 0; descriptor < 0; ++hops) {
    if (::lstat(output.target.c_str(), &status) != 0) {
      if (errno == ELOOP) {
        error = named + ": a loop of links";
        return false;
      }
      if (errno != ENOENT) {
        error = named + ": cannot write the file (" + std::strerror(errno) + ")";
        return false;
      }
      if (hops > 0) {
        error = named + ": a link to " + output.target + ", which does not exist";
        return false;
      }
      break;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      break;
    }
    const int own = OwnDescriptorOf(output.target);
    if (own == -2) {
      error = named + ": names a descriptor of another process";
      return false;
    }
    if (own >= 0) {
      descriptor = own;
      break;
    }
    if (hops >= 40) {
      error = named + ": a loop of links";
      return false;
    }
    char text[PATH_MAX];
    const ssize_t length = ::readlink(output.target.c_str(), text, sizeof(text) - 1);
    if (length <= 0) {
      error = named + ": cannot read the link (" + std::strerror(errno) + ")";
      return false;
    }
    text[length] = '\0';
    output.target = text[0] == '/' ? std::string(text) : FolderOf(output.target) + "/" + text;
  }
  // Standard output already taken by an output is still what it was.
  if (descriptor == STDOUT_FILENO && State().standardOutput >= 0) descriptor = State().standardOutput;
  if (descriptor >= 0 && descriptor <= 2 && (closedAtStart & (1u << descriptor)) != 0) {
    error = named + ": " + kStandardNames[descriptor] + " was closed when the program started";
    return false;
  }
  if (descriptor >= 0) {
    if (::fstat(descriptor, &status) != 0) {
      error = named +
              (descriptor == STDOUT_FILENO ? ": standard output is closed" : ": the descriptor is closed");
      return false;
    }
    if (::isatty(descriptor) != 0) {
      error = named + ": " + (descriptor == STDOUT_FILENO ? "standard output" : "the descriptor") +
              " is a terminal; redirect it to a file or a pipe";
      return false;
    }
    output.kind = EKind::kStream;
    output.exists = true;
    output.device = status.st_dev;
    output.inode = status.st_ino;
  } else if (exists) {
    if (S_ISDIR(status.st_mode)) {
      error = named + ": is a folder";
      return false;
    }
    if (S_ISSOCK(status.st_mode) || S_ISBLK(status.st_mode)) {
      error = named + (S_ISSOCK(status.st_mode) ? ": is a socket" : ": is a disk device") +
              ", which is not written";
      return false;
    }
    if (S_ISCHR(status.st_mode)) {
      const int probe = ::open(output.target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      const bool terminal = probe >= 0 && ::isatty(probe) != 0;
      if (probe >= 0) ::close(probe);
      if (terminal) {
        error = named + ": is a terminal; redirect it to a file or a pipe";
        return false;
      }
    }
    output.kind = S_ISREG(status.st_mode) ? EKind::kFile : EKind::kStream;
    output.exists = true;
    output.device = status.st_dev;
    output.inode = status.st_ino;
    output.links = status.st_nlink;
  } else {
    const std::string name = NameOf(output.target);
    if (name.empty() || name == "." || name == "..") {
      error = named + ": names a folder, not a file";
      return false;
    }
  }
  if (output.kind == EKind::kFile) {
    const std::string folder = FolderOf(output.target);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
      error = named + ": the folder " + folder + " does not exist";
      return false;
    }
    // The part file is created in the folder: one that cannot be written would
    // only fail once the run has done its work.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      error = named + ": the folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
      return false;
    }
    output.place = RealPath(folder) + "/" + NameOf(output.target);
  }
  // The program's messages go to standard error: a stream that is standard
  // error too would hold them amid its data (/dev/null keeps nothing).
  struct stat standardError {};
  if (output.kind == EKind::kStream && ::fstat(STDERR_FILENO, &standardError) == 0 &&
      standardError.st_dev == output.device && standardError.st_ino == output.inode &&
      !(S_ISCHR(standardError.st_mode) && standardError.st_rdev == makedev(1, 3))) {
    error = named +
            ": is also standard error, where the program writes its messages; send one of them "
            "elsewhere";
    return false;
  }
  const auto same = [&output](const CPlanned& other) {
    if (output.exists && other.exists) return output.device == other.device && output.inode == other.inode;
    return !output.exists && !other.exists && output.place == other.place;
  };
  for (const CPlanned& input : inputs_)
    if (same(input)) {
      error = named + " and " + Named(input.option, input.path) +
              " name one file: an output cannot replace what the run reads";
      return false;
    }
  if (output.kind == EKind::kFile)
    for (size_t i = 0; i < inputFolders_.size(); ++i)
      if (output.place.rfind(inputFolders_[i] + "/", 0) == 0) {
        error =
            named + " is inside " + inputFolderOptions_[i] + ": an output cannot replace what the run reads";
        return false;
      }
  for (const CPlanned& other : planned_)
    if (same(other)) {
      error = Named(other.option, other.path) + " and " + named + " name one file";
      return false;
    }
  if (descriptor >= 0) {
    output.descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (output.descriptor < 0) {
      error = named + ": cannot write the file (" + std::strerror(errno) + ")";
      return false;
    }
    // The stream is the output's alone: what the program prints goes to standard error.
    if (descriptor == STDOUT_FILENO) {
      std::fflush(stdout);
      State().standardOutput = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
      ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
  }
  // Resolved now, once: the folder of a file (its part is made and renamed
  // there), the file of a stream named by a path.
  if (output.kind == EKind::kFile) {
    output.folder = ::open(FolderOf(output.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    output.name = NameOf(output.target);
  } else if (output.descriptor < 0) {
    output.pinned = ::open(output.target.c_str(), O_PATH | O_CLOEXEC);
  }
  if (output.folder < 0 && output.pinned < 0 && output.descriptor < 0) {
    error = named + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  }
  {
    CInterruptHold hold;
    if (RecordOf(path) == nullptr)
      State().outputs.push_back({path, output.kind == EKind::kStream, false, false});
  }
  planned_.push_back(output);
  return true;
}

bool COutputFiles::IsPlannedPlace(const std::string& place) const {
  for (const CPlanned& planned : planned_)
    if (planned.place == place) return true;
  return false;
}

const COutputFiles::CPlanned* COutputFiles::Find(const std::string& path) const {
  for (const CPlanned& planned : planned_)
    if (planned.path == path) return &planned;
  return nullptr;
}

const COutputFiles::CPlanned* COutputFiles::FindOrPlan(const std::string& path, std::string& error) {
  if (const CPlanned* planned = Find(path)) return planned;
  return Plan(std::string(), path, error) ? &planned_.back() : nullptr;
}

int COutputFiles::CreatePart(const std::string& path, std::string& part, std::string& error) {
  const CPlanned* planned = FindOrPlan(path, error);
  if (planned == nullptr) return -1;
  if (planned->kind != EKind::kFile) {
    error = path + ": cannot write the file (it is a stream, written in place)";
    return -1;
  }
  const std::string folder = DescriptorPath(planned->folder);
  const std::string realFolder = FolderOf(planned->place);
  struct stat earlier {};
  const bool replaces =
      ::fstatat(planned->folder, planned->name.c_str(), &earlier, 0) == 0 && S_ISREG(earlier.st_mode);
  // "out.wav.k3J9xQ.part", its name cut to fit the file system's limit.
  const std::string name = planned->name.substr(0, NAME_MAX - 16);
  int lastError = EEXIST;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string partName = name + "." + RandomText(6) + ".part";
    if (IsPlannedPlace(realFolder + "/" + partName)) continue;
    // Named through the folder's descriptor, so that removing it at an
    // interrupt or renaming it at the commit finds it wherever the working
    // folder is.
    const std::string candidate = folder + "/" + partName;
    // Created and recorded as one step: an interrupt never finds a part it does not know.
    CInterruptHold hold;
    // Exclusive creation never follows a link and never opens another run's file.
    const int fd = ::openat(planned->folder, partName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      lastError = errno;
      if (errno == EEXIST) continue;
      break;
    }
    PauseForTest("part");
    RememberPart(candidate);
    // The new file takes the place of the earlier one with its mode (and its
    // owner, where the process may give it).
    if (replaces) {
      if (earlier.st_uid != ::geteuid() || earlier.st_gid != ::getegid())
        if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
          // Not ours to give: the group at least, where it may.
          [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
        }
      ::fchmod(fd, earlier.st_mode & 07777);
    }
    part = candidate;
    return fd;
  }
  error = path + ": cannot write the file (" + std::strerror(lastError) + ")";
  return -1;
}

int COutputFiles::OpenStream(const std::string& path, std::string& error) {
  error.clear();
  const CPlanned* planned = FindOrPlan(path, error);
  if (planned == nullptr || planned->kind != EKind::kStream) return -1;
  const int fd = planned->descriptor >= 0
                     ? ::fcntl(planned->descriptor, F_DUPFD_CLOEXEC, 3)
                     : ::open(DescriptorPath(planned->pinned).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot write the file (" + std::strerror(errno) + ")";
    return -1;
  }
  CInterruptHold hold;
  if (COutputRecord* record = RecordOf(path)) record->started = true;
  streamed_.insert(path);
  return fd;
}

void COutputFiles::FinishStream(const std::string& path) {
  CInterruptHold hold;
  if (COutputRecord* record = RecordOf(path)) record->finished = true;
}

void COutputFiles::RemovePart(const std::string& part) {
  CInterruptHold hold;
  ::unlink(part.c_str());
  ForgetPart(part);
}

bool COutputFiles::Write(const std::string& path, const void* data, std::size_t size, std::string& error) {
  for (const CPending& pending : pending_)
    if (pending.path == path) {
      error = path + ": named for two outputs of the run";
      return false;
    }
  const CPlanned* planned = FindOrPlan(path, error);
  if (planned == nullptr) return false;
  const auto* bytes = static_cast<const char*>(data);
  // A stream is written at the commit, with the files.
  if (planned->kind == EKind::kStream) {
    pending_.push_back({path, std::string(), std::string(bytes, size), true});
    return true;
  }
  // A folder in the file's place would only refuse the rename at the commit,
  // after other outputs are in place: it is refused now.
  struct stat status {};
  if (::fstatat(planned->folder, planned->name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode)) {
    error = path + ": cannot write the file (" + std::strerror(EISDIR) + ")";
    return false;
  }
  std::string part;
  const int fd = CreatePart(path, part, error);
  if (fd < 0) return false;
  int savedErrno = 0;
  WriteAll(fd, bytes, size, savedErrno);
  // On disk before it is renamed over the earlier file.
  if (savedErrno == 0 && ::fsync(fd) != 0) savedErrno = errno;
  if (::close(fd) != 0 && savedErrno == 0) savedErrno = errno;
  if (savedErrno != 0) {
    RemovePart(part);
    error = path + ": cannot write the file (" + std::strerror(savedErrno) + ")";
    return false;
  }
  Adopt(path, part);
  return true;
}

void COutputFiles::Adopt(const std::string& path, const std::string& part) {
  pending_.push_back({path, part, std::string(), false});
}

std::string COutputFiles::Describe() const {
  std::string text;
  for (const CPending& pending : pending_) text += (text.empty() ? "" : ", ") + pending.path;
  return text;
}

std::string COutputFiles::DescribeStreamed() const {
  std::string text;
  for (const CPlanned& planned : planned_)
    if (WasStreamed(planned.path)) text += (text.empty() ? "" : ", ") + planned.path;
  return text;
}

bool COutputFiles::WriteStream(const CPlanned& planned, const std::string& bytes, std::string& error) {
  const int fd = OpenStream(planned.path, error);
  if (fd < 0) return false;
  int savedErrno = 0;
  WriteAll(fd, bytes.data(), bytes.size(), savedErrno);
  if (::close(fd) != 0 && savedErrno == 0) savedErrno = errno;
  if (savedErrno != 0) {
    error = planned.path + ": cannot write the file (" + std::strerror(savedErrno) + ")";
    return false;
  }
  return true;
}

bool COutputFiles::Commit(std::string& error) {
  // The files first, renamed while an interrupt waits, so that it says what
  // was done; then the streams, outside that hold: opening a FIFO or writing
  // a pipe may wait for its reader, and a signal must still end the run then
  // (a stream it cuts short is said to be so).
  std::vector<const CPending*> order;
  for (const CPending& pending : pending_)
    if (!pending.stream) order.push_back(&pending);
  for (const CPending& pending : pending_)
    if (pending.stream) order.push_back(&pending);
  std::string replaced;
  bool committed = true;
  std::unique_ptr<CInterruptHold> hold = std::make_unique<CInterruptHold>();
  for (size_t i = 0; i < order.size(); ++i) {
    const CPending& pending = *order[i];
    if (pending.stream) hold.reset();
    const CPlanned* planned = Find(pending.path);
    bool done = false;
    std::string reason;
    if (planned == nullptr) {
      reason = "it was never planned";
    } else if (pending.stream) {
      done = WriteStream(*planned, pending.bytes, reason);
    } else if (::renameat(planned->folder, NameOf(pending.part).c_str(), planned->folder,
                          planned->name.c_str()) == 0) {
      ForgetPart(pending.part);
      // The rename itself is on disk too.
      ::fsync(planned->folder);
      if (planned->links > 1) {
        const nlink_t others = planned->links - 1;
        notes_.push_back(pending.path + ": replaced by a new file; its " + std::to_string(others) +
                         " other hard link" + (others == 1 ? " keeps" : "s keep") + " the earlier contents");
      }
      done = true;
    } else {
      reason = std::strerror(errno);
    }
    if (done) {
      CInterruptHold recording;
      written_.insert(pending.path);
      if (COutputRecord* record = RecordOf(pending.path)) record->written = true;
      replaced += (replaced.empty() ? "" : ", ") + pending.path;
      if (i == 0) PauseForTest("commit");
      continue;
    }
    error = pending.stream
                ? reason
                : pending.path + ": cannot replace the file (" + reason + "); it keeps what it held";
    std::string kept;
    for (size_t j = i + 1; j < order.size(); ++j) kept += (kept.empty() ? "" : ", ") + order[j]->path;
    if (!kept.empty()) error += "; not replaced either: " + kept;
    if (!replaced.empty()) error += "; already replaced: " + replaced;
    for (size_t j = i; j < order.size(); ++j)
      if (!order[j]->stream) RemovePart(order[j]->part);
    committed = false;
    break;
  }
  hold.reset();
  pending_.clear();
  // The streams written during the run (the audio) are whole.
  if (committed)
    for (const CPlanned& planned : planned_)
      if (planned.kind == EKind::kStream) {
        CInterruptHold recording;
        written_.insert(planned.path);
        if (COutputRecord* record = RecordOf(planned.path)) record->written = true;
      }
  return committed;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
  COutputFiles files;
  return files.Plan(std::string(), path, error) && files.Write(path, data, size, error) &&
         files.Commit(error);
}

}  // namespace HostCommon
