/*
 * Serves an effect's parameters to the host by identifier, sends their values to the audio side
 * and saves them. A value set here marks its packets dirty; GenerateCoefficients then has the
 * dispatcher build the dirty ones and post them through the controller. Saving, sizing and
 * comparing build the same byte string from the current values, and SetChunk reads that layout
 * back through SetParameterNormalizedValue, so a restored value is clamped and marked dirty like
 * one the host sets. Initialize must come before packets can be sent, since it supplies the
 * controller.
 */
#include <Platform/SDK/AAX/AAX_CEffectParameters.h>

#include <cstring>

// Raised by the constructor and lowered by the destructor; atomic, so that instances may come and
// go on different threads.
std::atomic<int> AAX_CEffectParameters::instances_{0};

std::int32_t DoubleToLongControl(double value, double minimum, double maximum) {
  // Written as a negation so that a NaN bound also ends here, as does an empty or reversed range.
  if (!(maximum > minimum)) return 0;
  double position = (value - minimum) / (maximum - minimum);
  position = std::min(std::max(position, 0.0), 1.0);
  // Adding 0.5 before floor rounds to the nearest step: 0.5 in the range 0 to 1 gives 1073741823.5
  // + 0.5 = 1073741824. The top of the range gives 2147483647.5, which floor brings back to the
  // largest 32-bit value.
  return static_cast<std::int32_t>(std::floor(position * 2147483647.0 + 0.5));
}

// ---------------------------------------------------------------------------
// Parameter manager and packet dispatcher.

void AAX_CParameterManager::AddParameter(AAX_IParameter* parameter) {
  // The list owns the parameter from here on and deletes it with itself; null is ignored.
  if (parameter != nullptr) parameters_.emplace_back(parameter);
}

AAX_IParameter* AAX_CParameterManager::GetParameter(std::int32_t index) const {
  if (index < 0 || index >= NumParameters()) return nullptr;
  return parameters_[static_cast<std::size_t>(index)].get();
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const {
  // An unknown or null identifier gives index -1, which GetParameter turns into null.
  return GetParameter(GetParameterIndex(id));
}

std::int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID id) const {
  if (id == nullptr) return -1;
  // Identifiers are compared by content, in the order of adding; if two parameters share one, the
  // first is found.
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (std::strcmp(parameters_[i]->Identifier(), id) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

void AAX_CParameterManager::SetAutomationDelegate(AAX_IAutomationDelegate* delegate) {
  // Reaches only the parameters present now; one added later does not get the delegate from this
  // call.
  for (auto& parameter : parameters_) parameter->SetAutomationDelegate(delegate);
}

std::uint32_t AAX_CPacketDispatcher::GenerateSingleValuePacket(const AAX_IParameter& parameter,
                                                               unsigned char* packet) {
  // A parameter of type double is sent as its real value, any other as its normalized one. The
  // packet is a 4-byte float either way, so a double loses precision here.
  float value = static_cast<float>(parameter.GetNormalizedValue());
  if (const auto* typed = dynamic_cast<const AAX_CParameter<double>*>(&parameter))
    value = static_cast<float>(typed->GetValue());
  std::memcpy(packet, &value, sizeof(value));
  return sizeof(value);
}

void AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID id, AAX_CFieldIndex field, Generator generator) {
  if (id == nullptr || generator == nullptr) return;
  // Starts dirty, so that the first Dispatch sends it even if the value is never changed. One
  // identifier may be registered for several fields.
  registrations_.push_back({id, field, generator, true});
}

void AAX_CPacketDispatcher::SetDirty(AAX_CParamID id) {
  if (id == nullptr) return;
  // Goes through the whole list rather than stopping at the first match, because one parameter may
  // feed several fields.
  for (Registration& registration : registrations_)
    if (registration.id == id) registration.dirty = true;
}

void AAX_CPacketDispatcher::SetAllDirty() {
  for (Registration& registration : registrations_) registration.dirty = true;
}

AAX_Result AAX_CPacketDispatcher::Dispatch(const AAX_CParameterManager& parameters,
                                           AAX_IController* controller) {
  if (controller == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_Result result = AAX_SUCCESS;
  for (Registration& registration : registrations_) {
    if (!registration.dirty) continue;
    const AAX_IParameter* parameter = parameters.GetParameterByID(registration.id.c_str());
    // A registration whose parameter does not exist is skipped without an error and stays dirty,
    // so it goes out once such a parameter has been added.
    if (parameter == nullptr) continue;
    // A generator may write at most these 8 bytes and must return how many of them count.
    unsigned char packet[8] = {};
    const std::uint32_t size = registration.generator(*parameter, packet);
    // The flag is cleared only when the packet was taken, and a refusal does not stop the others.
    // If the second of three dirty packets meets a full queue, the first and third are sent, the
    // result is AAX_ERROR_HOST_BUSY, and the next call sends the second alone. With several
    // refusals the last code is returned.
    const AAX_Result posted = controller->PostPacket(registration.field, packet, size);
    if (posted == AAX_SUCCESS)
      registration.dirty = false;
    else
      result = posted;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Effect parameters.

AAX_CEffectParameters::AAX_CEffectParameters() {
  instances_.fetch_add(1);
}

AAX_CEffectParameters::~AAX_CEffectParameters() {
  instances_.fetch_sub(1);
}

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller, AAX_ITransport* transport,
                                             AAX_IAutomationDelegate* automation) {
  // A repeated call keeps the first controller, transport and delegate and does not run EffectInit
  // again.
  if (initialized_) return AAX_SUCCESS;
  controller_ = controller;
  transport_ = transport;
  automation_ = automation;
  const AAX_Result result = EffectInit();
  // Comes after EffectInit, so that parameters added there receive the delegate too.
  mParameterManager.SetAutomationDelegate(automation);
  initialized_ = true;
  // Marks everything before the first sending, so that the audio side starts from a full set of
  // values. The result returned is EffectInit's alone; packets refused here stay dirty for the
  // next GenerateCoefficients.
  mPacketDispatcher.SetAllDirty();
  GenerateCoefficients();
  return result;
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
  // Takes the delegate away from the parameters as well as from this object, so that neither goes
  // on posting to it after the host has ended the instance.
  mParameterManager.SetAutomationDelegate(nullptr);
  automation_ = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients() {
  return mPacketDispatcher.Dispatch(mParameterManager, controller_);
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(std::int32_t* changes) const {
  if (changes == nullptr) return AAX_ERROR_NULL_OBJECT;
  *changes = changes_.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count) const {
  if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
  *count = mParameterManager.NumParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t index, AAX_IString* id) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameter(index);
  // An index out of range arrives here as a null parameter.
  if (parameter == nullptr || id == nullptr) return AAX_ERROR_NULL_OBJECT;
  id->Set(parameter->Identifier());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID id, std::int32_t* index) const {
  if (index == nullptr) return AAX_ERROR_NULL_OBJECT;
  *index = mParameterManager.GetParameterIndex(id);
  // For an unknown identifier the caller gets both the error and -1 in *index.
  return *index < 0 ? AAX_ERROR_NULL_OBJECT : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, AAX_IString* name) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || name == nullptr) return AAX_ERROR_NULL_OBJECT;
  name->Set(parameter->Name().Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name,
                                                           std::int32_t length) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || name == nullptr) return AAX_ERROR_NULL_OBJECT;
  name->Set(parameter->ShortenedName(length).Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || value == nullptr) return AAX_ERROR_NULL_OBJECT;
  *value = parameter->GetNormalizedValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value) {
  AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr) return AAX_ERROR_NULL_OBJECT;
  // Refused before the clamp, since std::max and std::min would pass a NaN through. Infinities are
  // clamped to 0 or 1.
  if (std::isnan(value)) return AAX_ERROR_NULL_OBJECT;
  parameter->UpdateNormalizedValue(std::min(std::max(value, 0.0), 1.0));
  // Only marks the packets; they are sent by the next GenerateCoefficients.
  mPacketDispatcher.SetDirty(id);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || value == nullptr) return AAX_ERROR_NULL_OBJECT;
  *value = parameter->GetNormalizedDefaultValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, AAX_IString* text,
                                                          std::int32_t maxLength) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || text == nullptr) return AAX_ERROR_NULL_OBJECT;
  // Converted into a local text first, so that the caller's text is left as it was when the
  // conversion fails.
  AAX_CString value;
  if (!parameter->GetValueString(maxLength, &value)) return AAX_ERROR_NULL_OBJECT;
  text->Set(value.Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id, double value,
                                                              AAX_IString* text,
                                                              std::int32_t maxLength) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || text == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_CString result;
  // Formats the value given by the caller, not the current one, and leaves the parameter
  // unchanged.
  if (!parameter->GetStringFromNormalizedValue(value, maxLength, &result)) return AAX_ERROR_NULL_OBJECT;
  text->Set(result.Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString(AAX_CParamID id, double* value,
                                                              const AAX_IString& text) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || value == nullptr) return AAX_ERROR_NULL_OBJECT;
  return parameter->GetNormalizedValueFromString(AAX_CString(text.Get()), value) ? AAX_SUCCESS
                                                                                 : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || steps == nullptr) return AAX_ERROR_NULL_OBJECT;
  *steps = static_cast<std::int32_t>(parameter->GetNumberOfSteps());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, std::int32_t* type) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || type == nullptr) return AAX_ERROR_NULL_OBJECT;
  *type = parameter->GetType();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id,
                                                            AAX_CBoolean* automatable) const {
  const AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
  if (parameter == nullptr || automatable == nullptr) return AAX_ERROR_NULL_OBJECT;
  *automatable = parameter->Automatable() ? 1 : 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterTouch(AAX_CParamID id, AAX_CBoolean) {
  // The touch flag is not used; the call only tells whether the identifier is known.
  return mParameterManager.GetParameterByID(id) != nullptr ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

// ---------------------------------------------------------------------------
// The library's parameter chunk: for each saved parameter, a 32-bit length,
// the identifier's bytes and the normalized value as an 8-byte double.

void AAX_CEffectParameters::FilterParameterIDOnSave(AAX_CParamID id) {
  // The filter works in both directions: a parameter named here is left out of the saved data, and
  // SetChunk ignores it in chunks that contain it.
  if (id != nullptr) filteredOnSave_.insert(id);
}

std::string AAX_CEffectParameters::BuildParameterChunkData() const {
  std::string data;
  // Follows the manager's order, so that equal values give equal bytes, which CompareActiveChunk
  // depends on.
  for (std::int32_t i = 0; i < mParameterManager.NumParameters(); ++i) {
    const AAX_IParameter* parameter = mParameterManager.GetParameter(i);
    const std::string id = parameter->Identifier();
    if (filteredOnSave_.count(id) != 0) continue;
    const auto length = static_cast<std::uint32_t>(id.size());
    const double value = parameter->GetNormalizedValue();
    // Fields follow one another without padding or terminator, numbers in the machine's byte
    // order. The identifier "gain" takes 4 + 4 + 8 = 16 bytes.
    data.append(reinterpret_cast<const char*>(&length), sizeof(length));
    data.append(id);
    data.append(reinterpret_cast<const char*>(&value), sizeof(value));
  }
  return data;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count) const {
  if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const {
  if (id == nullptr || index != 0) return AAX_ERROR_NULL_OBJECT;
  *id = kParameterChunkID;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const {
  // Builds the data just to measure it. The size depends on the identifiers and the filter, not on
  // the values, so a value that changes before GetChunk does not make the host's allocation too
  // small. With "gain" alone it is 56 + 16 = 72.
  if (size == nullptr || id != kParameterChunkID) return AAX_ERROR_NULL_OBJECT;
  *size = static_cast<std::uint32_t>(kAAX_ChunkHeaderSize + BuildParameterChunkData().size());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
  if (chunk == nullptr || id != kParameterChunkID) return AAX_ERROR_NULL_OBJECT;
  const std::string data = BuildParameterChunkData();
  const std::size_t size = kAAX_ChunkHeaderSize + data.size();
  // On entry fSize is the room the host has, on return the bytes used. The sign is tested first
  // because a negative size would become a huge one in the cast. With 72 bytes needed and 64
  // given, the record is left untouched.
  if (chunk->fSize < 0 || static_cast<std::size_t>(chunk->fSize) < size) return AAX_ERROR_NULL_OBJECT;
  chunk->fSize = static_cast<std::int32_t>(size);
  chunk->fVersion = 1;
  chunk->fChunkID = kParameterChunkID;
  // Clearing all 32 bytes leaves the 10 letters terminated and no stale bytes behind them.
  std::memset(chunk->fName, 0, sizeof(chunk->fName));
  std::memcpy(chunk->fName, "Parameters", 10);
  std::memcpy(chunk->fData, data.data(), data.size());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (chunk == nullptr || id != kParameterChunkID) return AAX_ERROR_NULL_OBJECT;
  // Ensures that the subtraction below cannot go negative. A chunk of the header alone is accepted
  // and sets nothing.
  if (chunk->fSize < static_cast<std::int32_t>(kAAX_ChunkHeaderSize)) return AAX_ERROR_NULL_OBJECT;
  const char* data = chunk->fData;
  const std::size_t end = static_cast<std::size_t>(chunk->fSize) - kAAX_ChunkHeaderSize;
  // The whole chunk is checked before any value is set, so that a damaged one
  // changes nothing.
  struct Entry {
    std::string id;
    double value;
  };
  std::vector<Entry> entries;
  std::size_t at = 0;
  // The checks keep `at` from passing `end`, so the loop finishes exactly on it; one to three
  // stray bytes at the end fail the length check.
  while (at < end) {
    std::uint32_t length = 0;
    if (end - at < sizeof(length)) return AAX_ERROR_NULL_OBJECT;
    // Copied rather than read in place, since identifiers of any length leave the numbers
    // unaligned.
    std::memcpy(&length, data + at, sizeof(length));
    at += sizeof(length);
    // Compares against the bytes remaining, as `at + length` could overflow with a damaged length;
    // the first test keeps the second subtraction from wrapping. With 12 bytes left, a length of 4
    // leaves exactly the 8 for the value, and a length of 5 is refused.
    if (end - at < length || end - at - length < sizeof(double)) return AAX_ERROR_NULL_OBJECT;
    Entry entry{std::string(data + at, length), 0.0};
    at += length;
    std::memcpy(&entry.value, data + at, sizeof(double));
    at += sizeof(double);
    entries.push_back(std::move(entry));
  }
  // Results are ignored on purpose of the loop: an identifier this effect does not have, or a NaN
  // value, is passed over and the rest is still applied. Parameters that the chunk does not
  // mention keep their values.
  for (const Entry& entry : entries)
    if (filteredOnSave_.count(entry.id) == 0) SetParameterNormalizedValue(entry.id.c_str(), entry.value);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                                     AAX_CBoolean* equal) const {
  if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
  if (equal == nullptr) return AAX_SUCCESS;
  // A chunk of another id is not the library's to judge.
  *equal = 1;
  if (chunk->fChunkID != kParameterChunkID) return AAX_SUCCESS;
  // The sizes are compared first, so that memcmp runs only over bytes the chunk declares. Values
  // are compared bit by bit, so 0.0 and -0.0 differ; version and name do not count.
  const std::string data = BuildParameterChunkData();
  *equal = chunk->fSize == static_cast<std::int32_t>(kAAX_ChunkHeaderSize + data.size()) &&
                   std::memcmp(chunk->fData, data.data(), data.size()) == 0
               ? 1
               : 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCurveData(AAX_CTypeID, const float*, std::uint32_t, float*) const {
  // The default for effects without curves; the output array is not written.
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID, std::uint32_t, void*,
                                                std::uint32_t* written) const {
  // Zeroed despite the error, so that a caller looking only at the count sees no data.
  if (written != nullptr) *written = 0;
  return AAX_ERROR_UNIMPLEMENTED;
}
