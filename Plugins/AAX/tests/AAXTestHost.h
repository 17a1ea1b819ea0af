#pragma once
// A small AAX host for the glue's tests: a controller that keeps the posted
// packets, an automation delegate that answers set-value requests as a host
// does (by setting the parameter back on the instance), MIDI nodes, and a
// plug-in factory over the framework's gain test filter. The controller and
// the automation delegate take calls from any thread.

#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPluginData.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/AAX/AAXPluginParameters.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OmberExt::AAXPlugin::Testing {

// The controller keeps what the plug-in posts under a lock: the plug-in posts
// packets and latencies from the audio thread and from its own threads.
struct CTestController : public AAX_IController {
  float sampleRate = 48000.0f;
  AAX_EStemFormat input = AAX_eStemFormat_Stereo;
  AAX_EStemFormat output = AAX_eStemFormat_Stereo;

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
    std::lock_guard<std::mutex> guard(lock_);
    packets_[field].assign(bytes, bytes + size);
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(std::int32_t samples) override {
    std::lock_guard<std::mutex> guard(lock_);
    latencies_.push_back(samples);
    return AAX_SUCCESS;
  }
  AAX_Result GetSignalLatency(std::int32_t* samples) const override {
    std::lock_guard<std::mutex> guard(lock_);
    *samples = latencies_.empty() ? 0 : latencies_.back();
    return AAX_SUCCESS;
  }

  // The last packet posted to the field (empty when none was).
  std::vector<unsigned char> Packet(AAX_CFieldIndex field) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = packets_.find(field);
    return it == packets_.end() ? std::vector<unsigned char>() : it->second;
  }
  // Every latency reported, in order.
  std::vector<std::int32_t> Latencies() const {
    std::lock_guard<std::mutex> guard(lock_);
    return latencies_;
  }

 private:
  mutable std::mutex lock_;
  std::map<AAX_CFieldIndex, std::vector<unsigned char>> packets_;
  std::vector<std::int32_t> latencies_;
};

// The automation delegate. The plug-in calls it from any thread (its
// message loop delivers MIDI-learned changes), so the log is kept under a
// lock, and a test waits for the entries it expects. A set-value request is
// answered as a host does, by setting the parameter back on the instance from
// the host's main thread (the thread that built the delegate): at once when
// it comes from that thread, else when that thread calls ApplyPending.
class CTestAutomation : public AAX_IAutomationDelegate {
 public:
  AAX_IEffectParameters* effect = nullptr;

  AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override {
    const bool now = std::this_thread::get_id() == owner_;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!now) pending_.emplace_back(id, normalized);
    }
    Record(std::string("set ") + id);
    if (now && effect != nullptr) effect->SetParameterNormalizedValue(id, normalized);
    return AAX_SUCCESS;
  }
  AAX_Result PostCurrentValue(AAX_CParamID id, double) override {
    Record(std::string("current ") + id);
    return AAX_SUCCESS;
  }
  AAX_Result PostTouchRequest(AAX_CParamID id) override {
    Record(std::string("touch ") + id);
    return AAX_SUCCESS;
  }
  AAX_Result PostReleaseRequest(AAX_CParamID id) override {
    Record(std::string("release ") + id);
    return AAX_SUCCESS;
  }

  // A copy of the log, in the order of the calls.
  std::vector<std::string> Log() const {
    std::lock_guard<std::mutex> guard(lock_);
    return log_;
  }
  size_t Count(const std::string& entry) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<size_t>(std::count(log_.begin(), log_.end(), entry));
  }
  // Waits until the log holds `entry` at least `times` times; false when it
  // does not within the timeout (a failure, never an expected outcome).
  bool WaitFor(const std::string& entry, size_t times,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] {
      return static_cast<size_t>(std::count(log_.begin(), log_.end(), entry)) >= times;
    });
  }
  // Applies the set-value requests that other threads posted (the main
  // thread only); returns how many.
  size_t ApplyPending() {
    std::vector<std::pair<std::string, double>> requests;
    {
      std::lock_guard<std::mutex> guard(lock_);
      requests.swap(pending_);
    }
    if (effect != nullptr)
      for (const auto& request : requests)
        effect->SetParameterNormalizedValue(request.first.c_str(), request.second);
    return requests.size();
  }

 private:
  void Record(std::string entry) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      log_.push_back(std::move(entry));
    }
    changed_.notify_all();
  }

  const std::thread::id owner_ = std::this_thread::get_id();
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, double>> pending_;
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
    const std::vector<unsigned char> packet = controller.Packet(kAAXFieldAlgorithm);
    if (packet.size() != sizeof(void*)) return nullptr;
    CAAXPluginAlgo* algorithm = nullptr;
    std::memcpy(&algorithm, packet.data(), sizeof(algorithm));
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
