// Benchmark: a low-pass biquad with fixed coefficients, sample by sample.
const double b0 = 0.0036216815, b1 = 0.007243363, b2 = 0.0036216815, a1 = -1.8226949, a2 = 0.8371816;
double l1 = 0, l2 = 0, r1 = 0, r2 = 0;
void processSample(array<double>& frame) {
  const double x = frame[0];
  const double y = b0 * x + l1;
  l1 = b1 * x - a1 * y + l2;
  l2 = b2 * x - a2 * y;
  frame[0] = y;
  const double u = frame[1];
  const double v = b0 * u + r1;
  r1 = b1 * u - a1 * v + r2;
  r2 = b2 * u - a2 * v;
  frame[1] = v;
}
