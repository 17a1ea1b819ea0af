// The pre-pass of the model factory: it builds nothing and records, in the model exposure, the ids
// that the file refers to, declares persistent or exposed, or that actions, triggers and scripts
// need, so that the full pass builds only those objects and the owner can publish its own objects
// for exactly these ids in between.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngine/SkinParser/TemplateParser.h>
#include <Omber/Core/CharString.h>
#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <cstring>
#include <memory>
#include <string>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// Turns an absent attribute, which arrives as null, into an empty string, so callers can compare
// and concatenate without a null check. After this, absent and empty can no longer be told apart.
std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

// The minimum length of 2 keeps a lone quote from serving as both the opening and the closing one:
// ' is no constant, while '' and 'home' are. Null counts as length 0 and gives false.
bool IsStringConstant(char const* value) {
  std::size_t const length = value != nullptr ? std::strlen(value) : 0;
  return length >= 2 && value[0] == '\'' && value[length - 1] == '\'';
}

// The variable that a collection's content names its item by: "item_id", or the item name
// followed by "_id".
std::string ItemVariable(IConstNamedAttributes const& attributes) {
  // item_name="row" gives "row_id" and no item_name gives "item_id". Only absence selects the
  // default: an empty item_name gives "_id".
  char const* const name = attributes.GetAttribute("item_name");
  return name != nullptr ? std::string(name) + "_id" : std::string("item_id");
}

// Counts one replay under way for its scope's life.
class CReplayCount {
 public:
  // Holds a reference, so the counter must outlive this object. A count rather than a flag stays
  // above zero until the outermost of several nested scopes ends.
  explicit CReplayCount(int& count) : count_(count) { ++count_; }
  ~CReplayCount() { --count_; }
  // A copy would decrement a second time for a single increment, so copying is ruled out.
  CReplayCount(CReplayCount const&) = delete;
  CReplayCount& operator=(CReplayCount const&) = delete;

 private:
  int& count_;
};

}  // namespace

// Binds the tags to the pre-pass handlers. It also drops the kept formulas, so calling it between
// a pre-pass and its full pass would lose what the pre-pass built.
void CSkinModelFactory::RegisterPreProTags() {
  // A new pre-pass: what an earlier one kept is not for this one's full pass.
  prePassFormulas_.Clear();
  struct CEntry {
    char const* tag;
    StartMember handler;
  };
  // Tags that name their needs through the same attributes share a handler, so a change to one
  // handler can affect several tags.
  CEntry const entries[] = {
      {"MODEL", &CSkinModelFactory::PreProModel},
      {"PARAM_LINK", &CSkinModelFactory::PreProLink},
      {"PARAM_TO_STRING_LINK", &CSkinModelFactory::PreProLink},
      {"PARAM_MULTI_LINK", &CSkinModelFactory::PreProMultiLink},
      {"PARAM_CONNECTION", &CSkinModelFactory::PreProConnection},
      {"CURVE_LINK", &CSkinModelFactory::PreProLink},
      {"SURFACE_LINK", &CSkinModelFactory::PreProLink},
      {"CURVE_MULTI_LINK", &CSkinModelFactory::PreProMultiLink},
      {"STRING_LINK", &CSkinModelFactory::PreProLink},
      {"STRING_MULTI_LINK", &CSkinModelFactory::PreProMultiLink},
      {"PARAM_ANIMATED_LINK", &CSkinModelFactory::PreProLink},
      {"PROPERTY_LINK", &CSkinModelFactory::PreProLink},
      {"PARAM", &CSkinModelFactory::PreProExposeOrPersist},
      {"CURVE", &CSkinModelFactory::PreProExposeOrPersist},
      {"SURFACE", &CSkinModelFactory::PreProExposeOrPersist},
      {"STRING", &CSkinModelFactory::PreProExposeOrPersist},
      {"FUNCTION_INVOKE_ACTION", &CSkinModelFactory::PreProInvokeAction},
      {"ACTION", &CSkinModelFactory::PreProAction},
      {"ACTION_TRIGGER", &CSkinModelFactory::PreProActionTrigger},
      {"PROPERTY", &CSkinModelFactory::PreProExposeOrPersist},
      {"CONST_PROPERTY_SELECTOR", &CSkinModelFactory::PreProObjectsList},
      {"PARAM_ANIMATOR", &CSkinModelFactory::PreProConnectToParamAndExposePersist},
      {"CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::PreProConnectToParamAndExposePersist},
      {"CURVE_VALUE_PARAM", &CSkinModelFactory::PreProCurveValueParam},
      {"SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::PreProConnectToCurveAndExposePersist},
      {"SURFACE_VALUE_PARAM", &CSkinModelFactory::PreProSurfaceValueParam},
      {"FORMULA_PARAM", &CSkinModelFactory::PreProFormulaParam},
      {"FORMULA_CURVE", &CSkinModelFactory::PreProFormulaCurve},
      {"FORMULA_SURFACE", &CSkinModelFactory::PreProFormulaSurface},
      {"PERSISTENT_PARAMS", &CSkinModelFactory::PreProObjectsList},
      {"PERSISTENT_OBJECTS", &CSkinModelFactory::PreProObjectsList},
      {"EXPOSED_OBJECTS", &CSkinModelFactory::PreProObjectsList},
      {"REQUIRED_OBJECTS", &CSkinModelFactory::PreProObjectsList},
      {"COLLECTION", &CSkinModelFactory::StartPreProCollection},
      {"FOREACH", &CSkinModelFactory::StartPreProForEach},
      {"GROUP", &CSkinModelFactory::PreProGroup},
      {"SCRIPT", &CSkinModelFactory::PreProScriptRequires},
  };
  for (CEntry const& entry : entries) RegisterStartHandler(entry.tag, entry.handler);
  // These two tags need an end handler as well: their start handler begins recording the content,
  // and the end handler stops the recording and replays it.
  RegisterEndHandler("COLLECTION", &CSkinModelFactory::EndPreProCollection);
  RegisterEndHandler("FOREACH", &CSkinModelFactory::EndPreProForEach);
}

// Splits a ';' list and expects each non-empty entry: "a;;b" adds a and b. A null exposure selects
// the factory's own, while a caller can pass another one to collect the ids there.
void CSkinModelFactory::AddObjectsToExpect(char const* ids, ISkinModelExposure* exposure) {
  if (CharUtils::IsEmpty(ids)) return;
  ISkinModelExposure& target = exposure != nullptr ? *exposure : *modelExposure_;
  Core::CCharString const list(ids);
  CoreUtilities::CCharStringTokenizer tokens(list, ';');
  for (tokens.First(); !tokens.IsNull(); tokens.Next())
    if (!tokens.Item().IsEmpty()) target.AddObjectToExpect(tokens.Item().GetChar());
}

// Takes the whole value as one id, without splitting: "a;b" would be expected as a single object
// of that name. An absent attribute adds nothing.
void CSkinModelFactory::AddSingleObjectToExpect(IConstNamedAttributes const& attributes, char const* name) {
  char const* const id = attributes.GetAttribute(name);
  if (id != nullptr) modelExposure_->AddObjectToExpect(id);
}

// Either flag is enough. An object with neither is not recorded here and is expected only if
// something else in the file refers to it.
void CSkinModelFactory::PreProPersistOrExpose(IConstNamedAttributes const& attributes) {
  if (NamedAttributesUtils::IsAttributeTrue(attributes, "persistent") ||
      NamedAttributesUtils::IsAttributeTrue(attributes, "exposed"))
    AddSingleObjectToExpect(attributes, "id");
}

// Fills both strings even when it fails, so callers must use them only after a true result. An
// empty attribute counts as missing, and when both are missing only the first is named in the log.
bool CSkinModelFactory::GetIds(IConstNamedAttributes const& attributes, char const* first, char const* second,
                               char const* kind, std::string& firstId, std::string& secondId) {
  firstId = Text(attributes.GetAttribute(first));
  secondId = Text(attributes.GetAttribute(second));
  if (!firstId.empty() && !secondId.empty()) return true;
  char const* const missing = firstId.empty() ? first : second;
  placeLog_.LogMessage(
      IMessageLog::kError,
      (Text(parser_.GetCurrentTag()) + ": invalid " + kind + ", missing " + missing + " attribute.").c_str(),
      0);
  return false;
}

// Returns the values unsplit. For a multi link, "a;b" comes back whole and the handler splits it.
bool CSkinModelFactory::GetLinkIds(IConstNamedAttributes const& attributes, std::string& from,
                                   std::string& to) {
  return GetIds(attributes, "from", "to", "link", from, to);
}

bool CSkinModelFactory::GetConnectionIds(IConstNamedAttributes const& attributes, std::string& id1,
                                         std::string& id2) {
  return GetIds(attributes, "id1", "id2", "connection", id1, id2);
}

// The model's id goes to the model itself and is not added to the expected objects.
bool CSkinModelFactory::PreProModel(IConstNamedAttributes const& attributes) {
  model_.SetIdentifier(attributes.GetAttribute("id"));
  return true;
}

// A link needs both of its ends, so both are expected or, if one is missing, neither. The
// incomplete link is logged, but the handler still returns true.
bool CSkinModelFactory::PreProLink(IConstNamedAttributes const& attributes) {
  std::string from, to;
  if (GetLinkIds(attributes, from, to)) {
    modelExposure_->AddObjectToExpect(from.c_str());
    modelExposure_->AddObjectToExpect(to.c_str());
  }
  return true;
}

// Each end may be a list: from="a;b" with to="c" expects a, b and c.
bool CSkinModelFactory::PreProMultiLink(IConstNamedAttributes const& attributes) {
  std::string from, to;
  if (GetLinkIds(attributes, from, to)) {
    AddObjectsToExpect(from.c_str(), nullptr);
    AddObjectsToExpect(to.c_str(), nullptr);
  }
  return true;
}

bool CSkinModelFactory::PreProConnection(IConstNamedAttributes const& attributes) {
  std::string id1, id2;
  if (GetConnectionIds(attributes, id1, id2)) {
    modelExposure_->AddObjectToExpect(id1.c_str());
    modelExposure_->AddObjectToExpect(id2.c_str());
  }
  return true;
}

// Gives PreProPersistOrExpose the bool-returning signature that the handler table requires, for
// tags that refer to no other object here.
bool CSkinModelFactory::PreProExposeOrPersist(IConstNamedAttributes const& attributes) {
  PreProPersistOrExpose(attributes);
  return true;
}

bool CSkinModelFactory::PreProInvokeAction(IConstNamedAttributes const& attributes) {
  char const* const url = attributes.GetAttribute("arg_url");
  // An unquoted arg_url is the id of an object that supplies the address, so it must be expected.
  // A value in single quotes is literal text and names no object.
  if (Text(attributes.GetAttribute("function")) == "OpenUrl" && url != nullptr && !IsStringConstant(url))
    modelExposure_->AddObjectToExpect(url);
  return true;
}

// A script action lists its needs in "requires"; for other types the parser registered for the
// type handles the attributes, and its result becomes this handler's.
bool CSkinModelFactory::PreProAction(IConstNamedAttributes const& attributes) {
  char const* const type = attributes.GetAttribute("type");
  bool result = true;
  if (Text(type) == "Script") {
    AddObjectsToExpect(attributes.GetAttribute("requires"), nullptr);
  } else if (CCustomActionParser* const parser = FindActionParser(type);
             parser != nullptr && type != nullptr) {
    result = parser->Parse(attributes, true);
  } else {
    placeLog_.LogMessage(IMessageLog::kError, (Text(type) + ": unkown action type").c_str(), 0);
    result = false;
  }
  // Reached on every path, so a persistent or exposed action has its id recorded even when its
  // type is unknown and the handler returns false.
  PreProPersistOrExpose(attributes);
  return result;
}

bool CSkinModelFactory::PreProActionTrigger(IConstNamedAttributes const& attributes) {
  AddSingleObjectToExpect(attributes, "action_id");
  AddObjectsToExpect(attributes.GetAttribute("event_id"), nullptr);
  AddObjectsToExpect(attributes.GetAttribute("event_ids"), nullptr);
  bool result = true;
  if (char const* const condition = attributes.GetAttribute("condition_formula")) {
    // The charge comes before the build, so a formula that the parser refuses is never built, and
    // the handler ends there.
    if (!parser_.ChargeFormula(condition)) return false;
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula =
        BuildParametrizedFormula<Math::IConstant>(condition, nullptr, nullptr);
    // A null formula has two causes. If the deadline check fails, the handler stops without
    // calling the formula invalid; otherwise the null goes on to PreProParametrizedFunction, which
    // logs it.
    if (formula == nullptr && !parser_.CheckDeadline()) return false;
    result = PreProParametrizedFunction("ACTION_TRIGGER", formula.get());
    // Only formulas met outside a replay are kept, since a replay runs with placeholder ids such
    // as "rows[]" in place of real item ids. The move empties the pointer, so the ids must have
    // been read from the formula before this.
    if (preProReplays_ == 0)
      prePassFormulas_.Keep<Math::IConstant>(condition, nullptr, nullptr, std::move(formula));
  }
  AddObjectsToExpect(attributes.GetAttribute("requires"), nullptr);
  return result;
}

// Expects the ids of all three kinds that a formula can refer to: params, functions and binary
// functions. A null formula is logged under the owner's name and gives false.
template <class T>
bool CSkinModelFactory::PreProParametrizedFunction(char const* owner,
                                                   Math::TIParametrizedFunction<T> const* formula) {
  if (formula == nullptr) {
    placeLog_.LogMessage(IMessageLog::kError,
                         (Text(owner) + ": cannot create object (invalid formula)").c_str(), 0);
    return false;
  }
  using Ids = Containers::IConstValueIterator<char const*>;
  using Build = Ids* (Math::TIParametrizedFunction<T>::*)() const;
  for (Build build : {&Math::TIParametrizedFunction<T>::BuildParamIdsIterator,
                      &Math::TIParametrizedFunction<T>::BuildFunctionIdsIterator,
                      &Math::TIParametrizedFunction<T>::BuildBinaryFunctionIdsIterator}) {
    // The builder hands over a new iterator, which the unique_ptr frees at the end of each round.
    std::unique_ptr<Ids> ids((formula->*build)());
    for (ids->First(); !ids->IsNull(); ids->Next()) modelExposure_->AddObjectToExpect(ids->Item());
  }
  return true;
}

// The template's body stands in this source file, so these instantiations are what lets other
// source files link against it for the three function kinds.
template bool CSkinModelFactory::PreProParametrizedFunction(
    char const*, Math::TIParametrizedFunction<Math::IConstant> const*);
template bool CSkinModelFactory::PreProParametrizedFunction(
    char const*, Math::TIParametrizedFunction<Math::IFunction> const*);
template bool CSkinModelFactory::PreProParametrizedFunction(
    char const*, Math::TIParametrizedFunction<Math::IBinaryFunction> const*);

template <class T>
bool CSkinModelFactory::PreProFormula(IConstNamedAttributes const& attributes, char const* x, char const* y) {
  char const* const id = attributes.GetAttribute("id");
  // A formula object without an id is passed over before its formula is charged or built, and its
  // flags are not read.
  if (CharUtils::IsEmpty(id)) return true;
  char const* const text = attributes.GetAttribute("formula");
  if (!parser_.ChargeFormula(text)) return false;
  // A missing formula is as invalid as an unreadable one.
  std::unique_ptr<Math::TIParametrizedFunction<T>> formula =
      text != nullptr ? BuildParametrizedFormula<T>(text, x, y) : nullptr;
  if (formula == nullptr && !parser_.CheckDeadline()) return false;
  bool const result = PreProParametrizedFunction<T>(id, formula.get());
  // A curve or surface that names variables of its own expects, besides what its formula needs
  // with them, every name its formula leaves to be bound with the variables "x" and "y": the
  // ids any reader of the file expects of it.
  bool const ownVariables =
      (x != nullptr && std::strcmp(x, "x") != 0) || (y != nullptr && std::strcmp(y, "y") != 0);
  if (result && ownVariables) {
    std::unique_ptr<Math::TIParametrizedFunction<T>> const plain =
        BuildParametrizedFormula<T>(text, "x", "y");
    // A failed second build is ignored: it only adds ids, and the result of the first build
    // stands.
    if (plain != nullptr) PreProParametrizedFunction<T>(id, plain.get());
  }
  // The formula is kept together with its text and variable names, because the same text built
  // with other variables leaves other names to be bound.
  if (preProReplays_ == 0) prePassFormulas_.Keep<T>(text, x, y, std::move(formula));
  PreProPersistOrExpose(attributes);
  return result;
}

// No variables are given, so every name in a param's formula is taken for an object.
bool CSkinModelFactory::PreProFormulaParam(IConstNamedAttributes const& attributes) {
  return PreProFormula<Math::IConstant>(attributes, nullptr, nullptr);
}

// A curve's and a surface's formulas are built with the variables that the full pass builds them
// with, so that every name that is no variable there is an object to expect (PreProFormula
// expects those of the variables "x" and "y" too).
bool CSkinModelFactory::PreProFormulaCurve(IConstNamedAttributes const& attributes) {
  char const* const variable = attributes.GetAttribute("variable");
  return PreProFormula<Math::IFunction>(attributes, variable != nullptr ? variable : "x", nullptr);
}

// Each variable defaults on its own: x_variable="u" alone gives "u" and "y", which already counts
// as having variables of its own in PreProFormula.
bool CSkinModelFactory::PreProFormulaSurface(IConstNamedAttributes const& attributes) {
  char const* const x = attributes.GetAttribute("x_variable");
  char const* const y = attributes.GetAttribute("y_variable");
  return PreProFormula<Math::IBinaryFunction>(attributes, x != nullptr ? x : "x", y != nullptr ? y : "y");
}

// Both attributes are read whichever of its tags is met. The listed ids are expected without any
// flag, since being listed is itself the request.
bool CSkinModelFactory::PreProObjectsList(IConstNamedAttributes const& attributes) {
  AddObjectsToExpect(attributes.GetAttribute("object_ids"), nullptr);
  AddObjectsToExpect(attributes.GetAttribute("param_ids"), nullptr);
  return true;
}

// The input param is expected even if this object is neither persistent nor exposed, because the
// pre-pass does not work out whether the object itself will be needed.
bool CSkinModelFactory::PreProConnectToParamAndExposePersist(IConstNamedAttributes const& attributes) {
  AddSingleObjectToExpect(attributes, "param_id");
  PreProPersistOrExpose(attributes);
  return true;
}

bool CSkinModelFactory::PreProCurveValueParam(IConstNamedAttributes const& attributes) {
  AddSingleObjectToExpect(attributes, "curve_id");
  AddSingleObjectToExpect(attributes, "x_param_id");
  PreProPersistOrExpose(attributes);
  return true;
}

bool CSkinModelFactory::PreProConnectToCurveAndExposePersist(IConstNamedAttributes const& attributes) {
  AddSingleObjectToExpect(attributes, "curve_id");
  PreProPersistOrExpose(attributes);
  return true;
}

bool CSkinModelFactory::PreProSurfaceValueParam(IConstNamedAttributes const& attributes) {
  AddSingleObjectToExpect(attributes, "surface_id");
  AddSingleObjectToExpect(attributes, "x_param_id");
  AddSingleObjectToExpect(attributes, "y_param_id");
  PreProPersistOrExpose(attributes);
  return true;
}

// Members are expected whether or not the group is flagged; the flags only decide about the
// group's own id.
bool CSkinModelFactory::PreProGroup(IConstNamedAttributes const& attributes) {
  AddObjectsToExpect(attributes.GetAttribute("object_ids"), nullptr);
  PreProPersistOrExpose(attributes);
  return true;
}

// Only the ids declared in "requires" are expected; the handler does not look into the script's
// text for others.
bool CSkinModelFactory::PreProScriptRequires(IConstNamedAttributes const& attributes) {
  AddObjectsToExpect(attributes.GetAttribute("requires"), nullptr);
  return true;
}

bool CSkinModelFactory::StartPreProCollection(IConstNamedAttributes const& attributes) {
  // The attributes are copied because they are needed again at the end tag. The recording owns the
  // copy until StopRecordTags gives it back.
  auto copy = std::make_unique<Containers::CNamedAttributes>();
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(attributes.BuildNamesIterator());
  for (names->First(); !names->IsNull(); names->Next())
    copy->SetAttribute(names->Item(), attributes.GetAttribute(names->Item()));
  parser_.StartRecordTags(std::move(copy));
  char const* const id = attributes.GetAttribute("id");
  // A flagged collection with the id "rows" expects "rows.count", not "rows". Without an id there
  // is no such name to form.
  if (!CharUtils::IsEmpty(id) && (NamedAttributesUtils::IsAttributeTrue(attributes, "persistent") ||
                                  NamedAttributesUtils::IsAttributeTrue(attributes, "exposed")))
    modelExposure_->AddObjectToExpect((std::string(id) + ".count").c_str());
  return true;
}

bool CSkinModelFactory::StartPreProForEach(IConstNamedAttributes const& attributes) {
  return StartPreProCollection(attributes);
}

// Replays the recorded content once, with a placeholder for the item, so that one run stands for
// any number of items. For id="rows" and no item_name, item_id becomes "rows[]", and ids built
// from it in the content are expected in that form.
bool CSkinModelFactory::ReplayPreProCollection(bool forEach) {
  std::unique_ptr<Containers::CNamedAttributes> attributes;
  std::unique_ptr<IParsedTemplate> content(parser_.StopRecordTags(&attributes));
  if (!content || !attributes) return true;
  std::string const item = ItemVariable(*attributes);
  std::string const id = Text(attributes->GetAttribute("id"));
  Containers::CNamedAttributes variables;
  variables.SetAttribute(item.c_str(), (id + "[]").c_str());
  if (forEach) {
    Core::CCharString const list(Text(attributes->GetAttribute("collection_id")).c_str());
    CoreUtilities::CCharStringTokenizer tokens(list, ';');
    // Each listed collection gets a variable of its own: collection_id="a;b" with item_name="row"
    // sets a_row_id to "a[]" and b_row_id to "b[]", besides row_id for the loop's own id.
    for (tokens.First(); !tokens.IsNull(); tokens.Next()) {
      std::string const token = tokens.Item().GetChar();
      if (!token.empty()) variables.SetAttribute((token + "_" + item).c_str(), (token + "[]").c_str());
    }
  }
  // Everything needed has been copied into the strings and variables by now, so the attributes can
  // be freed before the replay.
  attributes.reset();
  std::unique_ptr<IParsedTemplateInstance> instance(content->CreateInstance(variables, parser_));
  // Must be in place before Resume, because the formula handlers that run during the replay read
  // the count to decide whether to keep a formula.
  CReplayCount const replaying(preProReplays_);
  instance->Resume();
  return true;
}

bool CSkinModelFactory::EndPreProCollection() {
  return ReplayPreProCollection(false);
}

// Unlike a plain collection, a FOREACH also defines the variables for the collections named in
// collection_id.
bool CSkinModelFactory::EndPreProForEach() {
  return ReplayPreProCollection(true);
}

}  // namespace Omber::AppEngine
