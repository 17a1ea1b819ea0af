#pragma once

// CRandom: the 32-bit Mersenne Twister MT19937 (Matsumoto and Nishimura's
// reference generator, init_genrand and genrand_int32), with draws of
// integers, floats and doubles in a range.
//
// Every generator starts from the same fixed seed, so two new generators give
// the same sequence and Initialize restarts it; call init_genrand for
// another sequence.
//
// Thread safety: none; one generator per thread (the script engine owns one
// per engine). Every draw is real-time safe.

#include <cstdint>

namespace Omber::Core {

class CRandom {
 public:
  static constexpr int kStateSize = 624;
  // The seed of every new generator (MT19937's own default seed).
  static constexpr std::uint32_t kDefaultSeed = 5489u;

  CRandom() { Initialize(); }

  // Restarts the sequence from the fixed seed.
  void Initialize() { init_genrand(kDefaultSeed); }

  // The reference seeding.
  void init_genrand(unsigned long seed);
  // The reference draw: a full-range unsigned 32-bit value.
  std::uint32_t genrand_int32();

  std::uint32_t Generate32() { return genrand_int32(); }
  // min + (draw modulo (max - min)) in unsigned 32-bit arithmetic: in
  // [min, max) when min < max. Gives min when max equals min.
  int Generate(int min, int max);
  // min + (max - min) x 2^-32 x draw: in [min, max).
  double Generate(double min, double max);
  // The same in single precision, the draw rounded to a float first: in
  // [min, max] (max can be reached).
  float Generate(float min, float max);

 private:
  std::uint32_t state_[kStateSize];
  // The next word to temper; kStateSize means "regenerate", kStateSize + 1
  // "never seeded".
  std::int32_t index_ = kStateSize + 1;
};

}  // namespace Omber::Core
