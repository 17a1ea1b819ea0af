/*
 * Keeps the proxy's target non-null: construction, SetTarget and reading all fall back to the one
 * shared identity curve.
 */
#include <Omber/Math/FunctionProxy.h>

#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Runtime/ObjectFactory.h>

OMBER_REGISTER_FUNCTION_CLASS(Omber::Math::CFunctionProxy, Omber::Math::IFunction, "CFunctionProxy",
                              "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}");

namespace Omber::Math {

namespace {
void SetDefaultTarget(Core::TOwnershipWithClone<IFunction>& holder) {
  // The cast only fits the holder's mutable pointer; kNotOwned keeps the process-wide instance
  // from being deleted or read into.
  holder.Reset(const_cast<IFunction*>(&FunctionObjectsLibrary::Identity()), Core::kNotOwned);
}
}  // namespace

CFunctionProxy::CFunctionProxy(IFunction const* target, Core::EOwnership ownership) {
  SetTarget(target, ownership);
}

void CFunctionProxy::SetTarget(IFunction const* target, Core::EOwnership ownership) {
  if (target == nullptr) {
    SetDefaultTarget(target_);
    return;
  }
  // Any flag other than kOwned is stored as kNotOwned, leaving deletion to the caller.
  target_.Reset(const_cast<IFunction*>(target), ownership == Core::kOwned ? Core::kOwned : Core::kNotOwned);
}

char const* CFunctionProxy::GetType() const {
  return Runtime::TTypeInfo<CFunctionProxy>::id;
}

bool CFunctionProxy::SerializeTo(Serialization::IWriteDataStream& stream) const {
  return FunctionParts::WritePart(stream, "value", target_.pointer);
}

bool CFunctionProxy::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  if (FunctionParts::ReadHolder(stream, "value", target_, SetDefaultTarget)) return true;
  // On a full stream ReadHolder has already installed the identity, so the proxy stays callable
  // despite false.
  return stream.IsIncremental();
}

}  // namespace Omber::Math
