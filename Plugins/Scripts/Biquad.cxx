/* Biquad: a resonant low-pass filter (second order, transposed direct form
   II) with its cutoff frequency and quality factor as parameters. */
string name = "Biquad";
string description = "Resonant low-pass filter";
string author = "Example scripts";

array<double> inputParameters(2);
array<string> inputParametersNames = {"Cutoff", "Q"};
array<string> inputParametersUnits = {"Hz", ""};
array<double> inputParametersMin = {20, 0.1};
array<double> inputParametersMax = {20000, 10};
array<double> inputParametersDefault = {1000, 0.707};
array<string> inputParametersFormats = {".0", ".2"};

const double PI = 3.14159265358979323846;

// Filter state per channel, sized once the channel count is known.
array<double> z1;
array<double> z2;
double b0, b1, b2, a1, a2;
double cachedCutoff = -1;
double cachedQ = -1;

void initialize() {
  const uint inputs = audioInputsCount + auxAudioInputsCount;
  const uint outputs = audioOutputsCount + auxAudioOutputsCount;
  const uint channels = inputs > outputs ? inputs : outputs;
  z1.resize(channels);
  z2.resize(channels);
}

void reset() {
  for (uint c = 0; c < z1.length(); c++) {
    z1[c] = 0;
    z2[c] = 0;
  }
}

void computeCoefficients(double cutoff, double q) {
  cachedCutoff = cutoff;
  cachedQ = q;
  // Below the Nyquist frequency, and a quality factor that keeps the filter stable.
  const double frequency = cutoff < 0.49 * sampleRate ? cutoff : 0.49 * sampleRate;
  const double w = 2 * PI * frequency / sampleRate;
  const double alpha = sin(w) / (2 * (q > 0.01 ? q : 0.01));
  const double cosW = cos(w);
  const double a0 = 1 + alpha;
  b0 = (1 - cosW) / 2 / a0;
  b1 = (1 - cosW) / a0;
  b2 = b0;
  a1 = -2 * cosW / a0;
  a2 = (1 - alpha) / a0;
}

void processBlock(BlockData& data) {
  const double cutoff = data.beginParamValues[0];
  const double q = data.beginParamValues[1];
  if (cutoff != cachedCutoff || q != cachedQ)
    computeCoefficients(cutoff, q);
  const uint count = data.samplesToProcess;
  for (uint c = 0; c < data.samples.length(); c++) {
    array<double>@ channel = data.samples[c];
    double s1 = z1[c];
    double s2 = z2[c];
    for (uint k = 0; k < count; k++) {
      const double x = channel[k];
      const double y = b0 * x + s1;
      s1 = b1 * x - a1 * y + s2;
      s2 = b2 * x - a2 * y;
      channel[k] = y;
    }
    z1[c] = s1;
    z2[c] = s2;
  }
}
