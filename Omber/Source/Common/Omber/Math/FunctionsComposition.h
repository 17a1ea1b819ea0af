#pragma once
// CFunctionsComposition: the aggregate that chains its curves, entry 0 applied first:
// f(x) = entry(n-1)(... entry1(entry0(x))); empty entries are skipped, so with no entry (or only
// empty ones) f(x) = x. The formula builder makes one of two owned entries to apply a named
// function to an inner formula (entry 0 the inner formula, entry 1 the named function).
// Entries, ownership, stored form and reading: FunctionsAggregate.h. Default: no entries.

#include <Omber/Math/FunctionsAggregate.h>

namespace Omber::Math {

class CFunctionsComposition : public TNFunctionsAggregate<IFunction> {
 public:
  explicit CFunctionsComposition(int count = 0, Core::EOwnership ownership = Core::kNotOwned)
      : TNFunctionsAggregate(count, ownership) {}
  CFunctionsComposition(CFunctionsComposition const& other) = default;

  double f(double x) const override {
    double y = x;
    for (int i = 0; i < GetCount(); ++i)
      if (IFunction const* entry = functions_[i]) y = entry->f(y);
    return y;
  }
  TNFunctionsAggregate* CloneFunctionsAggregate() const override { return new CFunctionsComposition(*this); }
  char const* GetType() const override;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsComposition);
