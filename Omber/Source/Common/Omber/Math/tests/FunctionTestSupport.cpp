/*
 * Registers the counting curve with the object factory and builds the linear curves and stored
 * texts that the tests compare.
 */
#include "FunctionTestSupport.h"

#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Math/FunctionsComposition.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::Testing::CCountedFunction, Omber::Math::IFunction,
                              "CCountedFunction", Omber::Math::Testing::kCountedFunctionTypeId);

namespace Omber::Math::Testing {

char const* CCountedFunction::GetType() const {
  return Runtime::TTypeInfo<CCountedFunction>::id;
}

// Each part must be a fresh heap object, because kOwned makes the combination delete it; hence the
// clones of the shared library objects. Linear(2, 1) at 3 gives 2 * 3 + 1 = 7.
std::unique_ptr<IFunction> Linear(double a, double b) {
  // (a * x) + b: a product combination inside a sum combination, all parts owned.
  auto* scaled =
      new CFunctionsCombination(*FunctionObjectsLibrary::Identity().Clone(), *new CConstantFunction(a),
                                *BinaryFunctionObjectsLibrary::Product().Clone(), Core::kOwned);
  return std::make_unique<CFunctionsCombination>(*scaled, *new CConstantFunction(b),
                                                 *BinaryFunctionObjectsLibrary::Sum().Clone(), Core::kOwned);
}

// Uses the same root name, element mode and attribute name as RoundTripXml, so the two texts can
// be compared directly. The printed buffer belongs to the caller, and the result is empty if
// nothing was printed.
std::string StoredText(Serialization::ITypeSerializable const& object) {
  Serialization::CXmlDataObject written("Root", Serialization::CXmlBaseDataObject::kXmlTypedElements);
  Serialization::CTypeSerializer serializer(&object);
  written.WriteAttribute("function", serializer);
  char* printed = nullptr;
  written.SaveToString(printed);
  std::string text = printed ? printed : "";
  delete[] printed;
  return text;
}

}  // namespace Omber::Math::Testing
