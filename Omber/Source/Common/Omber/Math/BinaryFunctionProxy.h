#pragma once
// CBinaryFunctionProxy: a surface that forwards every evaluation to another surface, its target,
// which can be replaced while the proxy stays in place. Parametrised formulas put one proxy wherever
// a formula calls a two-argument function bound by name later, and bind it with SetTarget.
//
// Target: held with an ownership flag and deleted with the proxy only when owned. It is never null:
// a missing target is the shared average (BinaryFunctionObjectsLibrary::Average(), (x + y) / 2),
// not owned and never deleted. A copy (and Clone) owns a clone of the target.
//
// Stored form: "value", the target as a typed object. Reading: the same type id as an owned target
// reads in place, another type builds a new target; a value that cannot be read, or that is stored
// as null, gives the average on a full stream (and false) and leaves the proxy unchanged on an
// incremental one (and true).
//
// Threads: f is real-time safe when the target's is; SetTarget must not overlap with evaluation.

#include <Omber/Core/Ownership.h>
#include <Omber/Math/Function.h>

namespace Omber::Math {

class CBinaryFunctionProxy : public virtual IBinaryFunction {
 public:
  // A null target is replaced by the shared average, not owned.
  explicit CBinaryFunctionProxy(IBinaryFunction const* target = nullptr,
                                Core::EOwnership ownership = Core::kNotOwned);
  CBinaryFunctionProxy(CBinaryFunctionProxy const& other) = default;
  CBinaryFunctionProxy& operator=(CBinaryFunctionProxy const&) = delete;
  ~CBinaryFunctionProxy() override = default;

  // Replaces the target; the previous one is deleted when it was owned and differs from the new
  // one. A null target becomes the shared average, not owned.
  void SetTarget(IBinaryFunction const* target, Core::EOwnership ownership);
  IBinaryFunction const& GetTarget() const { return *target_.pointer; }
  bool IsTargetOwned() const { return target_.IsOwned(); }

  double f(double x, double y) const override { return target_.pointer->f(x, y); }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionProxy(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  Core::TOwnershipWithClone<IBinaryFunction> target_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CBinaryFunctionProxy);
