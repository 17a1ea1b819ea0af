// Benchmark: a constant gain, sample by sample.
array<double> inputParameters = {0.5};
double gain = 0.5;
void updateInputParameters() { gain = inputParameters[0]; }
void processSample(array<double>& frame) {
  frame[0] *= gain;
  frame[1] *= gain;
}
