#include <Omber/Math/BinaryFunctionObjectsLibrary.h>

#include <Omber/Runtime/ObjectFactory.h>

#define OMBER_MATH_REGISTER_BINARY(NAME, ID)                                                        \
  OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::TBinaryFunction<&Omber::Math::FunctionsLibrary::NAME>, \
                                Omber::Math::IBinaryFunction,                                       \
                                "TBinaryFunction<&FunctionsLibrary::" #NAME ">", ID);
OMBER_MATH_BINARY_FUNCTIONS(OMBER_MATH_REGISTER_BINARY)
#undef OMBER_MATH_REGISTER_BINARY

namespace Omber::Math::BinaryFunctionObjectsLibrary {

// Made once on the heap and never freed, so that every static object can still evaluate it while
// the process ends.
#define OMBER_MATH_DEFINE_BINARY(NAME, ID)                                                         \
  IBinaryFunction const& NAME() {                                                                  \
    static IBinaryFunction const* const instance = new TBinaryFunction<&FunctionsLibrary::NAME>(); \
    return *instance;                                                                              \
  }
OMBER_MATH_BINARY_FUNCTIONS(OMBER_MATH_DEFINE_BINARY)
#undef OMBER_MATH_DEFINE_BINARY

}  // namespace Omber::Math::BinaryFunctionObjectsLibrary
