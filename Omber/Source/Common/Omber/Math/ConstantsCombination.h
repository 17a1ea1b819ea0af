#pragma once
// CConstantsCombination: two constants joined by a surface, f() = combineFunction.f(func1.f(),
// func2.f()). See FunctionsCombination.h for parts, ownership, stored form and reading.
//
// Default: two new constants 0.0 and a clone of the shared average, all owned (f() = 0.0).

#include <Omber/Math/FunctionsCombination.h>

namespace Omber::Math {

class CConstantsCombination : public TNFunctionsCombination<IConstant> {
 public:
  CConstantsCombination();
  CConstantsCombination(IConstant const& func1, IConstant const& func2,
                        IBinaryFunction const& combineFunction, Core::EOwnership ownership)
      : TNFunctionsCombination(func1, func2, combineFunction, ownership) {}
  CConstantsCombination(CConstantsCombination const& other) = default;

  double f() const override {
    double const value1 = func1_->f();
    return Combine(value1, func2_->f());
  }
  IConstant* Clone() const override { return new CConstantsCombination(*this); }
  char const* GetType() const override;

 protected:
  // A new constant 0.0.
  IConstant* _BuildDefault() const override;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantsCombination);
