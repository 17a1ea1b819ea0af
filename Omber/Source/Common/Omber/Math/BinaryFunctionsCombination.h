#pragma once
// CBinaryFunctionsCombination: two surfaces joined by a third, f(x, y) = combineFunction.f(
// func1.f(x, y), func2.f(x, y)). See FunctionsCombination.h for parts, ownership, stored form and
// reading.
//
// Default: the shared average in all three places, not owned (f(x, y) = (x + y) / 2).

#include <Omber/Math/FunctionsCombination.h>

namespace Omber::Math {

class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction> {
 public:
  CBinaryFunctionsCombination();
  CBinaryFunctionsCombination(IBinaryFunction const& func1, IBinaryFunction const& func2,
                              IBinaryFunction const& combineFunction, Core::EOwnership ownership)
      : TNFunctionsCombination(func1, func2, combineFunction, ownership) {}
  CBinaryFunctionsCombination(CBinaryFunctionsCombination const& other) = default;

  double f(double x, double y) const override {
    double const value1 = func1_->f(x, y);
    return Combine(value1, func2_->f(x, y));
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionsCombination(*this); }
  char const* GetType() const override;

 protected:
  // A clone of the shared average.
  IBinaryFunction* _BuildDefault() const override;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CBinaryFunctionsCombination);
