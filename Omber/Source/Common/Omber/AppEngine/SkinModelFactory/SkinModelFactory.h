#pragma once
// The builder of the model language: bound to one skin parser and one skin model, it registers the
// model-language elements with the parser, queues the work that needs every object to exist
// (pre-links, collection counts, links, post-build commands), and at the end of the MODEL element
// runs the build steps that link, persist, expose and script the model. It is also the
// ICustomAppModel through which other subsystems register named custom actions and build-time
// variables.
//
// Messages: the factory's log (GetMessageLog) ends every message with the place of the element
// being handled; while a queued command runs, with the place of the element that queued it.
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/SkinModel/CustomAppModel.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/AppEngine/SkinModelFactory/PrePassFormulas.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::Core {
class IRefreshTime;
}  // namespace Omber::Core

namespace Omber::Math {
template <class T>
class TIParametrizedFunction;
}  // namespace Omber::Math

namespace Omber::DataModel {
class IObjectInfo;
class IReverse;
namespace Objects {
class IParamInfo;
class CParamValueToText;
class CStringInfo;
}  // namespace Objects
}  // namespace Omber::DataModel

namespace Omber::AppEngine {

class CSkinParser;
class CModelState;
class CSkinModelFactory;
class CSkinCollectionBase;
class CSkinCollectionItemBudget;
class ISkinCollectionItemFactory;

// One registered action type: its name, its factory (owned or not) and the model factory that
// builds its elements.
class CCustomActionParser {
 public:
  CCustomActionParser(char const* typeName, ICustomActionFactory& factory, Core::EOwnership ownership,
                      CSkinModelFactory& modelFactory);
  CCustomActionParser(char const* typeName, CSharedCustomActionFactory factory,
                      CSkinModelFactory& modelFactory);
  ~CCustomActionParser();
  CCustomActionParser(CCustomActionParser const&) = delete;
  CCustomActionParser& operator=(CCustomActionParser const&) = delete;

  char const* GetTypeName() const { return typeName_.c_str(); }
  ICustomActionFactory& GetFactory() const { return *factory_; }
  CSharedCustomActionFactory const& GetSharedFactory() const { return factory_; }
  // The element of this type: in the pre-pass (`prePass`), the ids its action looks up become
  // objects to expect; in the full pass the action is built, wrapped and added to the model under
  // the element's id, and connected once the model's objects exist. False, with an Error, when
  // the id is empty or the factory builds nothing.
  bool Parse(Containers::IConstNamedAttributes const& attributes, bool prePass);

 private:
  std::string typeName_;
  CSharedCustomActionFactory factory_;
  CSkinModelFactory& modelFactory_;
};

class CSkinModelFactory : public virtual ICustomAppModel {
 public:
  CSkinModelFactory(Core::IMessageLog& log, CSkinParser& parser, ISkinModel& model, ISkinModel* rootModel);
  ~CSkinModelFactory() override;
  CSkinModelFactory(CSkinModelFactory const&) = delete;
  CSkinModelFactory& operator=(CSkinModelFactory const&) = delete;

  // ICustomAppModel.
  bool RegisterCustomActionFactory(char const* typeName, ICustomActionFactory& factory,
                                   Core::EOwnership ownership) override;
  void DefineBuildTimeVariable(char const* name, char const* value) override;
  bool UnRegisterCustomActionFactory(char const* typeName) override;

  // Actions that come with the model language; a custom action of the same name wins.
  bool RegisterStockActionFactory(char const* typeName, ICustomActionFactory& factory,
                                  Core::EOwnership ownership);
  bool UnRegisterStockActionFactory(char const* typeName);
  // The registration of `typeName`, the custom one first; null when there is none.
  CCustomActionParser* FindActionParser(char const* typeName) const;
  // The custom action types, to hand to the models nested in this one, which register each
  // whose name they do not have yet (InheritCustomActionFactories).
  CCustomActionFactories GetCustomActionFactories() const;
  void InheritCustomActionFactories(CCustomActionFactories const& factories);

  // Forwarded to the target model. The engine is asked for with system access only when the
  // parser trusts the skin, and with the parser's script time budget.
  void SetScriptEngineFactory(IAppScriptEngineFactory* factory);
  IAppScriptEngine* GetOrCreateScriptEngine();
  IAppScriptEngine* GetScriptEngine();

  void SetRootModel(ISkinModel* rootModel);
  // Registers the full-pass handlers with the parser: a table of (tag, member) in
  // SkinModelFactory.cpp, one group per element family.
  void RegisterTags();
  // A start (end) handler of the parser bound to a member of this factory.
  using StartMember = bool (CSkinModelFactory::*)(Containers::IConstNamedAttributes const&);
  using EndMember = bool (CSkinModelFactory::*)();
  void RegisterStartHandler(char const* tag, StartMember member);
  void RegisterEndHandler(char const* tag, EndMember member);

  // The passes over a model file or text (root element "MODEL"): with `prePass`, and unless a
  // pre-pass ran already, a pre-pass records the ids the file refers to first; without it, every
  // object is expected. False, with "Fatal error: model parsing failed", when a pass fails.
  bool BuildFromFile(char const* path, bool prePass);
  bool BuildFromString(char const* text, bool prePass);
  bool PreProcessFile(char const* path);
  bool PreProcessString(char const* text);
  static char const* GetLanguageVersion() { return "2.7"; }
  // "<refusal>, invalid formula." and, when the formula is over a limit of
  // the formula language, the limit: "<refusal>, invalid formula: <limit>."
  static std::string InvalidFormula(char const* refusal, char const* formula);

  // The pre-pass: its handlers record ids in the model exposure and build nothing.
  void RegisterPreProTags();
  // Records each id of the ";" list in `exposure`, or in the model exposure when it is null.
  void AddObjectsToExpect(char const* ids, ISkinModelExposure* exposure);
  // Records the whole value of the attribute, when present, as one id.
  void AddSingleObjectToExpect(Containers::IConstNamedAttributes const& attributes, char const* name);
  // The "from" and "to" ("id1" and "id2") of a link (connection) element; false, with an Error
  // naming the element and the missing attribute, unless both are non-empty.
  bool GetLinkIds(Containers::IConstNamedAttributes const& attributes, std::string& from, std::string& to);
  bool GetConnectionIds(Containers::IConstNamedAttributes const& attributes, std::string& id1,
                        std::string& id2);

  bool PreProModel(Containers::IConstNamedAttributes const& attributes);
  bool PreProLink(Containers::IConstNamedAttributes const& attributes);
  bool PreProMultiLink(Containers::IConstNamedAttributes const& attributes);
  bool PreProConnection(Containers::IConstNamedAttributes const& attributes);
  bool PreProExposeOrPersist(Containers::IConstNamedAttributes const& attributes);
  bool PreProInvokeAction(Containers::IConstNamedAttributes const& attributes);
  bool PreProAction(Containers::IConstNamedAttributes const& attributes);
  bool PreProActionTrigger(Containers::IConstNamedAttributes const& attributes);
  bool PreProObjectsList(Containers::IConstNamedAttributes const& attributes);
  bool PreProConnectToParamAndExposePersist(Containers::IConstNamedAttributes const& attributes);
  bool PreProCurveValueParam(Containers::IConstNamedAttributes const& attributes);
  bool PreProConnectToCurveAndExposePersist(Containers::IConstNamedAttributes const& attributes);
  bool PreProSurfaceValueParam(Containers::IConstNamedAttributes const& attributes);
  bool PreProGroup(Containers::IConstNamedAttributes const& attributes);
  bool PreProScriptRequires(Containers::IConstNamedAttributes const& attributes);
  bool PreProFormulaParam(Containers::IConstNamedAttributes const& attributes);
  bool PreProFormulaCurve(Containers::IConstNamedAttributes const& attributes);
  bool PreProFormulaSurface(Containers::IConstNamedAttributes const& attributes);
  bool StartPreProCollection(Containers::IConstNamedAttributes const& attributes);
  bool StartPreProForEach(Containers::IConstNamedAttributes const& attributes);
  bool EndPreProCollection();
  bool EndPreProForEach();
  // Records every id that the formula leaves to be bound (parameters, then functions, then binary
  // functions). A null formula logs "<owner>: cannot create object (invalid formula)" and gives
  // false. Instances: Math::IConstant, Math::IFunction and Math::IBinaryFunction.
  template <class T>
  bool PreProParametrizedFunction(char const* owner, Math::TIParametrizedFunction<T> const* formula);
  // The parametrised formula of a formula element or trigger condition of the full pass, `text`
  // with the variables `x` and `y` (BuildParametrizedFormula, PrePassFormulas.h): the one the
  // pre-pass built of the same text with the same variables, else a new build. Null when it does
  // not build (past the load's deadline among others: the caller asks the parser's CheckDeadline
  // before it reports an invalid formula).
  template <class T>
  std::unique_ptr<Math::TIParametrizedFunction<T>> TakeOrBuildFormula(char const* text, char const* x,
                                                                      char const* y);

  // Queues the binding of every parameter, curve and surface name of a formula object's formula
  // to the model object of that id.
  template <class TFormulaObject>
  void QueueFormulaBindings(TFormulaObject& object);

  // The MODEL element.
  bool StartModel(Containers::IConstNamedAttributes const& attributes);
  bool StartModelImpl(Containers::IConstNamedAttributes const& attributes, bool preCompile);
  bool EndModel();
  void Reset();

  // Element handlers of the full pass, registered by RegisterTags. Each element family defines its
  // own in a source file of its own and adds its table lines to RegisterTags (SkinModelFactory.cpp).
  // A handler that creates an object under the element's id skips it (and returns true) when the
  // model exposure does not expect that id; false fails the pass.
  // Values (PARAM, FORMULA_PARAM, PARAM_ANIMATOR, CURVE..., SURFACE..., STRING).
  bool StartParam(Containers::IConstNamedAttributes const& attributes);
  bool StartFormulaParam(Containers::IConstNamedAttributes const& attributes);
  bool StartParamAnimator(Containers::IConstNamedAttributes const& attributes);
  bool StartCurve(Containers::IConstNamedAttributes const& attributes);
  bool StartFormulaCurve(Containers::IConstNamedAttributes const& attributes);
  bool StartCurveFromParamOverTime(Containers::IConstNamedAttributes const& attributes);
  bool StartCurveValueParam(Containers::IConstNamedAttributes const& attributes);
  bool StartSurface(Containers::IConstNamedAttributes const& attributes);
  bool StartFormulaSurface(Containers::IConstNamedAttributes const& attributes);
  bool StartSurfaceFromCurveOverTime(Containers::IConstNamedAttributes const& attributes);
  bool StartCaptureSurfaceValueParam(Containers::IConstNamedAttributes const& attributes);
  bool StartString(Containers::IConstNamedAttributes const& attributes);
  // Links.
  bool StartParamLink(Containers::IConstNamedAttributes const& attributes);
  bool StartParamToStringLink(Containers::IConstNamedAttributes const& attributes);
  bool StartParamMultiLink(Containers::IConstNamedAttributes const& attributes);
  bool StartParamConnection(Containers::IConstNamedAttributes const& attributes);
  bool StartCurveLink(Containers::IConstNamedAttributes const& attributes);
  bool StartSurfaceLink(Containers::IConstNamedAttributes const& attributes);
  bool StartCurveMultiLink(Containers::IConstNamedAttributes const& attributes);
  bool StartStringLink(Containers::IConstNamedAttributes const& attributes);
  bool StartStringMultiLink(Containers::IConstNamedAttributes const& attributes);
  bool StartParamTimeLink(Containers::IConstNamedAttributes const& attributes);
  bool StartCustomPropertyLink(Containers::IConstNamedAttributes const& attributes);
  // Actions, triggers and timers. StartAction (defined here) builds the registered custom actions;
  // the script action family handles the type "Script" before it (StartScriptAction).
  bool StartFunctionInvokeAction(Containers::IConstNamedAttributes const& attributes);
  bool StartAction(Containers::IConstNamedAttributes const& attributes);
  bool StartScriptAction(Containers::IConstNamedAttributes const& attributes);
  bool StartActionTrigger(Containers::IConstNamedAttributes const& attributes);
  bool StartTimer(Containers::IConstNamedAttributes const& attributes);
  // Properties, selectors, lists and groups.
  bool StartProperty(Containers::IConstNamedAttributes const& attributes);
  bool StartConstCustomPropertySelector(Containers::IConstNamedAttributes const& attributes);
  bool StartPersistList(Containers::IConstNamedAttributes const& attributes);
  bool StartExposedList(Containers::IConstNamedAttributes const& attributes);
  bool StartGroup(Containers::IConstNamedAttributes const& attributes);
  // Collections: the handlers build the collection, make it the current one (SetCurrentCollection
  // or SetCurrentForEachCollection), add it to the list pre-compiled at the end of the model
  // (AddCollectionToPreCompile) and, at the end tag, build the model's item factory from the
  // recorded body and hand it to EndCollection (EndForEach) below.
  bool StartCollection(Containers::IConstNamedAttributes const& attributes);
  bool EndCollection();
  bool StartForEach(Containers::IConstNamedAttributes const& attributes);
  bool EndForEach();
  // Scripts and worker models. A worker model is refused at its element when its file is one of the
  // worker files that build it (or the file being read), when it would be nested deeper than
  // CSkinLoadBudget::kMaxWorkerDepth, and when the load budget has no worker model left (which stops
  // the load). Its parser shares the load budget, its factory the collection item budget.
  bool StartScript(Containers::IConstNamedAttributes const& attributes);
  bool StartScriptClass(Containers::IConstNamedAttributes const& attributes);
  bool StartWorkerModel(Containers::IConstNamedAttributes const& attributes);

  // The collection that a COLLECTION (FOREACH) element being read declares, not owned (the model
  // owns it); setting one clears the other. Null when none is pending.
  void SetCurrentCollection(CSkinCollectionBase* collection);
  void SetCurrentForEachCollection(CSkinCollectionBase* collection);
  CSkinCollectionBase* GetCurrentCollection() const { return currentCollection_; }
  CSkinCollectionBase* GetCurrentForEachCollection() const { return currentForEach_; }
  // Ends the pending COLLECTION (FOREACH): clears it and hands it the item factory (which it takes
  // over); with none pending, the item factory is deleted. Always true. The skin's UI elements
  // call these with an item factory of their own.
  bool EndCollection(ISkinCollectionItemFactory* itemFactory);
  bool EndForEach(ISkinCollectionItemFactory* itemFactory);
  // A collection to pre-compile at the end of the model (not owned): before the scripts are
  // compiled each gets PreCompile, after them DiconnectPreCompiledItem and CleanPreCompiledItem.
  void AddCollectionToPreCompile(CSkinCollectionBase& collection);
  // The largest item count of each collection this factory's elements build (4,096 unless the
  // owner sets a lower limit); larger counts are clamped with a Warning.
  void SetCollectionItemLimit(int limit) { collectionItemLimit_ = limit < 0 ? 0 : limit; }
  int GetCollectionItemLimit() const { return collectionItemLimit_; }
  // The items that the collections of the model hold together, those nested in their items
  // included: a budget of its own (4,096 items) for a factory, which the models of its items and
  // the skin's collection items share. Set before the elements are read.
  void SetCollectionItemBudget(std::shared_ptr<CSkinCollectionItemBudget> budget);
  std::shared_ptr<CSkinCollectionItemBudget> const& GetCollectionItemBudget() const { return itemBudget_; }
  // The place that messages about collections take when the element being read has none: an item's
  // body is replayed without a reader, and its elements take the place of the element that
  // declared the item's collection.
  // The real paths of the worker model files that build this factory's model, outermost first (empty
  // for a skin's own model).
  void SetWorkerFiles(std::vector<std::string> files) { workerFiles_ = std::move(files); }
  void SetReplayPlace(std::string place) { replayPlace_ = std::move(place); }
  std::string const& GetReplayPlace() const { return replayPlace_; }
  // The place of the element being read, or the replay place when it has none.
  std::string ElementPlace() const;
  // The current log of the target model's dictionary, asked when used.
  std::function<Core::IMessageLog*()> DictionaryLog() const;
  // Stops the tag recording of the element being ended and builds the model's item factory from
  // the recorded body (owned by the caller); null when nothing was recorded.
  ISkinCollectionItemFactory* BuildModelItemFactory();
  // The number of the next script loaded as text for `path` (1 the first time): its section name
  // is the path, "#" and that number. Reset with the factory.
  int NextInlineScriptNumber(char const* path);

  // A file the model names, read as the parser reads includes (regular files below the skin's
  // folders, 64 MiB at most) into a new[] buffer the caller frees; null for an empty file. False,
  // with the buffer freed and null, when the file cannot be read.
  bool LoadFileToString(char const* path, char*& content);

  // Queues run by EndModel, each command owned by the factory and run once. A link command runs
  // with the place of the element being handled when it was queued.
  void AddPreLinkCommand(Core::TIReturnCommand<bool>& command);
  void AddCountCommand(Core::ICommand& command);
  void AddLinkCommand(Core::TIReturnCommand<bool>& command);
  void AddPostBuildCommand(Core::TIReturnCommand<bool>& command);

  // Infos from element attributes, each attribute name read with `prefix` (null for none) in
  // front. False when an attribute cannot be applied (the Error says why); count mismatches and
  // invalid formats are Warnings.
  bool SetupObjectInfo(DataModel::IObjectInfo& info, Containers::IConstNamedAttributes const& attributes,
                       char const* prefix);
  bool SetupExposedObjectInfo(DataModel::IObjectInfo& info,
                              Containers::IConstNamedAttributes const& attributes, char const* name);
  bool SetupParamInfo(DataModel::Objects::IParamInfo& info,
                      Containers::IConstNamedAttributes const& attributes, char const* prefix);
  bool SetupExposedParamInfo(DataModel::Objects::IParamInfo& info,
                             Containers::IConstNamedAttributes const& attributes, char const* name);
  // Name, comment and metadata, then the default text from "default". Takes the concrete info:
  // the string info interface has no object-info setters.
  bool SetupStringInfo(DataModel::Objects::CStringInfo& info,
                       Containers::IConstNamedAttributes const& attributes, char const* prefix);
  bool SetupParamTextConverter(DataModel::Objects::CParamValueToText& converter,
                               Containers::IConstNamedAttributes const& attributes, char const* prefix);
  // Enables the object unless "enabled" is false, and exposes the state as the parameter
  // "<id>.enabled" when the skin refers to it.
  bool SetupAndRegisterIEnable(Core::IEnable& object, Containers::IConstNamedAttributes const& attributes,
                               char const* prefix);
  // A many-to-one link from its element: trigger condition, capture forwarding, one queued
  // connection per id of the "from" and "to" lists, and the enabled state. False, queueing nothing,
  // when an end is missing. Instances: the parameter, curve and string multi-links.
  template <class TLink>
  bool SetupMultiLink(Containers::IConstNamedAttributes const& attributes, TLink& link);
  // The reverse flag from "reverse", exposed as "<id>.reverse" when the skin refers to it.
  bool SetupAndRegisterIReverse(DataModel::IReverse& object,
                                Containers::IConstNamedAttributes const& attributes, char const* prefix);
  // The refresh time from the attribute (`attributeName`, "refresh_time_ms" when null), exposed as
  // "<id>.<attribute>" with the time before as its default when the skin refers to it.
  bool SetupAndRegisterIRefreshTime(Core::IRefreshTime& object,
                                    Containers::IConstNamedAttributes const& attributes,
                                    char const* attributeName);
  // "persistent" adds the id to the persistent list, "exposed" exposes it to skin scripts.
  void ManagePersistencyAndExposition(char const* id, Containers::IConstNamedAttributes const& attributes);

  // The editor's user capture (not owned, may be null), published by the MODEL element as the
  // actions "gui.BeginCapture" and "gui.EndCapture" and the parameter "gui.capturing".
  void SetUserCapture(Core::ICapture* capture) { userCapture_ = capture; }
  void SetStateToRestore(CModelState const* state) { stateToRestore_ = state; }
  void AddPersistentObject(char const* id) { persistenceExposure_.AddObjectToExpect(id); }

  Core::IMessageLog& GetMessageLog() { return placeLog_; }
  CSkinParser& GetParser() const { return parser_; }
  // The files the skin being parsed may open: its folders (the parser's allowed folders) and the
  // user data folder; for the actions of its elements.
  CSharedSkinFileAccess BuildFileAccess() const;
  ISkinModel& GetModel() const { return model_; }
  // The root model when there is one, else the model: the target of persistence, exposure and
  // scripting.
  ISkinModel& GetTargetModel() const { return rootModel_ != nullptr ? *rootModel_ : model_; }
  // The object of `id` among the objects of the model being built (the root's with a root model).
  Runtime::IDynamicObject* FindObject(char const* id) const;
  // The ids the skin refers to (filled by the pre-pass).
  ISkinModelExposure& GetModelExposure() const { return *modelExposure_; }
  bool IsPreProcessed() const { return preProcessed_; }
  // Hands the build-time variables to the parser, for owners that run the parser themselves.
  void _PushVariablesToParser() { PushVariablesToParser(); }
  bool IsPreCompiling() const { return preCompile_; }
  Containers::IConstNamedAttributes const& GetBuildTimeVariables() const { return variables_; }

 private:
  // Appends the place of the element being handled, or while a queued command runs, the place
  // of the element that queued it.
  class CPlaceLog : public virtual Core::IMessageLog {
   public:
    CPlaceLog(Core::IMessageLog& log, CSkinParser& parser) : log_(log), parser_(parser) {}
    void LogMessage(EMessageType type, char const* text, int level) override;
    void SetQueuedPlace(std::string const* place) { queuedPlace_ = place; }

   private:
    Core::IMessageLog& log_;
    CSkinParser& parser_;
    std::string const* queuedPlace_ = nullptr;
  };

  using ActionParsers = std::map<std::string, std::unique_ptr<CCustomActionParser>>;
  // The actions that come with the model language (SkinModelFactoryStockActions.cpp).
  void RegisterStockActions();
  static bool Register(ActionParsers& parsers, std::unique_ptr<CCustomActionParser> parser);
  static bool UnRegister(ActionParsers& parsers, char const* typeName);
  bool Pass(bool isFile, char const* source, bool prePass);
  bool PreProcess(bool isFile, char const* source);
  bool Parse(bool isFile, char const* source);
  void PushVariablesToParser();
  void PreProPersistOrExpose(Containers::IConstNamedAttributes const& attributes);
  bool GetIds(Containers::IConstNamedAttributes const& attributes, char const* first, char const* second,
              char const* kind, std::string& firstId, std::string& secondId);
  bool ReplayPreProCollection(bool forEach);
  template <class FitRange>
  bool SetupSwitchableTextForm(DataModel::Objects::IParamInfo& info,
                               Containers::IConstNamedAttributes const& attributes, char const* prefix,
                               std::string const& enumName, std::string const& formatName, bool isEnumeration,
                               FitRange const& fitRange);
  // The pre-pass of a formula element whose formula reads the variables `x` and `y` (null: none).
  template <class T>
  bool PreProFormula(Containers::IConstNamedAttributes const& attributes, char const* x, char const* y);
  bool RunQueue(std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>>& queue);

  CModelState const* stateToRestore_ = nullptr;
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> preLinkCommands_;
  std::vector<CSkinCollectionBase*> collections_;
  std::vector<std::unique_ptr<Core::ICommand>> countCommands_;
  std::vector<std::pair<std::unique_ptr<Core::TIReturnCommand<bool>>, std::string>> linkCommands_;
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> postBuildCommands_;
  CSkinModelExposure persistenceExposure_;
  Core::IMessageLog& log_;
  CSkinParser& parser_;
  ISkinModel& model_;
  ISkinModel* rootModel_ = nullptr;
  CPlaceLog placeLog_;
  IAppObjectsDictionary* objects_ = nullptr;
  ISkinModelExposure* modelExposure_ = nullptr;
  ISkinModelExposure* exposedModelExposure_ = nullptr;
  bool preProcessed_ = false;
  CSkinCollectionBase* currentCollection_ = nullptr;
  CSkinCollectionBase* currentForEach_ = nullptr;
  Containers::CNamedAttributes variables_;
  std::map<std::string, int> inlineScripts_;
  int collectionItemLimit_ = 4096;
  std::shared_ptr<CSkinCollectionItemBudget> itemBudget_;
  std::string replayPlace_;
  std::vector<std::string> workerFiles_;
  ActionParsers customActions_;
  ActionParsers stockActions_;
  bool enableAtEnd_ = true;
  bool preCompile_ = false;
  Core::ICapture* userCapture_ = nullptr;
  // What the pre-pass built of its formulas, for the full pass; the formulas of a collection's
  // content replayed by the pre-pass are built by the items, not by this factory's full pass, and
  // are not kept (preProReplays_ counts the replays under way).
  CPrePassFormulas prePassFormulas_;
  int preProReplays_ = 0;
};

}  // namespace Omber::AppEngine
