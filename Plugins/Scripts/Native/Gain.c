/* Gain as a native DSP script: every channel multiplied by a gain in
 * decibels, ramped through each block. Build it as a shared library with the
 * extension ".bin", for example:
 *
 *     cc -O2 -shared -fPIC -fvisibility=hidden -I<source root> Gain.c -o Gain.bin
 */
#include <Plugins/Filters/NativeDSPScript.h>

#include <math.h>

QLN_EXPORT const char* name = "Gain";
QLN_EXPORT const char* description = "A gain in decibels, ramped through each block";
QLN_EXPORT const char* author = "Example scripts";

QLN_EXPORT uint32_t audioInputsCount = 0;
QLN_EXPORT uint32_t auxAudioInputsCount = 0;
QLN_EXPORT uint32_t audioOutputsCount = 0;
QLN_EXPORT uint32_t auxAudioOutputsCount = 0;

static double gainDecibels[1] = {0};
QLN_EXPORT DoubleArray inputParameters = {gainDecibels, 1};
static const char* names[] = {"Gain"};
QLN_EXPORT StringArray inputParametersNames = {names, 1};
static const char* units[] = {"dB"};
QLN_EXPORT StringArray inputParametersUnits = {units, 1};
static double minimum[] = {-24};
QLN_EXPORT DoubleArray inputParametersMin = {minimum, 1};
static double maximum[] = {24};
QLN_EXPORT DoubleArray inputParametersMax = {maximum, 1};
static double defaults[] = {0};
QLN_EXPORT DoubleArray inputParametersDefault = {defaults, 1};
static const char* formats[] = {".1"};
QLN_EXPORT StringArray inputParametersFormats = {formats, 1};

QLN_EXPORT void processBlock(BlockData* data) {
  const uint32_t inputs = audioInputsCount + auxAudioInputsCount;
  const uint32_t outputs = audioOutputsCount + auxAudioOutputsCount;
  const uint32_t channels = inputs > outputs ? inputs : outputs;
  const uint32_t count = data->samplesToProcess;
  const double begin = pow(10, data->beginParamValues[0] / 20);
  const double end = pow(10, data->endParamValues[0] / 20);
  const double step = count > 0 ? (end - begin) / count : 0;
  for (uint32_t c = 0; c < channels; c++) {
    double* channel = data->samples[c];
    double gain = begin;
    for (uint32_t k = 0; k < count; k++) {
      channel[k] *= gain;
      gain += step;
    }
  }
}
