// The elements that build the model's commands and clocks: function actions, script actions and
// actions of registered types, triggers that run an action when an event fires, and timers.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>
#include <Omber/AppEngine/SkinModelFactory/ParametrizedCaptureObject.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureString.h>

#include <cstring>
#include <memory>
#include <string>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;
namespace Objects = DataModel::Objects;

namespace {

// Turns a missing attribute into an empty string, so callers test one condition for both absent
// and empty.
std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

char const* const kNoScriptEngine = "no script engine available, cannot use script actions.";

}  // namespace

bool CSkinModelFactory::StartFunctionInvokeAction(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create action, id field is empty.", 0);
    return false;
  }
  // An action nobody expects is skipped successfully. This comes before the other attributes are
  // checked, so mistakes in a skipped element are not reported.
  if (!modelExposure_->IsObjectExpected(id)) return true;
  std::string const function = Text(attributes.GetAttribute("function"));
  if (function.empty()) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create action, 'function' field is empty.", 0);
    return false;
  }
  // The comparison is exact and case-sensitive; "openurl" is rejected as unknown.
  if (function != "OpenUrl") {
    placeLog_.LogMessage(IMessageLog::kError, (function + ": unkown function").c_str(), 0);
    return false;
  }
  std::string const url = Text(attributes.GetAttribute("arg_url"));
  if (url.empty()) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create action, 'arg_url' field is empty.", 0);
    return false;
  }
  auto* const command = new COpenUrlFunctionWrapperCommand();
  command->SetFileAccess(BuildFileAccess(), id);
  // Not owned here because the CAction created at the end owns the command. Owning it in both
  // places would delete it twice.
  model_.AttachIDisconnect(*command, Core::kNotOwned);
  // A value in single quotes is the address text itself, anything else is the id of a string
  // object. The length test keeps a lone quote from matching as both the opening and the closing
  // one, which would make size() - 2 wrap around.
  if (url.size() >= 2 && url.front() == '\'' && url.back() == '\'') {
    auto* const literal = new Objects::CCaptureString();
    literal->SetValue(url.substr(1, url.size() - 2).c_str());
    // The model keeps the literal through the adapter, since the command is connected to it by
    // reference and does not take it over.
    model_.AttachObject(*new CoreUtilities::TDestroyAdapter<Objects::CCaptureString>(literal));
    command->ConnectTo(*literal);
  } else {
    // The id is looked up when the link command runs, not now, so the string object need not exist
    // yet at this point.
    AddLinkCommand(*new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, DataModel::IConstCaptureString>(
        *objects_, *command, &COpenUrlFunctionWrapperCommand::ConnectTo, url.c_str()));
  }
  // A failed add (an id used twice) fails the element.
  return model_.AddConstAction(id, *new Objects::CAction(command, Core::kOwned), modelExposure_,
                               Core::kOwned);
}

bool CSkinModelFactory::StartScriptAction(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  // The engine is obtained before the id and the exposure are looked at, so without one even an
  // action nobody expects fails.
  IAppScriptEngine* const engine = GetOrCreateScriptEngine();
  if (engine == nullptr) {
    placeLog_.LogMessage(IMessageLog::kError, kNoScriptEngine, 0);
    return false;
  }
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "cannot create script action, id field is empty", 0);
    return false;
  }
  // Done before the skip below, so the ids named in "requires" are registered even when this
  // action is not built.
  if (char const* required = attributes.GetAttribute("requires"))
    AddObjectsToExpect(required, exposedModelExposure_);
  if (!modelExposure_->IsObjectExpected(id)) return true;
  // The pre-compile pass adds no script and gives the action a null command, yet the action is
  // still registered, so its id is known in that pass too.
  Core::ICommand* const command =
      preCompile_ ? nullptr
                  : engine->AddLocalScript(attributes.GetAttribute("script"), id, parser_.GetCurrentFile(),
                                           parser_.GetCurrentLineNumber() - 1);
  auto* const action = new Objects::CAction(command, Core::kOwned);
  // An id used twice fails at the add, reported once (before the enable switch publishes id.enabled).
  if (model_.GetObjects().FindObject(id) != nullptr)
    return model_.AddConstActionWrapper(id, *action, modelExposure_, Core::kOwned);
  SetupAndRegisterIEnable(*action, attributes, nullptr);
  SetupObjectInfo(action->GetActionInfo(), attributes, nullptr);
  if (!model_.AddConstActionWrapper(id, *action, modelExposure_, Core::kOwned)) return false;
  // Reached only after the add succeeded, so a rejected id gets no persistency or exposition.
  ManagePersistencyAndExposition(id, attributes);
  return true;
}

bool CSkinModelFactory::StartActionTrigger(IConstNamedAttributes const& attributes) {
  std::string const actionId = Text(attributes.GetAttribute("action_id"));
  char const* const script = attributes.GetAttribute("script");
  std::string eventIds = Text(attributes.GetAttribute("event_ids"));
  // "event_id" is a fallback read only when "event_ids" is missing or empty. Both go through the
  // same splitting, so either may hold a list.
  if (eventIds.empty()) eventIds = Text(attributes.GetAttribute("event_id"));
  if (actionId.empty() && CharUtils::IsEmpty(script)) {
    placeLog_.LogMessage(IMessageLog::kError,
                         "Cannot create action trigger: empty 'action_id' and 'script' attributes.", 0);
    return false;
  }
  if (eventIds.empty()) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create action trigger: 'event_id' field is empty.", 0);
    return false;
  }
  Objects::CAction* scriptAction = nullptr;
  bool scriptFailed = false;
  if (!CharUtils::IsEmpty(script)) {
    if (IAppScriptEngine* const engine = GetOrCreateScriptEngine()) {
      if (char const* required = attributes.GetAttribute("requires"))
        AddObjectsToExpect(required, exposedModelExposure_);
      Core::ICommand* const command = preCompile_
                                          ? nullptr
                                          : engine->AddLocalScript(script, nullptr, parser_.GetCurrentFile(),
                                                                   parser_.GetCurrentLineNumber() - 1);
      // One action serves all the triggers of the element, so the model owns it and the triggers
      // merely connect to it.
      scriptAction = new Objects::CAction(command, Core::kOwned);
      model_.AttachIDisconnect(*scriptAction, Core::kOwned);
    } else {
      placeLog_.LogMessage(IMessageLog::kError, kNoScriptEngine, 0);
      scriptFailed = true;
    }
  }
  // A script that cannot run fails the element; the triggers still take action_id when given.
  bool result = !scriptFailed;
  Objects::CFormulaParam* condition = nullptr;
  if (char const* formula = attributes.GetAttribute("condition_formula")) {
    // A refused charge ends the element at once, before any trigger is created.
    if (!parser_.ChargeFormula(formula)) return false;
    if (auto parsed = TakeOrBuildFormula<Math::IConstant>(formula, nullptr, nullptr)) {
      condition = new Objects::CFormulaParam(*parsed.release());
      // Like the script action, the condition is shared by all the triggers and owned by the
      // model.
      model_.AttachIDisconnect(*condition, Core::kOwned);
      QueueFormulaBindings(*condition);
    } else {
      // A missing formula can also mean that the load ran out of time. In that case the element
      // stops here, without blaming the formula.
      if (!parser_.CheckDeadline()) return false;
      placeLog_.LogMessage(IMessageLog::kError, "Cannot create action trigger, invalid condition formula.",
                           0);
      result = false;
    }
  }
  bool const async = NamedAttributesUtils::IsAttributeTrue(attributes, "async");
  Core::CCharString const list(eventIds.c_str());
  CoreUtilities::CCharStringTokenizer events(list, ';');
  for (events.First(); !events.IsNull(); events.Next()) {
    // Empty entries are dropped: "a.elapsed;;b.elapsed" makes two triggers, not three.
    if (events.Item().IsEmpty()) continue;
    auto* const trigger = new CActionTrigger(&model_.GetThreadInvoker(), userCapture_,
                                             GetTargetModel().GetObjects().GetMessageLog());
    model_.AttachLink(*trigger, Core::kOwned);
    trigger->SetAsync(async);
    // The name combines the event id with the element's place, which tells apart the triggers made
    // from one list.
    trigger->SetName(std::string("on ") + events.Item().GetChar() + ElementPlace());
    if (condition != nullptr) trigger->SetCondition(condition);
    // The script takes precedence when both attributes are given. The action id is linked only
    // when there is no script action, which includes a script that found no engine.
    if (scriptAction != nullptr)
      trigger->ConnectAction(scriptAction);
    else if (!actionId.empty())
      AddLinkCommand(*new TConnectCommand<CActionTrigger, Objects::IConstAction>(
          *objects_, *trigger, &CActionTrigger::ConnectAction, actionId.c_str()));
    // Each trigger is linked to a single event, which is why the loop creates a new one per entry.
    // The event id is resolved when the link command runs.
    AddLinkCommand(*new TConnectCommand<CActionTrigger, Core::IEventProvider>(
        *objects_, *trigger, &CActionTrigger::ConnectEvent, events.Item().GetChar()));
  }
  return result;
}

bool CSkinModelFactory::StartTimer(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create timer, id field is empty.", 0);
    return false;
  }
  // The skin's share of a core, carried by the load's deadline, bounds the ticks.
  Core::CWorkBudget* const work = Core::CWorkBudget::GetCurrent();
  // Without a current work budget the timer is given a null core share.
  auto* const timer =
      new CAppEngineTimer(model_.GetTimerProvider(), work != nullptr ? work->GetCoreShare() : nullptr);
  // The model owns the timer through the adapter; the event added at the end belongs to the timer
  // and is therefore registered as not owned.
  model_.AttachObject(*new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
  // A timer with id "tick" is published as the event "tick.elapsed", which is the name a trigger
  // has to use.
  std::string const elapsed = std::string(id) + ".elapsed";
  // A timer id used twice fails at the add of its event, reported once by the model.
  if (model_.GetObjects().FindObject(elapsed.c_str()) == nullptr) {
    // Skipped for a repeated id, so the second timer does not try to register its enable switch
    // and refresh time under names the first one already uses.
    SetupAndRegisterIEnable(*timer, attributes, nullptr);
    SetupAndRegisterIRefreshTime(*timer, attributes, nullptr);
  }
  return model_.AddEvent(elapsed.c_str(), timer->GetTimerElapsedEvent(), modelExposure_, Core::kNotOwned);
}

}  // namespace Omber::AppEngine
