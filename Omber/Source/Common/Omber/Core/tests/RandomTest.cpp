/*
 * Compares the generator with known MT19937 outputs and with std::mt19937, then checks the ranged
 * draws built on it. Separate generators start from the same state, so one can predict what
 * another will draw. The range tests rely on that for exact formulas, and otherwise check bounds
 * over many draws.
 */
#include <Omber/Core/Random.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using Omber::Core::CRandom;

TEST(Random, PublishedOutputsOfTheDefaultSeed) {
  CRandom random;
  random.init_genrand(5489);
  const std::uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
  for (std::uint32_t expected : first) EXPECT_EQ(random.genrand_int32(), expected);
  // The 10000th output of MT19937 from its default seed.
  random.init_genrand(5489);
  std::uint32_t value = 0;
  // These draws go through Generate32, the five above through genrand_int32; both have to follow
  // the same sequence.
  for (int i = 0; i < 10000; ++i) value = random.Generate32();
  EXPECT_EQ(value, 4123659995u);
}

TEST(Random, MatchesTheStandardGeneratorForAnotherSeed) {
  CRandom random;
  random.init_genrand(0xDEADBEEFul);
  std::mt19937 reference(0xDEADBEEFu);
  // 2000 draws run through the 624-word state more than three times, so its regeneration is
  // covered as well.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(random.genrand_int32(), reference()) << i;
}

TEST(Random, NewGeneratorsShareOneSequenceAndInitializeRestartsIt) {
  CRandom a, b;
  const std::uint32_t start = a.Generate32();
  EXPECT_EQ(b.Generate32(), start);
  // Moves the generator further along, so that Initialize has something to rewind.
  a.Generate32();
  a.Initialize();
  EXPECT_EQ(a.Generate32(), start);
}

TEST(Random, RangedDrawsStayInTheirRanges) {
  CRandom random;
  bool sawMin = false, sawLast = false;
  for (int i = 0; i < 5000; ++i) {
    const int n = random.Generate(0, 10);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 9);
    sawMin |= n == 0;
    sawLast |= n == 9;
    const int negative = random.Generate(-20, -10);
    ASSERT_GE(negative, -20);
    ASSERT_LT(negative, -10);
    const double d = random.Generate(-1.0, 1.0);
    ASSERT_GE(d, -1.0);
    ASSERT_LT(d, 1.0);
    const float f = random.Generate(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    // The float form can reach its upper bound: a draw of 4294967295 rounds to 4294967296 as a
    // float, the scaled value becomes 1, and the result is 3.
    ASSERT_LE(f, 3.0f);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawLast);
  EXPECT_EQ(random.Generate(7, 7), 7);
}

TEST(Random, RangedDrawsFollowTheirFormulas) {
  CRandom random, reference;
  const std::uint32_t draw = reference.Generate32();
  // The sum wraps in unsigned arithmetic: a remainder of 3 gives 4294967291 + 3 = 4294967294,
  // which is -2 as an int.
  EXPECT_EQ(random.Generate(-5, 1000), int(std::uint32_t(-5) + draw % 1005u));
  const std::uint32_t second = reference.Generate32();
  EXPECT_EQ(random.Generate(10.0, 20.0), 10.0 + 10.0 * (1.0 / 4294967296.0) * double(second));
  const std::uint32_t third = reference.Generate32();
  EXPECT_EQ(random.Generate(1.0f, 2.0f), 1.0f + 1.0f * (1.0f / 4294967296.0f) * float(third));
}
