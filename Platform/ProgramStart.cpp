// Starting other programs (the opener of documents and addresses) from a
// host's process: posix_spawn, never fork, so that a host holding gigabytes
// and an audio-paced thread is not copied and its threads never stall on the
// copy; a program that runs on by itself is reaped by a thread of its own that
// waits on the program's pidfd alone, never on the host's other children.
#include <Platform/LinuxSpecifics.h>
#include <Platform/objc/runtime.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace LinuxSpecifics {
namespace {

// P_PIDFD of waitid (Linux 5.4), which the C library's headers may not name.
constexpr idtype_t kWaitPidfd = static_cast<idtype_t>(3);

int OpenPidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// The exit status of the process behind `pidfd` once it has ended, or -1 when
// it ended by a signal or was reaped by somebody else (a host's own
// waitpid(-1) or SIGCHLD ignored).
int ReapPidfd(int pidfd) {
  siginfo_t info{};
  while (waitid(kWaitPidfd, static_cast<id_t>(pidfd), &info, WEXITED) < 0) {
    if (errno != EINTR) return -1;
  }
  return info.si_code == CLD_EXITED ? info.si_status : -1;
}

// Waits for the programs that were started detached and reaps each when it
// ends, so that none is left a zombie of the host. The thread starts with
// the first such program and is ended and joined when the library that holds
// it is unloaded (a plug-in module's copy of the framework may be).
class CReaper {
 public:
  ~CReaper() {
    std::unique_lock guard(lock_);
    if (!thread_) return;
    // A child forked without exec has no such thread: it lets the copy go.
    if (getpid() != owner_) {
      (void)thread_.release();
      return;
    }
    stopping_ = true;
    Wake();
    guard.unlock();
    thread_->join();
    for (const SProgram& program : programs_) close(program.pidfd);
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
  }

  void Add(int pidfd, std::string name) {
    std::lock_guard guard(lock_);
    if (thread_ && getpid() != owner_) {
      // In a child forked without exec the thread is the parent's: this process reaps alone.
      ReapPidfd(pidfd);
      close(pidfd);
      return;
    }
    if (!thread_) {
      if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the thread the program is reaped at once, at the cost of
        // waiting for it here.
        ReapPidfd(pidfd);
        close(pidfd);
        return;
      }
      owner_ = getpid();
      thread_ = std::make_unique<std::thread>([this] { Run(); });
    }
    programs_.push_back({pidfd, std::move(name)});
    Wake();
  }

  bool WaitUntilNoneRuns(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    return ended_.wait_for(guard, timeout, [this] { return programs_.empty(); });
  }

 private:
  struct SProgram {
    int pidfd;
    std::string name;
  };

  void Wake() {
    const char byte = 0;
    ssize_t ignored = write(wake_[1], &byte, 1);
    (void)ignored;
  }

  void Run() {
    std::vector<pollfd> polled;
    for (;;) {
      {
        std::lock_guard guard(lock_);
        if (stopping_) return;
        polled.assign(1, pollfd{wake_[0], POLLIN, 0});
        for (const SProgram& program : programs_) polled.push_back({program.pidfd, POLLIN, 0});
      }
      if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) return;
      char drained[64];
      while (read(wake_[0], drained, sizeof drained) > 0) {
      }
      std::lock_guard guard(lock_);
      for (std::size_t i = 1; i < polled.size(); ++i) {
        if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const int status = ReapPidfd(polled[i].fd);
        auto program = std::find_if(programs_.begin(), programs_.end(),
                                    [&](const SProgram& p) { return p.pidfd == polled[i].fd; });
        if (program == programs_.end()) continue;
        if (status > 0) objc::Warn("%s ended with status %d", program->name.c_str(), status);
        close(program->pidfd);
        programs_.erase(program);
      }
      if (programs_.empty()) ended_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable ended_;
  std::unique_ptr<std::thread> thread_;
  pid_t owner_ = 0;
  std::vector<SProgram> programs_;
  int wake_[2] = {-1, -1};
  bool stopping_ = false;
};

CReaper& Reaper() {
  static CReaper reaper;
  return reaper;
}

}  // namespace

std::string GetOpenerProgram() {
  const char* opener = std::getenv("PF_OPENER");
  return opener && *opener ? opener : "xdg-open";
}

int RunProgram(const std::vector<std::string>& argv, bool waitForExit) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // Standard input and output on /dev/null (a host's standard output may
  // carry its audio); the error stream stays the host's, for the program's
  // complaints; none of the caller's other descriptors (audio devices,
  // sockets, the helper's connections).
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Every signal at its default and none blocked, whatever the calling thread
  // blocks (a host takes its signals on a thread of its own) and the process
  // ignores (SIGPIPE); a program left running gets a session of its own, so
  // that a terminal's Ctrl-C meant for the host does not reach it.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (!waitForExit) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  pid_t pid = 0;
  // posix_spawnp reports a program that cannot be run (missing, not
  // executable) as its result.
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;

  const int pidfd = OpenPidfd(pid);
  if (pidfd < 0) {
    // A kernel without pidfds: the program is this call's own child.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return waitForExit ? (WIFEXITED(status) ? WEXITSTATUS(status) : -1) : 0;
  }
  if (!waitForExit) {
    Reaper().Add(pidfd, argv[0]);
    return 0;
  }
  const int status = ReapPidfd(pidfd);
  close(pidfd);
  return status;
}

bool WaitForStartedPrograms(std::chrono::milliseconds timeout) {
  return Reaper().WaitUntilNoneRuns(timeout);
}

}  // namespace LinuxSpecifics
