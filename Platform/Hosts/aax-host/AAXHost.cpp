/*
 * Loads an AAX plug-in module, prints what it registers and runs one instance of an effect in the
 * host's place. CAAXModule::Load obtains the collection record through the module's ACF entries,
 * and a CAAXInstance is built from one effect record and a component index. Create must succeed
 * before the methods that use the effect object are called. In each block the plug-in posts
 * packets, which are moved to the ports that its process procedure reads through a table of
 * pointers. Parameter changes requested by the plug-in wait in a queue and are applied after
 * creation, a block, a parameter change or a restored state.
 */
#include <Platform/Hosts/aax-host/AAXHost.h>
#include <Platform/LinuxSpecifics.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AAXHost {

namespace {

// Converts the transport's beats to the ticks reported to the plug-in: beat 1.5 is tick 1440000.
constexpr double kTicksPerBeat = 960000.0;

// Only the low 32 bits are shown, so a negative value such as -1 prints as 0xFFFFFFFF and not as
// sixteen digits.
std::string Hex(std::int64_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%08llX", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
  return text;
}

// Reads the low four bytes from the highest down, so 0x41424344 gives 'ABCD' in quotes. One byte
// outside printable ASCII makes the result empty, which callers take as "not a code".
std::string FourCC(std::int64_t value) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((value >> shift) & 0xFF);
    if (c < 32 || c > 126) return "";
    text += c;
  }
  return "'" + text + "'";
}

// A path that cannot be examined counts as no folder, so Load then treats it as the module file
// itself and reports the failure to open it.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Module.

CAAXModule::~CAAXModule() {
  // Null when no module was opened or when its entries were incomplete, because Load clears the
  // pointer again in that case.
  if (shutdown_ != nullptr) shutdown_(nullptr);
  // The module stays mapped: its threads and static objects may outlive the
  // last instance by a moment, and the process ends soon after anyway.
}

// Accepts either a bundle folder or the module file itself. The steps depend on each other: open,
// find the entries, start the module, then ask for its description. Each failure returns false
// with a message that names the file.
bool CAAXModule::Load(const std::string& path, std::string& error) {
  path_ = path;
  std::string file = path;
  if (IsFolder(path)) {
    // The binary inside a bundle carries the folder's name without its extension:
    // "/x/Foo.aaxplugin/" becomes "Foo.aaxplugin", then "Foo", and the file is Contents/MacOS/Foo.
    // Trailing slashes go first, or the name after the last slash would be empty.
    std::string name = path;
    while (!name.empty() && name.back() == '/') name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    file = path + "/Contents/MacOS/" + name;
  }
  // A damaged file would end the host inside the loader: it is refused
  // first, and the file checked is the one loaded.
  std::string damage;
  // RTLD_NOW resolves the module's functions here, so a missing symbol fails the load and not a
  // later call. RTLD_LOCAL keeps its symbols from serving modules loaded afterwards.
  handle_ = LinuxSpecifics::OpenModuleFile(file.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
  if (!damage.empty()) {
    error = file + ": " + damage + "; it was not loaded";
    return false;
  }
  if (handle_ == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    error = file + ": cannot open the module (" + (reason != nullptr ? reason : "unknown reason") + ")";
    return false;
  }
  auto startup = reinterpret_cast<AAX_ACFStartupProc>(dlsym(handle_, "ACFStartup"));
  auto registerPlugin = reinterpret_cast<AAX_ACFRegisterPluginProc>(dlsym(handle_, "ACFRegisterPlugin"));
  shutdown_ = reinterpret_cast<AAX_ACFShutdownProc>(dlsym(handle_, "ACFShutdown"));
  canUnload_ = reinterpret_cast<AAX_ACFCanUnloadNowProc>(dlsym(handle_, "ACFCanUnloadNow"));
  if (startup == nullptr || registerPlugin == nullptr || shutdown_ == nullptr || canUnload_ == nullptr) {
    // The module was never started, so the destructor must not call its shutdown entry.
    shutdown_ = nullptr;
    error = file + ": not an AAX plug-in module (its ACF entries are missing)";
    return false;
  }
  if (startup(nullptr) != AAX_SUCCESS) {
    error = file + ": the module refused to start";
    return false;
  }
  // The description arrives through the pointer argument, so a successful result with a null
  // pointer is refused as well.
  const AAX_Result result = registerPlugin(nullptr, &description_);
  if (result != AAX_SUCCESS || description_ == nullptr) {
    error = file + ": the plug-in could not describe itself (result " + std::to_string(result) +
            "; its reason, if it gave one, is above)";
    description_ = nullptr;
    return false;
  }
  if (description_->effects.empty()) {
    error = file + ": the plug-in describes no effect";
    return false;
  }
  return true;
}

// Only asks the module; nothing is unloaded here. Without a resolved entry the answer is no.
bool CAAXModule::CanUnloadNow() const {
  return canUnload_ != nullptr && canUnload_() == AAX_SUCCESS;
}

// ---------------------------------------------------------------------------
// Description dump.

const char* CategoryName(std::uint32_t bit) {
  // Compares whole values and does not pick bits out of a mask, so each category has to be passed
  // separately.
  switch (bit) {
    case AAX_ePlugInCategory_EQ:
      return "EQ";
    case AAX_ePlugInCategory_Dynamics:
      return "Dynamics";
    case AAX_ePlugInCategory_Reverb:
      return "Reverb";
    case AAX_ePlugInCategory_Delay:
      return "Delay";
    case AAX_ePlugInCategory_Modulation:
      return "Modulation";
    case AAX_ePlugInCategory_Harmonic:
      return "Harmonic";
    case AAX_ePlugInCategory_SWGenerators:
      return "SWGenerators";
    case AAX_ePlugInCategory_Effect:
      return "Effect";
    case AAX_ePlugInCategory_None:
      return "None";
    default:
      return "?";
  }
}

// A property without a name here prints as "?"; the dump writes its number beside it, so it can
// still be told apart.
const char* PropertyName(AAX_EProperty property) {
  switch (property) {
    case AAX_eProperty_ManufacturerID:
      return "ManufacturerID";
    case AAX_eProperty_ProductID:
      return "ProductID";
    case AAX_eProperty_PlugInID_Native:
      return "PlugInID_Native";
    case AAX_eProperty_PlugInID_AudioSuite:
      return "PlugInID_AudioSuite";
    case AAX_eProperty_InputStemFormat:
      return "InputStemFormat";
    case AAX_eProperty_OutputStemFormat:
      return "OutputStemFormat";
    case AAX_eProperty_CanBypass:
      return "CanBypass";
    case AAX_eProperty_UsesClientGUI:
      return "UsesClientGUI";
    case AAX_eProperty_SupportsSideChainInput:
      return "SupportsSideChainInput";
    case AAX_eProperty_NoKeyboardShortcuts:
      return "NoKeyboardShortcuts";
    default:
      return "?";
  }
}

const char* FieldKindName(AAX_EFieldKind kind) {
  switch (kind) {
    case AAX_EFieldKind::DataInPort:
      return "data-in port";
    case AAX_EFieldKind::AudioIn:
      return "audio in";
    case AAX_EFieldKind::AudioOut:
      return "audio out";
    case AAX_EFieldKind::AudioBufferLength:
      return "buffer length";
    case AAX_EFieldKind::SideChainIn:
      return "side-chain in";
    case AAX_EFieldKind::MIDINode:
      return "MIDI node";
    case AAX_EFieldKind::AuxOutputStem:
      return "aux output stem";
  }
  // The switch has no default, which lets a compiler warn when a new kind is not handled; this
  // line serves values outside the enumeration.
  return "?";
}

// Builds the whole dump as text, one item per line, with indentation showing what belongs to an
// effect and to a component. Entries keep the order of the record, and the component numbers
// printed are the indices the CAAXInstance constructor takes.
std::string DescribeCollection(const AAX_SCollectionRecord& record) {
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\n"; };
  line("manufacturer: " + record.manufacturer);
  for (const std::string& name : record.packageNames) line("package name: " + name);
  line("package version: " + std::to_string(record.packageVersion));
  for (size_t e = 0; e < record.effects.size(); ++e) {
    const AAX_SEffectRecord& effect = record.effects[e];
    line("effect " + std::to_string(e) + ": " + effect.effectID);
    for (const std::string& name : effect.names) line("  name: " + name);
    for (std::uint32_t category : effect.categories)
      line("  category: " + Hex(category) + " (" + CategoryName(category) + ")");
    line(std::string("  create effect parameters: ") + (effect.createParameters != nullptr ? "yes" : "no"));
    line(std::string("  create editor: ") + (effect.createGUI != nullptr ? "yes" : "no"));
    for (const AAX_SPropertyRecord& p : effect.properties)
      line("  property " + std::to_string(p.property) + " " + PropertyName(p.property) + " = " +
           std::to_string(p.value));
    for (const auto& resource : effect.resources)
      line(std::string("  resource ") +
           (resource.first == AAX_eResourceType_PageTable ? "page table" : "page table folder") + ": " +
           resource.second);
    for (size_t c = 0; c < effect.components.size(); ++c) {
      const AAX_SComponentRecord& component = effect.components[c];
      line("  component " + std::to_string(c) + ":");
      for (const AAX_SFieldRecord& field : component.fields) {
        std::string s = "    field " + std::to_string(field.field) + ": " + FieldKindName(field.kind);
        // The fields that follow the kind differ: a data port has a packet size and type, a MIDI
        // node a direction and channel mask, an auxiliary stem its format and name.
        if (field.kind == AAX_EFieldKind::DataInPort)
          s += " (" + std::to_string(field.packetSize) + " bytes, type " + std::to_string(field.type) + ")";
        if (field.kind == AAX_EFieldKind::MIDINode)
          s += std::string(field.type == AAX_eMIDINodeType_LocalInput ? " input" : " output") + " \"" +
               field.name + "\" channels " + Hex(field.channelMask);
        if (field.kind == AAX_EFieldKind::AuxOutputStem)
          s += " " + Hex(field.stemFormat) + " \"" + field.name + "\"";
        line(s);
      }
      for (const AAX_SPropertyRecord& p : component.properties) {
        std::string s = "    property " + std::to_string(p.property) + " " + PropertyName(p.property) +
                        " = " + Hex(p.value);
        // Component values are often four-character identifiers, so the readable form is added
        // when all four bytes are printable. Stem formats are left out of this and get their
        // channel count instead.
        const std::string code = FourCC(p.value);
        if (!code.empty() && p.property != AAX_eProperty_InputStemFormat &&
            p.property != AAX_eProperty_OutputStemFormat)
          s += " " + code;
        if (p.property == AAX_eProperty_InputStemFormat || p.property == AAX_eProperty_OutputStemFormat)
          s += " (" + std::to_string(AAX_STEM_FORMAT_CHANNEL_COUNT(static_cast<AAX_EStemFormat>(p.value))) +
               " channels)";
        line(s);
      }
      line(std::string("    process procedure: ") + (component.process != nullptr ? "yes" : "no"));
    }
  }
  return text;
}

// A negative count matches anything, so (-1, 2) finds the first component with two output
// channels. Components are tried in registration order and the first match wins. The result is -1
// when none fits, which must be checked before it is used as an index.
int FindComponent(const AAX_SEffectRecord& effect, int inputs, int outputs) {
  for (size_t c = 0; c < effect.components.size(); ++c) {
    const AAX_SComponentRecord& component = effect.components[c];
    const int in = AAX_STEM_FORMAT_CHANNEL_COUNT(
        static_cast<AAX_EStemFormat>(component.Property(AAX_eProperty_InputStemFormat, 0)));
    const int out = AAX_STEM_FORMAT_CHANNEL_COUNT(
        static_cast<AAX_EStemFormat>(component.Property(AAX_eProperty_OutputStemFormat, 0)));
    if ((inputs < 0 || in == inputs) && (outputs < 0 || out == outputs)) return static_cast<int>(c);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Automation queue. The identifiers form a list that only grows (a new one is
// pushed at the head with a compare-and-swap) until the queue ends.

struct CAutomationQueue::CId {
  // The queue's own copy of the identifier, so a request can point at it after the poster's string
  // is gone. It does not change once the entry is in the list.
  std::string text;
  CId* next = nullptr;
};

namespace {

// Searches from one entry up to, but not including, another; a null end searches the rest of the
// list. Equal ends make an empty range and give null.
template <typename TId>
TId* FindId(const char* id, TId* from, const TId* until) {
  for (TId* entry = from; entry != until; entry = entry->next)
    if (entry->text == id) return entry;
  return nullptr;
}

}  // namespace

// Requests and the pointers handed out by Take refer to these entries, so no thread may still be
// posting or using an identifier at this point.
CAutomationQueue::~CAutomationQueue() {
  for (CId* id = ids_.load(std::memory_order_acquire); id != nullptr;) {
    // Read before the entry is deleted, since the link goes with it.
    CId* next = id->next;
    delete id;
    id = next;
  }
}

// Returns the one entry for this text and adds it if needed, without a lock. Entries are not
// removed while the queue lives, so walking the list while others add to it needs no further
// protection.
const CAutomationQueue::CId* CAutomationQueue::FindOrAdd(const char* id) {
  CId* head = ids_.load(std::memory_order_acquire);
  if (const CId* found = FindId<CId>(id, head, nullptr)) return found;
  auto added = std::make_unique<CId>();
  added->text = id;
  for (;;) {
    // The link is set before the entry is published, so a reader never meets an unfinished one.
    // When the exchange fails, head receives the new first entry while this link still holds the
    // old one; the range between them is exactly what others added. With B and A searched and C
    // pushed meanwhile, only C is compared.
    added->next = head;
    // The weak exchange may also fail with the head unchanged; the range to search is then empty
    // and the loop tries again. On success the list takes ownership from the unique_ptr, and if
    // another thread added the same text the spare entry is freed.
    if (ids_.compare_exchange_weak(head, added.get(), std::memory_order_acq_rel, std::memory_order_acquire))
      return added.release();
    // Other threads added identifiers meanwhile: maybe this one.
    if (const CId* found = FindId<CId>(id, head, added->next)) return found;
  }
}

void CAutomationQueue::Intern(const char* id) {
  if (id != nullptr) FindOrAdd(id);
}

// The request carries a pointer to the list entry and not the text. False means the request was
// not accepted; its identifier stays in the list all the same.
bool CAutomationQueue::Post(const char* id, double normalized) {
  return requests_.Post(CRequest{FindOrAdd(id), normalized});
}

// The returned identifier points into the list and stays valid until the queue is destroyed. With
// nothing to take, both arguments are left as they were.
bool CAutomationQueue::Take(const char*& id, double& normalized) {
  CRequest request{};
  if (!requests_.Take(request)) return false;
  id = request.id->text.c_str();
  normalized = request.normalized;
  return true;
}

// ---------------------------------------------------------------------------
// Instance.

class CAAXInstance::CMIDINode : public AAX_IMIDINode {
 public:
  // The packets for the plug-in to read in the current block, replaced by Process.
  std::vector<AAX_CMidiPacket> input;
  // The packets the plug-in wrote during the block; Process empties it before the call and
  // collects it after.
  std::vector<AAX_CMidiPacket> posted;
  // The stream borrows the storage of input and is filled again on every call, because assigning
  // new packets may move that storage. A buffer obtained earlier must not be kept across blocks.
  AAX_CMidiStream* GetNodeBuffer() override {
    stream_.mBufferSize = static_cast<std::uint32_t>(input.size());
    stream_.mBuffer = input.data();
    return &stream_;
  }
  // The packet is copied, so the plug-in may reuse its own at once.
  AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override {
    if (packet == nullptr) return AAX_ERROR_NULL_OBJECT;
    posted.push_back(*packet);
    return AAX_SUCCESS;
  }

 private:
  AAX_CMidiStream stream_;
};

// The component index is checked by at(), which throws std::out_of_range; -1 from FindComponent
// turns into a huge index and throws too.
CAAXInstance::CAAXInstance(const AAX_SEffectRecord& effect, int component, double sampleRate)
    : effectRecord_(effect),
      component_(effect.components.at(static_cast<size_t>(component))),
      sampleRate_(sampleRate),
      midiIn_(std::make_unique<CMIDINode>()),
      midiOut_(std::make_unique<CMIDINode>()) {
  inputs_ = AAX_STEM_FORMAT_CHANNEL_COUNT(
      static_cast<AAX_EStemFormat>(component_.Property(AAX_eProperty_InputStemFormat, 0)));
  outputs_ = AAX_STEM_FORMAT_CHANNEL_COUNT(
      static_cast<AAX_EStemFormat>(component_.Property(AAX_eProperty_OutputStemFormat, 0)));
  // A component without an input stem has no input channels, whatever the channel-count macro
  // yields for that format.
  if (component_.Property(AAX_eProperty_InputStemFormat, 0) == AAX_eStemFormat_None) inputs_ = 0;
  // Auxiliary stems are added up by channel: two stems of two channels each give 4.
  for (const AAX_SFieldRecord& field : component_.fields)
    if (field.kind == AAX_EFieldKind::AuxOutputStem)
      auxOutputs_ += AAX_STEM_FORMAT_CHANNEL_COUNT(field.stemFormat);
  for (const AAX_SFieldRecord& field : component_.fields)
    if (field.kind == AAX_EFieldKind::DataInPort) {
      // Ports start zeroed and hold at least 8 bytes, so a declared packet of 4 bytes still gets
      // 8. The posted copy must have the same size, because TakePostedPackets copies the full port
      // length from it.
      ports_[field.field].assign(std::max<std::uint32_t>(field.packetSize, 8), 0);
      posted_[field.field].bytes.assign(ports_[field.field].size(), 0);
    }
}

// The editor was initialised with a pointer to the effect object, so it is shut down and destroyed
// first.
CAAXInstance::~CAAXInstance() {
  if (gui_ != nullptr) gui_->Uninitialize();
  gui_.reset();
  if (effect_ != nullptr) effect_->Uninitialize();
  effect_.reset();
}

// Creates the parameter object, initialises it, and only then the editor that works on it. A false
// result leaves a message in error.
bool CAAXInstance::Create(std::string& error) {
  if (effectRecord_.createParameters == nullptr) {
    error = "the effect registers no creation procedure for its parameters";
    return false;
  }
  effect_.reset(effectRecord_.createParameters());
  if (effect_ == nullptr) {
    error = "the plug-in refused to create an instance";
    return false;
  }
  // The instance passes itself for all three host interfaces, so the plug-in may call back into it
  // from here on; the port maps that PostPacket needs already exist.
  const AAX_Result result = effect_->Initialize(this, this, this);
  if (result != AAX_SUCCESS) {
    error = "the instance failed to initialise (result " + std::to_string(result) + ")";
    return false;
  }
  // Known identifiers are copied now, so that posting them never allocates.
  std::int32_t count = 0;
  effect_->GetNumberOfParameters(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    AAX_CString id;
    if (effect_->GetParameterIDFromIndex(i, &id) == AAX_SUCCESS) automation_.Intern(id.Get());
  }
  // Anything posted during initialisation reaches the ports and parameters before the editor is
  // made and the first block runs.
  TakePostedPackets();
  ApplyAutomationRequests();
  if (effectRecord_.createGUI != nullptr) {
    gui_.reset(effectRecord_.createGUI());
    // A creation procedure that returns null leaves the instance without an editor and does not
    // fail the creation.
    if (gui_ != nullptr) gui_->Initialize(effect_.get());
  }
  return true;
}

// Empty before the effect object exists and when the plug-in does not answer for this data. The
// length it reports is capped at the buffer: a claim of 70000 bytes yields 65536.
std::string CAAXInstance::GetStatusReport() const {
  if (effect_ == nullptr) return std::string();
  std::vector<char> buffer(64 * 1024);
  std::uint32_t written = 0;
  if (effect_->GetCustomData(kHostStatusReportData, static_cast<std::uint32_t>(buffer.size()), buffer.data(),
                             &written) != AAX_SUCCESS)
    return std::string();
  return std::string(buffer.data(), std::min<size_t>(written, buffer.size()));
}

std::vector<CAAXInstance::CParameter> CAAXInstance::ListParameters() const {
  std::vector<CParameter> list;
  std::int32_t count = 0;
  effect_->GetNumberOfParameters(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    CParameter parameter;
    AAX_CString text;
    effect_->GetParameterIDFromIndex(i, &text);
    // The identifier is copied, and the pointer taken from the copy, because text is overwritten
    // by the calls that follow and would pull the identifier away.
    parameter.id = text.Get();
    const char* id = parameter.id.c_str();
    effect_->GetParameterName(id, &text);
    parameter.name = text.Get();
    effect_->GetParameterNormalizedValue(id, &parameter.normalized);
    effect_->GetParameterDefaultNormalizedValue(id, &parameter.defaultNormalized);
    // The text is taken only on success; otherwise text still holds the parameter's name from the
    // call above.
    if (effect_->GetParameterValueString(id, &text, 64) == AAX_SUCCESS) parameter.text = text.Get();
    effect_->GetParameterNumberOfSteps(id, &parameter.steps);
    effect_->GetParameterType(id, &parameter.type);
    list.push_back(parameter);
  }
  return list;
}

// The && stops at a failed conversion, so the parameter is not touched and error keeps the message
// of the step that failed.
bool CAAXInstance::SetParameterFromText(const std::string& id, const std::string& text, std::string& error) {
  double normalized = 0.0;
  return TextToNormalized(id, text, normalized, error) && SetParameterNormalized(id, normalized, error);
}

// The plug-in itself interprets the text, so units and names are accepted as its parameter defines
// them. Nothing is set here.
bool CAAXInstance::TextToNormalized(const std::string& id, const std::string& text, double& normalized,
                                    std::string& error) const {
  if (effect_->GetParameterValueFromString(id.c_str(), &normalized, AAX_CString(text.c_str())) !=
      AAX_SUCCESS) {
    error = "parameter '" + id + "' does not take the value '" + text + "'";
    return false;
  }
  return true;
}

// Formats a value without changing the parameter; an empty string means the plug-in could not
// format it.
std::string CAAXInstance::NormalizedToText(const std::string& id, double normalized) const {
  AAX_CString text;
  if (effect_->GetParameterStringFromValue(id.c_str(), normalized, &text, 64) != AAX_SUCCESS)
    return std::string();
  return text.Get();
}

// Requests that the change sets off, such as linked parameters, are applied before returning, so
// that a listing made next can show them.
bool CAAXInstance::SetParameterNormalized(const std::string& id, double normalized, std::string& error) {
  if (effect_->SetParameterNormalizedValue(id.c_str(), normalized) != AAX_SUCCESS) {
    error = "parameter '" + id + "' cannot be set";
    return false;
  }
  ApplyAutomationRequests();
  return true;
}

// Renders one block. The caller supplies the channel arrays, and the packets in midi carry times
// counted from the start of the block.
void CAAXInstance::Process(float* const* inputs, float* const* outputs, int frames,
                           const std::vector<AAX_CMidiPacket>& midi, const CHostTransportState& transport,
                           std::int64_t renderPosition) {
  // Stored before any plug-in code runs, because the transport queries answer from this copy
  // during the whole block.
  transport_ = transport;
  renderPosition_ = renderPosition;
  // The plug-in turns parameter values into packets here, and the next line moves them to the
  // ports. In the opposite order the block would run on the previous coefficients.
  effect_->GenerateCoefficients();
  TakePostedPackets();
  midiIn_->input = midi;
  // Without this the last block's output would be collected a second time.
  midiOut_->posted.clear();
  // The context holds the addresses of this and the next variable, so they are valid only until
  // Process returns.
  std::int32_t length = frames;
  std::int32_t sideChain = 0;
  AAX_CFieldIndex last = 0;
  for (const AAX_SFieldRecord& field : component_.fields) last = std::max(last, field.field);
  // The table is indexed by field number, not by position in the list. Fields 0, 1 and 4 need five
  // slots, and 2 and 3 stay null. An auxiliary stem's slot also stays null.
  std::vector<void*> context(static_cast<size_t>(last) + 1, nullptr);
  for (const AAX_SFieldRecord& field : component_.fields) {
    void*& slot = context[static_cast<size_t>(field.field)];
    switch (field.kind) {
      case AAX_EFieldKind::DataInPort:
        slot = ports_[field.field].data();
        break;
      case AAX_EFieldKind::AudioIn:
        slot = const_cast<float**>(inputs);
        break;
      case AAX_EFieldKind::AudioOut:
        slot = const_cast<float**>(outputs);
        break;
      case AAX_EFieldKind::AudioBufferLength:
        slot = &length;
        break;
      case AAX_EFieldKind::SideChainIn:
        slot = &sideChain;
        break;
      case AAX_EFieldKind::MIDINode:
        slot = field.type == AAX_eMIDINodeType_LocalInput ? static_cast<AAX_IMIDINode*>(midiIn_.get())
                                                          : static_cast<AAX_IMIDINode*>(midiOut_.get());
        break;
      case AAX_EFieldKind::AuxOutputStem:
        break;
    }
  }
  // The procedure takes a begin and an end pointer over a list of instance contexts; with one
  // instance the end is one past the first.
  void* instances[1] = {context.data()};
  component_.process(instances, instances + 1);
  // Times become absolute: a packet at 10 in a block rendered from 48000 is recorded at 48010. The
  // list keeps growing from block to block.
  for (const AAX_CMidiPacket& packet : midiOut_->posted)
    midiOutput_.push_back({renderPosition + packet.mTimestamp, packet});
  // Changes requested during the block are applied after it, so they can affect the coefficients
  // of the next one.
  ApplyAutomationRequests();
}

// The last chunk the plug-in lists is taken as its state: with two chunks that is index 1. The
// result is 0 when it lists none.
AAX_CTypeID CAAXInstance::GetStateChunkID() const {
  std::int32_t count = 0;
  AAX_CTypeID id = 0;
  if (effect_->GetNumberOfChunks(&count) != AAX_SUCCESS || count < 1) return 0;
  effect_->GetChunkIDFromIndex(count - 1, &id);
  return id;
}

bool CAAXInstance::SaveState(std::vector<char>& bytes, std::string& error) {
  const AAX_CTypeID id = GetStateChunkID();
  std::uint32_t size = 0;
  // A size below the header could not hold the fields written further down, so it counts as no
  // state.
  if (effect_->GetChunkSize(id, &size) != AAX_SUCCESS || size < kAAX_ChunkHeaderSize) {
    error = "the plug-in reports no state";
    return false;
  }
  bytes.assign(size, 0);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
  // Tells the plug-in how much room it has. It may lower the field to what it used, and the check
  // after the call refuses a larger or negative size.
  chunk->fSize = static_cast<std::int32_t>(size);
  if (effect_->GetChunk(id, chunk) != AAX_SUCCESS) {
    error = "the plug-in did not write its state";
    return false;
  }
  if (chunk->fSize < 0 || static_cast<std::uint32_t>(chunk->fSize) > size) {
    error = "the plug-in wrote a state larger than it measured";
    return false;
  }
  // Cut to the size written, so the byte count equals the size field, as RestoreState demands.
  bytes.resize(static_cast<size_t>(chunk->fSize));
  chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
  // The host writes the identifier itself, so that the check in RestoreState recognises the chunk
  // whatever the plug-in left there.
  chunk->fChunkID = id;
  chunk->fVersion = 1;
  return true;
}

// Checks length, size field and identifier before the plug-in sees any of the bytes, so a state
// refused by these checks leaves the instance as it was.
bool CAAXInstance::RestoreState(const std::vector<char>& bytes, std::string& error) {
  if (bytes.size() < kAAX_ChunkHeaderSize) {
    error =
        "the state is truncated (" + std::to_string(bytes.size()) + " bytes, shorter than a chunk header)";
    return false;
  }
  std::int32_t size = 0;
  std::memcpy(&size, bytes.data(), sizeof(size));
  // For a state of 100 bytes, a field of 120 is reported as truncated and one of 80 as oversized.
  // The negative test comes first because the cast would turn such a value into a huge one.
  if (size < 0 || static_cast<size_t>(size) != bytes.size()) {
    error = "the state's size field (" + std::to_string(size) + ") does not match its " +
            std::to_string(bytes.size()) + " bytes (" +
            (static_cast<size_t>(size) > bytes.size() ? "truncated" : "oversized") + ")";
    return false;
  }
  const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data());
  // A chunk of another id is one the plug-in passes over: restoring it would restore nothing.
  const AAX_CTypeID expected = GetStateChunkID();
  if (chunk->fChunkID != expected) {
    // Shows an identifier as its four characters when they are printable, otherwise in
    // hexadecimal.
    const auto named = [](AAX_CTypeID id) {
      const std::string code = FourCC(id);
      return code.empty() ? Hex(id) : code;
    };
    error = "the state is a chunk of id " + named(chunk->fChunkID) + ", not the plug-in's state chunk (" +
            named(expected) + ")";
    return false;
  }
  const AAX_Result result = effect_->SetChunk(chunk->fChunkID, chunk);
  if (result != AAX_SUCCESS) {
    error = "the plug-in refused the state (result " + std::to_string(result) + ")";
    return false;
  }
  ApplyAutomationRequests();
  return true;
}

// False covers a plug-in that fails to compare as well as a state that differs.
bool CAAXInstance::CompareState(const std::vector<char>& bytes) const {
  if (bytes.size() < kAAX_ChunkHeaderSize) return false;
  AAX_CBoolean equal = 0;
  return effect_->CompareActiveChunk(reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data()), &equal) ==
             AAX_SUCCESS &&
         equal != 0;
}

AAX_Result CAAXInstance::GetSampleRate(AAX_CSampleRate* rate) const {
  if (rate == nullptr) return AAX_ERROR_NULL_OBJECT;
  *rate = static_cast<AAX_CSampleRate>(sampleRate_);
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetInputStemFormat(AAX_EStemFormat* format) const {
  if (format == nullptr) return AAX_ERROR_NULL_OBJECT;
  *format =
      static_cast<AAX_EStemFormat>(component_.Property(AAX_eProperty_InputStemFormat, AAX_eStemFormat_None));
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetOutputStemFormat(AAX_EStemFormat* format) const {
  if (format == nullptr) return AAX_ERROR_NULL_OBJECT;
  *format =
      static_cast<AAX_EStemFormat>(component_.Property(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_None));
  return AAX_SUCCESS;
}

// Keeps only the latest packet for each port: a second post before the next block replaces the
// first. A packet shorter than the port overwrites its beginning and leaves the rest.
AAX_Result CAAXInstance::PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) {
  // The map's shape is fixed at construction: finding a port needs no lock.
  auto port = posted_.find(field);
  if (port == posted_.end() || data == nullptr || size > port->second.bytes.size())
    return AAX_ERROR_NULL_OBJECT;
  // The bytes and the flag change under one lock, so TakePostedPackets cannot see a half-written
  // packet.
  std::lock_guard<std::mutex> guard(postedLock_);
  std::memcpy(port->second.bytes.data(), data, size);
  port->second.fresh = true;
  return AAX_SUCCESS;
}

void CAAXInstance::TakePostedPackets() {
  // Never waits: a packet being posted now reaches the next block.
  std::unique_lock<std::mutex> guard(postedLock_, std::try_to_lock);
  if (!guard.owns_lock()) return;
  for (auto& [field, packet] : posted_) {
    // A port with no new packet keeps its bytes, so the coefficients last until the plug-in posts
    // others.
    if (!packet.fresh) continue;
    std::vector<unsigned char>& port = ports_[field];
    std::memcpy(port.data(), packet.bytes.data(), port.size());
    packet.fresh = false;
  }
}

AAX_Result CAAXInstance::SetSignalLatency(std::int32_t samples) {
  // Relaxed order is enough, as the number stands alone and announces no other data.
  latency_.store(samples, std::memory_order_relaxed);
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetSignalLatency(std::int32_t* samples) const {
  if (samples == nullptr) return AAX_ERROR_NULL_OBJECT;
  *samples = latency_.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}

// This and the other transport queries report what Process stored for the current block, so the
// answers do not advance within it.
AAX_Result CAAXInstance::GetCurrentTempo(double* bpm) const {
  if (bpm == nullptr) return AAX_ERROR_NULL_OBJECT;
  *bpm = transport_.tempo;
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const {
  if (numerator == nullptr || denominator == nullptr) return AAX_ERROR_NULL_OBJECT;
  *numerator = transport_.numerator;
  *denominator = transport_.denominator;
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::IsTransportPlaying(bool* playing) const {
  if (playing == nullptr) return AAX_ERROR_NULL_OBJECT;
  *playing = transport_.playing;
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetCurrentTickPosition(std::int64_t* ticks) const {
  if (ticks == nullptr) return AAX_ERROR_NULL_OBJECT;
  *ticks = static_cast<std::int64_t>(std::llround(transport_.beat * kTicksPerBeat));
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetCurrentLoopPosition(bool* looping, std::int64_t* start, std::int64_t* end) const {
  if (looping == nullptr || start == nullptr || end == nullptr) return AAX_ERROR_NULL_OBJECT;
  *looping = transport_.looping;
  *start = static_cast<std::int64_t>(std::llround(transport_.loopStart * kTicksPerBeat));
  *end = static_cast<std::int64_t>(std::llround(transport_.loopEnd * kTicksPerBeat));
  return AAX_SUCCESS;
}

// The position on the timeline, which can jump back in a loop or stand still, and not the running
// render position.
AAX_Result CAAXInstance::GetCurrentNativeSampleLocation(std::int64_t* location) const {
  if (location == nullptr) return AAX_ERROR_NULL_OBJECT;
  *location = transport_.samplePosition;
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetBarBeatPosition(std::int32_t* bars, std::int32_t* beats,
                                            std::int64_t* displayTicks, std::int64_t) const {
  if (bars == nullptr || beats == nullptr || displayTicks == nullptr) return AAX_ERROR_NULL_OBJECT;
  // Counted in quarter notes, like the beat itself: 6/8 gives 3. A denominator below 1 is treated
  // as 1 to avoid dividing by zero.
  const double beatsPerBar = transport_.numerator * 4.0 / std::max(transport_.denominator, 1);
  // In 3/4 with the downbeat at 3, beat 4.5 is 1.5 into the bar: bar 2, beat 2, 480000 ticks, with
  // bars and beats counted from 1. A beat before the downbeat counts as the downbeat.
  const double intoBar = std::max(0.0, transport_.beat - transport_.measureDownbeat);
  *bars = static_cast<std::int32_t>(transport_.measureDownbeat / std::max(beatsPerBar, 1e-9)) + 1;
  *beats = static_cast<std::int32_t>(std::floor(intoBar)) + 1;
  *displayTicks = static_cast<std::int64_t>(std::llround((intoBar - std::floor(intoBar)) * kTicksPerBeat));
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::GetCurrentTicksPerBeat(std::uint32_t* ticks) const {
  if (ticks == nullptr) return AAX_ERROR_NULL_OBJECT;
  *ticks = static_cast<std::uint32_t>(kTicksPerBeat);
  return AAX_SUCCESS;
}

// The host runs no time code, so it answers with an undeclared rate and a zero offset.
AAX_Result CAAXInstance::GetTimeCodeInfo(std::int32_t* frameRate, std::int32_t* offset) const {
  if (frameRate == nullptr || offset == nullptr) return AAX_ERROR_NULL_OBJECT;
  *frameRate = AAX_eFrameRate_Undeclared;
  *offset = 0;
  return AAX_SUCCESS;
}

// Only queues the change; ApplyAutomationRequests sets it later. A request that is not accepted is
// reported as host busy, so the plug-in can tell that it was dropped.
AAX_Result CAAXInstance::PostSetValueRequest(AAX_CParamID id, double normalized) {
  if (id == nullptr) return AAX_ERROR_NULL_OBJECT;
  return automation_.Post(id, normalized) ? AAX_SUCCESS : AAX_ERROR_HOST_BUSY;
}

// This notice and the touch and release requests below are accepted without effect, as no
// automation is recorded here.
AAX_Result CAAXInstance::PostCurrentValue(AAX_CParamID, double) {
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::PostTouchRequest(AAX_CParamID) {
  return AAX_SUCCESS;
}

AAX_Result CAAXInstance::PostReleaseRequest(AAX_CParamID) {
  return AAX_SUCCESS;
}

void CAAXInstance::ApplyAutomationRequests() {
  // Applying a request may post more (a plug-in that links parameters): each
  // round applies the requests waiting when it began. A bound on the rounds
  // keeps a plug-in that answers every request with another from holding the
  // host; what is left waits for the next call.
  for (int round = 0; round < 16; ++round) {
    // Taken once per round, so requests posted while applying fall to the next one. A plug-in that
    // answers each request with one more gets 16 applied, and the last answer stays queued.
    std::size_t waiting = automation_.GetWaiting();
    if (waiting == 0) return;
    const char* id = nullptr;
    double normalized = 0.0;
    for (; waiting > 0 && automation_.Take(id, normalized); --waiting)
      effect_->SetParameterNormalizedValue(id, normalized);
    // A post still being written: it is taken next time.
    if (waiting > 0) return;
  }
}

}  // namespace AAXHost
