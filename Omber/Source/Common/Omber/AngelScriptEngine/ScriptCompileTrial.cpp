#include <Omber/AngelScriptEngine/ScriptCompileTrial.h>

#include <Omber/Core/WorkBudget.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Omber::AngelScriptEngine {
namespace {

// Whether this is a sanitized build: its shadow memory makes the address
// limit and the peak size no measure of the compile.
constexpr bool kSanitized = Core::CWorkBudget::kBuildSlowdown > 1;

using Clock = std::chrono::steady_clock;

// What the process maps now (its virtual size), in bytes; 0 when unknown.
long long MappedBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128] = {};
  const ssize_t read = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  if (read <= 0) return 0;
  return std::strtoll(text, nullptr, 10) * ::sysconf(_SC_PAGESIZE);
}

// The child's side: limits, then the compile, then _exit with its result.
[[noreturn]] void RunChild(const std::function<CScriptCompileTrial::EResult()>& compile,
                           std::chrono::nanoseconds processor, long long mapped) {
  // No handler of the parent's runs here, and nothing the parent blocks
  // keeps the limits' signals away.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal)
    if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);

  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(processor).count();
  const rlim_t seconds = static_cast<rlim_t>(micro / 1000000 + 1);
  const rlimit cpu{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  if (!kSanitized && mapped > 0) {
    const auto bytes = static_cast<rlim_t>(mapped + CScriptCompileTrial::kAddressAllowance);
    const rlimit address{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &address);
  }
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(micro / 1000000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(micro % 1000000);
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
  ::setitimer(ITIMER_PROF, &timer, nullptr);

  int result = 75;
  try {
    result = compile();
  } catch (...) {
    result = 74;
  }
  ::_exit(result);
}

// The state letter and the processor time (ns) of a child, from /proc.
bool ReadChild(pid_t pid, char& state, long long& processor) {
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024] = {};
  ssize_t read = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  const char* close = read > 0 ? std::strrchr(text, ')') : nullptr;
  if (close == nullptr || close[1] == '\0') return false;
  state = close[2];
  std::snprintf(path, sizeof(path), "/proc/%d/schedstat", static_cast<int>(pid));
  fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::memset(text, 0, sizeof(text));
  read = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  if (read <= 0) return false;
  processor = std::strtoll(text, nullptr, 10);
  return true;
}

std::string Milliseconds(std::chrono::nanoseconds time) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count()) + " ms";
}

std::string SignalName(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

struct STry {
  bool stalled = false;
  bool ended = false;
  int status = 0;
  rusage usage{};
  std::string refusal;
};

std::chrono::nanoseconds ProcessorOf(const rusage& usage) {
  const auto nanoseconds = [](const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
  };
  return nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
}

STry TryOnce(const std::function<CScriptCompileTrial::EResult()>& compile, std::chrono::nanoseconds processor,
             std::chrono::nanoseconds wall) {
  STry outcome;
  const long long mapped = MappedBytes();
  const pid_t child = ::fork();
  if (child == 0) RunChild(compile, processor, mapped);
  if (child < 0) {
    outcome.refusal = std::string("the trial compile could not start (") + std::strerror(errno) + ")";
    return outcome;
  }
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  const Clock::time_point deadline = Clock::now() + wall;
  // A child asleep with its processor time unchanged over this long waits
  // for something that never comes.
  constexpr auto kStall = std::chrono::milliseconds(100);
  long long lastProcessor = -1;
  Clock::time_point idleSince = Clock::now();
  int status = 0;
  for (;;) {
    const pid_t done = ::wait4(child, &status, WNOHANG, &outcome.usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      outcome.refusal = std::string("the trial compile was lost (") + std::strerror(errno) + ")";
      if (handle >= 0) ::close(handle);
      return outcome;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      ::kill(child, SIGKILL);
      outcome.refusal = "the compile did not end within its " + Milliseconds(wall) + " of wall time";
      break;
    }
    char state = 0;
    long long used = 0;
    if (ReadChild(child, state, used)) {
      if (state != 'S' || used != lastProcessor) {
        idleSince = now;
        lastProcessor = used;
      } else if (now - idleSince >= kStall) {
        ::kill(child, SIGKILL);
        outcome.stalled = true;
        outcome.refusal = "the compile stalled without using processor time";
        break;
      }
    }
    const auto step = std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(20));
    const int timeout =
        std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(step).count()));
    if (handle >= 0) {
      pollfd wait{handle, POLLIN, 0};
      ::poll(&wait, 1, timeout);
    } else {
      const timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
  }
  if (!outcome.refusal.empty())
    while (::wait4(child, &status, 0, &outcome.usage) < 0 && errno == EINTR) {
    }
  if (handle >= 0) ::close(handle);
  outcome.status = status;
  if (!outcome.refusal.empty()) return outcome;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == CScriptCompileTrial::kCompiled || code == CScriptCompileTrial::kNotCompiled ||
        code == CScriptCompileTrial::kMemoryRefused) {
      outcome.ended = true;
      return outcome;
    }
    outcome.refusal = "the compile ended with exit status " + std::to_string(code);
    return outcome;
  }
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (signal == SIGPROF || signal == SIGXCPU ||
      (signal == SIGKILL && ProcessorOf(outcome.usage) >= processor)) {
    outcome.refusal = "the compile needs more than " + Milliseconds(processor) + " of processor time";
    return outcome;
  }
  outcome.refusal = "the compile ended by " + SignalName(signal);
  // A compile that reached its address space fails to allocate and ends:
  // its size says which limit it met.
  if (!kSanitized && outcome.usage.ru_maxrss * 1024LL >= CScriptCompileTrial::kAddressAllowance / 2)
    outcome.refusal += " at its memory allowance of " +
                       std::to_string(CScriptCompileTrial::kAddressAllowance >> 20) + " MiB";
  return outcome;
}

}  // namespace

bool CScriptCompileTrial::LimitsAddressSpace() {
  return !kSanitized;
}

CScriptCompileTrial::SOutcome CScriptCompileTrial::Run(const std::function<EResult()>& compile,
                                                       std::chrono::nanoseconds processor) {
  SOutcome outcome;
  if (processor < std::chrono::milliseconds(1)) processor = std::chrono::milliseconds(1);
  const auto wall = kWallFactor * processor + kWallSlack * Core::CWorkBudget::kBuildSlowdown;
  const Clock::time_point start = Clock::now();
  for (;;) {
    ++outcome.tries;
    STry attempt = TryOnce(compile, processor, wall);
    outcome.processor += ProcessorOf(attempt.usage);
    if (attempt.stalled && outcome.tries == 1) continue;
    outcome.ended = attempt.ended;
    if (attempt.ended) outcome.result = static_cast<EResult>(WEXITSTATUS(attempt.status));
    outcome.refusal = std::move(attempt.refusal);
    break;
  }
  outcome.wall = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
  return outcome;
}

}  // namespace Omber::AngelScriptEngine
