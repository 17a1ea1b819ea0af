#pragma once

#include <Omber/AngelScriptEngine/ASScript.h>
#include <Omber/AngelScriptEngine/AngelScriptForward.h>
#include <Omber/AngelScriptEngine/ScriptCompileTrial.h>
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/AngelScriptEngine/ScriptUnlink.h>
#include <Omber/AngelScriptEngine/ScriptWatchdog.h>
#include <Omber/Core/CoreShare.h>
#include <Omber/Core/MemoryAccount.h>
#include <Omber/Core/Random.h>
#include <Omber/Core/RefCountItem.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Omber::Core {
class CWorkBudget;
class IMessageLog;
}  // namespace Omber::Core

namespace Omber::AngelScriptEngine {

class CScriptBuilder;

// Owns one AngelScript engine with one module, one execution context and one
// script builder (with #include, #if/#endif and #pragma), registers the add-on
// set and the framework's own script functions (print, rand, exec, compile,
// eval, compileEval, the type "bytecode", the XML and UTF-8 interfaces and, on
// request, system, file and filesystem), and compiles, runs and evaluates
// code, reporting compile messages and run-time exceptions to a message log:
//   compile messages as "Error: ", "Warning: " or plain lines ending in
//   " in " + section + "(" + row + ":" + column + ")";
//   exceptions as "Exception: " + text [+ " in " + section + "(row:col)"], type Error.
//
// Thread: no lock, no thread of its own. One thread at a time uses a wrapper
// and everything it compiled (a filter's script thread, the skin parser's
// thread, a skin model's thread); Cleanup and destruction happen on that
// thread. Nothing here is real-time safe: compiling and running scripts
// allocates. The time budget (SetTimeBudget) is what bounds a run.
//
// Compiles: no text reaches the compiler unchecked. A module's sections
// (each included file too) are checked together, and a snippet (CompileScript,
// exec, eval, compile, compileEval) on its own, against CScriptTextBounds: text
// nested past its bound (which would overflow the compiler's stack) or too
// costly to compile fails with "Error: Script not compiled: <the bound>" and
// its place. A compile made for a stretch of work (Core::CWorkBudget) does not
// start once that work is past its deadline and is charged to it. Every
// compile that passes the scan is first tried in the helper process
// (CScriptCompileTrial), never in a fork of this one: one that crashes there
// or passes a limit fails with "Error: Script not compiled: " and the reason;
// the verdict of each text is kept until the module changes, for the
// allowance it was reached under.
//
// Life cycle: SetDefaultLog and the options, Initialize, registrations through
// GetEngine (before the module is compiled), code sections, CompileModule,
// then compiling and running snippets; Cleanup or destruction at the end.
// Compiled snippets must be deleted before their wrapper is cleaned up,
// re-initialised or destroyed. Every operation that takes a log uses it for
// the call when it is not null, else the default log.
class CASEngine {
 public:
  // Source of monotonic time in nanoseconds for the time budget.
  using TClock = uint64_t (*)();

  // Registers an optional script interface that a higher layer provides.
  using TAddOnRegistration = void (*)(AngelScript::asIScriptEngine* engine);
  enum EAddOn { kOpenGLAddOn, kGraphicsAddOn, kGUIAddOn, kAddOnCount };

  CASEngine();
  virtual ~CASEngine();
  CASEngine(const CASEngine&) = delete;
  CASEngine& operator=(const CASEngine&) = delete;

  // The log used when an operation is given none; null drops the messages.
  void SetDefaultLog(Core::IMessageLog* log);

  // Whether the next Initialize registers the functions that reach outside
  // the script: "system" (runs shell commands with "/bin/sh -c", each with no
  // signal blocked and SIGPIPE at its default), the file and filesystem
  // add-ons and the XML file functions (XmlParseFile, XmlWriteFile). Off by
  // default; the owner turns it on only for scripts that come with the
  // plug-in itself (its data folder), never for a script or skin taken from a
  // preset, a state or another outside file.
  // Without it, an "#include" reads only a file whose real path lies below
  // the folder of a code section added to the engine (a file's folder, or
  // the folder that a section name such as "skin.xml#1" names); any other
  // include fails the section with an Error naming the file.
  void SetSystemAccess(bool allowed) { systemAccess_ = allowed; }
  bool HasSystemAccess() const { return systemAccess_; }

  // Limits every run started from the application (ExecuteScript,
  // ExecuteScriptWithResult, IASScript::Execute and ExecuteWithResult,
  // BeginCall/EndCall) to the given time, nested runs included: a script
  // still running when the budget is spent is aborted at its next loop
  // iteration or function call, the run returns false and an Error is
  // logged. A watchdog thread (CScriptWatchdog) measures the time, so a run
  // reads no clock; it aborts within an eighth of the budget (1 to 20 ms)
  // after the budget is spent. Zero (the default) means no limit. `clock`
  // replaces the monotonic clock that the watchdog reads (tests); null
  // selects the default. May be called at any time between runs.
  void SetTimeBudget(std::chrono::nanoseconds budget, TClock clock = nullptr);

  // Makes the runs started from the application share one budget of time
  // while the thread gives them no rest: the time of every outermost run is
  // added up, and the time between runs is taken off again (one nanosecond
  // of rest for one of running), so that a burst of runs (one paint of many
  // render scripts, one cascade of triggers) may spend the budget once, and
  // a thread that rests between its events always gets it back. A run that
  // starts with the budget spent is not run: it returns false at once and an
  // Error says so (once per burst); a run that starts with part of it left
  // gets that part as its time budget when it is less than its own. Zero
  // (the default) turns it off. Times are read from the clock of
  // SetTimeBudget, twice per outermost run.
  void SetBurstBudget(std::chrono::nanoseconds budget);

  // Bounds the runs to a share of a core (Core::CCoreShare::kPercent), one
  // share that every engine of one skin is given (null: none): each
  // outermost run is charged its thread's processor time, unless the work
  // around it is charged to that share already (a piece of the skin's work,
  // a timer's tick), and the skin's work of any second takes at most the
  // share of it together. Under a burst budget, a rest gives back only
  // share / (1 - share) of its length (a run of 10 ms is paid back by 30 ms
  // of rest at 25 %). A run that starts with the share of the last second
  // taken is not run (said on the skin's log, which counts repeats; without
  // one an Error says so once until runs start again); one that starts with
  // part of it left gets that part as its time budget. Runs made for the
  // work that is current on the calling thread now (a skin's load) are
  // neither bounded nor charged by the share.
  void SetCoreShare(std::shared_ptr<Core::CCoreShare> share);

  // The ceiling of this wrapper's script memory: what the script library,
  // its array add-on and the string type (ScriptString.h) allocate for this
  // wrapper's work (compiling, building, runs, clean-up) is charged to an
  // account of `limit` bytes (0 or less: no limit of its own), a part of
  // `whole` when that is given (the account of the skin the scripts belong
  // to), before it is taken. Past it, an allocation is refused: the script
  // ends with an exception ("Out of memory", with the limit named in the
  // log), an array or a string too large is refused before it is allocated,
  // and a module whose build passes it fails to compile. What a script keeps
  // between runs stays charged. Blocks taken before a change stay charged to
  // the account they were taken from. Every wrapper starts with
  // kDefaultMemoryLimit.
  static constexpr long long kDefaultMemoryLimit = 128LL << 20;
  void SetMemoryLimit(long long limit, std::shared_ptr<Core::CMemoryAccount> whole = nullptr);
  Core::CMemoryAccount& GetMemoryAccount() const { return charge_->GetAccount(); }

  // Clean-up, then a new engine with its add-ons, functions, context and
  // builder. False at the first step that fails; what was built stays until
  // the next clean-up.
  bool Initialize(Core::IMessageLog* log);
  // Releases the context, the engine and the builder, forgets the module,
  // clears the add-on flags and frees the calling thread's script memory.
  // The destructors that the release runs share one budget, the time budget
  // and at most kMaxEndBudget (kMaxEndBudget without one): one still running
  // when it is spent is aborted, those after it are not run, their objects
  // are freed all the same and an Error says so. Destructors run by a
  // collection between runs each have the time budget.
  static constexpr std::chrono::nanoseconds kMaxEndBudget = std::chrono::seconds(1);
  void Cleanup();

  // The engine, its interface registered first when it waits (see
  // SetDeferredInterface): whoever reaches the engine itself gets all of it.
  AngelScript::asIScriptEngine* GetEngine() {
    EnsureInterface();
    return engine_;
  }
  // The engine with those parts of the interface registered (and what they
  // need; EInterfacePart bits), for an owner that uses no more of it.
  AngelScript::asIScriptEngine* GetEngineWith(unsigned parts) {
    RegisterParts(parts);
    return engine_;
  }
  AngelScript::asIScriptContext* GetContext() const { return context_; }
  AngelScript::asIScriptModule* GetModule() const { return module_; }

  // Registers an application variable as a script global; true when the
  // engine accepted it.
  bool RegisterGlobalProperty(const char* declaration, void* address, Core::IMessageLog* log);
  // Starts a new module of that name through the builder (an existing one is
  // discarded).
  bool NewModule(const char* name, Core::IMessageLog* log);
  // Makes sure a module exists (an unnamed one is started on first need).
  bool CheckModule();
  bool AddCodeSectionFromFile(const char* path, Core::IMessageLog* log);
  // Reported line numbers are the code's own plus `lineOffset`.
  bool AddCodeSectionFromString(const char* sectionName, const char* code, Core::IMessageLog* log,
                                int lineOffset = 0);
  // True also for code that declares nothing (only comments, or empty): the
  // module is then empty. The module's global variables are initialised
  // after the build in the wrapper's context, under the time budget and the
  // memory ceiling like any run; a failed initialisation fails the compile
  // with an Error that gives its reason (the exception and its place, or the
  // limit that stopped it).
  bool CompileModule(Core::IMessageLog* log);

  // Compiles the code as the body of a function returning nothing, in the
  // scope of the module; messages name `sectionName` (default
  // "_LocalScript_") and the code's lines plus `lineOffset`. The caller owns
  // the result; null when it does not compile.
  // A snippet (compiled here, or by ExecuteScript, exec, eval, compile or
  // compileEval) that makes anonymous functions (lambdas) is compiled into
  // the module, once for each text, section and line offset, and stays there
  // while the module holds it (until it is built again or discarded): what
  // a script keeps of those functions may outlive the snippet, and the
  // library frees an anonymous function whose snippet is gone only when its
  // module does.
  IASScript* CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName = nullptr,
                           int lineOffset = 0);
  // The same with a function returning the type of `typeId`.
  IASScript* CompileScriptWithResult(const char* code, int typeId, Core::IMessageLog* log);

  // Compiles and runs the code once; true when the run finished.
  bool ExecuteScript(const char* code, Core::IMessageLog* log);
  // The same with a result of type `typeId` stored at `result`.
  bool ExecuteScriptWithResult(const char* code, void* result, int typeId, Core::IMessageLog* log);
  // The same with a "string" result: on success `result` receives a new[]
  // copy (the caller frees it with delete[]); on failure it is null.
  bool ExecuteScriptWithResult(const char* code, char*& result, Core::IMessageLog* log);

  // "OpenGL", "Om::Graphics" and "Om::GUI": true, registering the interface
  // the first time for this engine (through the registration installed with
  // SetAddOnRegistration, when there is one). Any other name, null, or no
  // engine: false.
  bool LoadAddOn(const char* name);

  // Installs the registration function of an optional interface for every
  // wrapper of the process; the layer that provides the interface calls this
  // once at start-up, before the first LoadAddOn. Any thread.
  static void SetAddOnRegistration(EAddOn addOn, TAddOnRegistration registration);

  // A deferred interface, for engines made by the hundred (a skin's
  // sub-skins each have one): set before Initialize, it makes Initialize
  // register none of the interface (the add-ons, this wrapper's functions,
  // then `completion`'s part, the owner's classes, with the add-ons
  // LoadAddOn was asked for meanwhile; false: a registration failed), and
  // each need registers the parts it may reach, with the parts they need.
  // A need is: the engine itself asked for (GetEngine, the type ids), a
  // global registered, a file section (its includes unread), a result of an
  // object type (all of it); or a text: the core part (string, array) for a
  // string or character literal or "[" (arrays, metadata), all of it for
  // "#" (directives), and the part of each name the text holds that a part
  // declares at global level (a type, function, variable, enum value,
  // funcdef or namespace; a property accessor's name without get_/set_).
  // The names are learned from the first engine of the same name, system
  // access and add-ons that registers its whole interface; until then every
  // need is all of it. A part that adds methods to another's type is one
  // with it (the string's utilities are the core's), so that a text reaches
  // through a name everything it could reach with the whole interface: a
  // text builds and runs the same with the parts it names. Each part
  // registered extends the configuration's name (`name` "(interface
  // deferred)" then "+core" and so on, NameConfiguration): engines that
  // register the same parts in the same order share their trials' text.
  // An engine whose scripts use none of the interface (a skin's one-line
  // sub-skin) so costs a small part of one that registers all of it (the
  // registration is most of an engine's making), one whose scripts use a
  // string the core's part.
  using TInterfaceCompletion = std::function<bool(AngelScript::asIScriptEngine& engine)>;
  // The parts of the interface, in the order of their registration, each
  // registered with those it needs (the owner's part needs all the others).
  enum EInterfacePart {
    kCorePart,  // string, its formatting and utilities, and array
    kMathPart,
    kDateTimePart,
    kFilePart,  // file and filesystem, with system access
    kHandlePart,
    kAnyPart,
    kDictionaryPart,
    kExceptionPart,
    kXMLPart,
    kUTF8Part,
    kFunctionsPart,  // this wrapper's (print, exec, eval, ...)
    kOwnerPart,      // `completion`'s, then the add-ons asked for
    kInterfacePartCount
  };
  static constexpr unsigned kWholeInterface = (1u << kInterfacePartCount) - 1;
  // `ownerNeeds`: the parts `completion`'s registrations build on (all the
  // others unless said).
  void SetDeferredInterface(std::string name, TInterfaceCompletion completion,
                            unsigned ownerNeeds = kWholeInterface & ~(1u << kOwnerPart));
  // Registers the interface now if it waits; false when a registration
  // failed (then and on every later call) or there is no engine.
  bool EnsureInterface();
  // Whether the interface is registered (always, for an engine that does
  // not defer it, once initialised).
  bool HasInterface() const { return engine_ != nullptr && registeredParts_ == kWholeInterface; }
  bool HasInterfacePart(EInterfacePart part) const {
    return engine_ != nullptr && (registeredParts_ & (1u << part)) != 0;
  }

  // Says that what is registered with the engine now is the owner's fixed
  // interface `name` (the same code registering the same declarations in
  // every engine of that name, with this wrapper's system access). While an
  // engine holds exactly that (add-ons loaded since through LoadAddOn are
  // followed by their names; any other registration ends it), the interface
  // text that compile trials need is written once per process for that name
  // and shared by every such engine, instead of once per engine. Kept until
  // the next clean-up.
  void NameConfiguration(const char* name);

  // Runs one function of the module (a callback the application looked up)
  // without a wrapping snippet: BeginCall prepares the context for it and
  // returns the context, on which the caller sets the arguments (SetArg...);
  // EndCall runs it under the time budget and, for a result type other than
  // void, stores the result at `result` as ExecuteWithResult does. True when
  // the run finished (and the result had the type). BeginCall returns null
  // without an engine or while the context is running, and with an Error
  // on the default log when the call cannot be prepared (the memory limit
  // named when it refused the call's stack); a successful BeginCall must be
  // followed by EndCall. Exceptions and an abort are reported to the
  // default log. Allocates nothing beyond what the script does.
  AngelScript::asIScriptContext* BeginCall(AngelScript::asIScriptFunction* function);
  bool EndCall(void* result, int typeId);

  // One incremental step of the garbage collector / a full cycle.
  virtual void GarbageCollect();
  virtual void ForceGarbageCollect();
  // Incremental collection at a bounded cost, meant to run once per block:
  // as many collector steps as the garbage-collected objects created since
  // the previous call ask for (eight per object plus two), at most
  // kMaxCollectSteps. Nothing when the collector holds no object. Memory then
  // stays flat for scripts that create fewer collected objects per call than
  // the bound allows.
  static constexpr unsigned kMaxCollectSteps = 4096;
  void CollectGarbageIncrementally();

  // Type ids of "any@" and "string" in the current engine (0 before Initialize).
  int GetAnyHandleTypeId() {
    EnsureInterface();
    return anyHandleTypeId_;
  }
  int GetStringTypeId() {
    EnsureInterface();
    return stringTypeId_;
  }

 private:
  class CASScript;
  class CLogScope;
  friend class CASScript;

  bool DoInitialize();
  // Registers the parts wanted and those they need that are not yet
  // registered; false once a registration failed.
  bool RegisterParts(unsigned wanted);
  bool RegisterPart(EInterfacePart part);
  bool LoadAddOn(EAddOn addOn, const char* name);
  bool RegisterFunctions();
  // Whether the text needs the deferred interface (and registers it if so).
  bool EnsureInterfaceFor(const char* text);
  std::string InterfaceNamesKey() const;
  AngelScript::asIScriptFunction* CreateScriptFunction(const char* code, int typeId, const char* sectionName,
                                                       int lineOffset);
  // Whether the function's code makes anonymous functions.
  static bool MakesAnonymousFunctions(AngelScript::asIScriptFunction& function);
  // The snippet of `text` (a compiled function's whole text) compiled into
  // the module under a name of its own, found again for the same text while
  // the module holds it; null when it does not compile.
  AngelScript::asIScriptFunction* KeptSnippet(const std::string& text, const char* section, int lineOffset);
  int LocalExecuteString(const char* code, void* result, int typeId);
  int RunPrepared();
  // Whether an outermost run may start now under the burst budget; sets the
  // watch's budget for it.
  // False (with an Error, once for the work) when the calling thread's current work is past its deadline.
  bool StartWorkRun();
  // Arms the watch for one outermost run: its time budget, cut to what is
  // left of the burst and of the current work budget; false when the burst
  // has nothing left.
  bool StartBurstRun();
  bool StartBurst(std::chrono::nanoseconds& wanted);
  // Says that the share is used up: on the skin's log, else once on this engine's.
  void SayShareUsed(char const* text);
  void EndBurstRun();
  bool InitialiseGlobals();
  std::chrono::nanoseconds EndBudget() const;
  // Says what the time budget stopped of the destructors run since the last
  // call (`end`: at the engine's end, under `budget`).
  void SayDestructorStops(std::chrono::nanoseconds budget, bool end);
  // A compile is one native call that no watchdog reaches: one made for a
  // stretch of work (a skin's load, a piece of its later work) is not started
  // once that work is past its deadline (false, with an Error once for the
  // work), and its time is charged to the work as soon as it ends (false when
  // that passed the deadline).
  // `place` (the module's sections, a snippet's section) is named in the refusal.
  bool StartWorkCompile(const std::string& place);
  bool EndWorkCompile(const std::string& place);
  // Tries the module's build (`function` null) or the snippet `function`
  // (compiled in `section` at `lineOffset`) in the helper process first
  // (CScriptCompileTrial), unless a verdict on the same text (`key`) since
  // the module last changed holds for this trial's allowance: true when the
  // process may make it; false, with an Error naming the reason and `place`,
  // when the trial refused it. The allowance is the default, cut to half of
  // what the current work and the current run have left; the helper's
  // processor time is charged where this thread's time is (the work, the
  // share of a core; a run's time budget counts the wait itself).
  bool TrialAccepts(std::string key, const std::string& place, const std::string* function = nullptr,
                    const char* section = nullptr, int lineOffset = 0);
  // The engine's registered interface for the helper, written again when
  // the registrations have changed.
  const std::string& TrialConfiguration(std::uint64_t& key);
  // The text naming the memory limit that refused an allocation.
  std::string MemoryLimitText() const;
  bool StoreResult(void* result, int typeId);
  void Log(int type, const char* text);

  static void MessageCallback(const AngelScript::asSMessageInfo* message, void* param);
  // Logs a compile message of the library (`libraryType`: asEMsgType) as
  // "Error: ", "Warning: " or a plain line, with its place.
  void LogCompileMessage(int libraryType, const char* section, int row, int column, const char* message);
  static int IncludeCallback(const char* include, const char* from, AngelScript::CScriptBuilder* builder,
                             void* param);
  // Notes the real folder of a section's name as a folder that includes may
  // read from.
  void AddIncludeFolder(const char* sectionName);
  static void ExceptionCallback(AngelScript::asIScriptContext* context, void* param);

  // Script functions.
  void Print(const std::string& text);
  double Rand(double min, double max);
  int System(const std::string& command);
  int SystemWithOutput(const std::string& command, std::string& output);
  bool ExecString(const std::string& code);
  bool ExecBytecode(Core::IRefCountItem<IASScript&>& bytecode);
  Core::IRefCountItem<IASScript&>* Compile(const std::string& code);
  AngelScript::CScriptAny* EvalString(const std::string& code);
  AngelScript::CScriptAny* EvalBytecode(Core::IRefCountItem<IASScript&>& bytecode);
  Core::IRefCountItem<IASScript&>* CompileEval(const std::string& code);

  AngelScript::asIScriptEngine* engine_ = nullptr;
  AngelScript::asIScriptContext* context_ = nullptr;
  AngelScript::asIScriptModule* module_ = nullptr;
  CScriptBuilder* builder_ = nullptr;
  Core::IMessageLog* currentLog_ = nullptr;
  // While a module builds: its messages, logged once the build has ended.
  std::vector<std::pair<int, std::string>>* heldMessages_ = nullptr;
  bool addOnLoaded_[kAddOnCount] = {};
  // The deferred interface (SetDeferredInterface): its name (empty: not
  // deferred), its owner's part, the parts registered (and whether every
  // registration succeeded), and the add-ons asked for before the owner's
  // part.
  std::string deferredName_;
  TInterfaceCompletion completion_;
  unsigned ownerNeeds_ = kWholeInterface & ~(1u << kOwnerPart);
  unsigned registeredParts_ = 0;
  bool partsOk_ = true;
  bool addOnPending_[kAddOnCount] = {};
  unsigned addOnsWithOwner_ = 0;
  int anyHandleTypeId_ = 0;
  int stringTypeId_ = 0;
  Core::CRandom random_;

  bool systemAccess_ = false;
  std::vector<std::string> includeFolders_;
  std::chrono::nanoseconds timeBudget_{0};
  TClock clock_ = nullptr;
  CScriptWatchdog::CWatch watch_;
  // Lets a collection run the destructors of dead chains in one pass.
  CDestructorRuns destructorRuns_;
  AngelScript::asIScriptFunction* callFunction_ = nullptr;
  int runDepth_ = 0;
  // Collected objects created so far (held + destroyed) at the last
  // incremental collection.
  unsigned collectedObjectsSeen_ = 0;

  // The script heap's account of this wrapper; never null.
  CScriptHeap::CCharge* charge_ = nullptr;
  // The handle members of the module's script classes, by their size, that
  // each charge of the wrapper counts (CScriptHeap::ObjectHandlesOf).
  std::shared_ptr<const CScriptHeap::TObjectHandles> objectHandles_;
  // The last exception's report (text and place), for the messages of
  // failed initialisations.
  std::string lastException_;
  // The last exception of the current outermost run, without the limit's words.
  std::string runException_;

  // Verdicts of the trials since the module last changed, by compiled text:
  // how far each holds, the Error that refused it (empty: accepted), the
  // allowance it was reached under and the helper's time for it.
  // kMaxTrialVerdictBytes of keys at most (then it starts again).
  struct STrialVerdict {
    int verdict = 0;
    std::string error;
    // The messages of a compile that ended with errors there: the report.
    std::vector<CScriptCompileTrial::SMessage> messages;
    std::chrono::nanoseconds allowance{0};
    std::chrono::nanoseconds used{0};
  };
  static constexpr std::size_t kMaxTrialVerdictBytes = 8u << 20;
  std::unordered_map<std::string, STrialVerdict> trialVerdicts_;
  std::size_t trialVerdictBytes_ = 0;
  // The key of the module's text in the helper (0: none given yet).
  std::uint64_t trialModuleKey_ = 0;
  // The interface sent to the helper (shared by the engines of one named
  // configuration), its key and the registrations' mark it was written at.
  std::shared_ptr<const std::string> trialConfiguration_;
  std::uint64_t trialConfigurationKey_ = 0;
  std::uint64_t trialConfigurationMark_ = 0;
  // The named configuration (NameConfiguration) and the registrations' mark
  // that is exactly it; empty: none.
  std::string knownConfiguration_;
  std::uint64_t knownConfigurationMark_ = 0;
  // Forgets the verdicts and the module's key: the module's text changed.
  void ForgetTrials();
  // Forgets the verdicts only: the module has gained a function (its key
  // stays, and the helper adds the function to what it built).
  void ForgetVerdicts();
  // The snippets compiled into the module after its build, in their order
  // (section, line offset and text as the helper's message fields), which
  // later snippets may name: the helper's module holds them too. Emptied
  // when a build or a new module replaces them.
  std::string keptFunctions_;
  void ForgetKeptFunctions();

  // The names of the snippets kept in the module (KeptSnippet), by their
  // text, section and line offset; for the module they were compiled into,
  // kMaxKeptSnippetBytes of keys at most (then it starts again). The names
  // are numbered for the engine's life.
  static constexpr std::size_t kMaxKeptSnippetBytes = 8u << 20;
  std::unordered_map<std::string, std::string> keptSnippets_;
  std::size_t keptSnippetBytes_ = 0;
  const AngelScript::asIScriptModule* keptSnippetsOf_ = nullptr;
  unsigned keptSnippetNames_ = 0;

  std::chrono::nanoseconds burstBudget_{0};
  // Time spent in the current burst and the clock at the end of the last
  // outermost run; the budget the watch has for the run being made.
  std::uint64_t burstSpent_ = 0;
  std::uint64_t lastRunEnd_ = 0;
  std::uint64_t runStart_ = 0;
  std::chrono::nanoseconds armedBudget_{0};
  bool burstRefusalLogged_ = false;
  // The share of a core (SetCoreShare; null: none), the work it leaves
  // alone, the current run's processor clock at its start, and whether the
  // share cut the current run's budget or refused runs.
  std::shared_ptr<Core::CCoreShare> coreShare_;
  std::weak_ptr<Core::CWorkBudget> shareExempt_;
  bool shareRun_ = false;
  // Whether the current run charges the share itself (no work around it does), and what it set
  // aside of the share (CCoreShare::Reserve).
  bool shareCharges_ = false;
  std::uint64_t shareReserved_ = 0;
  // The least part of what is free that a run is granted, while that much is free.
  static constexpr std::uint64_t kShareGrantFloor = 2000000;
  long long runProcessorStart_ = 0;
  bool shareCut_ = false;
  bool shareRefusalLogged_ = false;
  // Why StartBurst last refused a run (its message, "Error: Script not run: " then the reason), kept
  // without allocation so that the load that asked for the run can say it in its own log.
  char runRefusal_[300] = {};
  // The work budget that cut the armed budget of the current run, or null.
  Core::CWorkBudget* workCut_ = nullptr;
};

}  // namespace Omber::AngelScriptEngine
