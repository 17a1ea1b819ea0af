/*
 * Connects one AAX instance to the plug-in internals. The constructor builds the internals from
 * the factory callbacks and names the adapters. EffectInit then wraps each adapter in a library
 * parameter, makes the connections, starts the algorithm object and posts its address to the
 * real-time side, so those steps depend on each other's order. State is saved as text in two calls
 * that share a cache: GetChunkSize fills it and GetChunk writes it out and empties it. Curve and
 * custom-data requests are answered from the internals or passed on to the library.
 */
#include <Omber/Audio/DSP/FilterPropertiesType.h>
#include <Omber/Audio/Plugin/PluginStatusReport.h>
#include <Omber/Audio/PluginModel/PluginModel.h>
#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/AAX/AAXPluginParameters.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace OmberExt::AAXPlugin {

namespace Plugin = Omber::Audio::Plugin;

namespace {

Plugin::CAudioPluginData BuildPluginData() {
  // A callback that the factory lacks gives a null filter or editor, and leaves the other fields
  // as CAudioPluginData initialises them.
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  Plugin::CAudioPluginData data;
  data.filter = factory.BuildFilter != nullptr ? factory.BuildFilter() : nullptr;
  data.editor = factory.BuildGUI != nullptr ? factory.BuildGUI() : nullptr;
  if (factory.GetProductInfo != nullptr) data.productInfo = &factory.GetProductInfo();
  if (factory.GetPackageInfo != nullptr) data.packageInfo = &factory.GetPackageInfo();
  if (factory.GetOutputDataSampleRate != nullptr) data.outputDataRate = factory.GetOutputDataSampleRate();
  if (factory.GetFeatures != nullptr) data.features = factory.GetFeatures();
  data.modelFactoryCallback = factory.RegisterModelFactories;
  // Owned by the internals that the data is handed to.
  data.model = new Plugin::CAudioPluginModel(factory.RegisterModelFactories);
  return data;
}

// Guards the cached text for the length of a scope.
class CChunkLock {
 public:
  explicit CChunkLock(Omber::System::CCriticalSection& lock) : lock_(lock) { lock_.Lock(); }
  ~CChunkLock() { lock_.UnLock(); }
  // A copy would unlock the same section a second time, so the guard cannot be copied.
  CChunkLock(const CChunkLock&) = delete;
  CChunkLock& operator=(const CChunkLock&) = delete;

 private:
  Omber::System::CCriticalSection& lock_;
};

}  // namespace

AAX_CEffectParameters* CAAXPluginParameters::Create() {
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  // A factory without the check callback counts as a refusal, just like one whose check says no.
  if (factory.CheckCanCreatePlugin == nullptr || !factory.CheckCanCreatePlugin()) return nullptr;
  return new CAAXPluginParameters();
}

CAAXPluginParameters::CAAXPluginParameters(Plugin::IAudioPluginStaticSettings* settings) {
  const Plugin::CAudioPluginData data = BuildPluginData();
  if (settings != nullptr)
    internals_ = std::make_unique<Plugin::CAudioPluginInternalsBase>(data, *settings, "AAX");
  else
    internals_ = std::make_unique<Plugin::CAudioPluginInternals>(data, "AAX");
  // The algorithm receives both collections by reference while they are still empty; ConnectInfo
  // fills them only below, so its constructor must not count on any adapter.
  algorithm_ = std::make_unique<CAAXPluginAlgo>(*internals_, inputs_, outputs_);
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  chunkID_ = factory.GetAvidManufacturerId != nullptr ? factory.GetAvidManufacturerId() : 0;
  inputs_.ConnectInfo(internals_->GetInputParamsInfo());
  outputs_.ConnectInfo(internals_->GetOutputParamsInfo());
  // This has to happen before EffectInit, because a CAAXPluginParameter takes its identifier from
  // the adapter once, at construction.
  AssignUniqueAAXIndexes(inputs_, outputs_);
}

CAAXPluginParameters::~CAAXPluginParameters() {
  // A failure to let the instance go leaves threads touching freed objects:
  // nothing sound can follow, so the program ends.
  try {
    // Disconnecting comes before anything is freed, since the internals were given raw pointers to
    // the timer command and references to the adapters.
    internals_->Disconnect();
  } catch (...) {
    std::abort();
  }
  // The command is null when EffectInit never got as far as creating it. Otherwise it must leave
  // the event before it is deleted, or the event would keep a dangling listener.
  if (stateChangedCommand_ != nullptr)
    internals_->GetInternalStateChangedEvent().RemoveListener(*stateChangedCommand_);
  stateChangedCommand_.reset();
  timerCommand_.reset();
}

AAX_Result CAAXPluginParameters::EffectInit() {
  Plugin::CAudioPluginInternalsBase& internals = *internals_;
  Plugin::CMIDIController& midi = internals.GetMIDIController();
  parameters_.reserve(static_cast<size_t>(inputs_.GetCount() + outputs_.GetCount()));
  mParameterManager.ReserveParameters(static_cast<size_t>(inputs_.GetCount() + outputs_.GetCount()));
  if (inputs_.GetCount() > 0) inputs_.Adapter(0).SetAAXIndex("MasterBypassID");
  for (int i = 0; i < inputs_.GetCount(); ++i) {
    // The parameter manager takes ownership; parameters_ keeps plain pointers, inputs first and
    // outputs after them, an order that the default-value loop below relies on.
    auto* parameter = new CAAXPluginParameter(inputs_.Adapter(i), midi.InputSetting(i), "");
    parameters_.push_back(parameter);
    mParameterManager.AddParameter(parameter);
  }
  for (int j = 0; j < outputs_.GetCount(); ++j) {
    auto* parameter = new CAAXPluginParameter(outputs_.Adapter(j), midi.OutputSetting(j), "OUT:");
    parameters_.push_back(parameter);
    mParameterManager.AddParameter(parameter);
    // Outputs are results, not settings, so the library leaves them out of the parameter chunk it
    // writes itself.
    FilterParameterIDOnSave(parameter->Identifier());
  }
  // The packet is tied to the identifier of the first input, so the two strings must stay the same
  // for a bypass change to reach the algorithm's bypass field.
  if (inputs_.GetCount() > 0) mPacketDispatcher.RegisterPacket("MasterBypassID", kAAXFieldBypass);

  AAX_EStemFormat inputFormat = AAX_eStemFormat_None;
  AAX_EStemFormat outputFormat = AAX_eStemFormat_None;
  AAX_CSampleRate sampleRate = 0.0f;
  // Without a controller the formats stay at None and the rate at 0, and those values are what the
  // algorithm gets. With stereo on both sides SetupMainIO receives 2 and 2.
  if (AAX_IController* controller = Controller()) {
    controller->GetInputStemFormat(&inputFormat);
    controller->GetOutputStemFormat(&outputFormat);
    controller->GetSampleRate(&sampleRate);
  }
  algorithm_->SetupMainIO(AAX_STEM_FORMAT_CHANNEL_COUNT(inputFormat),
                          AAX_STEM_FORMAT_CHANNEL_COUNT(outputFormat));

  // Without this feature timerCommand_ stays null and MakeConnections is told that there is no
  // timer callback.
  if (internals.GetFeatures().timerOutputUpdate)
    timerCommand_ = std::make_unique<Omber::Core::TCommand<CAAXPluginAlgo>>(
        algorithm_.get(), &CAAXPluginAlgo::UpdateOutputParamsFromTimer);
  internals.MakeConnections(inputs_, outputs_, nullptr, timerCommand_.get());
  // Every write of an input parameter's value goes through its adapter,
  // which reports it: a block then compares only the changed parameters.
  inputs_.ReportChangesTo(internals);
  // Switched on only after the adapters report. In the reverse order, a change made between the
  // two calls would be missed by a block that trusts the reports.
  internals.SetHostInputsReportChanges(true);
  algorithm_->Initialize(static_cast<double>(sampleRate), Controller(), Transport());
  // The values the connection established become the parameters' defaults.
  for (size_t k = 0; k < parameters_.size(); ++k) {
    // Maps the flat position back to its collection: with 3 inputs and 2 outputs, k = 2 is the
    // last input and k = 4 is output adapter 1.
    const int i = static_cast<int>(k);
    const CAAXPluginParamAdapter& adapter =
        i < inputs_.GetCount() ? inputs_.Adapter(i) : outputs_.Adapter(i - inputs_.GetCount());
    parameters_[k]->InitValue(adapter.GetValue());
  }
  if (AAX_IController* controller = Controller()) {
    // The packet holds the pointer itself, not a copy of the object, so the algorithm object must
    // stay at this address for as long as the process procedure can run.
    CAAXPluginAlgo* address = algorithm_.get();
    controller->PostPacket(kAAXFieldAlgorithm, &address, sizeof(address));
  }
  stateChangedCommand_ = std::make_unique<Omber::Core::TCommand<CAAXPluginParameters>>(
      this, &CAAXPluginParameters::OnAnythingInternalChanged);
  // Listening starts last, so state changes raised by the connection and the initial values above
  // do not add to the host's change count.
  internals.GetInternalStateChangedEvent().AddListener(stateChangedCommand_.get());
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::Uninitialize() {
  // The destructor disconnects again, so Disconnect can run twice on the same internals.
  internals_->Disconnect();
  return AAX_CEffectParameters::Uninitialize();
}

// ---------------------------------------------------------------------------
// State chunk.

bool CAAXPluginParameters::SerializeState(std::string& text) const {
  return internals_->SaveStateText(text);
}

AAX_Result CAAXPluginParameters::GetNumberOfChunks(std::int32_t* count) const {
  const AAX_Result result = AAX_CEffectParameters::GetNumberOfChunks(count);
  if (count != nullptr && result == AAX_SUCCESS) *count += 1;
  return result;
}

AAX_Result CAAXPluginParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const {
  std::int32_t libraryChunks = 0;
  AAX_CEffectParameters::GetNumberOfChunks(&libraryChunks);
  // The state chunk's index is the library's own count: if the library has 1 chunk, index 0 goes
  // to the library and index 1 is answered here.
  if (index != libraryChunks) return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
  if (id == nullptr) return AAX_ERROR_NULL_OBJECT;
  *id = chunkID_;
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const {
  if (id != chunkID_) return AAX_CEffectParameters::GetChunkSize(id, size);
  if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
  *size = 0;
  {
    CChunkLock lock(chunkLock_);
    // An older text is dropped first, so when serialising fails the size stays 0 and no outdated
    // state waits for GetChunk.
    cachedText_.clear();
  }
  // The text is built outside the lock, which is then held only for the move into the cache. A
  // text of 100 bytes reports a size of 159.
  std::string text;
  if (SerializeState(text)) {
    CChunkLock lock(chunkLock_);
    cachedText_ = std::move(text);
    *size = static_cast<std::uint32_t>(cachedText_.size()) + kAAXStateChunkOverhead;
  }
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
  if (id != chunkID_) return AAX_CEffectParameters::GetChunk(id, chunk);
  if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
  CChunkLock lock(chunkLock_);
  // Normally GetChunkSize has left the text here, which keeps the written bytes in line with the
  // size the host was told, even if the state changed in between. Only a call without that
  // preparation serialises now, with the lock held.
  if (cachedText_.empty()) {
    std::string text;
    if (SerializeState(text)) cachedText_ = std::move(text);
  }
  // On entry the size field holds the bytes the host allocated; a text that
  // does not fit is never written past them.
  const std::size_t size = cachedText_.size() + kAAXStateChunkOverhead;
  // The sign is tested before the cast, which would turn a negative size into a huge one. A text
  // of 100 bytes needs a buffer of at least 159. A refusal keeps the cached text, so the host can
  // try again with a larger buffer.
  if (chunk->fSize < 0 || static_cast<std::size_t>(chunk->fSize) < size || size > 0x7FFFFFFFu)
    return AAX_ERROR_NULL_OBJECT;
  chunk->fSize = static_cast<std::int32_t>(size);
  std::memcpy(chunk->fData, cachedText_.c_str(), cachedText_.size() + 1);
  // The two bytes after the terminating zero are the record's; never leave
  // them as whatever the host's buffer held.
  chunk->fData[cachedText_.size() + 1] = 0;
  chunk->fData[cachedText_.size() + 2] = 0;
  std::memset(chunk->fName, 0, sizeof(chunk->fName));
  // The field was zeroed and one byte is held back, so the name ends with a zero even if it had to
  // be cut.
  std::strncpy(reinterpret_cast<char*>(chunk->fName), kAAXStateChunkName, sizeof(chunk->fName) - 1);
  // The text serves one save only; the next one serialises the state afresh.
  cachedText_.clear();
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  // Chunks of other ids (the library's parameter chunk among them) carry
  // nothing that the state chunk does not.
  if (id != chunkID_) return AAX_SUCCESS;
  if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
  // The comparison is signed, so a negative size is refused too and the subtraction below cannot
  // wrap around.
  if (chunk->fSize < static_cast<std::int32_t>(kAAXStateChunkOverhead)) return AAX_ERROR_NULL_OBJECT;
  const std::size_t available = static_cast<std::size_t>(chunk->fSize) - kAAX_ChunkHeaderSize;
  // With a size of 159 there are 103 bytes to search. A zero at 100 gives 100 + 59 = 159 and
  // passes; a zero at 50 gives 109, and no zero at all gives 103 + 59 = 162, so both are refused
  // before anything is loaded.
  const std::size_t length = strnlen(chunk->fData, available);
  if (length + kAAXStateChunkOverhead != static_cast<std::size_t>(chunk->fSize)) return AAX_ERROR_NULL_OBJECT;
  return internals_->LoadStateText(std::string_view(chunk->fData, length)) ? AAX_SUCCESS
                                                                           : AAX_ERROR_NULL_OBJECT;
}

AAX_Result CAAXPluginParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                                    AAX_CBoolean* equal) const {
  const AAX_Result result = AAX_CEffectParameters::CompareActiveChunk(chunk, equal);
  // The library's answer stands for other ids, and also when it already found a difference.
  if (chunk == nullptr || equal == nullptr || *equal == 0 || chunk->fChunkID != chunkID_) return result;
  *equal = 0;
  // The answer is now "different", and each early return below leaves it so.
  if (chunk->fSize < static_cast<std::int32_t>(kAAXStateChunkOverhead)) return result;
  std::string text;
  if (!SerializeState(text)) return result;
  // For a size of 159 the terminating zero is expected at offset 100. Comparing the lengths first
  // also keeps memcmp inside the stored text, because strnlen never returns more than `stored`.
  const std::size_t stored = static_cast<std::size_t>(chunk->fSize) - kAAXStateChunkOverhead;
  if (chunk->fData[stored] == 0 && strnlen(chunk->fData, stored) == text.size() &&
      std::memcmp(chunk->fData, text.data(), text.size()) == 0)
    *equal = 1;
  return result;
}

// ---------------------------------------------------------------------------
// Curves and custom data.

AAX_Result CAAXPluginParameters::GetCurveData(AAX_CTypeID type, const float* values, std::uint32_t count,
                                              float* results) const {
  const char* name = type == AAX_eCurveType_EQ ? "EQ" : type == AAX_eCurveType_Dynamics ? "Dynamics" : "";
  const Omber::Audio::DSP::IFilter* filter = internals_->GetFilter();
  const int index = filter != nullptr
                        ? filter->GetOutputIndexForType(Omber::Audio::DSP::FilterProperties::kCurves, name)
                        : -1;
  if (index < 0) return AAX_CEffectParameters::GetCurveData(type, values, count, results);
  // Checked before the lock is taken, so this return has nothing to unlock. Null arrays are
  // accepted when no points are asked for.
  if (count > 0 && (values == nullptr || results == nullptr)) return AAX_ERROR_NULL_OBJECT;
  // The curve is a reference into the filter's output data, so the lock covers fetching it and
  // evaluating all points, which keeps the results to one consistent curve.
  internals_->LockOutputData();
  const Omber::Math::IFunction& curve = filter->GetOutputCurvesValues().GetValue(index);
  for (std::uint32_t i = 0; i < count; ++i)
    results[i] = static_cast<float>(curve.f(static_cast<double>(values[i])));
  internals_->UnLockOutputData();
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginParameters::GetCustomData(AAX_CTypeID type, std::uint32_t size, void* data,
                                               std::uint32_t* written) const {
  if (type == kAAXCustomDataStatus && data != nullptr) {
    const std::string report = Plugin::ComposeStatusReport(*internals_);
    // The copied text has no terminating zero, so the reader needs `written`: a report of 250
    // bytes with a buffer of 100 gives the first 100 and a count of 100.
    const std::uint32_t count = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(report.size()));
    std::memcpy(data, report.data(), count);
    if (written != nullptr) *written = count;
    return AAX_SUCCESS;
  }
  if (type != kAAXCustomDataEditor) return AAX_CEffectParameters::GetCustomData(type, size, data, written);
  if (size != sizeof(void*) || data == nullptr) {
    if (written != nullptr) *written = 0;
    return AAX_ERROR_NULL_OBJECT;
  }
  Plugin::IPluginGUI* editor = internals_->GetEditor();
  // Copies the pointer, not the editor, which still belongs to the internals. A null editor is
  // also a success, so the caller must test the pointer it receives.
  std::memcpy(data, &editor, sizeof(editor));
  if (written != nullptr) *written = sizeof(editor);
  return AAX_SUCCESS;
}

}  // namespace OmberExt::AAXPlugin
