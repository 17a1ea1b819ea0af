/* The benchmark's DSP in plain C, shared by the native scripts (compiled with
 * QLN_GAIN or QLN_BIQUAD and QLN_PER_SAMPLE or not) and the benchmark's
 * plain C++ baseline. */
#ifndef QLN_BENCH_SCRIPTS_H
#define QLN_BENCH_SCRIPTS_H

#include <stdint.h>

/* Implements a gain and a two-channel biquad, each over whole channels or one frame, changing the
   samples in place. The biquad coefficients sum to a gain of about 1 at DC: 0.0144867 / (1 -
   1.8226949 + 0.8371816). */
static const double kB0 = 0.0036216815, kB1 = 0.007243363, kB2 = 0.0036216815, kA1 = -1.8226949,
                    kA2 = 0.8371816;

typedef struct BenchState {
  double gain;
  /* Filter memory per channel; two entries limit the biquad to two channels. */
  double z1[2];
  double z2[2];
} BenchState;

static inline void BenchGainBlock(BenchState* s, double** samples, uint32_t channels, uint32_t count) {
  for (uint32_t c = 0; c < channels; c++) {
    double* channel = samples[c];
    for (uint32_t k = 0; k < count; k++) channel[k] *= s->gain;
  }
}

static inline void BenchGainSample(BenchState* s, double* frame) {
  frame[0] *= s->gain;
  frame[1] *= s->gain;
}

static inline void BenchBiquadBlock(BenchState* s, double** samples, uint32_t channels, uint32_t count) {
  for (uint32_t c = 0; c < channels; c++) {
    double* channel = samples[c];
    /* Local copies avoid a memory access per sample and are written back after the channel, so the
       next block continues seamlessly. */
    double s1 = s->z1[c], s2 = s->z2[c];
    for (uint32_t k = 0; k < count; k++) {
      const double x = channel[k];
      const double y = kB0 * x + s1;
      s1 = kB1 * x - kA1 * y + s2;
      s2 = kB2 * x - kA2 * y;
      channel[k] = y;
    }
    s->z1[c] = s1;
    s->z2[c] = s2;
  }
}

static inline void BenchBiquadSample(BenchState* s, double* frame) {
  for (int c = 0; c < 2; c++) {
    const double x = frame[c];
    const double y = kB0 * x + s->z1[c];
    /* Must precede the z2 update, as it needs the previous z2. From zero state, x = 1 gives y =
       0.00362 and z1 = 0.01384. */
    s->z1[c] = kB1 * x - kA1 * y + s->z2[c];
    s->z2[c] = kB2 * x - kA2 * y;
    frame[c] = y;
  }
}

#endif
