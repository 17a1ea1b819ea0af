/*
 * Builds, stores and restores a curve applied to a constant. Both parts travel as typed objects
 * under their own names, and each has its own fallback on reading, so the unchecked dereferences
 * in f() keep valid targets.
 */
#include <Omber/Math/ConstantComposition.h>

#include <Omber/Math/Constant.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CConstantComposition, Omber::Math::IConstant,
                              "CConstantComposition", "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}");

namespace Omber::Math {

CConstantComposition::CConstantComposition()
    : function_(FunctionObjectsLibrary::Identity().Clone(), Core::kOwned),
      constFunction_(new CConstant(0.0), Core::kOwned) {}

// One flag covers both parts: with kOwned both must be separate heap objects that nobody else
// deletes. The casts are needed because the holders take non-const pointers.
CConstantComposition::CConstantComposition(IFunction const& function, IConstant const& constFunction,
                                           Core::EOwnership ownership)
    : function_(const_cast<IFunction*>(&function), ownership),
      constFunction_(const_cast<IConstant*>(&constFunction), ownership) {}

char const* CConstantComposition::GetType() const {
  return Runtime::TTypeInfo<CConstantComposition>::id;
}

bool CConstantComposition::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // Each result is kept in a local so that the second part is still written when the first fails;
  // joining the calls with && would skip it.
  bool const function = FunctionParts::WritePart(stream, "function", function_.pointer);
  bool const constFunction = FunctionParts::WritePart(stream, "constFunction", constFunction_.pointer);
  return function && constFunction;
}

bool CConstantComposition::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  // The shared identity is referred to, never owned: nothing here deletes it.
  bool const function = FunctionParts::ReadHolder(stream, "function", function_, [](auto& holder) {
    holder.Reset(const_cast<IFunction*>(&FunctionObjectsLibrary::Identity()), Core::kNotOwned);
  });
  // Runs even when the curve could not be read, so one bad part does not stop the other from being
  // restored.
  bool const constFunction =
      FunctionParts::ReadHolder(stream, "constFunction", constFunction_,
                                [](auto& holder) { holder.Reset(new CConstant(0.0), Core::kOwned); });
  return function && constFunction;
}

}  // namespace Omber::Math
