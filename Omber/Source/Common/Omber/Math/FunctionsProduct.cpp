// Registers the operation aggregate CFunctionsProduct (FunctionsOperation.h).
#include <Omber/Math/FunctionsOperation.h>

#include <Omber/Runtime/ObjectFactory.h>

// With no entries the product is 0.0, not 1; entries giving 2, 3 and 4 yield 24.
OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsProduct, Omber::Math::IFunction, "CFunctionsProduct",
                              "{3D5E106B-C306-476c-8817-24E755168A5C}");
