#pragma once
// Values handed out as copies: TIConstValueFactory::BuildValue returns a new
// copy that the caller owns (a new[] text, null for a null text; or a Clone()
// of the object), so that readers on other threads never share the holder's
// value. TValueFactory is the Foundation's implementation, for texts and
// clonable objects.
//
// Thread safety: TValueFactory is written and read by one thread at a time;
// thread-safe holders add their own lock around it. Real-time safety: every
// operation may allocate.

#include <Omber/Core/Value.h>

namespace Omber::Core {

namespace Detail {

template <class T>
struct TBuiltValue;
template <>
struct TBuiltValue<const char*> {
  using Type = char*;  // freed with delete[]
};
template <class X>
struct TBuiltValue<const X&> {
  using Type = std::remove_const_t<X>*;
};

}  // namespace Detail

template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider {
 public:
  using Built = typename Detail::TBuiltValue<T>::Type;
  // A new copy of the current value, owned by the caller.
  virtual Built BuildValue() const = 0;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T> {
 public:
  virtual void SetValue(T value) = 0;
};

template <class T, class P = CEventProvider, class E = DefaultEqualFunctor<T>>
class TValueFactory;

// Text form (see Detail::TOwnedTextValue in Value.h).
template <class P, class E>
class TValueFactory<const char*, P, E> : public Detail::TOwnedTextValue<TIValueFactory<const char*>, P, E> {
 public:
  TValueFactory() = default;
  TValueFactory(const TValueFactory&) = delete;
  TValueFactory& operator=(const TValueFactory&) = delete;
  ~TValueFactory() override = default;

  char* BuildValue() const override { return Detail::CopyText(this->Text()); }
};

// Object form (see Detail::TOwnedObjectValue in Value.h).
template <class X, class P, class E>
class TValueFactory<const X&, P, E>
    : public Detail::TOwnedObjectValue<TIValueFactory<const X&>, X, TOwnership<const X>, P, E> {
 public:
  using Built = typename TIConstValueFactory<const X&>::Built;

  TValueFactory() = default;
  TValueFactory(const TValueFactory&) = delete;
  TValueFactory& operator=(const TValueFactory&) = delete;
  ~TValueFactory() override = default;

  // Null while no value was set.
  Built BuildValue() const override { return this->Object() != nullptr ? this->Object()->Clone() : nullptr; }
};

}  // namespace Omber::Core
