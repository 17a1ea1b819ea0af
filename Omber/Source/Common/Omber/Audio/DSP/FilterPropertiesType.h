#pragma once
// The five kinds of filter input (and output) property.

#include <cstdint>

namespace Omber::Audio::DSP::FilterProperties {

enum EType : std::int32_t {
  kParams = 0,            // parameter values (double)
  kStrings = 1,           // strings
  kCurves = 2,            // curves (Math::IFunction)
  kSurfaces = 3,          // surfaces (Math::IBinaryFunction)
  kCustomProperties = 4,  // custom property values (DataModel::Objects::IDynamicPropertyValue)
};

constexpr int kTypesCount = 5;

}  // namespace Omber::Audio::DSP::FilterProperties
