#include <Omber/Audio/DSP/OutputDataSync.h>

#include <cmath>
#include <limits>

namespace Omber::Audio::DSP {

void COutputDataSync::SetRefreshRate(double rate) {
  refreshRate_ = rate;
  _ComputeSamplesCount();
}

void COutputDataSync::Initialize(double rate) {
  sampleRate_ = rate;
  _ComputeSamplesCount();
  elapsedSamples_ = interval_;
}

void COutputDataSync::_ComputeSamplesCount() {
  if (refreshRate_ == 0.0 || std::isnan(refreshRate_)) {
    interval_ = 0;
    return;
  }
  const double samples = std::trunc(sampleRate_ / refreshRate_);
  // A quotient outside int (or NaN from an odd sample rate) would be
  // undefined to convert; pace at every check instead.
  if (!(samples >= double(std::numeric_limits<std::int32_t>::min()) &&
        samples <= double(std::numeric_limits<std::int32_t>::max()))) {
    interval_ = 0;
    return;
  }
  interval_ = std::int32_t(samples);
}

}  // namespace Omber::Audio::DSP
