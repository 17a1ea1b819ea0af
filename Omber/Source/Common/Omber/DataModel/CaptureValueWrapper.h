#pragma once
// Value wrappers: one property of any object, reached through a getter and
// (writable form) a setter member function, presented as a capture object
// of the data model: a double with a parameter info, or a text with a string
// info. The wrapper stores no value: every read calls the getter, every
// write the setter.
//
// Conversions (property to exposed value, exposed value to property):
//   bool         false 0.0, true 1.0; any value less or greater than zero is
//                true (0.0, -0.0 and NaN are false)
//   int, long long, enumerations (written through an int setter)
//                exact (nearest double for 64 bits); written truncated
//                toward zero, clamped to the integer's range, NaN gives 0
//   float        widened exactly; written rounded to the nearest float
//   double       unchanged
//   const char*  the owner's pointer and the caller's pointer, not copied
// Writes are not compared, clamped to the info's range or snapped to its
// type.
//
// Events: the changed event and the capture given to the constructor belong
// to the owner, which raises them itself. Without a given changed event the
// wrapper has its own, notified after every write made through it (also
// with a null owner or an unchanged value); without a given capture it has
// its own CCapture. A null owner reads the info's default and skips writes.
//
// The creator fills the embedded info (GetWritableInfo) before handing the
// wrapper over. The owner and the given event and capture must outlive the
// wrapper.
//
// Thread safety: none; the thread that may touch the owner. Real-time
// safety: the constructor allocates; reads and writes do not (beyond the
// owner's getter and setter).

#include <Omber/Core/Capture.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace Omber::DataModel {

namespace Detail {

template <class IConstInfo>
using TWrappedValue =
    std::conditional_t<std::is_same_v<IConstInfo, Objects::IConstStringInfo>, const char*, double>;

// A property value as the exposed value.
template <class TGet>
auto ToExposedValue(TGet value) {
  using Plain = std::remove_cvref_t<TGet>;
  if constexpr (std::is_same_v<Plain, const char*> || std::is_same_v<Plain, char*>) {
    return static_cast<const char*>(value);
  } else if constexpr (std::is_same_v<Plain, bool>) {
    return value ? 1.0 : 0.0;
  } else if constexpr (std::is_enum_v<Plain>) {
    return static_cast<double>(static_cast<std::underlying_type_t<Plain>>(value));
  } else {
    return static_cast<double>(value);
  }
}

// Truncates toward zero into the integer's range; a NaN gives 0. The bounds
// are compared as doubles, so no out-of-range double is ever converted.
template <class I>
I TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = static_cast<double>(std::numeric_limits<I>::min());
  // One past the maximum (for 64 bits the maximum already rounds up to 2^63).
  constexpr double kHighExclusive = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  if (value <= kLow) return std::numeric_limits<I>::min();
  if (value >= kHighExclusive) return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}

// The exposed value as the setter's argument.
template <class TSet, class V>
TSet FromExposedValue(V value) {
  using Plain = std::remove_cvref_t<TSet>;
  if constexpr (std::is_same_v<V, const char*>) {
    return value;
  } else if constexpr (std::is_same_v<Plain, bool>) {
    return value < 0 || value > 0;
  } else if constexpr (std::is_enum_v<Plain>) {
    return static_cast<Plain>(TruncateToInteger<std::underlying_type_t<Plain>>(value));
  } else if constexpr (std::is_integral_v<Plain>) {
    return TruncateToInteger<Plain>(value);
  } else if constexpr (std::is_same_v<Plain, float>) {
    // Beyond the float range the nearest float is an infinity.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
  } else {
    return static_cast<Plain>(value);
  }
}

}  // namespace Detail

// What every value wrapper shares: the embedded info, the changed event and
// the capture, each given by the owner or, when null, made and owned by the
// wrapper.
template <class TValue, class IConstInfo, class CInfo>
class TCaptureValueWrapperBase : public virtual TIConstCaptureObject<TValue, IConstInfo> {
 public:
  TCaptureValueWrapperBase(const TCaptureValueWrapperBase&) = delete;
  TCaptureValueWrapperBase& operator=(const TCaptureValueWrapperBase&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return *changedEvent_; }
  const IConstInfo& GetInfo() const override { return info_; }
  IConstInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return capture_->GetBeginCaptureEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return capture_->GetEndCaptureEvent(); }
  bool IsCapturing() const override { return capture_->IsCapturing(); }

  // The embedded info, for the creator.
  CInfo& GetWritableInfo() { return info_; }

 protected:
  // The changed event and the capture may be null (the wrapper then has its
  // own); neither is owned.
  TCaptureValueWrapperBase(Core::IEventProvider* changedEvent, Core::IConstCapture* capture)
      : changedEvent_(changedEvent), capture_(capture) {
    if (changedEvent_ == nullptr) changedEvent_ = ownChangedEvent_ = new Core::CEventProvider;
    if (capture_ == nullptr) capture_ = ownCapture_ = new Core::CCapture;
  }
  ~TCaptureValueWrapperBase() override {
    delete ownChangedEvent_;
    delete ownCapture_;
  }

  const CInfo& _GetInfo() const { return info_; }
  Core::CEventProvider* _GetOwnChangedEvent() const { return ownChangedEvent_; }
  Core::CCapture* _GetOwnCapture() const { return ownCapture_; }

 private:
  CInfo info_;
  Core::IEventProvider* changedEvent_;
  Core::IConstCapture* capture_;
  Core::CEventProvider* ownChangedEvent_ = nullptr;
  Core::CCapture* ownCapture_ = nullptr;
};

template <class TOwner, class IConstInfo, class CInfo, class TGet>
class TConstCaptureValueWrapper
    : public TCaptureValueWrapperBase<Detail::TWrappedValue<IConstInfo>, IConstInfo, CInfo> {
 public:
  using Value = Detail::TWrappedValue<IConstInfo>;
  using Getter = TGet (TOwner::*)() const;
  using WrapperBase = TCaptureValueWrapperBase<Value, IConstInfo, CInfo>;

  // The changed event and the capture may be null (the wrapper then has its
  // own); neither is owned.
  TConstCaptureValueWrapper(TOwner& owner, Getter getter, Core::IEventProvider* changedEvent,
                            Core::IConstCapture* capture)
      : TConstCaptureValueWrapper(&owner, getter, changedEvent, capture) {}
  // A null owner reads the info's default and ignores writes.
  TConstCaptureValueWrapper(TOwner* owner, Getter getter, Core::IEventProvider* changedEvent,
                            Core::IConstCapture* capture)
      : WrapperBase(changedEvent, capture), owner_(owner), getter_(getter) {}

  Value GetValue() const override {
    if (owner_ == nullptr) {
      if constexpr (std::is_same_v<Value, const char*>) {
        const char* text = this->_GetInfo().GetDefault();
        return text != nullptr ? text : "";
      } else {
        return this->_GetInfo().GetDefault();
      }
    }
    return Detail::ToExposedValue<TGet>((owner_->*getter_)());
  }

 protected:
  TOwner* _GetOwner() const { return owner_; }

 private:
  TOwner* owner_;
  Getter getter_;
};

template <class TOwner, class IConstInfo, class CInfo, class TGet, class TSet, class TSetResult = void>
class TCaptureValueWrapper : public TConstCaptureValueWrapper<TOwner, IConstInfo, CInfo, TGet>,
                             public virtual TICaptureObject<Detail::TWrappedValue<IConstInfo>, IConstInfo> {
 public:
  using Base = TConstCaptureValueWrapper<TOwner, IConstInfo, CInfo, TGet>;
  using Value = typename Base::Value;
  using Setter = TSetResult (TOwner::*)(TSet);

  TCaptureValueWrapper(TOwner& owner, typename Base::Getter getter, Setter setter,
                       Core::IEventProvider* changedEvent, Core::ICapture* capture)
      : TCaptureValueWrapper(&owner, getter, setter, changedEvent, capture) {}
  TCaptureValueWrapper(TOwner* owner, typename Base::Getter getter, Setter setter,
                       Core::IEventProvider* changedEvent, Core::ICapture* capture)
      : Base(owner, getter, changedEvent, capture), setter_(setter), capture_(capture) {
    if (capture_ == nullptr) capture_ = this->_GetOwnCapture();
  }

  // Calls the setter with the converted value; then notifies the own
  // changed event, if the wrapper has one.
  void SetValue(Value value) override {
    if (TOwner* owner = this->_GetOwner()) (owner->*setter_)(Detail::FromExposedValue<TSet>(value));
    if (Core::CEventProvider* event = this->_GetOwnChangedEvent()) event->Notify();
  }
  void BeginCapture() override { capture_->BeginCapture(); }
  void EndCapture() override { capture_->EndCapture(); }

 private:
  Setter setter_;
  Core::ICapture* capture_;
};

}  // namespace Omber::DataModel
