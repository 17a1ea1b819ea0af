// Registers the operation aggregate CFunctionsDiff (FunctionsOperation.h).
#include <Omber/Math/FunctionsOperation.h>

#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsDiff, Omber::Math::IFunction, "CFunctionsDiff",
                              "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}");
