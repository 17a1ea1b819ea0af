/*
 * Registers the flat curve with the object factory and stores its one double.
 */
#include <Omber/Math/ConstantFunction.h>

#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CConstantFunction, Omber::Math::IFunction, "CConstantFunction",
                              "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");

namespace Omber::Math {

char const* CConstantFunction::GetType() const {
  return Runtime::TTypeInfo<CConstantFunction>::id;
}

bool CConstantFunction::SerializeTo(Serialization::IWriteDataStream& stream) const {
  return stream.WriteAttribute("value", value_);
}

bool CConstantFunction::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // The result comes straight from the helper, so callers see a missing value as failure or
  // success just as ReadValue decides for the stream.
  return FunctionParts::ReadValue(stream, value_);
}

}  // namespace Omber::Math
