// The helper's script compiles: engines configured from the interface a
// process registered (AngelScript's ConfigEngineFromStream registers each
// function, type and property with a placeholder, so the engine compiles what
// the process's engine compiles and refuses what it refuses, and can run
// nothing), the texts of the process's modules, and the trials in children.

#include <Platform/Helper/HelperJobs.h>

#include <angelscript.h>
#include <angelscript/scripthelper.h>
#include <sys/resource.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Engines and module texts kept: a skin and its sub-skins, a plug-in's DSP
// script and a few instances share a handful.
constexpr std::size_t kMaxConfigurations = 8;
constexpr std::size_t kMaxModules = 32;
constexpr std::size_t kMaxModuleBytes = 64u << 20;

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
  asIScriptModule* built = nullptr;
  // How much of `functions` is compiled into `built`.
  std::size_t builtFunctions = 0;
};

struct SState {
  // Most recently used first.
  std::list<std::pair<std::uint64_t, asIScriptEngine*>> configurations;
  std::list<std::pair<std::uint64_t, SModule>> modules;
  std::size_t moduleBytes = 0;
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
  if (it->second.built) it->second.built->Discard();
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
      // The same module with more functions: what was built stays, and the
      // new functions are added to it.
      SModule& kept = it->second;
      if (kept.configuration == configuration && kept.text == text &&
          functions.size() >= kept.functions.size() &&
          functions.substr(0, kept.functions.size()) == kept.functions) {
        state.moduleBytes += functions.size() - kept.functions.size();
        kept.functions = std::string(functions);
        state.modules.splice(state.modules.begin(), state.modules, it);
        return;
      }
      ForgetModule(it);
      break;
    }
  const std::size_t bytes = text.size() + functions.size();
  while (!state.modules.empty() &&
         (state.modules.size() >= kMaxModules || state.moduleBytes + bytes > kMaxModuleBytes))
    ForgetModule(std::prev(state.modules.end()));
  state.modules.emplace_front(key,
                              SModule{configuration, std::string(text), std::string(functions), nullptr});
  state.moduleBytes += bytes;
}

// Whether a module's text may declare an entity that other modules see
// (a shared or external one): only those take the keyword.
bool MayShare(const SModule& module) {
  return module.text.find("shared") != std::string::npos;
}

// A build sees what the process's build sees: no shared entity of a module
// the helper built for another of the process's engines (or for this one
// before its build replaced it), which would clash or be found. Those
// modules of the engine are let go before the helper builds a module, and
// discarded in a module trial's child; modules that share nothing stay, as
// no compile sees into them (and a snippet, which declares nothing, sees
// only its own module).
void DiscardSharing(std::uint64_t configuration, const SModule* kept, bool letGo) {
  for (auto& [key, module] : State().modules)
    if (&module != kept && module.configuration == configuration && module.built && MayShare(module)) {
      module.built->Discard();
      if (letGo) {
        module.built = nullptr;
        module.builtFunctions = 0;
      }
    }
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
  asIScriptEngine* engine = FindConfiguration(configuration);
  if (kind == kHelperTryModule) {
    const std::string_view text = reader.Text();
    if (reader.Failed() || !engine) return AnswerAtOnce(reader);
    // Kept for the snippets compiled against the module once it is built.
    KeepModule(moduleKey, configuration, text);
    plan.answerNow = false;
    const std::string* sections = &FindModule(moduleKey)->text;
    plan.work = [engine, configuration, sections](std::string& result) {
      DiscardSharing(configuration, nullptr, false);
      asIScriptModule* module = engine->GetModule("trial", AngelScript::asGM_ALWAYS_CREATE);
      return RunCompile(
          engine, [&] { return Build(module, *sections); }, result);
    };
    return plan;
  }
  const std::string section(reader.Text());
  const auto lineOffset = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
  const std::string code(reader.Text());
  if (reader.Failed() || !engine) return AnswerAtOnce(reader);
  asIScriptModule* module = nullptr;
  if (moduleKey == 0) {
    module = engine->GetModule("empty", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
  } else {
    SModule* kept = FindModule(moduleKey);
    if (!kept || kept->configuration != configuration || kept->functions.size() != functionBytes) {
      plan.answer = Answer(kHelperUnknownModule);
      return plan;
    }
    // The process built this text itself after its trial passed, and
    // compiled the functions into it after theirs did: the helper does the
    // same once, for every snippet compiled against the module.
    if (!kept->built) {
      DiscardSharing(configuration, kept, true);
      kept->built =
          engine->GetModule(("m" + std::to_string(moduleKey)).c_str(), AngelScript::asGM_ALWAYS_CREATE);
      Build(kept->built, kept->text);
    }
    if (kept->builtFunctions < kept->functions.size()) {
      AddFunctions(kept->built, std::string_view(kept->functions).substr(kept->builtFunctions));
      kept->builtFunctions = kept->functions.size();
    }
    module = kept->built;
  }
  plan.answerNow = false;
  plan.work = [engine, module, section, lineOffset, code](std::string& result) {
    return RunCompile(
        engine,
        [&] {
          asIScriptFunction* function = nullptr;
          const int r = module->CompileFunction(section.c_str(), code.c_str(), lineOffset, 0, &function);
          if (function) function->Release();
          return r;
        },
        result);
  };
  return plan;
}

}  // namespace Helper
