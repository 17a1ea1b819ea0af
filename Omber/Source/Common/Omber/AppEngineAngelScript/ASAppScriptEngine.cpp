/*
 * Shows a model's objects to AngelScript as proxy objects, and compiles and runs a skin's scripts
 * against them. ConnectPreCompiledModel turns the object ids into a tree, derives script classes
 * from its shapes and records their layouts; ConnectModel then builds memory blocks with exactly
 * those layouts and registers them as script globals. Scripts given to AddLocalScript wait in
 * pendingScripts_ until CompileScripts, which compiles the module first. The recorded layouts are
 * kept after connecting, because a changed item count walks the blocks again. The factory applies
 * budgets, accounts and access rights before it initialises the engine.
 */
#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/AppEngineAngelScript/ASCollectionProxies.h>
#include <Omber/AppEngineAngelScript/ASGUI.h>
#include <Omber/AppEngineAngelScript/ASGraphics.h>
#include <Omber/AppEngineAngelScript/ASOpenGL.h>
#include <Omber/AppEngineAngelScript/ASPropertyProxies.h>
#include <Omber/AppEngineAngelScript/ASRegistration.h>
#include <Omber/AppEngineAngelScript/ASValueProxies.h>
#include <Omber/Core/WorkBudget.h>

#include <angelscript/scripthandle.h>

#include <cstring>
#include <new>
#include <unordered_set>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

// The log of one local script's runs: passes every message on, and names the script's section in
// the message of an aborted run, so that the skin author knows which script loops.
class CASAppScriptEngine::CSectionLog : public virtual Core::IMessageLog {
 public:
  explicit CSectionLog(std::string section) : section_(std::move(section)) {}
  // The target is held as a plain pointer, so a log set here has to live as long as the command
  // may run. With a null target messages are dropped.
  void SetTarget(Core::IMessageLog* target) { target_ = target; }
  void LogMessage(EMessageType type, char const* text, int level) override {
    if (target_ == nullptr || text == nullptr) return;
    static constexpr char kAborted[] = "Error: Script aborted";
    // The size of the array includes the closing NUL, so one is subtracted to get a prefix test.
    // For the section "knob.onClick", the text "Error: Script aborted" goes on as "Error: Script
    // aborted in knob.onClick".
    if (std::strncmp(text, kAborted, sizeof(kAborted) - 1) == 0) {
      target_->LogMessage(type, (std::string(text) + " in " + section_).c_str(), level);
      return;
    }
    target_->LogMessage(type, text, level);
  }

 private:
  std::string section_;
  Core::IMessageLog* target_ = nullptr;
};

// Holds the log of a local script command. It is the command's first base, so that the log is
// built before the command's script base receives it: converting a log that is not built yet to
// the interface (a virtual base of the log) would read the log's virtual table before it is set.
class CASAppScriptEngine::CSectionLogHolder {
 public:
  explicit CSectionLogHolder(std::string section) : sectionLog_(std::move(section)) {}

 protected:
  CSectionLog sectionLog_;
};

// The command of a local script. The engine drops every script it compiled when its AngelScript
// engine goes (clean-up, re-initialisation, destruction), so that no command keeps a function of
// an engine that is gone; a command deleted first leaves the engine's list.
class CASAppScriptEngine::CLocalScriptCommand : private CSectionLogHolder,
                                                public AngelScriptEngine::CASCommand {
 public:
  // The command starts without a script; CompileScripts supplies it later. Until then it serves as
  // a placeholder that the caller can already keep.
  CLocalScriptCommand(CASAppScriptEngine& engine, std::string section)
      : CSectionLogHolder(std::move(section)),
        CASCommand(nullptr, Core::kNotOwned, &sectionLog_),
        engine_(&engine) {}
  ~CLocalScriptCommand() override {
    // After Forget the pointer is null, so a command that outlives its engine does not reach into
    // the engine's list.
    if (engine_ != nullptr) engine_->liveCommands_.erase(this);
  }
  CSectionLog& GetLog() { return sectionLog_; }
  void SetTimeBudget(std::chrono::nanoseconds budget) { budget_ = budget; }

  // A budget of its own applies to an outermost run only: a nested run counts against the run that
  // called it.
  void Execute() override {
    AngelScriptEngine::CASEngine* wrapper = engine_ != nullptr ? &engine_->wrapper_ : nullptr;
    asIScriptContext* context = wrapper != nullptr ? wrapper->GetContext() : nullptr;
    // The three conditions are a budget of its own, an existing context, and a context that is not
    // executing. If another script is running and triggers this command, the state is active and
    // the caller's budget stays in force.
    bool const own = budget_.count() > 0 && context != nullptr && context->GetState() != asEXECUTION_ACTIVE;
    if (own) wrapper->SetTimeBudget(budget_);
    CASCommand::Execute();
    // Puts the engine-wide budget back, so the next command without a budget of its own does not
    // inherit this one.
    if (own) wrapper->SetTimeBudget(engine_->timeBudget_);
  }

  // Drops the script while the AngelScript engine still exists and cuts the link to the engine. It
  // leaves liveCommands_ alone, because ForgetCommands is iterating over that list when it calls
  // this.
  void Forget() {
    SetScript(nullptr, Core::kNotOwned);
    engine_ = nullptr;
  }

 private:
  CASAppScriptEngine* engine_;
  std::chrono::nanoseconds budget_{0};
};

namespace {

constexpr char kNamespace[] = "Om";

void GetObjectByIdGeneric(asIScriptGeneric* gen) {
  // The auxiliary pointer is the `this` given when the function was registered in Initialize,
  // which is how a plain function finds its engine.
  auto* engine = static_cast<CASAppScriptEngine*>(gen->GetAuxiliary());
  auto const& id = *static_cast<std::string const*>(gen->GetArgAddress(0));
  // The return location is raw memory in the generic calling convention, so the handle is
  // constructed in place rather than assigned.
  new (gen->GetAddressOfReturnLocation()) CScriptHandle(engine->GetObjectById(id));
}

template <class T>
T* Facet(Runtime::IDynamicObject* object) {
  // CastTo returns an untyped pointer for the interface id it is given; id and cast use the same
  // T, so they cannot drift apart. Null stays null.
  return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
}

// The base-10 index of an item name "[N]"; -1 when it is not a non-negative integer.
long ParseItemIndex(std::string const& name) {
  // The shortest valid name has three characters. "[12]" gives 12, while "[]", "[-1]" and "[1a]"
  // give -1.
  if (name.size() < 3 || name.front() != '[' || name.back() != ']') return -1;
  long value = 0;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    char const c = name[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    // The index later becomes an item count, so it is capped at 16777216. Testing after each digit
    // also prevents overflow: the largest value reached before a rejection is 16777216 * 10 + 9,
    // which fits in 32 bits.
    if (value > 1 << 24) return -1;
  }
  return value;
}

// Whether a declaration "<type>@ <name>" can be registered: the type exists and the name is an
// identifier, not a keyword. The script library marks its whole configuration invalid after one
// failed registration, which would keep every script of the skin from compiling; such a member is
// left out instead (its slot stays, so the offsets of the others do not move).
bool CanDeclare(asIScriptEngine* engine, std::string const& typeName, std::string const& name) {
  if (name.empty() || engine->GetTypeInfoByDecl(typeName.c_str()) == nullptr) return false;
  asUINT length = 0;
  // ParseToken reads just the first token, so its length must cover the whole name: "a-b" starts
  // with the identifier "a" of length 1, but has size 3 and is refused.
  return engine->ParseToken(name.c_str(), name.size(), &length) == asTC_IDENTIFIER && length == name.size();
}

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Tree nodes.

void CASAppScriptEngine::CAppModelTreeNode::Clear() {
  // The two maps own their nodes. The model objects that the nodes point to are not deleted here.
  for (auto& [name, node] : children) delete node;
  for (auto& [name, node] : items) delete node;
  children.clear();
  items.clear();
}

// Returns the node of that name, creating it if needed, so ids with a common prefix share nodes:
// "a.b" and "a.c" meet in one "a". The class name is taken at creation alone, whereas the path is
// written on each call. Null means a name that cannot be placed, and the caller then gives up the
// id.
CASAppScriptEngine::CAppModelTreeNode* CASAppScriptEngine::CAppModelTreeNode::AddChild(
    std::string const& name, Runtime::IDynamicObject* nodeObject, Core::CCharString const& nodePath,
    Core::CCharString const& nodeClassName) {
  if (name.empty()) return nullptr;
  std::map<std::string, CAppModelTreeNode*>* map = &children;
  std::string key = name;
  if (name.front() == '[') {
    // Item names such as "[2]" go into their own map, apart from the named members. A piece with
    // text after the bracket, such as "[2]x", is refused.
    if (name.back() != ']') return nullptr;
    map = &items;
  } else if (name == "default") {
    // A script keyword cannot name a member.
    key = "defaultValue";
  }
  CAppModelTreeNode*& node = (*map)[key];
  if (node == nullptr) {
    node = new CAppModelTreeNode;
    node->className = nodeClassName;
  }
  // A null object leaves the one already stored, so passing through a node on the way to a child
  // does not erase its object.
  if (nodeObject != nullptr) node->object = nodeObject;
  node->path = nodePath;
  return node;
}

// Construction and life.

CASAppScriptEngine::CASAppScriptEngine(Core::IMessageLog* log)
    : defaultLog_(log),
      objectAdded_(this, &CASAppScriptEngine::OnObjectAdded),
      objectRemoved_(this, &CASAppScriptEngine::OnObjectRemoved),
      countWillChange_(this, &CASAppScriptEngine::OnCountWillChange),
      countChanged_(this, &CASAppScriptEngine::OnCountChanged) {
  wrapper_.SetDefaultLog(log);
}

// CleanUp takes the script from each command that is still alive and cuts its link to this engine,
// so holders may delete their commands afterwards.
CASAppScriptEngine::~CASAppScriptEngine() {
  CleanUp();
  pendingScripts_.clear();
}

// Zero and negative budgets are both stored as zero. The value is kept here as well as in the
// wrapper, because Initialize applies it again and Execute restores it after a command with its
// own budget. With a shared run budget the burst limit follows it.
void CASAppScriptEngine::SetTimeBudget(std::chrono::nanoseconds budget) {
  timeBudget_ = budget.count() > 0 ? budget : std::chrono::nanoseconds(0);
  wrapper_.SetTimeBudget(timeBudget_);
  if (sharedRunBudget_) wrapper_.SetBurstBudget(timeBudget_);
}

// Works before or after SetTimeBudget: whichever comes second brings the burst budget in line with
// the stored time budget. Without sharing the burst budget is set to zero.
void CASAppScriptEngine::SetSharedRunBudget(bool shared) {
  sharedRunBudget_ = shared;
  wrapper_.SetBurstBudget(shared ? timeBudget_ : std::chrono::nanoseconds(0));
}

void CASAppScriptEngine::SetCoreShare(std::shared_ptr<Core::CCoreShare> share) {
  // The runs after the work current now (the skin's load) take their part of the skin's share.
  wrapper_.SetCoreShare(std::move(share));
}

void CASAppScriptEngine::SetMemoryAccount(std::shared_ptr<Core::CMemoryAccount> whole, long long limit) {
  wrapper_.SetMemoryLimit(limit, std::move(whole));
}

void CASAppScriptEngine::ReleaseObjects() {
  if (objects_ != nullptr) {
    objects_->Release();
    objects_ = nullptr;
  }
  // Buffers of earlier connections were kept for the script globals that point into them. CleanUp,
  // which removes the AngelScript engine as well, is where they can go.
  for (CASObjectsBuffer* buffer : retiredBuffers_) buffer->Release();
  retiredBuffers_.clear();
}

// The commands are not deleted, since they belong to whoever asked for them. They remain valid
// objects without a script.
void CASAppScriptEngine::ForgetCommands() {
  for (CLocalScriptCommand* command : liveCommands_) command->Forget();
  liveCommands_.clear();
}

// The order matters. Disconnect ends the listening and the links to the model, then the proxy
// blocks are released, and the commands give up their scripts before the wrapper removes the
// engine those scripts belong to. The layouts describe classes of that engine and are cleared with
// it.
void CASAppScriptEngine::CleanUp() {
  Disconnect();
  ReleaseObjects();
  ForgetCommands();
  wrapper_.Cleanup();
  classLayouts_.clear();
  rootLayout_.clear();
}

// Starts from a clean state, so it can be called again on an engine already in use. Add-on
// functions and the deferred interface are handed over before the wrapper initialises.
bool CASAppScriptEngine::Initialize() {
  CleanUp();
  AngelScriptEngine::CASEngine::SetAddOnRegistration(AngelScriptEngine::CASEngine::kGUIAddOn, RegisterGUI);
  AngelScriptEngine::CASEngine::SetAddOnRegistration(AngelScriptEngine::CASEngine::kOpenGLAddOn,
                                                     RegisterOpenGL);
  AngelScriptEngine::CASEngine::SetAddOnRegistration(AngelScriptEngine::CASEngine::kGraphicsAddOn,
                                                     RegisterGraphics);
  // The proxy classes and getObjectById come with the engine's interface, on its first need: a
  // skin's script that uses none of it (a sub-skin's few lines) costs no registration.
  wrapper_.SetDeferredInterface(
      "skin engine",
      [this](asIScriptEngine& engine) {
        bool ok = CASProxyBase::RegisterASClass(&engine, nullptr, kNamespace);
        // The call stands to the left of `&& ok`, so the remaining classes are still registered
        // after one has failed, while the failure is kept in the result.
        ok = CASEventProviderProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstCaptureParamProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASCaptureParamProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstCaptureCurveProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASCaptureCurveProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstCaptureSurfaceProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASCaptureSurfaceProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstCaptureCustomPropertyProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASCaptureCustomPropertyProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstObjectsGroupProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASObjectsGroupProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstCaptureStringProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASCaptureStringProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        ok = CASConstActionProxy::RegisterASClass(&engine, nullptr, kNamespace) && ok;
        // Registering `this` as the auxiliary object ties the function to this engine. The
        // registration is evaluated before `ok`, so it takes place whatever became of the classes.
        return engine.RegisterGlobalFunction("ref@ getObjectById(const string &in)",
                                             asFUNCTION(GetObjectByIdGeneric), asCALL_GENERIC, this) >= 0 &&
               ok;
      },
      // What the proxies and "Om::GUI" declare with: strings, arrays,
      // dictionaries (a proxy's state) and handles (getObjectById).
      (1u << AngelScriptEngine::CASEngine::kCorePart) |
          (1u << AngelScriptEngine::CASEngine::kDictionaryPart) |
          (1u << AngelScriptEngine::CASEngine::kHandlePart));
  if (!wrapper_.Initialize(nullptr)) return false;
  // The budget may have been set before this point, as the factory does, so the stored value is
  // applied to the newly initialised engine.
  wrapper_.SetTimeBudget(timeBudget_);
  return true;
}

// Has to run while the dictionary is still alive, since it unregisters the listeners there.
// Calling it when nothing is connected does nothing.
void CASAppScriptEngine::StopListeningToDictionary() {
  if (dictionary_ == nullptr) return;
  dictionary_->GetObjectAddedEvent().RemoveListener(objectAdded_);
  dictionary_->GetObjectWillBeRemovedEvent().RemoveListener(objectRemoved_);
  dictionary_ = nullptr;
}

void CASAppScriptEngine::Disconnect() {
  moduleCompiled_ = false;
  // Commands whose scripts still wait for compilation are left without one. Commands already
  // compiled are not in this list and keep theirs until ForgetCommands.
  for (ScriptData& record : pendingScripts_)
    if (record.command != nullptr) record.command->SetScript(nullptr, Core::kNotOwned);
  pendingScripts_.clear();
  // Scripts may still hold handles: the buffer stays (dead) until the next connection.
  if (objects_ != nullptr) objects_->Disconnect();
  // The remaining tables belong to the connection and are rebuilt by the next one. classCounter_
  // is not reset: the AngelScript engine still holds the classes registered so far, and a
  // restarted counter would produce their names again.
  objectCount_ = 0;
  StopListeningToDictionary();
  topLevelTypes_.clear();
  itemsPerCollection_.clear();
  classNames_.clear();
  generatedClasses_.clear();
  namedClasses_.clear();
}

// The model.

bool CASAppScriptEngine::SetObjectClassName(char const* objectId, char const* className) {
  if (objectId == nullptr || className == nullptr) return false;
  // The first name given to an id wins; a second call for the same id returns false. Ids of items
  // are compared in the form that _AddObjectToTree builds, with empty brackets, as in
  // "list[].gain". Names must be given before ConnectPreCompiledModel, which reads them while
  // building its tree, and they are cleared when ConnectModel finishes.
  return classNames_.emplace(objectId, className).second;
}

// Walks the id part by part, creating missing nodes, and puts the object on the last one. For
// "a.b[2].c" the nodes are "a", "b", "[2]" and "c", with the paths "a", "a.b", "a.b[]" and
// "a.b[].c". Because the index is left out of the path, the items of a collection share one path,
// and with it one skin class name and one recorded size.
void CASAppScriptEngine::_AddObjectToTree(CAppModelTreeNode& root, char const* id,
                                          Runtime::IDynamicObject* object) {
  if (id == nullptr) return;
  CAppModelTreeNode* node = &root;
  std::string path;
  // Descends one level. `path` must already include the new part, since it is used both to look up
  // the class name and as the path stored in the node.
  auto step = [&](std::string const& name) {
    auto const found = classNames_.find(path);
    Core::CCharString const className(found != classNames_.end() ? found->second.c_str() : "");
    node = node->AddChild(name, nullptr, Core::CCharString(path.c_str()), className);
  };
  std::string const text(id);
  std::size_t start = 0;
  while (node != nullptr && start <= text.size()) {
    std::size_t end = text.find('.', start);
    if (end == std::string::npos) end = text.size();
    std::string const part = text.substr(start, end - start);
    start = end + 1;
    // Empty parts are skipped, so "a..b" leads to the same node as "a.b", and a trailing dot has
    // no effect.
    if (part.empty()) {
      if (end == text.size()) break;
      continue;
    }
    std::size_t bracket = part.find('[');
    std::string const name = part.substr(0, bracket);
    if (!path.empty()) path += ".";
    path += name;
    step(name);
    // Takes several indices in turn: "b[1][2]" steps through "b", "[1]" and "[2]", and the path
    // grows to "b[][]".
    while (node != nullptr && bracket != std::string::npos) {
      std::size_t const next = part.find('[', bracket + 1);
      std::string const piece =
          part.substr(bracket, next == std::string::npos ? std::string::npos : next - bracket);
      bracket = next;
      path += "[]";
      step(piece);
    }
    if (end == text.size()) break;
  }
  // The object is set on the node reached last. A refused name leaves node null, and an id without
  // usable parts leaves it at the root; in both cases the object is not placed.
  if (node != nullptr && node != &root) node->object = object;
}

void CASAppScriptEngine::BuildTree(CAppModelTreeNode& root,
                                   AppEngine::IConstAppObjectsDictionary const& objects) {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> items(objects.BuildConstIterator());
  if (!ids || !items) return;
  // Ids and objects come from two separate iterators that are advanced together, so the pairing
  // relies on both visiting the dictionary in the same order. The loop ends with the shorter of
  // them.
  for (ids->First(), items->First(); !ids->IsNull() && !items->IsNull(); ids->Next(), items->Next())
    _AddObjectToTree(root, ids->Item(), const_cast<Runtime::IDynamicObject*>(items->Item()));
}

// Writes the shape of a class as text, which serves as a key for comparing classes. Base "Param"
// with one member "lo" of type "Om::Param" gives "Param{Om::Param lo;}"; a collection adds its
// item type followed by "[];". Members come from a sorted map, so the order of the ids in the
// model does not change the text.
void CASAppScriptEngine::_BuildClassDef(std::string& definition, std::string const& baseClassName,
                                        std::vector<ASFieldClassInfo> const& members,
                                        ASFieldClassInfo const* collection) {
  definition = baseClassName + "{";
  if (collection != nullptr) definition += collection->typeName + "[];";
  for (ASFieldClassInfo const& member : members) definition += member.typeName + " " + member.name + ";";
  definition += "}";
}

// Registers the proxy class for the kind under the given name, then adds one handle property for
// each member that can be declared. The slots lie behind the proxy object in the block that
// RecursiveBuildObject allocates, so the offsets computed here and the slots filled there must
// agree.
int CASAppScriptEngine::_DoRegisterASClass(asIScriptEngine* engine, int kind, char const* className,
                                           char const* nameSpace,
                                           std::vector<ASFieldClassInfo> const& members,
                                           ASFieldClassInfo const* collection) {
  switch (kind) {
    case kParamClass:
      CASCaptureParamProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kConstParamClass:
      CASConstCaptureParamProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kStringClass:
      CASCaptureStringProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kConstStringClass:
      CASConstCaptureStringProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kCurveClass:
      CASCaptureCurveProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kConstCurveClass:
      CASConstCaptureCurveProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kSurfaceClass:
      CASCaptureSurfaceProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kConstSurfaceClass:
      CASConstCaptureSurfaceProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kPropertyClass:
      CASCaptureCustomPropertyProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kConstPropertyClass:
      CASConstCaptureCustomPropertyProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kGroupClass:
      CASObjectsGroupProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kConstGroupClass:
      CASConstObjectsGroupProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kActionClass:
      CASConstActionProxy::RegisterASClass(engine, className, nameSpace);
      break;
    case kCollectionClass:
      CASCollectionProxy::RegisterASClass(
          engine, className, collection != nullptr ? collection->typeName.c_str() : nullptr, nameSpace);
      break;
    case kEventClass:
      CASEventProviderProxy::RegisterASClass(engine, className, nameSpace);
      break;
    default:
      CASProxyBase::RegisterASClass(engine, className, nameSpace);
      break;
  }
  // With a proxy of 40 bytes and 8-byte pointers, for example, the members lie at offsets 40, 48
  // and 56. The offset advances even for a member that could not be declared.
  std::size_t offset = GetASProxyObjectSizeForType(kind);
  int count = 1;
  for (ASFieldClassInfo const& member : members) {
    {
      CASNamespaceScope scope(engine, nameSpace);
      if (CanDeclare(engine, member.typeName, member.name))
        engine->RegisterObjectProperty(className, (member.typeName + "@ " + member.name).c_str(),
                                       static_cast<int>(offset));
    }
    offset += sizeof(void*);
    count += member.count;
  }
  return count;
}

// Works from the leaves up: the children's type names must be known before the definition of their
// parent can be written. Returns the number of proxy objects in the node's own buffer, itself
// included. A node with two leaves gives 3; the items of a collection are not added, because they
// live in buffers of their own.
int CASAppScriptEngine::RecursiveBuildClass(CAppModelTreeNode& node, std::string& typeName,
                                            Core::IMessageLog* log) {
  std::vector<ASFieldClassInfo> members;
  for (auto& [name, child] : node.children) {
    ASFieldClassInfo member;
    member.count = RecursiveBuildClass(*child, member.typeName, log);
    member.name = name;
    if (member.count != 0 && !member.typeName.empty() && !member.name.empty()) members.push_back(member);
  }
  ASFieldClassInfo collection;
  bool const hasCollection = !node.items.empty();
  if (hasCollection) {
    // The first item in text order stands for the others: its type becomes the item type of the
    // whole collection, and its count the size recorded for an item's buffer.
    auto& [name, item] = *node.items.begin();
    collection.count = RecursiveBuildClass(*item, collection.typeName, log);
    collection.name = name;
  }
  // The root has no class of its own. Its members become the script globals, so their types are
  // kept for ConnectModel, and the count covers the objects below the root.
  if (&node == treeRoot_) {
    int count = 0;
    for (ASFieldClassInfo const& member : members) {
      topLevelTypes_.emplace(member.name, member.typeName);
      count += member.count;
    }
    typeName.clear();
    return count;
  }
  int const kind = GetBaseClassType(node.object);
  std::string const base = GetASClassNameForType(kind);
  // A node without members or items needs no new class; the general proxy class, such as
  // "Om::Param", describes it fully. Its layout is recorded all the same, because objects are
  // built from layouts.
  if (members.empty() && !hasCollection) {
    typeName = std::string(kNamespace) + "::" + base;
    classLayouts_.emplace(typeName, CClassLayout{kind, {}, std::string()});
    return 1;
  }
  std::string const path(node.path.GetChar());
  // The items share this path, so the size noted for the first collection found there applies to
  // the others with the same path.
  if (kind == kCollectionClass && hasCollection && !path.empty())
    itemsPerCollection_.emplace(path, static_cast<unsigned long>(collection.count));
  std::string definition;
  _BuildClassDef(definition, base, members, hasCollection ? &collection : nullptr);
  int count = 1;
  for (ASFieldClassInfo const& member : members) count += member.count;
  std::string className;
  // A class to register: the model has objects, and scripts may reach them.
  asIScriptEngine* engine = ModelEngine();
  // Nodes of the same shape share one class: the definition text is the key, and a class is
  // registered just once for it during a connection.
  auto const generated = generatedClasses_.find(definition);
  if (generated != generatedClasses_.end()) {
    className = generated->second;
  } else {
    // Base "Param" with the counter at 6 gives "_ParamClass7". The counter keeps the names
    // distinct even where two shapes have the same base.
    className = "_" + base + "Class" + std::to_string(++classCounter_);
    generatedClasses_.emplace(definition, className);
    if (engine != nullptr)
      _DoRegisterASClass(engine, kind, className.c_str(), kNamespace, members,
                         hasCollection ? &collection : nullptr);
  }
  typeName = std::string(kNamespace) + "::" + className;
  CClassLayout layout{kind, members, hasCollection ? collection.typeName : std::string()};
  // The layout is recorded even without an engine. RecursiveBuildObject and RecursiveUpdateObject
  // later find the member order and the item type through this name.
  classLayouts_.emplace(typeName, layout);
  std::string const skinName(node.className.GetChar());
  if (!skinName.empty()) {
    // A class name given by the skin is bound to the first shape that uses it. A later node of the
    // same shape gets the same class; one of another shape keeps its generated class, so its
    // objects still work, and the conflict is reported if there is a log.
    auto const named = namedClasses_.find(skinName);
    if (named != namedClasses_.end()) {
      if (named->second == definition) {
        typeName = skinName;
      } else if (log != nullptr) {
        log->LogMessage(Core::IMessageLog::kWarning,
                        (path + " is incompatible with previous definition of " + skinName + ":\n" +
                         definition + "\nvs\n" + named->second)
                            .c_str(),
                        0);
      }
    } else {
      namedClasses_.emplace(skinName, definition);
      // The skin's own class is registered in the global namespace, so scripts write its name
      // without "Om::". It has the same members as the generated class, and so the same layout.
      if (engine != nullptr)
        _DoRegisterASClass(engine, kind, skinName.c_str(), "", members,
                           hasCollection ? &collection : nullptr);
      typeName = skinName;
      classLayouts_.emplace(typeName, layout);
    }
  }
  return count;
}

asIScriptEngine* CASAppScriptEngine::ModelEngine() {
  // The model's classes and objects need the owner's part of the interface (the proxy classes), not
  // all of it: a script reaches the rest through the names it uses.
  return wrapper_.GetEngineWith(1u << AngelScriptEngine::CASEngine::kOwnerPart);
}

bool CASAppScriptEngine::ConnectPreCompiledModel(AppEngine::IConstAppObjectsDictionary& objects,
                                                 Core::IMessageLog* log) {
  // This tree serves to derive the classes and is gone at the end of the call. ConnectModel builds
  // a new one, so the dictionary it receives may hold other objects than this one.
  CAppModelTreeNode root(true);
  BuildTree(root, objects);
  std::string typeName;
  // Marks the node that RecursiveBuildClass must treat as the root. The pointer is cleared right
  // after the call because it refers to a local variable.
  treeRoot_ = &root;
  // The count is kept for ConnectModel, which passes it to the new objects buffer.
  objectCount_ = RecursiveBuildClass(root, typeName, log);
  treeRoot_ = nullptr;
  return true;
}

// The type of a plain class ("Om::Param"), or of a class whose layout was recorded.
CASAppScriptEngine::CClassLayout const* CASAppScriptEngine::FindLayout(std::string const& typeName) const {
  auto const found = classLayouts_.find(typeName);
  return found != classLayouts_.end() ? &found->second : nullptr;
}

// Builds the proxy for a node, and those of its members below it, in blocks registered with
// `buffer`. Returns the start of the block, or null without an engine or a recorded layout; the
// caller stores that null in the slot, and scripts see an empty handle there.
unsigned char* CASAppScriptEngine::RecursiveBuildObject(CAppModelTreeNode& node, CASObjectsBuffer& buffer,
                                                        std::string const& typeName) {
  if (ModelEngine() == nullptr) return nullptr;
  CClassLayout const* layout = FindLayout(typeName);
  if (layout == nullptr) return nullptr;
  // The object takes the layout of its class, whatever the node's own shape: scripts compiled
  // against the class read exactly these slots. A model object of another kind than the class's
  // gives a proxy of the class's kind without object (dead).
  int const kind = layout->kind;
  std::size_t const proxySize = GetASProxyObjectSizeForType(kind);
  std::size_t const size = proxySize + layout->members.size() * sizeof(void*);
  // The trailing parentheses zero the memory, so the slots are null until they are filled. A proxy
  // of 40 bytes with three members takes 64 bytes where pointers have 8.
  auto* block = new unsigned char[size]();
  buffer.AddBuffer(block);
  Runtime::IDynamicObject* object = GetBaseClassType(node.object) == kind ? node.object : nullptr;
  switch (kind) {
    case kParamClass:
      new (block) CASCaptureParamProxy(buffer, Facet<DataModel::ICaptureParam>(object));
      break;
    case kConstParamClass:
      new (block) CASConstCaptureParamProxy(buffer, Facet<DataModel::IConstCaptureParam>(object));
      break;
    case kStringClass:
      new (block) CASCaptureStringProxy(buffer, Facet<DataModel::ICaptureString>(object));
      break;
    case kConstStringClass:
      new (block) CASConstCaptureStringProxy(buffer, Facet<DataModel::IConstCaptureString>(object));
      break;
    case kCurveClass:
      new (block) CASCaptureCurveProxy(buffer, Facet<DataModel::ICaptureCurve>(object));
      break;
    case kConstCurveClass:
      new (block) CASConstCaptureCurveProxy(buffer, Facet<DataModel::IConstCaptureCurve>(object));
      break;
    case kSurfaceClass:
      new (block) CASCaptureSurfaceProxy(buffer, Facet<DataModel::ICaptureSurface>(object));
      break;
    case kConstSurfaceClass:
      new (block) CASConstCaptureSurfaceProxy(buffer, Facet<DataModel::IConstCaptureSurface>(object));
      break;
    case kPropertyClass:
      new (block) CASCaptureCustomPropertyProxy(buffer, object);
      break;
    case kConstPropertyClass:
      new (block) CASConstCaptureCustomPropertyProxy(buffer, object);
      break;
    case kGroupClass:
      new (block) CASObjectsGroupProxy(buffer, object, this);
      break;
    case kConstGroupClass:
      new (block) CASConstObjectsGroupProxy(buffer, object, this);
      break;
    case kActionClass:
      new (block) CASConstActionProxy(buffer, Facet<DataModel::Objects::IConstAction>(object));
      break;
    case kCollectionClass: {
      std::string const path(node.path.GetChar());
      auto* proxy =
          new (block) CASCollectionProxy(buffer, Facet<DataModel::IConstCollection>(object),
                                         GetCollectionItemsSize(path), countWillChange_, countChanged_);
      // The previous count is 0 because the proxy has just been made: its items are built from
      // scratch, with none to update in place.
      BuildItems(node, *proxy, *layout, 0);
      break;
    }
    case kEventClass:
      new (block) CASEventProviderProxy(buffer, Facet<Core::IEventProvider>(object));
      break;
    default:
      new (block) CASProxyBase(buffer);
      break;
  }
  auto** slots = reinterpret_cast<unsigned char**>(block + proxySize);
  for (std::size_t i = 0; i < layout->members.size(); ++i) {
    ASFieldClassInfo const& member = layout->members[i];
    auto const child = node.children.find(member.name);
    // Members are looked up by the class's names, not by the node's. A member missing from this
    // model gets a null slot, and a child that the class does not know is passed over.
    slots[i] = child != node.children.end() ? RecursiveBuildObject(*child->second, buffer, member.typeName)
                                            : nullptr;
  }
  return block;
}

// Gives each item of the node its own buffer and root object in the collection. previousCount is
// the number of items shown before the change, or 0 for a new collection.
void CASAppScriptEngine::BuildItems(CAppModelTreeNode& node, CASCollectionProxy& proxy,
                                    CClassLayout const& layout, int previousCount) {
  proxy.SetItemsCount(static_cast<int>(node.items.size()));
  for (auto& [name, item] : node.items) {
    long const index = ParseItemIndex(name);
    if (index < 0) continue;
    // Indices may have gaps. Items "[0]" and "[5]" first set the count to 2, and index 5 then
    // raises it to 6.
    if (index >= proxy.GetItemsCount()) proxy.SetItemsCount(static_cast<int>(index) + 1);
    CASObjectsBuffer* buffer = proxy.GetBuffer(static_cast<int>(index));
    // An item that was already shown keeps its block, so handles held by scripts still point to
    // the same object, and just its nested collections are refreshed. If a collection shrinks from
    // 4 items to 2 and grows back to 4, previousCount is 2 and items 2 and 3 are built anew.
    if (index < previousCount && buffer->IsInitialized()) {
      RecursiveUpdateObject(*item, buffer->GetRootObject(), layout.itemType);
    } else {
      buffer->Initialize();
      buffer->SetRootObject(RecursiveBuildObject(*item, *buffer, layout.itemType));
    }
  }
}

// Brings the collections below an existing block up to date after a count change. The proxies of
// other kinds are left as they are; they are passed through to reach collections nested deeper. A
// null block, from an object that could not be built, ends the descent.
void CASAppScriptEngine::RecursiveUpdateObject(CAppModelTreeNode& node, unsigned char* block,
                                               std::string const& typeName) {
  if (ModelEngine() == nullptr || block == nullptr) return;
  CClassLayout const* layout = FindLayout(typeName);
  if (layout == nullptr) return;
  auto* proxy = reinterpret_cast<CASProxyBase*>(block);
  // Both the class and the proxy itself must be a collection before the cast, and the node must
  // still have a collection object behind it.
  if (layout->kind == kCollectionClass && proxy->GetKind() == kCollectionClass &&
      Facet<DataModel::IConstCollection>(node.object) != nullptr) {
    auto* collection = static_cast<CASCollectionProxy*>(proxy);
    // The old count is read as an argument before BuildItems sets the new one; that is how it can
    // tell the items already shown from those added.
    BuildItems(node, *collection, *layout, collection->GetItemsCount());
  }
  auto** slots = reinterpret_cast<unsigned char**>(block + GetASProxyObjectSizeForType(layout->kind));
  for (std::size_t i = 0; i < layout->members.size(); ++i) {
    ASFieldClassInfo const& member = layout->members[i];
    auto const child = node.children.find(member.name);
    if (child != node.children.end()) RecursiveUpdateObject(*child->second, slots[i], member.typeName);
  }
}

unsigned long CASAppScriptEngine::GetCollectionItemsSize(std::string const& path) const {
  auto const found = itemsPerCollection_.find(path);
  // Zero stands for a path without a recorded size, such as that of a collection that had no items
  // when the classes were built.
  return found != itemsPerCollection_.end() ? found->second : 0;
}

// Expects ConnectPreCompiledModel to have run before, since the globals, their types and the
// object count come from there. Without those types no object becomes a global.
bool CASAppScriptEngine::ConnectModel(AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog*) {
  // The listeners must leave the old dictionary before dictionary_ is overwritten, as nothing else
  // remembers where they were registered.
  StopListeningToDictionary();
  dictionary_ = &objects;
  CAppModelTreeNode root(true);
  BuildTree(root, objects);
  dictionary_->GetObjectAddedEvent().AddListener(objectAdded_);
  dictionary_->GetObjectWillBeRemovedEvent().AddListener(objectRemoved_);
  if (objects_ != nullptr) {
    // The script globals of the previous connection stay registered in this script engine and point
    // into its blocks: the buffer stays (dead) until the script engine goes.
    objects_->Disconnect();
    retiredBuffers_.push_back(objects_);
    objects_ = nullptr;
  }
  objects_ = new CASObjectsBuffer(static_cast<unsigned long>(objectCount_ > 0 ? objectCount_ : 0));
  objects_->Initialize();
  // A model without objects registers nothing: its engine's interface may still wait.
  asIScriptEngine* engine = root.children.empty() ? nullptr : ModelEngine();
  if (engine != nullptr) {
    // The root block: one slot per first-level object that has a class.
    rootLayout_.clear();
    // Objects at the first level that were unknown when the classes were built have no type and
    // are left out. The pairs are kept in rootLayout_ because topLevelTypes_ is cleared below,
    // while OnCountChanged still has to match slots with names.
    for (auto& [name, child] : root.children) {
      auto const type = topLevelTypes_.find(name);
      if (type != topLevelTypes_.end()) rootLayout_.push_back({name, type->second});
    }
    // At least one slot is allocated, so the root block exists even if no object has a class. With
    // three globals and 8-byte pointers it takes 24 bytes.
    auto* block = new unsigned char[std::max<std::size_t>(rootLayout_.size(), 1) * sizeof(void*)]();
    objects_->AddBuffer(block);
    auto** slots = reinterpret_cast<unsigned char**>(block);
    for (std::size_t i = 0; i < rootLayout_.size(); ++i) {
      auto const& [name, typeName] = rootLayout_[i];
      slots[i] = RecursiveBuildObject(*root.children[name], *objects_, typeName);
      // A name that is already a global is not registered again, because one failed registration
      // would make the whole script configuration invalid. The type is declared without "@": the
      // global is the object at that address, not a handle to it.
      if (slots[i] != nullptr && CanDeclare(engine, typeName, name) &&
          engine->GetGlobalPropertyIndexByName(name.c_str()) < 0)
        engine->RegisterGlobalProperty((typeName + " " + name).c_str(), slots[i]);
    }
    objects_->SetRootObject(block);
  }
  // These tables served to build the classes and are finished with. classLayouts_ and
  // itemsPerCollection_ stay, since items added later are built from them.
  topLevelTypes_.clear();
  classNames_.clear();
  generatedClasses_.clear();
  namedClasses_.clear();
  return true;
}

void CASAppScriptEngine::OnCountWillChange() {
  // Changes can be nested, for example when one collection's change alters another. The depth
  // makes the outermost change trigger a single update.
  ++countChangeDepth_;
}

void CASAppScriptEngine::OnCountChanged() {
  // For two nested changes the depth goes 1, 2, 1, 0, and the update runs at the last step.
  // Without a connected model there is nothing to update.
  if (--countChangeDepth_ > 0 || dictionary_ == nullptr || objects_ == nullptr) return;
  // Returns to zero even if a change was reported without its announcement, which would have left
  // the depth at -1.
  countChangeDepth_ = 0;
  unsigned char* rootBlock = objects_->GetRootObject();
  if (rootBlock == nullptr) return;
  // The ids in the dictionary are the source of the new item count, so the whole tree is read
  // again and compared with the blocks that exist. Globals missing from the new tree are left
  // untouched.
  CAppModelTreeNode root(true);
  BuildTree(root, *dictionary_);
  auto** slots = reinterpret_cast<unsigned char**>(rootBlock);
  for (std::size_t i = 0; i < rootLayout_.size(); ++i) {
    auto const child = root.children.find(rootLayout_[i].first);
    if (child != root.children.end()) RecursiveUpdateObject(*child->second, slots[i], rootLayout_[i].second);
  }
}

// Objects added to or removed from the dictionary after the connection are not shown to scripts;
// only collection item counts are followed.
void CASAppScriptEngine::OnObjectAdded(Runtime::IConstDynamicObjectsDictionary::Entry&) {}
void CASAppScriptEngine::OnObjectRemoved(Runtime::IConstDynamicObjectsDictionary::Entry&) {}

// Lookups.

CScriptHandle CASAppScriptEngine::GetObjectById(std::string const& id) {
  // Resolves an id by walking the registered script types rather than the model, so a script gets
  // the very proxy that its globals show. An unknown name, an empty slot or an id without names
  // gives an empty handle.
  asIScriptEngine* engine = ModelEngine();
  if (engine == nullptr || wrapper_.GetModule() == nullptr) return CScriptHandle();
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= id.size()) {
    std::size_t end = id.find('.', start);
    if (end == std::string::npos) end = id.size();
    std::string const part = id.substr(start, end - start);
    start = end + 1;
    if (!part.empty()) {
      std::size_t bracket = part.find('[');
      // Splits the id as _AddObjectToTree does: "a[2].b" gives "a", "[2]" and "b".
      names.push_back(part.substr(0, bracket));
      while (bracket != std::string::npos) {
        std::size_t const next = part.find('[', bracket + 1);
        names.push_back(part.substr(bracket, next == std::string::npos ? std::string::npos : next - bracket));
        bracket = next;
      }
    }
    if (end == id.size()) break;
  }
  if (names.empty()) return CScriptHandle();
  void* current = nullptr;
  int typeId = 0;
  bool found = false;
  for (asUINT i = 0; i < engine->GetGlobalPropertyCount() && !found; ++i) {
    char const* name = nullptr;
    char const* nameSpace = nullptr;
    int propertyTypeId = 0;
    void* address = nullptr;
    if (engine->GetGlobalPropertyByIndex(i, &name, &nameSpace, &propertyTypeId, nullptr, nullptr, &address) <
        0)
      continue;
    // The first name has to be a global outside any namespace, which is where ConnectModel
    // registers the objects. The address is that of the object itself.
    if (name != nullptr && names[0] == name && (nameSpace == nullptr || *nameSpace == '\0')) {
      current = address;
      typeId = propertyTypeId;
      found = true;
    }
  }
  if (!found || current == nullptr) return CScriptHandle();
  for (std::size_t n = 1; n < names.size(); ++n) {
    asITypeInfo* type = engine->GetTypeInfoById(typeId);
    if (type == nullptr) return CScriptHandle();
    bool member = false;
    for (asUINT p = 0; p < type->GetPropertyCount() && !member; ++p) {
      char const* name = nullptr;
      int propertyTypeId = 0;
      int offset = 0;
      if (type->GetProperty(p, &name, &propertyTypeId, nullptr, nullptr, &offset) < 0) continue;
      if (name != nullptr && names[n] == name) {
        // A member is a handle, so the slot at that offset holds a pointer to the next block.
        // Following it makes that block the current object, and the member's type the type to
        // search next.
        current = *reinterpret_cast<void**>(static_cast<unsigned char*>(current) + offset);
        typeId = propertyTypeId;
        member = true;
      }
    }
    if (!member || current == nullptr) return CScriptHandle();
  }
  // Only object types can be put in a handle; a primitive type has none of these bits set.
  if ((typeId & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)) == 0) return CScriptHandle();
  // The type found for a member is a handle type, while a global's is not. Removing the handle bit
  // gives the object type in both cases, as CScriptHandle takes the object with its own type.
  asITypeInfo* type = engine->GetTypeInfoById(typeId & ~asTYPEID_OBJHANDLE);
  if (type == nullptr) return CScriptHandle();
  return CScriptHandle(current, type);
}

CScriptHandle CASAppScriptEngine::GetObjectByPtr(Runtime::IDynamicObject* object) {
  std::string id;
  // Searches the dictionary one entry after another for the object's id. A null or unlisted object
  // leaves the id empty, and GetObjectById answers that with an empty handle.
  if (dictionary_ != nullptr && object != nullptr) {
    std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(dictionary_->BuildIdsConstIterator());
    std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> items(
        dictionary_->BuildConstIterator());
    for (ids->First(), items->First(); !ids->IsNull() && !items->IsNull(); ids->Next(), items->Next()) {
      if (items->Item() == object) {
        id = ids->Item();
        break;
      }
    }
  }
  return GetObjectById(id);
}

// Scripts.

bool CASAppScriptEngine::LoadScriptFile(char const* path, Core::IMessageLog* log) {
  return wrapper_.AddCodeSectionFromFile(path, log);
}

bool CASAppScriptEngine::LoadScriptString(char const* sectionName, char const* code, Core::IMessageLog* log,
                                          int lineOffset) {
  return wrapper_.AddCodeSectionFromString(sectionName, code, log, lineOffset);
}

bool CASAppScriptEngine::LoadExtension(char const* name, Core::IMessageLog*) {
  if (!wrapper_.LoadAddOn(name)) return false;
  if (std::strcmp(name, "Om::Graphics") != 0) return true;
  // Image files: any path for a skin with system access; the others below the folders given.
  asIScriptEngine* engine = wrapper_.GetEngine();
  // Access rights are attached to the AngelScript engine once. If they are already there, loading
  // the extension again leaves them unchanged.
  if (engine->GetUserData(kGraphicsFileAccessUserData) == nullptr)
    SetGraphicsFileAccess(
        engine, CScriptFileAccess{wrapper_.HasSystemAccess(), imageReadFolders_, imageWriteFolder_});
  return true;
}

bool CASAppScriptEngine::SetLocalScriptTimeBudget(Core::ICommand* command, std::chrono::nanoseconds budget) {
  // Membership in liveCommands_ shows that the command was made by this engine and has not been
  // forgotten; a command of another engine gives false. The cast has to be dynamic because
  // ICommand is a virtual base.
  auto* local = dynamic_cast<CLocalScriptCommand*>(command);
  if (local == nullptr || liveCommands_.count(local) == 0) return false;
  local->SetTimeBudget(budget);
  return true;
}

// Replaces the word "this" with the owner's id, so a local script can address its owner as a
// global object. With the owner "knob", "this.value = thisOne + this;" becomes "knob.value =
// thisOne + knob;". Without an owner the code stays as it is.
std::string CASAppScriptEngine::ReplaceThis(std::string const& code, std::string const& ownerId) {
  if (ownerId.empty()) return code;
  std::string result;
  std::size_t copied = 0;
  std::size_t at = code.find("this");
  while (at != std::string::npos) {
    std::size_t const after = at + 4;
    // Both neighbours are checked, so "thisOne" and "_this" are left alone. The start or end of
    // the text counts as a word boundary.
    bool const wordStart = at == 0 || !IsIdentifierChar(code[at - 1]);
    bool const wordEnd = after >= code.size() || !IsIdentifierChar(code[after]);
    if (wordStart && wordEnd) {
      result.append(code, copied, at - copied);
      result += ownerId;
      copied = after;
    }
    at = code.find("this", after);
  }
  // Copies what follows the last replacement, or the whole code if there was none.
  result.append(code, copied, std::string::npos);
  return result;
}

// Returns a command at once and postpones compiling to CompileScripts; run before that, it has no
// script. The caller owns the command, and the engine keeps plain pointers to it. Null arguments
// are treated as empty texts.
Core::ICommand* CASAppScriptEngine::AddLocalScript(char const* code, char const* ownerId,
                                                   char const* sectionName, int lineOffset) {
  // This name is for the log messages of the command. The record below keeps the section name as
  // given, so a missing one is passed to the compiler as null rather than as "_LocalScript_".
  std::string const section(sectionName != nullptr && *sectionName != '\0' ? sectionName : "_LocalScript_");
  auto* command = new CLocalScriptCommand(*this, section);
  liveCommands_.insert(command);
  ScriptData record;
  record.ownerId = ownerId != nullptr ? ownerId : "";
  record.code = ReplaceThis(code != nullptr ? code : "", record.ownerId);
  record.sectionName = sectionName != nullptr ? sectionName : "";
  record.lineOffset = lineOffset;
  record.command = command;
  pendingScripts_.push_back(std::move(record));
  return command;
}

bool CASAppScriptEngine::CompileScripts(Core::IMessageLog* log) {
  // The module is compiled on the first call after a connection; Disconnect resets the flag. If it
  // fails, the function returns before any local script is compiled, and the waiting scripts stay
  // in the list.
  if (!moduleCompiled_) {
    moduleCompiled_ = true;
    // The wrapper initialises the module's globals under the time budget.
    if (!wrapper_.CompileModule(log)) return false;
  }
  bool result = true;
  // Later runs of the commands report to this log too, not just the compilation, so it has to
  // outlive them. Without a log the engine's default takes its place.
  Core::IMessageLog* runLog = log != nullptr ? log : defaultLog_;
  for (ScriptData& record : pendingScripts_) {
    auto* command = static_cast<CLocalScriptCommand*>(record.command);
    // A command that already has a script keeps it.
    if (command == nullptr || command->HasScript()) continue;
    AngelScriptEngine::IASScript* script = wrapper_.CompileScript(
        record.code.c_str(), log, record.sectionName.empty() ? nullptr : record.sectionName.c_str(),
        record.lineOffset);
    command->GetLog().SetTarget(runLog);
    // A script that fails to compile does not stop the others: its command stays without a script,
    // and the result becomes false. A compiled script is owned by its command from here on.
    if (script != nullptr)
      command->SetScript(script, Core::kOwned);
    else
      result = false;
    record.ownerId.clear();
    record.code.clear();
  }
  // Failed scripts are dropped from the list as well, so each is tried once; a later call handles
  // just those added since.
  pendingScripts_.clear();
  return result;
}

// The factory.

AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::BuildScriptEngine(
    AppEngine::CScriptEngineSettings const& settings) const {
  // The engine has no default log, so messages from script runs go to the log given to
  // CompileScripts, and are dropped if that is null.
  auto* engine = new CASAppScriptEngine(nullptr);
  engine->SetSystemAccess(settings.systemAccess);
  // The GUI thread's engines share their budget across the runs of one
  // burst of events, so that no number of scripts keeps the editor from
  // resting; a worker model's thread is its own.
  engine->SetSharedRunBudget(settings.guiAccess);
  engine->SetTimeBudget(settings.timeBudget);
  // Every engine of a skin, on the GUI's thread or a worker model's, draws on the skin's one share
  // of a core.
  std::shared_ptr<Core::CCoreShare> share = settings.coreShare;
  // A share given in the settings takes precedence. Otherwise the one of the work now running on
  // this thread is used, if there is any; the share may also stay null.
  if (!share)
    if (Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent()) share = work->GetCoreShare();
  engine->SetCoreShare(std::move(share));
  engine->SetImageFolders(settings.readableFolders, settings.writableFolder);
  // An engine made for a skin's load (its model, while the load's budget is current on this
  // thread) charges its heap as a part of the skin's memory account.
  if (Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent())
    if (std::shared_ptr<Core::CMemoryAccount> const& skin = work->GetMemory()) engine->SetMemoryAccount(skin);
  // Initialize comes after the settings above, so the engine starts with its access rights,
  // budgets and accounts in place. If it fails, the engine is deleted here and the caller gets
  // null.
  if (!engine->Initialize()) {
    delete engine;
    return nullptr;
  }
  // Engines without GUI access do not load this extension. That includes engines on a worker
  // thread, which must not touch GUI objects.
  if (settings.guiAccess) engine->LoadExtension("Om::GUI", nullptr);
  return engine;
}

}  // namespace Omber::AppEngineAngelScript
