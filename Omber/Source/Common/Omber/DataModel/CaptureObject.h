#pragma once
// Capture objects: the observable values of the data model. A capture object
// keeps a value with the info that describes it, notifies a value-changed
// event after every real change, and carries a capture state that brackets a
// user gesture (a knob being dragged, a controller moving).
//
// Five kinds of value, each with its read-only info interface:
//   double                        IConstParamInfo           (parameters)
//   const char*                   IConstStringInfo          (strings)
//   const Math::IFunction&        IConstCurveInfo           (curves)
//   const Math::IBinaryFunction&  IConstSurfaceInfo         (surfaces)
//   const IDynamicPropertyValue&  IConstCustomPropertyInfo  (custom properties)
// Everything that reads, writes, links or shows a value works against
// TIConstCaptureObject / TICaptureObject, never against concrete classes.
//
// TCaptureObject implements the interfaces for every kind, with the plain
// event provider (one thread) or System::CMTEventProvider (shared values).
//
// Thread safety: the lock handed to the constructor (recursive, not owned,
// may be null) is held by SetValue, _SetValueNoNotifyValueSet, BeginCapture
// and EndCapture for their whole run, listeners included. Reads never take
// it: a reader on another thread takes the lock itself around the read and
// around its use of a returned text or object, since a change frees the
// previous one. Without a lock an object belongs to one thread.
// Real-time safety: reading is; a parameter's SetValue does not allocate
// (its listeners may); storing a text or an object allocates a copy.

#include <Omber/Core/Capture.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Lock.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/Value.h>

#include <atomic>
#include <cstring>

namespace Omber::Math {
class IFunction;
class IBinaryFunction;
}  // namespace Omber::Math

namespace Omber::DataModel {

namespace Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
}  // namespace Objects

// A value with a capture state.
template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture {};

template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture {};

// A value with a capture state and the info that describes it. The
// non-constant GetInfo is the one through which followers register on the
// info's change event.
template <class T, class IConstInfo>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T> {
 public:
  virtual const IConstInfo& GetInfo() const = 0;
  virtual IConstInfo& GetInfo() = 0;
};

template <class T, class IConstInfo>
class TICaptureObject : public virtual TIConstCaptureObject<T, IConstInfo>,
                        public virtual TICaptureValue<T> {};

namespace Objects {

// The equality rules of the five kinds: a new value that counts as equal to
// the stored one changes nothing. Each is called as (stored, new).

// Neither less nor greater: a NaN on either side counts as equal.
struct ParamFloatEquals {
  bool operator()(double stored, double value) const { return !(stored < value) && !(value < stored); }
};

// Both null, or both texts with the same bytes; null and "" differ.
struct StringEquals {
  bool operator()(const char* stored, const char* value) const {
    if (stored == nullptr || value == nullptr) return stored == value;
    return std::strcmp(stored, value) == 0;
  }
};

// Curves and surfaces are equal only when they are the very same object:
// another object computing the same function is a change.
struct MathFunctionEquals {
  bool operator()(const Math::IFunction& stored, const Math::IFunction& value) const {
    return &stored == &value;
  }
};
struct MathBinaryFunctionEquals {
  bool operator()(const Math::IBinaryFunction& stored, const Math::IBinaryFunction& value) const {
    return &stored == &value;
  }
};

// The stored value's Equals decides.
struct DynamicPropertyValueEquals {
  bool operator()(const IDynamicPropertyValue& stored, const IDynamicPropertyValue& value) const;
};

}  // namespace Objects

// The value cell of the object kinds (curves, surfaces, custom properties):
// the cell holds its own clone of every value set, or an object adopted
// with an explicit ownership. It starts with nothing stored, which no value
// equals. Not an interface; TCaptureObject reaches it directly.
template <class X, class P, class E>
class TCaptureObjectValueCell {
 public:
  TCaptureObjectValueCell() = default;
  // A fresh event; the other cell's value cloned.
  TCaptureObjectValueCell(const TCaptureObjectValueCell& other) {
    if (other.HasValue()) SetValue(other.GetValue());
  }
  TCaptureObjectValueCell& operator=(const TCaptureObjectValueCell&) = delete;

  Core::IEventProvider& GetValueChangedEvent() { return event_; }
  const P& GetEvent() const { return event_; }
  // Requires HasValue().
  const X& GetValue() const { return *value_.pointer; }
  bool HasValue() const { return value_.pointer != nullptr; }
  // Nothing stored is never equal.
  bool ValueEquals(const X& value) const { return value_.pointer != nullptr && E()(*value_.pointer, value); }
  // Equal: nothing. Otherwise keeps a clone, frees the previous owned value
  // and notifies.
  void SetValue(const X& value) {
    if (ValueEquals(value)) return;
    // Clone before releasing: the new value may be reached through the old.
    Adopt(value.Clone(), Core::kOwned, true);
  }
  // Holds the object itself with the given ownership; the previous value is
  // deleted when it was owned and is not the object now held. Notifies when
  // asked to.
  void Adopt(const X* object, Core::EOwnership ownership, bool notify) {
    value_.Reset(object, ownership);
    if (notify) event_.Notify();
  }

 private:
  Core::TOwnership<const X> value_;
  P event_;
};

// What each kind stores and how: its value type and its value cell over the
// event provider class P.
template <class IConstInfo>
struct TCaptureKind;

template <>
struct TCaptureKind<Objects::IConstParamInfo> {
  using Value = double;
  template <class P>
  using Cell = Core::TValue<double, P, Objects::ParamFloatEquals>;
};

template <>
struct TCaptureKind<Objects::IConstStringInfo> {
  using Value = const char*;
  template <class P>
  using Cell = Core::TValue<const char*, P, Objects::StringEquals>;
};

template <>
struct TCaptureKind<Objects::IConstCurveInfo> {
  using Value = const Math::IFunction&;
  template <class P>
  using Cell = TCaptureObjectValueCell<Math::IFunction, P, Objects::MathFunctionEquals>;
};

template <>
struct TCaptureKind<Objects::IConstSurfaceInfo> {
  using Value = const Math::IBinaryFunction&;
  template <class P>
  using Cell = TCaptureObjectValueCell<Math::IBinaryFunction, P, Objects::MathBinaryFunctionEquals>;
};

template <>
struct TCaptureKind<Objects::IConstCustomPropertyInfo> {
  using Value = const Objects::IDynamicPropertyValue&;
  template <class P>
  using Cell =
      TCaptureObjectValueCell<Objects::IDynamicPropertyValue, P, Objects::DynamicPropertyValueEquals>;
};

// The capture object of one kind. IConstInfo picks the kind, Info is the
// concrete info class held by value, P the event provider class
// (Core::CEventProvider, or System::CMTEventProvider for shared objects).
//
// The info is the object's description; its creator changes it through
// GetWritableInfo() (range, default, name...), which raises the info's own
// change event. Concrete classes override _DoSetValue to constrain or filter
// new values, and may override _DoGetValue.
template <class IConstInfo, class Info, class P>
class TCaptureObject : public virtual TICaptureObject<typename TCaptureKind<IConstInfo>::Value, IConstInfo> {
 public:
  using Value = typename TCaptureKind<IConstInfo>::Value;
  using Cell = typename TCaptureKind<IConstInfo>::template Cell<P>;

  // The kind's default info; the info's default value is stored (and
  // notified, to nobody yet). A string whose info has no default stays null.
  explicit TCaptureObject(Core::ILock* lock = nullptr) : lock_(lock) { value_.SetValue(info_.GetDefault()); }
  // Copies the info, the current value and the capturing flag; the events
  // are fresh (no listeners) and there is no lock, whatever the other had.
  TCaptureObject(const TCaptureObject& other)
      : info_(other.info_), capturing_(other.capturing_.load(std::memory_order_relaxed)) {
    value_.SetValue(other._DoGetValue());
  }
  TCaptureObject& operator=(const TCaptureObject&) = delete;
  // Listeners are not told; whoever registered one removes it first. The
  // lock is only forgotten.
  ~TCaptureObject() override = default;

  Core::IEventProvider& GetValueChangedEvent() override { return value_.GetValueChangedEvent(); }
  // The stored value, through _DoGetValue, without the lock. A text or object
  // stays valid until the next change of the value.
  Value GetValue() const override { return _DoGetValue(); }
  const IConstInfo& GetInfo() const override { return info_; }
  IConstInfo& GetInfo() override { return info_; }
  // The info itself, for the object's creator.
  Info& GetWritableInfo() { return info_; }

  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_.load(std::memory_order_relaxed); }
  // Captures do not nest: a second BeginCapture does nothing, and the first
  // EndCapture ends the capture. Both notify under the lock.
  void BeginCapture() override {
    Core::CLockGuard guard(lock_);
    if (capturing_.load(std::memory_order_relaxed)) return;
    capturing_.store(true, std::memory_order_relaxed);
    beginCaptureEvent_.Notify();
  }
  void EndCapture() override {
    Core::CLockGuard guard(lock_);
    if (!capturing_.load(std::memory_order_relaxed)) return;
    capturing_.store(false, std::memory_order_relaxed);
    endCaptureEvent_.Notify();
  }

  // Under the lock: _DoSetValue (which notifies the value-changed event on a
  // real change), then the value-set event in every case.
  void SetValue(Value value) override {
    Core::CLockGuard guard(lock_);
    _DoSetValue(value);
    valueSetEvent_.Notify();
  }

  // Notified at the end of every SetValue, whether or not the value changed.
  // Not part of the interfaces.
  Core::IEventProvider& GetValueSetEvent() { return valueSetEvent_; }
  Core::ILock* GetLock() const { return lock_; }

 protected:
  // Stores through the value cell under the lock, bypassing _DoSetValue (no
  // constraint or filter) and without the value-set event.
  virtual void _SetValueNoNotifyValueSet(Value value) {
    Core::CLockGuard guard(lock_);
    value_.SetValue(value);
  }
  virtual Value _DoGetValue() const { return value_.GetValue(); }
  // Stores through the value cell: an equal value changes nothing, another
  // is stored and notified.
  virtual void _DoSetValue(Value value) { value_.SetValue(value); }

  Cell& _GetValueCell() { return value_; }
  const Cell& _GetValueCell() const { return value_; }

 private:
  Info info_;
  Cell value_;
  P valueSetEvent_;
  P beginCaptureEvent_;
  P endCaptureEvent_;
  std::atomic<bool> capturing_{false};
  Core::ILock* lock_ = nullptr;
};

}  // namespace Omber::DataModel
