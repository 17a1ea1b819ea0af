/*
 * Runs a filter script that comes as a shared library, by copying it into a private folder,
 * loading the copy and calling its exported symbols. Loading has a fixed order: host values are
 * written into the library, its `initialize` runs, and then the callbacks, texts and array records
 * are looked up. Parameters and strings travel through arrays that live in the library's memory,
 * so those pointers are good only while the module is loaded. Audio takes one of two paths, a
 * frame of doubles per sample or a whole block with MIDI queues and transport. The library's
 * `processSample` wins when both are exported, and a missing callback turns its operation into a
 * successful no-op.
 */
#include <Plugins/Filters/NativeImpl.h>

#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Module.h>
#include <Omber/System/Shell.h>
#include <Plugins/Filters/ScriptDeclarations.h>

#include <algorithm>
#include <string>

using Omber::Audio::DSP::FilterProcessData;
using Omber::Audio::DSP::ITransportInfo;
using Omber::Core::IMessageLog;

namespace PluginsFilters::QuillonFilter {
namespace {

// Events reserved in each MIDI queue at load time, so that pushes up to this count need no
// allocation while audio is processed.
constexpr int kQueueReserve = 2048;
constexpr int kInputStringReserve = 512;

// One set of channels serves as input and output, so it must fit the larger side. With 2 main and
// 2 auxiliary inputs and 2 outputs, max(2 + 2, 2 + 0) gives 4 channels.
int ChannelCount(const FilterData& data) {
  return static_cast<int>(std::max(data.audioInputsCount + data.auxAudioInputsCount,
                                   data.audioOutputsCount + data.auxAudioOutputsCount));
}

// The library's description arrays.
class CNativeDeclarations : public IDeclarationSource {
 public:
  // Looks up each declaration by its name once. A null module leaves all views null, so the object
  // can also be built after a failed load and then reports every array as empty.
  explicit CNativeDeclarations(void* module) {
    for (int i = 0; i < static_cast<int>(EDeclaration::kCount); ++i)
      views_[i] =
          module ? Omber::System::Module::LoadSymbol(module, GetDeclarationName(static_cast<EDeclaration>(i)))
                 : nullptr;
  }
  // Every view has `ptr` then `length`, whatever its element type.
  int GetLength(EDeclaration array) const override {
    const void* view = views_[static_cast<int>(array)];
    return view ? static_cast<int>(static_cast<const DoubleArray*>(view)->length) : 0;
  }
  // The index must be below GetLength for the same array: neither a missing view nor the range is
  // checked here. Integer arrays have 4-byte elements, so they need their own cast, and the result
  // is widened to double.
  double GetNumber(EDeclaration array, int index) const override {
    const void* view = views_[static_cast<int>(array)];
    if (IsIntegerDeclaration(array)) return static_cast<const IntArray*>(view)->ptr[index];
    return static_cast<const DoubleArray*>(view)->ptr[index];
  }
  // Has the same precondition on the index as GetNumber. A null element is returned as null, so
  // the caller has to handle it.
  const char* GetText(EDeclaration array, int index) const override {
    return static_cast<const StringArray*>(views_[static_cast<int>(array)])->ptr[index];
  }

 private:
  // Addresses of records inside the library. They dangle once the module is unloaded, so the
  // object must not outlive it.
  void* views_[static_cast<int>(EDeclaration::kCount)] = {};
};

}  // namespace

// Queues ------------------------------------------------------------------------

CNativeImpl::HostMidiQueue::HostMidiQueue() : MidiQueue{nullptr, 0, &CNativeImpl::PushEventToMidiQueue} {}

// Publishes the storage's address and count in the fields the script sees. It has to run after
// every change of the storage, because growing may move the elements; it also overwrites whatever
// the script wrote into those fields.
void CNativeImpl::HostMidiQueue::Sync() {
  events = storage.GetData();
  length = static_cast<std::uint32_t>(storage.GetCount());
}

void CNativeImpl::HostMidiQueue::Push(const MidiEvent& event) {
  storage.Add(event);
  Sync();
}

void CNativeImpl::HostMidiQueue::SetCount(int count) {
  storage.SetCount(count);
  Sync();
}

// Skips the work when the queue is already empty and its public fields still match the storage.
// The checks on `length` and `events` catch a script that altered them without pushing anything,
// so the next block starts from correct fields.
void CNativeImpl::HostMidiQueue::Clear() {
  if (storage.GetCount() != 0 || length != 0 || events != storage.GetData()) SetCount(0);
}

// The script holds a plain MidiQueue pointer. The downcast is valid because the queues handed out
// in DoProcessBlock are both HostMidiQueue objects; a queue record the script made itself must not
// be passed here.
void CNativeImpl::PushEventToMidiQueue(MidiQueue* queue, const MidiEvent* event) {
  if (!queue || !event) return;
  static_cast<HostMidiQueue*>(queue)->Push(*event);
}

// `host` is the pointer that WriteHostValues stored in the library, which is this object. The text
// is dropped when no log was given.
void CNativeImpl::HostPrint(void* host, const char* text) {
  CNativeImpl* self = static_cast<CNativeImpl*>(host);
  if (self && self->log_) self->log_->LogMessage(IMessageLog::kInfo, text, 0);
}

// Sets every field of the record, so a reused record keeps nothing from an earlier block.
void CNativeImpl::FillTransportInfoStruct(TransportInfo& record, const ITransportInfo& transport) {
  record.bpm = transport.GetTempo();
  record.timeSigTop = static_cast<std::uint32_t>(transport.GetTimeSignatureTopValue());
  record.timeSigBottom = static_cast<std::uint32_t>(transport.GetTimeSignatureBottomValue());
  record.isPlaying = transport.IsPlaying();
  record.isLooping = transport.IsLooping();
  record.isRecording = transport.IsRecording();
  record.positionInSamples = transport.GetPositionInSamples();
  record.positionInQuarterNotes = transport.GetPositionInQuarterNotes();
  record.positionInSeconds = transport.GetPositionInSeconds();
  record.currentMeasureDownBeat = transport.GetCurrentMeasureDownBeat();
  record.loopStart = transport.GetLoopStart();
  record.loopEnd = transport.GetLoopEnd();
}

// Life cycle ----------------------------------------------------------------------

CNativeImpl::CNativeImpl(FilterData& data) : data_(data) {}

// The order matters: `shutdown` is library code and must run before the module is unloaded, and
// the file is removed after unloading. The folder goes last because it can be removed only when
// empty. Both paths are set only once the item exists, so a load that stopped halfway cleans up
// just what it created.
CNativeImpl::~CNativeImpl() {
  if (shutdown_) shutdown_();
  processSample_ = nullptr;
  processBlock_ = nullptr;
  computeOutputData_ = updateInputParameters_ = reset_ = shutdown_ = nullptr;
  updateInputParametersForBlock_ = nullptr;
  getTailSize_ = getLatency_ = nullptr;
  wantSilence_ = nullptr;
  inputParameters_ = outputParameters_ = nullptr;
  inputStrings_ = outputStrings_ = nullptr;
  outputStringsMaxLengths_ = nullptr;
  if (module_) Omber::System::Module::UnLoadModule(module_);
  module_ = nullptr;
  if (!copyPath_.IsEmpty()) Omber::System::FileUtils::RemoveFile(copyPath_.GetChar());
  if (!folderPath_.IsEmpty()) Omber::System::FileUtils::RemoveEmptyDirectory(folderPath_.GetChar());
}

// Gives null without a module, so the binding methods can run after a failed load. Functions are
// requested as Symbol<void> and then converted with reinterpret_cast, since static_cast cannot
// turn a void pointer into a function pointer.
template <class T>
T* CNativeImpl::Symbol(const char* name) const {
  return module_ ? static_cast<T*>(Omber::System::Module::LoadSymbol(module_, name)) : nullptr;
}

// Returns true only when the copy, the load and the declarations all succeed. After a failed load
// it still binds the views and applies the declarations, and reports the load's result at the end.
bool CNativeImpl::Initialize(const char* path, IMessageLog* log) {
  log_ = log;
  // A private folder that nobody else can write into, and in it a copy that
  // this back-end creates itself: the library it loads is exactly the file
  // it copied, and removing what it created can never remove anything else.
  char* folder = nullptr;
  if (!Omber::System::Shell::CreateTempDirectoryPath("Qln", folder)) return false;
  folderPath_.Copy(folder);
  // The path helper hands over an array allocated with new[], which is released here once its text
  // has been copied.
  delete[] folder;
  const std::string copy = std::string(folderPath_.GetChar()) + "/script.bin";
  if (!path || !Omber::System::FileUtils::CopyToNewFile(path, copy.c_str())) {
    if (log != nullptr && path != nullptr)
      log->LogMessage(IMessageLog::kError,
                      (std::string("Error: cannot read the script file ") + path).c_str(), 0);
    return false;
  }
  // Set only after the copy succeeded, because the destructor removes the file named here.
  copyPath_ = copy.c_str();
  shownPath_ = path;

  const bool result = Load(copyPath_.GetChar());
  // Array lengths are first read after Load has run the script's `initialize`, which may fill in
  // its arrays there.
  BindViews();
  // Only block processing uses start and end values, so a script with `processSample` gets no such
  // buffers.
  if (processBlock_ && inputParameters_) {
    beginValues_.SetCount(Length(inputParameters_));
    endValues_.SetCount(Length(inputParameters_));
  }
  inputStringBuffers_.SetCount(0);
  if (inputStrings_) {
    // The plug-in supplies the text buffers and points the script's own array at them. Room is set
    // aside up front for later texts; DoPushInputPropertiesToScript stores the pointers again
    // after each copy.
    inputStringBuffers_.SetCount(Length(inputStrings_));
    for (int i = 0; i < inputStringBuffers_.GetCount(); ++i) {
      inputStringBuffers_[i].Copy("");
      inputStringBuffers_[i].SetLength(kInputStringReserve);
      inputStrings_->ptr[i] = inputStringBuffers_[i].GetChar();
    }
  }
  std::string declarationError;
  if (!ApplyDeclarations(data_, CNativeDeclarations(module_), &declarationError)) {
    if (log_) log_->LogMessage(IMessageLog::kError, declarationError.c_str(), 0);
    return false;
  }
  return result;
}

// Leaves the callbacks unbound when the library cannot be loaded or its `initialize` returns
// false. In that second case the destructor therefore unloads the module without calling the
// script's `shutdown`.
bool CNativeImpl::Load(const char* path) {
  module_ = Omber::System::Module::LoadModule(path);
  if (!module_) {
    char* error = nullptr;
    Omber::System::Module::GetLastModuleError(error);
    if (log_) {
      log_->LogMessage(IMessageLog::kError, "Error: Failed to load module:", 0);
      if (error) {
        // The refusal names the file the user gave, not the private copy that was loaded.
        std::string text = error;
        const std::string loaded = path ? path : "";
        // The search resumes behind the inserted text, so a shown path that contains the loaded
        // one cannot cause an endless loop. Replacing "ab" by "xab" at position 0 continues at 3,
        // past the new "ab". An empty search text would match everywhere, hence the check.
        if (!shownPath_.empty() && !loaded.empty())
          for (size_t at = text.find(loaded); at != std::string::npos;
               at = text.find(loaded, at + shownPath_.size()))
            text.replace(at, loaded.size(), shownPath_);
        log_->LogMessage(IMessageLog::kError, text.c_str(), 0);
      }
    }
    delete[] error;
    return false;
  }
  // Has to come before `initialize`, which may already read the sample rate and channel counts or
  // call hostPrint.
  WriteHostValues();
  if (auto initialize = reinterpret_cast<bool (*)()>(Symbol<void>("initialize"))) {
    if (!initialize()) {
      if (log_) log_->LogMessage(IMessageLog::kError, "'initialize' function returned false", 0);
      return false;
    }
  }
  BindAudioCallback();
  BindCallbacks();
  ReadTexts();
  return true;
}

void CNativeImpl::WriteHostValues() {
  // The type written into the library's memory is deduced from the value passed in. Changing the
  // type of one of these FilterData fields therefore changes how many bytes are written, and it
  // must stay equal to the type declared in NativeDSPScript.h. Symbols the library does not export
  // are skipped.
  auto write = [&](const char* name, const auto& value) {
    using T = std::remove_cvref_t<decltype(value)>;
    if (T* target = Symbol<T>(name)) *target = value;
  };
  write("audioInputsCount", data_.audioInputsCount);
  write("auxAudioInputsCount", data_.auxAudioInputsCount);
  write("audioOutputsCount", data_.audioOutputsCount);
  write("auxAudioOutputsCount", data_.auxAudioOutputsCount);
  write("maxBlockSize", data_.maxBlockSize);
  write("sampleRate", data_.sampleRate);
  // The library receives pointers into these strings, not copies, so the strings must stay
  // unchanged for as long as the script may read them.
  write("scriptFilePath", data_.scriptFilePath.c_str());
  write("scriptDataPath", data_.scriptDataPath.c_str());
  write("userDocumentsPath", data_.userDocumentsPath.c_str());
  write("host", static_cast<void*>(this));
  write("hostPrint", &CNativeImpl::HostPrint);
}

// Binds at most one audio callback. When `processSample` exists, `processBlock` is not even looked
// up, and DoProcessBlock then returns at once.
void CNativeImpl::BindAudioCallback() {
  const int channels = ChannelCount(data_);
  processSample_ = reinterpret_cast<void (*)(double*)>(Symbol<void>("processSample"));
  if (processSample_) {
    sampleFrame_.SetCount(channels);
    return;
  }
  processBlock_ = reinterpret_cast<void (*)(BlockData*)>(Symbol<void>("processBlock"));
  if (!processBlock_) return;
  channelTable_.SetCount(channels);
  channelBuffers_.SetCount(channels);
  for (int c = 0; c < channels; ++c) {
    channelBuffers_[c].SetCount(0);
    // Reserving the block capacity now lets DoProcessBlock resize the buffers for blocks up to
    // that size without allocating. The pointer is taken after the reservation, which may move the
    // data.
    channelBuffers_[c].Reserve(std::max(data_.blockCapacity, 1));
    channelTable_[c] = channelBuffers_[c].GetData();
  }
  inputQueue_.storage.Reserve(kQueueReserve);
  outputQueue_.storage.Reserve(kQueueReserve);
  // Reserving may have moved the storage, so the public fields are refreshed before the script can
  // see them.
  inputQueue_.Sync();
  outputQueue_.Sync();
}

void CNativeImpl::BindCallbacks() {
  reset_ = reinterpret_cast<void (*)()>(Symbol<void>("reset"));
  updateInputParameters_ = reinterpret_cast<void (*)()>(Symbol<void>("updateInputParameters"));
  updateInputParametersForBlock_ =
      reinterpret_cast<void (*)(const TransportInfo*)>(Symbol<void>("updateInputParametersForBlock"));
  computeOutputData_ = reinterpret_cast<void (*)()>(Symbol<void>("computeOutputData"));
  getTailSize_ = reinterpret_cast<std::int32_t (*)()>(Symbol<void>("getTailSize"));
  getLatency_ = reinterpret_cast<std::int32_t (*)()>(Symbol<void>("getLatency"));
  wantSilence_ = reinterpret_cast<bool (*)()>(Symbol<void>("wantSilence"));
  shutdown_ = reinterpret_cast<void (*)()>(Symbol<void>("shutdown"));
}

void CNativeImpl::ReadTexts() {
  // Gives null both for a symbol that is not exported and for one that holds a null pointer.
  auto text = [&](const char* name) {
    const char* const* symbol = Symbol<const char*>(name);
    return symbol && *symbol ? *symbol : nullptr;
  };
  const char* description = text("description");
  data_.description = description ? description : "";
  // Unlike the description and author, which become empty when not exported, the name already in
  // data_ is kept unless the library exports its own. An exported null name does clear it.
  if (Symbol<const char*>("name")) {
    const char* name = text("name");
    data_.name = name ? name : "";
  }
  const char* author = text("author");
  data_.author = author ? author : "";
}

// Keeps the addresses of the records, not their contents, so later calls see the script's current
// `ptr` and `length`.
void CNativeImpl::BindViews() {
  inputParameters_ = Symbol<DoubleArray>("inputParameters");
  inputStrings_ = Symbol<StringArray>("inputStrings");
  outputParameters_ = Symbol<DoubleArray>("outputParameters");
  outputStrings_ = Symbol<StringArray>("outputStrings");
  outputStringsMaxLengths_ = Symbol<IntArray>("outputStringsMaxLengths");
}

// Queries ---------------------------------------------------------------------------

bool CNativeImpl::GetOutputParamValue(int index, double& value) const {
  if (index < 0 || index >= Length(outputParameters_)) return false;
  value = outputParameters_->ptr[index];
  return true;
}

// The text stays in the script's memory, so it is valid only until the script changes it or the
// module is unloaded. A null element reads as an empty text.
bool CNativeImpl::GetOutputStringValue(int index, const char*& text) const {
  if (index < 0 || index >= Length(outputStrings_)) return false;
  const char* value = outputStrings_->ptr[index];
  text = value ? value : "";
  return true;
}

bool CNativeImpl::GetOutputStringMaxLength(int index, int& length) const {
  if (index < 0 || index >= Length(outputStringsMaxLengths_)) return false;
  length = outputStringsMaxLengths_->ptr[index];
  return true;
}

// Operations ------------------------------------------------------------------------

bool CNativeImpl::DoResetState() {
  if (reset_) reset_();
  return true;
}

// Strings go first, so they are in place when the update callbacks run. The parameter count must
// be refreshed before DoComputeParams, which uses it as its copy limit.
bool CNativeImpl::DoPushInputPropertiesToScript() {
  if (inputStrings_) {
    // The three counts can differ, and the smallest bounds all three accesses: with 4 script
    // strings, 3 supplied ones and 4 buffers, 3 are copied.
    const int count =
        std::min({Length(inputStrings_), data_.inputStrings.GetCount(), inputStringBuffers_.GetCount()});
    for (int i = 0; i < count; ++i) {
      const auto& item = data_.inputStrings[i];
      inputStringBuffers_[i].Copy(item ? item->Item() : "");
      // Copying may have moved the buffer, and the script may have changed its entry, so the
      // pointer is stored again each time.
      inputStrings_->ptr[i] = inputStringBuffers_[i].GetChar();
    }
  }
  DoCacheInputParamsCount();
  DoComputeParams();
  return DoUpdateInputParamsForBlock();
}

// Values are copied before the callback, so `updateInputParameters` sees the new ones. Script
// parameters beyond the cached count keep their values.
bool CNativeImpl::DoComputeParams() {
  if (inputParameters_) {
    const int count = std::min(data_.inputParamsCount, Length(inputParameters_));
    for (int i = 0; i < count; ++i) inputParameters_->ptr[i] = data_.inputParamsValues[i];
  }
  if (updateInputParameters_) updateInputParameters_();
  return true;
}

bool CNativeImpl::DoCacheInputParamsCount() {
  data_.inputParamsCount = std::min(Length(inputParameters_), data_.inputParams.GetCount());
  return true;
}

// Without the callback `samples` is left untouched, so the caller must set it to a default
// beforehand. DoGetLatency works the same way.
bool CNativeImpl::DoGetTailSize(int& samples) const {
  if (getTailSize_) samples = getTailSize_();
  return true;
}

bool CNativeImpl::DoGetLatency(int& samples) const {
  if (getLatency_) samples = getLatency_();
  return true;
}

bool CNativeImpl::DoWantMIDI(bool& answer) const {
  if (wantSilence_) answer = wantSilence_();
  return true;
}

bool CNativeImpl::DoComputeOutputData() {
  if (computeOutputData_) computeOutputData_();
  return true;
}

// Uses a transport record of its own, apart from the one for `processBlock`. The script gets null
// when no transport is cached.
bool CNativeImpl::DoUpdateInputParamsForBlock() {
  if (!updateInputParametersForBlock_) return true;
  const ITransportInfo* transport = data_.transportCache.GetHandle();
  if (transport) FillTransportInfoStruct(updateTransport_, *transport);
  updateInputParametersForBlock_(transport ? &updateTransport_ : nullptr);
  return true;
}

// Prepares the parameter values for both ends of the block. Without variations the two arrays
// receive the same current script values, so nothing appears to change during the block.
void CNativeImpl::FillBeginEndValues(const FilterProcessData& data) {
  if (!data.propertiesVariations) {
    if (!inputParameters_) return;
    const int count = std::min(Length(inputParameters_), beginValues_.GetCount());
    std::copy(inputParameters_->ptr, inputParameters_->ptr + count, beginValues_.GetData());
    std::copy(inputParameters_->ptr, inputParameters_->ptr + std::min(count, endValues_.GetCount()),
              endValues_.GetData());
    return;
  }
  auto fill = [&](Omber::Core::Array<double>& target,
                  const Omber::Audio::DSP::IConstFilterProperties& properties) {
    const auto& published = properties.GetParamsValues();
    const int count = std::min(data_.inputParams.GetCount(), target.GetCount());
    for (int i = 0; i < count; ++i) {
      // Published properties may hold other entries before the script's own. With a first index of
      // 3, script parameter 2 is read from published entry 5. An index out of range leaves the
      // target's earlier value in place.
      const int index = data_.firstScriptParamIndex + i;
      if (index >= 0 && index < published.GetCount())
        target[i] = MapInputValue(data_, i, published.GetValue(index));
    }
  };
  fill(beginValues_, data.propertiesVariations->GetBeginValues());
  fill(endValues_, data.propertiesVariations->GetEndValues());
}

// Widens the inputs to doubles, runs the script in place on the channel buffers, then writes the
// outputs back in single precision and forwards the queued MIDI events. The queues are emptied at
// the end, so each block starts without old events.
bool CNativeImpl::DoProcessBlock(const FilterProcessData& data) {
  if (!processBlock_) return true;
  const int samplesCount = std::max(data.samplesCount, 0);
  FillBeginEndValues(data);

  const int channels = channelBuffers_.GetCount();
  const int inputs = data.inputs ? data.inputs->GetCount() : 0;
  for (int c = 0; c < channels; ++c) {
    Omber::Core::Array<double>& buffer = channelBuffers_[c];
    if (buffer.GetCount() != samplesCount) buffer.SetCount(samplesCount);
    // Resizing can move the buffer and the script can overwrite the table, so each pointer is set
    // again for every block.
    channelTable_[c] = buffer.GetData();
    if (c >= inputs) continue;
    const Omber::Audio::DSP::IAudioStream& stream = data.inputs->Item(c);
    WidenSamples(stream.GetSamples(), stream.GetIncrement(), buffer.GetData(), samplesCount);
  }

  if (data.midiInput) {
    const int count = data.midiInput->GetCount();
    // Sizes the queue before filling it. SetCount also refreshes the public fields, and the loop
    // below writes in place, so no further Sync is needed.
    inputQueue_.SetCount(count);
    for (int j = 0; j < count; ++j) {
      const Omber::Audio::MIDI::IConstMIDIEvent& event = data.midiInput->Item(j);
      MidiEvent& target = inputQueue_.storage[j];
      const std::uint8_t* bytes = event.GetData();
      target.byte0 = bytes ? bytes[0] : 0;
      target.byte1 = bytes ? bytes[1] : 0;
      target.byte2 = bytes ? bytes[2] : 0;
      target.byte3 = bytes ? bytes[3] : 0;
      target.timeStamp = event.GetTimeStamp();
    }
  }

  // The record is rebuilt for every call: whatever the script changed in it
  // last time is gone.
  block_.samples = channelTable_.GetData();
  block_.samplesToProcess = static_cast<std::uint32_t>(samplesCount);
  block_.inputMidiEvents = &inputQueue_;
  block_.outputMidiEvents = &outputQueue_;
  block_.beginParamValues = beginValues_.GetData();
  block_.endParamValues = endValues_.GetData();
  block_.transport = nullptr;
  if (data.transportInfo) {
    FillTransportInfoStruct(blockTransport_, *data.transportInfo);
    block_.transport = &blockTransport_;
  }
  processBlock_(&block_);

  const int outputs = data.outputs ? data.outputs->GetCount() : 0;
  // Either side may have more channels than the other; outputs beyond the script's channels are
  // not written here.
  for (int c = 0; c < std::min(outputs, channels); ++c) {
    Omber::Audio::DSP::IAudioStream& stream = data.outputs->Item(c);
    WriteSanitizedSamples(channelBuffers_[c].GetData(), stream.GetSamples(), stream.GetIncrement(),
                          samplesCount);
  }
  if (data.midiOutput) {
    // Walks the storage itself and not `events` and `length`, so changes the script made to those
    // two fields have no effect on what is sent.
    for (const MidiEvent& event : outputQueue_.storage) {
      Omber::Audio::MIDI::CMIDIEvent message;
      message.SetSize(3);
      std::uint8_t* bytes = message.GetData();
      bytes[0] = event.byte0;
      bytes[1] = event.byte1;
      bytes[2] = event.byte2;
      bytes[3] = event.byte3;
      message.SetTimeStamp(event.timeStamp);
      data.midiOutput->WriteEvent(message);
    }
  }
  // Runs even when there is no MIDI output, otherwise pushed events would pile up from block to
  // block.
  outputQueue_.Clear();
  inputQueue_.Clear();
  return true;
}

// Clears the whole frame. DoProcessSample afterwards overwrites only the channels that have an
// input.
bool CNativeImpl::DoPrepareProcessSample() {
  std::fill(sampleFrame_.begin(), sampleFrame_.end(), 0.0);
  return true;
}

// Handles one frame at the current positions and does not advance them; that is left to the
// caller.
bool CNativeImpl::DoProcessSample(ProcessSampleData& data) {
  if (!processSample_) return true;
  const int size = sampleFrame_.GetCount();
  double* frame = sampleFrame_.GetData();
  for (int c = 0; c < std::min(data.inputsCount, size); ++c)
    frame[c] = data.inputs[c][data.inputPositions[c]];
  processSample_(frame);
  for (int c = 0; c < std::min(data.outputsCount, size); ++c)
    data.outputs[c][data.outputPositions[c]] = SanitizeSample(frame[c]);
  return true;
}

namespace {

// Size of the local pointer arrays in RunFrames. DoProcessSamples must not call it with more
// channels than this on either side.
constexpr int kLocalChannels = 8;

// The frames of DoProcessSamples with the sample pointers in locals that the
// library cannot reach, so that they stay in registers across its calls.
// With the channel counts known at compile time (mono, stereo) the frame is
// written in one piece, so that a library reading it as a vector gets the
// values straight from the store.
template <int kInputs, int kOutputs>
void RunFrames(void (*process)(double*), double* frame, ProcessSampleData& data, int inputs, int outputs,
               int count) {
  // Replacing the argument by the template constant gives the loops below a fixed count. A value
  // of 0 means that the count is known only at run time.
  if constexpr (kInputs > 0) inputs = kInputs;
  if constexpr (kOutputs > 0) outputs = kOutputs;
  const float* in[kLocalChannels];
  float* out[kLocalChannels];
  int inStep[kLocalChannels];
  int outStep[kLocalChannels];
  // Positions are turned into pointers once. `data` is not updated here, so the caller has to
  // advance the positions afterwards.
  for (int c = 0; c < inputs; ++c) {
    in[c] = data.inputs[c] + data.inputPositions[c];
    inStep[c] = data.inputSteps[c];
  }
  for (int c = 0; c < outputs; ++c) {
    out[c] = data.outputs[c] + data.outputPositions[c];
    outStep[c] = data.outputSteps[c];
  }
  for (int k = 0; k < count; ++k) {
    for (int c = 0; c < inputs; ++c) {
      frame[c] = *in[c];
      in[c] += inStep[c];
    }
    process(frame);
    for (int c = 0; c < outputs; ++c) {
      *out[c] = SanitizeSample(frame[c]);
      out[c] += outStep[c];
    }
  }
}

}  // namespace

// Processes `count` frames in one go. Layouts with more than kLocalChannels used inputs or
// outputs, and scripts without `processSample`, go to the base class version.
bool CNativeImpl::DoProcessSamples(ProcessSampleData& data, int count) {
  const int size = sampleFrame_.GetCount();
  const int inputs = std::min(data.inputsCount, size);
  const int outputs = std::min(data.outputsCount, size);
  if (!processSample_ || inputs > kLocalChannels || outputs > kLocalChannels)
    return IDSPScriptImpl::DoProcessSamples(data, count);
  double* frame = sampleFrame_.GetData();
  // The frame can be longer than the 2 or 1 channels handled here; its other entries are left to
  // the script.
  if (inputs == 2 && outputs == 2)
    RunFrames<2, 2>(processSample_, frame, data, inputs, outputs, count);
  else if (inputs == 1 && outputs == 1)
    RunFrames<1, 1>(processSample_, frame, data, inputs, outputs, count);
  else
    RunFrames<0, 0>(processSample_, frame, data, inputs, outputs, count);
  // Covers all channels, including those beyond the frame size that were not processed, so that
  // every position stays in step. With 64 frames and a step of 2 a position moves by 128.
  for (int c = 0; c < data.inputsCount; ++c) data.inputPositions[c] += count * data.inputSteps[c];
  for (int c = 0; c < data.outputsCount; ++c) data.outputPositions[c] += count * data.outputSteps[c];
  return true;
}

}  // namespace PluginsFilters::QuillonFilter
