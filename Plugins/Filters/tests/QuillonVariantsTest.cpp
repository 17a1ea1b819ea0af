/*
 * Builds each filter variant from one shared set of creation settings and compares the channel
 * layouts it reports with expected tables. The fixture prepares those settings before each test,
 * pointing the home directory at a temporary folder. The first test runs through all eight
 * variants for table sizes, defaults and maximum counts. The others pick single configurations by
 * index, so reordering a variant's table breaks them even when its contents are unchanged.
 */
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/QuillonVariants.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace PluginsFilters {
namespace {

namespace DSP = Omber::Audio::DSP;

class QuillonVariantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.Path().c_str(), 1);
    // A value inherited from the calling shell would take precedence over HOME for code that
    // follows the XDG convention, so it is cleared to keep lookups inside the temporary folder.
    unsetenv("XDG_CONFIG_HOME");
    create_.factoryScriptsPath = home_.Path().c_str();
    create_.scriptFile = "none.cxx";
  }

  Omber::System::Testing::CTempFolder home_;
  CQuillonFilter::Create create_;
};

// The bus names and widths of one side, as "name:pins" joined with ",".
std::string Busses(const Omber::Containers::IConstVector<DSP::IBusInfo>& busses, bool withFirstPins = false) {
  std::string text;
  for (int i = 0; i < busses.GetCount(); ++i) {
    if (i > 0) text += ",";
    text += std::string(busses.Item(i).GetName()) + ":" + std::to_string(busses.Item(i).GetPinsCount());
    // The first pin is what exposes a wrong offset: two busses of 2 pins read 2@0 and 2@2, while
    // widths alone would look the same if both started at 0.
    if (withFirstPins) text += "@" + std::to_string(busses.Item(i).GetFirstPin());
  }
  return text;
}

TEST_F(QuillonVariantsTest, EachVariantOffersItsOwnTableAndMaximumCounts) {
  struct Case {
    const char* name;
    // Returns a raw pointer owned by the caller; the loop wraps each result in a unique_ptr at
    // once.
    std::function<CQuillonFilter*(const CQuillonFilter::Create&)> make;
    int configurations;
    int defaultIndex;
    int defaultInputs;
    int defaultOutputs;
    int maxInputs;
    int maxOutputs;
  };
  const Case cases[] = {
      {"Synth", [](const auto& c) { return new CQuillonSynth(c); }, 17, 1, 2, 16, 8, 16},
      {"WithSideChain", [](const auto& c) { return new CQuillonWithSideChain(c); }, 17, 1, 4, 2, 9, 8},
      {"AUSynth", [](const auto& c) { return new CQuillonAUSynth(c); }, 19, 1, 2, 16, 8, 16},
      {"Stereo", [](const auto& c) { return new CQuillonStereo(c); }, 2, 0, 4, 2, 4, 2},
      {"Mono", [](const auto& c) { return new CQuillonMono(c); }, 2, 0, 2, 1, 2, 1},
      {"StereoSynth", [](const auto& c) { return new CQuillonStereoSynth(c); }, 4, 0, 2, 16, 2, 16},
      {"MonoSynth", [](const auto& c) { return new CQuillonMonoSynth(c); }, 2, 0, 1, 8, 1, 8},
      {"Standalone", [](const auto& c) { return new CQuillonStandalone(c); }, 26, 1, 2, 2, 16, 16},
  };
  // No variant in the table has 3 as a default or maximum count, so a filter that adopted this
  // layout instead of its own would fail the count checks. It is declared outside the loop so that
  // it outlives every filter built from the settings.
  DSP::CProcessInfo ignored(3, 3);
  create_.processInfo = &ignored;
  const DSP::IProcessInfo* previous = nullptr;
  for (const Case& c : cases) {
    std::unique_ptr<CQuillonFilter> filter(c.make(create_));
    std::unique_ptr<CQuillonFilter> other(c.make(create_));
    std::unique_ptr<DSP::IFilter> clone(filter->Clone());
    const DSP::IProcessInfo& info = filter->GetProcessInfo();
    EXPECT_EQ(&info, &other->GetProcessInfo()) << c.name << ": shared by instances";
    EXPECT_EQ(&info, &clone->GetProcessInfo()) << c.name << ": and clones";
    // Only neighbouring rows are compared, and the first row is compared with null. The pointer is
    // used purely as an address and is never dereferenced after its filter is gone.
    EXPECT_NE(&info, previous) << c.name;
    previous = &info;
    // This has to be an ASSERT, because the default index is used to fetch an item next and must
    // lie inside the table. A failure ends the test, leaving the remaining variants unchecked.
    ASSERT_EQ(info.GetIOConfigurations().GetCount(), c.configurations) << c.name;
    EXPECT_EQ(info.GetDefaultConfiguration(), c.defaultIndex) << c.name;
    const DSP::IIOConfiguration& main = info.GetIOConfigurations().Item(c.defaultIndex);
    EXPECT_EQ(main.GetInputsInfo().GetCount(), c.defaultInputs) << c.name;
    EXPECT_EQ(main.GetOutputsInfo().GetCount(), c.defaultOutputs) << c.name;
    // The maximum can exceed the default layout: the side chain variant starts with 4 inputs but
    // has to report 9.
    EXPECT_EQ(info.GetInputsInfo().GetCount(), c.maxInputs) << c.name << ": largest counts of the table";
    EXPECT_EQ(info.GetOutputsInfo().GetCount(), c.maxOutputs) << c.name;
    // The maximum counts size the level outputs: two per metered channel.
    EXPECT_EQ(filter->GetPrivateOutputParamsInfo().GetCount(),
              3 + 4 * 48 + 3 * 32 + 2 * (c.maxInputs + c.maxOutputs) + 3)
        << c.name;
  }
}

TEST_F(QuillonVariantsTest, BussesStartWhereThePreviousOnesEnd) {
  CQuillonStereo stereo(create_);
  const auto& sideChain = stereo.GetProcessInfo().GetIOConfigurations().Item(0);
  EXPECT_EQ(Busses(sideChain.GetInputBussesInfo(), true), ":2@0,Side Chain:2@2");
  EXPECT_EQ(Busses(sideChain.GetOutputBussesInfo()), "Output:2");
  EXPECT_EQ(Busses(stereo.GetProcessInfo().GetIOConfigurations().Item(1).GetInputBussesInfo()), "Input:2");

  CQuillonWithSideChain withSideChain(create_);
  // The main bus takes pins 0 to 4, so the single side chain pin must be number 5.
  EXPECT_EQ(Busses(withSideChain.GetProcessInfo().GetIOConfigurations().Item(4).GetInputBussesInfo(), true),
            ":5@0,Side Chain:1@5");

  CQuillonSynth synth(create_);
  const auto& configurations = synth.GetProcessInfo().GetIOConfigurations();
  // An odd main width shifts every later bus: 3 main pins, six pairs starting at 3, 5, 7, 9, 11
  // and 13, then one last pin at 15, which fills all 16 outputs.
  EXPECT_EQ(Busses(configurations.Item(2).GetOutputBussesInfo(), true),
            "Main:3@0,Qln Aux 1:2@3,Qln Aux 2:2@5,Qln Aux 3:2@7,Qln Aux 4:2@9,Qln Aux 5:2@11,Qln Aux 6:2@13,"
            "Qln Aux 7:1@15");
  // Eight busses of one pin give 8 outputs here, whereas configurations 1 to 7 must each add up to
  // 16.
  EXPECT_EQ(configurations.Item(0).GetOutputsInfo().GetCount(), 8);
  EXPECT_EQ(Busses(configurations.Item(0).GetOutputBussesInfo()),
            "Main:1,Qln Aux 1:1,Qln Aux 2:1,Qln Aux 3:1,Qln Aux 4:1,Qln Aux 5:1,Qln Aux 6:1,Qln Aux 7:1");
  for (int i = 1; i < 8; ++i) EXPECT_EQ(configurations.Item(i).GetOutputsInfo().GetCount(), 16) << i;
  EXPECT_EQ(Busses(configurations.Item(16).GetOutputBussesInfo()), "Output:8");

  CQuillonAUSynth auSynth(create_);
  // The last of the 19 entries mixes widths: four busses of 2 and four of 1, or 12 outputs in
  // total.
  EXPECT_EQ(Busses(auSynth.GetProcessInfo().GetIOConfigurations().Item(18).GetOutputBussesInfo()),
            "Main:2,Qln Aux 1:2,Qln Aux 2:2,Qln Aux 3:2,Qln Aux 4:1,Qln Aux 5:1,Qln Aux 6:1,Qln Aux 7:1");

  CQuillonStereoSynth stereoSynth(create_);
  const auto& mono = stereoSynth.GetProcessInfo().GetIOConfigurations().Item(2);
  EXPECT_EQ(mono.GetOutputBussesInfo().GetCount(), 16);
  EXPECT_STREQ(mono.GetOutputBussesInfo().Item(15).GetName(), "Qln Aux 15");
}

TEST_F(QuillonVariantsTest, TheStandaloneConfigurationsAreNamed) {
  CQuillonStandalone standalone(create_);
  const auto& configurations = standalone.GetProcessInfo().GetIOConfigurations();
  int surround = 0, multiOut = 0, sideChainSurround = 0;
  for (int i = 0; i < configurations.GetCount(); ++i) {
    const std::string name = configurations.Item(i).GetName();
    // The comparison yields 0 or 1, so each sum counts the configurations bearing exactly that
    // name.
    surround += name == "Surround";
    multiOut += name == "Multi Out";
    sideChainSurround += name == "SC Srnd";
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. "SC Srnd" entries pass it too, so they are both counted above and checked here for a
    // single input bus.
    if (name.rfind("SC ", 0) == 0) {
      EXPECT_EQ(configurations.Item(i).GetInputBussesInfo().GetCount(), 1) << i << " " << name;
    }
  }
  EXPECT_EQ(surround, 6);
  EXPECT_EQ(multiOut, 8);
  EXPECT_EQ(sideChainSurround, 6);
  EXPECT_STREQ(configurations.Item(1).GetName(), "Stereo");
  EXPECT_STREQ(configurations.Item(25).GetName(), "Full I/O");
  EXPECT_EQ(configurations.Item(24).GetInputsInfo().GetCount(), 9);
}

}  // namespace
}  // namespace PluginsFilters
