/* Gain: every channel multiplied by a gain in decibels, ramped smoothly from
   the block's first sample to its last when the gain moves. */
string name = "Gain";
string description = "A gain in decibels, ramped through each block";
string author = "Example scripts";

array<double> inputParameters(1);
array<string> inputParametersNames = {"Gain"};
array<string> inputParametersUnits = {"dB"};
array<double> inputParametersMin = {-24};
array<double> inputParametersMax = {24};
array<double> inputParametersDefault = {0};
array<string> inputParametersFormats = {".1"};

void processBlock(BlockData& data) {
  const double begin = pow(10, data.beginParamValues[0] / 20);
  const double end = pow(10, data.endParamValues[0] / 20);
  const uint count = data.samplesToProcess;
  const double step = count > 0 ? (end - begin) / count : 0;
  for (uint c = 0; c < data.samples.length(); c++) {
    // One handle per channel and block: each access through data.samples
    // would cost a call of its own.
    array<double>@ channel = data.samples[c];
    double gain = begin;
    for (uint k = 0; k < count; k++) {
      channel[k] *= gain;
      gain += step;
    }
  }
}
