// omber-helper: the helper process of Platform/HelperProcess.h. Started by
// the process it serves with its socket as descriptor 3; each connection
// that arrives over it carries requests (Platform/HelperMessage.h), one at a
// time. This process only serves: it reads requests and writes answers
// without waiting, starts each request's job (JobRun.cpp: a leader of its
// own that runs the work in a worker under a processor allowance, an
// address-space limit and a wall deadline, and reports how the job ended),
// keeps every job's deadline as a backstop, and reaps its children without
// waiting (their ends arrive on a signalfd). It never builds, compiles or
// loads a text or module itself: a module's text that snippets compile
// against is built in a keeper (CompileJobs.cpp). It is a subreaper: what a
// job leaves when its leader is ended comes to it, and it ends that. The
// helper keeps one thread, so a child inherits no lock another thread held.
// It ends when its first connection closes (the process it serves ended or
// stopped it); its jobs' leaders learn of its end and end their jobs whole.

#include <Platform/Helper/HelperJobs.h>
#include <Platform/HelperMessage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace LinuxSpecifics;
using Clock = std::chrono::steady_clock;

constexpr int kControl = 3;
constexpr std::uint32_t kMaxRequestBytes = 64u << 20;

// How long past its deadline a job's leader may take to report before the
// helper answers for it (the leader keeps the deadline itself).
constexpr auto kReportSlack = std::chrono::milliseconds(500);
constexpr std::size_t kMostReport = 1u << 20;

// The read end of a pipe whose write end only this process holds: the job
// leaders learn of its end there.
int g_life = -1;

struct SJob {
  // The job's leader, a child of this process (0: a keeper's child).
  pid_t leader = -1;
  // The keeper that starts the job, the request it is given, whether the
  // job waits for the keeper's build and pays for it.
  std::shared_ptr<Helper::SKeeper> keeper;
  std::string keeperRequest;
  std::function<std::shared_ptr<Helper::SKeeper>(bool& builds)> restartKeeper;
  bool waitingBuild = false;
  bool chargesBuild = false;
  // The leader's report, read as it comes.
  int report = -1;
  std::string bytes;
  bool reportEnded = false;
  bool reaped = false;
  int status = 0;
  Clock::time_point backstop;
  std::chrono::nanoseconds own{0};
};

struct SConnection {
  int fd = -1;
  bool busy = false;
  SJob job;
  // What it sent that is not served yet.
  std::string input;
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

// An answer on a connection, never waiting: a process that does not read
// its answers (the socket's buffer full) loses its connection.
void Send(SConnection& connection, const std::string& message) {
  if (connection.fd < 0) return;
  const auto size = static_cast<std::uint32_t>(message.size());
  std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
  frame += message;
  const char* data = frame.data();
  std::size_t left = frame.size();
  while (left > 0) {
    const ssize_t sent = send(connection.fd, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      close(connection.fd);
      connection.fd = -1;
      return;
    }
    data += sent;
    left -= static_cast<std::size_t>(sent);
  }
}

// Reads what the connection has sent, never waiting; false when it has
// closed or sent what is not a request.
bool ReadRequests(SConnection& connection) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got <= 0) return false;
    connection.input.append(buffer, static_cast<std::size_t>(got));
    std::uint32_t size = 0;
    if (connection.input.size() >= sizeof size) {
      std::memcpy(&size, connection.input.data(), sizeof size);
      if (size > kMaxRequestBytes) return false;
    }
  }
  return true;
}

// The first whole request the connection sent, taken from its input.
bool TakeRequest(SConnection& connection, std::string& request) {
  std::uint32_t size = 0;
  if (connection.input.size() < sizeof size) return false;
  std::memcpy(&size, connection.input.data(), sizeof size);
  if (connection.input.size() - sizeof size < size) return false;
  request = connection.input.substr(sizeof size, size);
  connection.input.erase(0, sizeof size + size);
  return true;
}

// The job's end for the process: how, detail, processor time (the job's
// and the helper's own work for it), peak, the helper's text, the output.
std::string JobEnded(std::uint64_t how, std::uint64_t detail, std::chrono::nanoseconds processor,
                     std::uint64_t peak, std::string_view text, std::string_view output) {
  return CHelperMessageWriter()
      .Number(kHelperJobEnded)
      .Number(how)
      .Number(detail)
      .Number(static_cast<std::uint64_t>(processor.count()))
      .Number(peak)
      .Text(text)
      .Text(output)
      .Take();
}

// Starts the plan's job for a connection; a job that could not start is
// answered as such, with why.
void StartJob(SConnection& connection, const Helper::SRequestPlan& plan, std::chrono::nanoseconds own) {
  const auto notStarted = [&](const char* what) {
    const std::string why = std::string(what) + " (" + std::strerror(errno) + ")";
    Send(connection, JobEnded(kJobNotStarted, 0, own, 0, why, ""));
  };
  int report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, report) != 0) return notStarted("no report");
  const std::chrono::nanoseconds before = OwnProcessor();
  const Clock::time_point deadline = Clock::now() + plan.wall;
  const pid_t leader = Helper::LaunchJob(plan, report[1], g_life, deadline);
  close(report[1]);
  if (leader < 0) {
    const int error = errno;
    close(report[0]);
    errno = error;
    return notStarted("no child");
  }
  connection.busy = true;
  connection.job = SJob{};
  connection.job.leader = leader;
  connection.job.report = report[0];
  connection.job.backstop = deadline + kReportSlack;
  connection.job.own = own + (OwnProcessor() - before);
}

// The connection's job is over for the helper: what it holds is let go.
void Release(SConnection& connection) {
  SJob& job = connection.job;
  if (job.report >= 0) close(job.report);
  if (job.keeper && !job.waitingBuild) --job.keeper->inFlight;
  connection.busy = false;
  job = SJob{};
}

// Ends the connection's job: its leader, or the keeper still building for
// it (a keeper's leader keeps its own deadline).
void EndJob(SConnection& connection) {
  if (!connection.busy) return;
  SJob& job = connection.job;
  if (job.leader > 0) {
    kill(-job.leader, SIGKILL);
    kill(job.leader, SIGKILL);
  }
  if (job.keeper && job.waitingBuild && job.keeper->state == Helper::SKeeper::kBuilding) {
    job.keeper->endedLate = true;
    kill(job.keeper->pid, SIGKILL);
  }
  Release(connection);
}

// Hands the job to its keeper, which starts it.
bool SendToKeeper(SConnection& connection) {
  SJob& job = connection.job;
  int report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, report) != 0) return false;
  const bool given = SendHelperDescriptor(job.keeper->socket, report[1]) &&
                     SendHelperFrame(job.keeper->socket, job.keeperRequest);
  close(report[1]);
  if (!given) {
    close(report[0]);
    return false;
  }
  job.report = report[0];
  ++job.keeper->inFlight;
  return true;
}

// A count of milliseconds for the helper's words.
std::string Milliseconds(std::chrono::nanoseconds time) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count()) + " ms";
}

// A signal's number and name ("11 (SIGSEGV)").
std::string SignalWords(int signal) {
  const char* name = sigabbrev_np(signal);
  return std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
}

// Why a keeper that ended, or refused its interface, before its engine was
// configured could not start the job, in the helper's words.
std::string ConfigurationRefusal(const Helper::SKeeper& keeper) {
  if (!keeper.refusal.empty()) return keeper.refusal;
  const std::string what = "the script engine's interface ";
  if (keeper.endedLate)
    return what + "was not configured within " + Milliseconds(keeper.wall) + " of wall time";
  // One that reached its address space fails to allocate and ends (by a
  // crash, or a sanitizer's exit): its size says which limit it met.
  const std::string end =
      WIFEXITED(keeper.status)
          ? "with exit status " + std::to_string(WEXITSTATUS(keeper.status))
          : "by signal " + SignalWords(WIFSIGNALED(keeper.status) ? WTERMSIG(keeper.status) : SIGKILL);
  const int signal = WIFSIGNALED(keeper.status) ? WTERMSIG(keeper.status) : 0;
  if (signal == SIGPROF || signal == SIGXCPU)
    return what + "needs more than " + Milliseconds(keeper.allowance) + " of processor time to configure";
  if (keeper.address > 0 && keeper.peak >= keeper.address / 2 && signal != SIGKILL)
    return Helper::MemoryRefusal(keeper.address) + " (its configuring process ended " + end + ")";
  return what + "ended its configuring process " + end;
}

// A keeper's end, as the answer of a job that needed its build. A keeper
// that could not configure its engine started nothing: the job could not
// start, and the helper says why.
std::string KeeperEnded(const Helper::SKeeper& keeper, std::chrono::nanoseconds own) {
  if (!keeper.configured) return JobEnded(kJobNotStarted, 0, own, 0, ConfigurationRefusal(keeper), "");
  if (keeper.endedLate) return JobEnded(kJobWallLimit, 0, own, 0, "", "");
  // Killed from outside (its limits end it by other signals): nothing is
  // said of the text, and the next ask starts another keeper.
  if (WIFSIGNALED(keeper.status) && WTERMSIG(keeper.status) == SIGKILL)
    return JobEnded(kJobNotStarted, 0, own, 0, "the process that held its script engine was ended", "");
  if (WIFEXITED(keeper.status))
    return JobEnded(kJobExited, static_cast<std::uint64_t>(WEXITSTATUS(keeper.status)), own, 0, "", "");
  const int signal = WIFSIGNALED(keeper.status) ? WTERMSIG(keeper.status) : SIGKILL;
  return JobEnded(signal == SIGPROF || signal == SIGXCPU ? kJobProcessorLimit : kJobSignalled,
                  static_cast<std::uint64_t>(signal), own, 0, "", "");
}

// A keeper's job goes as far as its keeper lets it: it waits for the build,
// is handed to the keeper, or is answered with the keeper's end.
void AdvanceKeeperJob(SConnection& connection) {
  SJob& job = connection.job;
  const Helper::SKeeper& keeper = *job.keeper;
  if (keeper.state == Helper::SKeeper::kBuilding && keeper.refusal.empty()) {
    job.waitingBuild = true;
    return;
  }
  // A keeper ended from outside before the job was handed to it (its end
  // does not hold for the text): the job starts another, once.
  if (keeper.state == Helper::SKeeper::kEnded && !keeper.holds && job.restartKeeper) {
    const auto restart = std::move(job.restartKeeper);
    job.restartKeeper = nullptr;
    bool builds = false;
    if (std::shared_ptr<Helper::SKeeper> fresh = restart(builds)) {
      if (job.chargesBuild) job.own += keeper.build;
      job.keeper = std::move(fresh);
      job.chargesBuild = builds;
      AdvanceKeeperJob(connection);
      return;
    }
  }
  job.waitingBuild = false;
  const bool handed =
      keeper.refusal.empty() && keeper.state == Helper::SKeeper::kReady && SendToKeeper(connection);
  if (!handed) {
    // Nothing was handed to it: a keeper whose socket failed is ending,
    // and its end answers; one that refused its interface answers at once.
    job.waitingBuild = true;
    if (keeper.refusal.empty() && keeper.state == Helper::SKeeper::kReady) return;
  }
  // The keeper's configuring and build, once known, are this job's cost.
  if (job.chargesBuild) {
    job.own += keeper.build;
    job.chargesBuild = false;
  }
  if (handed) return;
  Send(connection, KeeperEnded(keeper, job.own));
  Release(connection);
}

void StartKeeperJob(SConnection& connection, Helper::SRequestPlan& plan, std::chrono::nanoseconds own) {
  connection.busy = true;
  connection.job = SJob{};
  SJob& job = connection.job;
  job.leader = 0;
  job.keeper = std::move(plan.keeper);
  job.keeperRequest = std::move(plan.keeperRequest);
  job.restartKeeper = std::move(plan.restartKeeper);
  job.chargesBuild = plan.buildsKeeper;
  job.backstop = Clock::now() + plan.wall + kReportSlack;
  job.own = own;
  AdvanceKeeperJob(connection);
}

// The keeper's build has reported, or the keeper ended: the jobs waiting for
// it go on.
void KeeperChanged(std::list<SConnection>& connections, const Helper::SKeeper& keeper) {
  for (SConnection& connection : connections)
    if (connection.busy && connection.job.waitingBuild && connection.job.keeper.get() == &keeper)
      AdvanceKeeperJob(connection);
}

// The job's answer, once its leader reported or ended without a report.
void FinishJob(SConnection& connection) {
  SJob& job = connection.job;
  std::uint32_t size = 0;
  if (job.bytes.size() >= sizeof size) std::memcpy(&size, job.bytes.data(), sizeof size);
  const bool whole = job.bytes.size() >= sizeof size && job.bytes.size() - sizeof size >= size;
  if (!whole && !job.reportEnded) return;
  // The answer goes once the job's leader has ended too: when the process
  // hears of its job's end, nothing of the job runs.
  if (job.leader > 0 && !job.reaped) return;
  std::string answer;
  if (whole) {
    CHelperMessageReader reader(std::string_view(job.bytes).substr(sizeof size, size));
    const std::uint64_t how = reader.Number();
    const std::uint64_t detail = reader.Number();
    const std::chrono::nanoseconds used(static_cast<long long>(reader.Number()));
    const std::uint64_t peak = reader.Number();
    const std::string_view text = reader.Text();
    const std::string_view output = reader.Text();
    answer = JobEnded(how, detail, used + job.own, peak, text, output);
  } else if (job.keeper) {
    // A keeper's job whose leader ended before its report: the keeper
    // ended under it (a compile runs none of the text's code), which says
    // nothing of the text.
    answer = JobEnded(kJobNotStarted, 0, job.own, 0,
                      "the process that held its script engine ended before the trial's end", "");
  } else {
    // The leader ended before its report: something ended it (the job's
    // code, its parent's signal).
    const int signal = WIFSIGNALED(job.status) ? WTERMSIG(job.status) : SIGKILL;
    answer = JobEnded(kJobSignalled, static_cast<std::uint64_t>(signal), job.own, 0,
                      "its trial's process was ended before the trial's end", "");
  }
  Send(connection, answer);
  Release(connection);
}

// A job past its deadline and the leader's slack: the leader (or the keeper
// still building for it) is ended and the job answered as past its wall
// limit. A keeper's leader keeps its own deadline.
void EndLateJob(SConnection& connection) {
  Send(connection, JobEnded(kJobWallLimit, 0, connection.job.own, 0, "", ""));
  EndJob(connection);
}

bool TakeKeeperReport(Helper::SKeeper& keeper);
bool ReadKeeperSocket(Helper::SKeeper& keeper);

// Reaps the children that ended, never waiting: a job's leader, or a
// process a job left (this process is a subreaper), which is ended.
void ReapChildren(std::list<SConnection>& connections) {
  auto& keepers = Helper::LiveKeepers();
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t ended = wait4(-1, &status, WNOHANG, &usage);
    if (ended <= 0) break;
    for (SConnection& connection : connections)
      if (connection.busy && connection.job.leader == ended) {
        connection.job.reaped = true;
        connection.job.status = status;
        FinishJob(connection);
        break;
      }
    for (auto it = keepers.begin(); it != keepers.end(); ++it)
      if ((*it)->pid == ended) {
        const std::shared_ptr<Helper::SKeeper> keeper = *it;
        keepers.erase(it);
        // What it wrote before it ended (its refusal of its interface).
        if (keeper->socket >= 0 && keeper->state == Helper::SKeeper::kBuilding) {
          ReadKeeperSocket(*keeper);
          TakeKeeperReport(*keeper);
        }
        keeper->state = Helper::SKeeper::kEnded;
        keeper->status = status;
        const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        // A refused interface, or an allowance spent, holds for the text;
        // a wall deadline (a busy machine) or a kill does not.
        // A crash while it configured is the interface's too (its memory
        // allowance reached); a kill from outside is not.
        keeper->holds =
            !keeper->refusal.empty() || (!keeper->endedLate && (signal == SIGPROF || signal == SIGXCPU ||
                                                                (!keeper->configured && signal != SIGKILL)));
        keeper->peak = static_cast<long long>(usage.ru_maxrss) * 1024;
        // What it spent (its configuring and build, when it ended before it
        // reported them) is charged to the job that started it.
        keeper->build = std::max(keeper->build, ProcessorOf(usage));
        if (keeper->socket >= 0) close(keeper->socket);
        keeper->socket = -1;
        KeeperChanged(connections, *keeper);
        break;
      }
  }
  // What an ended leader or keeper left (the job's worker and what it
  // started) comes to this process: none of it is a job's leader or a
  // keeper, and it ends.
  for (const pid_t child : Helper::ChildrenOfThisProcess()) {
    bool ours = false;
    for (const SConnection& connection : connections)
      ours = ours || (connection.busy && connection.job.leader == child);
    for (const auto& keeper : keepers) ours = ours || keeper->pid == child;
    if (!ours) kill(child, SIGKILL);
  }
}

// Takes the keeper's whole report frames: its engine configured, then its
// module built (it is ready) or its interface refused. True when one of
// these changed what its jobs wait for.
bool TakeKeeperReport(Helper::SKeeper& keeper) {
  bool changed = false;
  for (;;) {
    std::uint32_t size = 0;
    if (keeper.bytes.size() < sizeof size) return changed;
    std::memcpy(&size, keeper.bytes.data(), sizeof size);
    if (keeper.bytes.size() - sizeof size < size) return changed;
    CHelperMessageReader reader(std::string_view(keeper.bytes).substr(sizeof size, size));
    const std::uint64_t step = reader.Number();
    keeper.build = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
    const std::string refusal(reader.Text());
    keeper.bytes.erase(0, sizeof size + size);
    if (step == Helper::kKeeperConfigured) {
      keeper.configured = true;
    } else if (step == Helper::kKeeperRefused) {
      keeper.refusal =
          refusal.empty() ? "the script engine's interface does not configure an engine" : refusal;
      changed = true;
    } else {
      keeper.state = Helper::SKeeper::kReady;
      changed = true;
    }
  }
}

// Reads what the keeper wrote, never waiting; false when its socket has
// closed.
bool ReadKeeperSocket(Helper::SKeeper& keeper) {
  for (;;) {
    char buffer[256];
    const ssize_t got = recv(keeper.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    if (got <= 0) return false;
    if (keeper.bytes.size() < kMostReport) keeper.bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// A keeper's report, read as it comes. A keeper that ends before it
// reports is answered for when it is reaped.
void ReadKeeper(std::list<SConnection>& connections, Helper::SKeeper& keeper) {
  const bool open = ReadKeeperSocket(keeper);
  bool changed = TakeKeeperReport(keeper);
  if (!open && keeper.state == Helper::SKeeper::kBuilding) {
    // Its end follows: the jobs waiting for it are answered then.
    keeper.state = Helper::SKeeper::kReady;
    changed = true;
  }
  if (changed) KeeperChanged(connections, keeper);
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
    Send(connection, plan.answer);
    return;
  }
  if (plan.keeper)
    StartKeeperJob(connection, plan, OwnProcessor() - before);
  else
    StartJob(connection, plan, OwnProcessor() - before);
}

// Accepts the connections that arrive over the first one; false when it
// has closed.
bool AcceptConnections(std::list<SConnection>& connections) {
  int descriptors[kMostHelperDescriptors];
  const int count = ReceiveHelperDescriptors(kControl, descriptors);
  if (count < 0) return false;
  for (int i = 0; i < count; ++i) connections.emplace_back().fd = descriptors[i];
  return true;
}

int Run() {
  // Whatever a job leaves when its leader is ended comes to this process,
  // which ends it; the children's ends arrive as readable events.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  sigset_t childEnds;
  sigemptyset(&childEnds);
  sigaddset(&childEnds, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childEnds, nullptr);
  const int ends = signalfd(-1, &childEnds, SFD_CLOEXEC | SFD_NONBLOCK);
  if (ends < 0) return 1;
  int life[2];
  if (pipe2(life, O_CLOEXEC) != 0) return 1;
  g_life = life[0];
  if (!SendHelperFrame(kControl, kHelperGreeting)) return 1;
  std::list<SConnection> connections;
  std::vector<pollfd> waits;
  std::vector<SConnection*> owners;
  std::vector<std::shared_ptr<Helper::SKeeper>> building;
  for (;;) {
    waits.clear();
    owners.clear();
    waits.push_back({kControl, POLLIN, 0});
    owners.push_back(nullptr);
    waits.push_back({ends, POLLIN, 0});
    owners.push_back(nullptr);
    building.clear();
    for (const auto& keeper : Helper::LiveKeepers())
      if (keeper->state == Helper::SKeeper::kBuilding) {
        waits.push_back({keeper->socket, POLLIN, 0});
        building.push_back(keeper);
      }
    const std::size_t firstConnection = waits.size();
    Clock::time_point next = Clock::time_point::max();
    for (SConnection& connection : connections) {
      if (connection.busy) next = std::min(next, connection.job.backstop);
      if (connection.busy && (connection.job.reportEnded || connection.job.waitingBuild)) continue;
      waits.push_back({connection.busy ? connection.job.report : connection.fd, POLLIN, 0});
      owners.push_back(&connection);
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
      if (connection.busy && now >= connection.job.backstop) EndLateJob(connection);
    if (ready <= 0) continue;
    if (waits[0].revents != 0 && !AcceptConnections(connections)) break;
    if (waits[1].revents != 0) {
      signalfd_siginfo info[16];
      while (read(ends, info, sizeof info) > 0) {
      }
      ReapChildren(connections);
    }
    for (std::size_t i = 2; i < firstConnection; ++i)
      if (waits[i].revents != 0 && building[i - 2]->state == Helper::SKeeper::kBuilding)
        ReadKeeper(connections, *building[i - 2]);
    for (std::size_t i = firstConnection; i < waits.size(); ++i) {
      if (waits[i].revents == 0) continue;
      SConnection& connection = *owners[i - firstConnection + 2];
      if (connection.busy) {
        SJob& job = connection.job;
        if (waits[i].fd != job.report) continue;
        char buffer[4096];
        const ssize_t got = recv(job.report, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0 && job.bytes.size() < kMostReport) {
          job.bytes.append(buffer, static_cast<std::size_t>(got));
          continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        job.reportEnded = true;
        FinishJob(connection);
        continue;
      }
      // A job that ended in this round (its leader reaped) leaves its
      // report's event behind: only the connection's own is a request.
      if (waits[i].fd != connection.fd) continue;
      if (!ReadRequests(connection)) {
        close(connection.fd);
        connection.fd = -1;
        continue;
      }
      std::string request;
      if (TakeRequest(connection, request)) Serve(connection, request);
    }
    // A request sent while the connection's last job ran.
    for (SConnection& connection : connections) {
      std::string request;
      if (!connection.busy && connection.fd >= 0 && TakeRequest(connection, request))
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

std::string MemoryRefusal(long long address) {
  return "the script engine's interface needs more than its memory allowance of " +
         std::to_string(address >> 20) + " MiB to configure";
}

std::string Answer(EHelperAnswer kind, const std::string& text) {
  return CHelperMessageWriter().Number(kind).Text(text).Take();
}

}  // namespace Helper
