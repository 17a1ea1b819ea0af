// The helper's script compiles: the interfaces processes registered and the
// texts of their modules, kept as text in the helper's own process, and the
// keepers, children of it, that hold engines configured from an interface
// (AngelScript's ConfigEngineFromStream registers each function, type and
// property with a placeholder, so the engine compiles what the process's
// engine compiles and refuses what it refuses, and can run nothing) and
// start the trials' jobs. A keeper configures its engine, and builds its
// module's text, under the limits of the job that first needed it, and that
// is the job's cost; the helper's own process configures, builds and
// compiles nothing.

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

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>

// The script library formats each text it makes (its compile messages among
// them) into a buffer of 1 KiB and, when the text is longer, formats it again
// from an argument list the first attempt has consumed: it reads whatever
// lies there and usually crashes. The helper's own copy of the library
// formats through this definition, which leaves the caller's list as it was,
// so that the second attempt formats the same text, and notes how long the
// longest such text was: a compile that makes one would crash the process's
// copy, and is refused there.
extern "C" int __vsnprintf_chk(char* text, std::size_t size, int flag, std::size_t room, const char* format,
                               va_list arguments) noexcept;

namespace Helper {
namespace {

// The library's buffer, and the longest text a trial lets through: a little
// below it, for what the process's compile names differently (the names of
// the functions it keeps in the module).
constexpr std::size_t kLibraryFormatBuffer = 1023;
constexpr std::size_t kFormatMargin = 64;
std::size_t g_longestFormat = 0;

}  // namespace
}  // namespace Helper

extern "C" int __vsnprintf_chk(char* text, std::size_t size, int, std::size_t room, const char* format,
                               va_list arguments) noexcept {
  if (size > room) std::abort();
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(text, size, format, copy);
  va_end(copy);
  if (length > 0 && static_cast<std::size_t>(length) > Helper::g_longestFormat)
    Helper::g_longestFormat = static_cast<std::size_t>(length);
  return length;
}

namespace Helper {
namespace {

using namespace LinuxSpecifics;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptFunction;
using AngelScript::asIScriptModule;

// Interfaces and module texts kept: a skin and its sub-skins, a plug-in's
// DSP script and a few instances share a handful.
constexpr std::size_t kMaxConfigurations = 8;
constexpr std::size_t kMaxConfigurationBytes = 64u << 20;
constexpr std::size_t kMaxModules = 32;
constexpr std::size_t kMaxModuleBytes = 64u << 20;
// Keepers kept (a configuration's own, with an empty module, and one per
// built module text): each is a small process.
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
  // The functions the process compiled into the module after its build
  // (kHelperDefineModule's fields).
  std::string functions;
};

// A module text built in a keeper, shared by every module key with the same
// configuration and text (a plug-in's instances, each with a key of its
// own, compile against one build). The empty text's keeper is the
// configuration's own: module trials and snippets against an empty module
// are started there.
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
  // The interfaces (WriteConfigToStream's text) by key, most recently used
  // first.
  std::list<std::pair<std::uint64_t, std::string>> configurations;
  std::size_t configurationBytes = 0;
  std::list<std::pair<std::uint64_t, SModule>> modules;
  std::size_t moduleBytes = 0;
  // Most recently used first.
  std::list<SBuilt> builts;
};

SState& State() {
  static SState* state = new SState;
  return *state;
}

const std::string* FindConfiguration(std::uint64_t key) {
  auto& list = State().configurations;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == key) {
      list.splice(list.begin(), list, it);
      return &it->second;
    }
  return nullptr;
}

void ForgetModule(std::list<std::pair<std::uint64_t, SModule>>::iterator it) {
  SState& state = State();
  state.moduleBytes -= it->second.text.size() + it->second.functions.size();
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

void KeepModule(std::uint64_t key, std::uint64_t configuration, std::string_view text,
                std::string_view functions = {}) {
  SState& state = State();
  for (auto it = state.modules.begin(); it != state.modules.end(); ++it)
    if (it->first == key) {
      ForgetModule(it);
      break;
    }
  const std::size_t bytes = text.size() + functions.size();
  while (!state.modules.empty() &&
         (state.modules.size() >= kMaxModules || state.moduleBytes + bytes > kMaxModuleBytes))
    ForgetModule(std::prev(state.modules.end()));
  state.modules.emplace_front(key, SModule{configuration, std::string(text), std::string(functions)});
  state.moduleBytes += bytes;
}

// What of a compile's messages the job's text holds (the helper keeps 64 KiB
// of a job's text).
constexpr std::size_t kMaxRecordBytes = 48u << 10;

// The child's record of its compile: the messages, in the order made.
struct SMessage {
  int type = 0;
  std::string section;
  int row = 0;
  int column = 0;
  std::string text;
};

void CollectMessage(const AngelScript::asSMessageInfo* message, void* param) {
  if (message == nullptr) return;
  static_cast<std::vector<SMessage>*>(param)->push_back(
      SMessage{message->type, message->section ? message->section : "", message->row, message->col,
               message->message ? message->message : ""});
}

// Runs a compile in the job's child with its messages collected: succeeds
// when it finished without error and made no text past the library's limit.
int RunCompile(asIScriptEngine* engine, const std::function<int()>& compile, std::string& text) {
  std::vector<SMessage> messages;
  engine->SetMessageCallback(asFUNCTION(CollectMessage), &messages, AngelScript::asCALL_CDECL);
  g_longestFormat = 0;
  const int r = compile();
  const std::size_t longest = g_longestFormat;
  const bool tooLong = longest + kFormatMargin > kLibraryFormatBuffer;
  CHelperMessageWriter record;
  record.Number(tooLong ? longest : 0);
  // The messages fit the job's text whole: past kMaxRecordBytes, one line
  // says how many more there were.
  std::size_t written = 0;
  const auto add = [&record](const SMessage& message) {
    record.Number(static_cast<std::uint64_t>(message.type))
        .Text(message.section)
        .Number(static_cast<std::uint64_t>(static_cast<std::int64_t>(message.row)))
        .Number(static_cast<std::uint64_t>(static_cast<std::int64_t>(message.column)))
        .Text(message.text);
  };
  for (; written < messages.size() && record.Get().size() < kMaxRecordBytes; ++written)
    add(messages[written]);
  if (written < messages.size())
    add(SMessage{AngelScript::asMSGTYPE_INFORMATION, "", 0, 0,
                 "(and " + std::to_string(messages.size() - written) + " more compile messages)"});
  text = record.Take();
  return r >= 0 && !tooLong ? kJobSucceeded : kJobRefused;
}

// Compiles the functions the process added to its module after the build
// (kHelperDefineModule's fields) into it, each on its own (one that does not
// compile here is missing, as a name a later snippet cannot find).
void AddFunctions(asIScriptModule* module, std::string_view functions) {
  CHelperMessageReader reader(functions);
  while (!reader.Failed()) {
    const std::string section(reader.Text());
    const auto lineOffset = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
    const std::string code(reader.Text());
    if (reader.Failed()) break;
    asIScriptFunction* function = nullptr;
    module->CompileFunction(section.c_str(), code.c_str(), lineOffset, AngelScript::asCOMP_ADD_TO_MODULE,
                            &function);
    if (function) function->Release();
  }
}

// Keeps an interface's text for the keepers that configure engines from it;
// the least recently used let go (with its modules' texts and its idle
// keepers) past kMaxConfigurations or kMaxConfigurationBytes.
std::string Configure(std::uint64_t key, std::string_view text) {
  if (FindConfiguration(key)) return Answer(kHelperDone);
  if (text.size() > kMaxConfigurationBytes) return Answer(kHelperFailed, "the interface is too large");
  SState& state = State();
  while (!state.configurations.empty() && (state.configurations.size() >= kMaxConfigurations ||
                                           state.configurationBytes + text.size() > kMaxConfigurationBytes)) {
    const std::uint64_t old = state.configurations.back().first;
    for (auto it = state.modules.begin(); it != state.modules.end();)
      if (it->second.configuration == old)
        ForgetModule(it++);
      else
        ++it;
    // A keeper with jobs in flight stays until it is idle and the least
    // recently used (FindBuilt).
    for (auto it = state.builts.begin(); it != state.builts.end();) {
      const auto& keeper = it->keeper;
      if (it->configuration == old &&
          (!keeper || (keeper->inFlight == 0 && keeper->state != SKeeper::kBuilding))) {
        if (keeper && keeper->state != SKeeper::kEnded) kill(keeper->pid, SIGKILL);
        it = state.builts.erase(it);
      } else {
        ++it;
      }
    }
    state.configurationBytes -= state.configurations.back().second.size();
    state.configurations.pop_back();
  }
  state.configurations.emplace_front(key, std::string(text));
  state.configurationBytes += text.size();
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

// The work of a snippet's trial: its compile against `module`, after the
// functions the process compiled into its module since the build (which the
// snippet may name), as the process holds them.
std::function<int(std::string&)> SnippetWork(asIScriptModule* module, const std::string& functions,
                                             const std::string& section, int lineOffset,
                                             const std::string& code) {
  return [module, functions, section, lineOffset, code](std::string& result) {
    AddFunctions(module, functions);
    return RunCompile(
        module->GetEngine(),
        [&] {
          asIScriptFunction* function = nullptr;
          const int r = module->CompileFunction(section.c_str(), code.c_str(), lineOffset, 0, &function);
          if (function) function->Release();
          return r;
        },
        result);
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
  int descriptors[kMostHelperDescriptors];
  const int count = ReceiveHelperDescriptors(socket, descriptors);
  if (count < 0) return false;
  for (int i = 1; i < count; ++i) close(descriptors[i]);
  report = count > 0 ? descriptors[0] : -1;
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

// Sets the keeper's limits for its configuring and build (those of the job
// that needed it); `off` lifts them once that is done.
void KeeperLimits(const SRequestPlan& limits, bool off) {
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(limits.processor).count();
  if (off) {
    const itimerval none{};
    setitimer(ITIMER_PROF, &none, nullptr);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CPU, &unlimited);
    if (limits.address > 0) {
      rlimit address{};
      getrlimit(RLIMIT_AS, &address);
      address.rlim_cur = address.rlim_max;
      setrlimit(RLIMIT_AS, &address);
    }
    return;
  }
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
  setitimer(ITIMER_PROF, &timer, nullptr);
}

// An engine configured from the interface's text, or null with the reason
// (`address`: its address allowance, for the words).
asIScriptEngine* ConfigureEngine(const std::string& configuration, long long address, std::string& refusal) {
  asIScriptEngine* engine = nullptr;
  try {
    engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!engine) {
      refusal = "no script engine could be made";
      return nullptr;
    }
    std::istringstream stream{configuration};
    if (AngelScript::ConfigEngineFromStream(engine, stream, "configuration", &g_strings) >= 0) {
      // Nothing of a script runs here: the placeholders cannot run.
      engine->SetEngineProperty(AngelScript::asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
      return engine;
    }
    refusal = "the script engine's interface does not configure an engine";
  } catch (const std::bad_alloc&) {
    refusal = MemoryRefusal(address);
  } catch (...) {
    refusal = "the script engine's interface does not configure an engine";
  }
  // The process ends next: the engine is not let go.
  return nullptr;
}

// The keeper: configures its engine from the interface and builds the
// module's text (empty for the configuration's own keeper) under the limits
// of the job that asked for it, reports each step, then starts the jobs it
// is given: snippets compiled against the module, and module trials (a
// module of their own, built beside the kept one).
[[noreturn]] void RunKeeper(const std::string& configuration, const std::string& text,
                            const SRequestPlan& limits, int socket) {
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
  const std::chrono::nanoseconds before = OwnProcessorTime();
  const auto report = [&](EKeeperReport step, const std::string& refusal) {
    const std::chrono::nanoseconds used = OwnProcessorTime() - before;
    if (!SendHelperFrame(socket, CHelperMessageWriter()
                                     .Number(step)
                                     .Number(static_cast<std::uint64_t>(used.count()))
                                     .Text(refusal)
                                     .Take()))
      _exit(0);
  };
  KeeperLimits(limits, false);
  std::string refusal;
  asIScriptEngine* engine = ConfigureEngine(configuration, limits.address, refusal);
  if (!engine) {
    KeeperLimits(limits, true);
    report(kKeeperRefused, refusal);
    _exit(0);
  }
  report(kKeeperConfigured, {});
  asIScriptModule* module = engine->GetModule("kept", AngelScript::asGM_ALWAYS_CREATE);
  Build(module, text);
  KeeperLimits(limits, true);
  report(kKeeperReady, {});
  for (;;) {
    std::string request;
    int reportTo = -1;
    if (!ReceiveJob(socket, request, reportTo)) _exit(0);
    CHelperMessageReader reader(request);
    const std::uint64_t kind = reader.Number();
    SRequestPlan plan;
    ReadLimits(reader, plan);
    if (kind == kHelperTryModule) {
      auto sections = std::make_shared<std::string>(reader.Text());
      plan.work = [engine, sections](std::string& result) {
        asIScriptModule* trial = engine->GetModule("trial", AngelScript::asGM_ALWAYS_CREATE);
        return RunCompile(
            engine, [&] { return Build(trial, *sections); }, result);
      };
    } else {
      const std::string functions(reader.Text());
      const std::string section(reader.Text());
      const auto lineOffset = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
      const std::string code(reader.Text());
      plan.work = SnippetWork(module, functions, section, lineOffset, code);
    }
    if (reportTo < 0) continue;
    if (!reader.Failed()) {
      plan.answerNow = false;
      LaunchJob(plan, reportTo, -1, std::chrono::steady_clock::now() + plan.wall);
    }
    close(reportTo);
  }
}

// Forks a keeper for the interface and text, configured and built under the
// plan's limits; null (errno) when it could not start.
std::shared_ptr<SKeeper> StartKeeper(const std::string& configuration, const std::string& text,
                                     const SRequestPlan& limits) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pair[0]);
    RunKeeper(configuration, text, limits, pair[1]);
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
  keeper->allowance = limits.processor;
  keeper->wall = limits.wall;
  keeper->address = limits.address;
  LiveKeepers().push_back(keeper);
  return keeper;
}

// The keeper of the interface and text, started under the plan's limits (and
// `builds` set) when there is none or its end does not hold; null (errno)
// when it could not start.
std::shared_ptr<SKeeper> KeeperFor(std::uint64_t configuration, const std::string& interface,
                                   const std::string& text, const SRequestPlan& limits, bool& builds) {
  SBuilt& built = FindBuilt(configuration, text);
  builds = false;
  if (!built.keeper || (built.keeper->state == SKeeper::kEnded && !built.keeper->holds)) {
    built.keeper = StartKeeper(interface, built.text, limits);
    builds = built.keeper != nullptr;
  }
  return built.keeper;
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
    const std::string_view functions = reader.Text();
    if (reader.Failed()) {
      plan.answer = Answer(kHelperFailed, "a damaged request");
      return plan;
    }
    KeepModule(key, configuration, text, functions);
    plan.answer = Answer(kHelperDone);
    return plan;
  }
  if (kind != kHelperTryModule && kind != kHelperTryFunction) {
    plan.answer = Answer(kHelperFailed, "an unknown request");
    return plan;
  }
  const std::uint64_t configuration = reader.Number();
  const std::uint64_t moduleKey = reader.Number();
  const std::uint64_t functionBytes = kind == kHelperTryFunction ? reader.Number() : 0;
  ReadLimits(reader, plan);
  const std::string* interface = FindConfiguration(configuration);
  // The job's request for its keeper: its kind and limits, then its texts.
  CHelperMessageWriter request;
  request.Number(kind)
      .Number(static_cast<std::uint64_t>(plan.processor.count()))
      .Number(static_cast<std::uint64_t>(plan.wall.count()))
      .Number(static_cast<std::uint64_t>(plan.address));
  // The module the job's keeper holds: the configuration's empty one for a
  // module's trial (built beside it) and for a snippet against an empty
  // module.
  const std::string* built = nullptr;
  const std::string none;
  if (kind == kHelperTryModule) {
    const std::string_view text = reader.Text();
    if (reader.Failed() || !interface) return AnswerAtOnce(reader);
    // Kept for the snippets compiled against the module once it is built.
    KeepModule(moduleKey, configuration, text);
    request.Text(text);
    built = &none;
  } else {
    const std::string_view section = reader.Text();
    const auto lineOffset = reader.Number();
    const std::string_view code = reader.Text();
    if (reader.Failed() || !interface) return AnswerAtOnce(reader);
    built = &none;
    std::string_view functions;
    if (moduleKey != 0) {
      SModule* kept = FindModule(moduleKey);
      if (!kept || kept->configuration != configuration || kept->functions.size() != functionBytes) {
        plan.answer = Answer(kHelperUnknownModule);
        return plan;
      }
      built = &kept->text;
      functions = kept->functions;
    }
    request.Text(functions).Text(section).Number(lineOffset).Text(code);
  }
  // The keeper is configured (and its module built) once, under this job's
  // limits and at its cost; the job is started by the keeper, which holds
  // the engine.
  plan.keeper = KeeperFor(configuration, *interface, *built, plan, plan.buildsKeeper);
  SRequestPlan limits;
  limits.processor = plan.processor;
  limits.wall = plan.wall;
  limits.address = plan.address;
  plan.restartKeeper = [configuration, text = *built, limits](bool& builds) {
    const std::string* kept = FindConfiguration(configuration);
    return kept ? KeeperFor(configuration, *kept, text, limits, builds) : nullptr;
  };
  if (!plan.keeper) {
    plan.answer = Answer(kHelperFailed, std::string("no keeper (") + std::strerror(errno) + ")");
    return plan;
  }
  plan.answerNow = false;
  plan.keeperRequest = request.Take();
  return plan;
}

std::vector<std::shared_ptr<SKeeper>>& LiveKeepers() {
  static auto* keepers = new std::vector<std::shared_ptr<SKeeper>>;
  return *keepers;
}

}  // namespace Helper
