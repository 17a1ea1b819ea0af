// A job's processes: a leader, forked from the process that starts the job,
// and the worker it forks, where the job's work runs under its limits.
//
// The leader never runs the work. It is a subreaper in a process group of
// its own, so whatever the worker starts (a daemon that leaves its session
// and its parent) is its descendant and ends with the job, passed or not.
// It keeps the job's wall deadline, reads what the worker writes to its
// standard error (the job's output, quoted as such), and writes the job's
// end on its report socket, which the worker never holds: an exit status, a
// signal handler or a text of the worker's is never a pass. A pass is the
// worker's verdict after its work returned, carrying the job's token, which
// the leader draws after the worker started and hands to it only when the
// work has returned and the worker asks for it.

#include <Platform/Helper/HelperJobs.h>
#include <Platform/HelperMessage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Helper {
namespace {

using namespace LinuxSpecifics;
using Clock = std::chrono::steady_clock;

// The most of the job's output kept, and of what its worker sends.
constexpr std::size_t kMostOutput = 1u << 16;
constexpr std::size_t kMostChannel = 1u << 20;
// What the worker sends to ask for the token once its work returned.
constexpr std::uint64_t kAskToken = 0;

std::chrono::nanoseconds ProcessorOf(const rusage& usage) {
  const auto time = [](const timeval& value) {
    return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
  };
  return time(usage.ru_utime) + time(usage.ru_stime);
}

// What this process maps now, in bytes.
long long MappedBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128] = {};
  const ssize_t read = ::read(fd, text, sizeof(text) - 1);
  close(fd);
  return read > 0 ? std::strtoll(text, nullptr, 10) * sysconf(_SC_PAGESIZE) : 0;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The worker: limits, the work, then its verdict with the token it asks
// for once the work returned.
[[noreturn]] void RunWorker(const SRequestPlan& plan, int channel, int output) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (output >= 0) {
    dup2(output, STDERR_FILENO);
    close(output);
    // The job's descriptors do not pass to a program it runs.
    fcntl(STDERR_FILENO, F_SETFD, FD_CLOEXEC);
  }
  // Only the channel stays beside the standard streams.
  if (channel > 3) close_range(3, static_cast<unsigned>(channel) - 1, 0);
  close_range(static_cast<unsigned>(channel) + 1, ~0U, 0);
  if (plan.crashesBySignal)
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
      ::signal(signal, SIG_DFL);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(plan.processor).count();
  const auto seconds = static_cast<rlim_t>(micro / 1000000 + 1);
  const rlimit cpu{seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  if (plan.address > 0) {
    const auto bytes = static_cast<rlim_t>(MappedBytes() + plan.address);
    const rlimit address{bytes, bytes};
    setrlimit(RLIMIT_AS, &address);
  }
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(micro / 1000000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(micro % 1000000);
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
  setitimer(ITIMER_PROF, &timer, nullptr);
  std::string text;
  int result = kJobRefused;
  try {
    result = plan.work(text);
  } catch (...) {
    result = kJobRefused;
    text = "the helper's work for it failed";
  }
  std::uint64_t token = 0;
  if (SendHelperFrame(channel, CHelperMessageWriter().Number(kAskToken).Take()) &&
      ReadAll(channel, reinterpret_cast<char*>(&token), sizeof token))
    SendHelperFrame(channel, CHelperMessageWriter()
                                 .Number(token)
                                 .Number(result == kJobSucceeded ? kJobPassed : kJobFailed)
                                 .Text(text)
                                 .Take());
  _exit(0);
}

// A number the worker has not seen: drawn after it was forked.
std::uint64_t DrawToken() {
  std::uint64_t token = 0;
  while (token == kAskToken) {
    if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
      // No entropy source: the clock and the addresses still differ per job.
      token = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^
              (reinterpret_cast<std::uintptr_t>(&token) << 17) ^ static_cast<std::uint64_t>(getpid());
    }
  }
  return token;
}

// The leader: starts the worker, keeps its deadline, ends whatever the job
// started and reports.
[[noreturn]] void RunLeader(const SRequestPlan& plan, int report, int life, Clock::time_point deadline) {
  // Only the report and the helper's life stay of what the starting process
  // held (its connections, other jobs' reports), as descriptors 3 and 4.
  report = fcntl(report, F_DUPFD_CLOEXEC, 10);
  if (life >= 0) life = fcntl(life, F_DUPFD_CLOEXEC, 10);
  dup2(report, 3);
  report = 3;
  if (life >= 0) {
    dup2(life, 4);
    life = 4;
  }
  close_range(life >= 0 ? 5 : 4, ~0U, 0);
  // A leader that learns of the helper's end ends its job whole before it
  // ends; one without (a keeper's) ends with its parent.
  if (life < 0) prctl(PR_SET_PDEATHSIG, SIGKILL);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGCHLD, SIG_DFL);
  signal(SIGPIPE, SIG_IGN);
  const auto fail = [&](const char* what) {
    const std::string why = std::string(what) + " (" + std::strerror(errno) + ")";
    SendHelperFrame(report, CHelperMessageWriter()
                                .Number(kJobNotStarted)
                                .Number(0)
                                .Number(0)
                                .Number(0)
                                .Text(why)
                                .Text("")
                                .Take());
    _exit(0);
  };
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) fail("no channel");
  int output[2] = {-1, -1};
  if (plan.errorsToText && pipe2(output, O_CLOEXEC) != 0) fail("no pipe");
  const pid_t worker = fork();
  if (worker < 0) fail("no child");
  if (worker == 0) {
    // The report is not the worker's.
    close(report);
    close(channel[0]);
    if (output[0] >= 0) close(output[0]);
    RunWorker(plan, channel[1], output[1]);
  }
  close(channel[1]);
  if (output[1] >= 0) close(output[1]);
  const std::uint64_t token = DrawToken();
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, worker, 0));

  std::string said, received;
  bool tokenGiven = false, verdict = false, pastWall = false, exited = false;
  std::uint64_t passed = kJobFailed;
  std::string reason;
  int status = 0;
  rusage usage{};
  int channelFd = channel[0], outputFd = output[0];
  const auto readOutput = [&](int& fd) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      if (said.size() < kMostOutput)
        said.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(got), kMostOutput - said.size()));
    } else if (got == 0 || errno != EINTR) {
      close(fd);
      fd = -1;
    }
  };
  while (!verdict && !exited) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) {
      pastWall = true;
      break;
    }
    pollfd waits[4];
    nfds_t count = 0;
    if (pidfd >= 0) waits[count++] = {pidfd, POLLIN, 0};
    const nfds_t lifeAt = count;
    if (life >= 0) waits[count++] = {life, POLLIN, 0};
    const nfds_t channelAt = count;
    if (channelFd >= 0) waits[count++] = {channelFd, POLLIN, 0};
    const nfds_t outputAt = count;
    if (outputFd >= 0) waits[count++] = {outputFd, POLLIN, 0};
    // Without a process descriptor the worker's end is looked for often.
    const long long timeout = pidfd >= 0 ? left + 1 : std::min<long long>(left + 1, 10);
    const int ready = poll(waits, count, static_cast<int>(std::min<long long>(timeout, INT_MAX)));
    if (ready < 0 && errno != EINTR) break;
    if (wait4(worker, &status, WNOHANG, &usage) == worker) {
      exited = true;
    }
    if (ready <= 0) continue;
    // The helper has ended: so does the job, whole.
    if (life >= 0 && waits[lifeAt].revents != 0) break;
    if (channelFd >= 0 && waits[channelAt].revents != 0) {
      char buffer[4096];
      const ssize_t got = read(channelFd, buffer, sizeof buffer);
      if (got > 0 && received.size() < kMostChannel) {
        received.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (got < 0 && errno != EINTR) || received.size() >= kMostChannel) {
        close(channelFd);
        channelFd = -1;
      }
      // Whole frames: the worker's request of the token, then its verdict.
      while (received.size() >= sizeof(std::uint32_t)) {
        std::uint32_t size = 0;
        std::memcpy(&size, received.data(), sizeof size);
        if (received.size() - sizeof size < size) break;
        CHelperMessageReader frame(std::string_view(received).substr(sizeof size, size));
        const std::uint64_t first = frame.Number();
        if (first == kAskToken && !tokenGiven) {
          tokenGiven = true;
          if (channelFd >= 0)
            SendToHelperSocket(channelFd, reinterpret_cast<const char*>(&token), sizeof token);
        } else if (tokenGiven && first == token) {
          passed = frame.Number();
          reason = std::string(frame.Text());
          verdict = !frame.Failed() && (passed == kJobPassed || passed == kJobFailed);
        }
        received.erase(0, sizeof size + size);
      }
    }
    if (outputFd >= 0 && waits[outputAt].revents != 0) readOutput(outputFd);
  }
  if (!exited) {
    kill(worker, SIGKILL);
    while (wait4(worker, &status, 0, &usage) < 0 && errno == EINTR) {
    }
  }
  // Everything the job started: its children, and what their ends left to
  // this process (a subreaper), until none is left.
  for (;;) {
    for (const pid_t child : ChildrenOfThisProcess()) kill(child, SIGKILL);
    const pid_t ended = waitpid(-1, nullptr, 0);
    if (ended < 0 && errno == ECHILD) break;
  }
  // Every writer of the output has ended: what is left is read at once.
  if (outputFd >= 0) {
    fcntl(outputFd, F_SETFL, O_NONBLOCK);
    while (outputFd >= 0) {
      char buffer[4096];
      const ssize_t got = read(outputFd, buffer, sizeof buffer);
      if (got <= 0) break;
      if (said.size() < kMostOutput)
        said.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(got), kMostOutput - said.size()));
    }
  }
  const std::chrono::nanoseconds used = ProcessorOf(usage);
  std::uint64_t how = kJobExited, detail = 0;
  if (verdict) {
    how = passed;
  } else if (pastWall) {
    how = kJobWallLimit;
  } else if (WIFEXITED(status)) {
    detail = static_cast<std::uint64_t>(WEXITSTATUS(status));
  } else {
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    detail = static_cast<std::uint64_t>(signal);
    how = signal == SIGPROF || signal == SIGXCPU || (signal == SIGKILL && used >= plan.processor)
              ? kJobProcessorLimit
              : kJobSignalled;
  }
  if (!verdict) reason.clear();
  SendHelperFrame(report, CHelperMessageWriter()
                              .Number(how)
                              .Number(detail)
                              .Number(static_cast<std::uint64_t>(used.count()))
                              .Number(static_cast<std::uint64_t>(usage.ru_maxrss) * 1024u)
                              .Text(reason)
                              .Text(said)
                              .Take());
  _exit(0);
}

}  // namespace

std::vector<pid_t> ChildrenOfThisProcess() {
  std::vector<pid_t> children;
  const pid_t self = getpid();
  const std::string list = "/proc/self/task/" + std::to_string(self) + "/children";
  const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    const char* at = text.c_str();
    char* end = nullptr;
    for (long pid = std::strtol(at, &end, 10); end != at; pid = std::strtol(at, &end, 10)) {
      children.push_back(static_cast<pid_t>(pid));
      at = end;
    }
    return children;
  }
  // Without the kernel's list: every process whose parent is this one.
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    const long pid = std::strtol(entry->d_name, nullptr, 10);
    if (pid <= 0) continue;
    const int stat = open(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (stat < 0) continue;
    char text[512] = {};
    const ssize_t got = read(stat, text, sizeof text - 1);
    close(stat);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const char* close = got > 0 ? std::strrchr(text, ')') : nullptr;
    char state = 0;
    long parent = 0;
    if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
      children.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return children;
}

pid_t LaunchJob(const SRequestPlan& plan, int report, int life, Clock::time_point deadline) {
  const pid_t leader = fork();
  if (leader == 0) RunLeader(plan, report, life, deadline);
  if (leader > 0) setpgid(leader, leader);
  return leader;
}

}  // namespace Helper
