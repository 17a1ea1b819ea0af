#include <Omber/Audio/DSP/OutputDataSync.h>

#include <cmath>
#include <limits>

namespace Omber::Audio::DSP {

void COutputDataSync::SetRefreshRate(double rate) {
  refreshRate = rate;
  _ComputeSamplesCount();
}

void COutputDataSync::Initialize(double rate) {
  sampleRate = rate;
  _ComputeSamplesCount();
  elapsedSamples = interval;
}

void COutputDataSync::_ComputeSamplesCount() {
  if (refreshRate == 0.0 || std::isnan(refreshRate)) {
    interval = 0;
    return;
  }
  const double samples = std::trunc(sampleRate / refreshRate);
  // A quotient outside int (or NaN from an odd sample rate) would be
  // undefined to convert; pace at every check instead.
  if (!(samples >= double(std::numeric_limits<std::int32_t>::min()) &&
        samples <= double(std::numeric_limits<std::int32_t>::max()))) {
    interval = 0;
    return;
  }
  interval = std::int32_t(samples);
}

}  // namespace Omber::Audio::DSP
