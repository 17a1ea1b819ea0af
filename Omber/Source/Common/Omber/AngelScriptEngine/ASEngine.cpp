#include <Omber/AngelScriptEngine/ASEngine.h>

#include <Omber/AngelScriptEngine/ScriptAny.h>
#include <Omber/AngelScriptEngine/ScriptArray.h>
#include <Omber/AngelScriptEngine/ScriptBuilder.h>
#include <Omber/AngelScriptEngine/ScriptCatchStack.h>
#include <Omber/AngelScriptEngine/ScriptCompileTrial.h>
#include <Omber/AngelScriptEngine/ScriptDictionary.h>
#include <Omber/AngelScriptEngine/ScriptMath.h>
#include <Omber/AngelScriptEngine/ScriptString.h>
#include <Omber/AngelScriptEngine/ScriptStringFormat.h>
#include <Omber/AngelScriptEngine/ScriptTextBounds.h>
#include <Omber/AngelScriptEngine/ScriptUTF8.h>
#include <Omber/AngelScriptEngine/ScriptUnlink.h>
#include <Omber/AngelScriptEngine/ScriptXML.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FileUtils.h>

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The packaged scriptfilesystem.h includes its neighbours by paths that do not
// exist in the installed layout; its registration function is all we need.
namespace AngelScript {
void RegisterScriptFileSystem(asIScriptEngine* engine);
}

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// A time budget as the messages say it: whole milliseconds ("50 ms"), or
// milliseconds with their fraction for a budget below a whole one ("0.5 ms").
std::string BudgetText(std::chrono::nanoseconds budget) {
  const long long micro = static_cast<long long>(budget.count() / 1000);
  if (micro % 1000 == 0) return std::to_string(micro / 1000) + " ms";
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(micro) / 1000.0);
  std::string value = text;
  while (value.back() == '0') value.pop_back();
  return value + " ms";
}

using TBytecode = Core::IRefCountItem<IASScript&>;
using TBytecodeItem = Core::RefCountItem<IASScript&, Core::OwnedPtr<IASScript>>;

const char* const kLocalScript = "_LocalScript_";

// Prepares the script library for use from several threads once per process
// and undoes it at exit; every engine is created through it.
class CScriptEngineFactory {
 public:
  static CScriptEngineFactory& Instance() {
    static CScriptEngineFactory factory;
    return factory;
  }
  asIScriptEngine* BuildScriptEngine() { return asCreateScriptEngine(ANGELSCRIPT_VERSION); }

 private:
  CScriptEngineFactory() {
    CScriptHeap::Install();
    asPrepareMultithread();
  }
  ~CScriptEngineFactory() { asUnprepareMultithread(); }
};

std::atomic<CASEngine::TAddOnRegistration> g_addOnRegistrations[CASEngine::kAddOnCount];

// How the SDK's refusal of a module that declares nothing reaches the log.
constexpr const char* kNothingBuiltError = "Error: Nothing was built in the module";

std::string Location(const char* section, int row, int column) {
  if (!section || !*section) return std::string();
  return std::string(" in ") + section + "(" + std::to_string(row) + ":" + std::to_string(column) + ")";
}

// The body that `eval` and `compileEval` compile: the text itself when it
// returns a value of its own, else the text as the expression of an any.
std::string EvaluationBody(const std::string& text) {
  if (text.find("return") != std::string::npos) return text;
  std::string expression = text;
  if (!expression.empty() && expression.back() == ';') expression.pop_back();
  return "return any(" + expression + ");";
}

}  // namespace

// Makes a log current for the duration of one operation, when one is given,
// and charges what the script library allocates meanwhile on this thread to
// the wrapper's account.
class CASEngine::CLogScope {
 public:
  CLogScope(CASEngine& owner, Core::IMessageLog* log)
      : owner_(owner), previous_(owner.currentLog_), heap_(owner.charge_) {
    if (log) owner_.currentLog_ = log;
  }
  ~CLogScope() { owner_.currentLog_ = previous_; }
  CLogScope(const CLogScope&) = delete;
  CLogScope& operator=(const CLogScope&) = delete;

 private:
  CASEngine& owner_;
  Core::IMessageLog* previous_;
  CScriptHeap::CScope heap_;
};

namespace {

// Ends a run nested in a running one (a script's exec or eval). An abort
// stops the whole run (the watchdog's for its time budget, or a memory
// refusal that could raise no exception), but the library forgets the
// request once the nested run has ended, and the outer run would go on to
// the next nested one: the request is made again for the outer run.
void EndNestedRun(asIScriptContext& context, int result) {
  context.PopState();
  if (result == asEXECUTION_ABORTED) context.Abort();
}

}  // namespace

class CASEngine::CASScript final : public virtual IASScript {
 public:
  CASScript(asIScriptFunction* function, CASEngine& owner) : function_(function), owner_(owner) {}
  ~CASScript() override {
    if (function_) function_->Release();
  }
  CASScript(const CASScript&) = delete;
  CASScript& operator=(const CASScript&) = delete;

  bool Execute(Core::IMessageLog* log) const override { return Run(nullptr, asTYPEID_VOID, false, log); }
  bool ExecuteWithResult(void* result, int typeId, Core::IMessageLog* log) const override {
    return Run(result, typeId, true, log);
  }

 private:
  bool Run(void* result, int typeId, bool withResult, Core::IMessageLog* log) const {
    CLogScope scope(owner_, log);
    asIScriptContext* context = owner_.context_;
    if (!function_ || !context) return false;
    bool nested = context->GetState() == asEXECUTION_ACTIVE;
    if (nested && context->PushState() < 0) return false;
    bool ok = false;
    const int r = context->Prepare(function_) >= 0 ? owner_.RunPrepared() : asEXECUTION_UNINITIALIZED;
    if (r == asEXECUTION_FINISHED) {
      if (!withResult) {
        ok = true;
      } else if (function_->GetReturnTypeId() == typeId) {
        ok = !result || typeId == asTYPEID_VOID || owner_.StoreResult(result, typeId);
      }
    }
    if (nested) EndNestedRun(*context, r);
    return ok;
  }

  asIScriptFunction* function_;
  CASEngine& owner_;
};

CASEngine::CASEngine()
    : charge_(new CScriptHeap::CCharge(std::make_shared<Core::CMemoryAccount>(kDefaultMemoryLimit))) {}

CASEngine::~CASEngine() {
  Cleanup();
  charge_->Release();
}

void CASEngine::SetMemoryLimit(long long limit, std::shared_ptr<Core::CMemoryAccount> whole) {
  CScriptHeap::CCharge* previous = charge_;
  charge_ = new CScriptHeap::CCharge(std::make_shared<Core::CMemoryAccount>(limit, std::move(whole)));
  if (objectHandles_) charge_->SetObjectHandles(objectHandles_);
  previous->Release();
}

std::string CASEngine::MemoryLimitText() const {
  if (charge_->LastRefusalWasCounted())
    return "the script limit of " + std::to_string(CScriptHeap::kLiveObjectLimit) + " live objects (and of " +
           std::to_string(CScriptHeap::kHandleLimit) + " handles)";
  const Core::CMemoryAccount& account = charge_->GetAccount();
  std::string text = "the script memory limit";
  if (account.GetLimit() > 0)
    text += " of " + System::FileUtils::DescribeSize(static_cast<unsigned long long>(account.GetLimit()));
  for (const Core::CMemoryAccount* whole = account.GetWhole().get(); whole; whole = whole->GetWhole().get())
    if (whole->GetLimit() > 0) {
      text += " (within a shared limit of " +
              System::FileUtils::DescribeSize(static_cast<unsigned long long>(whole->GetLimit())) + ")";
      break;
    }
  return text;
}

void CASEngine::SetBurstBudget(std::chrono::nanoseconds budget) {
  burstBudget_ = budget.count() > 0 ? budget : std::chrono::nanoseconds(0);
  burstSpent_ = 0;
  lastRunEnd_ = 0;
  burstRefusalLogged_ = false;
}

void CASEngine::SetCoreShare(std::shared_ptr<Core::CCoreShare> share) {
  coreShare_ = std::move(share);
  Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent();
  shareExempt_ = coreShare_ && work != nullptr ? work->weak_from_this() : std::weak_ptr<Core::CWorkBudget>();
  shareRefusalLogged_ = false;
}

void CASEngine::SayShareUsed(char const* text) {
  std::snprintf(runRefusal_, sizeof(runRefusal_), "%s", text);
  if (coreShare_->Refuse(text) || shareRefusalLogged_) return;
  shareRefusalLogged_ = true;
  Log(Core::IMessageLog::kError, text);
}

void CASEngine::SetDefaultLog(Core::IMessageLog* log) {
  currentLog_ = log;
}

void CASEngine::SetTimeBudget(std::chrono::nanoseconds budget, TClock clock) {
  timeBudget_ = budget.count() > 0 ? budget : std::chrono::nanoseconds(0);
  clock_ = clock;
  watch_.Arm(context_, timeBudget_, clock_);
  armedBudget_ = timeBudget_;
  destructorRuns_.SetTimeBudget(timeBudget_, clock_);
}

void CASEngine::SetAddOnRegistration(EAddOn addOn, TAddOnRegistration registration) {
  if (addOn >= 0 && addOn < kAddOnCount) g_addOnRegistrations[addOn].store(registration);
}

bool CASEngine::Initialize(Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  return DoInitialize();
}

bool CASEngine::DoInitialize() {
  Cleanup();
  engine_ = CScriptEngineFactory::Instance().BuildScriptEngine();
  if (!engine_) return false;
  destructorRuns_.Attach(engine_);
  destructorRuns_.SetTimeBudget(timeBudget_, clock_);
  if (engine_->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL) < 0) return false;
  // A refused buffer of an array made with a default value is thrown as a C++ exception.
  if (engine_->SetTranslateAppExceptionCallback(asFUNCTION(CScriptHeap::TranslateException), nullptr,
                                                asCALL_CDECL) < 0)
    return false;

  engine_->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
  engine_->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
  engine_->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true);
  engine_->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, true);
  engine_->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, true);
  // Global variables are initialised by CompileModule in the watched context.
  engine_->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
  if (engine_->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2) < 0) return false;
  // A caught exception must not leave the catching frame's stack lower.
  if (!CScriptCatchStack::Install(engine_)) return false;

  if (deferredName_.empty()) {
    if (!RegisterParts(kWholeInterface)) return false;
  } else {
    // What every engine of the name holds before its interface: its
    // trials' interface text is written once for them all.
    NameConfiguration((deferredName_ + " (interface deferred)").c_str());
  }

  context_ = engine_->CreateContext();
  if (!context_) return false;
  context_->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, asCALL_CDECL);
  watch_.Arm(context_, timeBudget_, clock_);
  armedBudget_ = timeBudget_;
  collectedObjectsSeen_ = 0;

  builder_ = new CScriptBuilder;
  builder_->SetIncludeCallback(&CASEngine::IncludeCallback, this);
  return true;
}

namespace {

// LoadAddOn's names, by add-on.
constexpr const char* kAddOnNames[] = {"OpenGL", "Om::Graphics", "Om::GUI"};
std::uint64_t RegistrationMark(asIScriptEngine* engine);

}  // namespace

// The parts of the interface, in the order the whole is registered: each
// part's registration and the parts it needs first (a part that adds
// methods to another's type is one with it: the string's utilities need the
// array, and a text that uses a string may call them).
bool CASEngine::RegisterPart(EInterfacePart part) {
  switch (part) {
    case kCorePart:
      RegisterChargedString(engine_);
      RegisterStdStringFormat(engine_);
      RegisterGuardedArray(engine_);
      RegisterChargedStringUtilities(engine_);
      stringTypeId_ = engine_->GetTypeIdByDecl("string");
      return stringTypeId_ > 0;
    case kMathPart:
      RegisterScriptMath(engine_);
      return true;
    case kDateTimePart:
      RegisterScriptDateTime(engine_);
      return true;
    case kFilePart:
      if (systemAccess_) {
        RegisterScriptFile(engine_);
        RegisterScriptFileSystem(engine_);
      }
      return true;
    case kHandlePart:
      RegisterScriptHandle(engine_);
      return true;
    case kAnyPart:
      RegisterChargedAny(engine_);
      anyHandleTypeId_ = engine_->GetTypeIdByDecl("any@");
      return anyHandleTypeId_ > 0;
    case kDictionaryPart:
      RegisterChargedDictionary(engine_);
      return true;
    case kExceptionPart:
      RegisterExceptionRoutines(engine_);
      return true;
    case kXMLPart:
      RegisterScriptXML(engine_, systemAccess_);
      return true;
    case kUTF8Part:
      RegisterScriptUTF8(engine_);
      return true;
    case kFunctionsPart:
      return RegisterFunctions();
    case kOwnerPart: {
      bool ok = !completion_ || completion_(*engine_);
      for (int addOn = 0; addOn < kAddOnCount; ++addOn)
        if (addOnPending_[addOn]) {
          addOnPending_[addOn] = false;
          ok = LoadAddOn(static_cast<EAddOn>(addOn), kAddOnNames[addOn]) && ok;
        }
      return ok;
    }
    default:
      return false;
  }
}

namespace {

using EPart = CASEngine::EInterfacePart;
constexpr unsigned Bit(EPart part) {
  return 1u << part;
}
constexpr unsigned kCoreBit = Bit(CASEngine::kCorePart);

// What each part needs registered before it.
constexpr unsigned kPartNeeds[CASEngine::kInterfacePartCount] = {
    /* core */ 0,
    /* math */ 0,
    /* datetime */ 0,
    /* file */ kCoreBit | Bit(CASEngine::kDateTimePart),
    /* handle */ 0,
    /* any */ 0,
    /* dictionary */ kCoreBit,
    /* exception */ kCoreBit,
    /* XML */ kCoreBit | Bit(CASEngine::kDictionaryPart),
    /* UTF8 */ kCoreBit,
    /* functions */ kCoreBit | Bit(CASEngine::kAnyPart),
    /* owner: SetDeferredInterface's */ 0,
};
constexpr const char* kPartNames[CASEngine::kInterfacePartCount] = {
    "core",       "math",      "datetime", "file", "handle",    "any",
    "dictionary", "exception", "XML",      "UTF8", "functions", "owner"};

// The global names of each deferred interface (by name, system access and
// add-ons), learned from the first engine that registered it whole: every
// name with the parts that declare it.
using TInterfaceNames = std::unordered_map<std::string, unsigned>;
std::mutex g_interfaceNamesMutex;
std::unordered_map<std::string, std::shared_ptr<const TInterfaceNames>> g_interfaceNames;

void AddName(TInterfaceNames& names, std::string_view name, unsigned part) {
  if (!name.empty()) names[std::string(name)] |= part;
}

void AddNames(TInterfaceNames& names, const char* name, const char* nameSpace, unsigned part) {
  if (nameSpace != nullptr) {
    std::string_view rest(nameSpace);
    while (!rest.empty()) {
      const std::size_t end = rest.find("::");
      AddName(names, rest.substr(0, end), part);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 2);
    }
  }
  if (name == nullptr) return;
  const std::string_view text(name);
  AddName(names, text, part);
  // A property accessor is used by the property's name.
  if (text.size() > 4 && (text.substr(0, 4) == "get_" || text.substr(0, 4) == "set_"))
    AddName(names, text.substr(4), part);
}

void AddTypeNames(TInterfaceNames& names, const asITypeInfo* type, unsigned part) {
  if (type != nullptr) AddNames(names, type->GetName(), type->GetNamespace(), part);
}

// The global names the engine declares (types, functions, variables, enums
// and their values, funcdefs, typedefs, namespaces), each marked `part`
// unless marked already: called after each part, it gives a name the part
// that declared it first.
void CollectNames(asIScriptEngine& engine, TInterfaceNames& names, unsigned part) {
  TInterfaceNames now;
  for (asUINT i = 0; i < engine.GetObjectTypeCount(); ++i)
    AddTypeNames(now, engine.GetObjectTypeByIndex(i), part);
  for (asUINT i = 0; i < engine.GetGlobalFunctionCount(); ++i)
    if (const asIScriptFunction* function = engine.GetGlobalFunctionByIndex(i))
      AddNames(now, function->GetName(), function->GetNamespace(), part);
  for (asUINT i = 0; i < engine.GetGlobalPropertyCount(); ++i) {
    const char* name = nullptr;
    const char* nameSpace = nullptr;
    if (engine.GetGlobalPropertyByIndex(i, &name, &nameSpace) >= 0) AddNames(now, name, nameSpace, part);
  }
  for (asUINT i = 0; i < engine.GetEnumCount(); ++i) {
    const asITypeInfo* type = engine.GetEnumByIndex(i);
    AddTypeNames(now, type, part);
    if (type != nullptr)
      for (asUINT v = 0; v < type->GetEnumValueCount(); ++v)
        AddNames(now, type->GetEnumValueByIndex(v, nullptr), nullptr, part);
  }
  for (asUINT i = 0; i < engine.GetFuncdefCount(); ++i) AddTypeNames(now, engine.GetFuncdefByIndex(i), part);
  for (asUINT i = 0; i < engine.GetTypedefCount(); ++i) AddTypeNames(now, engine.GetTypedefByIndex(i), part);
  for (const auto& [name, mark] : now) names.try_emplace(name, mark);
}

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNamePart(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

// The parts a text may reach: the core for a string or character literal
// or "[", all of them for a directive, and the parts of each word that is
// one of the names. Comments are read as text: a name there costs a
// registration, never a missing one.
unsigned PartsOfText(std::string_view text, const TInterfaceNames& names) {
  unsigned parts = 0;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '#') return CASEngine::kWholeInterface;
    if (c == '"' || c == '\'' || c == '[') parts |= kCoreBit;
    if (IsNameStart(c) || (c >= '0' && c <= '9')) {
      std::size_t end = i + 1;
      while (end < text.size() && IsNamePart(text[end])) ++end;
      if (IsNameStart(c)) {
        word.assign(text.substr(i, end - i));
        if (const auto found = names.find(word); found != names.end()) parts |= found->second;
      }
      i = end;
      continue;
    }
    ++i;
  }
  return parts;
}

}  // namespace

void CASEngine::SetDeferredInterface(std::string name, TInterfaceCompletion completion, unsigned ownerNeeds) {
  deferredName_ = std::move(name);
  completion_ = std::move(completion);
  ownerNeeds_ = ownerNeeds & kWholeInterface & ~(1u << kOwnerPart);
}

std::string CASEngine::InterfaceNamesKey() const {
  std::string key = deferredName_ + (systemAccess_ ? "\n1" : "\n0");
  // The add-ons asked for before the owner's part, which it registers: the key stays after it.
  for (int addOn = 0; addOn < kAddOnCount; ++addOn)
    key += (addOnsWithOwner_ & (1u << addOn)) != 0 ? '1' : '0';
  return key;
}

bool CASEngine::RegisterParts(unsigned wanted) {
  if (!engine_) return false;
  // The first engine of a deferred name that registers any of it registers all of it and learns
  // its names, part by part: until then no need can be told apart.
  const std::string key = deferredName_.empty() ? std::string() : InterfaceNamesKey();
  std::unique_ptr<TInterfaceNames> learned;
  if (!key.empty() && registeredParts_ == 0 && (wanted & kWholeInterface) != 0) {
    std::lock_guard<std::mutex> lock(g_interfaceNamesMutex);
    if (g_interfaceNames.find(key) == g_interfaceNames.end()) {
      learned = std::make_unique<TInterfaceNames>();
      wanted = kWholeInterface;
    }
  }
  // With what each part needs first.
  for (int part = kInterfacePartCount - 1; part >= 0; --part)
    if ((wanted & (1u << part)) != 0) wanted |= part == kOwnerPart ? ownerNeeds_ : kPartNeeds[part];
  wanted &= kWholeInterface & ~registeredParts_;
  if (wanted == 0) return partsOk_;
  CLogScope scope(*this, nullptr);
  if (learned) CollectNames(*engine_, *learned, 0);
  for (int part = 0; part < kInterfacePartCount; ++part) {
    if ((wanted & (1u << part)) == 0) continue;
    // A named configuration stays named, with the part's name: the same
    // parts in the same order are the same registrations in every engine.
    const bool known = !knownConfiguration_.empty() && RegistrationMark(engine_) == knownConfigurationMark_;
    std::string partName = kPartNames[part];
    if (part == kOwnerPart)
      for (int addOn = 0; addOn < kAddOnCount; ++addOn)
        if (addOnPending_[addOn]) partName += std::string("+") + kAddOnNames[addOn];
    registeredParts_ |= 1u << part;
    const bool ok = RegisterPart(static_cast<EInterfacePart>(part));
    if (!ok) {
      partsOk_ = false;
      learned.reset();
      Log(Core::IMessageLog::kError,
          (std::string("Error: The script engine's interface could not be registered (its ") +
           kPartNames[part] + " part)")
              .c_str());
    }
    if (known && ok) {
      knownConfiguration_ += "+" + partName;
      knownConfigurationMark_ = RegistrationMark(engine_);
    }
    if (learned) CollectNames(*engine_, *learned, 1u << part);
  }
  if (learned) {
    // Names that were there before any part (the library's own) are no part's.
    std::erase_if(*learned, [](const auto& entry) { return entry.second == 0; });
    std::lock_guard<std::mutex> lock(g_interfaceNamesMutex);
    g_interfaceNames.try_emplace(key, std::shared_ptr<const TInterfaceNames>(std::move(learned)));
  }
  return partsOk_;
}

bool CASEngine::EnsureInterface() {
  return RegisterParts(kWholeInterface);
}

bool CASEngine::EnsureInterfaceFor(const char* text) {
  if (!engine_) return false;
  if (registeredParts_ == kWholeInterface) return partsOk_;
  std::shared_ptr<const TInterfaceNames> names;
  {
    std::lock_guard<std::mutex> lock(g_interfaceNamesMutex);
    if (const auto found = g_interfaceNames.find(InterfaceNamesKey()); found != g_interfaceNames.end())
      names = found->second;
  }
  if (!names || !text) return EnsureInterface();
  return RegisterParts(PartsOfText(text, *names));
}

void CASEngine::Cleanup() {
  CScriptHeap::CScope heap(charge_);
  watch_.Disarm();
  // Everything the end runs (the destructors of what the context, the
  // modules' globals and the collector let go) shares one budget.
  const std::chrono::nanoseconds endBudget = EndBudget();
  if (engine_) destructorRuns_.BeginEnd(endBudget);
  if (context_) {
    context_->Release();
    context_ = nullptr;
  }
  if (engine_) {
    // The modules' globals go first, so that what only they held is dead
    // when it is unlinked.
    while (engine_->GetModuleCount() > 0) engine_->GetModuleByIndex(0)->Discard();
    UnlinkDeadObjects(engine_, &destructorRuns_);
    // The collection the library makes as it shuts down would run the
    // destructors left in contexts of its own, where nothing watches them.
    engine_->GarbageCollect(asGC_FULL_CYCLE);
    destructorRuns_.EndEnd();
    SayDestructorStops(endBudget, true);
    destructorRuns_.Detach();
    engine_->ShutDownAndRelease();
    engine_ = nullptr;
  }
  delete builder_;
  builder_ = nullptr;
  includeFolders_.clear();
  ForgetTrials();
  trialConfiguration_.reset();
  trialConfigurationMark_ = 0;
  knownConfiguration_.clear();
  knownConfigurationMark_ = 0;
  module_ = nullptr;
  for (bool& loaded : addOnLoaded_) loaded = false;
  for (bool& pending : addOnPending_) pending = false;
  registeredParts_ = 0;
  addOnsWithOwner_ = 0;
  partsOk_ = true;
  anyHandleTypeId_ = 0;
  stringTypeId_ = 0;
  keptSnippets_.clear();
  keptSnippetBytes_ = 0;
  keptSnippetsOf_ = nullptr;
  keptSnippetNames_ = 0;
  keptFunctions_.clear();
  asThreadCleanup();
}

bool CASEngine::RegisterGlobalProperty(const char* declaration, void* address, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  EnsureInterface();
  return engine_ && engine_->RegisterGlobalProperty(declaration, address) >= 0;
}

bool CASEngine::NewModule(const char* name, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  module_ = nullptr;
  ForgetTrials();
  keptFunctions_.clear();
  if (!engine_ || !builder_) return false;
  if (builder_->StartNewModule(engine_, name ? name : "") < 0) return false;
  module_ = builder_->GetModule();
  return module_ != nullptr;
}

bool CASEngine::CheckModule() {
  if (!module_ && engine_ && builder_ && builder_->StartNewModule(engine_, "") >= 0)
    module_ = builder_->GetModule();
  return module_ != nullptr;
}

bool CASEngine::AddCodeSectionFromFile(const char* path, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  // The file and what it includes are read at the build.
  EnsureInterface();
  if (!CheckModule()) return false;
  AddIncludeFolder(path);
  ForgetTrials();
  return builder_->AddSectionFromFile(path) >= 0;
}

bool CASEngine::AddCodeSectionFromString(const char* sectionName, const char* code, Core::IMessageLog* log,
                                         int lineOffset) {
  CLogScope scope(*this, log);
  EnsureInterfaceFor(code);
  if (!CheckModule()) return false;
  AddIncludeFolder(sectionName);
  ForgetTrials();
  return builder_->AddSectionFromMemory(sectionName, code, 0, lineOffset) >= 0;
}

namespace {

// The real path, empty when it does not exist.
std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The folder part of a section name or path, with its final slash; empty
// when it has none.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

void CASEngine::AddIncludeFolder(const char* sectionName) {
  const std::string folder = FolderOf(sectionName ? sectionName : "");
  if (folder.empty()) return;
  const std::string real = RealPath(folder);
  if (!real.empty() &&
      std::find(includeFolders_.begin(), includeFolders_.end(), real) == includeFolders_.end())
    includeFolders_.push_back(real);
}

// Resolves the include as the builder does by default (a relative path from
// the including section's folder) and reads it, without system access only
// from below the sections' folders.
int CASEngine::IncludeCallback(const char* include, const char* from, AngelScript::CScriptBuilder* builder,
                               void* param) {
  CASEngine* self = static_cast<CASEngine*>(param);
  std::string path = include ? include : "";
  if (path.find_first_of("/\\") != 0 && path.find(':') == std::string::npos)
    path = FolderOf(from ? from : "") + path;
  std::string real = path;
  if (!self->systemAccess_) {
    real = RealPath(path);
    const bool below =
        !real.empty() && std::any_of(self->includeFolders_.begin(), self->includeFolders_.end(),
                                     [&](const std::string& folder) {
                                       return real.compare(0, folder.size() + 1, folder + "/") == 0;
                                     });
    if (!below) {
      self->Log(Core::IMessageLog::kError,
                ("Error: #include \"" + std::string(include ? include : "") +
                 "\" is not read: a script without system access includes only files below its own folder" +
                 Location(from, 0, 0))
                    .c_str());
      return -1;
    }
  }
  // The file is opened once, through the sections' folders unless the script has system access (no
  // link out, no FIFO or device, no hard link to a file elsewhere, never blocking), and read from
  // that descriptor, at most one byte past the text bound.
  System::CFileConfinement confinement;
  if (self->systemAccess_)
    confinement = System::CFileConfinement::Anywhere();
  else
    for (const std::string& folder : self->includeFolders_) confinement.AddFolder(folder);
  std::string why;
  const System::CFileDescriptor file = confinement.OpenToRead(real.c_str(), why);
  std::string text;
  if (file.IsOpen()) {
    char buffer[16384];
    while (text.size() <= CScriptTextBounds::kMaxTextBytes) {
      const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) why = std::strerror(errno);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (!why.empty()) {
    self->Log(Core::IMessageLog::kError, ("Error: #include \"" + std::string(include ? include : "") +
                                          "\" is not read: " + why + Location(from, 0, 0))
                                             .c_str());
    return -1;
  }
  // Through the framework's builder, which bounds the text.
  return static_cast<CScriptBuilder*>(builder)->AddSectionFromMemory(path.c_str(), text.c_str(),
                                                                     static_cast<unsigned int>(text.size()));
}

bool CASEngine::CompileModule(Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  if (!CheckModule()) return false;
  // The SDK refuses to build a module that declares nothing (code made only
  // of comments, or none): the build fails with one error, its last message,
  // "Nothing was built in the module", which names no place in the code. Such
  // a script is valid here and simply has no functions, so the build's
  // messages are held until the result tells whether that error stands.
  std::vector<std::pair<int, std::string>> held;
  heldMessages_ = &held;
  charge_->TakeRefusal();
  // A module changes with its build: what snippets compiled against it before may differ now.
  ForgetTrials();
  CScriptCatchStack::PrepareBuild(engine_, builder_->GetModuleText());
  int r = -1;
  const std::string sections = builder_->GetSectionNames();
  if (StartWorkCompile(sections) && TrialAccepts("M" + builder_->GetModuleText(), sections)) {
    r = builder_->BuildModule();
  } else {
    // The module ends as a failed build leaves it: empty, its sections
    // gone, so that nothing of an earlier build runs and a later build does
    // not compile these sections again.
    const std::string name = module_->GetName() ? module_->GetName() : "";
    module_ = builder_->StartNewModule(engine_, name.c_str()) >= 0 ? builder_->GetModule() : nullptr;
  }
  // The build replaced what snippets had added to the module.
  ForgetKeptFunctions();
  heldMessages_ = nullptr;
  if (!EndWorkCompile(sections)) {
    for (const auto& [type, text] : held) Log(type, text.c_str());
    return false;
  }
  if (charge_->TakeRefusal()) {
    for (const auto& [type, text] : held) Log(type, text.c_str());
    Log(Core::IMessageLog::kError,
        ("Error: The module was not built: " + MemoryLimitText() + " is reached").c_str());
    return false;
  }
  bool empty = false;
  if (r < 0 && !held.empty() && held.back().second == kNothingBuiltError) {
    empty = true;
    for (std::size_t i = 0; i + 1 < held.size(); ++i)
      empty = empty && held[i].first != Core::IMessageLog::kError;
    if (empty) held.pop_back();
  }
  for (const auto& [type, text] : held) Log(type, text.c_str());
  if (r < 0) return empty;
  return InitialiseGlobals();
}

bool CASEngine::InitialiseGlobals() {
  // The module's script objects, from its globals on, count their handle members.
  objectHandles_ = CScriptHeap::ObjectHandlesOf(module_);
  charge_->SetObjectHandles(objectHandles_);
  if (!module_ || !context_ || module_->GetGlobalVarCount() == 0) return true;
  lastException_.clear();
  runException_.clear();
  charge_->TakeRefusal();
  const bool outermost = runDepth_ == 0;
  if (outermost) runRefusal_[0] = '\0';
  if (outermost && !StartBurstRun()) {
    // A refused run leaves the globals unset: the module is given up as a failed initialiser
    // leaves it, and the compile's own log says why (the share of a core says it once for the
    // whole skin on its log, and a model whose load this refusal stops would say nothing).
    std::string reason = runRefusal_[0] != '\0' ? runRefusal_ : "the run was refused";
    static constexpr char kPrefix[] = "Error: Script not run: ";
    if (reason.rfind(kPrefix, 0) == 0) reason.erase(0, sizeof(kPrefix) - 1);
    module_->Discard();
    module_ = nullptr;
    Log(Core::IMessageLog::kError,
        ("Error: Script not run: the global variables" +
         (builder_->GetSectionNames().empty() ? std::string() : " of " + builder_->GetSectionNames()) +
         " were not initialised: " + reason)
            .c_str());
    return false;
  }
  if (outermost) watch_.BeginRun();
  ++runDepth_;
  const int r = module_->ResetGlobalVars(context_);
  --runDepth_;
  const bool aborted = outermost && watch_.EndRun();
  if (outermost) EndBurstRun();
  const bool refused = charge_->TakeRefusal();
  if (r >= 0 && !aborted && !refused) return true;
  std::string reason;
  if (refused) {
    reason = "they reached " + MemoryLimitText();
  } else if (aborted && workCut_ != nullptr) {
    workCut_->Stop();
    workCut_->TakeReport();
    reason = workCut_->DescribeDeadline();
  } else if (aborted) {
    reason = "they ran longer than their time budget of " + BudgetText(armedBudget_);
  } else if (!lastException_.empty()) {
    reason = lastException_;
  } else {
    reason = "an initialiser did not finish";
  }
  std::string section;
  if (asIScriptFunction* function = context_->GetFunction())
    if (const char* name = function->GetScriptSectionName()) section = std::string(" in ") + name;
  context_->Unprepare();
  // Nothing of a module whose globals are not all set may run.
  module_->Discard();
  module_ = nullptr;
  // An abort by the watchdog reads like that of any other run.
  Log(Core::IMessageLog::kError, (std::string(aborted ? "Error: Script aborted: failed" : "Error: Failed") +
                                  " to initialise the global variables" + section + ": " + reason)
                                     .c_str());
  return false;
}

bool CASEngine::StartWorkCompile(const std::string& place) {
  Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent();
  if (work == nullptr || work->CheckDeadlineNow()) return true;
  if (work->TakeReport())
    Log(Core::IMessageLog::kError,
        ("Error: Script not compiled: " + work->DescribeDeadline() + (place.empty() ? "" : " in " + place))
            .c_str());
  return false;
}

bool CASEngine::EndWorkCompile(const std::string& place) {
  return StartWorkCompile(place);
}

void CASEngine::ForgetVerdicts() {
  trialVerdicts_.clear();
  trialVerdictBytes_ = 0;
}

void CASEngine::ForgetTrials() {
  ForgetVerdicts();
  trialModuleKey_ = 0;
}

void CASEngine::ForgetKeptFunctions() {
  if (keptFunctions_.empty()) return;
  keptFunctions_.clear();
  ForgetTrials();
}

namespace {

// A mark that changes whenever something is registered with the engine or
// an engine property changes: registrations only add, so their counts tell.
std::uint64_t RegistrationMark(asIScriptEngine* engine) {
  std::uint64_t mark = 1469598103934665603ull;
  const auto add = [&mark](std::uint64_t value) { mark = (mark ^ value) * 1099511628211ull; };
  add(engine->GetGlobalFunctionCount());
  add(engine->GetGlobalPropertyCount());
  add(engine->GetEnumCount());
  add(engine->GetFuncdefCount());
  add(engine->GetTypedefCount());
  add(engine->GetObjectTypeCount());
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
    const asITypeInfo* type = engine->GetObjectTypeByIndex(i);
    add(type->GetMethodCount());
    add(type->GetBehaviourCount());
    add(type->GetFactoryCount());
    add(type->GetPropertyCount());
  }
  for (asUINT i = 0; i < engine->GetEnumCount(); ++i) add(engine->GetEnumByIndex(i)->GetEnumValueCount());
  for (int property = 0; property < asEP_LAST_PROPERTY; ++property)
    add(engine->GetEngineProperty(static_cast<asEEngineProp>(property)));
  return mark;
}

// A verdict kept from an earlier trial that holds for a trial under `allowance`.
bool VerdictHolds(int verdict, std::chrono::nanoseconds kept, std::chrono::nanoseconds used,
                  std::chrono::nanoseconds allowance) {
  switch (verdict) {
    case CScriptCompileTrial::kAccepted:
      // It took `used` there: an allowance well above that would pass it again.
      return allowance >= 2 * used + std::chrono::milliseconds(1) * Core::CWorkBudget::kBuildSlowdown;
    case CScriptCompileTrial::kRefusedText:
      return true;
    case CScriptCompileTrial::kRefusedProcessor:
      return allowance <= kept;
    default:
      return false;
  }
}

}  // namespace

namespace {

// The interface texts of named configurations, by name, system access and
// registrations' mark, for the process: a few names, each written once.
struct SKnownConfiguration {
  std::shared_ptr<const std::string> text;
  std::uint64_t key = 0;
};
std::mutex g_knownConfigurationsMutex;
std::unordered_map<std::string, SKnownConfiguration> g_knownConfigurations;
constexpr std::size_t kMaxKnownConfigurations = 32;

}  // namespace

void CASEngine::NameConfiguration(const char* name) {
  if (!engine_ || !name || !*name) return;
  knownConfiguration_ = name;
  knownConfigurationMark_ = RegistrationMark(engine_);
}

const std::string& CASEngine::TrialConfiguration(std::uint64_t& key) {
  const std::uint64_t mark = RegistrationMark(engine_);
  if (mark != trialConfigurationMark_ || !trialConfiguration_) {
    // An engine that holds exactly a named configuration shares its text.
    std::string known;
    if (!knownConfiguration_.empty() && mark == knownConfigurationMark_)
      known = knownConfiguration_ + (systemAccess_ ? "\n1\n" : "\n0\n") + std::to_string(mark);
    bool found = false;
    if (!known.empty()) {
      std::lock_guard<std::mutex> lock(g_knownConfigurationsMutex);
      if (const auto at = g_knownConfigurations.find(known); at != g_knownConfigurations.end()) {
        trialConfiguration_ = at->second.text;
        trialConfigurationKey_ = at->second.key;
        found = true;
      }
    }
    if (!found) {
      std::ostringstream stream;
      WriteConfigToStream(engine_, stream);
      trialConfiguration_ = std::make_shared<const std::string>(stream.str());
      trialConfigurationKey_ = CScriptCompileTrial::KeyOf(*trialConfiguration_);
      if (!known.empty()) {
        std::lock_guard<std::mutex> lock(g_knownConfigurationsMutex);
        if (g_knownConfigurations.size() >= kMaxKnownConfigurations) g_knownConfigurations.clear();
        g_knownConfigurations.insert_or_assign(
            known, SKnownConfiguration{trialConfiguration_, trialConfigurationKey_});
      }
    }
    trialConfigurationMark_ = mark;
  }
  key = trialConfigurationKey_;
  return *trialConfiguration_;
}

bool CASEngine::TrialAccepts(std::string key, const std::string& place, const std::string* function,
                             const char* section, int lineOffset) {
  Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent();
  std::chrono::nanoseconds processor = std::chrono::nanoseconds(CScriptCompileTrial::kDefaultProcessorTime) *
                                       Core::CWorkBudget::kBuildSlowdown;
  const std::string where = place.empty() ? std::string() : " in " + place;
  // Half of what the work and the run have left: a text the trial accepts is
  // compiled once more, in the process, in the other half. A compile inside
  // a run is one native call that the run's watchdog cannot stop.
  std::string limit;
  // What the work and the run have left also ends the wait for the answer.
  std::chrono::nanoseconds waitLeft = LinuxSpecifics::kHelperNoLimit;
  bool waitIsWall = false;
  if (work != nullptr) waitLeft = std::min(waitLeft, work->GetLimit() - work->GetSpent());
  if (work != nullptr && (work->GetLimit() - work->GetSpent()) / 2 < processor) {
    processor = (work->GetLimit() - work->GetSpent()) / 2;
    limit = "half of what " + work->GetWhat() + " has left";
  }
  if (runDepth_ > 0 && watch_.IsArmed()) {
    const std::chrono::nanoseconds left(static_cast<long long>(watch_.GetLeft()));
    if (left < std::chrono::milliseconds(1)) {
      Log(Core::IMessageLog::kError,
          ("Error: Script not compiled: the running script has spent its time budget of " +
           std::to_string(static_cast<long long>(armedBudget_.count() / 1000000)) + " ms" + where)
              .c_str());
      // The run ends now, with its budget's message, rather than going on
      // until the watchdog wakes, refusing each compile it asks for meanwhile
      // (thousands of refusals that crowd the reason out of a bounded log).
      watch_.AbortRun();
      return false;
    }
    // The wait too takes at most half: a helper that cannot answer in time
    // (stalled, restarting, out of descriptors) costs the run its text, not
    // the run itself.
    if (left / 2 < waitLeft) {
      waitLeft = left / 2;
      waitIsWall = true;
    }
    if (left / 2 < processor) {
      processor = left / 2;
      limit = "half of what the running script has left of its time budget of " +
              std::to_string(static_cast<long long>(armedBudget_.count() / 1000000)) + " ms";
    }
  }
  if (processor < std::chrono::milliseconds(1)) processor = std::chrono::milliseconds(1);
  if (const auto known = trialVerdicts_.find(key); known != trialVerdicts_.end()) {
    const STrialVerdict& kept = known->second;
    if (VerdictHolds(kept.verdict, kept.allowance, kept.used, processor)) {
      for (const CScriptCompileTrial::SMessage& message : kept.messages)
        LogCompileMessage(message.type, message.section.c_str(), message.row, message.column,
                          message.text.c_str());
      if (!kept.error.empty()) Log(Core::IMessageLog::kError, kept.error.c_str());
      return kept.verdict == CScriptCompileTrial::kAccepted;
    }
  }
  CScriptCompileTrial::SText text;
  text.configuration = &TrialConfiguration(text.configurationKey);
  text.moduleText = &builder_->GetModuleText();
  // A snippet is compiled against the module as it is here: its build and
  // the snippets kept in it since (a module's build replaces both).
  text.moduleFunctions = function ? &keptFunctions_ : nullptr;
  const bool emptyModule = text.moduleText->empty() && (!function || keptFunctions_.empty());
  if (!emptyModule && trialModuleKey_ == 0) trialModuleKey_ = CScriptCompileTrial::NewModuleKey();
  text.moduleKey = emptyModule ? 0 : trialModuleKey_;
  text.function = function;
  text.section = section ? section : "";
  text.lineOffset = lineOffset;
  text.codeAddress = reinterpret_cast<const void*>(&CScriptCompileTrial::Run);
  text.left = waitLeft;
  text.leftIsWall = waitIsWall;
  const CScriptCompileTrial::SOutcome outcome = CScriptCompileTrial::Run(text, processor);
  // The helper's time for the text is this thread's work, charged where the
  // thread's own time is.
  if (work != nullptr) work->Charge(outcome.processor);
  if (outcome.processor.count() > 0) {
    const auto spent = static_cast<std::uint64_t>(outcome.processor.count());
    if (work != nullptr && work->ChargesCoreShare()) {
      work->GetCoreShare()->Charge(Core::CCoreShare::Now(), spent);
    } else if (coreShare_ && !Core::CCoreShare::IsChargedHere(coreShare_.get())) {
      const std::shared_ptr<Core::CWorkBudget> exempt = shareExempt_.lock();
      if (work == nullptr || work != exempt.get()) coreShare_->Charge(Core::CCoreShare::Now(), spent);
    }
  }
  STrialVerdict verdict;
  verdict.verdict = outcome.verdict;
  verdict.allowance = processor;
  verdict.used = outcome.processor;
  // A compile that ended with errors there says why in its own messages, as
  // this process's compile would have; it is not made again here.
  if (outcome.verdict == CScriptCompileTrial::kRefusedText && outcome.refusal.empty())
    verdict.messages = outcome.messages;
  else if (waitIsWall && outcome.verdict != CScriptCompileTrial::kAccepted &&
           outcome.refusal.find("what its caller had left") != std::string::npos)
    // The wait was cut by the run's own time: said in the run's terms.
    verdict.error =
        "Error: Script not compiled: its trial needs more than half of what the running script "
        "has left of its time budget of " +
        std::to_string(static_cast<long long>(armedBudget_.count() / 1000000)) + " ms (" + outcome.refusal +
        ")" + where;
  else if (outcome.verdict != CScriptCompileTrial::kAccepted)
    verdict.error =
        "Error: Script not compiled: " + outcome.refusal +
        (outcome.verdict == CScriptCompileTrial::kRefusedProcessor && !limit.empty() ? " (" + limit + ")"
                                                                                     : std::string()) +
        where;
  for (const CScriptCompileTrial::SMessage& message : verdict.messages)
    LogCompileMessage(message.type, message.section.c_str(), message.row, message.column,
                      message.text.c_str());
  if (!verdict.error.empty()) Log(Core::IMessageLog::kError, verdict.error.c_str());
  const bool accepted = outcome.verdict == CScriptCompileTrial::kAccepted;
  if (outcome.verdict != CScriptCompileTrial::kRefusedNow) {
    if (trialVerdictBytes_ + key.size() > kMaxTrialVerdictBytes) {
      trialVerdicts_.clear();
      trialVerdictBytes_ = 0;
    }
    for (const CScriptCompileTrial::SMessage& message : verdict.messages)
      trialVerdictBytes_ += message.section.size() + message.text.size();
    trialVerdictBytes_ += key.size();
    trialVerdicts_.insert_or_assign(std::move(key), std::move(verdict));
  }
  return accepted;
}

asIScriptFunction* CASEngine::CreateScriptFunction(const char* code, int typeId, const char* sectionName,
                                                   int lineOffset) {
  if (!code || !CheckModule()) return nullptr;
  if (typeId > asTYPEID_DOUBLE)
    EnsureInterface();
  else
    EnsureInterfaceFor(code);
  const char* section = sectionName && *sectionName ? sectionName : kLocalScript;
  const std::size_t length = std::strlen(code);
  std::string text = typeId == asTYPEID_VOID ? "void" : engine_->GetTypeDeclaration(typeId, true);
  text += " _LocalScript_() {\n";
  const std::size_t head = text.size();
  CScriptTextBounds::SRefusal refusal;
  if (CScriptTextBounds::CheckSize(head + length, refusal)) {
    text += code;
    text += "\n;}";
    CScriptTextBounds::Check(text, refusal);
  }
  if (!refusal.reason.empty()) {
    // Rows as the compiler would give them: the code's own, after the line of the function's head.
    const int row = refusal.row > 1 ? refusal.row - 1 + lineOffset : 0;
    const int column = refusal.row > 1 ? refusal.column : 0;
    Log(Core::IMessageLog::kError,
        ("Error: " + CScriptTextBounds::Describe(refusal) + Location(section, row, column)).c_str());
    return nullptr;
  }
  if (!StartWorkCompile(section)) return nullptr;
  CScriptCatchStack::PrepareBuild(engine_, text);
  // An object result's type must stay alive while the function compiles.
  asITypeInfo* resultType = typeId == asTYPEID_VOID ? nullptr : engine_->GetTypeInfoById(typeId);
  if (resultType) resultType->AddRef();
  asIScriptFunction* function = nullptr;
  int r = -1;
  if (TrialAccepts("F" + text, section, &text, section, lineOffset - 1))
    r = module_->CompileFunction(section, text.c_str(), lineOffset - 1, 0, &function);
  if (resultType) resultType->Release();
  if (!EndWorkCompile(section)) r = -1;
  if (r < 0) {
    if (function) function->Release();
    return nullptr;
  }
  if (!MakesAnonymousFunctions(*function)) return function;
  // Compiled again into the module before the first is let go, so that the
  // result's type stays alive.
  asIScriptFunction* kept = KeptSnippet(text, section, lineOffset);
  function->Release();
  return kept;
}

namespace {

// Whether a function's code makes anonymous functions (lambdas): it names
// each by its address, and the library names them with a leading "$".
// True, to be safe, for code that cannot be read.
bool ReadsAnonymousFunction(const asDWORD* code, asUINT length) {
  for (asUINT at = 0; at < length;) {
    const asBYTE instruction = *reinterpret_cast<const asBYTE*>(&code[at]);
    if (instruction == asBC_FuncPtr) {
      const auto* target = *reinterpret_cast<asIScriptFunction* const*>(&code[at + 1]);
      const char* name = target != nullptr ? target->GetName() : nullptr;
      if (name != nullptr && name[0] == '$') return true;
    }
    const int size = asBCTypeSize[asBCInfo[instruction].type];
    if (size <= 0) return true;
    at += static_cast<asUINT>(size);
  }
  return false;
}

}  // namespace

bool CASEngine::MakesAnonymousFunctions(asIScriptFunction& function) {
  asUINT length = 0;
  const asDWORD* code = function.GetByteCode(&length);
  return code != nullptr && ReadsAnonymousFunction(code, length);
}

asIScriptFunction* CASEngine::KeptSnippet(const std::string& text, const char* section, int lineOffset) {
  if (keptSnippetsOf_ != module_) {
    keptSnippets_.clear();
    keptSnippetBytes_ = 0;
    keptSnippetsOf_ = module_;
    ForgetKeptFunctions();
  }
  std::string key = std::to_string(lineOffset) + " " + section + "\n" + text;
  if (const auto known = keptSnippets_.find(key); known != keptSnippets_.end()) {
    // Found by its name while its module holds it (a build empties the module).
    if (asIScriptFunction* function = module_->GetFunctionByName(known->second.c_str())) {
      function->AddRef();
      return function;
    }
  }
  // Its own name, and so its anonymous functions' names, which the module
  // holds once each.
  const std::string name = "_LocalScript_kept" + std::to_string(++keptSnippetNames_) + "_";
  std::string named = text;
  const std::size_t head = named.find(" _LocalScript_(");
  if (head != std::string::npos) named.replace(head + 1, std::strlen("_LocalScript_"), name);
  if (!StartWorkCompile(section)) return nullptr;
  // The compile before said what the text's compile says.
  std::vector<std::pair<int, std::string>> messages;
  auto* const outer = std::exchange(heldMessages_, &messages);
  asIScriptFunction* function = nullptr;
  const int r =
      module_->CompileFunction(section, named.c_str(), lineOffset - 1, asCOMP_ADD_TO_MODULE, &function);
  heldMessages_ = outer;
  if (r < 0) {
    for (const auto& [type, message] : messages) Log(type, message.c_str());
    if (function) function->Release();
    return nullptr;
  }
  // The module holds it now: later snippets may name it, and are tried
  // against a module that holds it too.
  CScriptCompileTrial::AddModuleFunction(keptFunctions_, section, lineOffset - 1, named);
  ForgetVerdicts();
  if (keptSnippetBytes_ + key.size() > kMaxKeptSnippetBytes) {
    keptSnippets_.clear();
    keptSnippetBytes_ = 0;
  }
  const std::size_t bytes = key.size();
  if (keptSnippets_.insert_or_assign(std::move(key), name).second) keptSnippetBytes_ += bytes;
  if (!EndWorkCompile(section)) {
    function->Release();
    return nullptr;
  }
  return function;
}

IASScript* CASEngine::CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName,
                                    int lineOffset) {
  CLogScope scope(*this, log);
  if (!engine_ || !context_) return nullptr;
  asIScriptFunction* function = CreateScriptFunction(code, asTYPEID_VOID, sectionName, lineOffset);
  return function ? new CASScript(function, *this) : nullptr;
}

IASScript* CASEngine::CompileScriptWithResult(const char* code, int typeId, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  if (!engine_ || !context_) return nullptr;
  asIScriptFunction* function = CreateScriptFunction(code, typeId, nullptr, 0);
  return function ? new CASScript(function, *this) : nullptr;
}

bool CASEngine::ExecuteScript(const char* code, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  return LocalExecuteString(code, nullptr, asTYPEID_VOID) == asEXECUTION_FINISHED;
}

bool CASEngine::ExecuteScriptWithResult(const char* code, void* result, int typeId, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  return LocalExecuteString(code, result, typeId) == asEXECUTION_FINISHED;
}

bool CASEngine::ExecuteScriptWithResult(const char* code, char*& result, Core::IMessageLog* log) {
  result = nullptr;
  if (!engine_) return false;
  std::string value;
  if (!ExecuteScriptWithResult(code, &value, GetStringTypeId(), log)) return false;
  result = new char[value.size() + 1];
  std::memcpy(result, value.c_str(), value.size() + 1);
  return true;
}

int CASEngine::LocalExecuteString(const char* code, void* result, int typeId) {
  if (!engine_ || !context_) return -1;
  asIScriptFunction* function = CreateScriptFunction(code, typeId, kLocalScript, 0);
  if (!function) return -1;
  bool nested = context_->GetState() == asEXECUTION_ACTIVE;
  if (nested && context_->PushState() < 0) {
    function->Release();
    return -1;
  }
  int r = context_->Prepare(function);
  if (r >= 0) {
    r = RunPrepared();
    if (r == asEXECUTION_FINISHED && result && typeId != asTYPEID_VOID && !StoreResult(result, typeId))
      r = -1;
  }
  if (nested) EndNestedRun(*context_, r);
  function->Release();
  return r;
}

int CASEngine::RunPrepared() {
  CScriptHeap::CScope heap(charge_);
  const bool outermost = runDepth_ == 0;
  if (outermost) {
    charge_->TakeRefusal();
    runException_.clear();
    if (!StartWorkRun() || !StartBurstRun()) {
      context_->Unprepare();
      return asEXECUTION_ABORTED;
    }
    watch_.BeginRun();
  }
  ++runDepth_;
  int r = context_->Execute();
  --runDepth_;
  if (!outermost) return r;
  const bool aborted = watch_.EndRun();
  EndBurstRun();
  if (aborted && workCut_ != nullptr) {
    // The work the run was made for has spent its time: it stops.
    context_->Unprepare();
    r = asEXECUTION_ABORTED;
    workCut_->Stop();
    if (workCut_->TakeReport())
      Log(Core::IMessageLog::kError, ("Error: Script aborted: " + workCut_->DescribeDeadline()).c_str());
  } else if (aborted) {
    // The abort may have arrived just after the run finished; the context
    // is reset so that the request cannot reach the next run.
    context_->Unprepare();
    r = asEXECUTION_ABORTED;
    char text[200];
    if (shareCut_) {
      std::snprintf(
          text, sizeof(text),
          "Error: Script aborted: the scripts took their share of %d %% of a core over the last second",
          Core::CCoreShare::kPercent);
    } else if (armedBudget_ < timeBudget_ || (timeBudget_.count() == 0 && armedBudget_.count() > 0))
      std::snprintf(text, sizeof(text),
                    "Error: Script aborted: the scripts ran longer than their budget of %s for one burst "
                    "of work",
                    BudgetText(burstBudget_).c_str());
    else
      std::snprintf(text, sizeof(text), "Error: Script aborted: it ran longer than its time budget of %s",
                    BudgetText(armedBudget_).c_str());
    Log(Core::IMessageLog::kError, text);
  } else if (r == asEXECUTION_ABORTED && charge_->TakeRefusal()) {
    Log(Core::IMessageLog::kError, ("Error: Script stopped: " + MemoryLimitText() + " is reached").c_str());
  }
  // A run stopped by the ceiling or a cap gives its memory and its objects
  // back at once, not at the next run (the context keeps a stopped run's
  // variables until then, and the collector the objects they held).
  if (r != asEXECUTION_FINISHED && (charge_->GetAccount().WasRefused() || charge_->LastRefusalWasCounted()))
    context_->Unprepare();
  return r;
}

bool CASEngine::StartWorkRun() {
  // A run done for a stretch of work whose deadline has passed (a skin's
  // load, one piece of its work) is not started: that work is ending.
  Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent();
  if (work == nullptr || work->CheckDeadlineNow()) return true;
  if (work->TakeReport())
    Log(Core::IMessageLog::kError, ("Error: Script not run: " + work->DescribeDeadline()).c_str());
  return false;
}

bool CASEngine::StartBurstRun() {
  std::chrono::nanoseconds wanted = timeBudget_;
  if ((burstBudget_.count() > 0 || coreShare_) && !StartBurst(wanted)) return false;
  // A run started for a stretch of work (a skin's load, a paint) ends with
  // it: it may last no longer than the processor time the work has left.
  workCut_ = nullptr;
  if (Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent(); work != nullptr && !work->IsPastDeadline()) {
    const std::chrono::nanoseconds left =
        std::max<std::chrono::nanoseconds>(work->GetLimit() - work->GetSpent(), std::chrono::milliseconds(1));
    if (wanted.count() == 0 || left < wanted) {
      wanted = left;
      workCut_ = work;
    }
  }
  if (wanted != armedBudget_) {
    // A watch armed already takes a new budget without the watchdog's lock.
    if (!watch_.IsArmed() || wanted.count() <= 0 || !watch_.SetBudget(wanted))
      watch_.Arm(context_, wanted, clock_);
    armedBudget_ = wanted;
  }
  return true;
}

bool CASEngine::StartBurst(std::chrono::nanoseconds& wanted) {
  const std::uint64_t now = clock_ ? clock_() : CScriptWatchdog::SteadyNanoseconds();
  shareRun_ = false;
  shareCut_ = false;
  shareCharges_ = false;
  shareReserved_ = 0;
  if (coreShare_) {
    Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent();
    const std::shared_ptr<Core::CWorkBudget> exempt = shareExempt_.lock();
    shareRun_ = work == nullptr || work != exempt.get();
    // Work around the run that is charged to the share (a piece of the skin's work, a timer's tick)
    // pays for the run too: the run then reads no processor clock of its own.
    shareCharges_ = shareRun_ && !Core::CCoreShare::IsChargedHere(coreShare_.get());
  }
  std::uint64_t left = UINT64_MAX;
  if (burstBudget_.count() > 0) {
    if (lastRunEnd_ != 0) {
      std::uint64_t rest = now > lastRunEnd_ ? now - lastRunEnd_ : 0;
      // Under a share of a core, a rest pays back share / (1 - share) of its length.
      if (coreShare_)
        rest = rest / (100 - Core::CCoreShare::kPercent) *
               static_cast<std::uint64_t>(Core::CCoreShare::kPercent);
      burstSpent_ = rest >= burstSpent_ ? 0 : burstSpent_ - rest;
      // The rest is taken off once.
      lastRunEnd_ = now;
    }
    const auto budget = static_cast<std::uint64_t>(burstBudget_.count());
    if (burstSpent_ >= budget) {
      if (!burstRefusalLogged_) {
        burstRefusalLogged_ = true;
        char text[300];
        std::snprintf(text, sizeof(text),
                      "Error: Script not run: the scripts ran %s with no rest, their budget for one burst of "
                      "work; further runs are refused until the thread has rested%s",
                      BudgetText(burstBudget_).c_str(), coreShare_ ? " three times as long" : "");
        std::snprintf(runRefusal_, sizeof(runRefusal_), "%s", text);
        Log(Core::IMessageLog::kError, text);
      }
      return false;
    }
    left = budget - burstSpent_;
  }
  if (shareRun_) {
    // A run may take what is left less what runs on other threads of the skin (worker models) have
    // set aside, which always leaves a little for a short run of another thread, so that such runs
    // together stay within the share; it sets its part aside in turn. With nothing left or free, the
    // run waits until the share frees.
    const std::uint64_t available = coreShare_->GetAvailable();
    shareReserved_ = available > 0 ? coreShare_->ReserveLeft(available, kShareGrantFloor) : 0;
    if (shareReserved_ == 0) {
      char text[200];
      std::snprintf(text, sizeof(text),
                    "Error: Script not run: the scripts took their share of %d %% of a core over the last "
                    "second; further runs wait until it frees",
                    Core::CCoreShare::kPercent);
      SayShareUsed(text);
      return false;
    }
    if (shareReserved_ < left) {
      left = shareReserved_;
      shareCut_ = true;
    }
  }
  burstRefusalLogged_ = false;
  shareRefusalLogged_ = false;
  if (left != UINT64_MAX) {
    const std::chrono::nanoseconds leftTime(static_cast<long long>(left));
    if (timeBudget_.count() == 0 || leftTime < timeBudget_) {
      wanted = leftTime;
    } else {
      shareCut_ = false;
    }
  }
  runStart_ = now;
  if (shareCharges_) runProcessorStart_ = Core::CWorkBudget::ReadThreadClock();
  return true;
}

void CASEngine::EndBurstRun() {
  if (burstBudget_.count() <= 0 && !shareRun_) return;
  const std::uint64_t now = clock_ ? clock_() : CScriptWatchdog::SteadyNanoseconds();
  std::uint64_t spent = now > runStart_ ? now - runStart_ : 0;
  if (shareCharges_) {
    // The share counts what the thread really ran, not the time it waited for a processor.
    const long long processor = Core::CWorkBudget::ReadThreadClock() - runProcessorStart_;
    spent = processor > 0 ? static_cast<std::uint64_t>(processor) : 0;
    coreShare_->Charge(Core::CCoreShare::Now(), spent);
  }
  if (shareRun_) {
    // A run that the work around it charges when that work ends keeps what it spent set aside until
    // then (its steady time, never less than its processor time): runs that other threads of the
    // skin start meanwhile do not take it again.
    coreShare_->Release(std::exchange(shareReserved_, 0), shareCharges_ ? 0 : spent);
  }
  burstSpent_ += spent;
  lastRunEnd_ = now;
}

asIScriptContext* CASEngine::BeginCall(asIScriptFunction* function) {
  // Runs of this wrapper are the only ones on its context: a depth above 0
  // means it is executing.
  if (!context_ || !function || runDepth_ > 0) return nullptr;
  CScriptHeap::CScope heap(charge_);
  if (context_->Prepare(function) < 0) {
    // The caller disables what it runs on a failed call: the reason is said.
    Log(Core::IMessageLog::kError,
        charge_->TakeRefusal() ? ("Error: Script not run: " + MemoryLimitText() + " is reached").c_str()
                               : "Error: Script not run: its call could not be prepared");
    return nullptr;
  }
  callFunction_ = function;
  return context_;
}

bool CASEngine::EndCall(void* result, int typeId) {
  if (RunPrepared() != asEXECUTION_FINISHED) return false;
  if (typeId == asTYPEID_VOID) return true;
  if (!callFunction_ || callFunction_->GetReturnTypeId() != typeId) return false;
  return !result || StoreResult(result, typeId);
}

bool CASEngine::StoreResult(void* result, int typeId) {
  if (typeId & asTYPEID_OBJHANDLE) {
    void* handle = *static_cast<void**>(context_->GetAddressOfReturnValue());
    *static_cast<void**>(result) = handle;
    if (handle) engine_->AddRefScriptObject(handle, engine_->GetTypeInfoById(typeId));
    return true;
  }
  if (typeId & asTYPEID_MASK_OBJECT) {
    void* object = context_->GetAddressOfReturnValue();
    if (!object) return false;
    engine_->AssignScriptObject(result, object, engine_->GetTypeInfoById(typeId));
    return true;
  }
  void* value = context_->GetAddressOfReturnValue();
  if (!value) return false;
  std::memcpy(result, value, static_cast<size_t>(engine_->GetSizeOfPrimitiveType(typeId)));
  return true;
}

void CASEngine::Log(int type, const char* text) {
  if (heldMessages_) {
    heldMessages_->emplace_back(type, text);
    return;
  }
  if (currentLog_) currentLog_->LogMessage(static_cast<Core::IMessageLog::EMessageType>(type), text, 0);
}

void CASEngine::MessageCallback(const asSMessageInfo* message, void* param) {
  CASEngine* self = static_cast<CASEngine*>(param);
  if (!self->currentLog_) return;
  if (!message) {
    self->Log(Core::IMessageLog::kInfo, "Unknown Error");
    return;
  }
  self->LogCompileMessage(message->type, message->section, message->row, message->col, message->message);
}

void CASEngine::LogCompileMessage(int libraryType, const char* section, int row, int column,
                                  const char* message) {
  if (CScriptCatchStack::IsNoEntryPointsWarning(libraryType, message)) return;
  int type = Core::IMessageLog::kInfo;
  std::string text;
  if (libraryType == asMSGTYPE_ERROR) {
    type = Core::IMessageLog::kError;
    text = "Error: ";
  } else if (libraryType == asMSGTYPE_WARNING) {
    type = Core::IMessageLog::kWarning;
    text = "Warning: ";
  }
  text += message ? message : "";
  text += Location(section, row, column);
  Log(type, text.c_str());
}

void CASEngine::ExceptionCallback(asIScriptContext* context, void* param) {
  CASEngine* self = static_cast<CASEngine*>(param);
  CScriptHeap::ForgetArrayInProgress();
  if (!context) return;
  // An exception the script catches is handled by the script (scripts catch
  // "Dead object access" and "Out of memory" by design): it is no error of
  // the run, and a skin that catches one still loads. A memory refusal it
  // caught is taken here, so the run's end does not report it again.
  // A run being aborted fails every execution it starts from then on
  // (CScriptWatchdog's seal): its abort is said, not those.
  if (self->watch_.IsStopping()) return;
  if (context->WillExceptionBeCaught()) {
    self->charge_->TakeRefusal();
    return;
  }
  std::string text = "Exception: ";
  const char* exception = context->GetExceptionString();
  text += exception ? exception : "";
  int column = 0;
  const char* section = nullptr;
  int line = context->GetExceptionLineNumber(&column, &section);
  text += Location(section, line, column);
  // A native function that goes on after its exception (an array filling
  // each of its elements) may raise the same one many times in one run: it
  // is said once.
  const bool repeated = text == self->runException_;
  self->runException_ = text;
  if (self->charge_->TakeRefusal()) text += " (" + self->MemoryLimitText() + " is reached)";
  if (repeated) return;
  self->lastException_ = text;
  if (self->currentLog_) self->Log(Core::IMessageLog::kError, text.c_str());
}

bool CASEngine::LoadAddOn(const char* name) {
  if (!name || !engine_) return false;
  const auto* found = std::find_if(std::begin(kAddOnNames), std::end(kAddOnNames),
                                   [name](const char* known) { return std::strcmp(name, known) == 0; });
  if (found == std::end(kAddOnNames)) return false;
  const auto addOn = static_cast<EAddOn>(found - std::begin(kAddOnNames));
  if ((registeredParts_ & (1u << kOwnerPart)) == 0) {
    // Registered with the interface, after it.
    addOnPending_[addOn] = true;
    addOnsWithOwner_ |= 1u << addOn;
    return true;
  }
  return LoadAddOn(addOn, name);
}

bool CASEngine::LoadAddOn(EAddOn addOn, const char* name) {
  CScriptHeap::CScope heap(charge_);
  if (!addOnLoaded_[addOn]) {
    addOnLoaded_[addOn] = true;
    // An add-on's registration is the same in every engine: a named
    // configuration stays named, with the add-on's name.
    const bool known = !knownConfiguration_.empty() && RegistrationMark(engine_) == knownConfigurationMark_;
    if (TAddOnRegistration registration = g_addOnRegistrations[addOn].load()) registration(engine_);
    if (known) {
      knownConfiguration_ += std::string("+") + name;
      knownConfigurationMark_ = RegistrationMark(engine_);
    }
  }
  return true;
}

void CASEngine::GarbageCollect() {
  CScriptHeap::CScope heap(charge_);
  if (!engine_) return;
  engine_->GarbageCollect(asGC_ONE_STEP, 1);
  SayDestructorStops(timeBudget_, false);
}

void CASEngine::ForceGarbageCollect() {
  CScriptHeap::CScope heap(charge_);
  if (!engine_) return;
  UnlinkDeadObjects(engine_, &destructorRuns_);
  engine_->GarbageCollect(asGC_FULL_CYCLE, 1);
  SayDestructorStops(timeBudget_, false);
}

std::chrono::nanoseconds CASEngine::EndBudget() const {
  return timeBudget_.count() > 0 ? std::min<std::chrono::nanoseconds>(timeBudget_, kMaxEndBudget)
                                 : kMaxEndBudget;
}

void CASEngine::SayDestructorStops(std::chrono::nanoseconds budget, bool end) {
  const CDestructorRuns::SStops stops = destructorRuns_.TakeStops();
  if (stops.stopped == 0 && stops.givenUp == 0) return;
  char text[320];
  std::snprintf(text, sizeof(text),
                "Error: Script aborted: %s longer than %s budget of %s (%u stopped, %u not run); "
                "their objects were freed without the rest of their destructors",
                end ? "the script's destructors at the engine's end ran" : "script destructors ran",
                end ? "the end's" : "their time", BudgetText(budget).c_str(), stops.stopped, stops.givenUp);
  Log(Core::IMessageLog::kError, text);
  // Nobody may read the engine's own log any more once it ends (a skin's,
  // after its editor closed): the diagnostic log hears of it too.
  if (end) CoreUtilities::LogDiagnostic(Core::IMessageLog::kError, "%s", text);
}

void CASEngine::CollectGarbageIncrementally() {
  if (!engine_) return;
  CScriptHeap::CScope heap(charge_);
  asUINT held = 0;
  asUINT destroyed = 0;
  engine_->GetGCStatistics(&held, &destroyed);
  if (held == 0) {
    collectedObjectsSeen_ = destroyed;
    return;
  }
  // Every object the collector ever held is either still held or destroyed,
  // so the sum grows by the objects created since the last call.
  const unsigned created = held + destroyed - collectedObjectsSeen_;
  const unsigned steps = created > (kMaxCollectSteps - 2) / 8 ? kMaxCollectSteps : 8 * created + 2;
  engine_->GarbageCollect(asGC_ONE_STEP, steps);
  engine_->GetGCStatistics(&held, &destroyed);
  collectedObjectsSeen_ = held + destroyed;
  SayDestructorStops(timeBudget_, false);
}

// Script functions ---------------------------------------------------------

void CASEngine::Print(const std::string& text) {
  if (currentLog_)
    Log(Core::IMessageLog::kInfo, text.c_str());
  else if (!text.empty())
    std::printf("%s", text.c_str());
}

double CASEngine::Rand(double min, double max) {
  return random_.Generate(min, max);
}

namespace {

// Runs `command` with "/bin/sh -c", as system() and popen() do, but the shell
// starts with no signal blocked and SIGPIPE at its default: the thread that
// asks may block signals (a host takes them on a thread of its own) and the
// process may ignore SIGPIPE, and neither is the command's to inherit, which
// system() and popen() let it do. With `output`, the command's standard
// output is read into it. The result is the wait status; -1 with
// `spawnError` when the shell cannot be started.
int RunShell(const std::string& command, std::string* output, int& spawnError) {
  spawnError = 0;
  int fds[2] = {-1, -1};
  if (output != nullptr && ::pipe2(fds, O_CLOEXEC) != 0) {
    spawnError = errno;
    return -1;
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t standard;
  sigemptyset(&standard);
  sigaddset(&standard, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &standard);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::string shell = "sh", option = "-c", text = command;
  char* argv[] = {shell.data(), option.data(), text.data(), nullptr};
  pid_t child = -1;
  spawnError = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (fds[1] >= 0) ::close(fds[1]);
  if (spawnError != 0) {
    if (fds[0] >= 0) ::close(fds[0]);
    return -1;
  }
  if (output != nullptr) {
    char buffer[4096];
    for (;;) {
      const ssize_t read = ::read(fds[0], buffer, sizeof(buffer));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) break;
      output->append(buffer, static_cast<size_t>(read));
    }
    ::close(fds[0]);
  }
  int status = -1;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

}  // namespace

int CASEngine::System(const std::string& command) {
  int spawnError = 0;
  // An empty command only asks whether a shell is available.
  if (command.empty()) return RunShell("exit 0", nullptr, spawnError) == 0 ? 1 : 0;
  return RunShell(command, nullptr, spawnError);
}

int CASEngine::SystemWithOutput(const std::string& command, std::string& output) {
  if (command.empty()) return -1;
  int spawnError = 0;
  const int status = RunShell(command, &output, spawnError);
  return spawnError != 0 ? spawnError : status;
}

bool CASEngine::ExecString(const std::string& code) {
  return LocalExecuteString(code.c_str(), nullptr, asTYPEID_VOID) == asEXECUTION_FINISHED;
}

bool CASEngine::ExecBytecode(TBytecode& bytecode) {
  return bytecode.Item().Execute(nullptr);
}

TBytecode* CASEngine::Compile(const std::string& code) {
  IASScript* script = CompileScript(code.c_str(), nullptr, nullptr, 0);
  return script ? new TBytecodeItem(script) : nullptr;
}

CScriptAny* CASEngine::EvalString(const std::string& code) {
  CScriptAny* value = nullptr;
  if (LocalExecuteString(EvaluationBody(code).c_str(), &value, anyHandleTypeId_) != asEXECUTION_FINISHED)
    return nullptr;
  return value;
}

CScriptAny* CASEngine::EvalBytecode(TBytecode& bytecode) {
  CScriptAny* value = nullptr;
  if (!bytecode.Item().ExecuteWithResult(&value, anyHandleTypeId_, nullptr)) return nullptr;
  return value;
}

TBytecode* CASEngine::CompileEval(const std::string& code) {
  IASScript* script = CompileScriptWithResult(EvaluationBody(code).c_str(), anyHandleTypeId_, nullptr);
  return script ? new TBytecodeItem(script) : nullptr;
}

namespace {

// Generic-call forms of the script functions: the wrapper is the auxiliary
// object of the registration.
CASEngine& Self(asIScriptGeneric* gen) {
  return *static_cast<CASEngine*>(gen->GetAuxiliary());
}
const std::string& StringArg(asIScriptGeneric* gen, asUINT index) {
  return *static_cast<const std::string*>(gen->GetArgAddress(index));
}

}  // namespace

bool CASEngine::RegisterFunctions() {
  bool generic = std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr;
  auto global = [&](const char* declaration, const asSFuncPtr& native, const asSFuncPtr& genericForm) {
    return generic ? engine_->RegisterGlobalFunction(declaration, genericForm, asCALL_GENERIC, this)
                   : engine_->RegisterGlobalFunction(declaration, native, asCALL_THISCALL_ASGLOBAL, this);
  };
  auto behaviour = [&](asEBehaviours kind, const asSFuncPtr& native, const asSFuncPtr& genericForm) {
    return generic
               ? engine_->RegisterObjectBehaviour("bytecode", kind, "void f()", genericForm, asCALL_GENERIC)
               : engine_->RegisterObjectBehaviour("bytecode", kind, "void f()", native, asCALL_THISCALL);
  };

  global("void print(const string &in)", asMETHOD(CASEngine, Print),
         asFUNCTION(+[](asIScriptGeneric* gen) { Self(gen).Print(StringArg(gen, 0)); }));
  global("double rand(double min=0,double max=1)", asMETHOD(CASEngine, Rand),
         asFUNCTION(+[](asIScriptGeneric* gen) {
           gen->SetReturnDouble(Self(gen).Rand(gen->GetArgDouble(0), gen->GetArgDouble(1)));
         }));
  if (systemAccess_) {
    global("int system(const string &in)", asMETHOD(CASEngine, System),
           asFUNCTION(+[](asIScriptGeneric* gen) {
             gen->SetReturnDWord(static_cast<asDWORD>(Self(gen).System(StringArg(gen, 0))));
           }));
    global("int system(const string &in,string& out)", asMETHOD(CASEngine, SystemWithOutput),
           asFUNCTION(+[](asIScriptGeneric* gen) {
             std::string& output = *static_cast<std::string*>(gen->GetArgAddress(1));
             gen->SetReturnDWord(static_cast<asDWORD>(Self(gen).SystemWithOutput(StringArg(gen, 0), output)));
           }));
  }
  engine_->RegisterObjectType("bytecode", 0, asOBJ_REF);
  behaviour(asBEHAVE_ADDREF, asMETHOD(TBytecode, Retain),
            asFUNCTION(+[](asIScriptGeneric* gen) { static_cast<TBytecode*>(gen->GetObject())->Retain(); }));
  behaviour(asBEHAVE_RELEASE, asMETHOD(TBytecode, Release),
            asFUNCTION(+[](asIScriptGeneric* gen) { static_cast<TBytecode*>(gen->GetObject())->Release(); }));
  global("bool exec(const string &in)", asMETHOD(CASEngine, ExecString),
         asFUNCTION(
             +[](asIScriptGeneric* gen) { gen->SetReturnByte(Self(gen).ExecString(StringArg(gen, 0))); }));
  global("bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecBytecode),
         asFUNCTION(+[](asIScriptGeneric* gen) {
           gen->SetReturnByte(Self(gen).ExecBytecode(*static_cast<TBytecode*>(gen->GetArgAddress(0))));
         }));
  global("bytecode@ compile(const string &in)", asMETHOD(CASEngine, Compile),
         asFUNCTION(
             +[](asIScriptGeneric* gen) { gen->SetReturnAddress(Self(gen).Compile(StringArg(gen, 0))); }));
  global("any@ eval(const string &in)", asMETHOD(CASEngine, EvalString),
         asFUNCTION(
             +[](asIScriptGeneric* gen) { gen->SetReturnAddress(Self(gen).EvalString(StringArg(gen, 0))); }));
  global("any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalBytecode),
         asFUNCTION(+[](asIScriptGeneric* gen) {
           gen->SetReturnAddress(Self(gen).EvalBytecode(*static_cast<TBytecode*>(gen->GetArgAddress(0))));
         }));
  int r = global("bytecode@ compileEval(const string &in)", asMETHOD(CASEngine, CompileEval),
                 asFUNCTION(+[](asIScriptGeneric* gen) {
                   gen->SetReturnAddress(Self(gen).CompileEval(StringArg(gen, 0)));
                 }));
  return r >= 0;
}

}  // namespace Omber::AngelScriptEngine
