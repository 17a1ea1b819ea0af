// Benchmark: a constant gain, block by block.
array<double> inputParameters = {0.5};
void processBlock(BlockData& data) {
  const double gain = data.beginParamValues[0];
  const uint count = data.samplesToProcess;
  for (uint c = 0; c < data.samples.length(); c++) {
    array<double>@ channel = data.samples[c];
    for (uint k = 0; k < count; k++)
      channel[k] *= gain;
  }
}
