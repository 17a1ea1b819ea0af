// The impulse-response capture: real Debian plug-ins loaded into a slot of
// the bench and rendered through a clone (LSP's parametric equalizer passes
// the impulse unchanged, a dragonfly reverb leaves a long stereo tail), the
// file names it takes and never overwrites, and the block sizes of the
// renderer on a test processor.

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHostActions/CapturePluginAsImpulseAction.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

using Testing::CBench;
using Testing::CModelConnect;

struct Wav {
  int format = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<float> samples;  // interleaved
};

bool ReadWav(const std::string& path, Wav& wav) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  auto u32 = [&bytes](size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&bytes](size_t at) {
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return static_cast<int>(v);
  };
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = u32(at + 4);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      wav.format = u16(at + 8);
      wav.channels = u16(at + 10);
      wav.rate = static_cast<int>(u32(at + 12));
      wav.bits = u16(at + 22);
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      wav.samples.resize(size / 4);
      std::memcpy(wav.samples.data(), bytes.data() + at + 8, wav.samples.size() * 4);
    }
    at += 8 + size + (size & 1);
  }
  return true;
}

struct CaptureBench {
  CBench bench;
  CCapturePluginAsImpulseAction capture{"dsp.input_property0", "", ""};
  std::string documents;

  CaptureBench() {
    EXPECT_TRUE(bench.BuildFull());
    CModelConnect model(bench.f.model, nullptr);
    EXPECT_TRUE(capture.Connect(model));
    documents = bench.home.folder.Path() + "/Documents";
  }
  ~CaptureBench() { capture.Disconnect(); }
};

TEST(CapturePluginAsImpulse, AnEqualizerAtDefaultsGivesOneFrameOfOneAndNamesNeverRepeat) {
  CaptureBench b;
  // No plug-in: nothing written.
  b.capture.Execute();
  EXPECT_FALSE(std::filesystem::exists(b.documents + "/IRCapture1.wav"));

  b.bench.params["dsp.max_block_size"]->SetValue(512);
  b.bench.Action().LoadPluginFile("/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so");
  ASSERT_EQ(b.bench.Param("loaded"), 1.0);

  b.capture.Execute();
  const std::string first = b.capture.GetLastCapturePath();
  ASSERT_FALSE(first.empty());
  Wav wav;
  ASSERT_TRUE(ReadWav(first, wav));
  EXPECT_EQ(wav.format, 3);  // IEEE float
  EXPECT_EQ(wav.bits, 32);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.rate, 48000);
  ASSERT_EQ(wav.samples.size(), 1u);
  EXPECT_NEAR(wav.samples[0], 1.0f, 1e-6f);
  // The next capture takes the next name; the slot keeps its plug-in.
  b.capture.Execute();
  const std::string second = b.capture.GetLastCapturePath();
  EXPECT_NE(second, first);
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(b.bench.Param("loaded"), 1.0);
  // A file already there under the next name is left as it was.
  const std::string number = second.substr(second.rfind("IRCapture") + 9);
  const int next = std::stoi(number) + 1;
  const std::string taken = b.documents + "/IRCapture" + std::to_string(next) + ".wav";
  { std::ofstream(taken) << "mine"; }
  b.capture.Execute();
  std::ifstream kept(taken);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "mine");
  EXPECT_NE(b.capture.GetLastCapturePath(), taken);
  EXPECT_TRUE(std::filesystem::exists(b.capture.GetLastCapturePath()));
  // A sample rate of 0 writes nothing; no journal record is left behind.
  const std::string last = b.capture.GetLastCapturePath();
  b.bench.params["dsp.sample_rate"]->SetValue(0);
  b.capture.Execute();
  EXPECT_EQ(b.capture.GetLastCapturePath(), last);
  EXPECT_TRUE(std::filesystem::is_empty(CrashJournal::GetFolder() + "/journal"));
  // The slot action's own capture, configured and connected with it.
  b.bench.params["dsp.sample_rate"]->SetValue(48000);
  ASSERT_NE(b.bench.Action().GetImpulseCapture(), nullptr);
  b.bench.Action().GetImpulseCapture()->Execute();
  EXPECT_NE(b.bench.Action().GetImpulseCapture()->GetLastCapturePath(), last);
  EXPECT_TRUE(std::filesystem::exists(b.bench.Action().GetImpulseCapture()->GetLastCapturePath()));
}

TEST(CapturePluginAsImpulse, AReverbGivesAStereoTail) {
  CaptureBench b;
  b.bench.params["dsp.max_block_size"]->SetValue(512);
  b.bench.Action().LoadPluginFile("/usr/lib/lxvst/DragonflyRoomReverb-vst.so");
  ASSERT_EQ(b.bench.Param("loaded"), 1.0);
  b.capture.Execute();
  Wav wav;
  ASSERT_TRUE(ReadWav(b.capture.GetLastCapturePath(), wav));
  EXPECT_EQ(wav.channels, 2);
  // A room tail lasts longer than half a second.
  ASSERT_GE(wav.samples.size(), 2u * 48000 / 2);
  const float lastLeft = wav.samples[wav.samples.size() - 2];
  const float lastRight = wav.samples[wav.samples.size() - 1];
  EXPECT_TRUE(std::fabs(lastLeft) > 1e-10f || std::fabs(lastRight) > 1e-10f);
  EXPECT_LE(wav.samples.size() / 2, static_cast<size_t>(30 * 48000 + 512));
}

// A processor that passes its inputs through and records its block sizes.
class CPassThrough : public Testing::CTestProcessor {
 public:
  CPassThrough() : CTestProcessor(false) {}
  void Process(const DSP::FilterProcessData& data) override {
    blocks.push_back(data.samplesCount);
    for (int c = 0; c < data.outputs->GetCount(); ++c) {
      const DSP::IAudioStream& in = data.inputs->Item(c);
      float* out = data.outputs->Item(c).GetSamples();
      for (int i = 0; i < data.samplesCount; ++i) out[i] = in.IsSilent() ? 0.0f : in.GetSamples()[i];
    }
  }
  std::vector<int> blocks;
};

TEST(CapturePluginAsImpulse, BlockSizesAndPreRoll) {
  System::Testing::CTempFolder folder;
  struct Case {
    double rate;
    int block;
    int expectedBlock;
    int preRoll;
  };
  for (const Case& c : {Case{48000, 512, 512, 94}, Case{48000, 0, 4096, 12}, Case{1000, 4096, 4096, 0}}) {
    SCOPED_TRACE(c.block);
    CPassThrough processor;
    const std::string path = folder.Path() + "/out" + std::to_string(c.block) + ".wav";
    ASSERT_TRUE(GenerateImpulse(processor, c.rate, c.block, path.c_str()));
    ASSERT_FALSE(processor.blocks.empty());
    EXPECT_EQ(processor.blocks.front(), c.expectedBlock);
    // Pre-roll, the impulse block, then about one second of empty blocks.
    const int expected = c.preRoll == 0 ? 1 : c.preRoll + 1 + c.preRoll;
    EXPECT_EQ(static_cast<int>(processor.blocks.size()), expected);
    Wav wav;
    ASSERT_TRUE(ReadWav(path, wav));
    EXPECT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.samples.size(), 1u);
  }
  CPassThrough processor;
  EXPECT_FALSE(GenerateImpulse(processor, 0.0, 512, (folder.Path() + "/none.wav").c_str()));
  EXPECT_TRUE(processor.blocks.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/none.wav"));
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
