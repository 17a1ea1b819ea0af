#include <Omber/Math/FunctionObjectsLibrary.h>

#include <Omber/Runtime/ObjectFactory.h>

#define OMBER_MATH_REGISTER_UNARY(NAME, ID)                                                   \
  OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::TFunction<&Omber::Math::FunctionsLibrary::NAME>, \
                                Omber::Math::IFunction, "TFunction<&FunctionsLibrary::" #NAME ">", ID);
OMBER_MATH_UNARY_FUNCTIONS(OMBER_MATH_REGISTER_UNARY)
#undef OMBER_MATH_REGISTER_UNARY

namespace Omber::Math::FunctionObjectsLibrary {

// Each instance is made once on the heap and never freed, so that it outlives every static object
// that might still evaluate it while the process ends.
#define OMBER_MATH_DEFINE_UNARY(NAME, ID)                                              \
  IFunction const& NAME() {                                                            \
    static IFunction const* const instance = new TFunction<&FunctionsLibrary::NAME>(); \
    return *instance;                                                                  \
  }
OMBER_MATH_UNARY_FUNCTIONS(OMBER_MATH_DEFINE_UNARY)
#undef OMBER_MATH_DEFINE_UNARY

}  // namespace Omber::Math::FunctionObjectsLibrary
