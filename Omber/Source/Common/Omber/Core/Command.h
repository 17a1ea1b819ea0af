#pragma once
// Commands: the framework's callbacks. A provider, thread, timer, menu or
// action calls Execute without knowing what it does.
//
//   ICommand                    Execute()
//   TIArgCommand<A>             Execute(A)
//   TIReturnCommand<R>          R Execute()
//   TIArgReturnCommand<R, A>    R Execute(A)
//
// The binding templates call a member function of an object they do not own
// (virtual members dispatch on the object's dynamic type). A binding is fixed
// at construction and must not outlive its object: providers and invokers hold
// commands by pointer, so an owner removes its commands before it dies.
// TArgCommand is the only binding that may be executed unbound (it does
// nothing then); the others must be bound.
//
// Thread safety: a binding has no state of its own; Execute runs on the
// caller's thread. Real-time safety: that of the bound member function.
// Exceptions are not part of the contract: one that leaves Execute inside a
// thread loop or a destructor ends the process.

#include <Omber/Core/Ownership.h>

#include <type_traits>
#include <utility>

namespace Omber::Core {

class ICommand {
 public:
  virtual void Execute() = 0;
  virtual ~ICommand() = default;
};

template <class A>
class TIArgCommand {
 public:
  virtual void Execute(A argument) = 0;
  virtual ~TIArgCommand() = default;
};

template <class R>
class TIReturnCommand {
 public:
  virtual R Execute() = 0;
  virtual ~TIReturnCommand() = default;
};

template <class R, class A>
class TIArgReturnCommand {
 public:
  virtual R Execute(A argument) = 0;
  virtual ~TIArgReturnCommand() = default;
};

// object->method()
template <class T>
class TCommand : public virtual ICommand {
 public:
  using Method = void (T::*)();
  TCommand(T* object, Method method) : method_(method), object_(object) {}
  TCommand(T& object, Method method) : TCommand(&object, method) {}
  void Execute() override { (object_->*method_)(); }

 private:
  Method method_;
  T* object_;
};

// object->method() on a const member function.
template <class T>
class TConstCommand : public virtual ICommand {
 public:
  using Method = void (T::*)() const;
  TConstCommand(const T* object, Method method) : method_(method), object_(object) {}
  TConstCommand(const T& object, Method method) : TConstCommand(&object, method) {}
  void Execute() override { (object_->*method_)(); }

 private:
  Method method_;
  const T* object_;
};

// object->method(argument); does nothing while the object or the method is null.
template <class T, class A>
class TArgCommand : public virtual TIArgCommand<A> {
 public:
  using Argument = A;
  using Method = void (T::*)(A);
  TArgCommand() = default;
  TArgCommand(T* object, Method method) : method_(method), object_(object) {}
  TArgCommand(T& object, Method method) : TArgCommand(&object, method) {}
  void Execute(A argument) override {
    if (object_ == nullptr || method_ == nullptr) return;
    (object_->*method_)(std::forward<A>(argument));
  }

 private:
  Method method_ = nullptr;
  T* object_ = nullptr;
};

// object->method(argument) on a const member function.
template <class T, class A>
class TConstArgCommand : public virtual TIArgCommand<A> {
 public:
  using Argument = A;
  using Method = void (T::*)(A) const;
  TConstArgCommand(const T* object, Method method) : method_(method), object_(object) {}
  TConstArgCommand(const T& object, Method method) : TConstArgCommand(&object, method) {}
  void Execute(A argument) override { (object_->*method_)(std::forward<A>(argument)); }

 private:
  Method method_;
  const T* object_;
};

// return object->method()
template <class T, class R>
class TReturnCommand : public virtual TIReturnCommand<R> {
 public:
  using Method = R (T::*)();
  TReturnCommand(T* object, Method method) : method_(method), object_(object) {}
  TReturnCommand(T& object, Method method) : TReturnCommand(&object, method) {}
  R Execute() override { return (object_->*method_)(); }

 private:
  Method method_;
  T* object_;
};

// return object->method(argument)
template <class T, class R, class A>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, A> {
 public:
  using Method = R (T::*)(A);
  TArgReturnCommand(T* object, Method method) : method_(method), object_(object) {}
  TArgReturnCommand(T& object, Method method) : TArgReturnCommand(&object, method) {}
  R Execute(A argument) override { return (object_->*method_)(std::forward<A>(argument)); }

 private:
  Method method_;
  T* object_;
};

// Turns an argument command (a TArgCommand or TConstArgCommand over a
// reference argument) plus a stored argument into a plain ICommand, so that
// code which only runs ICommands (a thread invoker) can call a member function
// with an argument. The argument is deleted with the wrapper when owned.
template <class C>
class TArgCommandWrapper : public virtual ICommand {
 public:
  using ArgumentObject = std::remove_reference_t<typename C::Argument>;
  static_assert(std::is_reference_v<typename C::Argument>, "the wrapped command takes a reference");

  TArgCommandWrapper(const C& command, ArgumentObject* argument, EOwnership ownership)
      : command_(command), argument_(argument), ownership_(ownership) {}
  TArgCommandWrapper(const TArgCommandWrapper&) = delete;
  TArgCommandWrapper& operator=(const TArgCommandWrapper&) = delete;
  ~TArgCommandWrapper() override {
    if (ownership_ == kOwned) delete argument_;
  }

  // Runs the command with the stored argument; without an argument there is
  // nothing to pass, and nothing runs.
  void Execute() override {
    if (argument_ == nullptr) return;
    command_.Execute(static_cast<typename C::Argument>(*argument_));
  }

 private:
  C command_;
  ArgumentObject* argument_;
  EOwnership ownership_;
};

}  // namespace Omber::Core
