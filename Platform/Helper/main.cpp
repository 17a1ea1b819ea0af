// omber-helper: the helper process of Platform/HelperProcess.h. Started by
// the process it serves with its socket as descriptor 3; each connection
// that arrives over it carries requests (Platform/HelperMessage.h), one at a
// time. A request's work runs in a child of the helper (a fork of this small
// process) under a processor allowance (an interval timer on the processor
// clock and RLIMIT_CPU as the backstop), an address-space limit and a wall
// deadline; the answer says how the child ended. The helper keeps one thread,
// so a child inherits no lock another thread held. It ends when its first
// connection closes (the process it serves ended or stopped it), and ends
// its children with it.

#include <Platform/Helper/HelperJobs.h>
#include <Platform/HelperMessage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

using namespace LinuxSpecifics;
using Clock = std::chrono::steady_clock;

constexpr int kControl = 3;
constexpr std::uint32_t kMaxRequestBytes = 64u << 20;

struct SJob {
  pid_t pid = -1;
  int pipe = -1;
  Clock::time_point deadline;
  std::chrono::nanoseconds processor{0};
  std::chrono::nanoseconds own{0};
  bool pastWall = false;
  std::string text;
};

struct SConnection {
  int fd = -1;
  bool busy = false;
  SJob job;
};

std::chrono::nanoseconds ProcessorOf(const rusage& usage) {
  const auto time = [](const timeval& value) {
    return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
  };
  return time(usage.ru_utime) + time(usage.ru_stime);
}

std::chrono::nanoseconds OwnProcessor() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return ProcessorOf(usage);
}

// Reads one whole request: the process writes each at once.
bool ReceiveAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool ReceiveFrame(int fd, std::string& message) {
  std::uint32_t size = 0;
  if (!ReceiveAll(fd, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxRequestBytes) return false;
  message.resize(size);
  return ReceiveAll(fd, message.data(), size);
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

// The child's side: limits, the work, its text on the pipe, its result.
[[noreturn]] void RunChild(const Helper::SRequestPlan& plan, int pipe) {
  // Only the pipe stays: the child must not hold a connection open.
  if (pipe != kControl) {
    dup2(pipe, kControl);
    pipe = kControl;
  }
  close_range(kControl + 1, ~0U, 0);
  if (plan.errorsToText) dup2(pipe, STDERR_FILENO);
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
  int result = 75;
  try {
    result = plan.work(text);
  } catch (...) {
    result = 74;
  }
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t written = write(pipe, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  _exit(result);
}

// Starts the plan's job for a connection; false when no child could start
// (the answer then says so).
bool StartJob(SConnection& connection, const Helper::SRequestPlan& plan, std::chrono::nanoseconds own) {
  // A job that could not start is answered as such, with why.
  const auto notStarted = [&](const char* what) {
    SendHelperFrame(connection.fd, CHelperMessageWriter()
                                       .Number(kHelperJobEnded)
                                       .Number(kJobNotStarted)
                                       .Number(0)
                                       .Number(static_cast<std::uint64_t>(own.count()))
                                       .Number(0)
                                       .Text(std::string(what) + " (" + std::strerror(errno) + ")")
                                       .Take());
    return false;
  };
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return notStarted("no pipe");
  const std::chrono::nanoseconds before = OwnProcessor();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe[0]);
    RunChild(plan, pipe[1]);
  }
  close(pipe[1]);
  if (pid < 0) {
    const int error = errno;
    close(pipe[0]);
    errno = error;
    return notStarted("no child");
  }
  connection.busy = true;
  connection.job = SJob{};
  connection.job.pid = pid;
  connection.job.pipe = pipe[0];
  connection.job.deadline = Clock::now() + plan.wall;
  connection.job.processor = plan.processor;
  connection.job.own = own + (OwnProcessor() - before);
  return true;
}

// The child has closed its pipe: it has ended (or is ending).
void FinishJob(SConnection& connection) {
  SJob& job = connection.job;
  int status = 0;
  rusage usage{};
  while (wait4(job.pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  close(job.pipe);
  connection.busy = false;
  std::uint64_t how = kJobExited, detail = 0;
  const std::chrono::nanoseconds used = ProcessorOf(usage);
  if (WIFEXITED(status)) {
    detail = static_cast<std::uint64_t>(WEXITSTATUS(status));
  } else {
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    detail = static_cast<std::uint64_t>(signal);
    if (signal == SIGPROF || signal == SIGXCPU || (signal == SIGKILL && used >= job.processor))
      how = kJobProcessorLimit;
    else if (signal == SIGKILL && job.pastWall)
      how = kJobWallLimit;
    else
      how = kJobSignalled;
  }
  SendHelperFrame(connection.fd, CHelperMessageWriter()
                                     .Number(kHelperJobEnded)
                                     .Number(how)
                                     .Number(detail)
                                     .Number(static_cast<std::uint64_t>((used + job.own).count()))
                                     .Number(static_cast<std::uint64_t>(usage.ru_maxrss) * 1024u)
                                     .Text(job.text)
                                     .Take());
  job = SJob{};
}

void EndJob(SConnection& connection) {
  if (!connection.busy) return;
  kill(connection.job.pid, SIGKILL);
  while (waitpid(connection.job.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(connection.job.pipe);
  connection.busy = false;
}

// One request of a connection: answered at once, or its job started.
void Serve(SConnection& connection, const std::string& request) {
  const std::chrono::nanoseconds before = OwnProcessor();
  CHelperMessageReader reader(request);
  const auto kind = static_cast<EHelperRequest>(reader.Number());
  Helper::SRequestPlan plan;
  if (kind == kHelperTryLoad)
    plan = Helper::PlanLoad(reader);
  else
    plan = Helper::PlanCompile(kind, reader);
  if (plan.answerNow) {
    SendHelperFrame(connection.fd, plan.answer);
    return;
  }
  StartJob(connection, plan, OwnProcessor() - before);
}

// Accepts the connections that arrive over the first one; false when it
// has closed.
bool AcceptConnections(std::list<SConnection>& connections) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  while ((got = recvmsg(kControl, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return false;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
      connections.push_back(SConnection{fd, false, {}});
    }
  }
  return true;
}

int Run() {
  if (!SendHelperFrame(kControl, kHelperGreeting)) return 1;
  std::list<SConnection> connections;
  std::vector<pollfd> waits;
  std::vector<SConnection*> owners;
  for (;;) {
    waits.clear();
    owners.clear();
    waits.push_back({kControl, POLLIN, 0});
    owners.push_back(nullptr);
    Clock::time_point next = Clock::time_point::max();
    for (SConnection& connection : connections) {
      waits.push_back({connection.busy ? connection.job.pipe : connection.fd, POLLIN, 0});
      owners.push_back(&connection);
      if (connection.busy && !connection.job.pastWall) next = std::min(next, connection.job.deadline);
    }
    int timeout = -1;
    if (next != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 1000000));
    }
    const int ready = poll(waits.data(), waits.size(), timeout);
    if (ready < 0 && errno != EINTR) return 1;
    const Clock::time_point now = Clock::now();
    for (SConnection& connection : connections)
      if (connection.busy && !connection.job.pastWall && now >= connection.job.deadline) {
        connection.job.pastWall = true;
        kill(connection.job.pid, SIGKILL);
      }
    if (ready <= 0) continue;
    if (waits[0].revents != 0 && !AcceptConnections(connections)) break;
    for (std::size_t i = 1; i < waits.size(); ++i) {
      if (waits[i].revents == 0) continue;
      SConnection& connection = *owners[i];
      if (connection.busy) {
        char buffer[4096];
        const ssize_t got = read(connection.job.pipe, buffer, sizeof buffer);
        if (got > 0) {
          if (connection.job.text.size() < (1u << 16))
            connection.job.text.append(buffer, static_cast<std::size_t>(got));
          continue;
        }
        if (got < 0 && errno == EINTR) continue;
        FinishJob(connection);
        continue;
      }
      std::string request;
      if (!ReceiveFrame(connection.fd, request)) {
        close(connection.fd);
        connection.fd = -1;
        continue;
      }
      Serve(connection, request);
    }
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->fd < 0) {
        EndJob(*it);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (SConnection& connection : connections) EndJob(connection);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
    std::fprintf(stderr,
                 "usage: omber-helper --serve\n"
                 "The helper process of the Omber plug-ins: started by a plug-in or host with its socket as\n"
                 "descriptor 3, it tries script compiles and native module loads in children of its own.\n"
                 "It is not run by hand.\n");
    return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) ? 0 : 2;
  }
  return Run();
}

namespace Helper {

std::string Answer(EHelperAnswer kind, const std::string& text) {
  return CHelperMessageWriter().Number(kind).Text(text).Take();
}

}  // namespace Helper
