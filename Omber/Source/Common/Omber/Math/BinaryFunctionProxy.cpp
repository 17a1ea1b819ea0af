/*
 * Keeps the proxy's target non-null: the constructor and SetTarget share one null check, and
 * reading is given the same fallback helper. Evaluation in the header dereferences the target
 * unchecked, so it relies on this.
 */
#include <Omber/Math/BinaryFunctionProxy.h>

#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CBinaryFunctionProxy, Omber::Math::IBinaryFunction,
                              "CBinaryFunctionProxy", "{3F409A8F-20F5-4531-80DA-99441215C125}");

namespace Omber::Math {

namespace {
// The flag must be kNotOwned: the average is one process-wide object, and an owning holder would
// delete it under its other users.
void SetDefaultTarget(Core::TOwnershipWithClone<IBinaryFunction>& holder) {
  holder.Reset(const_cast<IBinaryFunction*>(&BinaryFunctionObjectsLibrary::Average()), Core::kNotOwned);
}
}  // namespace

CBinaryFunctionProxy::CBinaryFunctionProxy(IBinaryFunction const* target, Core::EOwnership ownership) {
  SetTarget(target, ownership);
}

void CBinaryFunctionProxy::SetTarget(IBinaryFunction const* target, Core::EOwnership ownership) {
  if (target == nullptr) {
    SetDefaultTarget(target_);
    return;
  }
  // A flag other than kOwned counts as not owned, so the holder deletes only what was explicitly
  // handed over.
  target_.Reset(const_cast<IBinaryFunction*>(target),
                ownership == Core::kOwned ? Core::kOwned : Core::kNotOwned);
}

char const* CBinaryFunctionProxy::GetType() const {
  return Runtime::TTypeInfo<CBinaryFunctionProxy>::id;
}

bool CBinaryFunctionProxy::SerializeTo(Serialization::IWriteDataStream& stream) const {
  return FunctionParts::WritePart(stream, "value", target_.pointer);
}

bool CBinaryFunctionProxy::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  if (FunctionParts::ReadHolder(stream, "value", target_, SetDefaultTarget)) return true;
  return stream.IsIncremental();
}

}  // namespace Omber::Math
