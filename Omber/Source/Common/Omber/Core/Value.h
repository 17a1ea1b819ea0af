#pragma once
// Observable values: a value that can be read and whose changes are
// announced (TIConstValue), the same value writable (TIValue), and the
// Foundation's implementation TValue.
//
// TValue<T, P, E> stores one value and notifies its value-changed event (an
// event provider of class P: CEventProvider, or System::CMTEventProvider for
// values read from several threads) after each effective change, exactly
// once, and never when the new value is equal by E to the stored one. Three
// storage forms, chosen by T:
//   scalar (bool, int, double, enumerations): the value and a has-value flag;
//     a value that has never been set notifies on its first SetValue whatever
//     the value;
//   char const*: its own new[] copy of the text (null allowed);
//   X const& for clonable objects (curves, surfaces, property values): its own
//     Clone() of the object. GetValue requires that a value was set.
//
// Thread safety: the value is written by one thread at a time; a TValue with
// CMTEventProvider notifies under the provider's lock. Scalar values may be
// read from other threads while they are written (the store is atomic).
// Real-time safety: scalar SetValue does not allocate (its listeners may);
// the string and object forms allocate a copy on each change.

#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>

#include <atomic>
#include <cstring>
#include <type_traits>

namespace Omber::Core {

class IValueChangedEventProvider {
 public:
  virtual IEventProvider& GetValueChangedEvent() = 0;
  virtual ~IValueChangedEventProvider() = default;
};

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider {
 public:
  virtual T GetValue() const = 0;
};

template <class T>
class TIValue : public virtual TIConstValue<T> {
 public:
  virtual void SetValue(T value) = 0;
};

// Equality by the type's operators. Floating-point values are equal when
// neither is less than the other, so a NaN equals every value.
template <class T>
struct DefaultEqualFunctor {
  bool operator()(T a, T b) const {
    if constexpr (std::is_floating_point_v<std::remove_cvref_t<T>>) {
      return !(a < b) && !(b < a);
    } else {
      return a == b;
    }
  }
};

namespace Detail {

// A new[] copy of a text; null stays null.
inline char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// A text held as its own new[] copy (null for a null text): the storage of
// the text forms of TValue and TValueFactory.
class COwnedText {
 public:
  COwnedText() = default;
  explicit COwnedText(const char* text) : text_(CopyText(text)) {}
  COwnedText(const COwnedText&) = delete;
  COwnedText& operator=(const COwnedText&) = delete;
  ~COwnedText() { delete[] text_; }

  const char* Get() const { return text_; }
  // Replaces the text with a copy of `text`, which may be the held text
  // itself: the copy is made before the old text is freed.
  void Set(const char* text) {
    char* copy = CopyText(text);
    delete[] text_;
    text_ = copy;
  }

 private:
  char* text_ = nullptr;
};

// Scalar storage: atomic where the type allows it, so that readers on other
// threads see whole values.
template <class T>
class TScalarCell {
 public:
  TScalarCell() : value_(T()) {}
  explicit TScalarCell(T value) : value_(value) {}
  T Load() const {
    if constexpr (kAtomic) {
      return value_.load(std::memory_order_relaxed);
    } else {
      return value_;
    }
  }
  void Store(T value) {
    if constexpr (kAtomic) {
      value_.store(value, std::memory_order_relaxed);
    } else {
      value_ = value;
    }
  }

 private:
  static constexpr bool kAtomic = [] {
    if constexpr (std::is_trivially_copyable_v<T>) {
      return std::atomic<T>::is_always_lock_free;
    } else {
      return false;
    }
  }();
  std::conditional_t<kAtomic, std::atomic<T>, T> value_;
};

}  // namespace Detail

// Scalar form.
template <class T, class P = CEventProvider, class E = DefaultEqualFunctor<T>>
class TValue : public virtual TIValue<T> {
 public:
  TValue() = default;
  // Starts with a value, so that only a different value notifies.
  explicit TValue(T initial) : value_(initial), hasValue_(true) {}
  // A copy has its own event, without listeners.
  TValue(const TValue& other) : IValueChangedEventProvider(), TIConstValue<T>(), TIValue<T>() {
    if (other.hasValue_) SetValue(other.GetValue());
  }
  TValue& operator=(const TValue& other) {
    if (this != &other && other.hasValue_) SetValue(other.GetValue());
    return *this;
  }
  ~TValue() override = default;

  IEventProvider& GetValueChangedEvent() override { return event_; }
  T GetValue() const override { return value_.Load(); }
  void SetValue(T value) override {
    if (hasValue_ && ValueEquals(value)) return;
    value_.Store(value);
    hasValue_ = true;
    event_.Notify();
  }
  virtual bool ValueEquals(T value) const { return E()(value_.Load(), value); }

  bool HasValue() const { return hasValue_; }

 private:
  Detail::TScalarCell<T> value_;
  bool hasValue_ = false;
  P event_;
};

namespace Detail {

// What the text forms of TValue and TValueFactory share: the owned copy of
// the text, the change event, and SetValue, which copies the text and
// notifies only when it differs from the held one by E. TInterface is the
// form's interface (TIValue or TIValueFactory of const char*).
template <class TInterface, class P, class E>
class TOwnedTextValue : public virtual TInterface {
 public:
  IEventProvider& GetValueChangedEvent() override { return event_; }
  void SetValue(const char* value) override {
    if (ValueEquals(value)) return;
    text_.Set(value);
    event_.Notify();
  }
  virtual bool ValueEquals(const char* value) const { return E()(text_.Get(), value); }

 protected:
  TOwnedTextValue() = default;
  explicit TOwnedTextValue(const char* initial) : text_(initial) {}
  const char* Text() const { return text_.Get(); }

 private:
  COwnedText text_;
  P event_;
};

}  // namespace Detail

// Text form: the value owns a new[] copy of the text, valid until the next
// change. There is no has-value test: the first SetValue notifies only when
// the text differs from null by E.
template <class P, class E>
class TValue<const char*, P, E> : public Detail::TOwnedTextValue<TIValue<const char*>, P, E> {
 public:
  TValue() = default;
  explicit TValue(const char* initial) : Detail::TOwnedTextValue<TIValue<const char*>, P, E>(initial) {}
  TValue(const TValue& other)
      : IValueChangedEventProvider(), TIConstValue<const char*>(), TIValue<const char*>() {
    this->SetValue(other.GetValue());
  }
  TValue& operator=(const TValue& other) {
    if (this != &other) this->SetValue(other.GetValue());
    return *this;
  }
  ~TValue() override = default;

  const char* GetValue() const override { return this->Text(); }
};

namespace Detail {

// What the object forms of TValue and TValueFactory share: the owned clone
// of the object last set (in THolder), the change event, and SetValue, which
// clones the object and notifies only when it differs from the held one by E.
template <class TInterface, class X, class THolder, class P, class E>
class TOwnedObjectValue : public virtual TInterface {
 public:
  IEventProvider& GetValueChangedEvent() override { return event_; }
  void SetValue(const X& value) override {
    if (ValueEquals(value)) return;
    // Clone before releasing the old clone: the new value may be our own.
    value_.Reset(value.Clone(), kOwned);
    event_.Notify();
  }
  // Nothing stored is never equal.
  virtual bool ValueEquals(const X& value) const {
    return value_.pointer != nullptr && E()(*value_.pointer, value);
  }

 protected:
  // The held clone, null while no value was set.
  const X* Object() const { return value_.pointer; }

 private:
  THolder value_;
  P event_;
};

}  // namespace Detail

// Object form: the value owns a clone of the object last set.
template <class X, class P, class E>
class TValue<const X&, P, E>
    : public Detail::TOwnedObjectValue<TIValue<const X&>, X, TOwnershipWithClone<const X>, P, E> {
 public:
  TValue() = default;
  TValue(const TValue& other) : IValueChangedEventProvider(), TIConstValue<const X&>(), TIValue<const X&>() {
    if (other.HasValue()) this->SetValue(other.GetValue());
  }
  TValue& operator=(const TValue& other) {
    if (this != &other && other.HasValue()) this->SetValue(other.GetValue());
    return *this;
  }
  ~TValue() override = default;

  // Requires HasValue(): the reference is to the value's own clone.
  const X& GetValue() const override { return *this->Object(); }
  bool HasValue() const { return this->Object() != nullptr; }
};

}  // namespace Omber::Core
