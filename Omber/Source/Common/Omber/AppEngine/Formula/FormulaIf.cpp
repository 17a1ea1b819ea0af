/*
 * Supplies what the three conditionals need to be created by the object factory and read from a
 * stream: registration, a default state, a type id and a replacement for an unreadable part. The
 * default state of the constants owns three new objects, while the other two classes borrow shared
 * library functions until reading gives them parts of their own.
 */
#include <Omber/AppEngine/Formula/FormulaIf.h>

#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/Constant.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <memory>

// Stored objects are matched to their class by this id, so changing one would leave data already
// written unreadable.
OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CConstantsIf, Omber::Math::IConstant, "CConstantsIf",
                              "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}");
OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionsIf, Omber::Math::IFunction, "CFunctionsIf",
                              "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}");
OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CBinaryFunctionsIf, Omber::Math::IBinaryFunction,
                              "CBinaryFunctionsIf", "{3CBEA486-8961-436A-8448-1A70D5E80E37}");

namespace Omber::Math {

// Three new constants 0.0, made before the object takes them over so that
// none leaks when a later one cannot be allocated.
struct CConstantsIf::SZeroParts {
  std::unique_ptr<CConstant> func1 = std::make_unique<CConstant>(0.0);
  std::unique_ptr<CConstant> func2 = std::make_unique<CConstant>(0.0);
  std::unique_ptr<CConstant> func3 = std::make_unique<CConstant>(0.0);
};

CConstantsIf::CConstantsIf() : CConstantsIf(SZeroParts()) {}

// All three constants exist by now and release cannot throw, so the base receives either the full
// set or nothing.
CConstantsIf::CConstantsIf(SZeroParts&& parts)
    : TIfFunction(*parts.func1.release(), *parts.func2.release(), *parts.func3.release(), Core::kOwned) {}

char const* CConstantsIf::GetType() const {
  return Runtime::TTypeInfo<CConstantsIf>::id;
}

IConstant* CConstantsIf::_BuildDefault() const {
  return new CConstant(0.0);
}

// One shared object stands in all three places, so marking it owned would delete it three times.
// The default object acts as the identity: 5 gives 5 through the second part, 0 gives 0 through
// the third.
CFunctionsIf::CFunctionsIf()
    : TIfFunction(FunctionObjectsLibrary::Identity(), FunctionObjectsLibrary::Identity(),
                  FunctionObjectsLibrary::Identity(), Core::kNotOwned) {}

char const* CFunctionsIf::GetType() const {
  return Runtime::TTypeInfo<CFunctionsIf>::id;
}

// Has to be a clone, because after reading the object owns its parts and will delete them.
IFunction* CFunctionsIf::_BuildDefault() const {
  return FunctionObjectsLibrary::Identity().Clone();
}

// Borrowed like the curve's identity; at (2, 4) the condition is 3, so the second part returns 3,
// the plain average.
CBinaryFunctionsIf::CBinaryFunctionsIf()
    : TIfFunction(BinaryFunctionObjectsLibrary::Average(), BinaryFunctionObjectsLibrary::Average(),
                  BinaryFunctionObjectsLibrary::Average(), Core::kNotOwned) {}

char const* CBinaryFunctionsIf::GetType() const {
  return Runtime::TTypeInfo<CBinaryFunctionsIf>::id;
}

IBinaryFunction* CBinaryFunctionsIf::_BuildDefault() const {
  return BinaryFunctionObjectsLibrary::Average().Clone();
}

}  // namespace Omber::Math
