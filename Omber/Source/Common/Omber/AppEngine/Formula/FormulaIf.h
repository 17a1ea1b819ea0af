#pragma once

// The conditionals that the formula call if(condition, a, b) builds:
//
//   TIfFunction<T>       the common part over the result interface T
//   CConstantsIf         T = IConstant
//   CFunctionsIf         T = IFunction
//   CBinaryFunctionsIf   T = IBinaryFunction
//
// f evaluates func1 with the object's own arguments; when that value is
// below or above 0 (so neither 0 nor NaN) the result is func2's value,
// otherwise func3's. Only the chosen branch is evaluated.
//
// Parts: three pointers under one ownership flag, never null. A copy (and
// Clone) owns clones of the three; the destructor deletes them when owned.
// Parts that are not owned (the shared library functions the factory-built
// objects refer to) are never deleted and never changed in place.
//
// Stored form: "func1", "func2", "func3", typed objects in this order.
// Reading: the same type id as an owned part reads in place, another type
// builds a new part through the factory registry. A part that cannot be read
// (or is stored as null) becomes the class's default on a full stream
// (_BuildDefault) and is kept on an incremental one. Afterwards the object
// owns its parts: a kept part it did not own is replaced by a clone, so a
// shared library object is never taken over. The result is true when all
// three were read, else the stream's IsIncremental.
//
// Threads: f is real-time safe when the parts are; no locking. Reading,
// cloning and destroying allocate or free.

#include <Omber/Core/Ownership.h>
#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionParts.h>

namespace Omber::Math {

template <class T>
class TIfFunction : public virtual T {
 public:
  // Keeps the three parts, all owned or none as `ownership` says.
  TIfFunction(T const& func1, T const& func2, T const& func3, Core::EOwnership ownership)
      : func1_(const_cast<T*>(&func1)),
        func2_(const_cast<T*>(&func2)),
        func3_(const_cast<T*>(&func3)),
        ownership_(ownership == Core::kOwned ? Core::kOwned : Core::kNotOwned) {}

  TIfFunction(TIfFunction const& other) : ownership_(Core::kOwned) {
    T* func1 = other.func1_->Clone();
    T* func2 = nullptr;
    try {
      func2 = other.func2_->Clone();
      func3_ = other.func3_->Clone();
    } catch (...) {
      delete func1;
      delete func2;
      throw;
    }
    func1_ = func1;
    func2_ = func2;
  }
  TIfFunction& operator=(TIfFunction const&) = delete;

  ~TIfFunction() override {
    if (ownership_ == Core::kOwned) {
      delete func1_;
      delete func2_;
      delete func3_;
    }
  }

  T const& GetFunc1() const { return *func1_; }
  T const& GetFunc2() const { return *func2_; }
  T const& GetFunc3() const { return *func3_; }
  Core::EOwnership GetOwnership() const { return ownership_; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool const func1 = FunctionParts::WritePart(stream, "func1", func1_);
    bool const func2 = FunctionParts::WritePart(stream, "func2", func2_);
    bool const func3 = FunctionParts::WritePart(stream, "func3", func3_);
    return func1 && func2 && func3;
  }

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    if (ownership_ != Core::kOwned && incremental) {
      // An incremental update never changes a part the object does not own:
      // it works on clones, which the object then owns.
      T* func1 = func1_->Clone();
      T* func2 = nullptr;
      try {
        func2 = func2_->Clone();
        func3_ = func3_->Clone();
      } catch (...) {
        delete func1;
        delete func2;
        throw;
      }
      func1_ = func1;
      func2_ = func2;
      ownership_ = Core::kOwned;
    }
    bool const owned = ownership_ == Core::kOwned;
    auto const buildDefault = [this] { return _BuildDefault(); };
    bool const func1 = FunctionParts::ReadOwnedPart(stream, "func1", func1_, owned, buildDefault);
    bool const func2 = FunctionParts::ReadOwnedPart(stream, "func2", func2_, owned, buildDefault);
    bool const func3 = FunctionParts::ReadOwnedPart(stream, "func3", func3_, owned, buildDefault);
    ownership_ = Core::kOwned;
    return (func1 && func2 && func3) || incremental;
  }

 protected:
  // The part that replaces one that cannot be read: a new object the caller owns.
  virtual T* _BuildDefault() const = 0;

  // Evaluates the chosen branch at the object's own arguments.
  template <class... Args>
  double Choose(Args... args) const {
    double const condition = func1_->f(args...);
    return (condition < 0.0 || condition > 0.0) ? func2_->f(args...) : func3_->f(args...);
  }

  T* func1_;
  T* func2_;
  T* func3_;
  Core::EOwnership ownership_;
};

class CConstantsIf : public TIfFunction<IConstant> {
 public:
  // Three new constants 0.0, owned.
  CConstantsIf();
  CConstantsIf(IConstant const& func1, IConstant const& func2, IConstant const& func3,
               Core::EOwnership ownership)
      : TIfFunction(func1, func2, func3, ownership) {}
  CConstantsIf(CConstantsIf const& other) = default;

  double f() const override { return Choose(); }
  IConstant* Clone() const override { return new CConstantsIf(*this); }
  char const* GetType() const override;

 protected:
  // A new constant 0.0.
  IConstant* _BuildDefault() const override;

 private:
  struct SZeroParts;
  explicit CConstantsIf(SZeroParts&& parts);
};

class CFunctionsIf : public TIfFunction<IFunction> {
 public:
  // The shared identity in all three parts, not owned.
  CFunctionsIf();
  CFunctionsIf(IFunction const& func1, IFunction const& func2, IFunction const& func3,
               Core::EOwnership ownership)
      : TIfFunction(func1, func2, func3, ownership) {}
  CFunctionsIf(CFunctionsIf const& other) = default;

  double f(double x) const override { return Choose(x); }
  IFunction* Clone() const override { return new CFunctionsIf(*this); }
  char const* GetType() const override;

 protected:
  // A clone of the shared identity.
  IFunction* _BuildDefault() const override;
};

class CBinaryFunctionsIf : public TIfFunction<IBinaryFunction> {
 public:
  // The shared average in all three parts, not owned.
  CBinaryFunctionsIf();
  CBinaryFunctionsIf(IBinaryFunction const& func1, IBinaryFunction const& func2, IBinaryFunction const& func3,
                     Core::EOwnership ownership)
      : TIfFunction(func1, func2, func3, ownership) {}
  CBinaryFunctionsIf(CBinaryFunctionsIf const& other) = default;

  double f(double x, double y) const override { return Choose(x, y); }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionsIf(*this); }
  char const* GetType() const override;

 protected:
  // A clone of the shared average.
  IBinaryFunction* _BuildDefault() const override;
};

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::CConstantsIf);
OMBER_DECLARE_TYPE_INFO(Omber::Math::CFunctionsIf);
OMBER_DECLARE_TYPE_INFO(Omber::Math::CBinaryFunctionsIf);
