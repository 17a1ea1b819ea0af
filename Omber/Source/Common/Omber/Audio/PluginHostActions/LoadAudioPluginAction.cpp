/*
 * Runs one plug-in slot for the skin: it builds the slot's popup menu, loads, relocates, renames
 * and unloads the plug-in, and keeps its editor window in step with the model. The slot property
 * decides what is attached: the loading commands write a value into it, and OnPropertyChanged then
 * swaps the held plug-in handle, refreshes the status parameters and names, and reopens the
 * editor. Configure supplies the ids, Connect looks up the objects and adds listeners, and
 * Disconnect takes both back. Window, parameters and plug-in report changes to each other, so a
 * write that would echo is made with the listener removed or a flag cleared. Bypass changes
 * arriving on another thread are posted to the model's thread through a shared link, which
 * Disconnect empties.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/HostedPluginPaths.h>
#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/PluginLoadChoice.h>
#include <Omber/Audio/PluginHostActions/CapturePluginAsImpulseAction.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginActionPosted.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/Audio/PluginHostActions/PluginLoadDialogs.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyFactory.h>
#include <Omber/Audio/VST3Host/VST3PluginPropertyValue.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyValue.h>
#include <Omber/Core/CharString.h>
#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/ActionWrapper.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/PopupMenu.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>

#include <Platform/LinuxSpecifics.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace Omber::Audio::PluginHost {

using DataModel::Objects::IDynamicPropertyValue;

namespace {

// The polling period for a processor without a bypass-changed event. A bypass switched inside such
// a plug-in can therefore reach the parameter about 100 ms late.
constexpr int kBypassCheckMilliseconds = 100;
// The most presets shown in one menu. Up to 20 stay in a flat list; 45 become submenus of 20, 20
// and 5.
constexpr int kPresetsSplitLimit = 20;

// Null or empty text gives an empty list, not a list with one empty entry. Callers still test the
// entries themselves for being empty.
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> result;
  if (text == nullptr || *text == '\0') return result;
  const Core::CCharString source(text);
  CoreUtilities::CCharStringTokenizer tokens(source, ';');
  for (tokens.First(); !tokens.IsNull(); tokens.Next()) result.emplace_back(tokens.Item().GetChar());
  return result;
}

// A missing attribute and an empty one both come back as "", so a caller that must tell them apart
// has to ask the attributes directly, as Configure does for "no_plugin_string".
std::string Attribute(const Containers::IConstNamedAttributes& attributes, const char* name) {
  const char* value = attributes.GetAttribute(name);
  return value != nullptr ? value : "";
}

// Uses stat, which follows links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first of the folders that exists, else the first one.
std::string FirstExistingFolder(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (IsFolder(folder)) return folder;
  // The fallback need not exist: it still gives the file dialog a place to start from. Without
  // candidates the result is empty.
  return folders.empty() ? std::string() : folders.front();
}

// Whether the factory registry builds the slot loader of this type.
bool HasSlotLoader(const char* loaderType) {
  return Runtime::Utils::CanBuildObjectWithType(
      loaderType, Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValueLoader>::id);
}

}  // namespace

// A path inside a plug-in bundle (X.vst3/Contents/x86_64-linux/X.so, or
// X.vst/X.so) stands for the bundle.
std::string BundleOfChosenPath(const std::string& path) {
  // Walks the path from the left, one component at a time, so the outermost bundle wins:
  // "/p/A.vst3/Contents/x86_64-linux/A.so" gives "/p/A.vst3".
  std::string::size_type start = 0;
  while (start < path.size()) {
    std::string::size_type end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    auto endsWith = [&part](const char* suffix) {
      const std::string s(suffix);
      // The strict comparison asks for a name before the suffix, so a folder called just ".vst3"
      // is not taken for a bundle.
      return part.size() > s.size() && part.compare(part.size() - s.size(), s.size(), s) == 0;
    };
    // A component counts only when a slash follows it. A path that ends in "A.vst3", whether a
    // bundle or a single file, runs through the loop and is returned unchanged; "A.vst3/" loses
    // its slash.
    if (end < path.size() && (endsWith(".vst3") || endsWith(".vst"))) return path.substr(0, end);
    start = end + 1;
  }
  return path;
}

// --- factory -----------------------------------------------------------------

CLoadAudioPluginActionFactory::CLoadAudioPluginActionFactory(Core::ICapture& capture,
                                                             Core::ICommand& stateChanged)
    : capture_(capture), stateChanged_(stateChanged) {
  InstallPluginLoadDialogs();
}

// The caller receives a bare pointer to the new action. The editor builder and the history are
// handed over as the factory holds them at this moment, so setting them on the factory later does
// not reach actions already built.
AppEngine::ICustomAction* CLoadAudioPluginActionFactory::BuildCustomAction(
    const Containers::IConstNamedAttributes& attributes) const {
  auto* action = new CLoadAudioPluginAction(capture_, stateChanged_);
  action->Configure(attributes);
  action->SetGenericEditorBuilder(genericBuilder_);
  action->SetEditorHistory(history_, historyStepEvent_);
  return action;
}

// --- configuration ---------------------------------------------------------------

CLoadAudioPluginAction::CLoadAudioPluginAction(Core::ICapture& capture, Core::ICommand& stateChanged)
    : capture_(capture),
      stateChanged_(stateChanged),
      link_(std::make_shared<CLink>()),
      propertyChanged_(this, &CLoadAudioPluginAction::OnPropertyChanged),
      customNameChanged_(this, &CLoadAudioPluginAction::UpdatePluginDisplayName),
      undoTrackingChanged_(this, &CLoadAudioPluginAction::OnUndoTrackingChanged),
      aliveChanged_(this, &CLoadAudioPluginAction::OnAliveChanged),
      bypassParamChanged_(this, &CLoadAudioPluginAction::OnBypassParamChanged),
      pluginBypassChanged_(this, &CLoadAudioPluginAction::OnPluginBypassChanged),
      showEditorChanged_(this, &CLoadAudioPluginAction::OnShowEditorParamChanged),
      positionChanged_(this, &CLoadAudioPluginAction::OnPositionParamChanged),
      editorMoved_(this, &CLoadAudioPluginAction::OnEditorMoved),
      editorUserDestroyed_(this, &CLoadAudioPluginAction::OnEditorUserDestroyed),
      parentWindowChanged_(this, &CLoadAudioPluginAction::OnParentWindowChangedEvent),
      parentCreated_(this, &CLoadAudioPluginAction::OnParentWidgetCreate),
      parentDestroyed_(this, &CLoadAudioPluginAction::OnParentWidgetDestroy) {}

// The lifetime flag and the link are cleared first, so that deferred calls find no action. The
// window goes before the generic editor it may be showing, and the plug-in reference goes last
// because both editors work on the plug-in. The model's listeners are not removed here: that is
// the work of Disconnect.
CLoadAudioPluginAction::~CLoadAudioPluginAction() {
  *lifetime_ = false;
  link_->action = nullptr;
  renameDialog_.reset();
  editorWindow_.reset();
  genericEditor_.reset();
  if (attached_ != nullptr) attached_->Release();
}

// Must run before Connect, which looks objects up by the ids stored here. An empty sample-rate or
// block-size id keeps the member's default; most other ids may stay empty, and Connect then leaves
// their object null and the feature behind it off.
void CLoadAudioPluginAction::Configure(const Containers::IConstNamedAttributes& attributes) {
  pluginPropertyId_ = Attribute(attributes, "plugin_property_id");
  const std::string sampleRate = Attribute(attributes, "sample_rate_param_id");
  if (!sampleRate.empty()) sampleRateParamId_ = sampleRate;
  const std::string maxBlock = Attribute(attributes, "max_block_size_param_id");
  if (!maxBlock.empty()) maxBlockSizeParamId_ = maxBlock;
  nameStringId_ = Attribute(attributes, "plugin_name_string_id");
  customNameStringId_ = Attribute(attributes, "plugin_custom_name_string_id");
  errorParamId_ = Attribute(attributes, "plugin_error_param_id");
  bypassParamId_ = Attribute(attributes, "plugin_bypass_param_id");
  loadedParamId_ = Attribute(attributes, "plugin_loaded_param_id");
  showEditorParamId_ = Attribute(attributes, "plugin_show_editor_param_id");
  hPositionParamId_ = Attribute(attributes, "plugin_editor_h_position_param_id");
  vPositionParamId_ = Attribute(attributes, "plugin_editor_v_position_param_id");
  trackUndoParamId_ = Attribute(attributes, "track_plugin_undo_param_id");
  alwaysOnTopParamId_ = Attribute(attributes, "always_on_top_param_id");
  vstPathStringId_ = Attribute(attributes, "vst_path_string_id");
  messageStringId_ = Attribute(attributes, "message_string_id");
  paramMappingPropertyId_ = Attribute(attributes, "param_mapping_property_id");
  midiRoutingPropertyId_ = Attribute(attributes, "midi_routing_property_id");
  displayPrefix_ = Attribute(attributes, "display_prefix");
  genericEditorSkinPath_ = Attribute(attributes, "generic_editor_skin_path");
  const std::string copyPaste = Attribute(attributes, "enable_copy_paste");
  // Copy and paste are on unless the attribute is exactly "false" or "0", so a missing attribute
  // leaves them on.
  enableCopyPaste_ = !(copyPaste == "false" || copyPaste == "0");
  // Read without the helper: a missing attribute must keep the default text, while one that is
  // present but empty replaces it.
  if (const char* noPlugin = attributes.GetAttribute("no_plugin_string")) noPluginString_ = noPlugin;
  mappingParameterIds_ = SplitList(attributes.GetAttribute("mapping_parameters_ids"));
  mappingNameStringIds_ = SplitList(attributes.GetAttribute("mapping_parameters_names_strings_ids"));
  mappingEnabledParamIds_ = SplitList(attributes.GetAttribute("mapping_enabled_param_ids"));
  midiInputPorts_ = SplitList(attributes.GetAttribute("midi_input_ports"));
  midiOutputPorts_ = SplitList(attributes.GetAttribute("midi_output_ports"));

  // The DSP property index: the id without "dsp.input_property", as a
  // decimal integer.
  std::string index = pluginPropertyId_;
  const std::string marker = "dsp.input_property";
  // With the marker removed, "dsp.input_property12" leaves "12" and so index 12. An id that leaves
  // nothing, or anything besides digits, gives -1.
  for (std::string::size_type at; (at = index.find(marker)) != std::string::npos;)
    index.erase(at, marker.size());
  dspPropertyIndex_ = -1;
  // The all-digits test also holds for an empty string, hence the separate check. Fewer than ten
  // digits means at most 999999999, which fits an int, so the conversion cannot overflow.
  if (!index.empty() &&
      std::all_of(index.begin(), index.end(), [](char c) { return std::isdigit(c) != 0; }) &&
      index.size() < 10)
    dspPropertyIndex_ = std::atoi(index.c_str());
  // Built after the ids above are settled, since it takes the sample-rate and block-size ids with
  // their defaults already applied.
  impulseCapture_ = std::make_unique<CCapturePluginAsImpulseAction>(pluginPropertyId_, sampleRateParamId_,
                                                                    maxBlockSizeParamId_);
  ConfigurePresetFolder(attributes);
}

// --- connection ----------------------------------------------------------------

template <class T>
T* CLoadAudioPluginAction::Find(const AppEngine::IAppModelConnect& model, const std::string& id, bool log) {
  return AppEngine::AppEngineUtils::FindObject<T>(model, id.c_str(), log ? _GetMessageLog() : nullptr,
                                                  "object");
}

// Disconnecting first keeps a second Connect from adding the listeners twice. A false result means
// that the slot, the sample rate, "alive" or the preset folder is missing, but whatever was found
// stays connected, so Disconnect is still needed afterwards.
bool CLoadAudioPluginAction::Connect(const AppEngine::IAppModelConnect& model) {
  Disconnect();
  {
    // Set before the slot is followed below: as soon as a plug-in's bypass event has a listener, a
    // call may come from another thread and needs both the invoker and the link.
    Core::CLockGuard guard(lock_);
    link_->action = this;
    invoker_ = &model.GetThreadInvoker();
  }
  if (historyStepEvent_ != nullptr) historyStepEvent_->AddListener(historyStep_);
  capture_.GetBeginCaptureEvent().AddListener(skinCaptureBegun_);
  using namespace DataModel;
  // The slot is looked up twice under one id. A slot that can be read but not written leaves slot_
  // null, which stops the loading commands, while the status and the names still work through
  // constSlot_.
  slot_ = Find<ICaptureCustomProperty>(model, pluginPropertyId_, false);
  constSlot_ = Find<IConstCaptureCustomProperty>(model, pluginPropertyId_, true);
  sampleRate_ = Find<IConstCaptureParam>(model, sampleRateParamId_, true);
  maxBlockSize_ = Find<IConstCaptureParam>(model, maxBlockSizeParamId_, false);
  inputsCount_ = Find<IConstCaptureParam>(model, "dsp.connected_inputs_count", false);
  outputsCount_ = Find<IConstCaptureParam>(model, "dsp.connected_outputs_count", false);
  inputBussesCount_ = Find<IConstCaptureParam>(model, "dsp.input_busses_count", false);
  outputBussesCount_ = Find<IConstCaptureParam>(model, "dsp.output_busses_count", false);
  alive_ = Find<IConstCaptureParam>(model, "alive", true);
  rootWidget_ = Find<GUI::IWidget>(model, "omberUI.widget", false);
  global_ = Find<Runtime::INamedObjectsFactory>(model, "global", false);
  // Handles the objects that a skin may leave out. An empty id means the skin does not use the
  // feature and gives null without a lookup; an id that is set is looked up with the message log,
  // unlike the fixed ids above that are optional.
  auto optional = [&](const std::string& id, auto*& object) {
    using Object = std::remove_pointer_t<std::remove_reference_t<decltype(object)>>;
    object = id.empty() ? nullptr : Find<Object>(model, id, true);
  };
  optional(nameStringId_, nameString_);
  optional(customNameStringId_, customNameString_);
  optional(errorParamId_, errorParam_);
  optional(loadedParamId_, loadedParam_);
  optional(bypassParamId_, bypassParam_);
  optional(showEditorParamId_, showEditorParam_);
  optional(hPositionParamId_, hPositionParam_);
  optional(vPositionParamId_, vPositionParam_);
  optional(trackUndoParamId_, trackUndoParam_);
  optional(alwaysOnTopParamId_, alwaysOnTop_);
  optional(vstPathStringId_, vstPathString_);
  optional(paramMappingPropertyId_, mappingProperty_);
  optional(midiRoutingPropertyId_, routingProperty_);
  optional(messageStringId_, messageString_);
  // An empty id still takes an entry, a null one, so that an index means the same parameter here
  // as in the configured list. The two loops below do the same.
  for (const std::string& id : mappingParameterIds_)
    mappingParams_.push_back(id.empty() ? nullptr : Find<ICaptureParam>(model, id, true));
  for (const std::string& id : mappingNameStringIds_)
    mappingNameStrings_.push_back(id.empty() ? nullptr : Find<ICaptureString>(model, id, true));
  for (const std::string& id : mappingEnabledParamIds_)
    mappingEnabledParams_.push_back(id.empty() ? nullptr : Find<ICaptureParam>(model, id, true));

  // The event reports later changes only, so the value already in the slot is taken by a direct
  // call. This runs before the bypass and show-editor listeners are added below, so the parameters
  // written on the way do not call back into this object.
  if (constSlot_ != nullptr) {
    constSlot_->GetValueChangedEvent().AddListener(propertyChanged_);
    OnPropertyChanged();
  }
  if (mappingProperty_ != nullptr) {
    mappingProperty_->GetValueChangedEvent().AddListener(paramsMapChanged_);
    MapParams();
  }
  if (customNameString_ != nullptr) {
    customNameString_->GetValueChangedEvent().AddListener(customNameChanged_);
    UpdatePluginDisplayName();
  }
  if (alive_ != nullptr) alive_->GetValueChangedEvent().AddListener(aliveChanged_);
  if (trackUndoParam_ != nullptr) trackUndoParam_->GetValueChangedEvent().AddListener(undoTrackingChanged_);
  if (bypassParam_ != nullptr) bypassParam_->GetValueChangedEvent().AddListener(bypassParamChanged_);
  // Two events are needed: the value change shows or hides the window, and the end of the gesture
  // carries out a switch-off that had to wait for it.
  if (showEditorParam_ != nullptr) {
    showEditorParam_->GetValueChangedEvent().AddListener(showEditorChanged_);
    showEditorParam_->GetEndCaptureEvent().AddListener(showEditorGestureEnded_);
  }
  if (hPositionParam_ != nullptr) hPositionParam_->GetValueChangedEvent().AddListener(positionChanged_);
  if (vPositionParam_ != nullptr) vPositionParam_->GetValueChangedEvent().AddListener(positionChanged_);
  if (rootWidget_ != nullptr) {
    rootWidget_->GetOwnerChangedEvent().AddListener(parentWindowChanged_);
    rootWidget_->GetCreateEvent().AddListener(parentCreated_);
    rootWidget_->GetDestroyEvent().AddListener(parentDestroyed_);
  }
  const bool presetFolderConnected = ConnectPresetFolder(model);
  if (impulseCapture_ != nullptr) {
    // The action itself reports what is missing.
    impulseCapture_->Connect(model);
  }
  return constSlot_ != nullptr && sampleRate_ != nullptr && alive_ != nullptr && presetFolderConnected;
}

// Also runs at the start of Connect, when nothing may be connected, hence the null tests. The
// pointers are cleared last because the steps before need them: DisconnectPlugin, for one, stops
// the bypass timer through rootWidget_.
void CLoadAudioPluginAction::Disconnect() {
  if (historyStepEvent_ != nullptr) historyStepEvent_->RemoveListener(historyStep_);
  capture_.GetBeginCaptureEvent().RemoveListener(skinCaptureBegun_);
  DisconnectPresetFolder();
  if (impulseCapture_ != nullptr) impulseCapture_->Disconnect();
  if (rootWidget_ != nullptr) {
    rootWidget_->GetOwnerChangedEvent().RemoveListener(parentWindowChanged_);
    rootWidget_->GetCreateEvent().RemoveListener(parentCreated_);
    rootWidget_->GetDestroyEvent().RemoveListener(parentDestroyed_);
  }
  if (constSlot_ != nullptr) constSlot_->GetValueChangedEvent().RemoveListener(propertyChanged_);
  if (customNameString_ != nullptr)
    customNameString_->GetValueChangedEvent().RemoveListener(customNameChanged_);
  if (trackUndoParam_ != nullptr)
    trackUndoParam_->GetValueChangedEvent().RemoveListener(undoTrackingChanged_);
  if (bypassParam_ != nullptr) bypassParam_->GetValueChangedEvent().RemoveListener(bypassParamChanged_);
  if (showEditorParam_ != nullptr) {
    showEditorParam_->GetValueChangedEvent().RemoveListener(showEditorChanged_);
    showEditorParam_->GetEndCaptureEvent().RemoveListener(showEditorGestureEnded_);
  }
  // A switch-off still waiting belongs to a gesture whose end is no longer heard, so it must not
  // carry over to the next connection.
  switchOffAtGestureEnd_ = false;
  if (hPositionParam_ != nullptr) hPositionParam_->GetValueChangedEvent().RemoveListener(positionChanged_);
  if (vPositionParam_ != nullptr) vPositionParam_->GetValueChangedEvent().RemoveListener(positionChanged_);
  if (alive_ != nullptr) alive_->GetValueChangedEvent().RemoveListener(aliveChanged_);
  // The dialog edits customNameString_, so it goes while that string is still connected.
  renameDialog_.reset();
  if (mappingProperty_ != nullptr) mappingProperty_->GetValueChangedEvent().RemoveListener(paramsMapChanged_);
  DisconnectPlugin();
  DeleteEditorWindow();
  // Calls still queued find no action.
  {
    Core::CLockGuard guard(lock_);
    link_->action = nullptr;
    // A new link rather than the emptied one: Connect sets the action in link_ again, and calls
    // queued under the earlier connection would then run on the new one. They hold the old link,
    // which stays null.
    link_ = std::make_shared<CLink>();
    invoker_ = nullptr;
  }
  slot_ = nullptr;
  constSlot_ = nullptr;
  sampleRate_ = maxBlockSize_ = inputsCount_ = outputsCount_ = nullptr;
  inputBussesCount_ = outputBussesCount_ = alive_ = alwaysOnTop_ = nullptr;
  rootWidget_ = nullptr;
  global_ = nullptr;
  nameString_ = customNameString_ = messageString_ = nullptr;
  errorParam_ = bypassParam_ = loadedParam_ = showEditorParam_ = nullptr;
  hPositionParam_ = vPositionParam_ = trackUndoParam_ = nullptr;
  vstPathString_ = nullptr;
  mappingProperty_ = routingProperty_ = nullptr;
  mappingParams_.clear();
  mappingEnabledParams_.clear();
  mappingNameStrings_.clear();
}

// --- status --------------------------------------------------------------------------

bool CLoadAudioPluginAction::IsModelAlive() const {
  // A model without the parameter counts as alive, so the editor window can still be shown.
  return alive_ == nullptr || alive_->GetValue() != 0.0;
}

// Null in two cases: nothing is attached, or the attached handle holds no plug-in because it did
// not load. Code that must tell these apart looks at the slot's value.
Plugin::IAudioPlugin* CLoadAudioPluginAction::GetAttachedPlugin() const {
  return attached_ != nullptr ? attached_->Item() : nullptr;
}

bool CLoadAudioPluginAction::IsPluginLoaded() const {
  return GetAttachedPlugin() != nullptr;
}

// Null when the slot holds a value of another kind, such as the empty value that UnloadPlugin
// writes. The pointer refers to the slot's present value, so fetch it again after writing the
// slot.
const IAudioPluginPropertyValue* CLoadAudioPluginAction::GetSlotValue() const {
  if (constSlot_ == nullptr) return nullptr;
  return static_cast<const IAudioPluginPropertyValue*>(
      constSlot_->GetValue().CastTo(Runtime::TTypeInfo<IAudioPluginPropertyValue>::id));
}

// Active means that the slot holds a plug-in value, whether or not the plug-in could be loaded.
// The menu and the messages depend on this difference from IsPluginLoaded: an active slot that is
// not loaded offers an explanation and a relocation.
bool CLoadAudioPluginAction::IsSlotActive() const {
  return GetSlotValue() != nullptr;
}

// Parameters hold doubles, so counts are cut to integers: 512.9 becomes 512. A parameter that was
// not found leaves the field's default, except the sample rate, which becomes 0.
DSP::AudioInitData CLoadAudioPluginAction::GetAudioInit() const {
  DSP::AudioInitData data;
  data.sampleRate = sampleRate_ != nullptr ? sampleRate_->GetValue() : 0.0;
  auto integer = [](const DataModel::IConstCaptureParam* param, int& target) {
    if (param != nullptr) target = static_cast<int>(std::trunc(param->GetValue()));
  };
  integer(maxBlockSize_, data.maxBlockSize);
  integer(inputsCount_, data.connectedInputs);
  integer(outputsCount_, data.connectedOutputs);
  integer(inputBussesCount_, data.inputBusses);
  integer(outputBussesCount_, data.outputBusses);
  return data;
}

// --- following the slot ----------------------------------------------------------------

void CLoadAudioPluginAction::SetParam(DataModel::ICaptureParam* param, double value) {
  if (param != nullptr) param->SetValue(value);
}

// Wraps the write in a gesture of its own, as for an edit by the user. SetParam writes without one
// and serves the values that mirror the plug-in, such as the error, loaded and bypass states.
void CLoadAudioPluginAction::SetCapturedParam(DataModel::ICaptureParam* param, double value) {
  if (param == nullptr) return;
  param->BeginCapture();
  param->SetValue(value);
  param->EndCapture();
}

// Writes the parameter without the window reacting: while the flag is false,
// OnShowEditorParamChanged returns at once. The earlier flag is put back rather than set to true,
// so a call made while it is already cleared does not turn the reaction on too soon.
void CLoadAudioPluginAction::WriteShowEditorParam(double value) {
  if (showEditorParam_ == nullptr) return;
  const bool flag = showEditorParamFlag_;
  showEditorParamFlag_ = false;
  SetCapturedParam(showEditorParam_, value);
  showEditorParamFlag_ = flag;
}

// The listeners go first, so that destroying the window here is not taken for the user closing it
// or moving it, which would write the parameters.
void CLoadAudioPluginAction::DeleteEditorWindow() {
  if (editorWindow_ == nullptr) return;
  editorWindow_->GetUserDestroyEvent().RemoveListener(editorUserDestroyed_);
  editorWindow_->GetMovedEvent().RemoveListener(editorMoved_);
  editorWindow_->Destroy();
  editorWindow_.reset();
}

// Moves this object from the old plug-in to the one now in the slot: the window lets go of the old
// editor, the old plug-in is detached, the new handle is retained, and then the parameters, the
// names and the editor follow. It runs for every change of the property, whether it came from a
// command here or from elsewhere in the model.
void CLoadAudioPluginAction::OnPropertyChanged() {
  // Read before anything changes, because the steps below close the window and may set the
  // parameter to 0.
  const bool showAfterwards = showEditorParam_ != nullptr
                                  ? showEditorParam_->GetValue() != 0.0
                                  : editorWindow_ != nullptr && editorWindow_->IsOpened();
  const IAudioPluginPropertyValue* value = GetSlotValue();
  PluginHandle* handle = value != nullptr ? value->GetRefCountPlugin() : nullptr;
  // A new value that shares the same handle needs no work, and the open editor stays as it is. A
  // null handle goes on, because an emptied slot still has to update its state and name.
  if (handle != nullptr && handle == attached_) return;
  const bool empty = handle == nullptr || handle->Item() == nullptr;
  lastPresetPath_.clear();
  if (attached_ != nullptr) {
    // An emptied slot loses its window, and its recorded place is reset, so the next editor is
    // centred. When another plug-in takes over, the window object and its place stay and it just
    // lets go of the old editor, which must happen before the old plug-in is released.
    if (editorWindow_ != nullptr && empty) {
      DeleteEditorWindow();
      SetCapturedParam(hPositionParam_, kNoEditorPosition);
      SetCapturedParam(vPositionParam_, kNoEditorPosition);
      if (showEditorParam_ != nullptr) {
        capture_.BeginCapture();
        WriteShowEditorParam(0.0);
        capture_.EndCapture();
      }
    } else if (editorWindow_ != nullptr) {
      // The cast chooses the overload that takes a native window; a bare nullptr would fit the one
      // that takes a widget as well.
      editorWindow_->OpenEditor(nullptr, nullptr, static_cast<objc_object*>(nullptr));
    }
    DisconnectPlugin();
  }
  if (handle != nullptr) {
    // The handle gets a reference of its own, so the plug-in outlasts the slot's value until
    // DisconnectPlugin has removed the listeners and editors. It is retained even when it holds no
    // plug-in, so that the release there matches.
    attached_ = handle;
    attached_->Retain();
  }
  if (Plugin::IAudioPlugin* plugin = GetAttachedPlugin()) {
    Plugin::IAudioProcessor& processor = plugin->GetProcessor();
    SetParam(errorParam_, 0.0);
    SetParam(bypassParam_, processor.IsBypassed() ? 1.0 : 0.0);
    // Bypass can change inside the plug-in. A processor that offers an event is listened to;
    // another is polled with a timer, which needs the root widget and a parameter to write to.
    if (Core::IEventProvider* event = processor.GetBypassChangedEvent()) {
      event->AddListener(pluginBypassChanged_);
    } else if (rootWidget_ != nullptr && bypassParam_ != nullptr && bypassTimer_ == nullptr) {
      bypassTimer_ =
          new Core::TCommand<CLoadAudioPluginAction>(this, &CLoadAudioPluginAction::OnBypassCheckTimer);
      rootWidget_->GetTimer().SetTimer(kBypassCheckMilliseconds, bypassTimer_);
    }
  } else if (constSlot_ != nullptr) {
    // The error is 1 when the slot names a plug-in that is not there, and 0 when the slot is
    // simply empty.
    SetParam(errorParam_, value != nullptr ? 1.0 : 0.0);
    SetParam(bypassParam_, 0.0);
  }
  AttachParamsTracking();
  UpdatePluginDisplayName();
  SetParam(loadedParam_, IsPluginLoaded() ? 1.0 : 0.0);
  // The window returns to the state read at the start. The parameter is not written, since this
  // change is the slot's and not a request for the editor.
  ShowEditor(showAfterwards, false);
}

// Comparing the editors leaves the window alone when it shows the plug-in's own editor.
void CLoadAudioPluginAction::DeleteGenericEditor() {
  if (genericEditor_ == nullptr) return;
  // The window lets go of the editor before it goes.
  if (editorWindow_ != nullptr && editorWindow_->GetEditor() == &genericEditor_->GetEditor())
    editorWindow_->OpenEditor(nullptr, nullptr, static_cast<objc_object*>(nullptr));
  genericEditor_.reset();
}

// The generic editor, the parameter tracking and the bypass listener all refer to the plug-in, so
// they go before the release, which may drop the last reference and destroy it.
void CLoadAudioPluginAction::DisconnectPlugin() {
  DeleteGenericEditor();
  DetachParamsTracking();
  if (attached_ != nullptr) {
    if (Plugin::IAudioPlugin* plugin = attached_->Item()) {
      if (Core::IEventProvider* event = plugin->GetProcessor().GetBypassChangedEvent())
        event->RemoveListener(pluginBypassChanged_);
    }
    attached_->Release();
    attached_ = nullptr;
  }
  if (bypassTimer_ != nullptr && rootWidget_ != nullptr) {
    rootWidget_->GetTimer().KillTimer(bypassTimer_, true);
    bypassTimer_ = nullptr;
  }
  Core::CLockGuard guard(lock_);
  // These belong to the plug-in just released. A gesture it left open would otherwise be counted
  // for the next one.
  editGestures_ = 0;
  changedDuringGesture_ = false;
}

// The custom name replaces the plug-in's name in the string and joins the window's title prefix:
// with the prefix "Slot 1: " and the custom name "Lead", the string becomes "Lead" and the title
// prefix "Slot 1: Lead / ". Without a name string the title is not updated here either; OpenEditor
// then adds the custom name.
void CLoadAudioPluginAction::UpdatePluginDisplayName() {
  if (nameString_ == nullptr) return;
  if (Plugin::IAudioPlugin* plugin = GetAttachedPlugin()) {
    std::string name = plugin->GetInfo().GetName() != nullptr ? plugin->GetInfo().GetName() : "";
    std::string prefix = displayPrefix_;
    const char* custom = customNameString_ != nullptr ? customNameString_->GetValue() : nullptr;
    if (custom != nullptr && *custom != '\0') {
      name = custom;
      prefix = displayPrefix_ + custom + " / ";
    }
    nameString_->SetValue(name.c_str());
    if (editorWindow_ != nullptr) editorWindow_->SetTitlePrefix(prefix.c_str());
  } else if (constSlot_ != nullptr) {
    CrashRecord crashed;
    // The first match wins, and its order is that of BuildMissingPluginMessage, so the name and
    // the message give the same reason. "Missing" is what remains when nothing more exact is
    // known.
    const char* text = !IsSlotActive()               ? noPluginString_.c_str()
                       : FindSlotQuarantine(crashed) ? "Held Back After a Crash"
                       : IsSlotRefused()             ? "Plug-In Refused"
                                                     : "Plug-In Missing!";
    nameString_->SetValue(text);
  }
}

bool CLoadAudioPluginAction::FindSlotQuarantine(CrashRecord& record) const {
  const IAudioPluginPropertyValue* value = GetSlotValue();
  if (value == nullptr) return false;
  std::string path;
  std::string id;
  if (const auto* vst = static_cast<const VSTHost::CVSTPluginPropertyValue*>(
          value->CastTo(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::id))) {
    path = vst->GetPluginPath();
    // Converted to unsigned first, so an id with its top bit set is written as a positive number:
    // -1 becomes 4294967295. The journal is asked with this text, so its form must stay the one
    // used for its records.
    id = std::to_string(static_cast<std::uint32_t>(vst->GetPluginID()));
  } else if (const auto* vst3 = static_cast<const VST3Host::CVST3PluginPropertyValue*>(
                 value->CastTo(Runtime::TTypeInfo<VST3Host::CVST3PluginPropertyValue>::id))) {
    path = vst3->GetPluginPath();
    id = vst3->GetClassId().toString();
  }
  // A value of neither kind leaves the path empty and counts as not quarantined.
  return !path.empty() && CrashJournal::IsQuarantined(path, id, &record);
}

void CLoadAudioPluginAction::GetSlotLoadProblem(std::string& problem, std::string& path) const {
  // Cleared at the start, so a caller that reuses its strings gets no text from an earlier call
  // when the slot is empty or of another kind.
  problem.clear();
  path.clear();
  const IAudioPluginPropertyValue* value = GetSlotValue();
  if (value == nullptr) return;
  if (const auto* vst = static_cast<const VSTHost::CVSTPluginPropertyValue*>(
          value->CastTo(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::id))) {
    problem = vst->GetLoadProblem();
    path = vst->GetPluginPath();
  } else if (const auto* vst3 = static_cast<const VST3Host::CVST3PluginPropertyValue*>(
                 value->CastTo(Runtime::TTypeInfo<VST3Host::CVST3PluginPropertyValue>::id))) {
    problem = vst3->GetLoadProblem();
    path = vst3->GetPluginPath();
  }
}

bool CLoadAudioPluginAction::IsSlotRefused() const {
  std::string problem;
  std::string path;
  GetSlotLoadProblem(problem, path);
  // A missing file is a load problem but not a refusal. The two are told apart by their text, so
  // the value must report a missing file in exactly the words of DescribePluginPathVerdict.
  return !problem.empty() && problem != DescribePluginPathVerdict(EPluginPathVerdict::kMissing);
}

void CLoadAudioPluginAction::OnUndoTrackingChanged() {
  if (trackUndoParam_ != nullptr) undoTracking_ = trackUndoParam_->GetValue() != 0.0;
}

// While the model is not alive, the window is kept hidden and its position is not applied. When it
// comes alive, the window is first moved and then shown, so it does not appear at the wrong place.
void CLoadAudioPluginAction::OnAliveChanged() {
  if (alive_ == nullptr || editorWindow_ == nullptr || alive_->GetValue() == 0.0) return;
  OnPositionParamChanged();
  if (showEditorParam_ == nullptr || !showEditorParamFlag_)
    editorWindow_->Show(true);
  else
    editorWindow_->Show(showEditorParam_->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnBypassParamChanged() {
  if (bypassParam_ == nullptr) return;
  if (Plugin::IAudioPlugin* plugin = GetAttachedPlugin())
    plugin->GetProcessor().SetBypass(bypassParam_->GetValue() != 0.0);
}

void CLoadAudioPluginAction::OnPluginBypassChanged() {
  // The plug-in's thread: the invoker and the link are read under the lock
  // that Connect and Disconnect take to change them.
  System::IThreadInvoker* invoker = nullptr;
  std::shared_ptr<CLink> link;
  {
    Core::CLockGuard guard(lock_);
    invoker = invoker_;
    link = link_;
  }
  if (invoker == nullptr) return;
  if (invoker->IsCurrentThread()) {
    OnPluginBypassChangedUIThread();
    return;
  }
  // The posted call keeps the link and not this object, so it may run after the action is gone or
  // disconnected and then finds no action.
  invoker->InvokeLater(
      *new CPostedCall(std::move(link), &CLoadAudioPluginAction::OnPluginBypassChangedUIThread),
      Core::kOwned);
}

// Asks the plug-in for its state when it runs and carries no value from the event, so of several
// queued calls the last one leaves the current state in the parameter.
void CLoadAudioPluginAction::OnPluginBypassChangedUIThread() {
  if (bypassParam_ == nullptr) return;
  if (Plugin::IAudioPlugin* plugin = GetAttachedPlugin())
    bypassParam_->SetValue(plugin->GetProcessor().IsBypassed() ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OnBypassCheckTimer() {
  OnPluginBypassChangedUIThread();
}

// The plug-in is switched before the parameter is written: the write runs OnBypassParamChanged,
// which then asks for the state that is already set.
void CLoadAudioPluginAction::ToggleBypass() {
  const IAudioPluginPropertyValue* value = GetSlotValue();
  PluginHandle* handle = value != nullptr ? value->GetRefCountPlugin() : nullptr;
  Plugin::IAudioPlugin* plugin = handle != nullptr ? handle->Item() : nullptr;
  if (plugin == nullptr) return;
  const bool bypass = !plugin->GetProcessor().IsBypassed();
  plugin->GetProcessor().SetBypass(bypass);
  SetParam(bypassParam_, bypass ? 1.0 : 0.0);
}

// The flag is kept here as well as in the parameter, so the menu item works for a skin without
// one. The write brings OnUndoTrackingChanged, which reads the same value back.
void CLoadAudioPluginAction::ToggleTrackUndo() {
  undoTracking_ = !undoTracking_;
  SetCapturedParam(trackUndoParam_, undoTracking_ ? 1.0 : 0.0);
}

// --- loading ------------------------------------------------------------------------

void CLoadAudioPluginAction::SetSlotValue(const IDynamicPropertyValue& value) {
  if (slot_ == nullptr) return;
  slot_->BeginCapture();
  slot_->SetValue(value);
  slot_->EndCapture();
}

std::string CLoadAudioPluginAction::FirstVSTFolder() const {
  // The user's own list comes first, and its first entry that is not empty is used without
  // checking that it exists. The system's folders are checked.
  if (vstPathString_ != nullptr) {
    const std::vector<std::string> folders = SplitList(vstPathString_->GetValue());
    for (const std::string& folder : folders)
      if (!folder.empty()) return folder;
  }
  return FirstExistingFolder(LinuxSpecifics::GetVST2PluginFolders());
}

void CLoadAudioPluginAction::LoadVST() {
  const std::string filter = std::string("*.") + LinuxSpecifics::GetVST2FileExtension();
  LoadPlugin(FirstVSTFolder().c_str(), filter.c_str(), "VST");
}

void CLoadAudioPluginAction::LoadVST3() {
  LoadPlugin(FirstExistingFolder(LinuxSpecifics::GetVST3PluginFolders()).c_str(), "*.vst3", "VST3");
}

void CLoadAudioPluginAction::LoadAU() {
  LoadPlugin("/Library/Audio/Plug-ins/Components", "*.component", "Audio Unit");
}

void CLoadAudioPluginAction::LoadPlugin(const char* folder, const char* filter, const char* kind) {
  if (slot_ == nullptr) return;
  GUI::Dialogs::CFileOpenDialog panel;
  const std::string title = std::string("Open ") + kind + GetProcessorWidthSuffix();
  panel.SetTitle(title.c_str());
  panel.SetOpenBundles(false);
  panel.SetFileMustExist(true);
  panel.SetInitialDir(folder);
  panel.AddFilter(kind, filter);
  char* chosen = nullptr;
  if (!panel.OpenModal(rootWidget_, chosen) || chosen == nullptr) return;
  // The dialog hands over an array that must be deleted here, so the path is copied first. The
  // user may have picked the binary inside a bundle; the slot is to hold the bundle.
  const std::string path = BundleOfChosenPath(chosen);
  delete[] chosen;
  LoadPluginFile(path.c_str());
}

namespace {

// The two overloads let TakeHeldBackSettings compare plug-ins of either format, each by its own
// kind of id. The path is compared separately, since one file can contain several plug-ins.
bool IsSamePlugin(const VSTHost::CVSTPluginPropertyValue& a, const VSTHost::CVSTPluginPropertyValue& b) {
  return a.GetPluginID() == b.GetPluginID();
}

bool IsSamePlugin(const VST3Host::CVST3PluginPropertyValue& a, const VST3Host::CVST3PluginPropertyValue& b) {
  return a.GetClassId() == b.GetClassId();
}

// A slot held back (its plug-in not loaded, its settings kept) that the user
// loads again with the same plug-in of the same file takes its settings back,
// as a relocation keeps them: the fresh plug-in reads the held slot's stored
// form.
template <class TSlot>
void TakeHeldBackSettings(const IDynamicPropertyValue& current, IDynamicPropertyValue& loaded) {
  // LoadPluginFile calls this once for each format. For the other format the casts give null and
  // the call does nothing.
  const auto* held = static_cast<const TSlot*>(current.CastTo(Runtime::TTypeInfo<TSlot>::id));
  auto* fresh = static_cast<TSlot*>(loaded.CastTo(Runtime::TTypeInfo<TSlot>::id));
  auto isLoaded = [](const TSlot& value) {
    PluginHandle* handle = value.GetRefCountPlugin();
    return handle != nullptr && handle->Item() != nullptr;
  };
  // The settings move only from a slot that is not loaded but kept its state to a plug-in that did
  // load, and only when both the file and the id agree. State from another plug-in would mean
  // nothing to the new one.
  if (held == nullptr || fresh == nullptr || isLoaded(*held) || !held->HasRetainedState() ||
      !isLoaded(*fresh) || held->GetPluginPath() != fresh->GetPluginPath() || !IsSamePlugin(*held, *fresh))
    return;
  Serialization::CMemDataObject stored;
  held->SerializeTo(stored);
  fresh->DeSerializeFrom(stored);
}

}  // namespace

// The value is built completely before the slot is touched, so each early return leaves the slot
// and its custom name as they were. The extension chooses the loader: "Synth.VST3" asks the slot's
// metadata for "vst3_file_loader" and, failing that, for "ANY_file_loader".
void CLoadAudioPluginAction::LoadPluginFile(const char* path) {
  if (slot_ == nullptr || path == nullptr) return;
  const std::string file(path);
  const std::string::size_type slash = file.rfind('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string::size_type dot = name.rfind('.');
  const std::string shownName = dot == std::string::npos ? name : name.substr(0, dot);
  // A load that cannot happen says why: the user chose a file and expects it
  // in the slot.
  auto refuse = [&](const std::string& reason) {
    const std::string text = "Could not load \"" + shownName + "\": " + reason;
    DisplayPluginLoadProblem(rootWidget_, text.c_str());
  };
  // The second test catches a name that ends in its dot: "Synth." has 6 characters and the dot at
  // 5, which leaves 1 and so no extension.
  if (dot == std::string::npos || name.size() - dot < 2) {
    refuse("the file has no extension, which names the slot's loader.");
    return;
  }
  std::string extension = name.substr(dot + 1);
  // The unsigned char matters: tolower is undefined for a negative char, which a name outside
  // ASCII can contain.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string loaderName = extension + "_file_loader";
  const char* const loaderId = Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValueLoader>::id;
  const Runtime::IClonableNamedObjectsFactory* metadata = slot_->GetInfo().GetMetadata();
  void* built =
      metadata != nullptr ? metadata->BuildObjectWithType(loaderName.c_str(), loaderId, nullptr) : nullptr;
  if (built == nullptr && metadata != nullptr)
    built = metadata->BuildObjectWithType("ANY_file_loader", loaderId, nullptr);
  if (built == nullptr) {
    refuse("the slot \"" + pluginPropertyId_ + "\" has no loader for \"." + extension +
           "\" files.\n\nThe skin names a slot's loaders on its PROPERTY element: load_file_types=\"*." +
           extension + "\" and " + loaderName + "=\"<the loader's type id>\".");
    return;
  }
  // The cast is right because the object was requested by the loader's type id. From here the
  // pointers own the loader and the value.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> loader(
      static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(built));
  std::unique_ptr<IDynamicPropertyValue> value(loader->LoadFromFile(path));
  // Loading what the slot already holds ends here: no write, no gesture, and the custom name
  // stays.
  if (value == nullptr || value->Equals(slot_->GetValue())) return;
  // Must come before SetSlotValue, which replaces the held-back value that the settings are read
  // from.
  TakeHeldBackSettings<VSTHost::CVSTPluginPropertyValue>(slot_->GetValue(), *value);
  TakeHeldBackSettings<VST3Host::CVST3PluginPropertyValue>(slot_->GetValue(), *value);
  // The custom name was given to the plug-in being replaced, so the new one starts with its own.
  if (customNameString_ != nullptr) customNameString_->SetValue("");
  SetSlotValue(*value);
  // An open window has already received the new editor through OnPropertyChanged. Otherwise it is
  // opened now, or the user is told why nothing can be shown.
  if (editorWindow_ == nullptr || !editorWindow_->IsOpened()) ShowEditorOrErrorMessage(true, true);
}

void CLoadAudioPluginAction::UnloadPlugin() {
  if (slot_ == nullptr) return;
  if (customNameString_ != nullptr) customNameString_->SetValue("");
  ToggleParamMapping(-1);
  // Forgets which plug-in was reported as having no editor, so the same one is reported again when
  // it is loaded into the emptied slot.
  toldNoEditor_.clear();
  SetSlotValue(DataModel::Objects::CEmptyDynamicPropertyValue());
}

// Edits the custom name at the place where the menu was opened, which Execute recorded. The dialog
// is created hidden and shown after it was moved, so it does not appear elsewhere first. The new
// text reaches the display name through the string's change event.
void CLoadAudioPluginAction::RenamePlugin() {
  if (customNameString_ == nullptr || rootWidget_ == nullptr) return;
  renameDialog_.reset();
  renameDialog_ = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(*customNameString_);
  renameDialog_->SetTextWidth(120);
  renameDialog_->Show(false);
  if (!renameDialog_->Create(*rootWidget_)) return;
  renameDialog_->MoveTo(menuPosition_);
  renameDialog_->BringToTopMost();
  renameDialog_->Show(true);
  renameDialog_->DoModal(true);
}

objc_object* CLoadAudioPluginAction::OwnerWindowRef() const {
  if (rootWidget_ == nullptr) return GUI::OSUtils::GetActiveWindow();
  return CPluginEditorWindow::OwnerWindowOf(*rootWidget_);
}

namespace {

// Tries the chosen file on a clone, so the slot keeps its value until a file has worked. A file
// that does not fit gives a message and opens the dialog again; the loop ends with a success or
// when the user cancels.
template <class TSlot>
void Relocate(CLoadAudioPluginAction& action, const IDynamicPropertyValue& current, GUI::IWidget* root,
              objc_object* owner, const std::string& folder, const char* kindText, const char* pattern,
              DataModel::ICaptureCustomProperty& slot) {
  const auto* typed = static_cast<const TSlot*>(current.CastTo(Runtime::TTypeInfo<TSlot>::id));
  if (typed == nullptr) return;
  std::unique_ptr<IDynamicPropertyValue> clone(typed->Clone());
  auto* copy = static_cast<TSlot*>(clone->CastTo(Runtime::TTypeInfo<TSlot>::id));
  if (copy == nullptr) return;
  const std::string name = std::string(copy->GetPluginName().GetChar()) + GetProcessorWidthSuffix();
  GUI::Dialogs::CFileOpenDialog panel;
  panel.SetTitle(("Locate " + name).c_str());
  panel.SetOpenBundles(false);
  panel.SetFileMustExist(true);
  panel.SetInitialDir(folder.c_str());
  panel.AddFilter((std::string(kindText) + GetProcessorWidthSuffix()).c_str(), pattern);
  (void)action;
  for (;;) {
    char* chosen = nullptr;
    if (!panel.OpenModal(root, chosen) || chosen == nullptr) return;
    const std::string path = BundleOfChosenPath(chosen);
    delete[] chosen;
    if (copy->RelocatePlugin(path.c_str())) {
      slot.BeginCapture();
      slot.SetValue(*copy);
      slot.EndCapture();
      return;
    }
    const std::string text =
        "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.";
    GUI::OSUtils::DisplayErrorMessageBox(owner, text.c_str(), "Error Relocating the Plug-In");
  }
}

}  // namespace

void CLoadAudioPluginAction::RelocateVST() {
  if (slot_ == nullptr) return;
  const std::string filter = std::string("*.") + LinuxSpecifics::GetVST2FileExtension();
  Relocate<VSTHost::CVSTPluginPropertyValue>(*this, slot_->GetValue(), rootWidget_, OwnerWindowRef(),
                                             FirstVSTFolder(), "VST Plug-In", filter.c_str(), *slot_);
}

void CLoadAudioPluginAction::RelocateVST3() {
  if (slot_ == nullptr) return;
  Relocate<VST3Host::CVST3PluginPropertyValue>(*this, slot_->GetValue(), rootWidget_, OwnerWindowRef(),
                                               FirstExistingFolder(LinuxSpecifics::GetVST3PluginFolders()),
                                               "VST3 Plug-In", "*.vst3", *slot_);
}

// --- editor window -----------------------------------------------------------------------

bool CLoadAudioPluginAction::IsEditorOpened() const {
  // Where the parameter exists it gives the answer, even at a moment when the window itself is
  // closed, for instance after the parent widget was destroyed.
  if (showEditorParam_ != nullptr) return showEditorParam_->GetValue() != 0.0;
  return editorWindow_ != nullptr && editorWindow_->IsOpened();
}

// A place counts as recorded when neither coordinate holds kNoEditorPosition. The horizontal
// parameter is required; without a vertical one, the horizontal alone decides.
bool CLoadAudioPluginAction::IsPositionInitialized() const {
  if (hPositionParam_ == nullptr || hPositionParam_->GetValue() == kNoEditorPosition) return false;
  return vPositionParam_ == nullptr || vPositionParam_->GetValue() != kNoEditorPosition;
}

// The plug-in's own editor comes first. The generic one needs both a skin path and a builder, and
// is built at the first request, even when the caller just wants to know whether there is an
// editor. It is kept without noting its plug-in, so pass the attached plug-in and let
// DisconnectPlugin drop it. May return null.
Plugin::IPluginEditor* CLoadAudioPluginAction::GetPluginEditor(Plugin::IAudioPlugin& plugin) {
  if (Plugin::IPluginEditor* own = plugin.GetEditor()) return own;
  if (genericEditorSkinPath_.empty()) return nullptr;
  // The generic editor lives until the plug-in is detached.
  if (genericEditor_ == nullptr && genericBuilder_) {
    genericEditor_ = genericBuilder_(plugin);
    if (genericEditor_ != nullptr) genericEditor_->SetSkinFilePath(genericEditorSkinPath_.c_str());
  }
  return genericEditor_ != nullptr ? &genericEditor_->GetEditor() : nullptr;
}

void CLoadAudioPluginAction::RaiseEditorWindow() {
  if (editorWindow_ == nullptr) return;
  if (alwaysOnTop_ != nullptr && alwaysOnTop_->GetValue() != 0.0)
    editorWindow_->BringToTopMost();
  else
    editorWindow_->BringToTop();
}

// The window is made once and reused for later plug-ins. It stays hidden while its content, size
// and place change, and is shown at the end if the model is alive; otherwise OnAliveChanged shows
// it later.
void CLoadAudioPluginAction::OpenEditor() {
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  if (plugin == nullptr) return;
  if (editorWindow_ == nullptr) {
    editorWindow_ = std::make_unique<CPluginEditorWindow>(rootWidget_);
    editorWindow_->GetUserDestroyEvent().AddListener(editorUserDestroyed_);
    editorWindow_->GetMovedEvent().AddListener(editorMoved_);
    editorWindow_->SetTitlePrefix(displayPrefix_.c_str());
  }
  editorWindow_->Show(false);
  // Opening and raising may move the window. With the listener attached, such a move would be
  // stored as the place the user chose.
  editorWindow_->GetMovedEvent().RemoveListener(editorMoved_);
  editorWindow_->OpenEditor(GetPluginEditor(*plugin), &plugin->GetInfo(), rootWidget_);
  RaiseEditorWindow();
  editorWindow_->GetMovedEvent().AddListener(editorMoved_);
  // After the editor is in the window, because fitting the window into the screen and centring it
  // both depend on the editor's size.
  OnPositionParamChanged();
  const char* custom = customNameString_ != nullptr ? customNameString_->GetValue() : nullptr;
  if (custom != nullptr && *custom != '\0')
    editorWindow_->SetTitlePrefix((displayPrefix_ + custom + " / ").c_str());
  editorWindow_->Show(IsModelAlive());
}

// Without a plug-in the window is left alone, and a requested write stores 0 even when show is
// true, so the parameter does not claim an editor for an empty slot. Hiding destroys the native
// window but keeps the object for the next opening.
void CLoadAudioPluginAction::ShowEditor(bool show, bool writeParameter) {
  if (IsPluginLoaded()) {
    if (show && rootWidget_ != nullptr)
      OpenEditor();
    else if (editorWindow_ != nullptr)
      editorWindow_->Destroy();
  }
  if (writeParameter) WriteShowEditorParam(show && IsPluginLoaded() ? 1.0 : 0.0);
}

// Returns an empty text for an empty slot. The causes are tested from the most exact to the most
// general, a crash, then a refusal, then a missing plug-in, because the advice for a missing one
// would mislead in the first two cases.
std::string CLoadAudioPluginAction::BuildMissingPluginMessage(std::string& title) const {
  const IAudioPluginPropertyValue* value = GetSlotValue();
  if (value == nullptr) return {};
  const std::string name = value->GetPluginName().GetChar();
  // A plug-in that stopped the program is there, held back: say so, and how
  // the user loads it again.
  CrashRecord record;
  if (FindSlotQuarantine(record)) {
    title = "Held Back: " + name;
    return "\"" + name + "\" stopped the program while " + CrashJournal::DescribeOperation(record.operation) +
           ", so this slot holds it back: the slot keeps the plug-in and its settings, but does not load "
           "it.\n\nTo load it again, choose \"" +
           CrashJournal::LoadMenuItem(record) + "\" in this slot's menu and pick its file:\n" + record.path;
  }
  // A plug-in that is there but was refused: the reason, not the advice
  // for a missing one.
  if (IsSlotRefused()) {
    std::string problem;
    std::string path;
    GetSlotLoadProblem(problem, path);
    title = "Not Loaded: " + name;
    return "\"" + name + "\" is not loaded: " + problem +
           ".\n\nThe slot keeps the plug-in and its settings. Its file:\n" + path;
  }
  title = "Error Loading " + name;
  if (const auto* vst = static_cast<const VSTHost::CVSTPluginPropertyValue*>(
          value->CastTo(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::id)))
    return "Could not load the following plug-in:\n" + vst->GetPluginPath() +
           "\n\nPlease check that your VST plug-in is properly installed and " + GetProcessorWidthPrefix() +
           "compatible.\n\nYou may also want to verify your vst plug-ins directory in the preferences.";
  return "Could not load the following plug-in:\n" + name +
         "\n\nPlease check that your plug-in is properly installed and " + GetProcessorWidthPrefix() +
         "compatible.\n";
}

// Shows or hides the editor and explains when there is nothing to show. For a loaded plug-in the
// message appears when an editor was wanted and none exists; for an active slot without its
// plug-in it appears whichever way show is set; an empty slot stays quiet.
void CLoadAudioPluginAction::ShowEditorOrErrorMessage(bool show, bool writeParameter, bool asked) {
  ShowEditor(show, writeParameter);
  if (IsPluginLoaded()) {
    // Asked for an editor that the plug-in does not have (and no skin
    // stands in for it): say so rather than show nothing.
    Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
    if (!show || plugin == nullptr || GetPluginEditor(*plugin) != nullptr) return;
    // The switch does not stay on for an editor that is not there: each click
    // that turns it on asks again.
    TurnShowEditorSwitchOff();
    if (rootWidget_ == nullptr) return;
    const char* name = plugin->GetInfo().GetName();
    const std::string told = name != nullptr ? name : "";
    // An explicit request is answered each time. After a mere load the message comes once for a
    // plug-in's name and stays away until another plug-in is reported or the slot is emptied.
    if (!asked && told == toldNoEditor_) return;
    toldNoEditor_ = told;
    const std::string text =
        (name != nullptr && *name != '\0' ? "\"" + std::string(name) + "\"" : "The plug-in") +
        " has no editor of its own.";
    GUI::OSUtils::DisplayInfoMessageBox(OwnerWindowRef(), text.c_str(), "No Editor");
    return;
  }
  if (!IsSlotActive() || rootWidget_ == nullptr) return;
  std::string title;
  const std::string text = BuildMissingPluginMessage(title);
  GUI::OSUtils::DisplayInfoMessageBox(OwnerWindowRef(), text.c_str(), title.c_str());
}

void CLoadAudioPluginAction::TurnShowEditorSwitchOff() {
  if (showEditorParam_ == nullptr || showEditorParam_->GetValue() == 0.0) return;
  // Inside the gesture that turned it on, at the gesture's end.
  if (showEditorParam_->IsCapturing()) {
    switchOffAtGestureEnd_ = true;
    return;
  }
  WriteShowEditorParam(0.0);
}

void CLoadAudioPluginAction::OnShowEditorGestureEnd() {
  if (!switchOffAtGestureEnd_) return;
  // Cleared before the switch is turned off: that write is a gesture itself, and its end comes
  // back to this method.
  switchOffAtGestureEnd_ = false;
  // Still without an editor of its own (the gesture may have loaded another plug-in meanwhile).
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  if (plugin == nullptr || GetPluginEditor(*plugin) == nullptr) TurnShowEditorSwitchOff();
}

void CLoadAudioPluginAction::ToggleEditor() {
  // Passing asked as true repeats the message even if it was shown before. For a plug-in that is
  // not loaded, both directions end in the explanation, which is how the same command serves the
  // menu's "More Info".
  ShowEditorOrErrorMessage(!IsEditorOpened(), true, true);
}

void CLoadAudioPluginAction::CenterEditor() {
  // Opening can fail, for want of a plug-in or a root widget, so the window is tested again
  // afterwards. The moved listener stays attached while the window is centred, so a reported move
  // stores the new place.
  if (editorWindow_ == nullptr || !editorWindow_->IsOpened()) ShowEditor(true, true);
  if (editorWindow_ == nullptr) return;
  GUI::WidgetUtils::CenterWindow(*editorWindow_);
  RaiseEditorWindow();
}

void CLoadAudioPluginAction::OnShowEditorParamChanged() {
  // A cleared flag marks a write made by this class, which handles the window itself.
  if (showEditorParam_ == nullptr || !showEditorParamFlag_) return;
  const bool show = showEditorParam_->GetValue() != 0.0;
  // A skin control that turns the parameter on (a gesture on it) asks for the
  // editor as the menu does: a plug-in without one says so. Automation, an
  // undo or a restored state only show or hide the window.
  if (show && showEditorParam_->IsCapturing())
    ShowEditorOrErrorMessage(true, false, true);
  else
    ShowEditor(show, false);
}

void CLoadAudioPluginAction::OnPositionParamChanged() {
  if (editorWindow_ == nullptr || !IsModelAlive()) return;
  const Core::C2DPoint current = editorWindow_->GetPosition();
  // Starts from the present place, so a coordinate without a parameter stays where it is.
  Core::C2DPoint target = current;
  if (hPositionParam_ != nullptr) target.x = static_cast<int>(std::trunc(hPositionParam_->GetValue()));
  if (vPositionParam_ != nullptr) target.y = static_cast<int>(std::trunc(vPositionParam_->GetValue()));
  const bool initialised = IsPositionInitialized();
  // Inside the screen whatever the last place was: a larger editor than the
  // last one moves in from the edges it would pass.
  if (initialised) target = editorWindow_->PlaceInsideScreen(target);
  // A window without a recorded place goes on even when the target equals its position, because it
  // still has to be centred.
  if (target == current && initialised) return;
  // This move is the program's and must not be recorded: the parameters keep the place last
  // stored, even if the window had to be shifted to fit the screen, and an unset place stays
  // unset.
  editorWindow_->GetMovedEvent().RemoveListener(editorMoved_);
  // A window with no recorded place is centred, but not over the skin's window, whose controls
  // (the slot's among them) it would hide: then it opens beside it.
  if (!initialised)
    GUI::WidgetUtils::CenterWindowClearOf(*editorWindow_, OwnerWindowRef());
  else
    editorWindow_->MoveTo(target);
  editorWindow_->GetMovedEvent().AddListener(editorMoved_);
}

// Stores the window's new place. The position listeners are off during both writes: for a move
// from (10, 20) to (50, 60), writing the first coordinate alone would call OnPositionParamChanged
// with (50, 20) and pull the window back before the second is written.
void CLoadAudioPluginAction::OnEditorMoved() {
  if (editorWindow_ == nullptr) return;
  const Core::C2DPoint position = editorWindow_->GetPosition();
  if (hPositionParam_ != nullptr) hPositionParam_->GetValueChangedEvent().RemoveListener(positionChanged_);
  if (vPositionParam_ != nullptr) vPositionParam_->GetValueChangedEvent().RemoveListener(positionChanged_);
  SetCapturedParam(hPositionParam_, static_cast<double>(position.x));
  SetCapturedParam(vPositionParam_, static_cast<double>(position.y));
  if (hPositionParam_ != nullptr) hPositionParam_->GetValueChangedEvent().AddListener(positionChanged_);
  if (vPositionParam_ != nullptr) vPositionParam_->GetValueChangedEvent().AddListener(positionChanged_);
}

// Closing the window by hand turns the switch off, so the skin's control and the menu agree with
// what is on the screen. The parameter is written with its reaction suppressed, since the window
// is already closing.
void CLoadAudioPluginAction::OnEditorUserDestroyed() {
  if (showEditorParam_ == nullptr) return;
  capture_.BeginCapture();
  WriteShowEditorParam(0.0);
  capture_.EndCapture();
}

void CLoadAudioPluginAction::OnParentWindowChangedEvent() {
  const bool visible = showEditorParam_ != nullptr ? showEditorParam_->GetValue() != 0.0
                                                   : editorWindow_ != nullptr && editorWindow_->IsOpened();
  // The editor is wanted but has no open window, so it is opened, which also gives it the present
  // owner. The rest of the method deals with a window that is already open.
  if (visible && (editorWindow_ == nullptr || !editorWindow_->IsOpened())) {
    ShowEditor(true, true);
    return;
  }
  if (editorWindow_ == nullptr || !editorWindow_->IsOpened() || rootWidget_ == nullptr) return;
  GUI::IWindow* owner = rootWidget_->GetOwner();
  if (owner == nullptr) return;
  editorWindow_->GetMovedEvent().RemoveListener(editorMoved_);
  // Changing the owner may move the window, so the moved listener is off meanwhile, and the
  // recorded place is applied again afterwards.
  editorWindow_->SetOwner(owner->GetOSRef());
  RaiseEditorWindow();
  editorWindow_->GetMovedEvent().AddListener(editorMoved_);
  OnPositionParamChanged();
  editorWindow_->Show(IsModelAlive());
}

void CLoadAudioPluginAction::OnParentWidgetCreate() {
  if (editorWindow_ == nullptr || rootWidget_ == nullptr) return;
  const bool visible =
      showEditorParam_ != nullptr ? showEditorParam_->GetValue() != 0.0 : editorWindow_->IsOpened();
  if (visible) OpenEditor();
}

void CLoadAudioPluginAction::OnParentWidgetDestroy() {
  // Closes the native window, while the object stays and the parameter is not written here.
  // OnParentWidgetCreate can thus open the editor again when the parent comes back.
  if (editorWindow_ != nullptr) editorWindow_->Destroy();
}

// --- menu ------------------------------------------------------------------------------

int CLoadAudioPluginAction::AddMenuItemAndSplit(GUI::CMenu& menu, DataModel::Objects::IConstAction& action,
                                                Core::EOwnership ownership, GUI::CMenu*& split, int limit) {
  // A limit below 1 adds straight to the menu. Otherwise the items go into submenus, each named
  // after its first item; the caller keeps split between calls, starting from null, and a new
  // submenu begins when the current one is full. The returned index counts within the menu that
  // received the item, which may be the submenu.
  if (limit < 1) {
    split = nullptr;
    return menu.AddItem(action, ownership, nullptr);
  }
  if (split == nullptr || split->GetItemsCount() >= limit) {
    const std::string title = std::string(action.GetInfo().GetName()) + " ...";
    split = new GUI::CMenu(title.c_str());
    menu.AddSubMenuItem(*split, Core::kOwned);
  }
  return split->AddItem(action, ownership, nullptr);
}

namespace {

using CFixedItem = DataModel::Objects::TActionWrapper<CLoadAudioPluginAction>;

// Refers to a preset in the plug-in's own list, so the command must not be used after the plug-in
// is gone. Execute clears the menu, and these commands with it, before it returns.
class CPresetCommand : public virtual Core::ICommand {
 public:
  explicit CPresetCommand(Plugin::IPreset& preset) : preset_(preset) {}
  void Execute() override { preset_.UsePreset(); }

 private:
  Plugin::IPreset& preset_;
};

}  // namespace

void CLoadAudioPluginAction::AddPresetsMenu(GUI::CMenuBase& menu, Plugin::IAudioPlugin& plugin) {
  auto* presets = new GUI::CMenu("Presets");
  Containers::IVector<Plugin::IPreset>& list = plugin.GetPresets();
  const int count = list.GetCount();
  // 20 presets give a limit of 0 and a flat list; 21 give submenus of 20 and 1. The two file
  // commands are added directly and do not count.
  const int limit = count > kPresetsSplitLimit ? kPresetsSplitLimit : 0;
  GUI::CMenu* split = nullptr;
  int files = 0;
  auto addFile = [&](const char* text, void (CLoadAudioPluginAction::*method)()) {
    auto* action = new DataModel::Objects::CAction(new Core::TCommand<CLoadAudioPluginAction>(this, method),
                                                   Core::kOwned);
    action->GetActionInfo().SetName(text);
    presets->AddItem(*action, Core::kOwned, nullptr);
    ++files;
  };
  if (plugin.GetPresetFileLoader() != nullptr)
    addFile("Load Preset...", &CLoadAudioPluginAction::LoadPresetFile);
  if (plugin.GetPresetFileSaver() != nullptr)
    addFile("Save Preset As...", &CLoadAudioPluginAction::SavePresetFile);
  if (files > 0 && count > 0) presets->AddSeparator();
  for (int i = 0; i < count; ++i) {
    auto* action = new DataModel::Objects::CAction(new CPresetCommand(list.Item(i)), Core::kOwned);
    action->GetActionInfo().SetName(list.Item(i).GetPresetName());
    AddMenuItemAndSplit(*presets, *action, Core::kOwned, split, limit);
  }
  const int index = menu.AddSubMenuItem(*presets, Core::kOwned);
  // A plug-in with neither presets nor preset files still shows the entry, but disabled.
  menu.EnableItem(index, count + files > 0);
}

// Two questions shape the menu: whether the slot can be written, and whether it is empty, holds a
// plug-in that did not load, or holds a loaded one. The fixed items belong to the caller's list
// and the menu merely refers to them, so that list must live until the menu has been cleared.
void CLoadAudioPluginAction::BuildMenu(
    GUI::CMenuBase& menu, std::vector<std::unique_ptr<DataModel::Objects::IConstAction>>& fixed) {
  const bool active = IsSlotActive();
  const bool loaded = IsPluginLoaded();
  const bool writable = IsSlotWritable();
  auto add = [&](const char* text, void (CLoadAudioPluginAction::*method)(), bool enabled = true) {
    auto item = std::make_unique<CFixedItem>(*this, method);
    item->GetInfo().SetName(text);
    item->Enable(enabled);
    // The list stores pointers, so the items stay in place when it grows, and the references in
    // the menu remain valid.
    const int index = menu.AddItem(*item, Core::kNotOwned, nullptr);
    fixed.push_back(std::move(item));
    return index;
  };
  const IDynamicPropertyValue* value = constSlot_ != nullptr ? &constSlot_->GetValue() : nullptr;
  auto isKind = [value](const char* id) { return value != nullptr && value->CastTo(id) != nullptr; };
  // -1 stands for a menu without a "Bypass" item, so the check mark at the end is skipped.
  int bypassIndex = -1;
  if (active && writable) {
    add(!loaded            ? "More Info"
        : IsEditorOpened() ? "Hide Editor"
                           : "Show Editor",
        &CLoadAudioPluginAction::ToggleEditor);
    if (!loaded && isKind(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyValue>::id))
      add("Relocate...", &CLoadAudioPluginAction::RelocateVST);
    if (!loaded && isKind(Runtime::TTypeInfo<VST3Host::CVST3PluginPropertyValue>::id))
      add("Relocate...", &CLoadAudioPluginAction::RelocateVST3);
    bypassIndex = add("Bypass", &CLoadAudioPluginAction::ToggleBypass, loaded);
  }
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  if (loaded && plugin != nullptr) AddPresetsMenu(menu, *plugin);
  if (loaded && writable) add("Cut", &CLoadAudioPluginAction::CutPlugin);
  if (loaded && enableCopyPaste_) add("Copy", &CLoadAudioPluginAction::CopyPlugin);
  if (loaded && presetFolder_ != nullptr) add("Save As...", &CLoadAudioPluginAction::SaveSlotAs);
  if (loaded && showEditorParam_ != nullptr) add("Center Editor", &CLoadAudioPluginAction::CenterEditor);
  if (active && writable) menu.AddSeparator();
  if (writable) AddPresetFolderMenu(menu);
  if (writable) {
    // Only the formats whose slot loader this system has: no Audio Unit
    // loader exists here, so "Load AU..." is not offered.
    if (HasSlotLoader(Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyLoader>::id))
      add("Load VST...", &CLoadAudioPluginAction::LoadVST);
    if (HasSlotLoader(Runtime::TTypeInfo<VST3Host::CVST3PluginPropertyLoader>::id))
      add("Load VST3...", &CLoadAudioPluginAction::LoadVST3);
    if (enableCopyPaste_) add("Paste", &CLoadAudioPluginAction::PastePlugin, CanPastePlugin());
    if (enableCopyPaste_ && mappingProperty_ != nullptr)
      add("Paste with Map", &CLoadAudioPluginAction::PastePluginAndMap,
          CanPastePlugin() && CanPasteParamsMap());
  }
  if (writable && active) add("No Plug-in", &CLoadAudioPluginAction::UnloadPlugin);
  menu.AddSeparator();
  bool anyAssigned = false;
  if (loaded && plugin != nullptr) {
    if (GUI::CMenu* paramsMap = BuildParamsMapMenu(*plugin, anyAssigned)) {
      const int index = menu.AddSubMenuItem(*paramsMap, Core::kOwned);
      menu.EnableItem(index, plugin->GetProcessor().GetParameters().GetCount() > 0);
      menu.CheckItem(index, anyAssigned);
    }
    // The MIDI input and output menus are treated alike. A builder that returns null adds no
    // entry, and the check mark tells whether something is connected.
    for (auto build :
         {&CLoadAudioPluginAction::BuildMIDIInputMenu, &CLoadAudioPluginAction::BuildMIDIOutputMenu}) {
      bool anyConnected = false;
      if (GUI::CMenu* midi = (this->*build)(anyConnected))
        menu.CheckItem(menu.AddSubMenuItem(*midi, Core::kOwned), anyConnected);
    }
  }
  if (loaded && writable) add("Audio I/O...", &CLoadAudioPluginAction::EditAudioIOMap);
  if (loaded) menu.AddSeparator();
  if (loaded && nameString_ != nullptr && customNameString_ != nullptr)
    add("Rename...", &CLoadAudioPluginAction::RenamePlugin);
  const int trackUndo = add("Track Undo", &CLoadAudioPluginAction::ToggleTrackUndo);
  menu.CheckItem(trackUndo, undoTracking_);
  // The item also exists, disabled, for a plug-in that did not load, so loaded is tested before
  // the plug-in is used.
  if (bypassIndex >= 0) menu.CheckItem(bypassIndex, loaded && plugin->GetProcessor().IsBypassed());
}

void CLoadAudioPluginAction::Execute() {
  if (constSlot_ == nullptr || sampleRate_ == nullptr) return;
  // What the menu runs comes after the plug-in's edits, as a step of its own.
  FlushUngesturedEdits();
  GUI::CPopupMenu menu;
  std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> fixed;
  BuildMenu(menu, fixed);
  if (rootWidget_ != nullptr) {
    // Kept in a member because "Rename..." opens its dialog at the same place.
    menuPosition_ = GUI::OSUtils::GetMouseCursorPosition(rootWidget_->GetOSRef());
    // The gesture spans the whole popup, so what a chosen command writes while the menu is up
    // falls within it.
    capture_.BeginCapture();
    menu.Popup(*rootWidget_, menuPosition_);
    capture_.EndCapture();
  }
  EndPresetFolderMenu();
  // Cleared by hand because locals are destroyed in reverse order: the fixed items go before the
  // menu, which would still refer to them.
  menu.Clear(true);
}

}  // namespace Omber::Audio::PluginHost
