#pragma once
// Helpers shared by the skin elements that draw scales, grids and graphs of
// model parameters, curves and surfaces ("RULER", "COLOR_SCALE", "GRID",
// "CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE", "CURVE_GRAPH",
// "XY_CURVES_GRAPH", "CURVE_OVER_TIME_COLOR_MAP", "SURFACE_COLORMAP_2DPLOT";
// the start handlers are members of the element handler, GUISkinUIFactory.h).
//
// Style names are compared byte for byte; an absent or unknown name gives
// the first value of the enumeration (solid pen, line graph, dots).
//
// Published properties: each is named "<id><suffix>" and is made only when
// the element has a non-empty "id" and the skin refers to the full name;
// its info takes the full name and the value at build time as default, and
// the model owns the wrapper. Read-only ones enter the model as constant
// parameters, writable ones as wrapped parameters.
//
// Thread safety: the thread that loads the skin.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/GUIWidgets/CurveGraph.h>
#include <Omber/DataModel/GUIWidgets/XYCurves.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

#include <climits>
#include <string>
#include <type_traits>

namespace Omber::AppEngine::SkinGraphElements {

using Containers::IConstNamedAttributes;

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4, else solid.
Graphics::EPenStyle GetPenStyle(IConstNamedAttributes const& attributes, char const* name);
// "bargraph" 1, "filled" 2, else line.
DataModel::GUIWidgets::CCurveGraphics::EGraphStyle GetGraphStyle(IConstNamedAttributes const& attributes,
                                                                 char const* name);
// "curve" 1, else dots.
DataModel::GUIWidgets::CXYCurvesGraphics::EGraphStyle GetXYGraphStyle(IConstNamedAttributes const& attributes,
                                                                      char const* name);
// "orientation" equal to "vertical".
bool IsVertical(IConstNamedAttributes const& attributes);
// The current text colour of the handler.
Core::CColor CurrentTextColor(CSkinUIElementsHandler const& handler);

// The common sizing of these elements: `natural` (skin units) with "width"
// and "height" (-1 counts as absent) in place, the graphics given that size
// in pixels, and the widget (handed over from its holder) added in a cell
// whose automatic sides are the absent ones (height never automatic unless
// `autoHeightAllowed`), fixed unless both are automatic.
bool AddGraphCell(CSkinUIElementsHandler& handler, TNewPartOf<GUI::ILightWidget>& widget,
                  Graphics::I2DGraphics& graphics, IConstNamedAttributes const& attributes,
                  Core::C2DSize const& natural, bool autoHeightAllowed);

// The full name of a published property, or "" when none is to be made.
std::string PropertyName(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                         char const* suffix);

// A read-only integer property from 0 to INT_MAX (the graphs' extra pixels).
template <class TOwner, class TGet>
bool PublishReadOnlyCount(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                          char const* suffix, std::type_identity_t<TOwner>& owner,
                          TGet (TOwner::*getter)() const, Core::IEventProvider* changed) {
  std::string const name = PropertyName(handler, attributes, suffix);
  if (name.empty()) return true;
  using CWrapper = DataModel::TConstCaptureValueWrapper<TOwner, DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, TGet>;
  auto* param = new CWrapper(owner, getter, changed, nullptr);
  DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(name.c_str());
  info.SetMin(0.0);
  info.SetMax(INT_MAX);
  info.SetDefault(static_cast<double>((owner.*getter)()));
  info.SetType(DataModel::Objects::kParamTypeInteger);
  CSkinModelFactory& factory = handler.GetModelFactory();
  return factory.GetModel().AddConstParam(name.c_str(), *param, &factory.GetModelExposure(), Core::kOwned);
}

// What a writable property is: the end of its name after the id (with the dot), the prefix of
// its info attributes and which of them it reads (exposed-parameter ones, which may also change
// its range and default, or exposed-object ones), its type and range, and value texts
// (";"-separated, numbered from `textsMinimum`) or none.
struct CWritableSpec {
  char const* suffix;
  char const* infoPrefix;
  DataModel::Objects::EParamType type;
  double minimum;
  double maximum;
  bool paramAttributes;
  char const* texts = nullptr;
  int textsMinimum = 0;
};

// A writable property; `capture` (optional) is the capture its changes are made under.
template <class TOwner, class TGet, class TSet>
bool PublishWritable(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                     CWritableSpec const& spec, std::type_identity_t<TOwner>& owner,
                     TGet (TOwner::*getter)() const, void (TOwner::*setter)(TSet),
                     Core::IEventProvider* changed = nullptr, Core::ICapture* capture = nullptr) {
  std::string const name = PropertyName(handler, attributes, spec.suffix);
  if (name.empty()) return true;
  using CWrapper = DataModel::TCaptureValueWrapper<TOwner, DataModel::Objects::IConstParamInfo,
                                                   DataModel::Objects::CParamInfo, TGet, TSet>;
  auto* param = new CWrapper(owner, getter, setter, changed, capture);
  DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
  CSkinModelFactory& factory = handler.GetModelFactory();
  info.SetName(name.c_str());
  info.SetMin(spec.minimum);
  info.SetMax(spec.maximum);
  info.SetDefault(DataModel::Detail::ToExposedValue<TGet>((owner.*getter)()));
  if (spec.texts != nullptr)
    info.SetTextValueBuilder(*new DataModel::Objects::CEnumToText(spec.texts, spec.textsMinimum),
                             Core::kOwned);
  bool const result = spec.paramAttributes
                          ? factory.SetupExposedParamInfo(info, attributes, spec.infoPrefix)
                          : factory.SetupExposedObjectInfo(info, attributes, spec.infoPrefix);
  info.SetType(spec.type);
  return factory.GetModel().AddWrappedParam(name.c_str(), *param, &factory.GetModelExposure(),
                                            Core::kOwned) &&
         result;
}

// A writable property from 0 to `max`. `texts` (";"-separated) makes a boolean or enumerated
// property whose info comes from the exposed-object attributes prefixed `infoPrefix`; without
// texts an integer one whose info comes from the exposed-parameter attributes.
template <class TOwner, class TGet, class TSet>
bool PublishWritable(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                     char const* suffix, char const* infoPrefix, std::type_identity_t<TOwner>& owner,
                     TGet (TOwner::*getter)() const, void (TOwner::*setter)(TSet),
                     Core::IEventProvider* changed, char const* texts, DataModel::Objects::EParamType type,
                     double max) {
  return PublishWritable<TOwner>(handler, attributes,
                                 CWritableSpec{suffix, infoPrefix, type, 0.0, max, texts == nullptr, texts},
                                 owner, getter, setter, changed);
}

// A writable boolean property with the value texts (e.g. "Off;On").
template <class TOwner>
bool PublishFlag(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes, char const* suffix,
                 char const* infoPrefix, std::type_identity_t<TOwner>& owner, bool (TOwner::*getter)() const,
                 void (TOwner::*setter)(bool), Core::IEventProvider* changed, char const* texts) {
  return PublishWritable(handler, attributes, suffix, infoPrefix, owner, getter, setter, changed, texts,
                         DataModel::Objects::kParamTypeBoolean, 1.0);
}

}  // namespace Omber::AppEngine::SkinGraphElements
