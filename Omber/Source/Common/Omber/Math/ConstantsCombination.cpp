/*
 * Supplies the defaults for two constants joined by a surface and registers the class with the
 * object factory.
 */
#include <Omber/Math/ConstantsCombination.h>

#include <Omber/Math/Constant.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CConstantsCombination, Omber::Math::IConstant,
                              "CConstantsCombination", "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}");

namespace Omber::Math {

// The base takes references, so the new objects are dereferenced here; kOwned is what gets them
// deleted later. Averaging 0.0 and 0.0 gives 0.0.
CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination(*new CConstant(0.0), *new CConstant(0.0),
                             *BinaryFunctionObjectsLibrary::Average().Clone(), Core::kOwned) {}

char const* CConstantsCombination::GetType() const {
  return Runtime::TTypeInfo<CConstantsCombination>::id;
}

IConstant* CConstantsCombination::_BuildDefault() const {
  return new CConstant(0.0);
}

}  // namespace Omber::Math
