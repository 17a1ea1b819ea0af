#pragma once
// Sub-structure value wrappers: one integer member of a structure-valued
// property (the width of a size, the x of a point or offset) presented as a
// parameter capture object. Reading gets the whole structure through the
// owner's getter and picks the member; writing gets the whole structure,
// changes the member in the copy (the value truncated toward zero to the
// member's integer type, clamped to its range, a NaN giving 0) and sets the
// whole copy back, so the other members keep their values.
//
// Events, captures, the embedded info, a null owner and the lifetime rules
// are those of the value wrappers (CaptureValueWrapper.h): without a given
// changed event the wrapper has its own, notified after every write made
// through it; a null owner reads the info's default and skips writes.
//
// Thread safety: none; the thread that owns the owner.

#include <Omber/Core/Capture.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureValueWrapper.h>

namespace Omber::DataModel {

template <class TOwner, class IConstInfo, class CInfo, class TStruct, class TGet>
class TConstCaptureValueSubStructWrapper : public TCaptureValueWrapperBase<double, IConstInfo, CInfo> {
 public:
  using PropertyGetter = TStruct (TOwner::*)() const;
  using MemberGetter = TGet (TStruct::*)() const;
  using WrapperBase = TCaptureValueWrapperBase<double, IConstInfo, CInfo>;

  TConstCaptureValueSubStructWrapper(TOwner* owner, PropertyGetter propertyGetter, MemberGetter memberGetter,
                                     Core::IEventProvider* changedEvent, Core::IConstCapture* capture)
      : WrapperBase(changedEvent, capture),
        owner_(owner),
        memberGetter_(memberGetter),
        propertyGetter_(propertyGetter) {}
  TConstCaptureValueSubStructWrapper(TOwner& owner, PropertyGetter propertyGetter, MemberGetter memberGetter,
                                     Core::IEventProvider* changedEvent, Core::IConstCapture* capture)
      : TConstCaptureValueSubStructWrapper(&owner, propertyGetter, memberGetter, changedEvent, capture) {}
  double GetValue() const override {
    if (owner_ == nullptr || propertyGetter_ == nullptr || memberGetter_ == nullptr)
      return this->_GetInfo().GetDefault();
    TStruct copy = (owner_->*propertyGetter_)();
    return static_cast<double>((copy.*memberGetter_)());
  }

 protected:
  TOwner* _GetOwner() const { return owner_; }
  PropertyGetter _GetPropertyGetter() const { return propertyGetter_; }

 private:
  TOwner* owner_;
  MemberGetter memberGetter_;
  PropertyGetter propertyGetter_;
};

template <class TOwner, class IConstInfo, class CInfo, class TStruct, class TGet, class TSet>
class TCaptureValueSubStructWrapper
    : public TConstCaptureValueSubStructWrapper<TOwner, IConstInfo, CInfo, TStruct, TGet>,
      public virtual TICaptureObject<double, IConstInfo> {
 public:
  using Base = TConstCaptureValueSubStructWrapper<TOwner, IConstInfo, CInfo, TStruct, TGet>;
  using MemberSetter = void (TStruct::*)(TSet);
  using PropertySetter = void (TOwner::*)(const TStruct&);

  TCaptureValueSubStructWrapper(TOwner* owner, typename Base::PropertyGetter propertyGetter,
                                typename Base::MemberGetter memberGetter, MemberSetter memberSetter,
                                PropertySetter propertySetter, Core::IEventProvider* changedEvent,
                                Core::ICapture* capture)
      : Base(owner, propertyGetter, memberGetter, changedEvent, capture),
        memberSetter_(memberSetter),
        propertySetter_(propertySetter),
        capture_(capture) {
    if (capture_ == nullptr) capture_ = this->_GetOwnCapture();
  }
  TCaptureValueSubStructWrapper(TOwner& owner, typename Base::PropertyGetter propertyGetter,
                                typename Base::MemberGetter memberGetter, MemberSetter memberSetter,
                                PropertySetter propertySetter, Core::IEventProvider* changedEvent,
                                Core::ICapture* capture)
      : TCaptureValueSubStructWrapper(&owner, propertyGetter, memberGetter, memberSetter, propertySetter,
                                      changedEvent, capture) {}

  void SetValue(double value) override {
    TOwner* owner = this->_GetOwner();
    auto propertyGetter = this->_GetPropertyGetter();
    if (owner != nullptr && propertyGetter != nullptr && memberSetter_ != nullptr &&
        propertySetter_ != nullptr) {
      TStruct copy = (owner->*propertyGetter)();
      (copy.*memberSetter_)(Detail::FromExposedValue<TSet>(value));
      (owner->*propertySetter_)(copy);
    }
    if (Core::CEventProvider* event = this->_GetOwnChangedEvent()) event->Notify();
  }
  void BeginCapture() override { capture_->BeginCapture(); }
  void EndCapture() override { capture_->EndCapture(); }

 private:
  MemberSetter memberSetter_;
  PropertySetter propertySetter_;
  Core::ICapture* capture_;
};

}  // namespace Omber::DataModel
