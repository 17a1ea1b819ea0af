// The helper's script compiles: engines configured from the interface a
// process registered (AngelScript's ConfigEngineFromStream registers each
// function, type and property with a placeholder, so the engine compiles what
// the process's engine compiles and refuses what it refuses, and can run
// nothing), the texts of the process's modules, and the trials in children.

#include <Platform/Helper/HelperJobs.h>

#include <angelscript.h>
#include <angelscript/scripthelper.h>
#include <sys/resource.h>

#include <cstdint>
#include <list>
#include <map>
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
  asIScriptModule* built = nullptr;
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
  state.modules.emplace_front(key, SModule{configuration, std::string(text), nullptr});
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
  asIScriptModule* module = nullptr;
  if (moduleKey == 0) {
    module = engine->GetModule("empty", AngelScript::asGM_CREATE_IF_NOT_EXISTS);
  } else {
    SModule* kept = FindModule(moduleKey);
    if (!kept || kept->configuration != configuration) {
      plan.answer = Answer(kHelperUnknownModule);
      return plan;
    }
    if (!kept->built) {
      // The process built this text itself after its trial passed: it is
      // built here once, for every snippet compiled against it.
      kept->built =
          engine->GetModule(("m" + std::to_string(moduleKey)).c_str(), AngelScript::asGM_ALWAYS_CREATE);
      Build(kept->built, kept->text);
    }
    module = kept->built;
  }
  plan.answerNow = false;
  plan.work = [module, section, lineOffset, code](std::string&) {
    asIScriptFunction* function = nullptr;
    const int r = module->CompileFunction(section.c_str(), code.c_str(), lineOffset, 0, &function);
    return r >= 0 ? kJobSucceeded : kJobRefused;
  };
  return plan;
}

}  // namespace Helper
