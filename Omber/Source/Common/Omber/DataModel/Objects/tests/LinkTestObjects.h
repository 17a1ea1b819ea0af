#pragma once
// Test helpers for links: parameters with a range in one call, and a source
// parameter whose value-changed event can be raised without a change.

#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::DataModel::Testing {

inline void SetRange(Objects::CCaptureParam& param, double minimum, double maximum) {
  param.GetWritableInfo().SetMax(maximum);
  param.GetWritableInfo().SetMin(minimum);
}

// A read-only parameter whose value the test sets directly and whose
// value-changed event the test raises when it likes.
class CFakeSourceParam : public virtual TIConstCaptureObject<double, Objects::IConstParamInfo> {
 public:
  Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
  double GetValue() const override { return value; }
  const Objects::IConstParamInfo& GetInfo() const override { return info; }
  Objects::IConstParamInfo& GetInfo() override { return info; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
  bool IsCapturing() const override { return false; }

  double value = 0.0;
  Objects::CParamInfo info{Objects::kParamTypeReal, 0.0, 1.0};
  Core::CEventProvider valueChanged, beginCapture, endCapture;
};

}  // namespace Omber::DataModel::Testing
