#pragma once
// CBinaryFunctionComposition: a curve applied to a surface, f(x, y) = function.f(binaryFunction.f(x,
// y)) (the surface inner, the curve outer). The formula builder makes it for a named function
// applied to a two-variable formula.
//
// Parts: each kept in an ownership holder; the constructor's one EOwnership applies to both; a copy
// (and Clone) owns clones of both. Default: the shared identity and the shared average, not owned.
//
// Stored form: "function" and "binaryFunction", typed objects. Reading: a part that cannot be read,
// or is stored as null, becomes on a full stream the shared identity or the shared average (not
// owned), and is left as it was on an incremental stream. The parts are therefore never null.
//
// Threads: f is real-time safe when both parts are; no locking.

#include <Omber/Core/Ownership.h>
#include <Omber/Math/Function.h>

namespace Omber::Math {

class CBinaryFunctionComposition : public virtual IBinaryFunction {
 public:
  CBinaryFunctionComposition();
  // Keeps both objects, each owned or not as `ownership` says.
  CBinaryFunctionComposition(IFunction const& function, IBinaryFunction const& binaryFunction,
                             Core::EOwnership ownership);
  CBinaryFunctionComposition(CBinaryFunctionComposition const& other) = default;
  CBinaryFunctionComposition& operator=(CBinaryFunctionComposition const&) = delete;
  ~CBinaryFunctionComposition() override = default;

  IFunction const& GetFunction() const { return *function_.pointer; }
  IBinaryFunction const& GetBinaryFunction() const { return *binaryFunction_.pointer; }

  double f(double x, double y) const override {
    return function_.pointer->f(binaryFunction_.pointer->f(x, y));
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionComposition(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 private:
  Core::TOwnershipWithClone<IFunction> function_;
  Core::TOwnershipWithClone<IBinaryFunction> binaryFunction_;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CBinaryFunctionComposition);
