#include <Omber/Math/BinaryFunctionComposition.h>

#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CBinaryFunctionComposition, Omber::Math::IBinaryFunction,
                              "CBinaryFunctionComposition", "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}");

namespace Omber::Math {

namespace {
// The shared functions are referred to, never owned: nothing here deletes them.
IFunction* SharedIdentity() {
  return const_cast<IFunction*>(&FunctionObjectsLibrary::Identity());
}
IBinaryFunction* SharedAverage() {
  return const_cast<IBinaryFunction*>(&BinaryFunctionObjectsLibrary::Average());
}
}  // namespace

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : m_function(SharedIdentity(), Core::kNotOwned), m_binaryFunction(SharedAverage(), Core::kNotOwned) {}

CBinaryFunctionComposition::CBinaryFunctionComposition(IFunction const& function,
                                                       IBinaryFunction const& binaryFunction,
                                                       Core::EOwnership ownership)
    : m_function(const_cast<IFunction*>(&function), ownership),
      m_binaryFunction(const_cast<IBinaryFunction*>(&binaryFunction), ownership) {}

char const* CBinaryFunctionComposition::GetType() const {
  return Runtime::TTypeInfo<CBinaryFunctionComposition>::id;
}

bool CBinaryFunctionComposition::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool const function = FunctionParts::WritePart(stream, "function", m_function.pointer);
  bool const binaryFunction = FunctionParts::WritePart(stream, "binaryFunction", m_binaryFunction.pointer);
  return function && binaryFunction;
}

bool CBinaryFunctionComposition::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  bool const function = FunctionParts::ReadHolder(
      stream, "function", m_function, [](auto& holder) { holder.Reset(SharedIdentity(), Core::kNotOwned); });
  bool const binaryFunction =
      FunctionParts::ReadHolder(stream, "binaryFunction", m_binaryFunction,
                                [](auto& holder) { holder.Reset(SharedAverage(), Core::kNotOwned); });
  return (function && binaryFunction) || stream.IsIncremental();
}

}  // namespace Omber::Math
