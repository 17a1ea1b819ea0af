/*
 * Exercises the helpers that pick plug-in configurations and prepare property values, plus the
 * defaults of the plug-in data types. Config and Offered turn short channel lists into the
 * configuration objects the helpers take, and bring the answer back as plain indices. For the
 * initialisation tests a fake value records the calls it receives in a text log, so one string
 * comparison checks both which calls were made and their order. That log is cleared between calls,
 * as it otherwise keeps growing.
 */
#include <Omber/Audio/DSP/AudioInit.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Runtime/NamedObjectsFactory.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;

namespace {

// A configuration of busses given by their channel counts, or of loose pins
// when no bus is given.
DSP::CIOConfiguration Config(std::vector<int> inBusses, std::vector<int> outBusses, int inPins = 0,
                             int outPins = 0) {
  // Loose pins need the pin-count constructor, and both bus lists are then set to zero length so
  // that the pins are all the configuration has. As soon as either bus list is non-empty, the pin
  // arguments are ignored.
  if (inBusses.empty() && outBusses.empty()) {
    DSP::CIOConfiguration configuration(inPins, outPins);
    configuration.inputBussesInfo.SetCount(0, true);
    configuration.outputBussesInfo.SetCount(0, true);
    return configuration;
  }
  std::vector<DSP::CBusInfo> in, out;
  for (int pins : inBusses) in.emplace_back("b", pins);
  for (int pins : outBusses) out.emplace_back("b", pins);
  return DSP::CIOConfiguration(static_cast<int>(in.size()), static_cast<int>(out.size()), in.data(),
                               out.data(), "c");
}

// Returns indices into the given list, in the order the filter offers them. They are copied into a
// std::vector so that EXPECT_EQ can compare them with a literal list.
std::vector<int> Offered(std::vector<DSP::CIOConfiguration> configurations) {
  DSP::CProcessInfo info(static_cast<int>(configurations.size()), configurations.data(), 0);
  Core::Array<int> offered = AudioPluginUtils::FilterConfigurationsForProTools(info);
  return std::vector<int>(offered.begin(), offered.end());
}

}  // namespace

// A row holds the inputs and outputs passed in, then the two expected results. A zero side takes
// the other side's count, so 0 in and 1 out become 1 and 1; when both are zero they become 2 and
// 2. Differing non-zero counts such as 1 and 2 stay as they are.
TEST(AudioPluginUtils, UnifiedCountsFillAnEmptySide) {
  const int cases[][4] = {{0, 0, 2, 2}, {0, 1, 1, 1}, {2, 0, 2, 2}, {1, 2, 1, 2}};
  for (const auto& c : cases) {
    int inputs = c[0], outputs = c[1];
    AudioPluginUtils::GetUnifiedIOCount(inputs, outputs);
    EXPECT_EQ(inputs, c[2]);
    EXPECT_EQ(outputs, c[3]);
  }
  // The second overload takes the counts from a configuration and only writes its two arguments.
  // Starting them at -1 shows that both are written: 0 in and 2 out give 2 and 2.
  int inputs = -1, outputs = -1;
  AudioPluginUtils::GetUnifiedIOCount(DSP::CIOConfiguration(0, 2), inputs, outputs);
  EXPECT_EQ(inputs, 2);
  EXPECT_EQ(outputs, 2);
}

// Configurations with the same main input and output widths compete for one place. In the last
// case the main pairs are 1 to 2, 2 to 2 and 1 to 1, which sort as 1 to 1, 1 to 2, 2 to 2 and so
// give the indices 2, 0, 1.
TEST(AudioPluginUtils, TheAAXHostIsOfferedOneConfigurationPerMainLayout) {
  // Even an empty list yields index 0, so a caller gets one entry back and must not take it as
  // proof that a configuration exists.
  EXPECT_EQ(Offered({}), std::vector<int>{0});
  // The side-chained twin wins; of two plain twins the one with more output
  // busses, else the first.
  EXPECT_EQ(Offered({Config({2}, {2}), Config({2, 1}, {2})}), std::vector<int>{1});
  EXPECT_EQ(Offered({Config({2}, {2}), Config({2}, {2, 2})}), std::vector<int>{1});
  EXPECT_EQ(Offered({Config({2}, {2}), Config({2}, {2})}), std::vector<int>{0});
  // The side chain outranks the number of output busses: index 0 wins with a single output bus
  // against a twin that has two.
  EXPECT_EQ(Offered({Config({2, 1}, {2}), Config({2}, {2, 2})}), std::vector<int>{0});
  // Too many channels on a bus, or loose pins beyond 8.
  EXPECT_EQ(Offered({Config({10}, {2}), Config({}, {}, 9, 2), Config({}, {}, 8, 8)}), std::vector<int>{2});
  // Ordered by main inputs, then main outputs.
  EXPECT_EQ(Offered({Config({1}, {2}), Config({2}, {2}), Config({1}, {1})}), (std::vector<int>{2, 0, 1}));
}

TEST(AudioPluginUtils, SideChainsAreMoreThanOneInputBus) {
  DSP::CIOConfiguration plain = Config({2}, {2}), chained = Config({2, 2}, {2});
  EXPECT_FALSE(AudioPluginUtils::HasConfigSideChain(plain));
  EXPECT_TRUE(AudioPluginUtils::HasConfigSideChain(chained));
  std::vector<DSP::CIOConfiguration> both{plain, chained};
  // The answer for a whole process info is true when one of its configurations has a side chain.
  // The next check passes the same array with a count of 1, which hides the chained entry and
  // turns the answer to false.
  EXPECT_TRUE(AudioPluginUtils::HasSideChainInput(DSP::CProcessInfo(2, both.data(), 0)));
  EXPECT_FALSE(AudioPluginUtils::HasSideChainInput(DSP::CProcessInfo(1, both.data(), 0)));
}

namespace {

// A value that offers every interface the initialisation looks for and
// records what it was given.
class CAudioValue : public DataModel::Objects::CEmptyDynamicPropertyValue,
                    public DSP::ISampleRate,
                    public DSP::IAudioInit,
                    public IPreferencesConnect,
                    public IMetadataConnect {
 public:
  explicit CAudioValue(bool offersAll) : offersAll_(offersAll) {}
  // The ids are compared as text, not by pointer. The cast to the wanted interface before the
  // conversion to void* is essential: with several base classes each interface can sit at its own
  // address, and a plain this would point the caller at the wrong one.
  void* CastTo(const char* id) override {
    if (!offersAll_ || id == nullptr) return nullptr;
    if (std::strcmp(id, Runtime::TTypeInfo<DSP::ISampleRate>::id) == 0)
      return static_cast<DSP::ISampleRate*>(this);
    if (std::strcmp(id, Runtime::TTypeInfo<DSP::IAudioInit>::id) == 0)
      return static_cast<DSP::IAudioInit*>(this);
    if (std::strcmp(id, Runtime::TTypeInfo<IPreferencesConnect>::id) == 0)
      return static_cast<IPreferencesConnect*>(this);
    if (std::strcmp(id, Runtime::TTypeInfo<IMetadataConnect>::id) == 0)
      return static_cast<IMetadataConnect*>(this);
    return nullptr;
  }
  void SetSampleRate(double rate) override {
    rate_ = rate;
    log += "rate;";
  }
  double GetSampleRate() const override { return rate_; }
  void AudioInit(const DSP::AudioInitData& data) override {
    log += "init " + std::to_string(data.maxBlockSize) + ";";
  }
  void ConnectPreferences(const Runtime::INamedObjectsFactory&) override { log += "preferences;"; }
  void DisconnectPreferences() override {}
  void ConnectMetadata(const Runtime::INamedObjectsFactory&) override { log += "metadata;"; }
  void DisconnectMetadata() override {}
  std::string log;

 private:
  bool offersAll_;
  // Differs from the 48000 used in the test, so the first initialisation has a rate to change and
  // the second finds it already set.
  double rate_ = 44100.0;
};

// A factory that builds nothing. CAudioValue ignores the factory it is handed, so all the test
// needs is a non-null object to pass.
class CPreferences : public Runtime::INamedObjectsFactory {
 public:
  void* BuildObjectWithType(const char*, const char*, System::IThreadInvoker*) const override {
    return nullptr;
  }
  bool DestroyObjectWithType(void*, const char*) const override { return false; }
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override { return nullptr; }
};

}  // namespace

// The log fixes the order: preferences are connected first, then the rate is set, then AudioInit
// runs. The second argument stays null throughout, and no metadata entry appears although the
// value offers that interface.
TEST(AudioPluginUtils, InitialisingAValueUsesOnlyWhatItOffers) {
  CPreferences preferences;
  DSP::AudioInitData init;
  init.sampleRate = 48000.0;
  init.maxBlockSize = 256;
  CAudioValue value(true);
  AudioPluginUtils::InitAudioPropertyValueMinimal(value, nullptr, &preferences, &init);
  EXPECT_EQ(value.log, "preferences;rate;init 256;");
  value.log.clear();
  AudioPluginUtils::InitAudioPropertyValueMinimal(value, nullptr, &preferences, &init);
  EXPECT_EQ(value.log, "preferences;init 256;");  // the rate is already right
  value.log.clear();
  // Without init data both the rate and the AudioInit call are left out, while the preferences are
  // still connected.
  AudioPluginUtils::InitAudioPropertyValueMinimal(value, nullptr, &preferences, nullptr);
  EXPECT_EQ(value.log, "preferences;");

  // Here CastTo returns null for each id, so the helper has to skip all the steps instead of
  // calling through a null interface.
  CAudioValue plain(false);
  AudioPluginUtils::InitAudioPropertyValueMinimal(plain, nullptr, &preferences, &init);
  EXPECT_EQ(plain.log, "");
}

TEST(AudioPluginData, DefaultsAndPackageTexts) {
  CAudioPluginData data;
  EXPECT_EQ(data.outputDataRate, 50.0);
  EXPECT_EQ(data.features.undoHistoryLimit, 128);
  EXPECT_EQ(data.features.factoryPresetsSubfolderMode, 2);
  EXPECT_FALSE(data.features.cpuLoadMeasuring);
  EXPECT_FALSE(data.features.customPropertiesOnEditorThread);
  EXPECT_FALSE(data.features.midiWorkOnEditorIdle);

  // Null texts read back as empty strings, so callers can use the getters without a null check.
  CPackageInfo empty(nullptr, nullptr, nullptr);
  EXPECT_STREQ(empty.GetManufacturerName(), "");
  CPackageInfo filled("M", "P", "C");
  EXPECT_STREQ(filled.GetComponentName(), "C");
  // SetInfo overwrites filled texts with empty ones too; it does not keep the old text where the
  // new one is empty.
  filled.SetInfo(empty);
  EXPECT_STREQ(filled.GetManufacturerName(), "");
  EXPECT_STREQ(filled.GetPackageName(), "");

  // Two calls must return the same object, so the address of a type info can stand for its type.
  EXPECT_EQ(&Runtime::TTypeInfo<IPreferencesConnect>::GetInstance(),
            &Runtime::TTypeInfo<IPreferencesConnect>::GetInstance());
  EXPECT_STREQ(Runtime::TTypeInfo<IPreferencesConnect>::GetInstance().GetId(),
               "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}");
  EXPECT_STREQ(Runtime::TTypeInfo<IAudioPlugin>::GetInstance().GetName(), "IAudioPlugin");
}
