/*
 * Registers the constant with the object factory and moves its single double to and from a stream.
 */
#include <Omber/Math/Constant.h>

#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CConstant, Omber::Math::IConstant, "CConstant",
                              "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}");

namespace Omber::Math {

char const* CConstant::GetType() const {
  return Runtime::TTypeInfo<CConstant>::id;
}

bool CConstant::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // ReadValue gets no attribute name from its caller, so renaming this key alone would break
  // reading back.
  return stream.WriteAttribute("value", value_);
}

bool CConstant::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  return FunctionParts::ReadValue(stream, value_);
}

}  // namespace Omber::Math
