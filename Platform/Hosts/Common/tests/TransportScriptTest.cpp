/*
 * Drives CTransportScript through Parse and then one Advance call per block, and compares the
 * transport state returned for each block with beats worked out by hand. The arguments of Advance
 * are the render position, the block length and the sample rate. The script keeps its timeline
 * between calls, so the blocks follow one another and each expected value depends on those before
 * it.
 */
#include <Platform/Hosts/Common/TransportScript.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace HostCommon;

// At 120 beats per minute and 48000 Hz a block of 24000 samples lasts half a second, which is one
// beat.
TEST(TransportScript, PositionBeatAndChangesFollowTheRender) {
  CTransportScript script;
  std::string error;
  ASSERT_TRUE(
      CTransportScript::Parse("tempo=120,sig=3/4,play=1;@48000:tempo=60;@96000:play=0", script, error))
      << error;
  CTransportState first = script.Advance(0, 24000, 48000);
  EXPECT_TRUE(first.changed);
  EXPECT_EQ(first.numerator, 3);
  EXPECT_EQ(first.beat, 0.0);
  CTransportState second = script.Advance(24000, 24000, 48000);
  EXPECT_FALSE(second.changed);
  EXPECT_EQ(second.samplePosition, 24000);
  EXPECT_DOUBLE_EQ(second.beat, 1.0);
  CTransportState third = script.Advance(48000, 48000, 48000);  // tempo 60 from here
  EXPECT_TRUE(third.changed);
  EXPECT_DOUBLE_EQ(third.beat, 2.0);
  EXPECT_DOUBLE_EQ(third.measureDownbeat, 0.0);
  // One second at tempo 60 added a single beat, so beat 3 is reached here, which is also the
  // second downbeat in 3/4.
  CTransportState fourth = script.Advance(96000, 1000, 48000);
  EXPECT_FALSE(fourth.playing);
  EXPECT_DOUBLE_EQ(fourth.beat, 3.0);
  EXPECT_DOUBLE_EQ(fourth.measureDownbeat, 3.0);
  CTransportState fifth = script.Advance(97000, 1000, 48000);
  EXPECT_EQ(fifth.samplePosition, fourth.samplePosition);  // stopped: stands still
}

// At tempo 60 each block is one beat, and the start position of 48000 is beat 1. The third block
// would begin at beat 3, the loop's end, so it starts again at beat 1.
TEST(TransportScript, LoopJumpsBackAndPosSetsTheTimeline) {
  CTransportScript script;
  std::string error;
  ASSERT_TRUE(CTransportScript::Parse("tempo=60,loop=1:3,pos=48000", script, error)) << error;
  EXPECT_DOUBLE_EQ(script.Advance(0, 48000, 48000).beat, 1.0);
  EXPECT_DOUBLE_EQ(script.Advance(48000, 48000, 48000).beat, 2.0);
  const CTransportState wrapped = script.Advance(96000, 48000, 48000);
  EXPECT_TRUE(wrapped.looping);
  EXPECT_DOUBLE_EQ(wrapped.beat, 1.0);
  EXPECT_EQ(wrapped.samplePosition, 48000);
}

TEST(TransportScript, MalformedScriptsAreRefused) {
  const char* bad[] = {"tempo=0", "tempo=fast", "sig=4", "sig=0/4", "play=yes", "loop=3:1", "pos=-1",
                       "speed=2", "@x:play=1", "@100 play=1", "tempo",
                       // Values that do not fit the documented ranges.
                       "pos=9223372036854775807", "pos=281474976710657", "tempo=1e308", "tempo=0.5",
                       "tempo=1000.5", "loop=-1e300:1e300", "loop=0:1e-9", "loop=2e9:3e9"};
  // A refusal must also leave a message, so both the result and the error text are checked.
  for (const char* text : bad) {
    CTransportScript script;
    std::string error;
    EXPECT_FALSE(CTransportScript::Parse(text, script, error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(TransportScript, TheLimitsOfEveryRangeAreAccepted) {
  CTransportScript script;
  std::string error;
  ASSERT_TRUE(CTransportScript::Parse("tempo=1000,loop=-1e9:1e9,pos=281474976710656;@10:tempo=1,loop=0:0.001",
                                      script, error))
      << error;
  // The position given here is the largest one accepted; one more is in the refused list above.
  const CTransportState first = script.Advance(0, 64, 48000);
  EXPECT_EQ(first.samplePosition, CTransportScript::kMaxPosition);
  // A rate of 1 Hz makes 64 samples last 64 seconds against a loop of 0.001 beats, so the wrap has
  // to cope with very many passes.
  const CTransportState next = script.Advance(64, 64, 1);
  EXPECT_TRUE(std::isfinite(next.beat));
}
