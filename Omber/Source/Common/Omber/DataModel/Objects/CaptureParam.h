#pragma once
// The parameter of the data model: a capture object whose value is a double
// described by a parameter info, kept inside the info's range.
//
// SetValue clamps the value into [minimum, maximum] (the minimum applied
// first, so a range whose minimum is above its maximum stores the maximum)
// before storing it; a NaN leaves the stored value as it is. The info's type
// is not applied here: an integer parameter stores 2.4 unrounded (positions
// are snapped to the type where they are turned into values). When the info
// changes, the stored value is clamped into the new range, and a value that
// moves is notified as a change.
//
// The creator gives the info its content through GetWritableInfo() and then
// usually sets the value to the info's default.
//
// Thread safety: no lock; a capture parameter belongs to the thread of its
// owner. Real-time safety: SetValue does not allocate (listeners may).

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, Core::CEventProvider> {
 public:
  // No lock; a real info over 0 to 0; value 0.
  CCaptureParam();
  // Copies info, value and capturing flag; the copy
  // follows its own info.
  CCaptureParam(const CCaptureParam& other);
  CCaptureParam& operator=(const CCaptureParam&) = delete;
  ~CCaptureParam() override;

  // The value clamped into [minimum, maximum], the minimum applied first.
  // A NaN value stays NaN; a NaN bound is ignored.
  static double ClampToRange(double value, double minimum, double maximum);

 protected:
  void _DoSetValue(double value) override;

 private:
  void OnInfoChanged();

  Core::TCommand<CCaptureParam> infoListener_;
};

}  // namespace Omber::DataModel::Objects
