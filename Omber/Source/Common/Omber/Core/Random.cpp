/*
 * Produces pseudo-random words in blocks of 624 and maps them onto integer, double and float
 * ranges. A draw rebuilds the whole state array once it is used up, then tempers the next word.
 * The ranged draws share that one sequence, so call order decides their results.
 */
#include <Omber/Core/Random.h>

#include <cmath>

namespace Omber::Core {

namespace {
constexpr int kShift = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void CRandom::init_genrand(unsigned long seed) {
  state_[0] = std::uint32_t(seed);
  for (int i = 1; i < kStateSize; ++i)
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + std::uint32_t(i);
  index_ = kStateSize;
}

std::uint32_t CRandom::genrand_int32() {
  if (index_ >= kStateSize) {
    if (index_ == kStateSize + 1) init_genrand(kDefaultSeed);
    int k = 0;
    // Rebuilds in place: k = 0 to 226 mixes in words of the old block.
    for (; k < kStateSize - kShift; ++k) {
      const std::uint32_t y = (state_[k] & kUpperMask) | (state_[k + 1] & kLowerMask);
      state_[k] = state_[k + kShift] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    // From k = 227 the source wraps to state_[0], which is already rebuilt.
    for (; k < kStateSize - 1; ++k) {
      const std::uint32_t y = (state_[k] & kUpperMask) | (state_[k + 1] & kLowerMask);
      state_[k] = state_[k + (kShift - kStateSize)] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    const std::uint32_t y = (state_[kStateSize - 1] & kUpperMask) | (state_[0] & kLowerMask);
    state_[kStateSize - 1] = state_[kShift - 1] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    index_ = 0;
  }
  std::uint32_t y = state_[index_++];
  // Tempers a copy; the stored word stays raw for the next rebuild.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

int CRandom::Generate(int min, int max) {
  // Unsigned subtraction avoids signed overflow: min -2, max 3 gives range 5, and a draw of 7
  // returns 0.
  const std::uint32_t range = std::uint32_t(max) - std::uint32_t(min);
  // An empty range would divide by zero.
  if (range == 0) return min;
  return int(std::uint32_t(min) + genrand_int32() % range);
}

double CRandom::Generate(double min, double max) {
  const double result = min + (max - min) * (1.0 / 4294967296.0) * double(genrand_int32());
  // Rounding can carry the largest draws onto max itself; keep max excluded.
  if (min < max && result >= max) return std::nextafter(max, min);
  return result;
}

float CRandom::Generate(float min, float max) {
  // A draw of 4294967295 rounds to 4294967296.0f, so Generate(0.0f, 1.0f) can return 1.
  return min + (max - min) * (1.0f / 4294967296.0f) * float(genrand_int32());
}

}  // namespace Omber::Core
