#pragma once
// A constant function object (a formula without free variables, or whose
// variables are bound elsewhere) read as a read-only parameter: GetValue()
// evaluates the constant anew on every call, nothing is cached.
//
// The adapter itself never notifies and never captures. Derived classes
// (the formula parameter of a skin model) bind the constant's parameters to
// other objects and raise the value-changed, begin-capture and end-capture
// events through the protected notifiers when those objects change; they and
// their builders fill the info through GetWritableInfo().
//
// Ownership: the constant is held with the ownership given; a null constant
// is replaced by an owned constant 0. A copy owns a clone of the constant.
//
// Thread safety: no lock; the adapter, its constant and its readers belong
// to one thread (the skin model's). Real-time safety: GetValue is when the
// constant's f() is.

#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::Math {
class IConstant;
}

namespace Omber::DataModel::Objects {

class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo> {
 public:
  explicit CConstantToCaptureParamAdapter(const Math::IConstant* constant = nullptr,
                                          Core::EOwnership ownership = Core::kOwned);
  // Copies the info and owns a clone of the constant; the events are fresh
  // and the copy does not capture.
  CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter& other);
  CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;
  ~CConstantToCaptureParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // The constant's f(), evaluated at this call.
  double GetValue() const override;
  const IConstParamInfo& GetInfo() const override { return info_; }
  IConstParamInfo& GetInfo() override { return info_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_; }

  // The info itself, for the builder of the object.
  CParamInfo& GetWritableInfo() { return info_; }
  // Never null.
  const Math::IConstant& GetConstant() const { return *constant_.pointer; }

 protected:
  // For derived classes, which report changes of the objects their constant
  // depends on.
  void _NotifyValueChanged() const { valueChangedEvent_.Notify(); }
  void _NotifyBeginCapture() const { beginCaptureEvent_.Notify(); }
  void _NotifyEndCapture() const { endCaptureEvent_.Notify(); }
  void _SetCapturing(bool capturing) { capturing_ = capturing; }

 private:
  CParamInfo info_;
  Core::TOwnershipWithClone<const Math::IConstant> constant_;
  bool capturing_ = false;
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
};

}  // namespace Omber::DataModel::Objects
