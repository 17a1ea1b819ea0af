// The elements that build curves (functions of one variable) and surfaces (of two), and the
// parameters that read them. Axis infos read the parameter attributes with the prefixes "x_", "y_"
// and, for surfaces, "z_".
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModelFactory/ParametrizedCaptureObject.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCurveValueParam.h>
#include <Omber/DataModel/Objects/CurveFromParamOverTime.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

// The builder reports only a null formula, so the text is put to GetLimitError again here to find
// a cause. With an empty answer, "Cannot create curve" becomes "Cannot create curve, invalid
// formula."; with the answer "too long" it would become "Cannot create curve, invalid formula: too
// long."
std::string CSkinModelFactory::InvalidFormula(char const* refusal, char const* formula) {
  // A missing formula attribute counts as empty text, since a std::string may not be built from a
  // null pointer.
  std::string const limit = CFormulaBuilder::GetLimitError(formula != nullptr ? formula : "");
  return std::string(refusal) + ", invalid formula" + (limit.empty() ? "." : ": " + limit + ".");
}

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;
namespace Objects = DataModel::Objects;

namespace {

char const* const kCurveIdEmpty = "Cannot create curve, id field is empty.";
char const* const kSurfaceIdEmpty = "Cannot create surface, id field is empty.";

void LogError(CSkinModelFactory& factory, char const* text) {
  factory.GetMessageLog().LogMessage(IMessageLog::kError, text, 0);
}

// Both axes are read even when the first fails, because &= does not short-circuit: one pass
// reports the problems of x and y alike.
bool SetupAxes(CSkinModelFactory& factory, Objects::CCurveInfo& info,
               IConstNamedAttributes const& attributes) {
  bool result = factory.SetupParamInfo(info.GetWritableXInfo(), attributes, "x_");
  result &= factory.SetupParamInfo(info.GetWritableYInfo(), attributes, "y_");
  return result;
}

// A surface has a third axis. Its z info describes the value, as the y info does for a curve,
// which is why StartSurface takes its start value from z.
bool SetupAxes(CSkinModelFactory& factory, Objects::CSurfaceInfo& info,
               IConstNamedAttributes const& attributes) {
  bool result = factory.SetupParamInfo(info.GetWritableXInfo(), attributes, "x_");
  result &= factory.SetupParamInfo(info.GetWritableYInfo(), attributes, "y_");
  result &= factory.SetupParamInfo(info.GetWritableZInfo(), attributes, "z_");
  return result;
}

using CPausedParam =
    DataModel::TCaptureValueWrapper<Objects::Detail::COverTimeRecorder, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool>;

// The steps both over-time recorders share once built: duration, refresh time, info, paused
// state, the add, the source's link command and the published id.paused.
template <class TRecorder, class TSource, class TAdd>
bool SetupOverTime(CSkinModelFactory& factory, IConstNamedAttributes const& attributes, TRecorder& recorder,
                   void (TRecorder::*connect)(TSource&), char const* sourceAttribute, TAdd add) {
  // The callers have refused an empty id already. The std::string built from it further down
  // relies on that.
  char const* const id = attributes.GetAttribute("id");
  ISkinModel& model = factory.GetModel();
  // Duration and refresh time both have to be set before IsHistoryLimited is asked, since together
  // they decide how many samples are needed. 5000 ms at 50 ms, for instance, spans 100 refresh
  // steps.
  recorder.SetDuration(NamedAttributesUtils::GetIntAttribute(attributes, "duration_ms", 5000));
  // A failure here is remembered, not returned: the recorder is still a bare allocation of the
  // caller and has to reach the add below, which passes it on as owned.
  bool result = factory.SetupAndRegisterIRefreshTime(recorder, attributes, nullptr);
  if (recorder.IsHistoryLimited()) {
    // The history is sized from the skin's numbers: a long duration at a
    // short refresh time keeps the newest samples only, and says so.
    std::string const text = std::string(id != nullptr ? id : "") + ": duration_ms " +
                             std::to_string(recorder.GetDuration()) + " at refresh_time_ms " +
                             std::to_string(recorder.GetRefreshTime()) +
                             " asks for more samples than a history holds; only the newest " +
                             std::to_string(recorder.GetMaxHistoryCount()) + " are kept";
    // Only a warning: the element is still built and its result is not touched.
    factory.GetMessageLog().LogMessage(IMessageLog::kWarning, text.c_str(), 0);
  }
  // The cast is to a reference, so an info without this interface would throw std::bad_cast
  // instead of giving null.
  auto& info = dynamic_cast<DataModel::IObjectInfo&>(recorder.GetInfo());
  char const* const comment = attributes.GetAttribute("comment");
  char const* const name = attributes.GetAttribute("name");
  info.SetComment(comment != nullptr ? comment : "");
  info.SetName(name != nullptr ? name : "");
  bool const paused = NamedAttributesUtils::IsAttributeTrue(attributes, "paused");
  // The state is set before the recorder is added, so the model never holds it running when the
  // skin asked for it paused.
  recorder.Pause(paused);
  // The member pointer picks the curve or the surface add. A refused add ends the element here,
  // before a link command is queued that would hold a reference to the recorder.
  if (!(model.*add)(id, recorder, &factory.GetModelExposure(), Core::kOwned)) return false;
  factory.ManagePersistencyAndExposition(id, attributes);
  // The source may be declared further down in the skin, so it is only named here. EndModel runs
  // the command after the elements were read, and the lookup then goes to the target model's
  // objects.
  factory.AddLinkCommand(*new TConnectByRefCommand<TRecorder, TSource>(
      factory.GetTargetModel().GetObjects(), recorder, connect, attributes.GetAttribute(sourceAttribute)));
  std::string const pausedId = std::string(id) + ".paused";
  // The extra parameter exists only when something refers to it: for the id "scope" that is
  // "scope.paused". An earlier failure skips it too.
  if (!result || !factory.GetModelExposure().IsObjectExpected(pausedId.c_str())) return result;
  // The wrapper reads and writes the recorder's own pause state and keeps no copy. It stays in the
  // unique_ptr until the add at the end.
  auto param = std::make_unique<CPausedParam>(recorder, &Objects::Detail::COverTimeRecorder::IsPaused,
                                              &Objects::Detail::COverTimeRecorder::Pause, nullptr, nullptr);
  Objects::CParamInfo& pausedInfo = param->GetWritableInfo();
  pausedInfo.SetName(pausedId.c_str());
  // This comes before the fixed settings that follow, so that type, range, texts and default hold
  // whatever the "paused" attributes say.
  result &= factory.SetupExposedObjectInfo(pausedInfo, attributes, "paused");
  pausedInfo.SetType(Objects::kParamTypeBoolean);
  pausedInfo.SetMin(0.0);
  pausedInfo.SetMax(1.0);
  // The texts count from 0, in step with the range above: 0 shows "running" and 1 shows "paused".
  pausedInfo.SetTextValueBuilder(*new Objects::CEnumToText("running;paused", 0), Core::kOwned);
  // The default repeats the state given to Pause above, so resetting the parameter brings back
  // what the skin declared.
  pausedInfo.SetDefault(paused ? 1.0 : 0.0);
  result &=
      model.AddWrappedParam(pausedId.c_str(), *param.release(), &factory.GetModelExposure(), Core::kOwned);
  return result;
}

}  // namespace

// Builds a curve that can be written to. An id nobody expects is a success without an object:
// either the pre-pass found no use of it, or, without a pre-pass, "*" was added to the expected
// ids.
bool CSkinModelFactory::StartCurve(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kCurveIdEmpty);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const curve = new Objects::CCaptureCurve();
  // Failures up to the add are collected in result and do not return, so the curve still reaches
  // AddCurve, which is told to own it.
  bool result = SetupObjectInfo(curve->GetWritableInfo(), attributes, nullptr);
  result &= SetupAxes(*this, curve->GetWritableInfo(), attributes);
  // Needs the axes set up first, because the start value is the y default. With a y default of 0.5
  // the curve gives 0.5 for every x until something writes it.
  curve->SetValue(Math::CConstantFunction(curve->GetInfo().GetYInfo().GetDefault()));
  result &= model_.AddCurve(id, *curve, modelExposure_, Core::kOwned);
  ManagePersistencyAndExposition(id, attributes);
  return result;
}

// Works as StartCurve does, one dimension up: the same id check, the same skip of ids nobody
// expects, and failures collected until the surface is added.
bool CSkinModelFactory::StartSurface(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kSurfaceIdEmpty);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const surface = new Objects::CCaptureSurface();
  bool result = SetupObjectInfo(surface->GetWritableInfo(), attributes, nullptr);
  result &= SetupAxes(*this, surface->GetWritableInfo(), attributes);
  // Read after SetupAxes for the same reason as in StartCurve, but from z: with a z default of 0
  // the surface is flat at 0 for every x and y.
  surface->SetValue(Math::CConstantBinaryFunction(surface->GetInfo().GetZInfo().GetDefault()));
  result &= model_.AddSurface(id, *surface, modelExposure_, Core::kOwned);
  ManagePersistencyAndExposition(id, attributes);
  return result;
}

// The formula is charged and built before the id is checked for use, so a broken formula fails its
// element even when nothing refers to the curve.
bool CSkinModelFactory::StartFormulaCurve(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kCurveIdEmpty);
    return false;
  }
  char const* const variable = attributes.GetAttribute("variable");
  // The charge comes before any work on the text; a refused charge ends the element without
  // building the formula.
  if (!parser_.ChargeFormula(attributes.GetAttribute("formula"))) return false;
  // Takes the formula the pre-pass left for this text, else builds it. The variable is called "x"
  // unless the attribute names another.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula =
      TakeOrBuildFormula<Math::IFunction>(attributes.GetAttribute("formula"),
                                          variable != nullptr ? variable : "x", nullptr);
  // No formula can also mean that time ran out. The deadline is checked first, so that a formula
  // that was merely cut short is not reported as invalid.
  if (formula == nullptr) {
    if (!parser_.CheckDeadline()) return false;
    LogError(*this, InvalidFormula("Cannot create curve", attributes.GetAttribute("formula")).c_str());
    return false;
  }
  // The unused formula is freed by its unique_ptr on this return.
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const curve = new Objects::CFormulaCurve(*formula.release());
  bool result = SetupAxes(*this, curve->GetWritableInfo(), attributes);
  // A refused add must return here: QueueFormulaBindings below is handed the curve by reference
  // and needs one that the model has taken.
  if (!model_.AddConstCurveWrapper(id, *curve, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  QueueFormulaBindings(*curve);
  return result;
}

// The two-variable form of StartFormulaCurve, with the same order of charge, build, deadline check
// and use check. The variables default to "x" and "y" separately, so a skin may rename just one.
bool CSkinModelFactory::StartFormulaSurface(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kSurfaceIdEmpty);
    return false;
  }
  char const* const x = attributes.GetAttribute("x_variable");
  char const* const y = attributes.GetAttribute("y_variable");
  if (!parser_.ChargeFormula(attributes.GetAttribute("formula"))) return false;
  std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula =
      TakeOrBuildFormula<Math::IBinaryFunction>(attributes.GetAttribute("formula"), x != nullptr ? x : "x",
                                                y != nullptr ? y : "y");
  if (formula == nullptr) {
    if (!parser_.CheckDeadline()) return false;
    LogError(*this, InvalidFormula("Cannot create surface", attributes.GetAttribute("formula")).c_str());
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const surface = new Objects::CFormulaSurface(*formula.release());
  bool result = SetupAxes(*this, surface->GetWritableInfo(), attributes);
  // As for the curve, bindings are queued only for a surface the model accepted.
  if (!model_.AddConstSurfaceWrapper(id, *surface, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  QueueFormulaBindings(*surface);
  return result;
}

// Only the id check, the use check and the allocation are done here; SetupOverTime does the rest.
// The curve starts without a source, and the parameter named by "param_id" is connected by the
// queued link command.
bool CSkinModelFactory::StartCurveFromParamOverTime(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kCurveIdEmpty);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const curve = new Objects::CCurveFromParamOverTime(nullptr, model_.GetTimerProvider());
  return SetupOverTime(*this, attributes, *curve, &Objects::CCurveFromParamOverTime::ConnectParam, "param_id",
                       &ISkinModel::AddConstCurveWrapper);
}

// The same path as StartCurveFromParamOverTime, with a curve as the source, named by "curve_id",
// and the surface add in place of the curve add.
bool CSkinModelFactory::StartSurfaceFromCurveOverTime(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kCurveIdEmpty);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const surface = new Objects::CCaptureSurfaceFromCurveOverTime(nullptr, model_.GetTimerProvider());
  return SetupOverTime(*this, attributes, *surface, &Objects::CCaptureSurfaceFromCurveOverTime::ConnectCurve,
                       "curve_id", &ISkinModel::AddConstSurfaceWrapper);
}

// Builds a parameter that reads a curve at the position another parameter gives. Both sources are
// connected later by link commands, so they may be declared after this element.
bool CSkinModelFactory::StartCurveValueParam(IConstNamedAttributes const& attributes) {
  using CValueParam = Objects::CCaptureCurveValueParam;
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kCurveIdEmpty);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const param = new CValueParam();
  // The add comes first because the link commands keep a reference to the parameter, which must
  // then belong to the model.
  if (!model_.AddConstParamWrapper(id, *param, modelExposure_, Core::kOwned)) return false;
  char const* const curveId = attributes.GetAttribute("curve_id");
  // A missing attribute fails the element but does not take the parameter out of the model again.
  if (curveId == nullptr) {
    LogError(*this, "Cannot create curve, an id field is missing.");
    return false;
  }
  AddLinkCommand(*new TConnectCommand<CValueParam, DataModel::IConstCaptureCurve>(
      *objects_, *param, &CValueParam::ConnectCurve, curveId));
  char const* const xId = attributes.GetAttribute("x_param_id");
  if (xId == nullptr) {
    LogError(*this, "Cannot create curve, an id field is missing.");
    return false;
  }
  AddLinkCommand(*new TConnectCommand<CValueParam, DataModel::IConstCaptureParam>(
      *objects_, *param, &CValueParam::ConnectXParam, xId));
  return true;
}

// The surface form of StartCurveValueParam: one surface and two position parameters, x and y, each
// connected by a link command of its own.
bool CSkinModelFactory::StartCaptureSurfaceValueParam(IConstNamedAttributes const& attributes) {
  using CValueParam = Objects::CCaptureSurfaceValueParam;
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    LogError(*this, kSurfaceIdEmpty);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const param = new CValueParam();
  if (!model_.AddConstParamWrapper(id, *param, modelExposure_, Core::kOwned)) return false;
  char const* const surfaceId = attributes.GetAttribute("surface_id");
  if (surfaceId == nullptr) {
    LogError(*this, "Cannot create surface, an id field is missing.");
    return false;
  }
  AddLinkCommand(*new TConnectCommand<CValueParam, DataModel::IConstCaptureSurface>(
      *objects_, *param, &CValueParam::ConnectSurface, surfaceId));
  // The pairs are handled in order, x before y. When only "y_param_id" is missing, the x
  // connection is already queued when the element fails.
  for (auto const& [attribute, connect] : {std::pair{"x_param_id", &CValueParam::ConnectXParam},
                                           std::pair{"y_param_id", &CValueParam::ConnectYParam}}) {
    char const* const paramId = attributes.GetAttribute(attribute);
    if (paramId == nullptr) {
      LogError(*this, "Cannot create surface, an id field is missing.");
      return false;
    }
    AddLinkCommand(*new TConnectCommand<CValueParam, DataModel::IConstCaptureParam>(*objects_, *param,
                                                                                    connect, paramId));
  }
  return true;
}

}  // namespace Omber::AppEngine
