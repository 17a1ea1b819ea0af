/*
 * Turns the elements of a skin's MODEL into live objects of a skin model. An optional pre-pass
 * first reads the text to learn which ids are used, and the full pass then builds just those;
 * without it every id is expected. Start handlers create objects and queue the work that needs
 * objects declared later, and EndModel runs these queues in a fixed order, publishes objects,
 * connects scripts and enables the model. With a root model set, the factory builds a nested model
 * whose objects are also entered in the root's dictionary, where lookups then go.
 */
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/CustomActionWrapper.h>
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinModelFactory/CustomActionConnect.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollection.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/EventProviderMux.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/ChangePropagation.h>
#include <Omber/DataModel/Objects/ActionWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The start and end handlers of an element, bound to a member function of the factory.
class CMemberStart : public virtual Core::TIArgReturnCommand<bool, IConstNamedAttributes const&> {
 public:
  // The factory is held by reference, so the handler must not run once the factory is gone.
  CMemberStart(CSkinModelFactory& factory, CSkinModelFactory::StartMember member)
      : factory_(factory), member_(member) {}
  // What the model's dictionary reports about the element's adds (an id used twice) ends with the
  // element's place, as the element's own messages do. A silenced dictionary stays silent.
  bool Execute(IConstNamedAttributes const& attributes) override {
    IAppObjectsDictionary& objects = factory_.GetModel().GetObjects();
    Core::IMessageLog* const dictionaryLog = objects.GetMessageLog();
    // The log is swapped only while the element's handler runs; the factory's log takes its place.
    if (dictionaryLog != nullptr) objects.SetMessageLog(&factory_.GetMessageLog());
    bool const result = (factory_.*member_)(attributes);
    // Put back whatever the handler returned. For a silenced dictionary this sets the null it
    // already had.
    objects.SetMessageLog(dictionaryLog);
    return result;
  }

 private:
  CSkinModelFactory& factory_;
  CSkinModelFactory::StartMember member_;
};

// Unlike the start handler it leaves the dictionary's log alone: EndModel, the longest of the end
// handlers, swaps that log itself around its link commands.
class CMemberEnd : public virtual Core::TIReturnCommand<bool> {
 public:
  CMemberEnd(CSkinModelFactory& factory, CSkinModelFactory::EndMember member)
      : factory_(factory), member_(member) {}
  bool Execute() override { return (factory_.*member_)(); }

 private:
  CSkinModelFactory& factory_;
  CSkinModelFactory::EndMember member_;
};

// Attributes that are not given come as null, from which a std::string may not be built; here they
// become the empty string.
std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

// The model's enable state seen through plain member functions, for the value wrapper below.
class CModelAlive : public virtual Core::IDestroy {
 public:
  // Holds the model by reference. StartModelImpl attaches the object to that same model, which
  // keeps it for the "alive" parameter that calls it.
  explicit CModelAlive(ISkinModel& model) : model_(model) {}
  bool IsAlive() const { return model_.IsEnabled(); }
  void SetAlive(bool alive) { model_.Enable(alive); }

 protected:
  ISkinModel& model_;
};

// The begin and end events of the user capture as one, held by the model until it is destroyed.
class CCaptureEvents : public virtual Core::IDestroy {
 public:
  explicit CCaptureEvents(Core::ICapture& capture)
      : mux(capture.GetBeginCaptureEvent(), capture.GetEndCaptureEvent()) {}
  // Public because "gui.capturing" takes its address as its change event. It therefore has to live
  // as long as that parameter, not just as long as the call that builds it.
  CoreUtilities::CEventProviderMux mux;
};

using CCapturingParam =
    DataModel::TConstCaptureValueWrapper<Core::IConstCapture, DataModel::Objects::IConstParamInfo,
                                         DataModel::Objects::CParamInfo, bool>;

// The "alive" parameter: 1 while the model runs; writing 0 puts it to sleep, 1 wakes it. It
// follows the model's enable-changed event.
using CAliveParam = DataModel::TCaptureValueWrapper<CModelAlive, DataModel::Objects::IConstParamInfo,
                                                    DataModel::Objects::CParamInfo, bool, bool>;

}  // namespace

// --- custom action elements --------------------------------------------------

CCustomActionParser::CCustomActionParser(char const* typeName, ICustomActionFactory& factory,
                                         Core::EOwnership ownership, CSkinModelFactory& modelFactory)
    : CCustomActionParser(typeName,
                          ownership == Core::kOwned
                              ? CSharedCustomActionFactory(&factory)
                              : CSharedCustomActionFactory(&factory, [](ICustomActionFactory*) {}),
                          modelFactory) {}

// A null type name becomes empty, and Register refuses an empty name.
CCustomActionParser::CCustomActionParser(char const* typeName, CSharedCustomActionFactory factory,
                                         CSkinModelFactory& modelFactory)
    : typeName_(Text(typeName)), factory_(std::move(factory)), modelFactory_(modelFactory) {}

// Gives up this parser's share of the factory. An owned factory is deleted with its last share;
// one passed as not owned has a deleter that does nothing and stays with its owner.
CCustomActionParser::~CCustomActionParser() = default;

// Builds the action from its attributes in both passes. The pre-pass connects it once to a
// recording model and throws it away; the full pass wraps it, queues its connection and adds it to
// the model.
bool CCustomActionParser::Parse(IConstNamedAttributes const& attributes, bool prePass) {
  // A factory shared with nested models logs to the model factory that builds with it.
  IMessageLog* const previousLog = factory_->SetMessageLog(&modelFactory_.GetMessageLog());
  std::unique_ptr<ICustomAction> action(factory_->BuildCustomAction(attributes));
  // Restored before the result is looked at, so a shared factory gets its former log back whether
  // or not it built something.
  factory_->SetMessageLog(previousLog);
  if (!action) return false;
  // Only actions that implement this interface get file access. It is set before any Connect, so
  // the action has it by the time it is connected.
  if (auto* files = dynamic_cast<IFileAccessAction*>(action.get()))
    files->SetFileAccess(modelFactory_.BuildFileAccess(), Text(attributes.GetAttribute("id")).c_str());
  if (prePass) {
    // The action's lookups only record the ids it needs; what it would say about objects that do
    // not exist yet is of no interest.
    CPreProAppModel prePro(modelFactory_);
    // Silenced for the trial connection only, and given back its log below.
    IMessageLog* const previous = action->SetMessageLog(nullptr);
    action->Connect(prePro);
    // The recording model is local to this block and goes before the action does, so the action
    // has to let go of it here.
    action->Disconnect();
    action->SetMessageLog(previous);
    return true;
  }
  // Checked after the pre-pass branch: recording the ids an action needs works without an id of
  // its own, adding it to the model does not.
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    modelFactory_.GetMessageLog().LogMessage(
        IMessageLog::kError, ("Cannot create action of type " + typeName_ + ": id field is empty.").c_str(),
        0);
    return false;
  }
  ISkinModelExposure& expected = modelFactory_.GetModelExposure();
  // An action nobody refers to succeeds without being added, and the unique_ptr deletes it.
  if (!expected.IsObjectExpected(id)) return true;
  // The reference is taken before release() empties the pointer: the wrapper holds the action from
  // then on, while the connect command still needs to reach it.
  ICustomAction& connected = *action;
  auto wrapper = std::make_unique<CCustomActionWrapper>(action.release());
  // Connecting waits for EndModel, because the objects the action looks up may be declared later
  // in the skin.
  modelFactory_.AddLinkCommand(*new CCustomActionConnect(modelFactory_, connected));
  return modelFactory_.GetModel().AddConstActionWrapper(id, *wrapper.release(), &expected, Core::kOwned);
}

// --- the factory -------------------------------------------------------------

void CSkinModelFactory::CPlaceLog::LogMessage(EMessageType type, char const* text, int level) {
  // While EndModel runs the link queue, the parser has moved past the elements that queued the
  // commands. The queued place then stands in for the parser's current one, so a message names the
  // element it is about.
  std::string const placed = Text(text) + (queuedPlace_ != nullptr ? *queuedPlace_ : parser_.GetPlace());
  log_.LogMessage(type, placed.c_str(), level);
}

// The order counts: the budget and the target model's dictionaries are in place before actions and
// tags are registered, and the parser's variables are copied before any parse can clear them.
CSkinModelFactory::CSkinModelFactory(IMessageLog& log, CSkinParser& parser, ISkinModel& model,
                                     ISkinModel* rootModel)
    : log_(log), parser_(parser), model_(model), placeLog_(log, parser) {
  // Starts with an item budget of its own; a nested factory is given its parent's afterwards
  // through the same setter.
  SetCollectionItemBudget(nullptr);
  SetRootModel(rootModel);
  // The parser forgets its variables at the end of every parse: keep those its owner set, so that
  // each pass gets them again.
  Containers::IConstNamedAttributes const& parserVariables = parser_.GetVariables();
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(parserVariables.BuildNamesIterator());
  for (names->First(); !names->IsNull(); names->Next())
    DefineBuildTimeVariable(names->Item(), parserVariables.GetAttribute(names->Item()));
  // The largest finite double in full and 2^53, the largest integer a double holds exactly, for
  // skins that need "no limit" as a number.
  char buffer[400];
  // DBL_MAX written with %f takes 309 digits, a point and 6 decimals, 316 characters in all, which
  // fits the buffer with its ending zero.
  std::snprintf(buffer, sizeof buffer, "%f", DBL_MAX);
  DefineBuildTimeVariable("_PARAM_MAX_", buffer);
  // Gives 9007199254740992. From there on a double can no longer tell every integer from the next:
  // adding 1 rounds back to the same value.
  std::snprintf(buffer, sizeof buffer, "%llu", 1ULL << 53);
  DefineBuildTimeVariable("_PARAM_MAX_INT_", buffer);
  RegisterStockActions();
  // Pass registers the tags again after a reset. This registration serves callers that never run
  // Pass, such as the collection item factory, which replays a recorded body straight into the
  // parser.
  RegisterTags();
}

// Drops commands still queued from a build that did not reach its end; they refer to objects of
// the model and to this factory.
CSkinModelFactory::~CSkinModelFactory() {
  Reset();
}

// The budget is shared, so that collections nested in items count against the same one. Null gives
// a fresh budget, which means itemBudget_ is never null.
void CSkinModelFactory::SetCollectionItemBudget(std::shared_ptr<CSkinCollectionItemBudget> budget) {
  itemBudget_ = budget != nullptr ? std::move(budget) : std::make_shared<CSkinCollectionItemBudget>();
}

// The root has to be stored before GetTargetModel is asked. The three pointers are cached from its
// answer, so changing the root any other way would leave them at the former model.
void CSkinModelFactory::SetRootModel(ISkinModel* rootModel) {
  rootModel_ = rootModel;
  ISkinModel& source = GetTargetModel();
  objects_ = &source.GetObjects();
  modelExposure_ = &source.GetModelExposure();
  exposedModelExposure_ = &source.GetExposedModelExposure();
}

// --- action registries ---------------------------------------------------------

bool CSkinModelFactory::Register(ActionParsers& parsers, std::unique_ptr<CCustomActionParser> parser) {
  std::string const name = parser->GetTypeName();
  // The first registration of a name wins. A refused parser is destroyed on return.
  if (name.empty() || parsers.count(name) != 0) return false;  // the parser deletes an owned factory
  parsers.emplace(name, std::move(parser));
  return true;
}

// Tells whether something was removed: an unknown or null name gives false.
bool CSkinModelFactory::UnRegister(ActionParsers& parsers, char const* typeName) {
  return parsers.erase(Text(typeName)) != 0;
}

// Custom and stock actions live in separate maps, so a custom type may carry the name of a stock
// one; FindActionParser then prefers the custom type.
bool CSkinModelFactory::RegisterCustomActionFactory(char const* typeName, ICustomActionFactory& factory,
                                                    Core::EOwnership ownership) {
  // The factory logs with element places from here on. Parse sets the log again around each build,
  // for factories that several model factories share.
  factory.SetMessageLog(&placeLog_);
  return Register(customActions_, std::make_unique<CCustomActionParser>(typeName, factory, ownership, *this));
}

bool CSkinModelFactory::UnRegisterCustomActionFactory(char const* typeName) {
  return UnRegister(customActions_, typeName);
}

// Fails on a name that is already a stock type, even if no custom type has it. Custom types of the
// same name do not stand in the way.
bool CSkinModelFactory::RegisterStockActionFactory(char const* typeName, ICustomActionFactory& factory,
                                                   Core::EOwnership ownership) {
  factory.SetMessageLog(&placeLog_);
  return Register(stockActions_, std::make_unique<CCustomActionParser>(typeName, factory, ownership, *this));
}

bool CSkinModelFactory::UnRegisterStockActionFactory(char const* typeName) {
  return UnRegister(stockActions_, typeName);
}

// Returns null for an unknown type, which StartAction reports.
CCustomActionParser* CSkinModelFactory::FindActionParser(char const* typeName) const {
  std::string const name = Text(typeName);
  // The order of the two maps is what lets a custom type take the place of a stock type.
  for (ActionParsers const* parsers : {&customActions_, &stockActions_}) {
    auto const found = parsers->find(name);
    if (found != parsers->end()) return found->second.get();
  }
  return nullptr;
}

// Hands out shares of the custom factories, so that they outlive this factory while nested models
// still build with them. Stock types are left out because each model factory registers its own in
// its constructor.
CCustomActionFactories CSkinModelFactory::GetCustomActionFactories() const {
  CCustomActionFactories factories;
  for (auto const& [name, parser] : customActions_) factories.emplace_back(name, parser->GetSharedFactory());
  return factories;
}

// Each inherited type gets a parser bound to this factory, so its actions are added to this
// factory's model although the action factory is shared. A name registered here already is kept.
void CSkinModelFactory::InheritCustomActionFactories(CCustomActionFactories const& factories) {
  for (auto const& [name, factory] : factories)
    if (customActions_.count(name) == 0)
      customActions_.emplace(name, std::make_unique<CCustomActionParser>(name.c_str(), factory, *this));
}

// A null value is stored as an empty one, so the variable is still defined; a variable without a
// name is ignored.
void CSkinModelFactory::DefineBuildTimeVariable(char const* name, char const* value) {
  if (CharUtils::IsEmpty(name)) return;
  variables_.SetAttribute(name, value != nullptr ? value : "");
}

// Has to run before every single parse, the pre-pass as well as the full pass, because the parser
// drops its variables when a parse ends.
void CSkinModelFactory::PushVariablesToParser() {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(variables_.BuildNamesIterator());
  for (names->First(); !names->IsNull(); names->Next())
    parser_.SetVariable(names->Item(), variables_.GetAttribute(names->Item()));
}

// The folders are read from the parser at the time of the call, so they must be set on the parser
// before an action is parsed.
CSharedSkinFileAccess CSkinModelFactory::BuildFileAccess() const {
  return CSkinFileAccess::ForFolders(parser_.GetAllowedFolders(), parser_.GetUserDataFolder(),
                                     parser_.GetInstalledFolder(), parser_.IsTrustedSkin());
}

// --- script engine -----------------------------------------------------------

void CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory) {
  GetTargetModel().SetScriptEngineFactory(factory);
}

// Creates the engine on first use, in the target model, so that a root model and its nested models
// share one.
IAppScriptEngine* CSkinModelFactory::GetOrCreateScriptEngine() {
  ISkinModel& target = GetTargetModel();
  // The settings are handed over only while there is no engine yet; the parser of a later nested
  // build does not change those of an engine already running.
  if (target.GetScriptEngine() == nullptr)
    target.SetScriptEngineSettings({parser_.IsTrustedSkin(), parser_.GetScriptTimeBudget(),
                                    parser_.GetAllowedFolders(), parser_.GetUserDataFolder()});
  return target.GetOrCreateScriptEngine();
}

// Never creates an engine. EndModel relies on this: null means no script was declared, and the
// script steps are skipped.
IAppScriptEngine* CSkinModelFactory::GetScriptEngine() {
  return GetTargetModel().GetScriptEngine();
}

// --- passes ------------------------------------------------------------------

void CSkinModelFactory::RegisterStartHandler(char const* tag, StartMember member) {
  parser_.RegisterStartTag(tag, *new CMemberStart(*this, member));
}

void CSkinModelFactory::RegisterEndHandler(char const* tag, EndMember member) {
  parser_.RegisterEndTag(tag, *new CMemberEnd(*this, member));
}

// Binds each tag of the full pass to its handler. A tag missing from this table has no handler in
// the full pass, so a new element needs a line here, and one below if it has to act on its closing
// tag.
void CSkinModelFactory::RegisterTags() {
  struct CEntry {
    char const* tag;
    StartMember handler;
  };
  // One group per element family; each family adds its own lines.
  CEntry const entries[] = {
      {"MODEL", &CSkinModelFactory::StartModel},
      // Values.
      {"PARAM", &CSkinModelFactory::StartParam},
      {"FORMULA_PARAM", &CSkinModelFactory::StartFormulaParam},
      {"PARAM_ANIMATOR", &CSkinModelFactory::StartParamAnimator},
      {"STRING", &CSkinModelFactory::StartString},
      {"CURVE", &CSkinModelFactory::StartCurve},
      {"FORMULA_CURVE", &CSkinModelFactory::StartFormulaCurve},
      {"CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::StartCurveFromParamOverTime},
      {"CURVE_VALUE_PARAM", &CSkinModelFactory::StartCurveValueParam},
      {"SURFACE", &CSkinModelFactory::StartSurface},
      {"FORMULA_SURFACE", &CSkinModelFactory::StartFormulaSurface},
      {"SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::StartSurfaceFromCurveOverTime},
      {"SURFACE_VALUE_PARAM", &CSkinModelFactory::StartCaptureSurfaceValueParam},
      // Links.
      {"PARAM_LINK", &CSkinModelFactory::StartParamLink},
      {"PARAM_TO_STRING_LINK", &CSkinModelFactory::StartParamToStringLink},
      {"PARAM_MULTI_LINK", &CSkinModelFactory::StartParamMultiLink},
      {"PARAM_CONNECTION", &CSkinModelFactory::StartParamConnection},
      {"CURVE_LINK", &CSkinModelFactory::StartCurveLink},
      {"SURFACE_LINK", &CSkinModelFactory::StartSurfaceLink},
      {"CURVE_MULTI_LINK", &CSkinModelFactory::StartCurveMultiLink},
      {"STRING_LINK", &CSkinModelFactory::StartStringLink},
      {"STRING_MULTI_LINK", &CSkinModelFactory::StartStringMultiLink},
      {"PARAM_ANIMATED_LINK", &CSkinModelFactory::StartParamTimeLink},
      {"PROPERTY_LINK", &CSkinModelFactory::StartCustomPropertyLink},
      // Actions, triggers and timers.
      {"ACTION", &CSkinModelFactory::StartAction},
      {"FUNCTION_INVOKE_ACTION", &CSkinModelFactory::StartFunctionInvokeAction},
      {"ACTION_TRIGGER", &CSkinModelFactory::StartActionTrigger},
      {"TIMER", &CSkinModelFactory::StartTimer},
      // Properties, selectors, lists and groups.
      {"PROPERTY", &CSkinModelFactory::StartProperty},
      {"CONST_PROPERTY_SELECTOR", &CSkinModelFactory::StartConstCustomPropertySelector},
      {"GROUP", &CSkinModelFactory::StartGroup},
      {"PERSISTENT_PARAMS", &CSkinModelFactory::StartPersistList},
      {"PERSISTENT_OBJECTS", &CSkinModelFactory::StartPersistList},
      {"EXPOSED_OBJECTS", &CSkinModelFactory::StartExposedList},
      // Collections (their end handlers below).
      {"COLLECTION", &CSkinModelFactory::StartCollection},
      {"FOREACH", &CSkinModelFactory::StartForEach},
      // Scripts and worker models.
      {"SCRIPT", &CSkinModelFactory::StartScript},
      {"SCRIPT_OBJECT_CLASS", &CSkinModelFactory::StartScriptClass},
      {"WORKER_MODEL", &CSkinModelFactory::StartWorkerModel},
  };
  // Just three elements also act when they close: the model, to finish the build, and the two
  // collection elements, to receive their items' factory.
  for (CEntry const& entry : entries) RegisterStartHandler(entry.tag, entry.handler);
  RegisterEndHandler("MODEL", &CSkinModelFactory::EndModel);
  // Picks the overload without arguments, the only one that fits EndMember; the overload taking an
  // item factory is further down.
  RegisterEndHandler("COLLECTION", &CSkinModelFactory::EndCollection);
  RegisterEndHandler("FOREACH", &CSkinModelFactory::EndForEach);
}

bool CSkinModelFactory::StartAction(IConstNamedAttributes const& attributes) {
  // Tested before the registries are searched, so an action factory registered as "Script" would
  // not be reached from this element.
  if (Text(attributes.GetAttribute("type")) == "Script") return StartScriptAction(attributes);
  CCustomActionParser* const parser = FindActionParser(attributes.GetAttribute("type"));
  // An unknown type gives false here without a message; the message follows after the marks are
  // recorded.
  bool const result = parser != nullptr && parser->Parse(attributes, false);
  // The marks count whether or not the type is known.
  ManagePersistencyAndExposition(attributes.GetAttribute("id"), attributes);
  if (parser == nullptr)
    placeLog_.LogMessage(IMessageLog::kError,
                         (Text(attributes.GetAttribute("type")) + ": unkown action type").c_str(), 0);
  return result;
}

// The one way into the parser for both passes, which is what guarantees that the variables are
// pushed each time.
bool CSkinModelFactory::Parse(bool isFile, char const* source) {
  PushVariablesToParser();
  return isFile ? parser_.ParseFile(source) : parser_.ParseString(source);
}

// Reads the whole text once with the pre-pass handlers, which collect the ids in use but leave the
// objects to the full pass.
bool CSkinModelFactory::PreProcess(bool isFile, char const* source) {
  // Needed because the constructor registered the full-pass handlers; without the reset they would
  // still be there while ids are being collected.
  parser_.ResetTags();
  parser_.SetRootTag("MODEL");
  log_.LogMessage(IMessageLog::kInfo, "Pre-Parsing the model...", 0);
  RegisterPreProTags();
  // Remembered so that Pass does not run the pre-pass a second time. A failed parse stores false,
  // and a later build with a pre-pass tries again.
  preProcessed_ = Parse(isFile, source);
  return preProcessed_;
}

// There are three ways in. After a pre-pass made by the caller, only the full pass runs; with
// prePass the pre-pass runs first; without either, every object is built.
bool CSkinModelFactory::Pass(bool isFile, char const* source, bool prePass) {
  if (!preProcessed_) {
    if (!prePass) {
      // The wildcard makes each id count as expected. Without it the use checks of the start
      // handlers would skip elements whose ids nobody recorded.
      modelExposure_->AddObjectToExpect("*");
    } else if (!PreProcess(isFile, source)) {
      // Without the recorded ids the full pass would not know what to build, so it is not started.
      log_.LogMessage(IMessageLog::kError, "Fatal error: model parsing failed", 0);
      return false;
    }
  }
  log_.LogMessage(IMessageLog::kInfo, "Parsing the model...", 0);
  // Takes away the pre-pass handlers before those of the full pass go in.
  parser_.ResetTags();
  parser_.SetRootTag("MODEL");
  RegisterTags();
  if (!Parse(isFile, source)) {
    log_.LogMessage(IMessageLog::kError, "Fatal error: model parsing failed", 0);
    return false;
  }
  return true;
}

bool CSkinModelFactory::BuildFromFile(char const* path, bool prePass) {
  return Pass(true, path, prePass);
}

bool CSkinModelFactory::BuildFromString(char const* text, bool prePass) {
  return Pass(false, text, prePass);
}

// Runs the pre-pass alone. A BuildFromFile after it goes straight to the full pass, whatever its
// prePass argument, until Reset clears the flag at the end of the build.
bool CSkinModelFactory::PreProcessFile(char const* path) {
  return PreProcess(true, path);
}

bool CSkinModelFactory::PreProcessString(char const* text) {
  return PreProcess(false, text);
}

// --- the MODEL element -------------------------------------------------------

bool CSkinModelFactory::StartModel(IConstNamedAttributes const& attributes) {
  // The element itself starts an ordinary build. Collection items call StartModelImpl directly
  // instead, since only they ask for a precompile.
  StartModelImpl(attributes, false);
  return true;
}

bool CSkinModelFactory::StartModelImpl(IConstNamedAttributes const& attributes, bool preCompile) {
  // Kept for EndModel, which leaves out storing, counts, script compiling and enabling for a
  // precompiled item.
  preCompile_ = preCompile;
  // The model sleeps while it is being built and does not run half linked. EndModel wakes it as
  // its last step.
  model_.Enable(false);
  // Objects published into the model before its file is parsed (the timer proxies of the DSP
  // side) take their own refresh time, else the model's.
  int const refreshTime = NamedAttributesUtils::GetIntAttribute(attributes, "refresh_time_ms", -1);
  IAppObjectsDictionary& objects = model_.GetObjects();
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(objects.BuildIdsConstIterator());
  for (ids->First(); !ids->IsNull(); ids->Next()) {
    Runtime::IDynamicObject* const object = objects.FindObject(ids->Item());
    auto* const refresh =
        object != nullptr
            ? static_cast<Core::IRefreshTime*>(object->CastTo(Runtime::TTypeInfo<Core::IRefreshTime>::id))
            : nullptr;
    // Objects without a refresh time are passed over.
    if (refresh == nullptr) continue;
    // An object's own attribute wins. With refresh_time_ms 50 and an object "meter",
    // meter_refresh_time 20 gives it 20; without that attribute it gets 50, and with neither it
    // keeps the time it had.
    int const own = NamedAttributesUtils::GetIntAttribute(
        attributes, (std::string(ids->Item()) + "_refresh_time").c_str(), -1);
    if (own != -1)
      refresh->SetRefreshTime(own);
    else if (refreshTime != -1)
      refresh->SetRefreshTime(refreshTime);
  }
  char const* const id = attributes.GetAttribute("id");
  if (id != nullptr) model_.SetIdentifier(id);
  // Only a root model gets "alive". The items of a collection would otherwise each try to publish
  // the same id in the root.
  if (modelExposure_->IsObjectExpected("alive") && rootModel_ == nullptr) {
    auto* const access = new CModelAlive(model_);
    // The wrapper below calls this helper later on, so the model has to hold it beyond this
    // method.
    model_.AttachObject(*access);
    auto* const alive = new CAliveParam(*access, &CModelAlive::IsAlive, &CModelAlive::SetAlive,
                                        &model_.GetEnableChangedEvent(), nullptr);
    // Boolean from 0 to 1 with default 1: the texts count from 0, so 0 reads "asleep" and 1 reads
    // "alive".
    alive->GetWritableInfo().SetInfo(
        DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 1.0, "alive", nullptr,
                                       nullptr, new DataModel::Objects::CEnumToText("asleep;alive", 0)));
    model_.AddWrappedParam("alive", *alive, modelExposure_, Core::kOwned);
  }
  // The rest is for a root model whose owner supplied a capture; for others the start is complete.
  if (userCapture_ == nullptr || rootModel_ != nullptr) return true;
  // The user capture of the editor, for skins that group their edits into one gesture.
  IAppObjectsDictionary& own = model_.GetObjects();
  using CCaptureAction = DataModel::Objects::TActionWrapper<Core::ICapture>;
  struct CCaptureCall {
    char const* id;
    CCaptureAction::Execute_ call;
  };
  // An action that is already in the dictionary is left as it is, so a model that is started again
  // does not add the same id twice.
  for (CCaptureCall const& action : {CCaptureCall{"gui.BeginCapture", &Core::ICapture::BeginCapture},
                                     {"gui.EndCapture", &Core::ICapture::EndCapture}})
    if (modelExposure_->IsObjectExpected(action.id) && own.FindObject(action.id) == nullptr)
      model_.AddConstAction(action.id, *new CCaptureAction(*userCapture_, action.call), modelExposure_,
                            Core::kOwned);
  if (modelExposure_->IsObjectExpected("gui.capturing") && own.FindObject("gui.capturing") == nullptr) {
    auto* const events = new CCaptureEvents(*userCapture_);
    model_.AttachObject(*events);
    // The parameter has one slot for a change event but the capture has two events, begin and end.
    // The mux joins them, so the parameter is notified of both.
    auto* const capturing =
        new CCapturingParam(*userCapture_, &Core::IConstCapture::IsCapturing, &events->mux, nullptr);
    capturing->GetWritableInfo().SetInfo(
        DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "User Capture",
                                       nullptr, "Reflects the state of GUI user capture"));
    model_.AddConstParam("gui.capturing", *capturing, modelExposure_, Core::kOwned);
  }
  return true;
}

// Runs the whole queue even after a failure, so that each command gets its chance to report. A
// command must not add to the queue being run: growing the vector would break the loop's
// iterators.
bool CSkinModelFactory::RunQueue(std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>>& queue) {
  bool result = true;
  for (auto& command : queue) result &= command->Execute();
  queue.clear();
  return result;
}

// Finishes the build once the elements were read: publish a nested model's objects, pre-link,
// precompile collections, store persistent and exposed objects, connect and compile scripts, set
// item counts, link, post-build, clean up, then restore state and enable. The stages depend on
// each other, as noted below. A failure in one is kept in the result while later stages still run,
// apart from the counts.
bool CSkinModelFactory::EndModel() {
  // The model's elements were all read: what the full pass did not take of the pre-pass's formulas
  // goes.
  prePassFormulas_.Clear();
  auto const info = [this](char const* text) { log_.LogMessage(IMessageLog::kInfo, text, 0); };
  bool result = true;
  ISkinModel& target = GetTargetModel();
  // A nested model's objects enter the root's dictionary first, because the commands below look
  // ids up there. They stay owned by the nested model, so they have to be removed from the root
  // before that model goes.
  if (rootModel_ != nullptr) {
    IAppObjectsDictionary& own = model_.GetObjects();
    std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(own.BuildIdsConstIterator());
    for (ids->First(); !ids->IsNull(); ids->Next())
      result &=
          rootModel_->GetObjects().AddObject(ids->Item(), *own.FindObject(ids->Item()), Core::kNotOwned);
  }
  info("Pre-Linking objects (managing dynamic collections)...");
  result &= RunQueue(preLinkCommands_);
  // Runs for a root model and for an item that is itself being precompiled, so precompiling
  // reaches nested collections. An ordinary item build skips it, its collection having been
  // precompiled with the root.
  if (rootModel_ == nullptr || preCompile_) {
    info("Pre-Compiling Collections...");
    for (CSkinCollectionBase* collection : collections_) result &= collection->PreCompile();
    IAppScriptEngine* const engine = target.GetScriptEngine();
    if (engine != nullptr && rootModel_ == nullptr) {
      info("Pre-Compiling Script Model...");
      // A temporary view for the scripts: the objects that will be exposed further down, plus
      // those exposed already. It owns none of them and lives only until the end of this block.
      CAppObjectsDictionary scriptObjects(&log_);
      std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(
          target.GetObjects().BuildIdsConstIterator());
      for (ids->First(); !ids->IsNull(); ids->Next())
        if (exposedModelExposure_->IsObjectExpected(ids->Item()))
          scriptObjects.AddObject(ids->Item(), *target.GetObjects().FindObject(ids->Item()), Core::kNotOwned);
      std::unique_ptr<Containers::IConstValueIterator<char const*>> exposed(
          target.GetExposedObjects().BuildIdsConstIterator());
      for (exposed->First(); !exposed->IsNull(); exposed->Next())
        scriptObjects.AddObject(exposed->Item(), *target.GetExposedObjects().FindObject(exposed->Item()),
                                Core::kNotOwned);
      // Messages go to log_. The lasting connection follows after the objects are really exposed.
      result &= engine->ConnectPreCompiledModel(scriptObjects, &log_);
    }
    if (!preCompile_) {
      // Two loops on purpose: every precompiled item is disconnected before the first one is
      // cleaned away, so none disappears while an item of another collection is still connected.
      for (CSkinCollectionBase* collection : collections_) collection->DiconnectPreCompiledItem();
      for (CSkinCollectionBase* collection : collections_) collection->CleanPreCompiledItem();
    }
  }
  // The list only points at the collections and does not own them, so clearing it deletes nothing.
  collections_.clear();
  if (!preCompile_) {
    info("Storing objects information...");
    IAppObjectsDictionary& own = model_.GetObjects();
    std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(own.BuildIdsConstIterator());
    for (ids->First(); !ids->IsNull(); ids->Next()) {
      char const* const id = ids->Item();
      Runtime::IDynamicObject* const object = own.FindObject(id);
      // Persisting and exposing are separate marks; an object may carry both, one or neither. For
      // a nested model both go to the target model.
      if (persistenceExposure_.IsObjectExpected(id)) target.PersistObject(id, object, true);
      if (exposedModelExposure_->IsObjectExpected(id)) target.ExposeObject(id, object);
    }
    if (IAppScriptEngine* const engine = target.GetScriptEngine()) {
      // Only the root connects the engine to the exposed objects. A nested build shares that
      // engine and just compiles the scripts queued since.
      if (rootModel_ == nullptr) {
        info("Building Script Model...");
        result &= engine->ConnectModel(target.GetExposedObjects(), nullptr);
      }
      info("Compiling Scripts...");
      result &= engine->CompileScripts(&log_);
    }
  }
  info("Setting up collections count...");
  // Items are not created for a build that already failed. The counts come before the links
  // because building items publishes their objects in the root, where link commands may look for
  // them.
  if (result && !preCompile_)
    for (auto& command : countCommands_) command->Execute();
  // Cleared even when the commands were not run.
  countCommands_.clear();
  info("Linking objects...");
  // Lookups by the queued commands report with the place of the element that queued them.
  // A silenced dictionary stays silent.
  Core::IMessageLog* const dictionaryLog = objects_->GetMessageLog();
  if (dictionaryLog != nullptr) objects_->SetMessageLog(&placeLog_);
  {
    // A link connected in a live model writes its destination: what follows those writes is followed
    // once, after the last link, not once per link connected after it.
    DataModel::CChangeFollower::CHold const hold;
    for (auto& [command, place] : linkCommands_) {
      // Checked before each command, since a large skin can queue many links. When time is up, the
      // remaining links are dropped and the build fails.
      if (!Core::CWorkBudget::CheckCurrentDeadline()) {
        result = false;
        break;
      }
      // Points into the queue entry, so it is taken back right after the command and does not
      // outlast the entry.
      placeLog_.SetQueuedPlace(&place);
      result &= command->Execute();
      placeLog_.SetQueuedPlace(nullptr);
    }
  }
  objects_->SetMessageLog(dictionaryLog);
  linkCommands_.clear();
  info("Executing Post Build Commands");
  // Runs with the dictionary's own log back in place and after every link had its turn.
  result &= RunQueue(postBuildCommands_);
  info("Cleaning...");
  // Also clears the pre-pass flag, so the next build from this factory starts afresh.
  Reset();
  if (!preCompile_) {
    // Restored while the model is still asleep, so that it wakes with the restored values and not
    // with the skin's defaults.
    if (stateToRestore_ != nullptr) model_.RestoreStateFrom(*stateToRestore_);
    if (enableAtEnd_) model_.Enable(true);
  }
  return result;
}

// Leaves the build-time variables and the registered action types alone; they belong to the
// factory's owner and serve the next build too.
void CSkinModelFactory::Reset() {
  prePassFormulas_.Clear();
  persistenceExposure_.Clear();
  // The ids recorded for one text say nothing about the next, so a later build needs its own
  // pre-pass.
  preProcessed_ = false;
  preLinkCommands_.clear();
  countCommands_.clear();
  linkCommands_.clear();
  inlineScripts_.clear();
}

// --- queues and lookups ------------------------------------------------------

void CSkinModelFactory::AddPreLinkCommand(Core::TIReturnCommand<bool>& command) {
  preLinkCommands_.emplace_back(&command);
}

// Count commands return nothing, so they cannot fail the build.
void CSkinModelFactory::AddCountCommand(Core::ICommand& command) {
  countCommands_.emplace_back(&command);
}

void CSkinModelFactory::AddLinkCommand(Core::TIReturnCommand<bool>& command) {
  // The place is read now, while the parser is still at the declaring element; by the time the
  // command runs, it would be too late to ask.
  linkCommands_.emplace_back(std::unique_ptr<Core::TIReturnCommand<bool>>(&command), parser_.GetPlace());
}

void CSkinModelFactory::AddPostBuildCommand(Core::TIReturnCommand<bool>& command) {
  postBuildCommands_.emplace_back(&command);
}

// --- collections and scripts -----------------------------------------------------

void CSkinModelFactory::SetCurrentCollection(CSkinCollectionBase* collection) {
  currentCollection_ = collection;
  currentForEach_ = nullptr;
}

void CSkinModelFactory::SetCurrentForEachCollection(CSkinCollectionBase* collection) {
  currentForEach_ = collection;
  currentCollection_ = nullptr;
}

namespace {

// Hands the item factory to the collection that is waiting for it. The factory is taken over in
// every case: with nothing pending, as when its start handler built no collection, it is deleted
// here.
bool EndPending(CSkinCollectionBase*& pending, ISkinCollectionItemFactory* itemFactory) {
  if (pending == nullptr) {
    delete itemFactory;
    return true;
  }
  CSkinCollectionBase* const collection = pending;
  // Cleared before Initialize, so the collection is no longer marked as open while it sets itself
  // up.
  pending = nullptr;
  // Without a factory the element is simply closed and the collection is left uninitialized.
  if (itemFactory != nullptr) collection->Initialize(*itemFactory);
  return true;
}

}  // namespace

bool CSkinModelFactory::EndCollection(ISkinCollectionItemFactory* itemFactory) {
  return EndPending(currentCollection_, itemFactory);
}

bool CSkinModelFactory::EndForEach(ISkinCollectionItemFactory* itemFactory) {
  return EndPending(currentForEach_, itemFactory);
}

void CSkinModelFactory::AddCollectionToPreCompile(CSkinCollectionBase& collection) {
  // Stored as a bare pointer, so the collection has to stay alive until EndModel has run its
  // precompile stage.
  collections_.push_back(&collection);
}

int CSkinModelFactory::NextInlineScriptNumber(char const* path) {
  // A path not seen before starts at 0 in the map, so its first script gets 1 and its second 2.
  // Each path counts separately, a null path under the empty name, and Reset starts the counts
  // over.
  return ++inlineScripts_[Text(path)];
}

Runtime::IDynamicObject* CSkinModelFactory::FindObject(char const* id) const {
  // Looks in the target model's dictionary, so a nested model finds the root's objects as well as
  // its own published ones.
  return objects_->FindObject(id != nullptr ? id : "");
}

// There are three outcomes: false with null content when the parser refuses or cannot read the
// file, true with null content for an empty file, and true with a buffer that the caller frees
// with delete[].
bool CSkinModelFactory::LoadFileToString(char const* path, char*& content) {
  content = nullptr;
  std::string text;
  if (!parser_.ReadAllowedFile(path, text)) return false;
  if (text.empty()) return true;
  // One byte more than the text for the ending zero, which data() supplies: "abc" copies 4 bytes.
  // A zero inside the file is copied too, but the caller gets no length to see past it.
  content = new char[text.size() + 1];
  std::memcpy(content, text.data(), text.size() + 1);
  return true;
}

}  // namespace Omber::AppEngine
