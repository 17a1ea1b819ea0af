/*
 * Loads a VST 2 bundle, creates its effect and wraps it in an adapter that answers the plug-in's
 * host calls. The one static callback serves every effect: it finds the adapter through the
 * effect's resvd1 and passes the call on once that adapter is ready, and otherwise gives fixed
 * answers. Creation is serialised, since the ID of the wanted sub-plug-in reaches a shell through
 * a single process-wide variable. The shell iterator creates effects without an adapter, just to
 * list what a bundle holds. In both uses the effect is closed before its bundle is unloaded.
 */
#include <Omber/Audio/PluginHost/HostIdentity.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/VSTHost/VSTEditorAdapter.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/Module.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::HostedBundles::GetBundleName;

// The ID that audioMasterCurrentId answers; 0 outside a creation.
std::atomic<std::int32_t> staticVSTPluginIDToCreate{0};
std::atomic<CVSTPluginAdapter::EditorFactory> theEditorFactory{&CVSTEditorAdapter::Build};

// Serialises every call of a plug-in entry point in the process. Never destroyed.
System::CCriticalSection& GetStaticVSTPluginIDLock() {
  static auto* lock = new System::CCriticalSection;
  return *lock;
}

VSTPluginMainProc FindEntryPoint(CFBundleRef bundle) {
  // VSTPluginMain is tried first; "main" is the name older plug-ins export.
  void* entry = System::Module::LoadBundleSymbol(bundle, "VSTPluginMain");
  if (!entry) entry = System::Module::LoadBundleSymbol(bundle, "main");
  return reinterpret_cast<VSTPluginMainProc>(entry);
}

// Runs the entry point under the creation lock with the ID to create; an
// effect whose magic is not 'VstP' counts as none.
AEffect* CreateEffect(VSTPluginMainProc entry, int pluginID) {
  System::CCriticalSection& lock = GetStaticVSTPluginIDLock();
  lock.Lock();
  // A shell asks audioMasterCurrentId from inside its entry point, before it has an adapter, so
  // the answer has to come from this variable. The lock keeps two creations from seeing each
  // other's ID.
  staticVSTPluginIDToCreate.store(pluginID, std::memory_order_release);
  AEffect* effect = entry(CVSTPluginAdapter::audioMasterCallBackProc);
  // Back to 0 before the lock is released, so a question after creation is not answered with a
  // stale ID.
  staticVSTPluginIDToCreate.store(0, std::memory_order_release);
  lock.UnLock();
  if (effect && effect->magic != kEffectMagic) return nullptr;
  return effect;
}

DSP::FilterCategory::EType CategoryOf(VstIntPtr reply) {
  using namespace DSP::FilterCategory;
  // A category not listed here, a shell's included, becomes kOther.
  switch (reply) {
    case kPlugCategUnknown:
      return kUndefined;
    case kPlugCategEffect:
      return kEffect;
    case kPlugCategSynth:
      return kInstrument;
    case kPlugCategAnalysis:
      return kAnalysis;
    case kPlugCategMastering:
      return kDynamics;
    case kPlugCategRoomFx:
      return kReverb;
    case kPlugCategGenerator:
      return kGenerator;
    default:
      return kOther;
  }
}

// A host text copied into the plug-in's buffer: at most 63 characters, then a 0.
void CopyHostText(void* ptr, const std::string& text) {
  char* out = static_cast<char*>(ptr);
  // strncpy pads short texts with zeros up to 63 bytes and leaves long ones unterminated, hence
  // the 0 set below. The plug-in's buffer must therefore hold 64 bytes even for a short name.
  std::strncpy(out, text.c_str(), 63);
  out[63] = 0;
}

}  // namespace

// ---- CVSTPreset ------------------------------------------------------------------

const char* CVSTPreset::GetPresetName() const {
  // The text lives in the preset's own buffer, so the next call overwrites what an earlier one
  // returned.
  name_[0] = 0;
  if (effect_) effect_->dispatcher(effect_, effGetProgramNameIndexed, index_, 0, name_, 0);
  name_[sizeof(name_) - 1] = 0;
  return name_;
}

void CVSTPreset::UsePreset() {
  // The count is read again at each use, as the preset list was built from the count at
  // construction.
  if (effect_ && index_ < effect_->numPrograms)
    effect_->dispatcher(effect_, effSetProgram, 0, index_, nullptr, 0);
}

// ---- Building ----------------------------------------------------------------------

void CVSTPluginAdapter::SetEditorFactory(EditorFactory factory) {
  // Adapters that already exist keep their editor; with a null factory, later ones get none.
  theEditorFactory.store(factory, std::memory_order_release);
}

CVSTPluginAdapter* CVSTPluginAdapter::BuildFromFile(const char* bundlePath, int pluginID) {
  CFBundleRef bundle = PluginHost::HostedBundles::Load(bundlePath);
  if (!bundle) return nullptr;
  VSTPluginMainProc entry = FindEntryPoint(bundle);
  AEffect* effect = entry ? CreateEffect(entry, pluginID) : nullptr;
  // Until an adapter exists the bundle belongs to this function, so a failure has to unload it
  // here. From the constructor on, the adapter's destructor does that.
  if (!effect) {
    PluginHost::HostedBundles::Unload(bundle);
    return nullptr;
  }
  auto* adapter = new CVSTPluginAdapter(effect, bundle, GetBundleName(bundlePath));
  // Opening the editor is journalled under the plug-in's path and ID, as the
  // slot's loads are.
  if (auto* editor = dynamic_cast<CVSTEditorAdapter*>(adapter->GetEditor()))
    editor->SetJournalRecord(PluginHost::CrashJournal::MakeRecord(
        "editor", adapter->GetInfo().GetName(), bundlePath,
        std::to_string(static_cast<std::uint32_t>(adapter->GetVSTPluginID()))));
  return adapter;
}

bool CVSTPluginAdapter::CheckFile(const char* bundlePath, int pluginID) {
  // The plug-in is really created and opened for the check, then closed again when the pointer
  // goes out of scope.
  std::unique_ptr<CVSTPluginAdapter> adapter(BuildFromFile(bundlePath, pluginID));
  return adapter && adapter->GetVSTPluginID() == pluginID;
}

std::vector<std::pair<int, std::string>> CVSTPluginAdapter::ListPlugins(const char* bundlePath) {
  std::vector<std::pair<int, std::string>> plugins;
  CVSTShellIterator iterator(bundlePath);
  for (iterator.First(); !iterator.IsNull(); iterator.Next())
    plugins.emplace_back(iterator.GetCurrentID(), iterator.GetCurrentName());
  return plugins;
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, CFBundleRef bundle, const std::string& bundleName)
    : bundle_(bundle), effect_(effect) {
  // Stored before effOpen, so that the static callback can get from the effect back to this
  // adapter.
  effect_->resvd1 = reinterpret_cast<VstIntPtr>(this);
  effect_->resvd2 = 0;
  effect_->dispatcher(effect_, effOpen, 0, 0, nullptr, 0);
  info_.SetCategory(DSP::FilterCategory::kUndefined);
  processor_ = std::make_unique<CVSTAudioProcessor>(*effect_, audioMasterCallBackProc);
  presetFile_ = std::make_unique<CVSTPresetFile>(*effect_);
  // Set only now because HandleCallback uses processor_ without checking it. The release store
  // pairs with the callback's acquire load, so a thread that sees true also sees the finished
  // processor.
  ready_.store(true, std::memory_order_release);

  // Plug-ins write past the interface's lengths; the buffer holds 255.
  char text[256];
  text[0] = 0;
  effect_->dispatcher(effect_, effGetEffectName, 0, 0, text, 0);
  text[255] = 0;
  // A plug-in that gives no name is listed under its bundle's name.
  info_.SetName(text[0] ? text : bundleName.c_str());
  text[0] = 0;
  effect_->dispatcher(effect_, effGetVendorString, 0, 0, text, 0);
  text[255] = 0;
  info_.SetManufacturerName(text);
  info_.SetCopyright(text);
  text[0] = 0;
  effect_->dispatcher(effect_, effGetProductString, 0, 0, text, 0);
  text[255] = 0;
  info_.SetComment(text);

  DSP::FilterCategory::EType category =
      CategoryOf(effect_->dispatcher(effect_, effGetPlugCategory, 0, 0, nullptr, 0));
  // The synth flag outweighs the reported category: a plug-in that answers kPlugCategEffect but
  // has the flag set is still an instrument.
  if (effect_->flags & effFlagsIsSynth) category = DSP::FilterCategory::kInstrument;
  info_.SetCategory(category);

  EditorFactory factory = theEditorFactory.load(std::memory_order_acquire);
  if ((effect_->flags & effFlagsHasEditor) && factory) editor_.reset(factory(*effect_));

  for (int i = 0; i < effect_->numPrograms; ++i)
    presets_.items.push_back(std::make_unique<CVSTPreset>(i, effect_));
}

CVSTPluginAdapter::~CVSTPluginAdapter() {
  // Later calls of the plug-in get the answers for a plug-in without adapter.
  ready_.store(false, std::memory_order_release);
  effect_->resvd1 = 0;
  // The editor goes before effClose, because closing it still dispatches to the effect. The bundle
  // goes last, since effClose runs code inside it.
  editor_.reset();
  effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0);
  PluginHost::HostedBundles::Unload(bundle_);
}

// ---- Host callback -------------------------------------------------------------------

VstIntPtr CVSTPluginAdapter::audioMasterCallBackProc(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                     VstIntPtr value, void* ptr, float opt) {
  // The unsigned cast turns away negative opcodes with the same test: -1 becomes 4294967295, far
  // above the last opcode.
  if (static_cast<std::uint32_t>(opcode) > audioMasterCloseFileSelector) return 0;
  auto* adapter = effect ? reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1) : nullptr;
  if (adapter && adapter->ready_.load(std::memory_order_acquire))
    return adapter->HandleCallback(opcode, index, value, ptr, opt);
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterCurrentId:
      return staticVSTPluginIDToCreate.load(std::memory_order_acquire);
    case audioMasterSizeWindow:
      return 1;
    case audioMasterGetSampleRate:
      return 44100;
    case audioMasterGetBlockSize:
      return 512;
    case audioMasterGetVendorString:
      if (ptr) CopyHostText(ptr, PluginHost::GetHostVendorName());
      return 0;
    case audioMasterGetProductString:
      if (ptr) CopyHostText(ptr, PluginHost::GetHostProductName());
      return 0;
    case audioMasterGetVendorVersion:
      return 1000;
    case audioMasterCanDo: {
      if (!ptr) return 0;
      const char* what = static_cast<const char*>(ptr);
      // The name must match exactly; any other question gets 0.
      for (const char* yes : {"sizeWindow", "sendVstEvents", "sendVstMidiEvent", "receiveVstMidiEvent",
                              "receiveVstEvents", "shellCategory", "sendVstTimeInfo"})
        if (std::strcmp(what, yes) == 0) return 1;
      return 0;
    }
    case audioMasterGetLanguage:
      return kVstLangEnglish;
    default:
      return 0;
  }
}

VstIntPtr CVSTPluginAdapter::HandleCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                            float opt) {
  CVSTHostParamsAdapter& params = processor_->GetParamsAdapter();
  // Only the editor's own calls (window sizing, from its thread) read the
  // editor: the plug-in may report automation from any thread while the
  // adapter is still being built, before the editor exists.
  auto sizing = [this] { return dynamic_cast<IVSTEditorSizing*>(editor_.get()); };
  switch (opcode) {
    case audioMasterAutomate:
      // The index comes from the plug-in and GetAt does not check it, so one out of range is
      // ignored here.
      if (index >= 0 && index < params.GetCount()) params.GetAt(index).NotifyModified();
      return 0;
    case audioMasterBeginEdit:
      if (index >= 0 && index < params.GetCount()) params.GetAt(index).NotifyBeginCapture();
      return 0;
    case audioMasterEndEdit:
      if (index >= 0 && index < params.GetCount()) params.GetAt(index).NotifyEndCapture();
      return 0;
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(processor_->GetVSTTimeInfo());
    case audioMasterProcessEvents:
      return processor_->HandleVstEventsSentToHost(ptr) ? 1 : 0;
    case audioMasterSizeWindow:
      if (IVSTEditorSizing* editor = sizing()) {
        // Resizing in idle is turned off first, so that a later OnIdle does not replace this size
        // with the one from effEditGetRect. The width arrives in index and the height in value:
        // 800 and 600 ask for 800 by 600.
        editor->DisableResizeInIdle(true);
        editor->SetSize(index, static_cast<int>(value));
      }
      return 1;
    case audioMasterGetSampleRate:
      // The reply is an integer, so a fractional rate loses its fraction: 44117.6 is answered as
      // 44117.
      return static_cast<VstIntPtr>(static_cast<float>(processor_->GetSampleRate()));
    case audioMasterGetBlockSize:
      return processor_->GetBlockSize() > 0 ? processor_->GetBlockSize() : 0;
    case audioMasterCanDo:
      if (ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0) {
        if (IVSTEditorSizing* editor = sizing()) editor->DisableResizeInIdle(true);
        return 1;
      }
      [[fallthrough]];
    default:
      // The null effect makes the static callback skip the adapter lookup and give its fixed
      // answer; passing effect_ would lead straight back here without end.
      return audioMasterCallBackProc(nullptr, opcode, index, value, ptr, opt);
  }
}

// ---- Shell iteration -------------------------------------------------------------------

CVSTPluginAdapter::CVSTShellIterator::CVSTShellIterator(const char* bundlePath) : bundlePath_(bundlePath) {}

CVSTPluginAdapter::CVSTShellIterator::~CVSTShellIterator() {
  Null();
}

void CVSTPluginAdapter::CVSTShellIterator::Null() {
  // The effect's code lives in the bundle, so it is closed before the unload. Clearing both
  // pointers lets Null run twice and lets First load afresh.
  if (effect_) effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0);
  effect_ = nullptr;
  if (bundle_) PluginHost::HostedBundles::Unload(bundle_);
  bundle_ = nullptr;
  currentID_ = -1;
}

void CVSTPluginAdapter::CVSTShellIterator::First() {
  // A repeated First keeps the loaded bundle and replaces only the effect.
  if (!bundle_) bundle_ = PluginHost::HostedBundles::Load(bundlePath_.GetChar());
  if (!bundle_) return;
  VSTPluginMainProc entry = FindEntryPoint(bundle_);
  if (!entry) return;
  // A new walk needs a new plug-in: a shell's list of sub-plug-ins is read
  // once per instance, and a plain plug-in is opened once.
  if (effect_) effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0);
  // Set before the creation, so that a failed one leaves the walk with no current plug-in.
  currentID_ = -1;
  // ID 0 names no sub-plug-in, so a shell returns itself and can then be asked for its list.
  effect_ = CreateEffect(entry, 0);
  if (!effect_) return;
  // With resvd1 at 0 the static callback finds no adapter and gives its fixed answers during the
  // listing.
  effect_->resvd1 = 0;
  effect_->resvd2 = 0;
  isShell_ = effect_->dispatcher(effect_, effGetPlugCategory, 0, 0, nullptr, 0) == kPlugCategShell;
  // A shell is asked for its list without effOpen, and Next fetches its first entry. A plain
  // plug-in is opened below so that it can give its name.
  if (isShell_) {
    Next();
    return;
  }
  effect_->dispatcher(effect_, effOpen, 0, 0, nullptr, 0);
  char name[256];
  name[0] = 0;
  effect_->dispatcher(effect_, effGetEffectName, 0, 0, name, 0);
  name[255] = 0;
  currentName_ = name[0] ? name : GetBundleName(bundlePath_.GetChar()).c_str();
  // A plain plug-in counts as a single entry with ID 0, which keeps it apart from -1, the mark for
  // none.
  currentID_ = 0;
}

void CVSTPluginAdapter::CVSTShellIterator::Next() {
  // A plain plug-in has nothing after its one entry, so the walk ends here.
  if (!isShell_ || !effect_) {
    currentID_ = -1;
    return;
  }
  char name[129] = {};
  // The shell keeps the position itself: each call gives the next ID and writes its name, and 0
  // ends the list. Replies of 101, 102 and 0 make two entries.
  VstIntPtr id = effect_->dispatcher(effect_, effShellGetNextPlugin, 0, 0, name, 0);
  name[128] = 0;
  if (id == 0) {
    currentID_ = -1;
    return;
  }
  currentID_ = static_cast<std::int32_t>(id);
  currentName_ = name;
}

}  // namespace Omber::Audio::VSTHost
