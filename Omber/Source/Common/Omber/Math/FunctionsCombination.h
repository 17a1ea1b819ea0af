#pragma once
// Combinations: two operands of one kind joined by a surface, f(args) = combineFunction.f(
// func1.f(args), func2.f(args)), with args the object's own arguments (none, x, or x and y); func1
// is evaluated first and gives the combine function's first argument. The formula builder makes
// them for binary operators and two-argument named functions.
//
//   TNFunctionsCombination<T>      the common part over the operand interface T
//   CConstantsCombination          T = IConstant        (ConstantsCombination.h)
//   CFunctionsCombination          T = IFunction        (this file)
//   CBinaryFunctionsCombination    T = IBinaryFunction  (BinaryFunctionsCombination.h)
//
// Parts: three pointers under one ownership flag, never null. A copy (and Clone) owns clones of
// all three; the destructor deletes them when owned. Parts that are not owned (the shared library
// functions, a caller's objects) are never deleted and never changed in place.
//
// Stored form: "func1", "func2", "combineFunction" (typed objects, in this order). Reading: the
// same type id as an owned part reads in place, another type builds a new part. A part that cannot
// be read, or is stored as null, becomes on a full stream a default (_BuildDefault() for the
// operands, a clone of the shared average for the combine function) and is kept on an incremental
// stream. Afterwards the combination owns its parts (a kept part it did not own is cloned). The
// result is true when all three were read, else the stream's IsIncremental.
//
// Threads: f is real-time safe when the parts are; no locking.

#include <Omber/Core/Ownership.h>
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionParts.h>

namespace Omber::Math {

template <class T>
class TNFunctionsCombination : public virtual T {
 public:
  TNFunctionsCombination(T const& func1, T const& func2, IBinaryFunction const& combineFunction,
                         Core::EOwnership ownership)
      : func1_(const_cast<T*>(&func1)),
        func2_(const_cast<T*>(&func2)),
        combineFunction_(const_cast<IBinaryFunction*>(&combineFunction)),
        ownership_(ownership == Core::kOwned ? Core::kOwned : Core::kNotOwned) {}

  TNFunctionsCombination(TNFunctionsCombination const& other)
      : func1_(other.func1_->Clone()),
        func2_(other.func2_->Clone()),
        combineFunction_(other.combineFunction_->Clone()),
        ownership_(Core::kOwned) {}
  TNFunctionsCombination& operator=(TNFunctionsCombination const&) = delete;

  ~TNFunctionsCombination() override {
    if (ownership_ == Core::kOwned) {
      delete func1_;
      delete func2_;
      delete combineFunction_;
    }
  }

  T const& GetFunc1() const { return *func1_; }
  T const& GetFunc2() const { return *func2_; }
  IBinaryFunction const& GetCombineFunction() const { return *combineFunction_; }
  Core::EOwnership GetOwnership() const { return ownership_; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool const func1 = FunctionParts::WritePart(stream, "func1", func1_);
    bool const func2 = FunctionParts::WritePart(stream, "func2", func2_);
    bool const combine = FunctionParts::WritePart(stream, "combineFunction", combineFunction_);
    return func1 && func2 && combine;
  }

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    if (ownership_ != Core::kOwned && incremental) {
      // An incremental update never changes a part the combination does not own: it works on
      // clones, which the combination then owns.
      func1_ = func1_->Clone();
      func2_ = func2_->Clone();
      combineFunction_ = combineFunction_->Clone();
      ownership_ = Core::kOwned;
    }
    bool const owned = ownership_ == Core::kOwned;
    auto const buildDefault = [this] { return _BuildDefault(); };
    bool const func1 = FunctionParts::ReadOwnedPart(stream, "func1", func1_, owned, buildDefault);
    bool const func2 = FunctionParts::ReadOwnedPart(stream, "func2", func2_, owned, buildDefault);
    bool const combine = FunctionParts::ReadOwnedPart(stream, "combineFunction", combineFunction_, owned, [] {
      return BinaryFunctionObjectsLibrary::Average().Clone();
    });
    ownership_ = Core::kOwned;
    return (func1 && func2 && combine) || incremental;
  }

 protected:
  // A new default operand, owned by the caller.
  virtual T* _BuildDefault() const = 0;

  double Combine(double value1, double value2) const { return combineFunction_->f(value1, value2); }

  T* func1_;
  T* func2_;
  IBinaryFunction* combineFunction_;
  Core::EOwnership ownership_;
};

class CFunctionsCombination : public TNFunctionsCombination<IFunction> {
 public:
  // The shared identity twice, joined by the shared average (f(x) = x), none owned.
  CFunctionsCombination();
  CFunctionsCombination(IFunction const& func1, IFunction const& func2,
                        IBinaryFunction const& combineFunction, Core::EOwnership ownership)
      : TNFunctionsCombination(func1, func2, combineFunction, ownership) {}
  CFunctionsCombination(CFunctionsCombination const& other) = default;

  double f(double x) const override {
    double const value1 = func1_->f(x);
    return Combine(value1, func2_->f(x));
  }
  IFunction* Clone() const override { return new CFunctionsCombination(*this); }
  char const* GetType() const override;

 protected:
  // A clone of the shared identity.
  IFunction* _BuildDefault() const override;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsCombination);
