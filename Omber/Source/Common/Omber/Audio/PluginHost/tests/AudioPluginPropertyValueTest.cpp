// The hosted plug-in slot's base: a handle shared by copies, never equal to
// another value, and the processor initialised once per change of the
// set-up, limited to what the channel map and the plug-in offer.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Runtime/NamedObjectsFactory.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

// One recorded Initialize call. The init data is held by value, so tests can compare earlier calls
// after later ones.
struct InitCall {
  double sampleRate;
  DSP::FilterInitData init;
};

// An empty parameter list: with a count of 0 no index is valid, so reaching Item aborts the test
// run instead of returning a made-up reference.
class CNoParameters : public Containers::IVector<Plugin::IAudioProcessor::Parameter> {
 public:
  int GetCount() const override { return 0; }
  const Plugin::IAudioProcessor::Parameter& Item(int) const override { std::abort(); }
  Plugin::IAudioProcessor::Parameter& Item(int) override { std::abort(); }
};

// A processor of fixed pins that records its initialisations.
class CSpyProcessor : public Plugin::IAudioProcessor {
 public:
  // The call list belongs to the test and is held by reference, so it must outlive the processor;
  // the test can then read it without reaching into the plug-in.
  CSpyProcessor(int inputs, int outputs, std::vector<InitCall>& calls)
      : info_(inputs, outputs), calls_(calls) {}
  void Initialize(double sampleRate, const DSP::FilterInitData& init) override {
    calls_.push_back({sampleRate, init});
  }
  const DSP::IProcessInfo& GetProcessInfo() const override { return info_; }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return info_; }
  int GetTailSize() const override { return 0; }
  int GetLatency() const override { return 0; }
  void StartProcess() override {}
  void Process(const DSP::FilterProcessData&) override {}
  void ResetState() override {}
  void StopProcess() override {}
  void SetBypass(bool) override {}
  bool IsBypassed() const override { return false; }
  Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
  Containers::IVector<Parameter>& GetParameters() override { return parameters_; }
  const Containers::IConstVector<Parameter>& GetParameters() const override { return parameters_; }
  void AutomateParameter(int, double) override {}

 private:
  DSP::CProcessInfo info_;
  CNoParameters parameters_;
  std::vector<InitCall>& calls_;
};

class CNoPresets : public Containers::IVector<Plugin::IPreset> {
 public:
  int GetCount() const override { return 0; }
  const Plugin::IPreset& Item(int) const override { std::abort(); }
  Plugin::IPreset& Item(int) override { std::abort(); }
};

// A plug-in of 2 inputs and 2 outputs that records its initialisations and
// its destruction.
class CSpyPlugin : public virtual Plugin::IAudioPlugin {
 public:
  // `destroyed` is a reference to a flag of the test's, which stays readable after the plug-in is
  // gone.
  CSpyPlugin(std::vector<InitCall>& calls, bool& destroyed)
      : processor_(2, 2, calls), destroyed_(destroyed) {}
  ~CSpyPlugin() override { destroyed_ = true; }
  const DSP::IConstFilterProductInfo& GetInfo() const override { return info_; }
  Plugin::IAudioProcessor& GetProcessor() override { return processor_; }
  Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Containers::IVector<Plugin::IPreset>& GetPresets() override { return presets_; }
  System::IFileLoader* GetPresetFileLoader() override { return nullptr; }
  System::IFileSaver* GetPresetFileSaver() override { return nullptr; }
  Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

 private:
  DSP::CFilterProductInfo info_;
  CSpyProcessor processor_;
  CNoPresets presets_;
  bool& destroyed_;
};

// A slot with a public way to store a plug-in, as the format slots do.
class CTestSlot : public CAudioPluginPropertyValue {
 public:
  CTestSlot() = default;
  // Copying adds nothing to the base's copy, so the sharing seen by the tests is the base class's
  // own behaviour.
  CTestSlot(const CTestSlot& other) = default;
  // The handle takes ownership of the plug-in. It is initialised at once only if a set-up with a
  // positive sample rate was requested before; otherwise that waits for a later AudioInit.
  void Store(Plugin::IAudioPlugin* plugin) {
    SetPluginHandle(new OwnedPluginHandle(plugin));
    if (GetRequestedInitData().sampleRate > 0) InitializePlugin(true);
  }
  IDynamicPropertyValue* Clone() const override { return new CTestSlot(*this); }
  Core::CCharString GetPluginName() const override { return Core::CCharString("spy"); }
  void ConnectPreferences(const Runtime::INamedObjectsFactory&) override {}
  void DisconnectPreferences() override {}
  const char* GetType() const override { return Runtime::TTypeInfo<CAudioPluginPropertyValue>::id; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

// Doubles the requested block size, or adds `extra` to it.
class CDoublingConfig : public DSP::IAudioInitConfig {
 public:
  // Holding `extra` by reference lets a test change the adjustment after the slot has been
  // connected.
  explicit CDoublingConfig(int& extra) : extra_(extra) {}
  DSP::AudioInitData AdjustAudioInit(const DSP::IProcessInfo&, const DSP::AudioInitData& requested) override {
    DSP::AudioInitData adjusted = requested;
    // A request of 100 becomes 200 with `extra` at 0 and 201 with `extra` at 1.
    adjusted.maxBlockSize = requested.maxBlockSize * 2 + extra_;
    return adjusted;
  }

 private:
  int& extra_;
};

// A metadata factory that can build one object, the doubling adjuster, and answers null to other
// requests.
class CMetadata : public Runtime::INamedObjectsFactory {
 public:
  explicit CMetadata(int& extra) : extra_(extra) {}
  void* BuildObjectWithType(const char* objectId, const char* interfaceId,
                            System::IThreadInvoker*) const override {
    if (std::string(objectId) != "AudioInitConfig" ||
        std::string(interfaceId) != Runtime::TTypeInfo<DSP::IAudioInitConfig>::id)
      return nullptr;
    // The cast to the interface comes before the conversion to void*, because the receiver can
    // only cast back correctly to the exact type that was converted.
    return static_cast<DSP::IAudioInitConfig*>(new CDoublingConfig(extra_));
  }
  bool DestroyObjectWithType(void*, const char*) const override { return false; }
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override { return nullptr; }

 private:
  int& extra_;
};

// Sets just the fields these tests vary; the others keep the defaults of AudioInitData.
DSP::AudioInitData HostSetup(double rate, int block, int inputs, int outputs) {
  DSP::AudioInitData data;
  data.sampleRate = rate;
  data.maxBlockSize = block;
  data.connectedInputs = inputs;
  data.connectedOutputs = outputs;
  return data;
}

TEST(AudioPluginSlot, ACopySharesThePluginAndNeverEqualsItsSource) {
  std::vector<InitCall> calls;
  // The flag and the call list are declared before the slot, so they are destroyed after it: the
  // plug-in's destructor still writes to the flag.
  bool destroyed = false;
  auto slot = std::make_unique<CTestSlot>();
  EXPECT_EQ(slot->GetRefCountPlugin(), nullptr);
  EXPECT_EQ(slot->CastTo(Runtime::TTypeInfo<Plugin::IAudioPlugin>::id), nullptr);
  auto* plugin = new CSpyPlugin(calls, destroyed);
  slot->Store(plugin);

  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(slot->Clone());
  // The interface is reached through its type id, as code that knows only the property value would
  // do. The static_cast must name the same type as the id.
  auto* copySlot = static_cast<IAudioPluginPropertyValue*>(
      copy->CastTo(Runtime::TTypeInfo<IAudioPluginPropertyValue>::id));
  ASSERT_NE(copySlot, nullptr);
  EXPECT_EQ(copySlot->GetRefCountPlugin(), slot->GetRefCountPlugin());
  EXPECT_FALSE(slot->Equals(*copy));
  // Even a slot compared with itself is unequal, so Equals cannot be used as an identity test; the
  // shared handle above shows that two slots hold the same plug-in.
  EXPECT_FALSE(slot->Equals(*slot));
  // `plugin` is converted before comparing, since IAudioPlugin is a virtual base and its address
  // may differ from that of the CSpyPlugin object.
  EXPECT_EQ(copy->CastTo(Runtime::TTypeInfo<Plugin::IAudioPlugin>::id),
            static_cast<Plugin::IAudioPlugin*>(plugin));
  EXPECT_EQ(slot->CastTo("{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_EQ(slot->CastTo(nullptr), nullptr);

  // The source goes first, so the copy's share of the handle is all that keeps the plug-in alive;
  // dropping the copy then destroys it, and `plugin` dangles from there on.
  slot.reset();
  EXPECT_FALSE(destroyed) << "the copy still holds the plug-in";
  copy.reset();
  EXPECT_TRUE(destroyed);
}

TEST(AudioPluginSlot, InitialisesOncePerChangeLimitedToThePluginsChannels) {
  std::vector<InitCall> calls;
  bool destroyed = false;
  CTestSlot slot;
  slot.Store(new CSpyPlugin(calls, destroyed));
  EXPECT_TRUE(calls.empty()) << "no set-up yet: the plug-in stays uninitialised";

  // Storing came before any set-up, so this first request is what initialises the plug-in; the
  // identical second one must not add a call.
  slot.AudioInit(HostSetup(48000, 256, 2, 2));
  slot.AudioInit(HostSetup(48000, 256, 2, 2));
  ASSERT_EQ(calls.size(), 1u) << "two equal set-ups initialise once";
  EXPECT_EQ(calls[0].sampleRate, 48000);
  EXPECT_EQ(calls[0].init.maxBlockSize, 256);
  EXPECT_EQ(calls[0].init.maxDerivatives, 2);
  EXPECT_FALSE(calls[0].init.resetToDefaults);

  DSP::CProcessorIOMap map;
  // The two sides are limited separately against a plug-in of 2 inputs and 2 outputs: 4 mapped
  // inputs are cut to 2, while 1 mapped output is already below the limit and stays 1.
  map.SetInputsCount(4);
  map.SetOutputsCount(1);
  slot.SetAudioIOMap(map);
  slot.SetAudioIOMap(map);
  ASSERT_EQ(calls.size(), 2u) << "an equal map changes nothing";
  EXPECT_EQ(calls[1].init.inputsCount, 2) << "4 mapped inputs on a 2-input plug-in";
  EXPECT_EQ(calls[1].init.outputsCount, 1);

  // Only the sample rate differs from the earlier set-up, and that alone is enough for a third
  // call.
  slot.AudioInit(HostSetup(44100, 256, 2, 2));
  EXPECT_EQ(calls.size(), 3u);
}

TEST(AudioPluginSlot, TheMetadataAdjusterChangesTheSetupAndIsAskedEachTime) {
  std::vector<InitCall> calls;
  bool destroyed = false;
  int extra = 0;
  // Declared before the slot, so that the metadata outlives the slot connected to it.
  CMetadata metadata(extra);
  CTestSlot slot;
  slot.ConnectMetadata(metadata);
  slot.Store(new CSpyPlugin(calls, destroyed));
  slot.AudioInit(HostSetup(48000, 100, 2, 2));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].init.maxBlockSize, 200);
  // The effective data holds the adjusted size, 100 * 2 + 0 = 200, not the 100 the host asked for.
  EXPECT_EQ(slot.GetEffectiveInitData().maxBlockSize, 200);

  // The adjuster gives 200 again, so there is nothing new to initialise.
  slot.AudioInit(HostSetup(48000, 100, 2, 2));
  EXPECT_EQ(calls.size(), 1u);
  // The host's request stays at 100 while the adjusted size moves from 200 to 201. Comparing
  // requests alone would miss this change, so the adjusted set-up has to be compared.
  extra = 1;
  slot.AudioInit(HostSetup(48000, 100, 2, 2));
  ASSERT_EQ(calls.size(), 2u) << "the same request, adjusted differently";
  EXPECT_EQ(calls[1].init.maxBlockSize, 201);

  slot.DisconnectMetadata();
  // With the adjuster still connected and `extra` at 1, this request would arrive as 64 * 2 + 1 =
  // 129, so 64 shows that it is no longer asked.
  slot.AudioInit(HostSetup(48000, 64, 2, 2));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].init.maxBlockSize, 64) << "disconnected: the request unchanged";
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
