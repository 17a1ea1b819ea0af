#pragma once

// Parametrised formulas: a function object built from a formula in which
// free names are parameters and calls of unknown functions are slots, both
// bound later by name.
//
// TIParametrizedFunction<T> (T = IConstant, IFunction or IBinaryFunction) is
// what the formula builder hands out; TParametrizedFunction<T> implements it
// and collects, while the builder walks the formula, every parameter constant
// and every slot (a function proxy) under its name. Every occurrence of a
// name has its own parameter constant or slot; setting the name reaches all
// of them.
//
// Life cycle: a user reads the three id lists once after building, binds
// each name and then calls SetParam, SetFunction or SetBinaryFunction
// whenever the bound value changes, evaluating through GetFunction. A
// parameter starts at 0; an unfilled one-argument slot forwards to the
// shared identity, an unfilled two-argument slot to the shared average.
//
// Thread safety: none. Setting parameters or slots must not overlap with
// evaluating the expression; the caller serialises both. Setters and the id
// iterators allocate (not real-time safe); evaluating through GetFunction is
// as real-time safe as the function objects it is made of.

#include <Omber/Containers/Converter.h>
#include <Omber/Containers/Iterator.h>
#include <Omber/Containers/StdIterator.h>
#include <Omber/Core/Ownership.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/Math/BinaryFunctionProxy.h>
#include <Omber/Math/Constant.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionProxy.h>

#include <vector>

namespace Omber::Math {

template <class T>
class TIParametrizedFunction {
 public:
  // The built expression, owned by the parametrised function and alive as
  // long as it; null only before an expression was installed.
  virtual T* GetFunction() = 0;
  // Sets every parameter of that name to the value. False for a null name or
  // a name the formula does not use.
  virtual bool SetParam(char const* name, double value) = 0;
  // Puts a clone of the function into every one-argument slot of that name
  // (one clone shared by all of them). False for a null or unknown name.
  virtual bool SetFunction(char const* name, IFunction const& function) = 0;
  // The same for the two-argument slots.
  virtual bool SetBinaryFunction(char const* name, IBinaryFunction const& function) = 0;
  // New iterators over the distinct names of the parameters, of the
  // one-argument slots and of the two-argument slots, in hash-map order. The
  // caller deletes the iterator; the names belong to the parametrised
  // function and stay valid while it lives.
  virtual Containers::IConstValueIterator<char const*>* BuildParamIdsIterator() const = 0;
  virtual Containers::IConstValueIterator<char const*>* BuildFunctionIdsIterator() const = 0;
  virtual Containers::IConstValueIterator<char const*>* BuildBinaryFunctionIdsIterator() const = 0;
  virtual ~TIParametrizedFunction() = default;
};

// The parameter constant of each kind of result.
template <class T>
struct TParameterConstant;
template <>
struct TParameterConstant<IConstant> {
  using Type = CConstant;
};
template <>
struct TParameterConstant<IFunction> {
  using Type = CConstantFunction;
};
template <>
struct TParameterConstant<IBinaryFunction> {
  using Type = CConstantBinaryFunction;
};

template <class T>
class TParametrizedFunction : public virtual TIParametrizedFunction<T> {
 public:
  using Parameter = typename TParameterConstant<T>::Type;

  TParametrizedFunction() = default;
  TParametrizedFunction(TParametrizedFunction const&) = delete;
  TParametrizedFunction& operator=(TParametrizedFunction const&) = delete;

  // The lists refer into the expression, so they go first; deleting the
  // expression then deletes every parameter constant and every slot.
  ~TParametrizedFunction() override {
    params_.Clear();
    functions_.Clear();
    binaryFunctions_.Clear();
    delete function_;
  }

  T* GetFunction() override { return function_; }

  bool SetParam(char const* name, double value) override {
    if (name == nullptr) return false;
    auto const found = params_.find(name);
    if (found == params_.end() || found->second.empty()) return false;
    for (Parameter* parameter : found->second) parameter->SetValue(value);
    return true;
  }

  bool SetFunction(char const* name, IFunction const& function) override {
    return FillSlots(functions_, name, function);
  }

  bool SetBinaryFunction(char const* name, IBinaryFunction const& function) override {
    return FillSlots(binaryFunctions_, name, function);
  }

  Containers::IConstValueIterator<char const*>* BuildParamIdsIterator() const override {
    return new TNameIterator<Parameter>(params_);
  }
  Containers::IConstValueIterator<char const*>* BuildFunctionIdsIterator() const override {
    return new TNameIterator<CFunctionProxy>(functions_);
  }
  Containers::IConstValueIterator<char const*>* BuildBinaryFunctionIdsIterator() const override {
    return new TNameIterator<CBinaryFunctionProxy>(binaryFunctions_);
  }

  // Installs the built expression and takes it over; a previous one is deleted.
  virtual void SetFunction(T& function) {
    if (function_ != &function) delete function_;
    function_ = &function;
  }

  // Registration while the formula is walked. The objects are parts of the
  // expression under construction and are owned by it, never by the lists.
  // A null or empty name registers nothing.
  void AddParam(char const* name, Parameter& parameter) { Add(params_, name, parameter); }
  void AddFunction(char const* name, CFunctionProxy& slot) { Add(functions_, name, slot); }
  void AddBinaryFunction(char const* name, CBinaryFunctionProxy& slot) { Add(binaryFunctions_, name, slot); }

 private:
  template <class E>
  using TMap = CoreUtilities::CharHashMap<std::vector<E*>>;

  template <class E>
  using TNameIterator =
      Containers::TStdConstValueIterator<char const*, TMap<E>, Containers::TMapKeyConverter<char const*>>;

  template <class E>
  static void Add(TMap<E>& map, char const* name, E& entry) {
    auto found = map.find(name != nullptr ? name : "");
    if (found == map.end()) {
      auto const inserted = map.Insert(name, std::vector<E*>());
      if (!inserted.second) return;
      found = inserted.first;
    }
    found->second.push_back(&entry);
  }

  // The first slot of the name owns a new clone of the function; the later
  // ones refer to that clone, so that one object serves every occurrence.
  template <class Proxy, class F>
  static bool FillSlots(TMap<Proxy>& map, char const* name, F const& function) {
    if (name == nullptr) return false;
    auto const found = map.find(name);
    if (found == map.end() || found->second.empty()) return false;
    F* const clone = function.Clone();
    bool first = true;
    for (Proxy* slot : found->second) {
      slot->SetTarget(clone, first ? Core::kOwned : Core::kNotOwned);
      first = false;
    }
    return true;
  }

  TMap<Parameter> params_;
  TMap<CFunctionProxy> functions_;
  TMap<CBinaryFunctionProxy> binaryFunctions_;
  T* function_ = nullptr;
};

}  // namespace Omber::Math
