/*
 * Builds, writes and reads a binary function object that holds two parts, a function and a binary
 * function. Both parts default to shared library objects, which are held as not owned. Writing and
 * reading use the same two part names, so these must be changed together.
 */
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
  // The holder takes a non-const pointer, hence the cast; always pair it with kNotOwned.
  return const_cast<IFunction*>(&FunctionObjectsLibrary::Identity());
}
IBinaryFunction* SharedAverage() {
  return const_cast<IBinaryFunction*>(&BinaryFunctionObjectsLibrary::Average());
}
}  // namespace

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : function_(SharedIdentity(), Core::kNotOwned), binaryFunction_(SharedAverage(), Core::kNotOwned) {}

// One ownership value covers both parts, so a caller can't hand over one and lend the other.
CBinaryFunctionComposition::CBinaryFunctionComposition(IFunction const& function,
                                                       IBinaryFunction const& binaryFunction,
                                                       Core::EOwnership ownership)
    : function_(const_cast<IFunction*>(&function), ownership),
      binaryFunction_(const_cast<IBinaryFunction*>(&binaryFunction), ownership) {}

char const* CBinaryFunctionComposition::GetType() const {
  return Runtime::TTypeInfo<CBinaryFunctionComposition>::id;
}

bool CBinaryFunctionComposition::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // Each result is stored before the two are combined, so the second part is written even when the
  // first fails; joining the calls with && would skip it.
  bool const function = FunctionParts::WritePart(stream, "function", function_.pointer);
  bool const binaryFunction = FunctionParts::WritePart(stream, "binaryFunction", binaryFunction_.pointer);
  return function && binaryFunction;
}

bool CBinaryFunctionComposition::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // The callback puts the holder back to the default constructor's state, shared function and
  // kNotOwned together.
  bool const function = FunctionParts::ReadHolder(
      stream, "function", function_, [](auto& holder) { holder.Reset(SharedIdentity(), Core::kNotOwned); });
  bool const binaryFunction =
      FunctionParts::ReadHolder(stream, "binaryFunction", binaryFunction_,
                                [](auto& holder) { holder.Reset(SharedAverage(), Core::kNotOwned); });
  // An incremental stream may leave parts out, so a part that was not read is no failure there.
  return (function && binaryFunction) || stream.IsIncremental();
}

}  // namespace Omber::Math
