#pragma once
// The default function of a function info (CCurveInfo, CSurfaceInfo): an
// explicit default kept as a clone, or else an implicit constant function at
// the default of the info's value axis, built when first asked for and
// forgotten whenever an axis changes.
//
// TFunction is the function interface (Math::IFunction, IBinaryFunction),
// whose Clone returns a TFunction*; TConstant the constant function of that
// kind, built from one double. The functions are owned.
//
// Thread safety: none; the info's thread.

#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::DataModel::Objects {

template <class TFunction, class TConstant>
class TFunctionInfoDefault {
 public:
  // No explicit default, or a clone of the given one.
  explicit TFunctionInfoDefault(const TFunction* function = nullptr)
      : explicit_(function != nullptr ? function->Clone() : nullptr) {}
  // A clone of the other's explicit default, when it has one.
  TFunctionInfoDefault(const TFunctionInfoDefault& other) : TFunctionInfoDefault(other.explicit_) {}
  TFunctionInfoDefault& operator=(const TFunctionInfoDefault&) = delete;
  ~TFunctionInfoDefault() { Drop(); }

  // The explicit default, or a constant at the value axis's default.
  const TFunction& Get(const IConstParamInfo& valueAxis) const {
    if (explicit_ != nullptr) return *explicit_;
    if (implicit_ == nullptr) implicit_ = new TConstant(valueAxis.GetDefault());
    return *implicit_;
  }

  // A clone of the function becomes the explicit default.
  void Set(const TFunction& function) {
    // Clone first: the function may be this default itself.
    TFunction* copy = function.Clone();
    Drop();
    explicit_ = copy;
  }

  // After a change of an axis: the implicit default is built again when asked for.
  void ForgetImplicit() {
    delete implicit_;
    implicit_ = nullptr;
  }

 private:
  void Drop() {
    ForgetImplicit();
    delete explicit_;
    explicit_ = nullptr;
  }

  TFunction* explicit_ = nullptr;
  mutable TFunction* implicit_ = nullptr;
};

}  // namespace Omber::DataModel::Objects
