#pragma once
// The skin script engine: the AngelScript engine of one root skin model, with the model's objects
// as script globals and members. The model's flat dictionary of dotted ids becomes a tree of
// names; every distinct shape of subtree becomes a class of its own in the namespace "Om" (named
// _<Kind>Class<n>, or a name the skin chose), every first-level name a global variable, every
// further name a handle member of its parent at a fixed offset, every collection an object indexed
// by item. The skin's script sections form one module; each local script (a scripted action, an
// action trigger, a render script) compiles into a function of its own behind a command that its
// owner keeps. "ref@ getObjectById(const string &in)" finds any object of the tree by id.
//
// Calling order (the skin model factory's): SetObjectClassName, LoadScriptFile / LoadScriptString,
// AddLocalScript and LoadExtension while the model is parsed; then ConnectPreCompiledModel (every
// id scripts may see, with a pre-compiled item "[]" of each collection), ConnectModel (the model's
// own objects, the same ids), CompileScripts; Disconnect and deletion at teardown.
//
// Sandbox, time and memory: skins are outside input. Engines are built without the functions that reach
// outside the script (system, files, XML files) unless the settings allow them (a skin its owner
// trusts); every run (the module's initialisation, local scripts, callbacks nested in them) is
// limited by the time budget of the settings, and an aborted run logs one Error naming its section
// and leaves the engine usable. The runs of one burst of events on the GUI's thread share that
// budget (SetSharedRunBudget). The scripts' heap is charged to an account of its own (128 MiB by
// default), a part of the skin's when one is given (SetMemoryAccount).
//
// Thread safety: none. The engine belongs to the thread of the skin model that owns it; every
// script it runs and every collection count notification happen on that thread.

#include <Omber/AngelScriptEngine/ASCommand.h>
#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AppEngine/SkinModel/AppScriptEngine.h>
#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace AngelScript {
class CScriptHandle;
}

namespace Omber::AppEngineAngelScript {

class CASCollectionProxy;

class CASAppScriptEngine : public virtual AppEngine::IAppScriptEngine {
 public:
  // The log (not owned, may be null) is the wrapper's default log.
  explicit CASAppScriptEngine(Core::IMessageLog* log);
  ~CASAppScriptEngine() override;
  CASAppScriptEngine(CASAppScriptEngine const&) = delete;
  CASAppScriptEngine& operator=(CASAppScriptEngine const&) = delete;

  // What the next Initialize registers and how long each run may last (zero: no limit).
  void SetSystemAccess(bool allowed) { wrapper_.SetSystemAccess(allowed); }
  void SetTimeBudget(std::chrono::nanoseconds budget);
  std::chrono::nanoseconds GetTimeBudget() const { return timeBudget_; }
  // Whether the runs share the time budget as one budget for each burst of work (the events of
  // the GUI's thread until it rests; CASEngine::SetBurstBudget): past it, every further run is
  // refused at once with an Error until the thread has rested three times as long. Off for a new
  // engine; the factory turns it on for the engines of the GUI's thread.
  void SetSharedRunBudget(bool shared);
  // The skin's share of a core (null: none): after the work current on this thread now (the skin's
  // load), the runs take their part of it (CASEngine::SetCoreShare). The factory gives every engine
  // of a skin, a worker model's too, the skin's share.
  void SetCoreShare(std::shared_ptr<Core::CCoreShare> share);

  // The ceiling of the scripts' heap: an account of `limit` bytes, a part of `whole` (the skin's
  // account; null: none) when given. Before Initialize.
  static constexpr long long kMemoryLimit = AngelScriptEngine::CASEngine::kDefaultMemoryLimit;
  void SetMemoryAccount(std::shared_ptr<Core::CMemoryAccount> whole, long long limit = kMemoryLimit);
  Core::CMemoryAccount& GetMemoryAccount() const { return wrapper_.GetMemoryAccount(); }
  // Where the scripts of an untrusted skin may read image files (the skin's folders) and write
  // them (none when empty); "Om::Graphics" gets them when it loads.
  void SetImageFolders(std::vector<std::string> readable, std::string writable) {
    imageReadFolders_ = std::move(readable);
    imageWriteFolder_ = std::move(writable);
  }

  // The budget of a render script (a canvas's script runs on every paint).
  static constexpr std::chrono::milliseconds kRenderScriptTimeBudget{200};
  // Gives one command of AddLocalScript a budget of its own for its outermost runs (render
  // scripts: kRenderScriptTimeBudget); false for a command this engine did not make.
  bool SetLocalScriptTimeBudget(Core::ICommand* command, std::chrono::nanoseconds budget) override;

  // A fresh AngelScript engine; false when it could not be made. Disconnects and releases the
  // objects first. The proxy classes and getObjectById come with the engine's interface, which is
  // registered at its first need (CASEngine::SetDeferredInterface): a model whose objects scripts
  // reach, or a script that may use it. An engine whose scripts use none of it (a sub-skin's
  // few lines) costs a small part of one that registers it; a proxy class that cannot be registered
  // is said then ("The script engine's interface could not be registered").
  bool Initialize();
  void CleanUp();

  // IDisconnect: back to the created state, keeping the registered classes; every proxy is dead.
  void Disconnect() override;

  // IAppScriptEngine.
  bool SetObjectClassName(char const* objectId, char const* className) override;
  bool ConnectPreCompiledModel(AppEngine::IConstAppObjectsDictionary& objects,
                               Core::IMessageLog* log) override;
  bool ConnectModel(AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override;

  // IScriptLoader.
  bool LoadScriptFile(char const* path, Core::IMessageLog* log) override;
  bool LoadScriptString(char const* sectionName, char const* code, Core::IMessageLog* log,
                        int lineOffset) override;
  bool LoadExtension(char const* name, Core::IMessageLog* log) override;
  Core::ICommand* AddLocalScript(char const* code, char const* ownerId, char const* sectionName,
                                 int lineOffset) override;
  bool CompileScripts(Core::IMessageLog* log) override;

  // The object of the tree with that id as a script handle; null for an unknown, empty or indexed
  // id.
  AngelScript::CScriptHandle GetObjectById(std::string const& id);
  // The handle of the connected model's object, found by identity.
  AngelScript::CScriptHandle GetObjectByPtr(Runtime::IDynamicObject* object);

  AngelScriptEngine::CASEngine& GetWrapper() { return wrapper_; }
  AppEngine::IConstAppObjectsDictionary const* GetConnectedDictionary() const { return dictionary_; }
  CASObjectsBuffer* GetObjectsBuffer() const { return objects_; }

  // The text with every whole-word "this" replaced by the owner id (unchanged for an empty id).
  static std::string ReplaceThis(std::string const& code, std::string const& ownerId);

  // One name of the model tree.
  class CAppModelTreeNode {
   public:
    CAppModelTreeNode() = default;
    explicit CAppModelTreeNode(bool root) : root_(root) {}
    CAppModelTreeNode(CAppModelTreeNode const&) = delete;
    CAppModelTreeNode& operator=(CAppModelTreeNode const&) = delete;
    ~CAppModelTreeNode() { Clear(); }
    void Clear();

    // The child (or, for a bracketed name, the item) of that name, made when missing; null for an
    // empty name or a malformed item name.
    CAppModelTreeNode* AddChild(std::string const& name, Runtime::IDynamicObject* object,
                                Core::CCharString const& path, Core::CCharString const& className);

    std::map<std::string, CAppModelTreeNode*> children;
    std::map<std::string, CAppModelTreeNode*> items;
    Runtime::IDynamicObject* object = nullptr;
    Core::CCharString path;
    Core::CCharString className;

   private:
    bool root_ = false;
  };

  // One member of a class being built, or the collection part of a class.
  struct ASFieldClassInfo {
    int count = 0;
    std::string typeName;
    std::string name;
  };

 private:
  struct ScriptData {
    std::string ownerId;
    std::string code;
    std::string sectionName;
    int lineOffset = 0;
    AngelScriptEngine::CASCommand* command = nullptr;
  };
  class CLocalScriptCommand;
  class CSectionLog;
  class CSectionLogHolder;

  // The layout of a class: its kind, its members in slot order and its item type (collections).
  struct CClassLayout {
    int kind = kObjectClass;
    std::vector<ASFieldClassInfo> members;
    std::string itemType;
  };

  std::vector<std::string> imageReadFolders_;
  std::string imageWriteFolder_;

  // The engine with what the model's classes and objects need registered.
  AngelScript::asIScriptEngine* ModelEngine();
  void ReleaseObjects();
  void ForgetCommands();
  CClassLayout const* FindLayout(std::string const& typeName) const;
  void BuildTree(CAppModelTreeNode& root, AppEngine::IConstAppObjectsDictionary const& objects);
  void _AddObjectToTree(CAppModelTreeNode& root, char const* id, Runtime::IDynamicObject* object);
  int RecursiveBuildClass(CAppModelTreeNode& node, std::string& typeName, Core::IMessageLog* log);
  static void _BuildClassDef(std::string& definition, std::string const& baseClassName,
                             std::vector<ASFieldClassInfo> const& members,
                             ASFieldClassInfo const* collection);
  int _DoRegisterASClass(AngelScript::asIScriptEngine* engine, int kind, char const* className,
                         char const* nameSpace, std::vector<ASFieldClassInfo> const& members,
                         ASFieldClassInfo const* collection);
  unsigned char* RecursiveBuildObject(CAppModelTreeNode& node, CASObjectsBuffer& buffer,
                                      std::string const& typeName);
  void BuildItems(CAppModelTreeNode& node, CASCollectionProxy& proxy, CClassLayout const& layout,
                  int previousCount);
  void RecursiveUpdateObject(CAppModelTreeNode& node, unsigned char* block, std::string const& typeName);
  unsigned long GetCollectionItemsSize(std::string const& path) const;
  void OnCountWillChange();
  void OnCountChanged();
  void OnObjectAdded(Runtime::IConstDynamicObjectsDictionary::Entry& entry);
  void OnObjectRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry);
  void StopListeningToDictionary();

  int classCounter_ = 0;
  std::unordered_map<std::string, std::string> topLevelTypes_;
  std::unordered_map<std::string, unsigned long> itemsPerCollection_;
  std::unordered_map<std::string, std::string> classNames_;
  std::unordered_map<std::string, std::string> generatedClasses_;
  std::unordered_map<std::string, std::string> namedClasses_;
  // The layout of every script type built, so that every object gets exactly the slots that
  // scripts compiled against its class read; kept until the next Initialize.
  std::unordered_map<std::string, CClassLayout> classLayouts_;
  // The first-level objects in the slot order of the root block, with their types.
  std::vector<std::pair<std::string, std::string>> rootLayout_;
  CAppModelTreeNode* treeRoot_ = nullptr;
  Core::IMessageLog* defaultLog_;
  AngelScriptEngine::CASEngine wrapper_;
  CASObjectsBuffer* objects_ = nullptr;
  // Buffers of earlier connections whose blocks script globals still point to.
  std::vector<CASObjectsBuffer*> retiredBuffers_;
  int objectCount_ = 0;
  AppEngine::IConstAppObjectsDictionary* dictionary_ = nullptr;
  Core::TArgCommand<CASAppScriptEngine, Runtime::IConstDynamicObjectsDictionary::Entry&> objectAdded_;
  Core::TArgCommand<CASAppScriptEngine, Runtime::IConstDynamicObjectsDictionary::Entry&> objectRemoved_;
  Core::TCommand<CASAppScriptEngine> countWillChange_;
  Core::TCommand<CASAppScriptEngine> countChanged_;
  int countChangeDepth_ = 0;
  std::list<ScriptData> pendingScripts_;
  bool moduleCompiled_ = false;
  std::chrono::nanoseconds timeBudget_{0};
  bool sharedRunBudget_ = false;
  std::unordered_set<CLocalScriptCommand*> liveCommands_;
};

// The default script engine factory of skin models: engines with "Om::GUI" loaded (unless the
// settings deny GUI access), built with the sandbox and time budget of the settings. Any thread may
// call it; the engine belongs to that thread.
class CASAppScriptEngineFactory : public virtual AppEngine::IAppScriptEngineFactory {
 public:
  AppEngine::IAppScriptEngine* BuildScriptEngine(
      AppEngine::CScriptEngineSettings const& settings) const override;
};

}  // namespace Omber::AppEngineAngelScript
