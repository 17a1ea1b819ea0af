/*
 * Defines the type records of the three function interfaces, under whose ids function classes
 * register their factories.
 */
#include <Omber/Math/Function.h>

OMBER_DEFINE_TYPE_INFO(Omber::Math::IConstant, "Math::IConstant", Omber::Math::IConstant_TypeID);
OMBER_DEFINE_TYPE_INFO(Omber::Math::IFunction, "Math::IFunction", Omber::Math::IFunction_TypeID);
OMBER_DEFINE_TYPE_INFO(Omber::Math::IBinaryFunction, "Math::IBinaryFunction",
                       Omber::Math::IBinaryFunction_TypeID);
