/*
 * Holds the out-of-line part of the one-argument combination: its factory registration, its
 * default made of shared library objects, and its fallback operand.
 */
#include <Omber/Math/FunctionsCombination.h>

#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsCombination, Omber::Math::IFunction,
                              "CFunctionsCombination", "{FA439331-DF20-4e00-8922-1FEEE83F9B39}");

namespace Omber::Math {

CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination(FunctionObjectsLibrary::Identity(), FunctionObjectsLibrary::Identity(),
                             BinaryFunctionObjectsLibrary::Average(), Core::kNotOwned) {}

char const* CFunctionsCombination::GetType() const {
  return Runtime::TTypeInfo<CFunctionsCombination>::id;
}

// Hands out a clone because an owning combination later deletes its operands.
IFunction* CFunctionsCombination::_BuildDefault() const {
  return FunctionObjectsLibrary::Identity().Clone();
}

}  // namespace Omber::Math
