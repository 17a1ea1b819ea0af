/* Level meter: the audio passes unchanged; the script reports the peak level
   of each block as an output parameter and a text status as an output
   string, under a label taken from an input string. */
string name = "Level Meter";
string description = "Peak level in decibels, with a status text";
string author = "Example scripts";

array<string> inputStrings(1);
array<string> inputStringsNames = {"Label"};

array<double> outputParameters(1);
array<string> outputParametersNames = {"Peak"};
array<string> outputParametersUnits = {"dB"};
array<double> outputParametersMin = {-120};
array<double> outputParametersMax = {6};

array<string> outputStrings(1);
array<string> outputStringsNames = {"Status"};
array<int> outputStringsMaxLengths = {64};

double peak = 0;

void processBlock(BlockData& data) {
  const uint count = data.samplesToProcess;
  for (uint c = 0; c < data.samples.length(); c++) {
    array<double>@ channel = data.samples[c];
    for (uint k = 0; k < count; k++) {
      const double level = abs(channel[k]);
      if (level > peak)
        peak = level;
    }
  }
}

void computeOutputData() {
  const double level = peak > 1e-6 ? 20 * log10(peak) : -120.0;
  outputParameters[0] = level;
  outputStrings[0] = inputStrings[0] + (level > 0 ? ": clipping" : ": ok");
  peak = 0;
}
