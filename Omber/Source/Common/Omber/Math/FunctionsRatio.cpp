// Registers the operation aggregate CFunctionsRatio (FunctionsOperation.h).
#include <Omber/Math/FunctionsOperation.h>

#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsRatio, Omber::Math::IFunction, "CFunctionsRatio",
                              "{41B8F3B2-540C-4c85-B874-FFA435C71129}");
