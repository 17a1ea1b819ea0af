/*
 * Runs an AngelScript DSP script as the back-end of a filter. Loading reads the file, compiles it
 * in an engine that sees the filter's fields as globals, runs `initialize`, then looks up
 * callbacks and the script's arrays. During playback the Do... operations copy host samples,
 * parameters and events into script objects, call the bound function and copy the results back. A
 * missing callback is a null pointer, and the operations treat that as success with nothing to do.
 * Script objects belong to the engine, so they are let go before it is cleaned up.
 */
#include <Plugins/Filters/ASImpl.h>

#include <Omber/AngelScriptEngine/ScriptTextBounds.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FileUtils.h>
#include <Plugins/Filters/ScriptDeclarations.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

using namespace AngelScript;
using Omber::Audio::DSP::FilterProcessData;

namespace PluginsFilters::QuillonFilter {
namespace {

// A script file with nothing but white space (an unsaved or truncated file)
// is refused: it would load as a script that does nothing.
bool IsBlank(const std::string& text) {
  // An empty text counts as blank too, because all_of is true for an empty range. The cast is
  // needed since isspace has undefined behaviour for negative char values, which bytes above 127
  // give where char is signed.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Capacity reserved in each input string at load, so that assigning a text of up to 512 characters
// later needs no allocation while the string keeps that capacity.
constexpr int kInputStringReserve = 512;

// A null array has size 0, so an array the script does not declare behaves like an empty one in
// the loops and range checks below.
int Size(const CScriptArray* array) {
  return array ? static_cast<int>(array->GetSize()) : 0;
}

// T must be the array's exact element type, and a number type: arrays of objects hold pointers in
// their buffer. The pointer is stale after a Resize, so callers fetch it again once the script has
// run.
template <class T>
T* Buffer(CScriptArray* array) {
  return static_cast<T*>(array->GetBuffer());
}

// The caller checks the index first, because At returns null out of range and the result is
// dereferenced here. For string arrays At gives the string object itself, so this works for
// objects as well as numbers.
template <class T>
const T& Element(const CScriptArray* array, int index) {
  return *static_cast<const T*>(array->At(static_cast<asUINT>(index)));
}

// Channel array `index` of the block record (an array of arrays holds its
// elements as objects, never null).
CScriptArray* Channel(CScriptArray* samples, int index) {
  return static_cast<CScriptArray*>(samples->At(static_cast<asUINT>(index)));
}

// Inputs and outputs share one set of channels, so the larger total counts: 2 main and 2 auxiliary
// inputs with 2 outputs give 4 channels.
int ChannelCount(const FilterData& data) {
  return static_cast<int>(std::max(data.audioInputsCount + data.auxAudioInputsCount,
                                   data.audioOutputsCount + data.auxAudioOutputsCount));
}

// The script's metadata arrays, looked up by declaration in the module.
class CASDeclarations : public IDeclarationSource {
 public:
  // The type in the declaration must match the script's exactly: an array declared with another
  // element type is not found and its entry stays null. GetNumber and GetText can therefore cast
  // the elements without checking them.
  explicit CASDeclarations(asIScriptModule* module) {
    for (int i = 0; i < static_cast<int>(EDeclaration::kCount); ++i) {
      const EDeclaration array = static_cast<EDeclaration>(i);
      std::string declaration = IsTextDeclaration(array)      ? "array<string> "
                                : IsIntegerDeclaration(array) ? "array<int> "
                                                              : "array<double> ";
      declaration += GetDeclarationName(array);
      // Without a module the index is -1 for each entry, so the lengths are all 0 and
      // ApplyDeclarations works as for a script that declares nothing.
      const int index = module ? module->GetGlobalVarIndexByDecl(declaration.c_str()) : -1;
      arrays_[i] = index >= 0 ? static_cast<CScriptArray*>(module->GetAddressOfGlobalVar(index)) : nullptr;
    }
  }
  int GetLength(EDeclaration array) const override { return Size(arrays_[static_cast<int>(array)]); }
  // The index must be below GetLength, which is 0 for a missing array; a null entry would be
  // dereferenced here.
  double GetNumber(EDeclaration array, int index) const override {
    const CScriptArray* values = arrays_[static_cast<int>(array)];
    return IsIntegerDeclaration(array) ? Element<int>(values, index) : Element<double>(values, index);
  }
  // The pointer refers to the script's own string and holds until the script changes that string
  // or its array.
  const char* GetText(EDeclaration array, int index) const override {
    return Element<std::string>(arrays_[static_cast<int>(array)], index).c_str();
  }

 private:
  CScriptArray* arrays_[static_cast<int>(EDeclaration::kCount)] = {};
};

}  // namespace

std::chrono::milliseconds GetEnvironmentScriptTimeBudget() {
  const char* text = std::getenv("OMBER_SCRIPT_TIME_BUDGET_MS");
  // The first character must be a digit because strtoll itself would accept leading white space
  // and a sign.
  if (text == nullptr || *text < '0' || *text > '9') return std::chrono::milliseconds(0);
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // The whole text must be a number in range: "250" gives 250 ms, while "250ms" stops at the m,
  // "0" is below 1 and "600001" is above the maximum, so these three give zero. An overflow shows
  // in errno, which is why it is cleared before the call.
  if (errno != 0 || *end != '\0' || value < 1 || value > CASImpl::kMaxEnvironmentTimeBudget.count())
    return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(value);
}

// The engine keeps addresses of fields of `data`, so the filter data must outlive this object.
CASImpl::CASImpl(FilterData& data) : data_(data) {
  const std::chrono::milliseconds budget = GetEnvironmentScriptTimeBudget();
  if (budget.count() > 0) timeBudget_ = loadTimeBudget_ = budget;
}

CASImpl::~CASImpl() {
  // `shutdown` runs first, while the module, its globals and the block record still exist, and
  // under the longer load budget. After a failed load loaded_ is false and it is not called.
  if (loaded_ && shutdown_) {
    engine_.SetTimeBudget(loadTimeBudget_);
    Call(shutdown_, nullptr);
  }
  ForgetCallbacks();
  // The sample array and the block record hold arrays of engine types, so they are released before
  // Cleanup ends the engine. The metadata arrays belong to the module and are just forgotten, not
  // released.
  if (sampleArray_) sampleArray_->Release();
  sampleArray_ = nullptr;
  delete block_;
  block_ = nullptr;
  inputParameters_ = inputStrings_ = outputParameters_ = outputStrings_ = outputStringsMaxLengths_ = nullptr;
  engine_.Cleanup();
}

void CASImpl::SetTimeBudget(std::chrono::nanoseconds budget) {
  timeBudget_ = budget;
  // Before a successful load the value is only stored; Finish hands it to the engine when the load
  // is over.
  if (loaded_) engine_.SetTimeBudget(timeBudget_);
}

bool CASImpl::Initialize(const char* path, Omber::Core::IMessageLog* log) {
  return Finish(path, log, true);
}

bool CASImpl::InitializeRefused(const char* path, Omber::Core::IMessageLog* log) {
  return Finish(path, log, false);
}

// Common end of Initialize and InitializeRefused. Even when `load` is false or loading fails, the
// steps after it run, so that the filter's declarations are set in each case.
bool CASImpl::Finish(const char* path, Omber::Core::IMessageLog* log, bool load) {
  engine_.SetDefaultLog(log);
  engine_.SetTimeBudget(loadTimeBudget_);
  loaded_ = load && Load(path, log);
  // A blank file compiles without error, so it is turned into a failure here, after the load.
  if (loaded_ && blank_) {
    if (log != nullptr)
      log->LogMessage(Omber::Core::IMessageLog::kError,
                      (std::string("Error: the script file is empty: ") + path).c_str(), 0);
    loaded_ = false;
  }
  // Whatever the outcome, the filter reads the script's arrays and the
  // declarations (defaults when there is no module).
  asIScriptModule* module = engine_.GetModule();
  // For a variable of object type the module gives the address of the object itself, so the result
  // can be cast straight to an array pointer.
  auto array = [&](const char* declaration) { return static_cast<CScriptArray*>(Global(declaration)); };
  inputParameters_ = array("array<double> inputParameters");
  inputStrings_ = array("array<string> inputStrings");
  outputParameters_ = array("array<double> outputParameters");
  outputStrings_ = array("array<string> outputStrings");
  outputStringsMaxLengths_ = array("array<int> outputStringsMaxLengths");
  // The begin and end values need one element per input parameter. They are sized here and not
  // when the block is made, because `initialize` may have resized inputParameters in between.
  if (block_ && inputParameters_) {
    block_->ownBeginParamValues->Resize(inputParameters_->GetSize());
    block_->ownEndParamValues->Resize(inputParameters_->GetSize());
  }
  for (int i = 0; i < Size(inputStrings_); ++i)
    static_cast<std::string*>(inputStrings_->At(static_cast<asUINT>(i)))->reserve(kInputStringReserve);
  std::string declarationError;
  // Declarations that cannot be applied fail the load even though the script compiled and its
  // `initialize` succeeded.
  if (!ApplyDeclarations(data_, CASDeclarations(module), &declarationError)) {
    if (log) log->LogMessage(Omber::Core::IMessageLog::kError, declarationError.c_str(), 0);
    loaded_ = false;
  }
  // After a failed load no callback of the script runs again.
  if (!loaded_) ForgetCallbacks();
  // Calls from here on belong to playback, so the engine goes over from the load budget to the
  // normal one.
  engine_.SetTimeBudget(timeBudget_);
  return loaded_;
}

// Does not touch loaded_ and binds no callback, so on an object used just for checking the
// destructor does not call `shutdown` either.
bool CASImpl::Compile(const char* path, Omber::Core::IMessageLog* log) {
  engine_.SetDefaultLog(log);
  engine_.SetTimeBudget(loadTimeBudget_);
  bool compiled = Prepare(path, log);
  if (compiled) {
    // The library's build would run the initialisers itself, where no
    // watchdog reaches them.
    engine_.GetEngine()->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    // The property above has to be set between Prepare, which creates the engine, and this build,
    // which would otherwise act on it.
    compiled = engine_.CompileModule(nullptr) && engine_.GetModule();
  }
  if (compiled && blank_) {
    if (log != nullptr)
      log->LogMessage(Omber::Core::IMessageLog::kError,
                      (std::string("Error: the script file is empty: ") + path).c_str(), 0);
    compiled = false;
  }
  return compiled;
}

// Shared first half of Load and Compile: it leaves an engine with one code section that is not
// built yet. blank_ is just recorded here; the callers act on it after the build.
bool CASImpl::Prepare(const char* path, Omber::Core::IMessageLog* log) {
  blank_ = false;
  if (!engine_.Initialize(nullptr) || !engine_.GetEngine()) return false;
  const bool globals = RegisterHostGlobals();
  asIScriptEngine* engine = engine_.GetEngine();
  // The order matters: the queue's methods name MidiEvent, and the block record's properties name
  // MidiQueue, so each type must be known before the next one is registered.
  ASMIDIEvent::RegisterType(engine);
  ASMIDIQueue::RegisterType(engine);
  ASBlockData::RegisterType(engine);
  if (!globals) return false;
  std::string text;
  std::string reason;
  if (!Omber::System::FileUtils::ReadRegularFile(Omber::System::OpenedPath(path).c_str(),
                                                 Omber::AngelScriptEngine::CScriptTextBounds::kMaxTextBytes,
                                                 text, reason)) {
    if (log != nullptr)
      log->LogMessage(Omber::Core::IMessageLog::kError,
                      (std::string("Error: the script file ") + path + " cannot be read: " + reason).c_str(),
                      0);
    return false;
  }
  blank_ = IsBlank(text);
  // The path serves as the section name, which AngelScript puts in its messages to tell where an
  // error is.
  return engine_.AddCodeSectionFromString(path, text.c_str(), nullptr);
}

bool CASImpl::Load(const char* path, Omber::Core::IMessageLog* log) {
  // From here a failed step does not end the load at once: once a module exists, the remaining
  // steps still run so that the script's texts reach the filter, and the failure is carried in
  // `result`.
  if (!Prepare(path, log)) return false;
  if (!engine_.CompileModule(nullptr) || !engine_.GetModule()) return false;
  // The sample array or block record is made before `initialize` runs, while the channel counts
  // come from the filter data and not from the script.
  bool result = BindAudioCallback();
  // `initialize` runs before any other callback is looked up and before the
  // metadata is read, so that it may fill or resize the script's arrays.
  result = RunInitialize() && result;
  BindCallbacks();
  ReadTexts();
  return result;
}

bool CASImpl::RegisterHostGlobals() {
  struct Global {
    const char* declaration;
    void* address;
  };
  // The script reads the filter's fields through these addresses, so later changes of a field are
  // visible to it. The `const` in each declaration keeps the script from writing to them, and the
  // declared type must match the field's type.
  const Global globals[] = {
      {"const uint audioInputsCount", &data_.audioInputsCount},
      {"const uint auxAudioInputsCount", &data_.auxAudioInputsCount},
      {"const uint audioOutputsCount", &data_.audioOutputsCount},
      {"const uint auxAudioOutputsCount", &data_.auxAudioOutputsCount},
      {"const int maxBlockSize", &data_.maxBlockSize},
      {"const double sampleRate", &data_.sampleRate},
      {"const string scriptFilePath", &data_.scriptFilePath},
      {"const string scriptDataPath", &data_.scriptDataPath},
      {"const string userDocumentsPath", &data_.userDocumentsPath},
  };
  bool ok = true;
  // The call stands before `&& ok` so that it is made for each entry, even after one has failed.
  for (const Global& global : globals)
    ok = engine_.RegisterGlobalProperty(global.declaration, global.address, nullptr) && ok;
  return ok;
}

// processSample is looked up first and wins: a script that has both functions runs per sample, and
// block_ stays null. A script with neither is accepted and processes nothing.
bool CASImpl::BindAudioCallback() {
  asIScriptEngine* engine = engine_.GetEngine();
  const int channels = ChannelCount(data_);
  if (asIScriptFunction* function = Function("void processSample(array<double>&)")) {
    sampleArray_ =
        CScriptArray::Create(engine->GetTypeInfoByDecl("array<double>"), static_cast<asUINT>(channels));
    if (!sampleArray_) return false;
    processSample_ = function;
    // Size and buffer are cached so that the per-sample path need not ask the array before each
    // call; they are read again after each call.
    frameSize_ = Size(sampleArray_);
    frame_ = Buffer<double>(sampleArray_);
    return true;
  }
  if (asIScriptFunction* function = Function("void processBlock(BlockData&)")) {
    block_ = new ASBlockData(engine, channels, data_.blockCapacity);
    processBlock_ = function;
  }
  return true;
}

// The bool form is tried before the void form. With it the load fails both when the call fails and
// when the script answers false; a script without `initialize` passes.
bool CASImpl::RunInitialize() {
  if (asIScriptFunction* function = Function("bool initialize()")) {
    bool answer = false;
    return CallWithResult(function, &answer, asTYPEID_BOOL) && answer;
  }
  if (asIScriptFunction* function = Function("void initialize()")) return Call(function, nullptr);
  return true;
}

// Names and signatures must match exactly: a `uint getTailSize()` is not found and counts as
// missing.
void CASImpl::BindCallbacks() {
  reset_ = Function("void reset()");
  updateInputParameters_ = Function("void updateInputParameters()");
  updateInputParametersForBlock_ = Function("void updateInputParametersForBlock(const TransportInfo@)");
  computeOutputData_ = Function("void computeOutputData()");
  getTailSize_ = Function("int getTailSize()");
  getLatency_ = Function("int getLatency()");
  wantSilence_ = Function("bool wantSilence()");
  shutdown_ = Function("void shutdown()");
}

void CASImpl::ReadTexts() {
  auto text = [&](const char* declaration) { return static_cast<const std::string*>(Global(declaration)); };
  const std::string* description = text("string description");
  data_.description = description ? description->c_str() : "";
  // Unlike description and author, which become empty when the script lacks them, the name keeps
  // its present value.
  if (const std::string* name = text("string name")) data_.name = name->c_str();
  const std::string* author = text("string author");
  data_.author = author ? author->c_str() : "";
}

// With these pointers null the operations below return true without entering the script.
void CASImpl::ForgetCallbacks() {
  processSample_ = processBlock_ = reset_ = updateInputParameters_ = updateInputParametersForBlock_ = nullptr;
  computeOutputData_ = getTailSize_ = getLatency_ = wantSilence_ = shutdown_ = nullptr;
}

asIScriptFunction* CASImpl::Function(const char* declaration) const {
  asIScriptModule* module = engine_.GetModule();
  return module ? module->GetFunctionByDecl(declaration) : nullptr;
}

// Returns null both when there is no module and when no global has this exact declaration, so
// callers test a single value.
void* CASImpl::Global(const char* declaration) const {
  asIScriptModule* module = engine_.GetModule();
  if (!module) return nullptr;
  const int index = module->GetGlobalVarIndexByDecl(declaration);
  return index >= 0 ? module->GetAddressOfGlobalVar(static_cast<asUINT>(index)) : nullptr;
}

// A null `argument` means the function takes none. One that takes a handle which may be null has
// to set it itself, as DoUpdateInputParamsForBlock does.
bool CASImpl::Call(asIScriptFunction* function, const void* argument) const {
  asIScriptContext* context = engine_.BeginCall(function);
  if (!context) return false;
  if (argument) context->SetArgAddress(0, const_cast<void*>(argument));
  return engine_.EndCall(nullptr, asTYPEID_VOID);
}

// `result` must point to a variable of the type that typeId names, a bool for asTYPEID_BOOL and an
// int for asTYPEID_INT32. EndCall is skipped when BeginCall gives no context.
bool CASImpl::CallWithResult(asIScriptFunction* function, void* result, int typeId) const {
  return engine_.BeginCall(function) && engine_.EndCall(result, typeId);
}

// Counts and output values -------------------------------------------------------

int CASImpl::GetInputParamsCount() const {
  return Size(inputParameters_);
}
int CASImpl::GetInputStringsCount() const {
  return Size(inputStrings_);
}
int CASImpl::GetOutputParamsCount() const {
  return Size(outputParameters_);
}
int CASImpl::GetOutputStringsCount() const {
  return Size(outputStrings_);
}

bool CASImpl::GetOutputParamValue(int index, double& value) const {
  if (index < 0 || index >= Size(outputParameters_)) return false;
  value = Element<double>(outputParameters_, index);
  return true;
}

// `text` points into the script's string, so the caller has to use or copy it before the script
// runs again.
bool CASImpl::GetOutputStringValue(int index, const char*& text) const {
  if (index < 0 || index >= Size(outputStrings_)) return false;
  text = Element<std::string>(outputStrings_, index).c_str();
  return true;
}

// The lengths are an array of their own and may be shorter than outputStrings, so an index valid
// for a string can fail here.
bool CASImpl::GetOutputStringMaxLength(int index, int& length) const {
  if (index < 0 || index >= Size(outputStringsMaxLengths_)) return false;
  length = Element<int>(outputStringsMaxLengths_, index);
  return true;
}

// Operations ----------------------------------------------------------------------

bool CASImpl::DoResetState() {
  return !reset_ || Call(reset_, nullptr);
}

bool CASImpl::DoPushInputPropertiesToScript() {
  if (!loaded_) return true;
  // Both sides can differ in number: with 3 strings in the script and 2 in the filter, 2 are
  // copied and the third keeps its text.
  const int strings = std::min(Size(inputStrings_), data_.inputStrings.GetCount());
  for (int i = 0; i < strings; ++i) {
    // A null entry becomes an empty text, so the script does not keep the former one.
    const auto& item = data_.inputStrings[i];
    static_cast<std::string*>(inputStrings_->At(static_cast<asUINT>(i)))->assign(item ? item->Item() : "");
  }
  // The count has to be cached before DoComputeParams, which uses it to limit its copy.
  DoCacheInputParamsCount();
  DoComputeParams();
  return DoUpdateInputParamsForBlock();
}

bool CASImpl::DoComputeParams() {
  if (!loaded_) return true;
  if (inputParameters_) {
    // The script may have resized its array since the count was cached: with a cached count of 4
    // and an array of 3, three values are copied. The buffer is fetched on each call for the same
    // reason.
    const int count = std::min(data_.inputParamsCount, Size(inputParameters_));
    double* values = Buffer<double>(inputParameters_);
    for (int i = 0; i < count; ++i) values[i] = data_.inputParamsValues[i];
  }
  return !updateInputParameters_ || Call(updateInputParameters_, nullptr);
}

bool CASImpl::DoCacheInputParamsCount() {
  // The smaller of the two counts, so that 5 script values with 3 filter parameters give 3.
  data_.inputParamsCount = std::min(Size(inputParameters_), data_.inputParams.GetCount());
  return true;
}

// Without the callback the result is true and `samples` is untouched, so the caller must set a
// default first. DoGetLatency works in the same way.
bool CASImpl::DoGetTailSize(int& samples) const {
  return !getTailSize_ || CallWithResult(getTailSize_, &samples, asTYPEID_INT32);
}

bool CASImpl::DoGetLatency(int& samples) const {
  return !getLatency_ || CallWithResult(getLatency_, &samples, asTYPEID_INT32);
}

bool CASImpl::DoWantMIDI(bool& answer) const {
  return !wantSilence_ || CallWithResult(wantSilence_, &answer, asTYPEID_BOOL);
}

bool CASImpl::DoComputeOutputData() {
  return !computeOutputData_ || Call(computeOutputData_, nullptr);
}

bool CASImpl::DoUpdateInputParamsForBlock() {
  if (!updateInputParametersForBlock_) return true;
  // The script receives the proxy's handle, not the transport itself. The target is set just for
  // this call and cleared again on success and on failure.
  updateTransport_.SetTarget(data_.transportCache.GetHandle());
  const Omber::Audio::DSP::ITransportInfo* handle = updateTransport_.GetHandle();
  asIScriptContext* context = engine_.BeginCall(updateInputParametersForBlock_);
  bool ok = false;
  if (context) {
    // The argument is set even when the handle is null, which Call would leave out.
    context->SetArgAddress(0, const_cast<Omber::Audio::DSP::ITransportInfo*>(handle));
    ok = engine_.EndCall(nullptr, asTYPEID_VOID);
  }
  updateTransport_.SetTarget(nullptr);
  return ok;
}

void CASImpl::FillBeginEndValues(const FilterProcessData& data) {
  CScriptArray* begin = block_->ownBeginParamValues;
  CScriptArray* end = block_->ownEndParamValues;
  // Without variations the parameters do not move within the block, so both arrays get the current
  // values of inputParameters.
  if (!data.propertiesVariations) {
    if (!inputParameters_) return;
    const int count = std::min({Size(inputParameters_), Size(begin), Size(end)});
    const double* values = Buffer<double>(inputParameters_);
    std::copy(values, values + count, Buffer<double>(begin));
    std::copy(values, values + count, Buffer<double>(end));
    return;
  }
  auto fill = [&](CScriptArray* target, const Omber::Audio::DSP::IConstFilterProperties& properties) {
    const auto& published = properties.GetParamsValues();
    const int count = std::min(data_.inputParams.GetCount(), Size(target));
    double* values = Buffer<double>(target);
    for (int i = 0; i < count; ++i) {
      // The script's parameters start at firstScriptParamIndex in the published list: with a first
      // index of 2, script parameter 0 reads published value 2. An index outside the list leaves
      // the element as it was.
      const int index = data_.firstScriptParamIndex + i;
      if (index >= 0 && index < published.GetCount())
        values[i] = MapInputValue(data_, i, published.GetValue(index));
    }
  };
  fill(begin, data.propertiesVariations->GetBeginValues());
  fill(end, data.propertiesVariations->GetEndValues());
}

// Runs in a fixed order: restore the record, fill it, call the script, copy the audio back, send
// the events, empty the queues.
bool CASImpl::DoProcessBlock(const FilterProcessData& data) {
  if (!block_ || !processBlock_) return true;
  // The script may have put other arrays into the record during the last block, so the host's own
  // ones go back before they are filled.
  block_->Restore();
  FillBeginEndValues(data);
  const int samplesCount = std::max(data.samplesCount, 0);
  block_->samplesToProcess = static_cast<std::uint32_t>(samplesCount);

  CScriptArray* samples = block_->ownSamples;
  const int channels = Size(samples);
  const int inputs = data.inputs ? data.inputs->GetCount() : 0;
  for (int c = 0; c < channels; ++c) {
    CScriptArray* channel = Channel(samples, c);
    // Up to the capacity reserved at load this needs no allocation. It also undoes any resize the
    // script made in the last block.
    channel->Resize(static_cast<asUINT>(samplesCount));
    // With 4 channels and 2 inputs, channels 2 and 3 are sized but get no input samples.
    if (c >= inputs) continue;
    const Omber::Audio::DSP::IAudioStream& stream = data.inputs->Item(c);
    WidenSamples(stream.GetSamples(), stream.GetIncrement(), Buffer<double>(channel), samplesCount);
  }

  ASMIDIQueue& input = *block_->ownInputMidiEvents;
  if (data.midiInput) {
    const int count = data.midiInput->GetCount();
    input.SetLength(count);
    for (int j = 0; j < count; ++j) {
      const Omber::Audio::MIDI::IConstMIDIEvent& event = data.midiInput->Item(j);
      ASMIDIEvent& target = input.WritableItem(j);
      if (const std::uint8_t* bytes = event.GetData()) std::copy(bytes, bytes + 4, target.data);
      target.timeStamp = event.GetTimeStamp();
    }
  }
  blockTransport_.SetTarget(data.transportInfo);
  block_->transport = blockTransport_.GetHandle();

  const bool ok = Call(processBlock_, block_);

  // The transport info is tied to this block, so both the proxy and the record drop it as soon as
  // the call ends.
  blockTransport_.SetTarget(nullptr);
  block_->transport = nullptr;
  const int outputs = data.outputs ? data.outputs->GetCount() : 0;
  if (ok) {
    for (int c = 0; c < std::min(outputs, channels); ++c) {
      CScriptArray* channel = Channel(samples, c);
      // The script may have shortened the channel: if 500 of 512 samples are left, 500 are copied
      // and the loop below writes 12 zeros.
      const int available = std::min(Size(channel), samplesCount);
      const double* in = Buffer<double>(channel);
      Omber::Audio::DSP::IAudioStream& stream = data.outputs->Item(c);
      float* out = stream.GetSamples();
      const int increment = stream.GetIncrement();
      WriteSanitizedSamples(in, out, increment, available);
      for (int k = available; k < samplesCount; ++k) out[k * increment] = 0.0f;
    }
  }
  // Events the script queued are sent even when it then failed.
  ASMIDIQueue& output = *block_->ownOutputMidiEvents;
  if (data.midiOutput) {
    for (int j = 0; j < output.GetLength(); ++j) {
      const ASMIDIEvent& event = output.Item(j);
      Omber::Audio::MIDI::CMIDIEvent message;
      message.SetSize(3);
      std::copy(event.data, event.data + 4, message.GetData());
      message.SetTimeStamp(event.timeStamp);
      data.midiOutput->WriteEvent(message);
    }
  }
  // Both queues are emptied for the next block; events left in the output queue would be sent
  // again.
  output.Clear();
  input.Clear();
  engine_.CollectGarbageIncrementally();
  return ok;
}

bool CASImpl::DoPrepareProcessSample() {
  if (sampleArray_) {
    // Reads the frame again and clears it, so that values from earlier processing do not reach the
    // first call.
    frameSize_ = Size(sampleArray_);
    frame_ = Buffer<double>(sampleArray_);
    std::fill_n(frame_, frameSize_, 0.0);
  }
  engine_.CollectGarbageIncrementally();
  return true;
}

bool CASImpl::DoProcessSample(ProcessSampleData& data) {
  if (!processSample_) return true;
  // The frame's buffer and size are read again after each call only: the
  // script may resize its frame, nothing else does between calls.
  double* frame = frame_;
  // Positions are read here and not moved. The script may have made its frame smaller than the
  // channel count, hence the limit by frameSize_.
  for (int c = 0, n = std::min(data.inputsCount, frameSize_); c < n; ++c)
    frame[c] = data.inputs[c][data.inputPositions[c]];
  const bool ok = Call(processSample_, sampleArray_);
  frameSize_ = Size(sampleArray_);
  frame_ = Buffer<double>(sampleArray_);
  frame = frame_;
  for (int c = 0, n = std::min(data.outputsCount, frameSize_); c < n; ++c)
    data.outputs[c][data.outputPositions[c]] = SanitizeSample(frame[c]);
  return ok;
}

bool CASImpl::DoProcessSamples(ProcessSampleData& data, int count) {
  constexpr int kLocalChannels = 8;
  // The pointer arrays below have room for 8 channels on the stack; wider layouts take the
  // frame-by-frame path of the base class.
  if (!processSample_ || data.inputsCount > kLocalChannels || data.outputsCount > kLocalChannels)
    return IDSPScriptImpl::DoProcessSamples(data, count);
  const float* in[kLocalChannels];
  float* out[kLocalChannels];
  for (int c = 0; c < data.inputsCount; ++c) in[c] = data.inputs[c] + data.inputPositions[c];
  for (int c = 0; c < data.outputsCount; ++c) out[c] = data.outputs[c] + data.outputPositions[c];
  bool ok = true;
  for (int k = 0; k < count; ++k) {
    for (int c = 0, n = std::min(data.inputsCount, frameSize_); c < n; ++c)
      frame_[c] = in[c][k * data.inputSteps[c]];
    asIScriptContext* context = engine_.BeginCall(processSample_);
    if (context) {
      context->SetArgAddress(0, sampleArray_);
      // One failed frame makes the whole result false, even if later frames succeed.
      ok = engine_.EndCall(nullptr, asTYPEID_VOID) && ok;
    } else {
      ok = false;
    }
    // The script may resize its frame.
    frameSize_ = Size(sampleArray_);
    frame_ = Buffer<double>(sampleArray_);
    for (int c = 0, n = std::min(data.outputsCount, frameSize_); c < n; ++c)
      out[c][k * data.outputSteps[c]] = SanitizeSample(frame_[c]);
  }
  // The positions move once at the end: 64 frames with step 2 take position 10 to 138. The loop
  // above works from pointers taken at the start, so they must not move earlier.
  for (int c = 0; c < data.inputsCount; ++c) data.inputPositions[c] += count * data.inputSteps[c];
  for (int c = 0; c < data.outputsCount; ++c) data.outputPositions[c] += count * data.outputSteps[c];
  return ok;
}

}  // namespace PluginsFilters::QuillonFilter
