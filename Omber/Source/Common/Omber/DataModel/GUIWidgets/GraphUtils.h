#pragma once
// What the graph widgets share: the pixel rounding, the drawable form of a
// position that is not finite, the store-when-changed step of their
// setters, and the paint's deadline that bounds their sampling.

#include <Omber/Core/WorkBudget.h>

#include <cmath>

namespace Omber::DataModel::GUIWidgets::GraphUtils {

// truncate(x + 0.5): the pixel rounding of the graphs.
inline int FromFloat(double x) {
  return static_cast<int>(x + 0.5);
}

// A position ready to draw: -inf becomes -1, +inf and NaN become 2 (a full
// height below or above the area).
inline double DrawablePosition(double position) {
  if (std::isnan(position)) return 2.0;
  if (std::isinf(position)) return position < 0.0 ? -1.0 : 2.0;
  return position;
}

// Stores `value` and answers true when it differs from `field`.
template <class T>
bool Change(T& field, T const& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// The deadline of the work a paint belongs to (the paint's own, or the
// load's for the first one), checked while the paint samples a curve, a
// surface or a formula: every few samples the thread's processor time is
// charged, and once the work is past its deadline no more samples are taken.
// The caller draws what was sampled and leaves the rest blank; the paint's
// owner says that it stopped. Without a current work nothing is bounded.
class CPaintDeadline {
 public:
  static constexpr int kSamplesPerCheck = 4;
  CPaintDeadline()
      : work_(Core::CWorkBudget::GetCurrent()), stopped_(Core::CWorkBudget::IsCurrentPastDeadline()) {}
  // Counts one sample; false once the paint's work is past its deadline.
  bool Sample() {
    if (!stopped_ && work_ != nullptr && ++samples_ % kSamplesPerCheck == 0 && !work_->CheckDeadlineNow())
      stopped_ = true;
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  Core::CWorkBudget* work_;
  int samples_ = 0;
  bool stopped_;
};

}  // namespace Omber::DataModel::GUIWidgets::GraphUtils
