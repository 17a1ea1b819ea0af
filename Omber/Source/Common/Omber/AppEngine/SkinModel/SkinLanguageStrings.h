#pragma once
// The skin language's words for parameter types and response curves, turned into the data model's
// enumerations. Words are compared byte by byte, letter case included.
//
//   response curves   "log3" "log2" "log1" "square_root" "log" "exp" "square" "exp1" "exp2" "exp3";
//                     anything else (or no attribute) is the identity (kParamValueCurveLinear)
//   parameter types   "boolean"; "integer" and "enumeration" (both integer); anything else keeps
//                     the caller's default
//
// Thread safety: stateless.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/ParamType.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>

namespace Omber::AppEngine::Private::SkinLanguageStrings {

DataModel::Objects::EParamValueCurve GetParamValueCurve(Containers::IConstNamedAttributes const& attributes,
                                                        char const* attributeName);
DataModel::Objects::EParamType GetParamType(Containers::IConstNamedAttributes const& attributes,
                                            char const* attributeName,
                                            DataModel::Objects::EParamType defaultType);

}  // namespace Omber::AppEngine::Private::SkinLanguageStrings
