#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace LinuxSpecifics {
namespace {

using Clock = std::chrono::steady_clock;

// The longest answer read: a module's text is far smaller.
constexpr std::uint32_t kMaxAnswerBytes = 64u << 20;

// The most starts one request makes of a helper that fails to start.
constexpr int kStartsPerRequest = 3;

// Starts that fail as if no process could be made (tests).
std::atomic<int> g_startFaults{0};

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

// Whether process `pid` is stopped by a signal (SIGSTOP, SIGTSTP): it answers
// nothing until it is continued.
bool IsStopped(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512] = {};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  // "pid (name) S ...": the name may hold anything but ends at the last ')'.
  // Only a stop by a signal ("T") counts: a tracing stop ("t") is a tracer's
  // hold, which strace makes at each of the helper's system calls, and a
  // traced helper goes on once the tracer lets it; its wait ends at the
  // answer's due time, as a busy helper's does.
  const char* close = std::strrchr(text, ')');
  return close != nullptr && close[1] == ' ' && close[2] == 'T';
}

// How often a wait for an answer looks whether the helper is stopped.
constexpr long long kStoppedCheckMilliseconds = 50;

// Reads exactly `size` bytes before `deadline`; the failure says why not
// ("timeout", "ended", "stopped": the process `helper` (when not 0) is
// stopped and answers nothing).
bool ReceiveAll(int fd, char* data, std::size_t size, Clock::time_point deadline, std::string& failure,
                pid_t helper) {
  while (size > 0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      failure = "timeout";
      return false;
    }
    pollfd wait{fd, POLLIN, 0};
    const long long slice = helper != 0 ? std::min<long long>(left, kStoppedCheckMilliseconds) : left;
    const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(slice, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      failure = std::strerror(errno);
      return false;
    }
    if (ready == 0) {
      if (helper != 0 && IsStopped(helper)) {
        failure = "stopped";
        return false;
      }
      continue;
    }
    const ssize_t got = recv(fd, data, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0 && errno == ECONNRESET) {
      failure = "ended";
      return false;
    }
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

bool ReceiveFrame(int fd, std::string& message, Clock::time_point deadline, std::string& failure,
                  pid_t helper = 0) {
  std::uint32_t size = 0;
  if (!ReceiveAll(fd, reinterpret_cast<char*>(&size), sizeof size, deadline, failure, helper)) return false;
  if (size > kMaxAnswerBytes) {
    failure = "an answer of " + std::to_string(size) + " bytes";
    return false;
  }
  message.resize(size);
  return ReceiveAll(fd, message.data(), size, deadline, failure, helper);
}

// Writes the whole frame before `deadline` (a stopped helper's full socket
// does not hold the caller); the failure says why not.
bool SendFrame(int fd, const std::string& message, Clock::time_point deadline, std::string& failure) {
  const auto size = static_cast<std::uint32_t>(message.size());
  std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
  frame += message;
  const char* data = frame.data();
  std::size_t rest = frame.size();
  while (rest > 0) {
    const ssize_t sent = send(fd, data, rest, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      data += sent;
      rest -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN) {
      failure = "ended";
      return false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      failure = "timeout";
      return false;
    }
    pollfd wait{fd, POLLOUT, 0};
    if (poll(&wait, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) < 0 && errno != EINTR) {
      failure = std::strerror(errno);
      return false;
    }
  }
  return true;
}

// The file's device, inode, size, mode, modification and change time, as one
// text; empty when there is no such file. A chmod changes the mode and the
// change time only, so a helper made executable again is tried again.
std::string Identity(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
         std::to_string(status.st_size) + ":" + std::to_string(status.st_mode) + ":" +
         std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + ":" +
         std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec);
}

// A helper process for one helper file, and the connections of the
// process's threads to it.
class CHelper {
 public:
  explicit CHelper(std::string path) : path_(std::move(path)) {}

  SHelperAnswer Ask(const std::string& request, Clock::time_point due, Clock::time_point until, bool resend) {
    SHelperAnswer answer;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = std::min(due, until);
    for (;;) {
      std::uint64_t generation = 0;
      pid_t helper = 0;
      const int connection = TakeConnection(deadline, generation, helper, answer.failure);
      if (connection < 0) {
        answer.wall = Clock::now() - start;
        return answer;
      }
      std::string why;
      if (SendFrame(connection, request, deadline, why) &&
          ReceiveFrame(connection, answer.message, deadline, why, helper)) {
        answer.answered = true;
        answer.wall = Clock::now() - start;
        GiveBack(connection, generation);
        return answer;
      }
      Drop(connection);
      const Clock::time_point now = Clock::now();
      if (why == "timeout") {
        // Past the answer's due time the helper is stalled; a stopped one
        // answers nobody. Else only this caller's time has run out: its
        // connection closed ends its job, and the helper serves the others.
        if (now >= due || IsStopped(helper)) Lose(generation);
        answer.failure = "the helper did not answer within " + DescribeMilliseconds(now - start) +
                         (now >= due ? std::string() : " (what its caller had left)");
      } else if (why == "ended" || why == "stopped") {
        // Lost (or stopped, which answers nobody) with the request in hand:
        // a new helper gets it once more.
        Lose(generation);
        if (resend && !answer.resent && now < deadline) {
          answer.resent = true;
          continue;
        }
        answer.failure = why == "ended" ? "the helper ended before it answered"
                                        : "the helper was stopped before it answered";
      } else {
        Lose(generation);
        answer.failure = "the helper's answer could not be read (" + why + ")";
      }
      answer.wall = now - start;
      return answer;
    }
  }

  pid_t GetProcessId() {
    std::lock_guard guard(lock_);
    return state_ == kReady ? pid_ : 0;
  }

  // Fork handlers: the forking thread holds the lock across the fork, so
  // that the child finds the state whole; the child then lets go of every
  // descriptor and process of its parent's helper.
  void BeforeFork() { lock_.lock(); }
  void AfterForkInParent() { lock_.unlock(); }
  void AfterForkInChild() {
    ForgetParentsHelper();
    lock_.unlock();
  }

 private:
  enum EState { kNone, kStarting, kReady };

  struct SIdle {
    int fd;
    std::uint64_t generation;
  };

  // In a child of the process that made them, the helper and connections are
  // the parent's: the child closes its copies (never the helper's process)
  // and starts its own helper when it asks.
  void ForgetParentsHelper() {
    if (control_ >= 0) close(control_);
    control_ = -1;
    for (const SIdle& idle : idle_) close(idle.fd);
    idle_.clear();
    for (const int fd : busy_) close(fd);
    busy_.clear();
    pid_ = 0;
    state_ = kNone;
    greeting_ = false;
    ++generation_;
    // Threads that waited on it are not in the child.
    new (&changed_) std::condition_variable;
    owner_ = getpid();
  }

  void CheckOwnerLocked() {
    if (owner_ != getpid()) ForgetParentsHelper();
  }

  // A connection to the running helper (started when none runs), -1 with
  // `failure` set when there is none before `deadline`.
  int TakeConnection(Clock::time_point deadline, std::uint64_t& generation, pid_t& helper,
                     std::string& failure) {
    std::unique_lock guard(lock_);
    CheckOwnerLocked();
    int starts = 0;
    for (;;) {
      if (state_ == kReady) {
        while (!idle_.empty()) {
          const SIdle idle = idle_.back();
          idle_.pop_back();
          // An idle connection has nothing to read: a readable or hung-up one
          // means the helper has ended since.
          pollfd check{idle.fd, POLLIN, 0};
          if (idle.generation == generation_ && poll(&check, 1, 0) == 0) {
            busy_.push_back(idle.fd);
            generation = generation_;
            helper = pid_;
            return idle.fd;
          }
          close(idle.fd);
          if (idle.generation == generation_) StopLocked();
        }
        if (state_ == kReady) {
          const int fd = ConnectLocked(failure);
          if (fd >= 0) {
            generation = generation_;
            helper = pid_;
          }
          return fd;
        }
        continue;
      }
      if (state_ == kStarting && greeting_) {
        // Another thread waits for the new helper's greeting.
        if (changed_.wait_until(guard, deadline) == std::cv_status::timeout && state_ == kStarting) {
          failure = "the helper " + path_ + " did not start within what its caller had left";
          return -1;
        }
        continue;
      }
      if (state_ == kStarting) {
        // Spawned, its greeting not awaited (its first waiter's time ran
        // out): this thread waits for it.
        if (!AwaitGreeting(guard, deadline, failure)) return -1;
        continue;
      }
      // No helper: a refusal kept until the file changes, a backoff after a
      // passing failure, else a start.
      const std::string identity = Identity(path_);
      if (!refusal_.empty() && identity == refusedIdentity_) {
        failure = refusal_;
        return -1;
      }
      refusal_.clear();
      if (!startFailure_.empty()) {
        const Clock::time_point retry = failedAt_ + backoff_;
        if (retry > deadline || starts >= kStartsPerRequest) {
          failure = startFailure_;
          return -1;
        }
        if (Clock::now() < retry) {
          changed_.wait_until(guard, retry);
          continue;
        }
      }
      ++starts;
      if (!SpawnLocked(identity, failure)) {
        if (!refusal_.empty()) return -1;
        continue;
      }
      if (!AwaitGreeting(guard, deadline, failure)) return -1;
    }
  }

  // The helper has been spawned: waits for its greeting (the lock let go
  // meanwhile) until `deadline` or the greeting's own limit. False with
  // `failure` when it has not greeted by then.
  bool AwaitGreeting(std::unique_lock<std::mutex>& guard, Clock::time_point deadline, std::string& failure) {
    greeting_ = true;
    const int control = control_;
    const std::uint64_t generation = generation_;
    const Clock::time_point limit = spawnedAt_ + kHelperGreetingWait;
    guard.unlock();
    std::string greeting, why;
    const bool greeted = ReceiveFrame(control, greeting, std::min(deadline, limit), why);
    guard.lock();
    greeting_ = false;
    changed_.notify_all();
    if (generation != generation_ || state_ != kStarting) return true;  // forgotten meanwhile: look again
    if (greeted && greeting == kHelperGreeting) {
      state_ = kReady;
      startFailure_.clear();
      backoff_ = kHelperStartBackoff / 2;
      return true;
    }
    if (!greeted && why == "timeout" && Clock::now() < limit) {
      // Only this caller's time ran out: the next asker waits on.
      failure = "the helper " + path_ + " did not start within what its caller had left";
      return false;
    }
    StopLocked();
    if (greeted) {
      // It answers, but not as this build's helper does: kept until the
      // file changes.
      Refuse("the helper " + path_ + " could not be started (it is not this build's helper)",
             refusedIdentityAtSpawn_);
      failure = refusal_;
      return false;
    }
    StartFailed("the helper " + path_ + " could not be started (" +
                (why == "ended"     ? std::string("it ended at its start")
                 : why == "timeout" ? "it did not greet within " + DescribeMilliseconds(kHelperGreetingWait)
                                    : why) +
                ")");
    return true;
  }

  // Starts the helper process; false when it could not be (a refusal kept
  // or a passing failure, `failure` saying which).
  bool SpawnLocked(const std::string& identity, std::string& failure) {
    if (identity.empty()) {
      Refuse("the helper " + path_ + " is missing", identity);
      failure = refusal_;
      return false;
    }
    if (!IsExecutableFile(path_)) {
      Refuse("the helper " + path_ + " is not an executable file", identity);
      failure = refusal_;
      return false;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      StartFailed(std::string("the helper could not be reached (") + std::strerror(errno) + ")");
      return false;
    }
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
    std::string program = path_;
    char* argv[] = {program.data(), serve.data(), nullptr};
    std::vector<std::string> environment = HelperEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = g_startFaults.load() > 0 && g_startFaults.fetch_sub(1) > 0
                            ? EAGAIN
                            : posix_spawn(&pid, path_.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pair[1]);
    if (spawned != 0) {
      close(pair[0]);
      StartFailed("the helper " + path_ + " could not be started (" + std::strerror(spawned) + ")");
      return false;
    }
    pid_ = pid;
    control_ = pair[0];
    state_ = kStarting;
    spawnedAt_ = Clock::now();
    refusedIdentityAtSpawn_ = identity;
    return true;
  }

  // A new connection to the ready helper: its far end travels to the helper
  // over its first connection.
  int ConnectLocked(std::string& failure) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      failure = std::string("the helper could not be reached (") + std::strerror(errno) + ")";
      return -1;
    }
    // Never blocks under the lock: a helper whose first connection is full
    // has stopped taking connections.
    const bool sent = SendHelperDescriptor(control_, pair[1], MSG_DONTWAIT);
    const int error = errno;
    close(pair[1]);
    if (!sent) {
      close(pair[0]);
      failure =
          error == EAGAIN ? "the helper did not take a connection" : "the helper ended before it answered";
      StopLocked();
      return -1;
    }
    busy_.push_back(pair[0]);
    return pair[0];
  }

  void Release(int fd) {
    for (auto it = busy_.begin(); it != busy_.end(); ++it)
      if (*it == fd) {
        busy_.erase(it);
        return;
      }
  }

  void GiveBack(int fd, std::uint64_t generation) {
    std::lock_guard guard(lock_);
    if (owner_ != getpid()) return;  // the child of a fork: closed with the parent's
    Release(fd);
    if (generation == generation_ && state_ == kReady) {
      idle_.push_back({fd, generation});
      return;
    }
    close(fd);
  }

  void Drop(int fd) {
    std::lock_guard guard(lock_);
    if (owner_ != getpid()) return;
    Release(fd);
    close(fd);
  }

  // The helper of `generation` failed an answer: it is stopped, with
  // everything it runs, and the next request starts another.
  void Lose(std::uint64_t generation) {
    std::lock_guard guard(lock_);
    if (owner_ == getpid() && generation == generation_ && state_ != kNone) StopLocked();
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
    state_ = kNone;
    for (const SIdle& idle : idle_) close(idle.fd);
    idle_.clear();
    ++generation_;
    changed_.notify_all();
  }

  // A start that failed for a passing reason: tried again after the backoff,
  // which doubles to a second.
  void StartFailed(std::string why) {
    startFailure_ = std::move(why);
    failedAt_ = Clock::now();
    backoff_ = std::min<Clock::duration>(backoff_ * 2, std::chrono::seconds(1));
  }

  // A file that cannot be this build's helper: refused until it changes.
  void Refuse(std::string why, const std::string& identity) {
    refusal_ = std::move(why);
    refusedIdentity_ = identity;
  }

  const std::string path_;
  std::mutex lock_;
  std::condition_variable changed_;
  pid_t owner_ = getpid();
  EState state_ = kNone;
  // A thread waits for the starting helper's greeting.
  bool greeting_ = false;
  pid_t pid_ = 0;
  int control_ = -1;
  Clock::time_point spawnedAt_{};
  std::uint64_t generation_ = 1;
  std::vector<SIdle> idle_;
  // Connections that threads of the process hold now.
  std::vector<int> busy_;
  std::string refusal_, refusedIdentity_, refusedIdentityAtSpawn_;
  std::string startFailure_;
  Clock::time_point failedAt_{};
  Clock::duration backoff_ = kHelperStartBackoff / 2;
};

// The helpers of the process, one per helper file, never destroyed:
// threads may ask while the process exits.
struct SHelpers {
  std::mutex lock;
  std::map<std::string, CHelper*> byPath;
  CHelper* last = nullptr;
};

SHelpers& Helpers() {
  static SHelpers* helpers = [] {
    auto* made = new SHelpers;
    pthread_atfork(
        [] {
          SHelpers& all = Helpers();
          all.lock.lock();
          for (auto& [path, helper] : all.byPath) helper->BeforeFork();
        },
        [] {
          SHelpers& all = Helpers();
          for (auto& [path, helper] : all.byPath) helper->AfterForkInParent();
          all.lock.unlock();
        },
        [] {
          SHelpers& all = Helpers();
          for (auto& [path, helper] : all.byPath) helper->AfterForkInChild();
          all.lock.unlock();
        });
    return made;
  }();
  return *helpers;
}

CHelper& HelperAt(const std::string& named) {
  // One helper per file, however its path is spelt.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(named.c_str(), nullptr), &std::free);
  const std::string path = real ? std::string(real.get()) : named;
  SHelpers& all = Helpers();
  std::lock_guard guard(all.lock);
  CHelper*& helper = all.byPath[path];
  if (helper == nullptr) helper = new CHelper(path);
  all.last = helper;
  return *helper;
}

// `time` from `now`, with the helper's slack (the helper ends a job at its
// deadline and answers after) unless `slack` is false.
Clock::time_point After(Clock::time_point now, std::chrono::nanoseconds time, bool slack) {
  const auto most = std::chrono::duration_cast<std::chrono::nanoseconds>(kHelperNoLimit);
  return now + std::clamp(time, std::chrono::nanoseconds(0), most) +
         (slack ? std::chrono::nanoseconds(kHelperWaitSlack) : std::chrono::nanoseconds(0));
}

// The real path of the running program.
std::string ProgramPath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
}

// The build's own helper, for a program that runs from the build tree.
std::string BuildTreeHelper() {
#if defined(OMBER_HELPER_BUILD_PATH) && defined(OMBER_BUILD_TREE)
  const std::string tree = OMBER_BUILD_TREE "/";
  if (ProgramPath().starts_with(tree)) return OMBER_HELPER_BUILD_PATH;
#endif
  return {};
}

}  // namespace

std::vector<std::string> HelperEnvironment() {
  std::vector<std::string> kept;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("LD_PRELOAD=") || text.starts_with("LD_AUDIT=")) continue;
    kept.emplace_back(text);
  }
  return kept;
}

namespace {

SHelperAnswer Ask(const std::string& request, std::chrono::nanoseconds due, const void* codeAddress,
                  std::chrono::nanoseconds left, bool resend, bool slackAfterLeft) {
  const std::string helper = FindHelperExecutable(codeAddress);
  if (helper.empty()) {
    SHelperAnswer answer;
    answer.failure = std::string("the helper ") + kHelperName + " is missing: looked for " +
                     DescribeHelperPlaces(codeAddress);
    return answer;
  }
  const Clock::time_point now = Clock::now();
  return HelperAt(helper).Ask(request, After(now, due, true), After(now, left, slackAfterLeft), resend);
}

}  // namespace

SHelperAnswer AskHelper(const std::string& request, std::chrono::nanoseconds due, const void* codeAddress,
                        std::chrono::nanoseconds left, bool resend) {
  return Ask(request, due, codeAddress, left, resend, true);
}

SHelperAnswer AskHelperWithin(const std::string& request, std::chrono::nanoseconds due,
                              const void* codeAddress, std::chrono::nanoseconds left, bool resend) {
  return Ask(request, due, codeAddress, left, resend, false);
}

SHelperAnswer AskHelperAt(const std::string& helper, const std::string& request, std::chrono::nanoseconds due,
                          std::chrono::nanoseconds left, bool resend) {
  const Clock::time_point now = Clock::now();
  return HelperAt(helper).Ask(request, After(now, due, true), After(now, left, true), resend);
}

void FailHelperStarts(int count) {
  g_startFaults.store(count);
}

std::uint64_t NewHelperKey() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

pid_t GetHelperProcessId() {
  SHelpers& all = Helpers();
  CHelper* last = nullptr;
  {
    std::lock_guard guard(all.lock);
    last = all.last;
  }
  return last ? last->GetProcessId() : 0;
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
  const std::string program = FolderOf(ProgramPath()) + "/" + kHelperName;
  if (IsExecutableFile(program)) return program;
  const std::string built = BuildTreeHelper();
  if (!built.empty() && IsExecutableFile(built)) return built;
  return {};
}

std::string DescribeHelperPlace(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && !IsExecutableFile(path)
             ? path + " (there, but not an executable file)"
             : path;
}

std::string DescribeHelperPlaces(const void* codeAddress) {
  const std::string object = FolderOf(ObjectPath(codeAddress));
  const std::string program = FolderOf(ProgramPath());
  std::string places = DescribeHelperPlace(object + "/" + kHelperName);
  if (program != object) places += ", " + DescribeHelperPlace(program + "/" + kHelperName);
  const std::string built = BuildTreeHelper();
  if (!built.empty()) places += ", " + DescribeHelperPlace(built);
  return places;
}

}  // namespace LinuxSpecifics
