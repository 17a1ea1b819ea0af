#pragma once
// A parameter viewer configuration turns values of a parameter info into
// positions on a widget and back: response curve, reverse, logarithmic
// scale, a number of discrete positions, zoom and offset, and the choice
// between the info's own position mapper and a plain linear scale. Curve
// and surface viewers keep one per axis; parameter viewers and controls
// derive from it.
//
// Positions are normalized (0 at the start of the travel, 1 at its end).
// ValueToPosition clips into 0 to 1 only when asked; PositionToValue never
// clamps (the capture parameter clamps when the value is set).
//
// Thread safety: no lock; used on the thread that draws the widgets.
// Lifetime: the info is followed, not owned; disconnect before it dies.

#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>
#include <Omber/DataModel/Reverse.h>

namespace Omber::Math {
class IFunction;
}

namespace Omber::DataModel::Controls {

class IParamViewerConfig : public virtual IReverse {
 public:
  // The followed info, or null.
  virtual Objects::IConstParamInfo* GetParamInfo() const = 0;
  // The response curve: its pair of shared functions.
  virtual void SetValueCurve(Objects::EParamValueCurve curve) = 0;
  // Two functions not owned, which must outlive the configuration.
  virtual void SetValueCurve(const Math::IFunction& positionToValue,
                             const Math::IFunction& valueToPosition) = 0;
  virtual void SetLogScale(bool logScale) = 0;
  // True: values map through the info's position mapper; false: linearly.
  virtual void UseParamPositionMapping(bool use) = 0;
  // At least 1.
  virtual void SetZoomFactor(double zoom) = 0;
  virtual double GetZoomFactor() const = 0;
  virtual void SetOffset(double offset) = 0;
  virtual double GetOffset() const = 0;
  virtual void EnablePositionsZoom(bool enable) = 0;
  virtual bool IsPositionsZoomEnabled() const = 0;
  virtual void SetPositionsZoomBaseRatio(int ratio) = 0;
  // -1: no maximum.
  virtual void SetPositionsZoomMaxRatio(int ratio) = 0;
  // -1: continuous positions; otherwise at least 1, limited by the info's
  // natural count for non-real parameters.
  virtual void SetPositionsCount(int count) = 0;
  virtual int GetPositionsCount() const = 0;
  // The count with the positions zoom applied.
  virtual int GetTotalPositionsCount() const = 0;
  virtual double GetVisiblePositionsCount() const = 0;
  // The natural count of the info: 2 for boolean and trigger, the number of
  // whole values for integer, -1 otherwise.
  virtual void AutoSetPositionsCount() = 0;
  virtual double GetDefaultPosition(bool clip) const = 0;
  virtual double GetMinPosition(bool clip) const = 0;
  virtual double GetMaxPosition(bool clip) const = 0;
  virtual double ValueToPosition(double value, bool clip) const = 0;
  virtual double PositionToValue(double position) const = 0;
  virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
  virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
  virtual Core::IEventProvider& GetOffsetChangedEvent() = 0;
  virtual Core::IEventProvider& GetParamChangedEvent() = 0;
};

class CParamViewerConfig : public virtual IParamViewerConfig, public virtual Core::IDisconnect {
 public:
  // Follows the info when one is given.
  explicit CParamViewerConfig(Objects::IConstParamInfo* info = nullptr);
  CParamViewerConfig(const CParamViewerConfig&) = delete;
  CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;
  ~CParamViewerConfig() override;

  // Follows another info (refreshing from it and notifying the
  // param-changed event); null only stops following the old one.
  void ConnectParamInfo(Objects::IConstParamInfo& info) { DoConnectParamInfo(&info); }
  void DoConnectParamInfo(Objects::IConstParamInfo* info);
  // Stops following the info; the cached range stays.
  void Disconnect() override;

  void SetReverse(bool reverse) override;
  bool IsReverse() const override { return reverse_; }
  Core::IEventProvider& GetReverseChangedEvent() override { return reverseChangedEvent_; }

  Objects::IConstParamInfo* GetParamInfo() const override { return info_; }
  void SetValueCurve(Objects::EParamValueCurve curve) override;
  void SetValueCurve(const Math::IFunction& positionToValue, const Math::IFunction& valueToPosition) override;
  void SetLogScale(bool logScale) override;
  bool IsLogScale() const { return logScale_; }
  void UseParamPositionMapping(bool use) override;
  bool IsUsingParamPositionMapping() const { return useParamPositionMapping_; }
  void SetZoomFactor(double zoom) override;
  double GetZoomFactor() const override { return zoomFactor_; }
  void SetOffset(double offset) override;
  double GetOffset() const override { return offset_; }
  void EnablePositionsZoom(bool enable) override;
  bool IsPositionsZoomEnabled() const override { return positionsZoomEnabled_; }
  void SetPositionsZoomBaseRatio(int ratio) override;
  void SetPositionsZoomMaxRatio(int ratio) override;
  void SetPositionsCount(int count) override;
  int GetPositionsCount() const override { return positionsCount_; }
  int GetTotalPositionsCount() const override;
  double GetVisiblePositionsCount() const override;
  void AutoSetPositionsCount() override;
  double GetDefaultPosition(bool clip) const override;
  double GetMinPosition(bool clip) const override;
  double GetMaxPosition(bool clip) const override;
  double ValueToPosition(double value, bool clip) const override;
  double PositionToValue(double position) const override;
  Core::IEventProvider& GetConfigChangedEvent() override { return configChangedEvent_; }
  Core::IEventProvider& GetZoomChangedEvent() override { return zoomChangedEvent_; }
  Core::IEventProvider& GetOffsetChangedEvent() override { return offsetChangedEvent_; }
  Core::IEventProvider& GetParamChangedEvent() override { return paramChangedEvent_; }

  // The natural positions count of an info: -1 (continuous) for real and
  // unknown types, 2 for boolean and trigger, the whole part of
  // (maximum + 1 - minimum) for integer.
  static int GetNaturalPositionsCount(const Objects::IConstParamInfo& info);

 protected:
  // Stores a count limited by the info's natural count, without an event.
  virtual void _SetTotalPositionsCount(int count);

 private:
  void OnParamInfoChanged();
  void _RefreshInfoCacheData();
  double _GetPositionsZoom() const;

  int positionsCount_ = -1;
  bool reverse_ = false;
  bool logScale_ = false;
  Objects::IConstParamInfo* info_ = nullptr;
  Core::CEventProvider reverseChangedEvent_;
  Core::CEventProvider zoomChangedEvent_;
  Core::CEventProvider offsetChangedEvent_;
  Core::CEventProvider configChangedEvent_;
  Core::CEventProvider paramChangedEvent_;
  const Math::IFunction* positionToValue_;
  const Math::IFunction* valueToPosition_;
  double zoomFactor_ = 1.0;
  double offset_ = 0.0;
  double positionsZoomBaseRatio_ = 1.0;
  double positionsZoomMaxRatio_ = -1.0;
  double min_ = 0.0;
  double max_ = 0.0;
  double inverseRange_ = 0.0;
  double inverseLogRatio_ = 0.0;
  double ratio_ = 1.0;
  double zoomShift_ = 0.0;
  double inverseZoom_ = 1.0;
  Core::TCommand<CParamViewerConfig> infoListener_;
  bool positionsZoomEnabled_ = false;
  bool useParamPositionMapping_ = true;
};

}  // namespace Omber::DataModel::Controls
