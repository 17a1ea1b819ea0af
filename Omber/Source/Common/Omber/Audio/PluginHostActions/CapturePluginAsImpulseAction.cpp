/*
 * Captures the impulse response of the plug-in in a slot and saves it as a numbered WAV file in
 * the user's documents folder. Connect finds the slot and the audio parameters in the model, and
 * Execute copies the slot's value into a second plug-in instance through serialization.
 * GenerateImpulse then feeds that copy one impulse and records its outputs, so the instance in the
 * slot is not the one rendered. The file name is reserved before rendering and removed again if
 * rendering or saving fails.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHostActions/CapturePluginAsImpulseAction.h>
#include <Omber/Audio/PluginHostActions/SlotValueFactories.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/Shell.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Omber::Audio::PluginHost {

using DataModel::Objects::IDynamicPropertyValue;

namespace {

// The number the next capture tries first; it only grows, shared by every
// capture of the process.
std::atomic<int> gImpulseNumber{1};

// Samples at or below this level count as silence when the tail is trimmed; the same threshold
// decides when recording may stop.
constexpr float kSilenceThreshold = 1e-10f;
constexpr int kDefaultBlockSize = 4096;
constexpr double kMaxTailSeconds = 30.0;
constexpr double kMaxLatencySeconds = 60.0;

// The journal record of rendering the slot value's plug-in.
CrashRecord JournalRecord(const IDynamicPropertyValue& value, Plugin::IAudioPlugin& plugin) {
  // Path and id stay empty for a slot value of any other kind. The VST 2 id is written as an
  // unsigned decimal number, the VST3 one as its class id string.
  const char* name = plugin.GetInfo().GetName();
  std::string path, id;
  if (const auto* vst = dynamic_cast<const VSTHost::CVSTPluginPropertyValue*>(&value)) {
    path = vst->GetPluginPath();
    id = std::to_string(static_cast<std::uint32_t>(vst->GetPluginID()));
  } else if (const auto* vst3 = dynamic_cast<const VST3Host::CVST3PluginPropertyValue*>(&value)) {
    path = vst3->GetPluginPath();
    id = vst3->GetClassId().toString();
  }
  return CrashJournal::MakeRecord("impulse capture", name != nullptr ? name : "", path, id);
}

std::string DocumentsFolder() {
  char* folder = nullptr;
  System::Shell::GetUserDocumentsFolderPath(folder);
  std::string result = folder != nullptr ? folder : "";
  // The folder call hands over an array that is freed here, after its text has been copied.
  delete[] folder;
  // For a folder that exists already mkdir just fails, which is why its result is not looked at.
  if (!result.empty()) mkdir(result.c_str(), 0755);
  return result;
}

// Creates the first free "IRCapture<n>.wav" from the counter on, exclusively,
// and returns its path (empty when none could be created); `number`
// receives its n.
std::string ReserveCaptureFile(const std::string& folder, int& number) {
  for (number = gImpulseNumber.load(); number < gImpulseNumber.load() + 100000; ++number) {
    const std::string path = folder + "/IRCapture" + std::to_string(number) + ".wav";
    // O_EXCL makes the test for a free name and the creation one step, so two captures cannot get
    // the same file, even from different processes. The empty file holds the name until the WAV
    // data is saved.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Only a name already taken leads to the next number. With the counter at 1 and files 1 and 2
    // present, the result is number 3. Other errors, such as a folder without write access, would
    // recur for each number, so the search ends.
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

// --- rendering -------------------------------------------------------------------------

bool GenerateImpulse(Plugin::IAudioProcessor& processor, double sampleRate, int blockSize, const char* path) {
  // Written as a negated comparison so that a NaN rate is refused as well. The processor must
  // already be initialized for this rate and block size, as only StartProcess is called here.
  if (!(sampleRate > 0.0) || path == nullptr) return false;
  const int bs = blockSize > 0 ? blockSize : kDefaultBlockSize;
  const DSP::IIOConfiguration& io = processor.GetCurrentIOConfiguration();
  const int inputs = io.GetInputsInfo().GetCount();
  const int outputs = io.GetOutputsInfo().GetCount();

  std::vector<std::vector<float>> inBuffers(inputs, std::vector<float>(bs, 0.0f));
  std::vector<std::vector<float>> outBuffers(outputs, std::vector<float>(bs, 0.0f));
  std::vector<float*> inPointers, outPointers;
  // The streams work on these raw pointers, so the buffers must not be resized from here on.
  for (auto& b : inBuffers) inPointers.push_back(b.data());
  for (auto& b : outBuffers) outPointers.push_back(b.data());
  DSP::CAudioStreams in(inPointers.data(), inputs, bs);
  DSP::CAudioStreams out(outPointers.data(), outputs, bs);
  // Clears both the samples and the flag, for processors that read the buffer and for those that
  // trust the flag.
  auto silenceInputs = [&] {
    for (int c = 0; c < inputs; ++c) {
      std::fill(inBuffers[c].begin(), inBuffers[c].end(), 0.0f);
      in.Item(c).SetSilent(true);
    }
  };
  silenceInputs();

  DSP::FilterProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.samplesCount = bs;
  auto process = [&] {
    // The flags are cleared before each block, so one found set afterwards was set during this
    // block and is not left over from an earlier one.
    for (int c = 0; c < outputs; ++c) out.Item(c).SetSilent(false);
    processor.Process(data);
  };

  processor.StartProcess();
  // About one second of silence, rounded to whole blocks, lets the plug-in settle before the
  // impulse. At 48000 Hz with blocks of 4096 that is 11.7, so 12 blocks.
  const int preRoll = static_cast<int>(sampleRate / bs + 0.5);
  for (int k = 0; k < preRoll; ++k) process();

  // The latency as the plug-in reports it, within 0 to 60 seconds.
  const double latency =
      std::min(std::max(static_cast<double>(processor.GetLatency()), 0.0), kMaxLatencySeconds * sampleRate);
  // Room for the latency plus 30 seconds of tail, and at least one block. At 48000 Hz, blocks of
  // 4096 and no latency this gives 1440000 / 4096 = 351.6, so 352 blocks.
  const int maxBlocks = std::max(1, static_cast<int>((latency + kMaxTailSeconds * sampleRate) / bs + 0.5));
  std::vector<std::vector<float>> captured(outputs,
                                           std::vector<float>(static_cast<size_t>(maxBlocks) * bs, 0.0f));
  auto keep = [&](int block) {
    for (int c = 0; c < outputs; ++c) {
      const DSP::IAudioStream& stream = out.Item(c);
      // The target is zero from the start, so a silent block needs no copy, and its buffer
      // contents are not relied on.
      if (stream.IsSilent()) continue;
      const float* samples = stream.GetSamples();
      const int increment = stream.GetIncrement();
      float* target = captured[c].data() + static_cast<size_t>(block) * bs;
      // Samples are read through the stream with its own step instead of from outBuffers, so data
      // that is not contiguous is also copied correctly.
      for (int i = 0; i < bs; ++i) target[i] = samples[static_cast<size_t>(i) * increment];
    }
  };

  for (int c = 0; c < inputs; ++c) {
    // A single sample of 1.0 at the start of the block, on all inputs at once. The capture is thus
    // the response to every input together.
    inBuffers[c][0] = 1.0f;
    in.Item(c).SetSilent(false);
  }
  process();
  keep(0);
  // Must come after the impulse block has been processed and before the next one, or the impulse
  // would repeat in each block.
  silenceInputs();

  // When a block is longer than about two seconds preRoll is 0, and the stop test below would hold
  // at once; only the first block is kept then.
  if (preRoll > 0 && maxBlocks >= 2) {
    int emptyBlocks = 0;
    for (int k = 1; k < maxBlocks; ++k) {
      process();
      keep(k);
      if (DSP::AudioStreamsServices::AreStreamsEmpty(out, kSilenceThreshold))
        ++emptyBlocks;
      else
        emptyBlocks = 0;
      // Stops after about one second of unbroken silence. A single block with sound restarts the
      // count, so short pauses between echoes do not end the capture.
      if (emptyBlocks >= preRoll) break;
    }
  }
  processor.StopProcess();

  // Trimmed after the last sound of any channel.
  size_t length = 0;
  for (const auto& channel : captured) {
    // Searches backwards and no further than the length found so far, so a later channel can only
    // extend it. Last sounds at index 99 and 249 give lengths 100 and then 250.
    for (size_t i = channel.size(); i > length; --i) {
      if (std::fabs(channel[i - 1]) > kSilenceThreshold) {
        length = i;
        break;
      }
    }
  }
  // Mono when every channel equals the one before it.
  int channels = outputs;
  bool same = outputs > 1;
  // Each channel is compared with the first one bit for bit, over the trimmed length only. A fully
  // silent capture has length 0, compares as equal and becomes mono.
  for (int c = 1; c < outputs && same; ++c)
    same = std::memcmp(captured[c].data(), captured[0].data(), length * sizeof(float)) == 0;
  if (same) channels = 1;

  CAudioData capture;
  if (!capture.Allocate(channels, static_cast<std::int64_t>(length), sampleRate)) return false;
  for (int c = 0; c < channels; ++c)
    if (length > 0)
      std::memcpy(capture.GetChannels().Item(c).GetSamples(), captured[c].data(), length * sizeof(float));
  return DirtySaveWavFile(path, capture);
}

// --- the action --------------------------------------------------------------------------

CCapturePluginAsImpulseAction::CCapturePluginAsImpulseAction(std::string pluginPropertyId,
                                                             std::string sampleRateParamId,
                                                             std::string maxBlockSizeParamId)
    : pluginPropertyId_(std::move(pluginPropertyId)) {
  // An empty id leaves the member at its initial value.
  if (!sampleRateParamId.empty()) sampleRateParamId_ = std::move(sampleRateParamId);
  if (!maxBlockSizeParamId.empty()) maxBlockSizeParamId_ = std::move(maxBlockSizeParamId);
}

bool CCapturePluginAsImpulseAction::Connect(const AppEngine::IAppModelConnect& model) {
  // Clears the old pointers first, so that an object missing from the new model does not leave one
  // from the previous model behind.
  Disconnect();
  using AppEngine::AppEngineUtils::FindObject;
  Core::IMessageLog* log = _GetMessageLog();
  slot_ = FindObject<DataModel::IConstCaptureCustomProperty>(model, pluginPropertyId_.c_str(), log, "object");
  sampleRate_ = FindObject<DataModel::IConstCaptureParam>(model, sampleRateParamId_.c_str(), log, "object");
  maxBlockSize_ =
      FindObject<DataModel::IConstCaptureParam>(model, maxBlockSizeParamId_.c_str(), log, "object");
  // The channel and bus counts and the global factory are optional: they are looked up without a
  // log and do not affect the result. Only the slot and the sample rate are required.
  inputsCount_ =
      FindObject<DataModel::IConstCaptureParam>(model, "dsp.connected_inputs_count", nullptr, "object");
  outputsCount_ =
      FindObject<DataModel::IConstCaptureParam>(model, "dsp.connected_outputs_count", nullptr, "object");
  inputBussesCount_ =
      FindObject<DataModel::IConstCaptureParam>(model, "dsp.input_busses_count", nullptr, "object");
  outputBussesCount_ =
      FindObject<DataModel::IConstCaptureParam>(model, "dsp.output_busses_count", nullptr, "object");
  global_ = FindObject<Runtime::INamedObjectsFactory>(model, "global", nullptr, "object");
  return slot_ != nullptr && sampleRate_ != nullptr;
}

void CCapturePluginAsImpulseAction::Disconnect() {
  slot_ = nullptr;
  sampleRate_ = maxBlockSize_ = inputsCount_ = outputsCount_ = inputBussesCount_ = outputBussesCount_ =
      nullptr;
  global_ = nullptr;
}

DSP::AudioInitData CCapturePluginAsImpulseAction::GetAudioInit() const {
  DSP::AudioInitData data;
  data.sampleRate = sampleRate_ != nullptr ? sampleRate_->GetValue() : 0.0;
  data.connectedInputs = -1;
  data.connectedOutputs = -1;
  auto integer = [](const DataModel::IConstCaptureParam* param, std::int32_t& target) {
    // A missing parameter leaves the target as it was, for example -1 for the connected counts.
    // Values are cut towards zero, so 2.9 becomes 2.
    if (param != nullptr) target = static_cast<std::int32_t>(std::trunc(param->GetValue()));
  };
  integer(maxBlockSize_, data.maxBlockSize);
  integer(inputsCount_, data.connectedInputs);
  integer(outputsCount_, data.connectedOutputs);
  integer(inputBussesCount_, data.inputBusses);
  integer(outputBussesCount_, data.outputBusses);
  return data;
}

void CCapturePluginAsImpulseAction::Execute() {
  if (slot_ == nullptr || sampleRate_ == nullptr) return;
  const IDynamicPropertyValue& current = slot_->GetValue();
  {
    // A capture needs a loaded plug-in in the slot.
    const auto* slotValue = dynamic_cast<const IAudioPluginPropertyValue*>(&current);
    PluginHandle* handle = slotValue != nullptr ? slotValue->GetRefCountPlugin() : nullptr;
    // Checked first, so that an empty slot costs no copy and creates no file.
    if (handle == nullptr || handle->Item() == nullptr) return;
  }
  const DSP::AudioInitData init = GetAudioInit();
  if (!(init.sampleRate > 0.0)) return;

  Serialization::CMemDataObject stored;
  if (!current.SerializeTo(stored)) return;
  // The factories have to be registered before BuildObjectWithType can create a slot value from
  // its type.
  RegisterSlotValueFactories();
  std::unique_ptr<IDynamicPropertyValue> clone(static_cast<IDynamicPropertyValue*>(
      Runtime::Utils::BuildObjectWithType(current.GetType(), Runtime::TTypeInfo<IDynamicPropertyValue>::id)));
  if (clone == nullptr) return;
  // The copy gets its audio settings before its state is restored, so the plug-in loaded by
  // DeSerializeFrom can be set up for them.
  Plugin::AudioPluginUtils::InitAudioPropertyValueMinimal(*clone, &slot_->GetInfo(), global_, &init);
  if (!clone->DeSerializeFrom(stored)) return;
  auto* cloneValue = dynamic_cast<IAudioPluginPropertyValue*>(clone.get());
  PluginHandle* handle = cloneValue != nullptr ? cloneValue->GetRefCountPlugin() : nullptr;
  Plugin::IAudioPlugin* plugin = handle != nullptr ? handle->Item() : nullptr;
  // Restoring can succeed without a plug-in, so the copy is checked like the original.
  if (plugin == nullptr) return;

  int number = 0;
  // The name is reserved only once the copy is ready; the failures above therefore leave no empty
  // file behind.
  const std::string path = ReserveCaptureFile(DocumentsFolder(), number);
  if (path.empty()) return;
  bool written = false;
  {
    // The inner scope limits the journal entry to the rendering and saving, the part in which
    // plug-in code processes audio.
    CCrashJournalEntry journal(JournalRecord(*clone, *plugin));
    written = GenerateImpulse(plugin->GetProcessor(), init.sampleRate, init.maxBlockSize, path.c_str());
  }
  if (written) {
    lastPath_ = path;
    int expected = gImpulseNumber.load();
    // Raises the counter to number + 1 unless it is already higher. After a failed exchange
    // expected holds the current value: with number 3, a counter of 1 becomes 4, while one that
    // another capture has moved to 6 stays.
    while (expected <= number && !gImpulseNumber.compare_exchange_weak(expected, number + 1)) {
    }
  } else {
    // Removes the reserved file, whether it is still empty or partly written.
    unlink(path.c_str());
  }
}

AppEngine::ICustomAction* CCapturePluginAsImpulseActionFactory::BuildCustomAction(
    const Containers::IConstNamedAttributes& attributes) const {
  // A missing attribute becomes an empty string, which the constructor treats as "keep the
  // default" for the two parameter ids.
  auto text = [&attributes](const char* name) {
    const char* value = attributes.GetAttribute(name);
    return std::string(value != nullptr ? value : "");
  };
  return new CCapturePluginAsImpulseAction(text("plugin_property_id"), text("sample_rate_param_id"),
                                           text("max_block_size_param_id"));
}

}  // namespace Omber::Audio::PluginHost
