// Registers the operation aggregate CFunctionsSum (FunctionsOperation.h).
#include <Omber/Math/FunctionsOperation.h>

#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsSum, Omber::Math::IFunction, "CFunctionsSum",
                              "{B8280134-87FF-44ae-809E-1B645160B214}");
