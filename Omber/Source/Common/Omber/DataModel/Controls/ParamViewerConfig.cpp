/*
 * Converts parameter values to widget positions and back. ValueToPosition scales the value to a
 * normalized number, then applies the curve, reverse, snapping and zoom in that order;
 * PositionToValue works from the zoom back to the scale. Both rely on factors cached by
 * _RefreshInfoCacheData, which runs when an info is connected or reports a change. The setters
 * store a setting and notify the config-changed event, so that listeners can recompute their
 * positions.
 */
#include <Omber/DataModel/Controls/ParamViewerConfig.h>

#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionObjectsLibrary.h>

#include <climits>
#include <cmath>

namespace Omber::DataModel::Controls {

namespace {

// The whole part of x as an int, saturating, so that a huge or NaN range
// cannot overflow the conversion (NaN gives -1, "continuous").
int WholePart(double x) {
  if (std::isnan(x)) return -1;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

}  // namespace

CParamViewerConfig::CParamViewerConfig(Objects::IConstParamInfo* info)
    : positionToValue_(&Math::FunctionObjectsLibrary::Identity()),
      valueToPosition_(&Math::FunctionObjectsLibrary::Identity()),
      infoListener_(this, &CParamViewerConfig::OnParamInfoChanged) {
  if (info != nullptr) {
    info_ = info;
    info_->GetInfoChangedEvent().AddListener(infoListener_);
    _RefreshInfoCacheData();
    paramChangedEvent_.Notify();
  }
}

CParamViewerConfig::~CParamViewerConfig() {
  if (info_ != nullptr) info_->GetInfoChangedEvent().RemoveListener(infoListener_);
}

void CParamViewerConfig::DoConnectParamInfo(Objects::IConstParamInfo* info) {
  // Uses the old info_, so it must come before the assignment; otherwise the old info would keep
  // calling this object.
  if (info_ != nullptr) info_->GetInfoChangedEvent().RemoveListener(infoListener_);
  info_ = info;
  if (info_ == nullptr) return;
  info_->GetInfoChangedEvent().AddListener(infoListener_);
  _RefreshInfoCacheData();
  paramChangedEvent_.Notify();
}

void CParamViewerConfig::Disconnect() {
  DoConnectParamInfo(nullptr);
}

void CParamViewerConfig::SetReverse(bool reverse) {
  if (reverse == reverse_) return;
  reverse_ = reverse;
  reverseChangedEvent_.Notify();
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetValueCurve(Objects::EParamValueCurve curve) {
  Objects::EParamValueCurveUtils::GetFunctions(curve, positionToValue_, valueToPosition_);
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetValueCurve(const Math::IFunction& positionToValue,
                                       const Math::IFunction& valueToPosition) {
  positionToValue_ = &positionToValue;
  valueToPosition_ = &valueToPosition;
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetLogScale(bool logScale) {
  if (logScale == logScale_) return;
  logScale_ = logScale;
  configChangedEvent_.Notify();
}

void CParamViewerConfig::UseParamPositionMapping(bool use) {
  if (use == useParamPositionMapping_) return;
  useParamPositionMapping_ = use;
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetZoomFactor(double zoom) {
  if (zoom == zoomFactor_) return;
  // A zoom below 1 (or NaN) would show less than the whole range: 1 instead.
  zoomFactor_ = zoom >= 1.0 ? zoom : 1.0;
  inverseZoom_ = 1.0 / zoomFactor_;
  // The shift makes offset 0 show the start of the travel and offset 1 its end. With zoom 4 and
  // offset 1 the shift is 3, so 0.75 lands on 0 and 1 stays on 1. SetOffset repeats this formula
  // because either input can change.
  zoomShift_ = (zoomFactor_ - 1.0) * offset_;
  zoomChangedEvent_.Notify();
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetOffset(double offset) {
  if (offset == offset_) return;
  offset_ = offset;
  zoomShift_ = (zoomFactor_ - 1.0) * offset_;
  offsetChangedEvent_.Notify();
  configChangedEvent_.Notify();
}

void CParamViewerConfig::EnablePositionsZoom(bool enable) {
  if (enable == positionsZoomEnabled_) return;
  positionsZoomEnabled_ = enable;
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetPositionsZoomBaseRatio(int ratio) {
  if (static_cast<double>(ratio) == positionsZoomBaseRatio_) return;
  positionsZoomBaseRatio_ = ratio;
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetPositionsZoomMaxRatio(int ratio) {
  if (static_cast<double>(ratio) == positionsZoomMaxRatio_) return;
  positionsZoomMaxRatio_ = ratio;
  configChangedEvent_.Notify();
}

void CParamViewerConfig::SetPositionsCount(int count) {
  const int old = positionsCount_;
  _SetTotalPositionsCount(count);
  if (positionsCount_ != old) configChangedEvent_.Notify();
}

void CParamViewerConfig::AutoSetPositionsCount() {
  SetPositionsCount(info_ != nullptr ? GetNaturalPositionsCount(*info_) : -1);
}

int CParamViewerConfig::GetNaturalPositionsCount(const Objects::IConstParamInfo& info) {
  switch (info.GetType()) {
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTrigger:
      return 2;
    case Objects::kParamTypeInteger:
      return WholePart(info.GetMax() + 1.0 - info.GetMin());
    default:
      return -1;
  }
}

void CParamViewerConfig::_SetTotalPositionsCount(int count) {
  if (info_ != nullptr && info_->GetType() != Objects::kParamTypeReal) {
    const int natural = GetNaturalPositionsCount(*info_);
    // For an integer info from 0 to 4 the natural count is 5: a request for 3 is kept, while 8 or
    // -1 becomes 5.
    count = count >= 0 && count < natural ? count : natural;
  }
  if (count == positionsCount_) return;
  // Only -1 means continuous, so lower counts become -1, and 0 becomes a single position.
  positionsCount_ = count == 0 ? 1 : (count < -1 ? -1 : count);
}

void CParamViewerConfig::OnParamInfoChanged() {
  _RefreshInfoCacheData();
}

void CParamViewerConfig::_RefreshInfoCacheData() {
  int count = positionsCount_;
  if (positionsCount_ == -1) {
    count = info_ != nullptr ? GetNaturalPositionsCount(*info_) : -1;
  } else if (info_ != nullptr) {
    switch (info_->GetType()) {
      case Objects::kParamTypeInteger: {
        const int natural = GetNaturalPositionsCount(*info_);
        // A refresh replaces a smaller count set earlier: 3 positions on a range of 0 to 4 go back
        // to 5 when the info changes.
        count = natural == -1 ? positionsCount_ : natural;
        break;
      }
      case Objects::kParamTypeBoolean:
      case Objects::kParamTypeTrigger:
        count = 2;
        break;
      default:
        break;
    }
  }
  _SetTotalPositionsCount(count);

  if (info_ != nullptr) {
    min_ = info_->GetMin();
    max_ = info_->GetMax();
  }
  // An empty range gets a factor of 0, so the linear scale gives 0 instead of dividing by zero.
  inverseRange_ = max_ != min_ ? 1.0 / (max_ - min_) : 0.0;
  // The logarithmic scale divides by the minimum, so it needs one that is not zero. For 20 to
  // 20000 the ratio is 1000, and the value 200 normalizes to log(10) / log(1000), one third.
  if (min_ != 0.0) {
    ratio_ = max_ / min_;
    inverseLogRatio_ = ratio_ != 1.0 ? 1.0 / std::log(ratio_) : 0.0;
  } else {
    inverseLogRatio_ = 0.0;
  }
  configChangedEvent_.Notify();
}

double CParamViewerConfig::_GetPositionsZoom() const {
  if (!positionsZoomEnabled_ || zoomFactor_ < 1.0) return 1.0;
  double zoom;
  // With a base above 1 the zoom drops to the nearest whole power of it: zoom 10 with base 2 gives
  // 8. Otherwise it drops to a whole number, 3.7 to 3. The maximum ratio is applied afterwards.
  if (positionsZoomBaseRatio_ > 1.0) {
    zoom = std::pow(positionsZoomBaseRatio_,
                    std::floor(std::log(zoomFactor_) / std::log(positionsZoomBaseRatio_)));
  } else {
    zoom = std::floor(zoomFactor_);
  }
  if (positionsZoomMaxRatio_ != -1.0 && positionsZoomMaxRatio_ < zoom) zoom = positionsZoomMaxRatio_;
  return zoom >= 1.0 ? zoom : 1.0;
}

int CParamViewerConfig::GetTotalPositionsCount() const {
  if (positionsCount_ < 1) return positionsCount_;
  // The intervals are multiplied, not the positions, so the original positions stay on the finer
  // grid: 5 positions at zoom 2 give 4 * 2 + 1 = 9. The product is taken in long long so that it
  // can be limited to INT_MAX before narrowing.
  const long long total = static_cast<long long>(positionsCount_ - 1) * WholePart(_GetPositionsZoom()) + 1;
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

double CParamViewerConfig::GetVisiblePositionsCount() const {
  if (positionsCount_ < 1) return positionsCount_;
  // The view shows 1 / zoomFactor_ of the intervals: 5 positions at zoom 2 without positions zoom
  // give 4 / 2 + 1 = 3.
  return (positionsCount_ - 1) * _GetPositionsZoom() * inverseZoom_ + 1.0;
}

double CParamViewerConfig::GetDefaultPosition(bool clip) const {
  return info_ != nullptr ? ValueToPosition(info_->GetDefault(), clip) : 0.0;
}

double CParamViewerConfig::GetMinPosition(bool clip) const {
  if (info_ == nullptr) return 0.0;
  // Reverse puts the info's maximum at the start of the travel, so the two ends trade places here
  // and in GetMaxPosition.
  return ValueToPosition(reverse_ ? info_->GetMax() : info_->GetMin(), clip);
}

double CParamViewerConfig::GetMaxPosition(bool clip) const {
  if (info_ == nullptr) return 0.0;
  return ValueToPosition(reverse_ ? info_->GetMin() : info_->GetMax(), clip);
}

double CParamViewerConfig::ValueToPosition(double value, bool clip) const {
  double normalized;
  // The logarithmic scale takes precedence over the info's mapper, here and in PositionToValue;
  // the two must choose alike to stay inverse to each other.
  if (logScale_) {
    normalized = min_ != 0.0 ? std::log(value / min_) * inverseLogRatio_ : 0.0;
  } else if (info_ != nullptr && useParamPositionMapping_) {
    normalized = info_->GetPositionMapper().ValueToPosition(value);
  } else {
    normalized = (value - min_) * inverseRange_;
  }
  double position = valueToPosition_->f(normalized);
  if (reverse_) position = 1.0 - position;
  if (positionsCount_ != -1) {
    const int total = GetTotalPositionsCount();
    // Snaps to the nearest position: with 5 in total, 0.6 gives trunc(2.9) = 2, then 2 / 4 = 0.5.
    // A single position always gives 0 and skips the division.
    position = std::trunc(position * (total - 1) + 0.5);
    if (total >= 2) position /= total - 1;
  }
  // Zoom comes after snapping, so the grid belongs to the whole travel and not to the visible
  // part. With zoom 4 and offset 0.5, 0.5 stays at 0.5 while 0.25 becomes -0.5, outside the view
  // unless clipped.
  position = position * zoomFactor_ - zoomShift_;
  if (clip) {
    if (position < 0.0) position = 0.0;
    if (position > 1.0) position = 1.0;
  }
  return position;
}

double CParamViewerConfig::PositionToValue(double position) const {
  if (info_ == nullptr) return 0.0;
  // Undoes the zoom first, so that snapping uses the same whole-travel grid as ValueToPosition.
  double q = (position + zoomShift_) * inverseZoom_;
  const int total = GetTotalPositionsCount();
  if (total >= 2) {
    q = std::trunc(q * (total - 1) + 0.5) / (total - 1);
  } else if (total == 1) {
    q = 0.0;
  }
  if (reverse_) q = 1.0 - q;
  const double normalized = positionToValue_->f(q);
  double value;
  if (logScale_) {
    value = min_ * std::pow(ratio_, normalized);
  } else if (useParamPositionMapping_) {
    value = info_->GetPositionMapper().PositionToValue(normalized);
  } else {
    value = min_ + (max_ - min_) * normalized;
  }
  switch (info_->GetType()) {
    case Objects::kParamTypeReal:
      return value;
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTrigger:
      // Exactly half counts as the minimum: on a range of 0 to 1, 0.5 gives 0 and 0.51 gives 1.
      return value - min_ > (max_ - min_) * 0.5 ? max_ : min_;
    default:
      // Integer and remaining types yield whole values, with halves rounded away from zero, so 2.5
      // becomes 3.
      return std::round(value);
  }
}

}  // namespace Omber::DataModel::Controls
