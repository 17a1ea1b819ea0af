// The helper's script compiles: engines configured from the interface a
// process registered (AngelScript's ConfigEngineFromStream registers each
// function, type and property with a placeholder, so the engine compiles what
// the process's engine compiles and refuses what it refuses, and can run
// nothing), the texts of the process's modules, and the trials in children.

#include <Platform/Helper/HelperJobs.h>

#include <angelscript.h>
#include <angelscript/scripthelper.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Helper {
namespace {

using namespace LinuxSpecifics;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptFunction;
using AngelScript::asIScriptModule;

// Engines and module texts kept: a skin and its sub-skins, a plug-in's DSP
// script and a few instances share a handful.
constexpr std::size_t kMaxConfigurations = 8;
constexpr std::size_t kMaxModules = 32;
constexpr std::size_t kMaxModuleBytes = 64u << 20;
// Built modules kept in keepers: each is a small process.
constexpr std::size_t kMaxKeepers = 16;

// String constants of the compile: the compiler keeps each literal as an
// object of the string factory; nothing runs it here.
class CStringFactory final : public AngelScript::asIStringFactory {
 public:
  const void* GetStringConstant(const char* data, AngelScript::asUINT length) override {
    return new std::string(data, length);
  }
  int ReleaseStringConstant(const void* text) override {
    delete static_cast<const std::string*>(text);
    return 0;
  }
  int GetRawStringData(const void* text, char* data, AngelScript::asUINT* length) const override {
    const auto* string = static_cast<const std::string*>(text);
    if (length) *length = static_cast<AngelScript::asUINT>(string->size());
    if (data) string->copy(data, string->size());
    return 0;
  }
};

CStringFactory g_strings;

struct SModule {
  std::uint64_t configuration = 0;
  std::string text;
};

// A module text built in a keeper, shared by every module key with the same
// configuration and text (a plug-in's instances, each with a key of its
// own, compile against one build).
struct SBuilt {
  std::uint64_t configuration = 0;
  std::uint64_t hash = 0;
  std::string text;
  std::shared_ptr<SKeeper> keeper;
};

std::uint64_t HashOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash ^ text.size();
}

struct SState {
  // Most recently used first.
  std::list<std::pair<std::uint64_t, asIScriptEngine*>> configurations;
  std::list<std::pair<std::uint64_t, SModule>> modules;
  std::size_t moduleBytes = 0;
  // Most recently used first.
  std::list<SBuilt> builts;
};

SState& State() {
  static SState* state = new SState;
  return *state;
}

asIScriptEngine* FindConfiguration(std::uint64_t key) {
  auto& list = State().configurations;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == key) {
      list.splice(list.begin(), list, it);
      return it->second;
    }
  return nullptr;
}

void ForgetModule(std::list<std::pair<std::uint64_t, SModule>>::iterator it) {
  SState& state = State();
  state.moduleBytes -= it->second.text.size();
  state.modules.erase(it);
}

SModule* FindModule(std::uint64_t key) {
  auto& list = State().modules;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == key) {
      list.splice(list.begin(), list, it);
      return &it->second;
    }
  return nullptr;
}

void KeepModule(std::uint64_t key, std::uint64_t configuration, std::string_view text) {
  SState& state = State();
  for (auto it = state.modules.begin(); it != state.modules.end(); ++it)
    if (it->first == key) {
      ForgetModule(it);
      break;
    }
  while (!state.modules.empty() &&
         (state.modules.size() >= kMaxModules || state.moduleBytes + text.size() > kMaxModuleBytes))
    ForgetModule(std::prev(state.modules.end()));
  state.modules.emplace_front(key, SModule{configuration, std::string(text)});
  state.moduleBytes += text.size();
}

std::string Configure(std::uint64_t key, std::string_view text) {
  if (FindConfiguration(key)) return Answer(kHelperDone);
  asIScriptEngine* engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (!engine) return Answer(kHelperFailed, "no script engine");
  std::istringstream stream{std::string(text)};
  if (AngelScript::ConfigEngineFromStream(engine, stream, "configuration", &g_strings) < 0) {
    engine->ShutDownAndRelease();
    return Answer(kHelperFailed, "the interface does not configure an engine");
  }
  // Nothing of a script runs here: the placeholders cannot run.
  engine->SetEngineProperty(AngelScript::asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
  SState& state = State();
  while (state.configurations.size() >= kMaxConfigurations) {
    const std::uint64_t old = state.configurations.back().first;
    for (auto it = state.modules.begin(); it != state.modules.end();)
      if (it->second.configuration == old)
        ForgetModule(it++);
      else
        ++it;
    state.configurations.back().second->ShutDownAndRelease();
    state.configurations.pop_back();
  }
  state.configurations.emplace_front(key, engine);
  return Answer(kHelperDone);
}

// Adds the sections (name, NUL, text, NUL, ...) and builds.
int Build(asIScriptModule* module, std::string_view text) {
  while (!text.empty()) {
    const std::size_t nameEnd = text.find('\0');
    if (nameEnd == std::string_view::npos) break;
    const std::string name(text.substr(0, nameEnd));
    text.remove_prefix(nameEnd + 1);
    const std::size_t codeEnd = text.find('\0');
    const std::string_view code = text.substr(0, codeEnd);
    module->AddScriptSection(name.c_str(), code.data(), code.size(), 0);
    text.remove_prefix(codeEnd == std::string_view::npos ? text.size() : codeEnd + 1);
  }
  return module->Build();
}

void ReadLimits(CHelperMessageReader& reader, SRequestPlan& plan) {
  plan.processor = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
  plan.wall = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
  plan.address = static_cast<long long>(reader.Number());
}

// The work of a snippet's trial: its compile against `module`.
std::function<int(std::string&)> SnippetWork(asIScriptModule* module, const std::string& section,
                                             int lineOffset, const std::string& code) {
  return [module, section, lineOffset, code](std::string&) {
    asIScriptFunction* function = nullptr;
    const int r = module->CompileFunction(section.c_str(), code.c_str(), lineOffset, 0, &function);
    return r >= 0 ? kJobSucceeded : kJobRefused;
  };
}

// The built module of this configuration and text, made the most recently
// used; one that is not kept yet is added (without a keeper), the least
// recently used idle one let go past kMaxKeepers.
SBuilt& FindBuilt(std::uint64_t configuration, const std::string& text) {
  auto& list = State().builts;
  const std::uint64_t hash = HashOf(text);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->configuration == configuration && it->hash == hash && it->text == text) {
      list.splice(list.begin(), list, it);
      return *it;
    }
  if (list.size() >= kMaxKeepers)
    for (auto it = std::prev(list.end());; --it) {
      const auto& keeper = it->keeper;
      if (!keeper || (keeper->inFlight == 0 && keeper->state != SKeeper::kBuilding)) {
        if (keeper && keeper->state != SKeeper::kEnded) kill(keeper->pid, SIGKILL);
        list.erase(it);
        break;
      }
      if (it == list.begin()) break;
    }
  list.push_front(SBuilt{configuration, hash, text, nullptr});
  return list.front();
}

bool ReadAllOf(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// A job's request and the descriptor of its report, from the helper.
bool ReceiveJob(int socket, std::string& request, int& report) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  while ((got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return false;
  report = -1;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header))
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
      std::memcpy(&report, CMSG_DATA(header), sizeof(int));
  std::uint32_t size = 0;
  if (!ReadAllOf(socket, reinterpret_cast<char*>(&size), sizeof size) || size > (64u << 20)) return false;
  request.resize(size);
  return ReadAllOf(socket, request.data(), size);
}

std::chrono::nanoseconds OwnProcessorTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The keeper: builds the module under the limits of the job that asked for
// it, reports, then starts the jobs of the snippets compiled against it.
[[noreturn]] void RunKeeper(asIScriptEngine* engine, const std::string& text, const SRequestPlan& limits,
                            int socket) {
  if (socket != 3) {
    dup2(socket, 3);
    socket = 3;
  }
  close_range(4, ~0U, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Its job leaders are reaped by the system.
  signal(SIGCHLD, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(limits.processor).count();
  const rlimit cpu{static_cast<rlim_t>(micro / 1000000 + 1), RLIM_INFINITY};
  setrlimit(RLIMIT_CPU, &cpu);
  if (limits.address > 0) {
    rlimit address{};
    getrlimit(RLIMIT_AS, &address);
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    char figures[128] = {};
    const ssize_t got = statm >= 0 ? read(statm, figures, sizeof figures - 1) : 0;
    if (statm >= 0) close(statm);
    const long long mapped = got > 0 ? std::strtoll(figures, nullptr, 10) * sysconf(_SC_PAGESIZE) : 0;
    address.rlim_cur = static_cast<rlim_t>(mapped + limits.address);
    setrlimit(RLIMIT_AS, &address);
  }
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(micro / 1000000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(micro % 1000000);
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
  const std::chrono::nanoseconds before = OwnProcessorTime();
  setitimer(ITIMER_PROF, &timer, nullptr);
  asIScriptModule* module = engine->GetModule("kept", AngelScript::asGM_ALWAYS_CREATE);
  Build(module, text);
  const itimerval off{};
  setitimer(ITIMER_PROF, &off, nullptr);
  const std::chrono::nanoseconds used = OwnProcessorTime() - before;
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_CPU, &unlimited);
  if (limits.address > 0) {
    rlimit address{};
    getrlimit(RLIMIT_AS, &address);
    address.rlim_cur = address.rlim_max;
    setrlimit(RLIMIT_AS, &address);
  }
  if (!SendHelperFrame(socket,
                       CHelperMessageWriter().Number(static_cast<std::uint64_t>(used.count())).Take()))
    _exit(0);
  for (;;) {
    std::string request;
    int report = -1;
    if (!ReceiveJob(socket, request, report)) _exit(0);
    CHelperMessageReader reader(request);
    SRequestPlan plan;
    ReadLimits(reader, plan);
    const std::string section(reader.Text());
    const auto lineOffset = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
    const std::string code(reader.Text());
    if (report < 0) continue;
    if (!reader.Failed()) {
      plan.answerNow = false;
      plan.work = SnippetWork(module, section, lineOffset, code);
      LaunchJob(plan, report, -1, std::chrono::steady_clock::now() + plan.wall);
    }
    close(report);
  }
}

// Forks a keeper for the text, built under the plan's limits; null (errno)
// when it could not start.
std::shared_ptr<SKeeper> StartKeeper(asIScriptEngine* engine, const std::string& text,
                                     const SRequestPlan& limits) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pair[0]);
    RunKeeper(engine, text, limits, pair[1]);
  }
  close(pair[1]);
  if (pid < 0) {
    const int error = errno;
    close(pair[0]);
    errno = error;
    return nullptr;
  }
  setpgid(pid, pid);
  auto keeper = std::make_shared<SKeeper>();
  keeper->pid = pid;
  keeper->socket = pair[0];
  LiveKeepers().push_back(keeper);
  return keeper;
}

}  // namespace

namespace {

// A plan answered at once: a damaged request, or a configuration the helper
// does not hold.
SRequestPlan AnswerAtOnce(const CHelperMessageReader& reader) {
  SRequestPlan plan;
  plan.answer =
      reader.Failed() ? Answer(kHelperFailed, "a damaged request") : Answer(kHelperUnknownConfiguration);
  return plan;
}

}  // namespace

SRequestPlan PlanCompile(EHelperRequest kind, CHelperMessageReader& reader) {
  SRequestPlan plan;
  if (kind == kHelperConfigure) {
    const std::uint64_t key = reader.Number();
    const std::string_view text = reader.Text();
    plan.answer = reader.Failed() ? Answer(kHelperFailed, "a damaged request") : Configure(key, text);
    return plan;
  }
  if (kind == kHelperDefineModule) {
    const std::uint64_t configuration = reader.Number();
    const std::uint64_t key = reader.Number();
    const std::string_view text = reader.Text();
    if (reader.Failed()) {
      plan.answer = Answer(kHelperFailed, "a damaged request");
      return plan;
    }
    KeepModule(key, configuration, text);
    plan.answer = Answer(kHelperDone);
    return plan;
  }
  if (kind != kHelperTryModule && kind != kHelperTryFunction) {
    plan.answer = Answer(kHelperFailed, "an unknown request");
    return plan;
  }
  const std::uint64_t configuration = reader.Number();
  const std::uint64_t moduleKey = reader.Number();
  ReadLimits(reader, plan);
  asIScriptEngine* engine = FindConfiguration(configuration);
  if (kind == kHelperTryModule) {
    const std::string_view text = reader.Text();
    if (reader.Failed() || !engine) return AnswerAtOnce(reader);
    // Kept for the snippets compiled against the module once it is built.
    KeepModule(moduleKey, configuration, text);
    plan.answerNow = false;
    const std::string* sections = &FindModule(moduleKey)->text;
    plan.work = [engine, sections](std::string&) {
      asIScriptModule* module = engine->GetModule("trial", AngelScript::asGM_ALWAYS_CREATE);
      return Build(module, *sections) >= 0 ? kJobSucceeded : kJobRefused;
    };
    return plan;
  }
  const std::string section(reader.Text());
  const auto lineOffset = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
  const std::string code(reader.Text());
  if (reader.Failed() || !engine) return AnswerAtOnce(reader);
  if (moduleKey == 0) {
    asIScriptModule* module = engine->GetModule("empty", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
    plan.answerNow = false;
    plan.work = SnippetWork(module, section, lineOffset, code);
    return plan;
  }
  SModule* kept = FindModule(moduleKey);
  if (!kept || kept->configuration != configuration) {
    plan.answer = Answer(kHelperUnknownModule);
    return plan;
  }
  // The module is built once, in a keeper, under this job's limits and at
  // its cost; the snippet's job is started by the keeper, which holds it.
  SBuilt& built = FindBuilt(configuration, kept->text);
  if (!built.keeper || (built.keeper->state == SKeeper::kEnded && !built.keeper->holds)) {
    built.keeper = StartKeeper(engine, built.text, plan);
    if (!built.keeper) {
      plan.answer = Answer(kHelperFailed, std::string("no keeper (") + std::strerror(errno) + ")");
      return plan;
    }
    plan.buildsKeeper = true;
  }
  plan.answerNow = false;
  plan.keeper = built.keeper;
  plan.keeperRequest = CHelperMessageWriter()
                           .Number(static_cast<std::uint64_t>(plan.processor.count()))
                           .Number(static_cast<std::uint64_t>(plan.wall.count()))
                           .Number(static_cast<std::uint64_t>(plan.address))
                           .Text(section)
                           .Number(static_cast<std::uint64_t>(static_cast<std::int64_t>(lineOffset)))
                           .Text(code)
                           .Take();
  return plan;
}

std::vector<std::shared_ptr<SKeeper>>& LiveKeepers() {
  static auto* keepers = new std::vector<std::shared_ptr<SKeeper>>;
  return *keepers;
}

}  // namespace Helper
