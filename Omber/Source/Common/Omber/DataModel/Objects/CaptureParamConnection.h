#pragma once
// Two parameters that follow each other: a change of either is carried to the
// other through the same mapping as the parameter link (response curve,
// reverse, normalized, diff mode), and a gesture on either opens a gesture on
// the other.
//
// Directions: from the first parameter to the second the mapping uses the
// curve's direct function, from the second to the first its exact inverse
// (the inverse function, with the mirror undone in the second's range), so
// that a value carried there and back comes home.
//
// Echoes: a depth counter keeps the directions from answering each other.
// Without constraint mode a write made by the connection is never carried
// back. In constraint mode (not in diff mode) nested updates run, so that a
// value the receiving parameter refused (clamped) comes back and both
// parameters end up agreeing; nesting is bounded (kMaxNesting), so values that
// never settle stop the exchange instead of the stack.
//
// Gestures: the connection closes exactly the gestures it opened, when the
// parameter whose gesture it forwarded ends it, and when it is disabled or a
// parameter is replaced or released; a parameter that was already capturing
// on its own keeps its gesture. Gestures are forwarded also while paused.
//
// Enabling aligns the second parameter on the first. While paused or disabled
// the connection writes nothing, whatever setter is called.
//
// Thread safety: no lock; both parameters and the connection belong to the
// thread that raises the parameters' events. Life cycle: deleted or
// disconnected before its parameters.

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/DisconnectAndPause.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>
#include <Omber/DataModel/Reverse.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause {
 public:
  using Param = TICaptureObject<double, IConstParamInfo>;

  // How deep updates of a constraint-mode connection may nest.
  static constexpr int kMaxNesting = 16;

  // `b` becomes the first parameter and `a` the second. Registers nothing;
  // the connection starts disabled with the linear curve.
  CCaptureParamConnection(Param* a, Param* b);
  CCaptureParamConnection(const CCaptureParamConnection&) = delete;
  CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;
  ~CCaptureParamConnection() override;

  // Disable, store, enable again when it was enabled (which re-aligns the
  // second parameter on the first).
  void SetParam1(Param* param);
  void SetParam2(Param* param);
  Param* GetParam1() const { return param1_; }
  Param* GetParam2() const { return param2_; }
  void Disconnect() override;

  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override;
  // Resuming an enabled connection disables and enables it (two enable-changed
  // notifications, the second parameter re-aligned).
  void Pause(bool pause) override;
  bool IsPaused() const { return paused_; }

  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return reverse_; }
  Core::IEventProvider& GetReverseChangedEvent() override { return reverseChangedEvent_; }
  // Switching diff mode off re-aligns the second parameter.
  void SetDiffMode(bool diffMode);
  bool IsDiffMode() const { return diffMode_; }
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return normalized_; }
  // Always takes the curve's two functions and re-aligns the second parameter.
  void SetValueCurve(EParamValueCurve curve);
  // Only stored; it rules the next updates.
  void SetConstraintMode(bool constraintMode) { constraintMode_ = constraintMode; }
  bool IsConstraintMode() const { return constraintMode_; }

  // The mapping from one connected parameter to the other: first to second
  // through the direct function, second to first through the inverse.
  double ConvertValue(const Param& from, const Param& to, double x) const;

 protected:
  virtual void OnBeginCapture1();
  virtual void OnValueChanged1();
  virtual void OnEndCapture1();
  virtual void OnBeginCapture2();
  virtual void OnValueChanged2();
  virtual void OnEndCapture2();

 private:
  void OnValueChanged(Param* from, Param* to, double last);
  void _AddListeners(Param& param, Core::ICommand& begin, Core::ICommand& value, Core::ICommand& end);
  void _RemoveListeners(Param& param, Core::ICommand& begin, Core::ICommand& value, Core::ICommand& end);
  // Opens a gesture on `to` unless one is held there already or `to`
  // captures on its own account; `opened` records it.
  static void _OpenCapture(Param* to, bool& opened);
  // `from` ended its gesture: whatever was held on `from` is over, and the
  // gesture held on `to` is closed.
  static void _CloseCapture(Param* to, bool& openedOnFrom, bool& openedOnTo);

  Param* param1_ = nullptr;
  Param* param2_ = nullptr;
  Core::TCommand<CCaptureParamConnection> valueChanged1_;
  Core::TCommand<CCaptureParamConnection> beginCapture1_;
  Core::TCommand<CCaptureParamConnection> endCapture1_;
  Core::TCommand<CCaptureParamConnection> valueChanged2_;
  Core::TCommand<CCaptureParamConnection> beginCapture2_;
  Core::TCommand<CCaptureParamConnection> endCapture2_;
  // The listeners are on the two parameters.
  bool listening_ = false;
  bool enabled_ = false;
  const Math::IFunction* curve_ = nullptr;
  const Math::IFunction* inverseCurve_ = nullptr;
  bool reverse_ = false;
  Core::CEventProvider reverseChangedEvent_;
  bool normalized_ = false;
  bool constraintMode_ = false;
  int depth_ = 0;
  bool diffMode_ = false;
  double last1_ = 0.0;
  double last2_ = 0.0;
  Core::CEventProvider enableChangedEvent_;
  bool paused_ = false;
  // A gesture the connection opened on the first / the second parameter.
  bool captureOpened1_ = false;
  bool captureOpened2_ = false;
};

}  // namespace Omber::DataModel::Objects
