/*
 * Supplies the surface-specific defaults of the combination template and registers the class with
 * the object factory; evaluation stays in the header.
 */
#include <Omber/Math/BinaryFunctionsCombination.h>

#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CBinaryFunctionsCombination, Omber::Math::IBinaryFunction,
                              "CBinaryFunctionsCombination", "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}");

namespace Omber::Math {

// For x = 2 and y = 4 both inner averages give 3, and averaging 3 with 3 gives 3 again.
CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination(BinaryFunctionObjectsLibrary::Average(), BinaryFunctionObjectsLibrary::Average(),
                             BinaryFunctionObjectsLibrary::Average(), Core::kNotOwned) {}

char const* CBinaryFunctionsCombination::GetType() const {
  return Runtime::TTypeInfo<CBinaryFunctionsCombination>::id;
}

// Returns a clone, so deleting the result leaves the shared instance intact.
IBinaryFunction* CBinaryFunctionsCombination::_BuildDefault() const {
  return BinaryFunctionObjectsLibrary::Average().Clone();
}

}  // namespace Omber::Math
