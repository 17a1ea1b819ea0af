#pragma once
// CFunctionProxy: a curve that forwards every evaluation to another curve, its target, which can be
// replaced while the proxy stays in place. Parametrised formulas put one proxy wherever a formula
// calls a curve bound by name later, and bind the curve to all of them at once with SetTarget.
//
// Target: held with an ownership flag and deleted with the proxy only when owned. It is never null:
// a missing target is the shared identity (FunctionObjectsLibrary::Identity(), f(x) = x), not owned
// and never deleted. A copy (and Clone) owns a clone of the target.
//
// Stored form: "value", the target as a typed object. Reading: the same type id as an owned target
// reads in place, another type builds a new target; a value that cannot be read, or that is stored
// as null, gives the identity on a full stream (and false) and leaves the proxy unchanged on an
// incremental one (and true).
//
// Threads: f is real-time safe when the target's is; SetTarget must not overlap with evaluation.

#include <Omber/Core/Ownership.h>
#include <Omber/Math/Function.h>

namespace Omber::Math {

class CFunctionProxy : public virtual IFunction {
 public:
  // A null target is replaced by the shared identity, not owned.
  explicit CFunctionProxy(IFunction const* target = nullptr, Core::EOwnership ownership = Core::kNotOwned);
  CFunctionProxy(CFunctionProxy const& other) = default;
  CFunctionProxy& operator=(CFunctionProxy const&) = delete;
  ~CFunctionProxy() override = default;

  // Replaces the target; the previous one is deleted when it was owned and differs from the new
  // one. A null target becomes the shared identity, not owned.
  void SetTarget(IFunction const* target, Core::EOwnership ownership);
  IFunction const& GetTarget() const { return *target_.pointer; }
  bool IsTargetOwned() const { return target_.IsOwned(); }

  double f(double x) const override { return target_.pointer->f(x); }
  IFunction* Clone() const override { return new CFunctionProxy(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  Core::TOwnershipWithClone<IFunction> target_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionProxy);
