/* Stereo Filter: a resonant state-variable filter with a low-pass, band-pass
   and high-pass mode, an output gain, and the output's peak level as a meter.

   The filter is the trapezoidal-integration form of the state-variable
   filter, which stays stable and free of zipper noise while the cutoff and
   the resonance move. Each channel keeps its own two integrator states. */
string name = "Stereo Filter";
string description = "Resonant low-pass, band-pass and high-pass filter with output gain and level meter";
string author = "Velmora Audio";

array<double> inputParameters(4);
array<string> inputParametersNames = {"Cutoff", "Resonance", "Gain", "Mode"};
array<string> inputParametersUnits = {"Hz", "%", "dB", ""};
array<double> inputParametersMin = {20, 0, -24, 0};
array<double> inputParametersMax = {20000, 100, 24, 2};
array<double> inputParametersDefault = {1000, 20, 0, 0};
array<int> inputParametersSteps = {0, 0, 0, 3};
array<string> inputParametersEnums = {"", "", "", "Low-pass;Band-pass;High-pass"};
array<string> inputParametersFormats = {".0", ".0", ".1", ""};

array<double> outputParameters(1);
array<string> outputParametersNames = {"Level"};
array<string> outputParametersUnits = {"dB"};
array<double> outputParametersMin = {-60};
array<double> outputParametersMax = {6};
array<string> outputParametersFormats = {".1"};

const double PI = 3.14159265358979323846;
const double METER_FLOOR_DB = -60;

// Integrator states per channel, sized once the channel count is known.
array<double> ic1eq;
array<double> ic2eq;

// Coefficients of the current cutoff and resonance.
double a1, a2, a3, k;
double cachedCutoff = -1;
double cachedResonance = -1;

// Linear output gain reached at the end of the previous block.
double currentGain = 1;
// Highest output sample magnitude since the meter last read it.
double peak = 0;

void initialize() {
  const uint inputs = audioInputsCount + auxAudioInputsCount;
  const uint outputs = audioOutputsCount + auxAudioOutputsCount;
  const uint channels = inputs > outputs ? inputs : outputs;
  ic1eq.resize(channels);
  ic2eq.resize(channels);
}

void reset() {
  for (uint c = 0; c < ic1eq.length(); c++) {
    ic1eq[c] = 0;
    ic2eq[c] = 0;
  }
  peak = 0;
  cachedCutoff = -1;
}

void computeCoefficients(double cutoff, double resonance) {
  cachedCutoff = cutoff;
  cachedResonance = resonance;
  // Below the Nyquist frequency; the quality factor runs from 0.5 (no
  // resonance) to 20 on a logarithmic scale.
  const double frequency = cutoff < 0.45 * sampleRate ? cutoff : 0.45 * sampleRate;
  const double g = tan(PI * frequency / sampleRate);
  const double q = 0.5 * pow(40.0, resonance / 100.0);
  k = 1 / q;
  a1 = 1 / (1 + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

double dbToGain(double db) {
  return pow(10.0, db / 20.0);
}

void processBlock(BlockData& data) {
  const double cutoff = data.beginParamValues[0];
  const double resonance = data.beginParamValues[1];
  if (cutoff != cachedCutoff || resonance != cachedResonance)
    computeCoefficients(cutoff, resonance);
  const int mode = int(data.beginParamValues[3] + 0.5);
  const uint count = data.samplesToProcess;
  if (count == 0)
    return;

  // The gain glides linearly from its value at the end of the previous block
  // to the block's end value.
  const double startGain = currentGain;
  const double endGain = dbToGain(data.endParamValues[2]);
  const double gainStep = (endGain - startGain) / count;

  for (uint c = 0; c < data.samples.length() && c < ic1eq.length(); c++) {
    array<double>@ channel = data.samples[c];
    double s1 = ic1eq[c];
    double s2 = ic2eq[c];
    double gain = startGain;
    for (uint n = 0; n < count; n++) {
      const double v0 = channel[n];
      const double v3 = v0 - s2;
      const double v1 = a1 * s1 + a2 * v3;
      const double v2 = s2 + a2 * s1 + a3 * v3;
      s1 = 2 * v1 - s1;
      s2 = 2 * v2 - s2;
      // The band-pass output is scaled by k for unity gain at the cutoff.
      double y = mode == 0 ? v2 : (mode == 1 ? k * v1 : v0 - k * v1 - v2);
      gain += gainStep;
      y *= gain;
      channel[n] = y;
      const double magnitude = abs(y);
      if (magnitude > peak)
        peak = magnitude;
    }
    ic1eq[c] = s1;
    ic2eq[c] = s2;
  }
  currentGain = endGain;
}

void computeOutputData() {
  const double level = peak > 0 ? 20 * log10(peak) : METER_FLOOR_DB;
  outputParameters[0] = level > METER_FLOOR_DB ? level : METER_FLOOR_DB;
  peak = 0;
}
