#include <Omber/AngelScriptEngine/ASEngine.h>

#include <Omber/AngelScriptEngine/ScriptBuilder.h>
#include <Omber/AngelScriptEngine/ScriptMath.h>
#include <Omber/AngelScriptEngine/ScriptStringFormat.h>
#include <Omber/AngelScriptEngine/ScriptUTF8.h>
#include <Omber/AngelScriptEngine/ScriptXML.h>
#include <Omber/Core/MessageLog.h>

#include <angelscript.h>
#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptstdstring.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The packaged scriptfilesystem.h includes its neighbours by paths that do not
// exist in the installed layout; its registration function is all we need.
namespace AngelScript {
void RegisterScriptFileSystem(asIScriptEngine* engine);
}

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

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
  CScriptEngineFactory() { asPrepareMultithread(); }
  ~CScriptEngineFactory() { asUnprepareMultithread(); }
};

std::atomic<CASEngine::TAddOnRegistration> g_addOnRegistrations[CASEngine::kAddOnCount];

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

// Makes a log current for the duration of one operation, when one is given.
class CASEngine::CLogScope {
 public:
  CLogScope(CASEngine& owner, Core::IMessageLog* log) : m_owner(owner), m_previous(owner.m_currentLog) {
    if (log) m_owner.m_currentLog = log;
  }
  ~CLogScope() { m_owner.m_currentLog = m_previous; }
  CLogScope(const CLogScope&) = delete;
  CLogScope& operator=(const CLogScope&) = delete;

 private:
  CASEngine& m_owner;
  Core::IMessageLog* m_previous;
};

class CASEngine::CASScript final : public virtual IASScript {
 public:
  CASScript(asIScriptFunction* function, CASEngine& owner) : m_function(function), m_owner(owner) {}
  ~CASScript() override {
    if (m_function) m_function->Release();
  }
  CASScript(const CASScript&) = delete;
  CASScript& operator=(const CASScript&) = delete;

  bool Execute(Core::IMessageLog* log) const override { return Run(nullptr, asTYPEID_VOID, false, log); }
  bool ExecuteWithResult(void* result, int typeId, Core::IMessageLog* log) const override {
    return Run(result, typeId, true, log);
  }

 private:
  bool Run(void* result, int typeId, bool withResult, Core::IMessageLog* log) const {
    CLogScope scope(m_owner, log);
    asIScriptContext* context = m_owner.m_context;
    if (!m_function || !context) return false;
    bool nested = context->GetState() == asEXECUTION_ACTIVE;
    if (nested && context->PushState() < 0) return false;
    bool ok = false;
    if (context->Prepare(m_function) >= 0 && m_owner.RunPrepared() == asEXECUTION_FINISHED) {
      if (!withResult) {
        ok = true;
      } else if (m_function->GetReturnTypeId() == typeId) {
        ok = !result || typeId == asTYPEID_VOID || m_owner.StoreResult(result, typeId);
      }
    }
    if (nested) context->PopState();
    return ok;
  }

  asIScriptFunction* m_function;
  CASEngine& m_owner;
};

CASEngine::CASEngine() = default;

CASEngine::~CASEngine() {
  Cleanup();
}

void CASEngine::SetDefaultLog(Core::IMessageLog* log) {
  m_currentLog = log;
}

void CASEngine::SetTimeBudget(std::chrono::nanoseconds budget, TClock clock) {
  m_timeBudget = budget.count() > 0 ? budget : std::chrono::nanoseconds(0);
  m_clock = clock;
  m_watch.Arm(m_context, m_timeBudget, m_clock);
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
  m_engine = CScriptEngineFactory::Instance().BuildScriptEngine();
  if (!m_engine) return false;
  if (m_engine->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL) < 0) return false;

  m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
  m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
  m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true);
  m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, true);
  m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, true);
  if (m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2) < 0) return false;

  RegisterStdString(m_engine);
  RegisterStdStringFormat(m_engine);
  RegisterScriptArray(m_engine, true);
  RegisterStdStringUtils(m_engine);
  RegisterScriptMath(m_engine);
  RegisterScriptDateTime(m_engine);
  if (m_systemAccess) {
    RegisterScriptFile(m_engine);
    RegisterScriptFileSystem(m_engine);
  }
  RegisterScriptHandle(m_engine);
  RegisterScriptAny(m_engine);
  RegisterScriptDictionary(m_engine);
  RegisterExceptionRoutines(m_engine);
  RegisterScriptXML(m_engine, m_systemAccess);
  RegisterScriptUTF8(m_engine);

  m_anyHandleTypeId = m_engine->GetTypeIdByDecl("any@");
  m_stringTypeId = m_engine->GetTypeIdByDecl("string");

  if (!RegisterFunctions()) return false;

  m_context = m_engine->CreateContext();
  if (!m_context) return false;
  m_context->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, asCALL_CDECL);
  m_watch.Arm(m_context, m_timeBudget, m_clock);
  m_collectedObjectsSeen = 0;

  m_builder = new CScriptBuilder;
  return true;
}

void CASEngine::Cleanup() {
  m_watch.Disarm();
  if (m_context) {
    m_context->Release();
    m_context = nullptr;
  }
  if (m_engine) {
    m_engine->ShutDownAndRelease();
    m_engine = nullptr;
  }
  delete m_builder;
  m_builder = nullptr;
  m_module = nullptr;
  for (bool& loaded : m_addOnLoaded) loaded = false;
  m_anyHandleTypeId = 0;
  m_stringTypeId = 0;
  asThreadCleanup();
}

bool CASEngine::RegisterGlobalProperty(const char* declaration, void* address, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  return m_engine && m_engine->RegisterGlobalProperty(declaration, address) >= 0;
}

bool CASEngine::NewModule(const char* name, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  m_module = nullptr;
  if (!m_engine || !m_builder) return false;
  if (m_builder->StartNewModule(m_engine, name ? name : "") < 0) return false;
  m_module = m_builder->GetModule();
  return m_module != nullptr;
}

bool CASEngine::CheckModule() {
  if (!m_module && m_engine && m_builder && m_builder->StartNewModule(m_engine, "") >= 0)
    m_module = m_builder->GetModule();
  return m_module != nullptr;
}

bool CASEngine::AddCodeSectionFromFile(const char* path, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  return CheckModule() && m_builder->AddSectionFromFile(path) >= 0;
}

bool CASEngine::AddCodeSectionFromString(const char* sectionName, const char* code, Core::IMessageLog* log,
                                         int lineOffset) {
  CLogScope scope(*this, log);
  return CheckModule() && m_builder->AddSectionFromMemory(sectionName, code, 0, lineOffset) >= 0;
}

bool CASEngine::CompileModule(Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  return CheckModule() && m_builder->BuildModule() >= 0;
}

asIScriptFunction* CASEngine::CreateScriptFunction(const char* code, int typeId, const char* sectionName,
                                                   int lineOffset) {
  if (!code || !CheckModule()) return nullptr;
  std::string text = typeId == asTYPEID_VOID ? "void" : m_engine->GetTypeDeclaration(typeId, true);
  text += " _LocalScript_() {\n";
  text += code;
  text += "\n;}";
  // An object result's type must stay alive while the function compiles.
  asITypeInfo* resultType = typeId == asTYPEID_VOID ? nullptr : m_engine->GetTypeInfoById(typeId);
  if (resultType) resultType->AddRef();
  asIScriptFunction* function = nullptr;
  int r = m_module->CompileFunction(sectionName && *sectionName ? sectionName : kLocalScript, text.c_str(),
                                    lineOffset - 1, 0, &function);
  if (resultType) resultType->Release();
  if (r < 0) {
    if (function) function->Release();
    return nullptr;
  }
  return function;
}

IASScript* CASEngine::CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName,
                                    int lineOffset) {
  CLogScope scope(*this, log);
  if (!m_engine || !m_context) return nullptr;
  asIScriptFunction* function = CreateScriptFunction(code, asTYPEID_VOID, sectionName, lineOffset);
  return function ? new CASScript(function, *this) : nullptr;
}

IASScript* CASEngine::CompileScriptWithResult(const char* code, int typeId, Core::IMessageLog* log) {
  CLogScope scope(*this, log);
  if (!m_engine || !m_context) return nullptr;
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
  if (!m_engine) return false;
  std::string value;
  if (!ExecuteScriptWithResult(code, &value, m_stringTypeId, log)) return false;
  result = new char[value.size() + 1];
  std::memcpy(result, value.c_str(), value.size() + 1);
  return true;
}

int CASEngine::LocalExecuteString(const char* code, void* result, int typeId) {
  if (!m_engine || !m_context) return -1;
  asIScriptFunction* function = CreateScriptFunction(code, typeId, kLocalScript, 0);
  if (!function) return -1;
  bool nested = m_context->GetState() == asEXECUTION_ACTIVE;
  if (nested && m_context->PushState() < 0) {
    function->Release();
    return -1;
  }
  int r = m_context->Prepare(function);
  if (r >= 0) {
    r = RunPrepared();
    if (r == asEXECUTION_FINISHED && result && typeId != asTYPEID_VOID && !StoreResult(result, typeId))
      r = -1;
  }
  if (nested) m_context->PopState();
  function->Release();
  return r;
}

int CASEngine::RunPrepared() {
  const bool outermost = m_runDepth == 0;
  if (outermost) m_watch.BeginRun();
  ++m_runDepth;
  int r = m_context->Execute();
  --m_runDepth;
  if (outermost && m_watch.EndRun()) {
    // The abort may have arrived just after the run finished; the context
    // is reset so that the request cannot reach the next run.
    m_context->Unprepare();
    r = asEXECUTION_ABORTED;
    char text[160];
    std::snprintf(text, sizeof(text), "Error: Script aborted: it ran longer than its time budget of %lld us",
                  static_cast<long long>(m_timeBudget.count() / 1000));
    Log(Core::IMessageLog::kError, text);
  }
  return r;
}

asIScriptContext* CASEngine::BeginCall(asIScriptFunction* function) {
  // Runs of this wrapper are the only ones on its context: a depth above 0
  // means it is executing.
  if (!m_context || !function || m_runDepth > 0) return nullptr;
  if (m_context->Prepare(function) < 0) return nullptr;
  m_callFunction = function;
  return m_context;
}

bool CASEngine::EndCall(void* result, int typeId) {
  if (RunPrepared() != asEXECUTION_FINISHED) return false;
  if (typeId == asTYPEID_VOID) return true;
  if (!m_callFunction || m_callFunction->GetReturnTypeId() != typeId) return false;
  return !result || StoreResult(result, typeId);
}

bool CASEngine::StoreResult(void* result, int typeId) {
  if (typeId & asTYPEID_OBJHANDLE) {
    void* handle = *static_cast<void**>(m_context->GetAddressOfReturnValue());
    *static_cast<void**>(result) = handle;
    if (handle) m_engine->AddRefScriptObject(handle, m_engine->GetTypeInfoById(typeId));
    return true;
  }
  if (typeId & asTYPEID_MASK_OBJECT) {
    void* object = m_context->GetAddressOfReturnValue();
    if (!object) return false;
    m_engine->AssignScriptObject(result, object, m_engine->GetTypeInfoById(typeId));
    return true;
  }
  void* value = m_context->GetAddressOfReturnValue();
  if (!value) return false;
  std::memcpy(result, value, static_cast<size_t>(m_engine->GetSizeOfPrimitiveType(typeId)));
  return true;
}

void CASEngine::Log(int type, const char* text) {
  if (m_currentLog) m_currentLog->LogMessage(static_cast<Core::IMessageLog::EMessageType>(type), text, 0);
}

void CASEngine::MessageCallback(const asSMessageInfo* message, void* param) {
  CASEngine* self = static_cast<CASEngine*>(param);
  if (!self->m_currentLog) return;
  if (!message) {
    self->Log(Core::IMessageLog::kInfo, "Unknown Error");
    return;
  }
  int type = Core::IMessageLog::kInfo;
  std::string text;
  if (message->type == asMSGTYPE_ERROR) {
    type = Core::IMessageLog::kError;
    text = "Error: ";
  } else if (message->type == asMSGTYPE_WARNING) {
    type = Core::IMessageLog::kWarning;
    text = "Warning: ";
  }
  text += message->message ? message->message : "";
  text += Location(message->section, message->row, message->col);
  self->Log(type, text.c_str());
}

void CASEngine::ExceptionCallback(asIScriptContext* context, void* param) {
  CASEngine* self = static_cast<CASEngine*>(param);
  if (!context || !self->m_currentLog) return;
  std::string text = "Exception: ";
  const char* exception = context->GetExceptionString();
  text += exception ? exception : "";
  int column = 0;
  const char* section = nullptr;
  int line = context->GetExceptionLineNumber(&column, &section);
  text += Location(section, line, column);
  self->Log(Core::IMessageLog::kError, text.c_str());
}

bool CASEngine::LoadAddOn(const char* name) {
  if (!name || !m_engine) return false;
  EAddOn addOn;
  if (std::strcmp(name, "OpenGL") == 0)
    addOn = kOpenGLAddOn;
  else if (std::strcmp(name, "Om::Graphics") == 0)
    addOn = kGraphicsAddOn;
  else if (std::strcmp(name, "Om::GUI") == 0)
    addOn = kGUIAddOn;
  else
    return false;
  if (!m_addOnLoaded[addOn]) {
    m_addOnLoaded[addOn] = true;
    if (TAddOnRegistration registration = g_addOnRegistrations[addOn].load()) registration(m_engine);
  }
  return true;
}

void CASEngine::GarbageCollect() {
  if (m_engine) m_engine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::ForceGarbageCollect() {
  if (m_engine) m_engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

void CASEngine::CollectGarbageIncrementally() {
  if (!m_engine) return;
  asUINT held = 0;
  asUINT destroyed = 0;
  m_engine->GetGCStatistics(&held, &destroyed);
  if (held == 0) {
    m_collectedObjectsSeen = destroyed;
    return;
  }
  // Every object the collector ever held is either still held or destroyed,
  // so the sum grows by the objects created since the last call.
  const unsigned created = held + destroyed - m_collectedObjectsSeen;
  const unsigned steps = created > (kMaxCollectSteps - 2) / 8 ? kMaxCollectSteps : 8 * created + 2;
  m_engine->GarbageCollect(asGC_ONE_STEP, steps);
  m_engine->GetGCStatistics(&held, &destroyed);
  m_collectedObjectsSeen = held + destroyed;
}

// Script functions ---------------------------------------------------------

void CASEngine::Print(const std::string& text) {
  if (m_currentLog)
    Log(Core::IMessageLog::kInfo, text.c_str());
  else if (!text.empty())
    std::printf("%s", text.c_str());
}

double CASEngine::Rand(double min, double max) {
  return m_random.Generate(min, max);
}

int CASEngine::System(const std::string& command) {
  // An empty command only asks whether a shell is available.
  return std::system(command.empty() ? nullptr : command.c_str());
}

int CASEngine::SystemWithOutput(const std::string& command, std::string& output) {
  if (command.empty()) return -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return errno;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, read);
  return pclose(pipe);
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
  if (LocalExecuteString(EvaluationBody(code).c_str(), &value, m_anyHandleTypeId) != asEXECUTION_FINISHED)
    return nullptr;
  return value;
}

CScriptAny* CASEngine::EvalBytecode(TBytecode& bytecode) {
  CScriptAny* value = nullptr;
  if (!bytecode.Item().ExecuteWithResult(&value, m_anyHandleTypeId, nullptr)) return nullptr;
  return value;
}

TBytecode* CASEngine::CompileEval(const std::string& code) {
  IASScript* script = CompileScriptWithResult(EvaluationBody(code).c_str(), m_anyHandleTypeId, nullptr);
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
    return generic ? m_engine->RegisterGlobalFunction(declaration, genericForm, asCALL_GENERIC, this)
                   : m_engine->RegisterGlobalFunction(declaration, native, asCALL_THISCALL_ASGLOBAL, this);
  };
  auto behaviour = [&](asEBehaviours kind, const asSFuncPtr& native, const asSFuncPtr& genericForm) {
    return generic
               ? m_engine->RegisterObjectBehaviour("bytecode", kind, "void f()", genericForm, asCALL_GENERIC)
               : m_engine->RegisterObjectBehaviour("bytecode", kind, "void f()", native, asCALL_THISCALL);
  };

  global("void print(const string &in)", asMETHOD(CASEngine, Print),
         asFUNCTION(+[](asIScriptGeneric* gen) { Self(gen).Print(StringArg(gen, 0)); }));
  global("double rand(double min=0,double max=1)", asMETHOD(CASEngine, Rand),
         asFUNCTION(+[](asIScriptGeneric* gen) {
           gen->SetReturnDouble(Self(gen).Rand(gen->GetArgDouble(0), gen->GetArgDouble(1)));
         }));
  if (m_systemAccess) {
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
  m_engine->RegisterObjectType("bytecode", 0, asOBJ_REF);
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
