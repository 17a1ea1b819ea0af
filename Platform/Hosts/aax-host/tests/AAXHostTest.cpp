/*
 * Exercises the AAX host at two levels: in-process calls on a loaded plug-in module, and runs of
 * the command-line tool as a child process. The in-process tests that need a plug-in share one
 * module, loaded on first use, and create their own instances from its first effect. The tool
 * tests read back the exit status, the printed text and the files left in a temporary folder. A
 * global environment redirects the preference folders before the first test runs.
 */
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/Hosts/aax-host/AAXHost.h>
#include <Platform/Hosts/aax-host/AAXValidate.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace AAXHost;

namespace {

using CTempDir = pf::testing::CTempFolder;

// The plug-in keeps its preferences under the XDG folders: point them at a
// temporary folder for every test of this binary.
class CEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 1 replaces a value already set. Child processes inherit these variables,
    // so the tool started by RunTool uses the temporary folder too.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (dir_ / "docs").c_str(), 1);
    setenv("HOME", dir_.Path().c_str(), 1);
  }

 private:
  CTempDir dir_;
};
// The static initializer registers the environment before main runs the tests. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* environment = ::testing::AddGlobalTestEnvironment(new CEnvironment);

// Function-local statics make the load happen once, at the first call. A failed load isn't
// retried: the module is still returned, and each test that calls this is marked as failed.
CAAXModule& Module() {
  static CAAXModule module;
  static const bool loaded = [] {
    std::string error;
    const bool ok = module.Load(AAX_TEST_PLUGIN, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  EXPECT_TRUE(loaded);
  return module;
}

// Runs the tool; its exit status, with standard output in `output`.
int RunTool(const std::string& arguments, std::string* output = nullptr) {
  // Standard error is merged into the pipe, so the tests can match error messages in the same text
  // as normal output.
  const std::string command = std::string(AAX_HOST_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  // Reads until end of file before pclose, so a tool with much to print is neither blocked on a
  // full pipe nor cut off.
  for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) text.append(buffer, read);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  // A tool ended by a signal gives -1, which lies outside the 0 to 255 range of real exit
  // statuses.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(AAXHost, ModuleErrorsNameTheFileAndReason) {
  CAAXModule module;
  std::string error;
  EXPECT_FALSE(module.Load("/nonexistent/Missing.so", error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/Missing.so: cannot open the module")) << error;
}

TEST(AAXHost, DescribesTheTestPlugin) {
  const std::string text = DescribeCollection(Module().Description());
  EXPECT_NE(std::string::npos, text.find("manufacturer: Velmora")) << text;
  EXPECT_NE(std::string::npos, text.find("name: Gain Player M")) << text;
  EXPECT_NE(std::string::npos, text.find("category: 0x00000002 (Dynamics)")) << text;
  EXPECT_NE(std::string::npos, text.find("property 51 InputStemFormat = 0x00010002 (2 channels)")) << text;
  EXPECT_NE(std::string::npos, text.find("field 1: data-in port (8 bytes, type 1)")) << text;
}

TEST(AAXHost, RendersAtVaryingBlockSizesLikeFixedOnes) {
  const AAX_SEffectRecord& effect = Module().Description().effects[0];
  // Each call renders through a fresh instance, so nothing carries over from one block pattern to
  // the next.
  auto render = [&effect](const std::vector<int>& sizes) {
    CAAXInstance instance(effect, 0, 48000.0);
    std::string error;
    EXPECT_TRUE(instance.Create(error)) << error;
    EXPECT_TRUE(instance.SetParameterFromText("Gain", "0.5", error)) << error;
    const int frames = 10000;
    std::vector<std::vector<float>> in(2, std::vector<float>(frames)), out(2, std::vector<float>(frames));
    // A sawtooth with a period of 100 frames, from -0.25 up to 0.245, the same in both channels.
    for (int i = 0; i < frames; ++i) in[0][i] = in[1][i] = 0.25f * static_cast<float>((i % 100) - 50) / 50.0f;
    size_t next = 0;
    for (int at = 0; at < frames;) {
      // Sizes are taken in rotation and the last block is cut to fit. The varying list covers 8634
      // frames in one round, then 1 more, and its next 4096 is cut to 1365 to end at 10000.
      const int count = std::min(sizes[next++ % sizes.size()], frames - at);
      float* ins[2] = {in[0].data() + at, in[1].data() + at};
      float* outs[2] = {out[0].data() + at, out[1].data() + at};
      instance.Process(ins, outs, count, {}, CHostTransportState(), at);
      at += count;
    }
    return out;
  };
  const auto fixed = render({512});
  const auto varying = render({1, 4096, 37, 1500, 3000});
  // Compares every sample of both channels exactly, with no tolerance: block boundaries must not
  // alter the result at all.
  EXPECT_EQ(fixed, varying);
  // Frame 9999 is step 99 of the sawtooth: 0.25 * 49 / 50 = 0.245, halved by the gain to 0.1225.
  // This shows that the gain was applied, which two equal renders alone would not.
  EXPECT_FLOAT_EQ(0.5f * 0.25f * 49.0f / 50.0f, fixed[0][99 + 9900]);
}

TEST(AAXHost, StateRoundTripAndDamagedStatesRefused) {
  const AAX_SEffectRecord& effect = Module().Description().effects[0];
  CAAXInstance instance(effect, 0, 48000.0);
  std::string error;
  ASSERT_TRUE(instance.Create(error)) << error;
  ASSERT_TRUE(instance.SetParameterFromText("Gain", "1.5", error)) << error;
  std::vector<char> saved;
  ASSERT_TRUE(instance.SaveState(saved, error)) << error;
  // Moves the gain away from the saved 1.5, so the final check can pass only if the restore really
  // brings the value back.
  ASSERT_TRUE(instance.SetParameterFromText("Gain", "0.1", error)) << error;
  std::vector<char> cut(saved.begin(), saved.end() - 5);
  EXPECT_FALSE(instance.RestoreState(cut, error));
  EXPECT_NE(std::string::npos, error.find("truncated")) << error;
  std::vector<char> padded(saved);
  padded.push_back(0);
  EXPECT_FALSE(instance.RestoreState(padded, error));
  EXPECT_NE(std::string::npos, error.find("oversized")) << error;
  // A chunk of another id restores nothing, and says so.
  std::vector<char> other(saved);
  // The id is a 32-bit number stored low byte first, so the bytes D, C, B, A read back as 'ABCD'
  // in the message.
  std::memcpy(other.data() + offsetof(AAX_SPlugInChunk, fChunkID), "DCBA", 4);
  EXPECT_FALSE(instance.RestoreState(other, error));
  EXPECT_NE(std::string::npos, error.find("the state is a chunk of id 'ABCD', not the plug-in's state chunk"))
      << error;
  // The intact state must still load into the same instance after three refusals.
  ASSERT_TRUE(instance.RestoreState(saved, error)) << error;
  for (const auto& parameter : instance.ListParameters()) {
    if (parameter.id == "Gain") {
      // A gain of 1.5 reads as 0.75 normalized, as on a linear range from 0 to 2.
      EXPECT_NEAR(0.75, parameter.normalized, 1e-9);
    }
  }
}

TEST(AAXHost, ValidateFindsNoFault) {
  std::string output;
  EXPECT_EQ(0, Validate(Module(), 48000.0, stdout, true));
}

TEST(AAXHost, ToolCommands) {
  CTempDir dir;
  const std::string plugin = AAX_TEST_PLUGIN;
  std::string output;
  EXPECT_EQ(0, RunTool("--help", &output));
  EXPECT_NE(std::string::npos, output.find("validate")) << output;
  // Every alias the host reads is named in its help, au-host's spelling of --events among them.
  EXPECT_NE(std::string::npos, output.find("--midi-events for --events")) << output;
  EXPECT_EQ(0, RunTool(plugin + " params --set Gain=0.5", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("1\tGain\tname \"Gain\"\tvalue 0.50")) << output;
  const std::string wav = dir / "out.wav";
  const std::string state = dir / "state.chunk";
  // Gain starts at 0.5 and is set to 2 at 12000. The state file written here is read by the
  // restore-state runs below, which expect the later value, 2.00.
  EXPECT_EQ(
      0, RunTool(plugin + " render --signal 0.5 --blocks random:1:4096:7 --set Gain=0.5 --set Gain=2@12000 " +
                     "--out " + wav + " --state-out " + state + " --quiet",
                 &output))
      << output;
  EXPECT_TRUE(std::filesystem::exists(wav));
  // Writes over the same WAV file but gives no --state-out, so the state of the first render stays
  // as it was. The MIDI bytes are hexadecimal: a note-on for note 60 with velocity 100.
  EXPECT_EQ(0, RunTool(plugin + " render --signal 0.1 --midi-events \"0:90 3c 64\" --out " + wav + " --quiet",
                       &output))
      << output;
  EXPECT_EQ(0, RunTool(plugin + " restore-state --in " + state, &output)) << output;
  EXPECT_NE(std::string::npos, output.find("Gain\tname \"Gain\"\tvalue 2.00")) << output;
  // A state cut short is refused with the file and the reason named.
  std::filesystem::resize_file(state, std::filesystem::file_size(state) - 7);
  EXPECT_NE(0, RunTool(plugin + " restore-state --in " + state, &output));
  EXPECT_NE(std::string::npos, output.find(state + ": the state's size field")) << output;
  EXPECT_NE(0, RunTool(plugin + " render --signal 0.1 --out " + wav + " --set Nothing=1", &output));
  EXPECT_NE(std::string::npos, output.find("unknown parameter")) << output;
  EXPECT_NE(0, RunTool("/nonexistent.so describe", &output));
  // Expects exactly 2 for a bad option value, where the refusals above accept any status but 0.
  EXPECT_EQ(2, RunTool(plugin + " render --out " + wav + " --script-time-budget 0", &output));
  EXPECT_NE(std::string::npos, output.find("--script-time-budget '0' is not a whole number")) << output;
  EXPECT_EQ(0, RunTool(plugin + " validate --quiet", &output)) << output;
}

TEST(AAXHost, ARefusedRenderLeavesTheEarlierOutput) {
  CTempDir dir;
  const std::string wav = dir / "out.wav";
  {
    // The inner scope closes the stream, so the text is on disk before the tool starts.
    std::ofstream earlier(wav, std::ios::binary);
    earlier << "the earlier output";
  }
  std::string output;
  EXPECT_EQ(HostCommon::kExitFailure,
            RunTool(std::string(AAX_FLOOD_PLUGIN) + " render --signal 0.1 --channels 1 --quiet --out " + wav,
                    &output));
  EXPECT_NE(std::string::npos, output.find("were refused")) << output;
  std::ifstream file(wav, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A plain comparison inside EXPECT_TRUE keeps a failure message down to the size, where
  // EXPECT_EQ would print the whole file.
  EXPECT_TRUE(text == "the earlier output") << "the file holds " << text.size() << " other bytes";
  // The refused render must not leave a partial file beside the output either.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}
