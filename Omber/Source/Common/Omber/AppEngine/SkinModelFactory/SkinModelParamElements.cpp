// The elements that build the model's values: parameters, formula parameters, parameter
// animators and strings.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>
#include <Omber/AppEngine/SkinModelFactory/ParametrizedCaptureObject.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamAnimation.h>
#include <Omber/DataModel/Objects/CaptureString.h>

#include <memory>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;
namespace Objects = DataModel::Objects;

// Turns parameter, formula parameter, animator and string elements into model objects. The Start
// methods check the ids, ask the exposure whether the object is expected, create it, fill its
// info, add it to the model and then apply its persistent and exposed marks. References to other
// objects are queued as link commands instead of being resolved on the spot, so an element may
// name one that comes later in the text. A false result fails the element, while an unexpected
// object is skipped with true.
bool CSkinModelFactory::StartParam(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create parameter, id field is empty.", 0);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const param = new Objects::CCaptureParam();
  // An id already used fails at the add, which reports it; the info would first publish its
  // sub-objects under that id and have them reported too.
  if (model_.GetObjects().FindObject(id) != nullptr)
    return model_.AddParam(id, *param, modelExposure_, Core::kOwned);
  // The result is kept until the parameter has been added: returning here would leave the raw
  // pointer without an owner.
  bool const infoResult = SetupParamInfo(param->GetWritableInfo(), attributes, nullptr);
  // Has to follow the info setup, which reads the default: default="2" makes the parameter start
  // at 2.
  param->SetValue(param->GetInfo().GetDefault());
  if (!model_.AddParam(id, *param, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  if (!infoResult) return false;
  char const* const script = attributes.GetAttribute("on_value_changed_script");
  if (script == nullptr) return true;
  IAppScriptEngine* const engine = GetOrCreateScriptEngine();
  // Without an engine, or in a pre-compile build, the parameter stays in the model without its
  // script and the element succeeds.
  if (engine == nullptr || preCompile_) return true;
  Core::ICommand* const command =
      engine->AddLocalScript(script, id, parser_.GetCurrentFile(), parser_.GetCurrentLineNumber() - 1);
  if (command == nullptr) return true;
  // The model takes charge of the command through the adapter, and of the connector below that
  // ties the change event to it. Both must outlive this call, since later changes of the value run
  // the command.
  model_.AttachObject(*new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
  model_.AttachIDisconnect(*new CEventConnector(param->GetValueChangedEvent(), *command), Core::kOwned);
  return true;
}

// The formula is charged and built before the exposure is asked, so a malformed one fails the
// element even when the parameter itself would be skipped.
bool CSkinModelFactory::StartFormulaParam(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create param, id field is empty.", 0);
    return false;
  }
  if (!parser_.ChargeFormula(attributes.GetAttribute("formula"))) return false;
  // A constant formula has no variables, hence the two null names: in "a+b" both names are ids of
  // parameters to bind.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula =
      TakeOrBuildFormula<Math::IConstant>(attributes.GetAttribute("formula"), nullptr, nullptr);
  if (formula == nullptr) {
    // No formula can also mean that the time ran out. The deadline is checked first, so that case
    // ends without blaming the formula text.
    if (!parser_.CheckDeadline()) return false;
    placeLog_.LogMessage(IMessageLog::kError,
                         InvalidFormula("Cannot create param", attributes.GetAttribute("formula")).c_str(),
                         0);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const param = new Objects::CFormulaParam(*formula.release());
  if (model_.GetObjects().FindObject(id) != nullptr)
    return model_.AddConstParamWrapper(id, *param, modelExposure_, Core::kOwned);
  bool result = SetupParamInfo(param->GetWritableInfo(), attributes, nullptr);
  if (!model_.AddConstParamWrapper(id, *param, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  // Queued once the add has succeeded, so no link command refers to a parameter the model refused.
  QueueFormulaBindings(*param);
  return result;
}

// Prefers the formula kept by the pre-pass over parsing the text again. The variable names are
// part of the lookup because they change the meaning: in "k*t" with variable t only k is an id to
// bind. The caller owns the result either way.
template <class T>
std::unique_ptr<Math::TIParametrizedFunction<T>> CSkinModelFactory::TakeOrBuildFormula(char const* text,
                                                                                       char const* x,
                                                                                       char const* y) {
  if (std::unique_ptr<Math::TIParametrizedFunction<T>> kept = prePassFormulas_.Take<T>(text, x, y))
    return kept;
  return BuildParametrizedFormula<T>(text, x, y);
}

// Queues one link command for each id the formula reads, sorted by how it is used. In "k*t+c(t)"
// with variable t, k is bound as a parameter and c as a curve; a call with two arguments, such as
// s(x,y), binds a surface.
template <class TFormulaObject>
void CSkinModelFactory::QueueFormulaBindings(TFormulaObject& object) {
  using TParam = TConnectByRefWithIdCommand<TFormulaObject, DataModel::IConstCaptureParam>;
  using TCurve = TConnectByRefWithIdCommand<TFormulaObject, DataModel::IConstCaptureCurve>;
  using TSurface = TConnectByRefWithIdCommand<TFormulaObject, DataModel::IConstCaptureSurface>;
  auto& formula = object.GetFormula();
  // The formula hands out a new iterator that the caller must delete; each reset below frees the
  // previous one.
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(formula.BuildParamIdsIterator());
  for (ids->First(); !ids->IsNull(); ids->Next())
    AddLinkCommand(*new TParam(*objects_, object, &TFormulaObject::ConnectParam, ids->Item()));
  ids.reset(formula.BuildFunctionIdsIterator());
  for (ids->First(); !ids->IsNull(); ids->Next())
    AddLinkCommand(*new TCurve(*objects_, object, &TFormulaObject::ConnectCurve, ids->Item()));
  ids.reset(formula.BuildBinaryFunctionIdsIterator());
  for (ids->First(); !ids->IsNull(); ids->Next())
    AddLinkCommand(*new TSurface(*objects_, object, &TFormulaObject::ConnectSurface, ids->Item()));
}

bool CSkinModelFactory::StartParamAnimator(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  char const* const paramId = attributes.GetAttribute("param_id");
  if (CharUtils::IsEmpty(id) || CharUtils::IsEmpty(paramId)) {
    placeLog_.LogMessage(IMessageLog::kError,
                         "Cannot create parameter animator, id or param_id field is empty.", 0);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const animation = new Objects::CCaptureParamAnimation(model_.GetTimerProvider());
  if (auto* const info = dynamic_cast<DataModel::IObjectInfo*>(&animation->GetInfo()))
    SetupObjectInfo(*info, attributes, nullptr);
  if (!model_.AddParamWrapper(id, *animation, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  // The add above already gave the model ownership, so the link is attached as not owned;
  // otherwise the animator would have two owners.
  model_.AttachLink(*animation, Core::kNotOwned);
  // The target is looked up by id when the command runs, so param_id may name a parameter that is
  // built later.
  AddLinkCommand(*new TConnectByRefCommand<Objects::CCaptureParamAnimation, DataModel::ICaptureParam>(
      *objects_, *animation, &Objects::CCaptureParamAnimation::ConnectTo, paramId));
  bool result = SetupAndRegisterIRefreshTime(*animation, attributes, nullptr);
  // The &= keeps an earlier failure but still runs this step, so the enabled switch is set up even
  // if the refresh time failed.
  result &= SetupAndRegisterIEnable(*animation, attributes, nullptr);
  int const duration = NamedAttributesUtils::GetIntAttribute(attributes, "duration_ms", -1);
  // -1 stands for a missing attribute and leaves the animator's own duration; an explicit 0 is
  // passed on.
  if (duration != -1) animation->SetDurationMs(duration);
  return result;
}

bool CSkinModelFactory::StartString(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create string, id field is empty.", 0);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const string = new Objects::CCaptureString();
  // As in StartParam, a failure here is returned only after the string has been added and marked.
  bool const result = SetupStringInfo(string->GetWritableInfo(), attributes, nullptr);
  string->SetValue(string->GetInfo().GetDefault());
  // A failed add (an id used twice) fails the element.
  if (!model_.AddString(id, *string, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  return result;
}

}  // namespace Omber::AppEngine

namespace Omber::AppEngine {
// The template bodies live in this source file, so other sources can link only to the
// instantiations listed here. Using another value type there needs a new line.
template std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> CSkinModelFactory::TakeOrBuildFormula(
    char const*, char const*, char const*);
template std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> CSkinModelFactory::TakeOrBuildFormula(
    char const*, char const*, char const*);
template std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>>
CSkinModelFactory::TakeOrBuildFormula(char const*, char const*, char const*);
// The same holds for the objects whose formula ids are bound: a parameter, a curve and a surface.
template void CSkinModelFactory::QueueFormulaBindings(Objects::CFormulaParam&);
template void CSkinModelFactory::QueueFormulaBindings(Objects::CFormulaCurve&);
template void CSkinModelFactory::QueueFormulaBindings(Objects::CFormulaSurface&);
}  // namespace Omber::AppEngine
