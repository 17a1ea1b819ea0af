#pragma once
// TFunctionsOperation<Op>: the aggregate that folds the values of its curves at x from the left
// with Op, one of FunctionsLibrary::Sum, Difference, Product and Division:
//   no entries: 0.0; acc = entry0(x), or 0.0 when entry 0 is empty; then acc = Op(acc, entry_i(x))
//   for every non-empty entry i >= 1 (empty entries are skipped, not counted as zero).
// So the difference is f0 - f1 - f2 ..., the ratio f0 / f1 / f2 ...; a division by zero gives an
// infinity or NaN, returned as it is. The skin model's aggregate functions and the data model's
// multiple links use them. Entries, ownership, stored form and reading: FunctionsAggregate.h.
//
// The four instances are classes of their own: CFunctionsSum, CFunctionsDiff, CFunctionsProduct and
// CFunctionsRatio (type names and ids), each registered by its own source file.

#include <Omber/Math/FunctionsAggregate.h>
#include <Omber/Math/FunctionsLibrary.h>
#include <Omber/Runtime/TypeInfo.h>

namespace Omber::Math {

template <double (*Op)(double, double)>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction> {
 public:
  explicit TFunctionsOperation(int count = 0, Core::EOwnership ownership = Core::kNotOwned)
      : TNFunctionsAggregate(count, ownership) {}
  TFunctionsOperation(TFunctionsOperation const& other) = default;

  double f(double x) const override {
    int const count = GetCount();
    if (count == 0) return 0.0;
    double acc = functions_[0] != nullptr ? functions_[0]->f(x) : 0.0;
    for (int i = 1; i < count; ++i)
      if (IFunction const* entry = functions_[i]) acc = Op(acc, entry->f(x));
    return acc;
  }
  TNFunctionsAggregate* CloneFunctionsAggregate() const override { return new TFunctionsOperation(*this); }
  char const* GetType() const override { return Runtime::TTypeInfo<TFunctionsOperation>::id; }
};

using CFunctionsSum = TFunctionsOperation<&FunctionsLibrary::Sum>;
using CFunctionsDiff = TFunctionsOperation<&FunctionsLibrary::Difference>;
using CFunctionsProduct = TFunctionsOperation<&FunctionsLibrary::Product>;
using CFunctionsRatio = TFunctionsOperation<&FunctionsLibrary::Division>;

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsSum);
OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsDiff);
OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsProduct);
OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsRatio);
