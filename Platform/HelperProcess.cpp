#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

extern char** environ;

namespace LinuxSpecifics {
namespace {

using Clock = std::chrono::steady_clock;

// The longest answer read: a module's text is far smaller.
constexpr std::uint32_t kMaxAnswerBytes = 64u << 20;
// How long a starting helper may take to greet.
constexpr auto kGreetingWait = std::chrono::seconds(10);
// How long a missing helper is not looked for again.
constexpr auto kRetryAfter = std::chrono::seconds(1);

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : path.substr(0, slash);
}

// The real path of the object (executable or shared object) whose code
// holds `address`.
std::string ObjectPath(const void* address) {
  Dl_info info{};
  std::string path;
  if (address != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr) path = info.dli_fname;
  if (!path.empty()) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (real) return real.get();
  }
  // The main program is named as it was started; its file is this one.
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
}

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Reads exactly `size` bytes before `deadline`; the failure says why not.
bool ReceiveAll(int fd, char* data, std::size_t size, Clock::time_point deadline, std::string& failure) {
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      failure = "timeout";
      return false;
    }
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      failure = std::strerror(errno);
      return false;
    }
    if (ready == 0) continue;
    const ssize_t got = recv(fd, data, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) {
      failure = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      failure = "ended";
      return false;
    }
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool ReceiveFrame(int fd, std::string& message, Clock::time_point deadline, std::string& failure) {
  std::uint32_t size = 0;
  if (!ReceiveAll(fd, reinterpret_cast<char*>(&size), sizeof size, deadline, failure)) return false;
  if (size > kMaxAnswerBytes) {
    failure = "an answer of " + std::to_string(size) + " bytes";
    return false;
  }
  message.resize(size);
  return ReceiveAll(fd, message.data(), size, deadline, failure);
}

// The one helper of the process, and the connections of its threads.
class CHelper {
 public:
  static CHelper& Instance() {
    // Never destroyed: threads may ask while the process exits.
    static CHelper* helper = new CHelper;
    return *helper;
  }

  SHelperAnswer Ask(const std::string& request, std::chrono::nanoseconds wait, const void* codeAddress) {
    SHelperAnswer answer;
    const Clock::time_point start = Clock::now();
    std::uint64_t generation = 0;
    int connection = TakeConnection(codeAddress, generation, answer.failure);
    if (connection < 0) return answer;
    std::string why;
    const Clock::time_point deadline = Clock::now() + wait;
    bool sent = SendHelperFrame(connection, request);
    if (!sent) {
      // The helper ended before the request reached it (between two
      // requests): nothing of it was done, so a new helper gets it.
      close(connection);
      Lose(generation);
      connection = TakeConnection(codeAddress, generation, answer.failure);
      if (connection < 0) return answer;
      sent = SendHelperFrame(connection, request);
    }
    if (!sent) {
      why = "ended";
    } else if (ReceiveFrame(connection, answer.message, deadline, why)) {
      answer.answered = true;
      answer.wall = Clock::now() - start;
      GiveBack(connection, generation);
      return answer;
    }
    close(connection);
    answer.wall = Clock::now() - start;
    answer.failure = why == "timeout" ? "the helper did not answer within " + DescribeMilliseconds(wait)
                     : why == "ended" ? "the helper ended before it answered"
                                      : "the helper's answer could not be read (" + why + ")";
    Lose(generation);
    return answer;
  }

  pid_t GetProcessId() {
    std::lock_guard guard(lock_);
    return pid_;
  }

 private:
  struct SIdle {
    int fd;
    std::uint64_t generation;
  };

  // A connection to the running helper (started when none runs), -1 with
  // `failure` set when there is none.
  int TakeConnection(const void* codeAddress, std::uint64_t& generation, std::string& failure) {
    std::lock_guard guard(lock_);
    if (pid_ == 0 && !Start(codeAddress, failure)) return -1;
    generation = generation_;
    while (!idle_.empty()) {
      const SIdle idle = idle_.back();
      idle_.pop_back();
      // An idle connection has nothing to read: a readable or hung-up one
      // means the helper has ended since.
      pollfd check{idle.fd, POLLIN, 0};
      if (idle.generation == generation_ && poll(&check, 1, 0) == 0) return idle.fd;
      close(idle.fd);
      if (idle.generation == generation_) {
        StopLocked();
        if (!Start(codeAddress, failure)) return -1;
        generation = generation_;
      }
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      failure = std::string("the helper could not be reached (") + std::strerror(errno) + ")";
      return -1;
    }
    // The far end travels to the helper over its first connection.
    char byte = 'c';
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &pair[1], sizeof(int));
    ssize_t sent;
    while ((sent = sendmsg(control_, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    close(pair[1]);
    if (sent != 1) {
      close(pair[0]);
      failure = "the helper ended before it answered";
      StopLocked();
      return -1;
    }
    return pair[0];
  }

  void GiveBack(int fd, std::uint64_t generation) {
    std::lock_guard guard(lock_);
    if (generation == generation_ && pid_ != 0) {
      idle_.push_back({fd, generation});
      return;
    }
    close(fd);
  }

  // The helper of `generation` failed an answer: it is stopped, with
  // everything it runs, and the next request starts another.
  void Lose(std::uint64_t generation) {
    std::lock_guard guard(lock_);
    if (generation == generation_ && pid_ != 0) StopLocked();
  }

  void StopLocked() {
    if (pid_ != 0) {
      // Its children are in its process group.
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      // A host's own handler (waitpid(-1)) or SIGCHLD ignored may reap it
      // first: then there is nothing to wait for.
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (control_ >= 0) close(control_);
    control_ = -1;
    pid_ = 0;
    for (const SIdle& idle : idle_) close(idle.fd);
    idle_.clear();
    ++generation_;
  }

  bool Start(const void* codeAddress, std::string& failure) {
    const std::string path = FindHelperExecutable(codeAddress);
    // A helper that could not be started is not tried again until its file
    // changes (one that hangs at its start would cost its greeting's wait
    // at every compile); a missing one is looked for again after a while.
    if (!startFailure_.empty() &&
        (path.empty() ? failedPath_.empty() && Clock::now() - failedAt_ < kRetryAfter
                      : path == failedPath_ && Identity(path) == failedIdentity_)) {
      failure = startFailure_;
      return false;
    }
    startFailure_.clear();
    if (path.empty()) {
      std::string places = FolderOf(ObjectPath(codeAddress));
#ifdef OMBER_HELPER_BUILD_PATH
      places += " nor in " + FolderOf(OMBER_HELPER_BUILD_PATH);
#endif
      return Fail(std::string("the helper ") + kHelperName + " is not in " + places, failure);
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      return Fail(std::string("the helper could not be reached (") + std::strerror(errno) + ")", failure);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Standard streams on /dev/null (a host's standard output may carry its
    // audio), the socket as descriptor 3, nothing else of the process.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A group of its own: it and its children are stopped together, and a
    // terminal's Ctrl-C meant for the host does not reach them.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::string serve = "--serve";
    char* argv[] = {const_cast<char*>(path.c_str()), serve.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pair[1]);
    if (spawned != 0) {
      close(pair[0]);
      return Fail("the helper " + path + " could not be started (" + std::strerror(spawned) + ")", failure,
                  path);
    }
    pid_ = pid;
    control_ = pair[0];
    std::string greeting, why;
    if (!ReceiveFrame(control_, greeting, Clock::now() + kGreetingWait, why) || greeting != kHelperGreeting) {
      StopLocked();
      return Fail("the helper " + path + " could not be started (" +
                      (why.empty()        ? "it is not this build's helper"
                       : why == "ended"   ? "it ended at its start"
                       : why == "timeout" ? "it did not answer within " + DescribeMilliseconds(kGreetingWait)
                                          : why) +
                      ")",
                  failure, path);
    }
    return true;
  }

  // The file's device, inode, size and modification time, as one text.
  static std::string Identity(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
           std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
  }

  bool Fail(std::string why, std::string& failure, const std::string& path = {}) {
    startFailure_ = why;
    failedAt_ = Clock::now();
    failedPath_ = path;
    failedIdentity_ = path.empty() ? std::string() : Identity(path);
    failure = std::move(why);
    return false;
  }

  std::mutex lock_;
  pid_t pid_ = 0;
  int control_ = -1;
  std::uint64_t generation_ = 1;
  std::vector<SIdle> idle_;
  std::string startFailure_;
  Clock::time_point failedAt_{};
  std::string failedPath_;
  std::string failedIdentity_;
};

}  // namespace

SHelperAnswer AskHelper(const std::string& request, std::chrono::nanoseconds wait, const void* codeAddress) {
  return CHelper::Instance().Ask(request, wait, codeAddress);
}

std::uint64_t NewHelperKey() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

pid_t GetHelperProcessId() {
  return CHelper::Instance().GetProcessId();
}

std::string DescribeMilliseconds(std::chrono::nanoseconds time) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count()) + " ms";
}

std::string SignalName(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

std::string FindHelperExecutable(const void* codeAddress) {
  const std::string beside = FolderOf(ObjectPath(codeAddress)) + "/" + kHelperName;
  if (IsExecutableFile(beside)) return beside;
#ifdef OMBER_HELPER_BUILD_PATH
  if (IsExecutableFile(OMBER_HELPER_BUILD_PATH)) return OMBER_HELPER_BUILD_PATH;
#endif
  return {};
}

}  // namespace LinuxSpecifics
