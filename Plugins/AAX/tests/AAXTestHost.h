#pragma once
// A small AAX host for the glue's tests: a controller that keeps the posted
// packets, an automation delegate that answers set-value requests as a host
// does (by setting the parameter back on the instance), MIDI nodes, and a
// plug-in factory over the framework's gain test filter.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/AAX/AAXPluginParameters.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OmberExt::AAXPlugin::Testing {

struct CTestController : public AAX_IController {
  float sampleRate = 48000.0f;
  AAX_EStemFormat input = AAX_eStemFormat_Stereo;
  AAX_EStemFormat output = AAX_eStemFormat_Stereo;
  std::map<AAX_CFieldIndex, std::vector<unsigned char>> packets;
  std::vector<std::int32_t> latencies;

  AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override {
    *rate = sampleRate;
    return AAX_SUCCESS;
  }
  AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override {
    *format = input;
    return AAX_SUCCESS;
  }
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override {
    *format = output;
    return AAX_SUCCESS;
  }
  AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    packets[field].assign(bytes, bytes + size);
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(std::int32_t samples) override {
    latencies.push_back(samples);
    return AAX_SUCCESS;
  }
  AAX_Result GetSignalLatency(std::int32_t* samples) const override {
    *samples = latencies.empty() ? 0 : latencies.back();
    return AAX_SUCCESS;
  }
};

// Answers a set-value request at once, as a host applies automation.
struct CTestAutomation : public AAX_IAutomationDelegate {
  AAX_IEffectParameters* effect = nullptr;
  std::vector<std::string> log;
  AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override {
    log.push_back(std::string("set ") + id);
    if (effect != nullptr) effect->SetParameterNormalizedValue(id, normalized);
    return AAX_SUCCESS;
  }
  AAX_Result PostCurrentValue(AAX_CParamID id, double) override {
    log.push_back(std::string("current ") + id);
    return AAX_SUCCESS;
  }
  AAX_Result PostTouchRequest(AAX_CParamID id) override {
    log.push_back(std::string("touch ") + id);
    return AAX_SUCCESS;
  }
  AAX_Result PostReleaseRequest(AAX_CParamID id) override {
    log.push_back(std::string("release ") + id);
    return AAX_SUCCESS;
  }
};

struct CTestMIDINode : public AAX_IMIDINode {
  std::vector<AAX_CMidiPacket> input;
  AAX_CMidiStream stream;
  std::vector<AAX_CMidiPacket> posted;
  AAX_CMidiStream* GetNodeBuffer() override {
    stream.mBufferSize = static_cast<std::uint32_t>(input.size());
    stream.mBuffer = input.data();
    return &stream;
  }
  AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override {
    posted.push_back(*packet);
    return AAX_SUCCESS;
  }
};

// The factory over CGainFilter; `gDataOk` false refuses every instance.
struct CTestFactory {
  static inline bool dataOk = true;
  static inline int channels = 2;
  static const Omber::Audio::DSP::CFilterProductInfo& Product() {
    static const Omber::Audio::DSP::CFilterProductInfo info(
        "Velmora", "Gain Player (Mono)", "1.0", "", "A gain", Omber::Audio::DSP::FilterCategory::kDynamics,
        "Gain Player (Mono)");
    return info;
  }
  static const Omber::Audio::Plugin::IPackageInfo& Package() {
    static const Omber::Audio::Plugin::CPackageInfo info("Velmora", "Gain Player", "Gain Player");
    return info;
  }
  static Omber::Audio::Plugin::CAudioPluginFeatures Features() {
    Omber::Audio::Plugin::CAudioPluginFeatures features;
    features.cpuLoadMeasuring = true;
    features.timerOutputUpdate = true;
    return features;
  }
  static void Install() {
    CAAXPluginFactory factory;
    factory.CheckCanCreatePlugin = [] { return dataOk; };
    factory.BuildFilter = []() -> Omber::Audio::DSP::IFilter* {
      return new Omber::Audio::Plugin::Testing::CGainFilter(channels);
    };
    factory.BuildGUI = []() -> Omber::Audio::Plugin::IPluginGUI* { return nullptr; };
    factory.GetProductInfo = []() -> const Omber::Audio::DSP::IConstFilterProductInfo& { return Product(); };
    factory.GetPackageInfo = []() -> const Omber::Audio::Plugin::IPackageInfo& { return Package(); };
    factory.GetIdentifier = []() -> std::uint32_t { return 0x47616E31; };
    factory.GetOutputDataSampleRate = [] { return 50.0; };
    factory.GetFeatures = &Features;
    factory.GetAvidManufacturerId = []() -> std::uint32_t { return 0x566C6D72; };  // 'Vlmr'
    factory.GetManufacturerReverseId = [] { return "com.velmora"; };
    factory.CanMono = [] { return false; };
    SetAAXPluginFactory(factory);
  }
};

// One initialised instance with its host.
struct CTestInstance {
  Omber::Audio::Plugin::Testing::CTestSettings settings;
  CTestController controller;
  CTestAutomation automation;
  std::unique_ptr<CAAXPluginParameters> effect;

  explicit CTestInstance(bool withAutomation = true) {
    CTestFactory::Install();
    effect = std::make_unique<CAAXPluginParameters>(&settings);
    automation.effect = effect.get();
    effect->Initialize(&controller, nullptr, withAutomation ? &automation : nullptr);
  }
  ~CTestInstance() {
    if (effect != nullptr) effect->Uninitialize();
  }
  CAAXPluginAlgo* Algorithm() const {
    auto it = controller.packets.find(kAAXFieldAlgorithm);
    if (it == controller.packets.end() || it->second.size() != sizeof(void*)) return nullptr;
    CAAXPluginAlgo* algorithm = nullptr;
    std::memcpy(&algorithm, it->second.data(), sizeof(algorithm));
    return algorithm;
  }
  // One block through the process procedure, as the host calls it.
  void Process(float* const* inputs, float* const* outputs, int samples, AAX_IMIDINode* midiIn = nullptr,
               AAX_IMIDINode* midiOut = nullptr) {
    effect->GenerateCoefficients();
    CAAXPluginAlgo* algorithm = Algorithm();
    std::int32_t length = samples;
    std::int32_t sideChain = 0;
    float bypass = 0.0f;
    AAXPlugin_Context context{&bypass, &algorithm, inputs, outputs, &length, midiIn, midiOut, &sideChain};
    void* instances[1] = {&context};
    AAXPlugin_AlgorithmProcessFunction(instances, instances + 1);
  }
};

}  // namespace OmberExt::AAXPlugin::Testing
