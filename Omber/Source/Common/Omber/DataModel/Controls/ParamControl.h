#pragma once
// A parameter control: the editing side of a parameter viewer. A widget
// that moves along positions (a knob, a slider, a switch, a drop-down list)
// sets the parameter from a position, resets it to its default, brackets the
// user's gesture, switches to a fine mode with more positions, and can be
// disabled (a disabled control still brackets gestures but changes nothing).
//
// Gesture order, which host automation relies on: on begin, the control's
// own begin-capture event comes before the parameter's BeginCapture; on end,
// the parameter's EndCapture comes before the control's end-capture event.
//
// Thread safety: no lock; the thread that draws the widgets.
// Lifetime: the parameter is not owned; disconnect before it dies.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Connect.h>
#include <Omber/Core/Enable.h>
#include <Omber/DataModel/Controls/ParamViewer.h>

namespace Omber::DataModel::Controls {

using ICaptureParam = TICaptureObject<double, Objects::IConstParamInfo>;

class IParamControl : public virtual IParamViewer,
                      public virtual Core::ICapture,
                      public virtual Core::IEnable {
 public:
  // Sets the parameter from a position limited to 0 to 1.
  virtual void SetPosition(double position) = 0;
  // Sets the parameter to its info's default.
  virtual void SetDefaultPosition() = 0;
  virtual Core::ICapture& GetPositionCapture() = 0;
  virtual void SetFineMode(bool fine) = 0;
  virtual bool IsFineMode() const = 0;
  virtual void SetFineModeRatio(int ratio) = 0;
  virtual int GetFineModeRatio() const = 0;
  virtual ICaptureParam* GetParam() const = 0;
  // How many normal increments a large increment makes.
  virtual double GetLargeIncrementFactor() const = 0;
};

class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<ICaptureParam> {
 public:
  explicit CParamControl(ICaptureParam* param = nullptr);
  // Ends a gesture still open, so that the parameter's host never keeps a
  // gesture that nobody will end.
  ~CParamControl() override;

  void Enable(bool enable) override { enable_.Enable(enable); }
  bool IsEnabled() const override { return enable_.IsEnabled(); }
  Core::IEventProvider& GetEnableChangedEvent() override { return enable_.GetEnableChangedEvent(); }

  // A gesture open on another parameter ends there first.
  void ConnectTo(ICaptureParam& param) override;
  // Ends a gesture still open, forgets the parameter, then stops following it.
  void Disconnect() override;

  // No nesting: a second BeginCapture, or an EndCapture without capture,
  // does nothing.
  void BeginCapture() override;
  void EndCapture() override;
  // Enabled and connected only: the position limited to 0 to 1, mapped by
  // PositionToValue and set on the parameter (which clamps it).
  void SetPosition(double position) override;
  // Enabled and connected only: the info's default, not snapped.
  void SetDefaultPosition() override;
  ICaptureParam* GetParam() const override { return param_; }
  double GetLargeIncrementFactor() const override { return largeIncrementFactor_; }
  // With discrete positions, fine mode multiplies the intervals by the
  // ratio; it is refused (and stays off) when the parameter's natural count
  // does not allow that many positions. Continuous positions are left alone.
  void SetFineMode(bool fine) override;
  bool IsFineMode() const override { return fineMode_; }
  // A ratio below 1 counts as 1.
  void SetFineModeRatio(int ratio) override;
  int GetFineModeRatio() const override { return fineModeRatio_; }
  Core::ICapture& GetPositionCapture() override { return _GetPositionCapture(); }

 private:
  Core::CEnable enable_;
  ICaptureParam* param_ = nullptr;
  double largeIncrementFactor_ = 5.0;
  int fineModeRatio_ = 10;
  bool fineMode_ = false;
};

}  // namespace Omber::DataModel::Controls
