#pragma once
// CConstantComposition: a constant computed by applying a curve to a constant,
// f() = function.f(constFunction.f()). The formula builder makes it for a named function applied
// to a formula without variables.
//
// Parts: each kept in an ownership holder; the constructor's one EOwnership applies to both; a copy
// (and Clone) owns clones of both. Default (as the factory builds it): a clone of the shared
// identity, owned, applied to a new constant 0.0, owned; it evaluates to 0.0.
//
// Stored form: "function" and "constFunction", typed objects. Reading: a part that cannot be read
// (or is stored as null) becomes, on a full stream, the shared identity (not owned) or a new
// constant 0.0 (owned); on an incremental stream it is left as it was. Unlike the other function
// classes, DeSerializeFrom returns true only when both attributes were read, also on an incremental
// stream.
//
// Threads: f is real-time safe when both parts are; no locking.

#include <Omber/Core/Ownership.h>
#include <Omber/Math/Function.h>

namespace Omber::Math {

class CConstantComposition : public virtual IConstant {
 public:
  CConstantComposition();
  // Keeps both objects, each owned or not as `ownership` says.
  CConstantComposition(IFunction const& function, IConstant const& constFunction, Core::EOwnership ownership);
  CConstantComposition(CConstantComposition const& other) = default;
  CConstantComposition& operator=(CConstantComposition const&) = delete;
  ~CConstantComposition() override = default;

  IFunction const& GetFunction() const { return *function_.pointer; }
  IConstant const& GetConstFunction() const { return *constFunction_.pointer; }

  double f() const override { return function_.pointer->f(constFunction_.pointer->f()); }
  IConstant* Clone() const override { return new CConstantComposition(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  Core::TOwnershipWithClone<IFunction> function_;
  Core::TOwnershipWithClone<IConstant> constFunction_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantComposition);
