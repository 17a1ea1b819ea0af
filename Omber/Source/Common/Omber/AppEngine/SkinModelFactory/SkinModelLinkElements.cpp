// The elements that tie model objects together: links carry the value of one object (or several)
// to another whenever the source changes, a connection ties two parameters both ways. Every link
// is built at once and attached to the model, which owns, pauses and disconnects it; its ends are
// found at "Linking objects..." by queued link commands, a source as a read-only object and a
// target as a read-write one.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModel/SkinLanguageStrings.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/CaptureCurveLink.h>
#include <Omber/DataModel/Objects/CaptureCustomPropertyLink.h>
#include <Omber/DataModel/Objects/CaptureParamConnection.h>
#include <Omber/DataModel/Objects/CaptureParamLink.h>
#include <Omber/DataModel/Objects/CaptureParamTimeLink.h>
#include <Omber/DataModel/Objects/CaptureParamToStringLink.h>
#include <Omber/DataModel/Objects/CaptureStringLink.h>
#include <Omber/DataModel/Objects/CaptureSurfaceLink.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/MultiLinkFunctions.h>
#include <Omber/DataModel/Objects/MultipleCaptureCurveLink.h>
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>
#include <Omber/DataModel/Objects/MultipleCaptureStringLink.h>
#include <Omber/Math/FunctionsOperation.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace Objects = DataModel::Objects;
namespace Utils = NamedAttributesUtils;

namespace {

// The match is exact and case-sensitive, and a missing attribute matches nothing, not even an
// empty value.
bool AttributeIs(IConstNamedAttributes const& attributes, char const* name, char const* value) {
  char const* const text = attributes.GetAttribute(name);
  return text != nullptr && std::string(text) == value;
}

// Builds a single link, attaches it, queues its two ends and applies the trigger condition and
// capture forwarding. Null, with the Error, when an end is missing.
template <class TLink, class... TArgs>
TLink* StartSingleLink(CSkinModelFactory& factory, IConstNamedAttributes const& attributes, TArgs&... args) {
  using TFrom = typename TLink::Source;
  using TTo = typename TLink::Destination;
  // Both ids are read before anything is built, so a missing end leaves no link attached and no
  // command queued.
  std::string from, to;
  if (!factory.GetLinkIds(attributes, from, to)) return nullptr;
  // Extra constructor arguments, such as the timer provider of a time link, come before the two
  // ends. The ends stay null until the queued link commands set them, so the elements they name
  // may be declared later in the skin.
  auto* const link = new TLink(args..., nullptr, nullptr);
  // From here the model owns the link. Callers that fail in a later setup step just return false
  // and must not delete it, since the commands queued below refer to it.
  factory.GetModel().AttachLink(*link, Core::kOwned);
  IAppObjectsDictionary& objects = factory.GetTargetModel().GetObjects();
  factory.AddLinkCommand(*new TConnectCommand<TLink, TFrom>(objects, *link, &TLink::SetFrom, from.c_str()));
  factory.AddLinkCommand(*new TConnectCommand<TLink, TTo>(objects, *link, &TLink::SetTo, to.c_str()));
  link->SetModifyOnly(AttributeIs(attributes, "trigger_condition", "modify"));
  // Forwarding is on unless the attribute is explicitly false, whereas modify-only above is off
  // unless the attribute is exactly "modify".
  link->SetCaptureForwarding(!Utils::IsAttributeFalse(attributes, "capture_enabled"));
  return link;
}

// The mapping curve of a parameter link: a formula of `variable`, else the named response curve.
// False, with an Error, for a formula that does not parse.
template <class TLink>
bool SetupLinkCurve(CSkinModelFactory& factory, IConstNamedAttributes const& attributes, TLink& link) {
  // A formula takes precedence: when both attributes are given, response_curve is not read at all.
  char const* const formula = attributes.GetAttribute("formula");
  if (formula == nullptr) {
    link.SetValueCurve(Private::SkinLanguageStrings::GetParamValueCurve(attributes, "response_curve"));
    return true;
  }
  // Without a variable attribute the formula is written in x, as in "2*x"; with variable="v" it
  // would be "2*v".
  char const* const variable = attributes.GetAttribute("variable");
  // The formula is charged to the parser before it is built, so one that is refused is never
  // parsed. The refusal adds no message here.
  if (!factory.GetParser().ChargeFormula(formula)) return false;
  Math::IFunction* const function =
      CFormulaBuilder::BuildFunction(formula, variable != nullptr ? variable : "x");
  if (function == nullptr) {
    // A null function can also mean that the deadline ran out during the build. That case returns
    // without blaming the formula, so the error below is kept for text that really does not parse.
    if (!factory.GetParser().CheckDeadline()) return false;
    factory.GetMessageLog().LogMessage(
        IMessageLog::kError,
        CSkinModelFactory::InvalidFormula("Cannot create curve for link", formula).c_str(), 0);
    return false;
  }
  link.SetValueCurveFunction(*function, Core::kOwned);
  return true;
}

// id.mode: the diff mode of a link or connection as a boolean parameter, when the link has an id
// and the skin refers to it.
template <class TLink>
bool PublishMode(CSkinModelFactory& factory, IConstNamedAttributes const& attributes, TLink& link) {
  // No id, or an id.mode that nothing refers to, is a success: the parameter is simply not
  // created.
  char const* const id = attributes.GetAttribute("id");
  if (id == nullptr) return true;
  std::string const modeId = std::string(id) + ".mode";
  // A link with the id "gain_link" is checked under "gain_link.mode", so the parameter is built
  // only if that full name is expected.
  if (!factory.GetModelExposure().IsObjectExpected(modeId.c_str())) return true;
  using CModeParam =
      DataModel::TCaptureValueWrapper<TLink, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;
  // The parameter keeps no mode of its own: it reads and writes the link through these two
  // methods, so the link has to outlive it.
  auto param = std::make_unique<CModeParam>(link, &TLink::IsDiffMode, &TLink::SetDiffMode, nullptr, nullptr);
  Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(modeId.c_str());
  // The attributes are applied before the type and range, so that the fixed boolean type and the
  // bounds 0 and 1 overwrite anything set from them.
  bool result = factory.SetupExposedObjectInfo(info, attributes, "mode");
  info.SetType(Objects::kParamTypeBoolean);
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetTextValueBuilder(*new Objects::CEnumToText("normal;diff", 0), Core::kOwned);
  // The default is taken from the link's present mode, so callers must call SetDiffMode before
  // PublishMode; otherwise a link declared with mode="diff" would publish a default of 0.
  info.SetDefault(link.IsDiffMode() ? 1.0 : 0.0);
  // The operator &= does not short-circuit: the parameter is handed to the model even when the
  // info setup failed, and the failure still reaches the caller.
  result &= factory.GetModel().AddWrappedParam(modeId.c_str(), *param.release(), &factory.GetModelExposure(),
                                               Core::kOwned);
  return result;
}

// A trigger bound: a number, "true" as 1, anything else as 0.
double TriggerBound(char const* text) {
  // Only the exact text "true" is special. Otherwise strtod reads the longest leading number, so
  // "0.5x" gives 0.5, while "false" or an empty text consumes nothing and gives 0.
  if (std::string(text) == "true") return 1.0;
  char* end = nullptr;
  double const value = std::strtod(text, &end);
  return end != text ? value : 0.0;
}

}  // namespace

bool CSkinModelFactory::StartParamLink(IConstNamedAttributes const& attributes) {
  auto* const link = StartSingleLink<Objects::CCaptureParamLink>(*this, attributes);
  if (link == nullptr) return false;
  // Set ahead of PublishMode, which takes the default of the mode parameter from the link.
  link->SetDiffMode(AttributeIs(attributes, "mode", "diff"));
  bool result = SetupLinkCurve(*this, attributes, *link);
  // Each setup step runs even if an earlier one failed, so a single load can report several errors
  // of the same element. The link stays attached in either case.
  result &= SetupAndRegisterIReverse(*link, attributes, nullptr);
  result &= SetupAndRegisterIEnable(*link, attributes, nullptr);
  link->SetNormalized(Utils::IsAttributeTrue(attributes, "normalized"));
  // The mode parameter is published only for a link whose setup succeeded so far.
  if (result) result &= PublishMode(*this, attributes, *link);
  return result;
}

bool CSkinModelFactory::StartParamToStringLink(IConstNamedAttributes const& attributes) {
  auto* const link = StartSingleLink<Objects::CCaptureParamToStringLink>(*this, attributes);
  if (link == nullptr) return false;
  bool const result = SetupAndRegisterIEnable(*link, attributes, nullptr);
  // The converter is part of the link and is configured in place. The element's result depends on
  // the enable setup alone.
  SetupParamTextConverter(link->GetTextConverter(), attributes, nullptr);
  return result;
}

bool CSkinModelFactory::StartCurveLink(IConstNamedAttributes const& attributes) {
  auto* const link = StartSingleLink<Objects::CCaptureCurveLink>(*this, attributes);
  // The null test must come first, as the link is dereferenced after it. When the enable setup
  // fails, the element fails, but the link is already attached and its ends are still queued.
  return link != nullptr && SetupAndRegisterIEnable(*link, attributes, nullptr);
}

bool CSkinModelFactory::StartSurfaceLink(IConstNamedAttributes const& attributes) {
  auto* const link = StartSingleLink<Objects::CCaptureSurfaceLink>(*this, attributes);
  return link != nullptr && SetupAndRegisterIEnable(*link, attributes, nullptr);
}

bool CSkinModelFactory::StartStringLink(IConstNamedAttributes const& attributes) {
  auto* const link = StartSingleLink<Objects::CCaptureStringLink>(*this, attributes);
  return link != nullptr && SetupAndRegisterIEnable(*link, attributes, nullptr);
}

bool CSkinModelFactory::StartCustomPropertyLink(IConstNamedAttributes const& attributes) {
  auto* const link = StartSingleLink<Objects::CCaptureCustomPropertyLink>(*this, attributes);
  return link != nullptr && SetupAndRegisterIEnable(*link, attributes, nullptr);
}

bool CSkinModelFactory::StartParamTimeLink(IConstNamedAttributes const& attributes) {
  // The timer provider is passed by reference to the link's constructor, ahead of the null ends.
  auto* const link =
      StartSingleLink<Objects::CCaptureParamTimeLink>(*this, attributes, model_.GetTimerProvider());
  if (link == nullptr) return false;
  bool result = SetupAndRegisterIRefreshTime(*link, attributes, nullptr);
  // -1 doubles as the mark for a missing attribute, so writing -1 also leaves the link's own delay
  // untouched. Zero is a real value and is passed on.
  int const duration = Utils::GetIntAttribute(attributes, "duration_ms", -1);
  if (duration != -1) link->SetDelay(duration);
  result &= SetupAndRegisterIEnable(*link, attributes, nullptr);
  return result;
}

bool CSkinModelFactory::StartParamConnection(IConstNamedAttributes const& attributes) {
  using CConnection = Objects::CCaptureParamConnection;
  std::string id1, id2;
  // Checked before the connection is allocated, so a failure here leaves nothing to release or
  // detach.
  if (!GetConnectionIds(attributes, id1, id2)) return false;
  auto* const connection = new CConnection(nullptr, nullptr);
  model_.AttachLink(*connection, Core::kOwned);
  // Both ends use the same Param type, unlike the separate source and destination types of a link,
  // because values travel in either direction.
  AddLinkCommand(*new TConnectCommand<CConnection, CConnection::Param>(*objects_, *connection,
                                                                       &CConnection::SetParam1, id1.c_str()));
  AddLinkCommand(*new TConnectCommand<CConnection, CConnection::Param>(*objects_, *connection,
                                                                       &CConnection::SetParam2, id2.c_str()));
  // A connection takes only a named response curve; a formula attribute is not read here.
  connection->SetValueCurve(Private::SkinLanguageStrings::GetParamValueCurve(attributes, "response_curve"));
  connection->SetDiffMode(AttributeIs(attributes, "mode", "diff"));
  connection->SetConstraintMode(!Utils::IsAttributeFalse(attributes, "constraint"));
  bool result = SetupAndRegisterIReverse(*connection, attributes, nullptr);
  result &= SetupAndRegisterIEnable(*connection, attributes, nullptr);
  connection->SetNormalized(Utils::IsAttributeTrue(attributes, "normalized"));
  // This comes after SetDiffMode, since the published default reflects the mode at this point.
  if (result) result &= PublishMode(*this, attributes, *connection);
  return result;
}

bool CSkinModelFactory::StartParamMultiLink(IConstNamedAttributes const& attributes) {
  auto* const link = new Objects::CMultipleCaptureParamLink();
  // Attached before its inputs are set up, so the model already owns the link if any step below
  // fails.
  model_.AttachLink(*link, Core::kOwned);
  bool result = SetupMultiLink(attributes, *link);
  result &= SetupLinkCurve(*this, attributes, *link);
  link->SetComputeFunction(Objects::MultiLinkFunctions::FromKeyword(attributes.GetAttribute("mux_function")));
  link->SetNormalized(Utils::IsAttributeTrue(attributes, "normalized"));
  result &= SetupAndRegisterIReverse(*link, attributes, nullptr);
  // The presence of the attribute enables the bound, whatever its value: trigger_min="0" enables a
  // minimum of 0, while leaving it out sets no minimum. trigger_min="true" enables a minimum of 1.
  if (char const* minimum = attributes.GetAttribute("trigger_min")) {
    link->EnableInputTriggerMin(true);
    link->SetInputTriggerMin(TriggerBound(minimum));
  }
  if (char const* maximum = attributes.GetAttribute("trigger_max")) {
    link->EnableInputTriggerMax(true);
    link->SetInputTriggerMax(TriggerBound(maximum));
  }
  return result;
}

bool CSkinModelFactory::StartCurveMultiLink(IConstNamedAttributes const& attributes) {
  auto* const link = new Objects::CMultipleCaptureCurveLink();
  model_.AttachLink(*link, Core::kOwned);
  bool const result = SetupMultiLink(attributes, *link);
  char const* const mux = attributes.GetAttribute("mux_function");
  // A missing mux_function becomes an empty name, which matches none of the operators below. Then,
  // as for an unknown name, no aggregate is made, no error is logged and the link keeps the
  // function it was built with.
  std::string const name = mux != nullptr ? mux : "";
  std::unique_ptr<Objects::CMultipleCaptureCurveLink::TAggregate> aggregate;
  if (name == "+")
    aggregate = std::make_unique<Math::CFunctionsSum>();
  else if (name == "-")
    aggregate = std::make_unique<Math::CFunctionsDiff>();
  else if (name == "*")
    aggregate = std::make_unique<Math::CFunctionsProduct>();
  else if (name == "/")
    aggregate = std::make_unique<Math::CFunctionsRatio>();
  if (aggregate != nullptr) link->SetComputeFunction(*aggregate);
  return result;
}

bool CSkinModelFactory::StartStringMultiLink(IConstNamedAttributes const& attributes) {
  auto* const link = new Objects::CMultipleCaptureStringLink();
  model_.AttachLink(*link, Core::kOwned);
  bool const result = SetupMultiLink(attributes, *link);
  // An empty separator is still applied; only a missing attribute leaves the link's own separator
  // in place.
  if (char const* separator = attributes.GetAttribute("separator")) link->SetSeparator(separator);
  return result;
}

}  // namespace Omber::AppEngine
