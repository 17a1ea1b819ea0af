// The AAX player module over the example project: its description dump, the
// host's checks and a render at varying block sizes.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Hosts/aax-host/AAXEditor.h>
#include <Platform/Hosts/aax-host/AAXHost.h>
#include <Platform/Hosts/aax-host/AAXValidate.h>

#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace AAXHost;

namespace {

// The module is loaded once, on the first call, and shared by the tests of this file. A failed
// load reports its error text then; the second check makes each later test that asks for the
// module fail too.
CAAXModule& PlayerModule() {
  static CAAXModule module;
  static const bool loaded = [] {
    std::string error;
    const bool ok = module.Load(AAX_PLAYER_PLUGIN, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  EXPECT_TRUE(loaded);
  return module;
}

}  // namespace

TEST(AAXPlayer, DescribesTheExampleProject) {
  const std::string text = DescribeCollection(PlayerModule().Description());
  // Each entry is looked for as a substring of the whole dump, so further lines and the order of
  // lines do not matter. A miss prints the entry and the full dump.
  for (const char* line : {"manufacturer: Velmora Audio", "effect 0: com.velmora-audio.quillon-player-aax.so",
                           "  name: Stereo Filter", "  category: 0x00002000 (Effect)",
                           "    property 51 InputStemFormat = 0x00000001 (1 channels)",
                           "    property 51 InputStemFormat = 0x00010002 (2 channels)",
                           "    property 13 PlugInID_Native = 0x30303030 '0000'",
                           "    property 13 PlugInID_Native = 0x30303130 '0010'",
                           "    property 11 ManufacturerID = 0x56656C6D 'Velm'",
                           "    property 12 ProductID = 0x5653666C 'VSfl'"})
    EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
}

TEST(AAXPlayer, PassesTheHostsChecks) {
  EXPECT_EQ(0, Validate(PlayerModule(), 48000.0, stdout, true));
}

TEST(AAXPlayer, RendersTheScriptAtAnyBlockSize) {
  const AAX_SEffectRecord& effect = PlayerModule().Description().effects[0];
  const int component = FindComponent(effect, 2, 2);
  ASSERT_GE(component, 0);
  // Each call renders with a fresh instance, so no filter state passes from one run to the next
  // and only the block sizes differ.
  auto render = [&](const std::vector<int>& sizes) {
    CAAXInstance instance(effect, component, 48000.0);
    std::string error;
    EXPECT_TRUE(instance.Create(error)) << error;
    EXPECT_TRUE(instance.SetParameterFromText("Cutoff", "500", error)) << error;
    const int frames = 20000;
    std::vector<std::vector<float>> in(2, std::vector<float>(frames)), out(2, std::vector<float>(frames));
    // At 48000 Hz the two sines lie near 382 Hz (0.05 * 48000 / 2π) and 6875 Hz, one on each side
    // of the cutoff of 500. Both channels get the same signal, within ±1.
    for (int i = 0; i < frames; ++i)
      in[0][i] = in[1][i] = 0.5f * static_cast<float>(std::sin(0.05 * i) + std::sin(0.9 * i));
    // The sizes repeat until the frames run out, and the last block is cut to fit. With {3000, 1,
    // 700, 4096}, eleven blocks reach frame 19295 and the twelfth has 705 frames instead of 4096.
    size_t next = 0;
    for (int at = 0; at < frames;) {
      const int count = std::min(sizes[next++ % sizes.size()], frames - at);
      float* ins[2] = {in[0].data() + at, in[1].data() + at};
      float* outs[2] = {out[0].data() + at, out[1].data() + at};
      instance.Process(ins, outs, count, {}, CHostTransportState(), at);
      at += count;
    }
    return out;
  };
  const auto fixed = render({512});
  const auto varying = render({3000, 1, 700, 4096});
  // The sum covers the second half only, after the start of the render, and shows that the output
  // is not silence; two silent renders would pass the comparison below.
  double energy = 0.0;
  for (int i = 10000; i < 20000; ++i) energy += fixed[0][i] * fixed[0][i];
  EXPECT_GT(energy, 1.0);
  // The script smooths per block: block sizes move the output only a little.
  double difference = 0.0;
  // Keeps the largest single deviation in the first channel, so one bad sample at a block edge is
  // enough to fail.
  for (int i = 0; i < 20000; ++i)
    difference = std::max(difference, std::fabs(double(fixed[0][i]) - varying[0][i]));
  EXPECT_LT(difference, 0.05);
}

// The editor in a view container the host hands over, taken back and handed over again: the
// plug-in sizes each container to its skin, and closing the container closes the editor.
TEST(AAXPlayer, TheEditorOpensAgainInANewContainer) {
  setenv("PF_BACKEND", "null", 1);
  const AAX_SEffectRecord& effect = PlayerModule().Description().effects[0];
  CAAXInstance instance(effect, 0, 48000.0);
  std::string error;
  ASSERT_TRUE(instance.Create(error)) << error;
  // Both rounds use the same instance with a new container each, so the second round fails if the
  // first close left the editor unable to open.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CEditorContainer container;
    ASSERT_TRUE(container.Open(instance.EditorObject(), error)) << error;
    const NSRect frame = objc::Send<NSRect>(container.GetView(), sel_registerName("frame"));
    EXPECT_EQ(frame.size.width, 440.0);
    EXPECT_EQ(frame.size.height, 138.0);
    container.Close();
  }
}
