// The plug-in factory functions over the example project that the module
// start-up of this test binary read from its data folder, the refusal when
// no project loaded, and an exported bundle whose module finds its project.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginGUI/AudioPluginSkinGUI.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/Module.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Plugins/Player/QlnPlayerBuilder.h>
#include <Plugins/Player/QlnPlayerProject.h>
#include <Plugins/Player/QuillonPlayer.h>
#include <Plugins/PluginFactory/PluginFactory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace OmberExt::PluginFactory {
namespace {

using Omber::System::Testing::CTempFolder;

// Checks the factory functions against real projects: directly for the metadata, through a host
// driver for sound, menu and meter, and through an exported bundle for a second module. The
// functions read one state per module, which _StartUpModule replaces, so a test that points it at
// a temporary folder changes what every later call sees. The fixture therefore restarts the module
// on its own data folder after each test. The lists of shown alerts outlive a test as well, so
// they are emptied before each one.
class PluginFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::appkit::null::ClearAlertScript();
    pf::appkit::null::ClearShownAlerts();
  }
  // Back to what the module read when it loaded.
  void TearDown() override { _StartUpModule(nullptr); }
};

TEST_F(PluginFactory, ValuesOfTheExampleProject) {
  EXPECT_TRUE(CheckCanCreatePlugin());
  EXPECT_TRUE(pf::appkit::null::ShownAlerts().empty());

  const auto* product = GetProductInfo();
  ASSERT_NE(product, nullptr);
  EXPECT_STREQ(product->GetName(), "Stereo Filter");
  EXPECT_STREQ(product->GetShortName(), "StFilter");
  EXPECT_STREQ(product->GetManufacturerName(), "Velmora Audio");
  EXPECT_STREQ(product->GetVersion(), "1.0.0");
  EXPECT_EQ(product->GetCategory(), Omber::Audio::DSP::FilterCategory::kFilter);
  const auto* package = GetPackageInfo();
  ASSERT_NE(package, nullptr);
  EXPECT_STREQ(package->GetManufacturerName(), "Velmora Audio");
  EXPECT_STREQ(package->GetPackageName(), "Stereo Filter");
  EXPECT_STREQ(package->GetComponentName(), "StereoFilter");

  EXPECT_EQ(GetIdentifier(), 0x5653666Cu);           // "VSfl"
  EXPECT_EQ(GetAppleManufacturerId(), 0x56656C6Du);  // "Velm"
  EXPECT_EQ(GetAvidManufacturerId(), 0x56656C6Du);
  EXPECT_STREQ(GetManufacturerReverseId(), "com.velmora-audio");
  // Text order, which differs from the stored order in the first three groups: the leading 0x82 is
  // read from guid.bytes[3], and 0x58 from guid.bytes[5].
  const std::array<std::uint8_t, 16> guid = {0x82, 0x25, 0x68, 0x18, 0x58, 0x0E, 0x4B, 0xB5,
                                             0xA0, 0x98, 0x6B, 0x64, 0x0E, 0x4E, 0x98, 0xE0};
  EXPECT_EQ(GetVST3Identifier(), guid);
  EXPECT_EQ(GetOutputDataSampleRate(), 30.0);
  EXPECT_FALSE(CanMono());

  const auto features = GetFeatures();
  EXPECT_EQ(features.undoHistoryLimit, 128);
  EXPECT_FALSE(features.hostDescriptionFlag1);
  EXPECT_EQ(features.factoryPresetsSubfolderMode, 2);
  EXPECT_TRUE(features.cpuLoadMeasuring);
  EXPECT_TRUE(features.hostDescriptionFlag2);
  EXPECT_TRUE(features.timerOutputUpdate);
  EXPECT_TRUE(features.hostDescriptionFlag3);
  EXPECT_FALSE(features.hostDescriptionFlag4);
  EXPECT_FALSE(features.hostDescriptionFlag5);
  EXPECT_FALSE(features.customPropertiesOnEditorThread);
  EXPECT_FALSE(features.midiWorkOnEditorIdle);

  EXPECT_TRUE(features.savingEnabled);

  // The project has "Skins/default.xml": its editor is the skin editor.
  std::unique_ptr<Omber::Audio::Plugin::IPluginGUI> editor(BuildGUI());
  // A null editor also casts to null, so this fails both for a missing editor and for one of
  // another type.
  EXPECT_NE(dynamic_cast<Omber::Audio::Plugin::CAudioPluginSkinGUI*>(editor.get()), nullptr);
}

TEST_F(PluginFactory, RefusesEveryInstanceWithABoxWhenTheProjectDidNotLoad) {
  CTempFolder folder;
  // The folder is still empty, so there is no Resources/plugin.dat to load and dataOk becomes
  // false.
  _StartUpModule(folder.Path().c_str());
  // Two rounds, because the refusal is not remembered: each call has to add one more box.
  for (int call = 0; call < 2; ++call) {
    EXPECT_FALSE(CheckCanCreatePlugin());
    // Has to stop the test on failure, since back() on an empty list is undefined.
    ASSERT_EQ(pf::appkit::null::ShownAlerts().size(), static_cast<size_t>(call + 1));
    const auto& box = pf::appkit::null::ShownAlerts().back();
    EXPECT_EQ(box.informativeText, "Failed to load plug-in: detected corrupted plug-in data.");
    EXPECT_EQ(box.messageText, "Load Plugin Error");
    EXPECT_EQ(box.style, NSAlertStyleInformational);
  }
  // BuildFilter tests dataOk itself, so it gives null even to a caller that ignores the refusal
  // above.
  EXPECT_EQ(BuildFilter(), nullptr);

  // A damaged project file is refused the same way.
  folder.File("Resources/plugin.dat", "<Root default_output_data_rate=\"fast\"/>");
  // The load result is kept from the last start-up, so the new file counts for nothing until this
  // runs again.
  _StartUpModule(folder.Path().c_str());
  EXPECT_FALSE(CheckCanCreatePlugin());
}

// Byte i of the text is 0x11 * i, so all sixteen bytes differ and any wrong index in the
// reordering shows up. The project is the example with its GUID replaced, saved and read back,
// which also takes the GUID through the file.
TEST_F(PluginFactory, GUIDTextPairsGiveTheIdentifierBytesInOrder) {
  CTempFolder folder;
  PluginsFilters::CQlnPlayerProject project;
  project.SetDataFolderPath(EXAMPLE_PROJECT_DIR);
  ASSERT_TRUE(project.AutoLoadProjectFile());
  ASSERT_TRUE(project.GetMetadata().GetIdentification().SetGUIDAsString("00112233445566778899aabbccddeeff"));
  std::filesystem::create_directories(folder / "Resources");
  ASSERT_TRUE(project.SaveProjectFile((folder / "Resources/plugin.dat").c_str()));
  _StartUpModule(folder.Path().c_str());
  ASSERT_TRUE(CheckCanCreatePlugin());
  std::array<std::uint8_t, 16> expected{};
  // The largest value is 0x11 * 15 = 0xFF, so the cast loses nothing.
  for (int i = 0; i < 16; ++i) expected[i] = static_cast<std::uint8_t>(0x11 * i);
  EXPECT_EQ(GetVST3Identifier(), expected);
}

TEST_F(PluginFactory, ExportedBundleModuleFindsItsOwnProject) {
  CTempFolder folder;
  PluginsFilters::CQlnPlayerProject project;
  project.SetDataFolderPath(EXAMPLE_PROJECT_DIR);
  ASSERT_TRUE(project.AutoLoadProjectFile());
  // Name and identifier are changed so that the probe's answers cannot be mistaken for those of
  // the example project this binary loaded.
  project.GetMetadata().GetProductInfo().SetName("Exported Filter");
  ASSERT_TRUE(project.GetMetadata().GetIdentification().SetIdAsString("ExFl"));
  PluginsFilters::CQlnPlayerBuilder builder;
  builder.sourceScriptPath = EXAMPLE_PROJECT_DIR "/Resources/dsp-scripts/default.cxx";
  builder.playerExecutablePath = PLAYER_PROBE_MODULE;
  builder.targetPlatform = "au.mac";
  // Held by pointer, so the project has to stay alive until CreatePlugin returns.
  builder.exportedProject = &project;
  ASSERT_TRUE(builder.CreatePlugin((folder / "Exported.component").c_str(), nullptr));

  // Loaded as a host loads it: through the bundle's property list.
  CFBundleRef bundle = Omber::System::Module::LoadBundle((folder / "Exported.component").c_str(), nullptr);
  ASSERT_NE(bundle, nullptr);
  using TProbe = bool (*)(char*, int, std::uint32_t*);
  // The symbol comes without a type: TProbe must be kept equal to PlayerProbe's signature by hand,
  // as the compiler cannot compare them.
  auto probe = reinterpret_cast<TProbe>(Omber::System::Module::LoadBundleSymbol(bundle, "PlayerProbe"));
  ASSERT_NE(probe, nullptr);
  char name[64];
  std::uint32_t identifier = 0;
  // The probe copies the name into this buffer, cutting it to 63 characters and a terminator, and
  // returns the module's own CheckCanCreatePlugin.
  EXPECT_TRUE(probe(name, sizeof name, &identifier));
  EXPECT_STREQ(name, "Exported Filter");
  EXPECT_EQ(identifier, 0x4578466Cu);  // "ExFl"
  // This binary's own project is a different one.
  EXPECT_STREQ(GetProductInfo()->GetName(), "Stereo Filter");
  // Comes last, because probe points into the module's code.
  Omber::System::Module::UnLoadBundle(bundle);
}

TEST_F(PluginFactory, BuildFilterGivesThePlayerThatAGlueRunsThroughTheInternals) {
  Omber::Audio::Plugin::CAudioPluginData data;
  data.filter = BuildFilter();
  ASSERT_NE(data.filter, nullptr);
  const auto* player = dynamic_cast<const PluginsFilters::CQuillonPlayer*>(data.filter);
  ASSERT_NE(player, nullptr);
  // The four entries of inputParameters in the example's default.cxx, already known when
  // BuildFilter returns.
  EXPECT_EQ(player->GetPublishedScriptInputParamsCount(), 4);
  data.editor = BuildGUI();
  data.productInfo = GetProductInfo();
  data.packageInfo = GetPackageInfo();
  data.outputDataRate = GetOutputDataSampleRate();
  data.features = GetFeatures();
  data.modelFactoryCallback = RegisterModelFactories;
  Omber::Audio::Plugin::Testing::CTestSettings settings;
  Omber::Audio::Plugin::Testing::CHostDriver host(data, "Test", &settings);
  host.Initialize(48000.0, 512, 2, 2);

  // The bypass, then the script's own parameters.
  ASSERT_EQ(host.Inputs().GetCount(), 5);
  const char* names[] = {"Cutoff", "Resonance", "Gain", "Mode"};
  // Index 0 is the bypass, so script parameter i sits at host index i + 1.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(host.Inputs().Parameter(i + 1).GetInfo().GetName(), names[i]);
  // Cutoff to 500 Hz. Mode stays at its default 0, the low-pass, and Gain at 0 dB, which the
  // levels below rely on.
  host.SetParameter(1, 500.0);

  // Plays a sine of amplitude 0.5 for 16 blocks of 512 samples, about 171 ms at 48 kHz, and
  // returns the left channel's peak in the last block. The phase runs on across blocks through
  // block * 512 + k, so no block edge adds a click.
  auto peakAfter = [&](double frequency) {
    std::vector<float> left(512), right(512);
    float peak = 0;
    for (int block = 0; block < 16; ++block) {
      for (int k = 0; k < 512; ++k)
        left[k] = right[k] =
            static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * (block * 512 + k) / 48000.0));
      float* channels[] = {left.data(), right.data()};
      // Input and output are the same buffers, so left holds the filtered signal afterwards.
      host.Process(channels, channels, 512);
      // Starting over for each block drops the filter's settling from the result.
      peak = 0;
      for (float v : left) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  };
  // 10 kHz is 20 times the cutoff, where a second-order low-pass leaves roughly 1/400 of the
  // level: 0.5 becomes about 0.001.
  EXPECT_LT(peakAfter(10000), 0.01f);
  // 100 Hz is well inside the pass band, and its period of 480 samples fits in one block, so the
  // true peak is seen. This run must stay the last one, as the meter check below expects its
  // level.
  EXPECT_NEAR(peakAfter(100), 0.5f, 0.05f);
  // The script's meter reaches the host: a peak of 0.5 is about -6 dB.
  ASSERT_EQ(host.Outputs().GetCount(), 1);
  EXPECT_STREQ(host.Outputs().Parameter(0).GetInfo().GetName(), "Level");
  // 20 * log10(0.5) is -6.02 dB; the tolerance leaves room for the slight lift the resonance gives
  // at 100 Hz.
  EXPECT_NEAR(host.GetOutputParameter(0), -6.0, 1.0);
}

TEST_F(PluginFactory, ThePlayersEditorMainMenu) {
  // The fixture empties the alert lists but not the menu records, so this test does it itself.
  pf::appkit::null::ClearShownMenus();
  pf::appkit::null::ClearMenuScript();
  Omber::Audio::Plugin::Testing::CTestSettings settings;
  // A one-widget skin in the settings folder, complete on disk once this statement ends, as the
  // temporary stream closes there. It has no part in BuildGUI's choice, which rests on the skin
  // found in the module's data folder at start-up.
  std::ofstream(settings.GetFolder() + "/data/Skins/default.xml")
      << "<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>";
  Omber::Audio::Plugin::CAudioPluginData data;
  data.filter = BuildFilter();
  data.editor = BuildGUI();
  data.productInfo = GetProductInfo();
  data.packageInfo = GetPackageInfo();
  data.features = GetFeatures();
  auto* editor = dynamic_cast<Omber::Audio::Plugin::CAudioPluginSkinGUI*>(data.editor);
  ASSERT_NE(editor, nullptr);
  Omber::Audio::Plugin::Testing::CHostDriver host(data, "AU", &settings);
  host.Initialize(48000.0, 512, 2, 2);
  Omber::GUI::CFrameWindow window;
  ASSERT_TRUE(window.Create(static_cast<objc_object*>(nullptr)));
  ASSERT_TRUE(editor->Open(window.GetContentWidget()->GetOSRef()));

  editor->OpenMenu();
  ASSERT_FALSE(pf::appkit::null::ShownMenus().empty());
  std::vector<std::string> titles;
  for (const auto& item : pf::appkit::null::ShownMenus().back().items)
    titles.push_back(item.separator ? "-" : item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Presets", "-", "Undo", "Redo", "-", "Preset Settings...",
                                              "Global Settings...", "-", "About"}));
  // The editor was opened inside the window's content widget, so it closes before the window goes.
  editor->Close();
  window.Destroy();
}

// An instance's editor takes the script's counts from the instance's player
// when the script's text is the one that player loaded, instead of loading
// the script once more beside it (a second engine, with memory and load time
// of its own). The script here never ends its initialisation, so each load
// lasts the whole time budget: the editor is built well within it for the
// same text, and loads the script again once the text has changed.
TEST_F(PluginFactory, TheEditorReusesTheCountsOfThePlayerOfTheSameScript) {
  CTempFolder folder;
  // Works on a copy, because the script is rewritten twice below.
  std::filesystem::copy(EXAMPLE_PROJECT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
  const std::string script = folder / "Resources/dsp-scripts/default.cxx";
  std::string text;
  {
    std::ifstream in(script);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string::size_type at = text.find("void initialize() {");
  ASSERT_NE(at, std::string::npos);
  // 19 is the length of the searched text, so exactly the function's opening is replaced and its
  // old body follows the endless loop.
  text.replace(at, 19, "int spins = 0;\nvoid initialize() {\n  while (true) spins++;");
  std::ofstream(script, std::ios::trunc) << text;
  // Also clears the remembered counts, so the editor's can come only from the BuildFilter below.
  _StartUpModule(folder.Path().c_str());
  ASSERT_TRUE(CheckCanCreatePlugin());
  constexpr auto kBudget = std::chrono::milliseconds(3000);
  // Removes the variable even when an ASSERT leaves the test early. Its value must match kBudget,
  // or the timing checks lose their meaning.
  struct CBudget {
    CBudget() { setenv("OMBER_SCRIPT_TIME_BUDGET_MS", "3000", 1); }
    ~CBudget() { unsetenv("OMBER_SCRIPT_TIME_BUDGET_MS"); }
  } budget;
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Omber::Audio::DSP::IFilter> filter(BuildFilter());
  ASSERT_NE(filter, nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kBudget) << "the instance's own load";

  start = std::chrono::steady_clock::now();
  // The file still equals the text kept by BuildFilter, so the counts are handed over and no load
  // is needed.
  std::unique_ptr<Omber::Audio::Plugin::IPluginGUI> editor(BuildGUI());
  EXPECT_NE(editor, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kBudget) << "the script was loaded again";

  // The whole text is compared, so even a comment that changes no behaviour makes the kept counts
  // unusable.
  std::ofstream(script, std::ios::app) << "// changed\n";
  start = std::chrono::steady_clock::now();
  editor.reset(BuildGUI());
  EXPECT_NE(editor, nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kBudget) << "a changed script is loaded for its counts";
}

}  // namespace
}  // namespace OmberExt::PluginFactory
