/* One native benchmark script; the defines choose the DSP and the callback. */
#include <Plugins/Filters/NativeDSPScript.h>

#include "BenchScripts.h"

/* Exposes the shared DSP as a native script whose one callback is picked at compile time, with
   static state that keeps the filter memory between calls. */
static BenchState state = {0.5, {0, 0}, {0, 0}};
static double values[1] = {0.5};
QLN_EXPORT DoubleArray inputParameters = {values, 1};

#ifdef QLN_PER_SAMPLE
QLN_EXPORT void updateInputParameters(void) {
  /* processSample receives only the frame, so the gain has to reach it through state. */
  state.gain = values[0];
}
QLN_EXPORT void processSample(double* frame) {
#ifdef QLN_GAIN
  BenchGainSample(&state, frame);
#else
  BenchBiquadSample(&state, frame);
#endif
}
#else
QLN_EXPORT void processBlock(BlockData* data) {
#ifdef QLN_GAIN
  state.gain = data->beginParamValues[0];
  BenchGainBlock(&state, data->samples, 2, data->samplesToProcess);
#else
  BenchBiquadBlock(&state, data->samples, 2, data->samplesToProcess);
#endif
}
#endif
