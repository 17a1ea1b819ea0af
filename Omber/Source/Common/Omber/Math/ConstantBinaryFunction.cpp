/*
 * Registers the constant surface with the object factory and stores its one double; the
 * coordinates play no part in the stored form.
 */
#include <Omber/Math/ConstantBinaryFunction.h>

#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CConstantBinaryFunction, Omber::Math::IBinaryFunction,
                              "CConstantBinaryFunction", "{D21815E0-885C-4996-B493-90E08E953055}");

namespace Omber::Math {

char const* CConstantBinaryFunction::GetType() const {
  return Runtime::TTypeInfo<CConstantBinaryFunction>::id;
}

bool CConstantBinaryFunction::SerializeTo(Serialization::IWriteDataStream& stream) const {
  return stream.WriteAttribute("value", value_);
}

bool CConstantBinaryFunction::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // Passes the member itself, so the helper can overwrite it or leave it alone depending on the
  // kind of stream.
  return FunctionParts::ReadValue(stream, value_);
}

}  // namespace Omber::Math
