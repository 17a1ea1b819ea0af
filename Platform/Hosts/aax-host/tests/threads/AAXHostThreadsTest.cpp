// The host's side of the AAX interfaces takes the plug-in's calls from any
// thread: a plug-in's own thread posts automation requests and packets while
// the host renders, and the audio thread posts its own requests meanwhile.

#include <Platform/Hosts/aax-host/AAXHost.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace AAXHost;

namespace {

// An effect without parameters of its own: it records the values the host
// sets (the host's main thread) and posts a request of its own from each
// block, as a plug-in may from the audio thread.
class CPostingEffect : public AAX_CEffectParameters {
 public:
  static inline CPostingEffect* last = nullptr;
  CPostingEffect() { last = this; }

  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override {
    applied.emplace_back(id, value);
    return AAX_SUCCESS;
  }
  AAX_Result GenerateCoefficients() override {
    // The audio thread cannot wait for room: a refused request is counted.
    const AAX_Result result =
        AutomationDelegate()->PostSetValueRequest("block", static_cast<double>(blocks++));
    if (result != AAX_SUCCESS) ++refusedBlocks;
    return result == AAX_SUCCESS || result == AAX_ERROR_HOST_BUSY ? AAX_SUCCESS : result;
  }
  AAX_IAutomationDelegate& Automation() const { return *AutomationDelegate(); }
  AAX_IController& Host() const { return *Controller(); }

  std::vector<std::pair<std::string, double>> applied;
  int blocks = 0;
  int refusedBlocks = 0;
};

// The packet value each block saw in its data-in port 0 (the main thread).
std::vector<std::int64_t> seenPackets;

AAX_SEffectRecord PostingEffectRecord() {
  AAX_SEffectRecord effect;
  effect.effectID = "com.velmora.posting";
  effect.createParameters = []() -> AAX_CEffectParameters* { return new CPostingEffect; };
  AAX_SComponentRecord component;
  component.properties = {{AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono},
                          {AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Mono}};
  AAX_SFieldRecord port(AAX_EFieldKind::DataInPort, 0);
  port.packetSize = sizeof(std::int64_t);
  component.fields = {port, AAX_SFieldRecord(AAX_EFieldKind::AudioIn, 1),
                      AAX_SFieldRecord(AAX_EFieldKind::AudioOut, 2)};
  component.process = [](void* const instances[], const void*) {
    std::int64_t value = 0;
    std::memcpy(&value, static_cast<void* const*>(instances[0])[0], sizeof(value));
    seenPackets.push_back(value);
  };
  effect.components.push_back(component);
  return effect;
}

}  // namespace

TEST(AAXHostThreads, RequestsAndPacketsPostedFromAnotherThreadWhileRenderingArriveInOrder) {
  const AAX_SEffectRecord effect = PostingEffectRecord();
  CAAXInstance instance(effect, 0, 48000.0);
  std::string error;
  ASSERT_TRUE(instance.Create(error)) << error;
  CPostingEffect& plugin = *CPostingEffect::last;
  seenPackets.clear();

  // The plug-in's thread: every request in order, a refused one posted again
  // (the host says so), and a packet and a latency with each.
  constexpr int kPosts = 3000;
  std::atomic<bool> done{false};
  std::uint64_t refusals = 0;
  std::thread loop([&] {
    for (int i = 0; i < kPosts; ++i) {
      while (plugin.Automation().PostSetValueRequest("loop", i) != AAX_SUCCESS) {
        ++refusals;
        std::this_thread::yield();
      }
      const std::int64_t packet = i;
      EXPECT_EQ(AAX_SUCCESS, plugin.Host().PostPacket(0, &packet, sizeof(packet)));
      EXPECT_EQ(AAX_SUCCESS, plugin.Host().SetSignalLatency(i));
    }
    done.store(true);
  });
  float in[32] = {};
  float out[32] = {};
  float* ins[1] = {in};
  float* outs[1] = {out};
  int blocks = 0;
  auto render = [&] {
    instance.Process(ins, outs, 32, {}, CHostTransportState(), 32 * blocks);
    ++blocks;
  };
  while (!done.load()) render();
  loop.join();
  render();

  std::vector<double> fromLoop;
  std::vector<double> fromBlocks;
  for (const auto& [id, value] : plugin.applied) (id == "loop" ? fromLoop : fromBlocks).push_back(value);
  ASSERT_EQ(static_cast<size_t>(kPosts), fromLoop.size());
  for (int i = 0; i < kPosts; ++i) ASSERT_EQ(i, fromLoop[static_cast<size_t>(i)]) << "request " << i;
  // Each block's own request (the library also generates coefficients once
  // when it initialises), in order, but for those the host refused and
  // counted.
  ASSERT_EQ(static_cast<size_t>(plugin.blocks - plugin.refusedBlocks), fromBlocks.size());
  ASSERT_GE(plugin.blocks, blocks);
  for (size_t i = 1; i < fromBlocks.size(); ++i) ASSERT_LT(fromBlocks[i - 1], fromBlocks[i]) << "block " << i;
  EXPECT_EQ(kPosts + plugin.blocks - plugin.refusedBlocks, instance.GetAutomationRequests());
  EXPECT_EQ(refusals + static_cast<std::uint64_t>(plugin.refusedBlocks),
            instance.GetRefusedAutomationRequests());
  // Packets reach blocks in the order posted, the last one the last block.
  ASSERT_EQ(static_cast<size_t>(blocks), seenPackets.size());
  for (size_t i = 1; i < seenPackets.size(); ++i) ASSERT_LE(seenPackets[i - 1], seenPackets[i]) << i;
  EXPECT_EQ(kPosts - 1, seenPackets.back());
  EXPECT_EQ(kPosts - 1, instance.GetLatency());
}

TEST(AAXHostThreads, AFullQueueRefusesAndCountsAndKeepsWhatItHolds) {
  CAutomationQueue queue(4);
  queue.Intern("a");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Post(i % 2 == 0 ? "a" : "b", i));
  EXPECT_FALSE(queue.Post("a", 4.0));
  EXPECT_EQ(1u, queue.GetRefused());
  EXPECT_EQ(4u, queue.GetWaiting());
  const char* id = nullptr;
  double value = -1.0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(queue.Take(id, value));
    EXPECT_STREQ(i % 2 == 0 ? "a" : "b", id);
    EXPECT_EQ(i, value);
  }
  EXPECT_FALSE(queue.Take(id, value));
  // Freed cells take posts again, in the next lap.
  EXPECT_TRUE(queue.Post("b", 5.0));
  ASSERT_TRUE(queue.Take(id, value));
  EXPECT_STREQ("b", id);
  EXPECT_EQ(5.0, value);
  EXPECT_EQ(5u, queue.GetTaken());
}
