/*
 * Registers the composition aggregate with the object factory and returns its type id; the
 * evaluation itself is inline in the header.
 */
#include <Omber/Math/FunctionsComposition.h>

#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsComposition, Omber::Math::IFunction,
                              "CFunctionsComposition", "{C6B18AB7-10C4-46c3-975E-91255060ECA9}");

namespace Omber::Math {

char const* CFunctionsComposition::GetType() const {
  return Runtime::TTypeInfo<CFunctionsComposition>::id;
}

}  // namespace Omber::Math
