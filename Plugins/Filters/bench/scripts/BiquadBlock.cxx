// Benchmark: a low-pass biquad with fixed coefficients, block by block.
const double b0 = 0.0036216815, b1 = 0.007243363, b2 = 0.0036216815, a1 = -1.8226949, a2 = 0.8371816;
// Filter state, one slot per channel, kept between blocks so that the recursion goes on unbroken
// across block edges. With two slots, data.samples may hold two channels at most.
array<double> z1(2), z2(2);
void processBlock(BlockData& data) {
  const uint count = data.samplesToProcess;
  for (uint c = 0; c < data.samples.length(); c++) {
    array<double>@ channel = data.samples[c];
    double s1 = z1[c], s2 = z2[c];
    for (uint k = 0; k < count; k++) {
      const double x = channel[k];
      const double y = b0 * x + s1;
      // Takes the old s2, so it has to run before s2 is overwritten.
      s1 = b1 * x - a1 * y + s2;
      s2 = b2 * x - a2 * y;
      channel[k] = y;
    }
    z1[c] = s1;
    z2[c] = s2;
  }
}
