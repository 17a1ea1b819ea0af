/*
 * Publishes a plug-in instance's values to a skin model under string ids such as "dsp.input0" or
 * "midi.input0.cc", and builds a skin file against them. LoadDSPModel is the full path: it defines
 * the build-time variables, preprocesses the file, calls BuildProxies and then builds the model.
 * BuildProxies goes through the connections record, and a null entry there publishes nothing. The
 * Publish helpers check the model's exposure first, wrap the source in a proxy and hand the proxy
 * to the model as owned. The sources are held by reference, so the plug-in's objects have to
 * outlive the model or the model has to be torn down first.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/DSP/IOConfiguration.h>
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/PluginGUI/SkinDSPProxyFactory.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/DataModel/CaptureObjectTimerProxy.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/Objects/CaptureParamTimerProxy.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/TypeInfo.h>

#include <cstdio>
#include <limits>
#include <string>

namespace Omber::Audio::Plugin {
namespace {

using AppEngine::ISkinModel;
using AppEngine::ISkinModelExposure;
using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;

// Upper bound for real values that have no natural maximum, such as the sample rate.
constexpr double kMaxReal = std::numeric_limits<double>::max();
// The largest 32-bit signed integer, used as the bound of a channel or bus count when no process
// information tells the real one.
constexpr double kMaxInt = 2147483647.0;

// Decides whether an id is worth building. Without an exposure there is no filter and every id
// passes; with one, ids it does not expect are skipped before their proxy is allocated.
bool Expected(ISkinModelExposure const* exposure, char const* id) {
  return exposure == nullptr || exposure->IsObjectExpected(id);
}

// The index follows the family with no separator and starts at 0: family "dsp.input" and index 3
// give "dsp.input3". Skins refer to these exact strings, so a change here breaks them.
std::string Indexed(char const* family, int index) {
  return family + std::to_string(index);
}

// Runs a command on every notification of an event until the model
// disconnects; owned by the model.
class CCallbackLink : public virtual Core::IDisconnect {
 public:
  // Subscribes at once. Both the event provider and the command are kept by reference, so they
  // must exist until Disconnect has run.
  CCallbackLink(Core::IEventProvider& event, Core::ICommand& command) : event_(&event), command_(command) {
    event.AddListener(command_);
  }
  // The call is qualified because a destructor runs this class's version anyway. After an explicit
  // Disconnect it does nothing.
  ~CCallbackLink() override { CCallbackLink::Disconnect(); }
  // A copy would share one subscription, and destroying either copy would remove the listener the
  // other still counts on.
  CCallbackLink(CCallbackLink const&) = delete;
  CCallbackLink& operator=(CCallbackLink const&) = delete;
  // Can be called more than once: the first call removes the listener and clears event_, and later
  // calls find null and return without touching the provider, which may be gone by then.
  void Disconnect() override {
    if (event_ != nullptr) event_->RemoveListener(command_);
    event_ = nullptr;
  }

 private:
  // Null once disconnected; this is the only state the link has.
  Core::IEventProvider* event_;
  Core::ICommand& command_;
};

// A null command means that the caller does not want this notification, so no link is made.
// Callers can therefore pass their optional commands straight through.
void Link(ISkinModel& model, Core::IEventProvider& event, Core::ICommand* command) {
  if (command != nullptr) model.AttachIDisconnect(*new CCallbackLink(event, *command), Core::kOwned);
}

// Gives the model an object of any type to destroy along with itself, through an adapter, and
// returns the typed pointer so that the caller can go on wiring it. The caller must not delete the
// object afterwards.
template <class T>
T* Attach(ISkinModel& model, T* object) {
  model.AttachObject(*new CoreUtilities::TDestroyAdapter<T>(object));
  return object;
}

// Read-only views of the instance's observable values.
template <class T>
class CValueSource {
 public:
  // Keeps a reference to the observable, not its current value: each Get reads it anew and
  // converts it to double, the type the parameter views work in.
  explicit CValueSource(Core::TIConstValue<T>& value) : value_(value) {}
  double Get() const { return static_cast<double>(value_.GetValue()); }

 private:
  Core::TIConstValue<T>& value_;
};
class CCpuSource {
 public:
  // The choice between current and maximum load is fixed here because the view calls a getter
  // without arguments; two sources over one meter give the two ids.
  CCpuSource(ICpuMeter& meter, bool max) : meter_(meter), max_(max) {}
  double Get() const { return max_ ? meter_.GetMaxCpuLoad() : meter_.GetCpuLoad(); }

 private:
  ICpuMeter& meter_;
  bool max_;
};

// The view turns a source's plain double getter into a read-only parameter with its own writable
// info record.
template <class TSource>
using TParamView = DataModel::TConstCaptureValueWrapper<TSource, IConstParamInfo, CParamInfo, double>;

// A read-only parameter proxy over a getter of `source` (owned by the model
// from here), with the info given.
template <class TSource>
void PublishReadOnly(ISkinModel& model, ISkinModelExposure const* exposure, char const* id, TSource* source,
                     Core::IEventProvider* event, CParamInfo const& info, bool polling) {
  // The source was allocated by the caller before the id was checked, so it has to be deleted on
  // this path. Returning without that would leak one object for each id the skin does not name.
  if (!Expected(exposure, id)) {
    delete source;
    return;
  }
  // Three layers are stacked here: the proxy reads the view and the view reads the source. The
  // first two are attached to the model because each is only referenced by the layer above it.
  Attach(model, source);
  auto* view = Attach(model, new TParamView<TSource>(*source, &TSource::Get, event, nullptr));
  // The range and name are filled in before the proxy is created over the view, so the proxy never
  // sees the default info.
  view->GetWritableInfo() = info;
  auto* proxy = new CConstCaptureParamTimerProxy(*view, model.GetTimerProvider());
  proxy->SetPollingMode(polling);
  model.AddConstParamTimerProxy(id, *proxy, exposure, Core::kOwned);
}

template <class T>
void PublishValue(ISkinModel& model, ISkinModelExposure const* exposure, char const* id,
                  Core::TIConstValue<T>* value, CParamInfo const& info, bool polling) {
  // An absent value leaves its id unpublished instead of publishing a constant zero.
  if (value == nullptr) return;
  // The value's own change event is passed on, so the view can be notified even when polling is
  // off.
  PublishReadOnly(model, exposure, id, new CValueSource<T>(*value), &value->GetValueChangedEvent(), info,
                  polling);
}

// Shorthand for read-only values: the default is fixed at 0.0, and the unit may be left out.
CParamInfo Info(DataModel::Objects::EParamType type, double minimum, double maximum, char const* name,
                char const* unit = nullptr) {
  return CParamInfo(type, minimum, maximum, 0.0, name, unit);
}

// The pause switch of a proxy: reads IsPaused, writes through Pause.
template <class TProxy>
void PublishPause(ISkinModel& model, ISkinModelExposure const* exposure, std::string const& id, TProxy& proxy,
                  char const* infoName) {
  // The switch is filtered by its own id: for "dsp.input0" it is "dsp.input0.paused", and a skin
  // that uses only the parameter gets no switch.
  const std::string pausedId = id + ".paused";
  if (!Expected(exposure, pausedId.c_str())) return;
  using Switch = DataModel::TCaptureValueWrapper<TProxy, IConstParamInfo, CParamInfo, bool, bool>;
  // The wrapper calls the proxy directly, so the proxy must already be in the model's ownership.
  // No change event is given: a pause made by other code is not announced through this parameter.
  auto* pause = new Switch(proxy, &TProxy::IsPaused, &TProxy::Pause, nullptr, nullptr);
  pause->GetWritableInfo() = CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, infoName);
  model.AddWrappedParam(pausedId.c_str(), *pause, exposure, Core::kOwned);
}

// Common wiring of everything the skin can write: change notifications, the pause switch and the
// metadata callbacks. It must run only after the model has accepted the proxy.
template <class TProxy>
void LinkInput(ISkinModel& model, ISkinModelExposure const* exposure, std::string const& id, TProxy& proxy,
               Core::ICommand* dirty, Core::ICommand* undoDirty, bool undoable) {
  // The dirty command is linked before the undo command, so it is the first of the two to be
  // registered as a listener on this event.
  Link(model, proxy.GetValueChangedEvent(), dirty);
  // With undoable false a change still marks the state dirty but does not run the undo command
  // from here. The metadata callbacks below receive both commands in either case.
  if (undoable) Link(model, proxy.GetValueChangedEvent(), undoDirty);
  PublishPause(model, exposure, id, proxy, (id + ".paused").c_str());
  AppEngine::SkinLanguageHelper::RegisterMetadataCallbacks(model, proxy.GetInfo(), dirty, undoDirty);
}

// Publishes one family of parameters, numbered by their position in the collection. Reordering the
// collection therefore changes what an existing skin's ids point to. The two commands are used
// only for writable families; for the others they are ignored.
void PublishParams(ISkinModel& model, ISkinModelExposure const* exposure, Connections::Params* params,
                   char const* family, bool writable, Core::ICommand* dirty, Core::ICommand* undoDirty,
                   bool polling) {
  if (params == nullptr) return;
  for (int n = 0; n < params->GetCount(); ++n) {
    const std::string id = Indexed(family, n);
    // Skipping does not renumber: if a skin names only "dsp.input0" and "dsp.input4", those two
    // keep their indexes and the ones between are not built.
    if (!Expected(exposure, id.c_str())) continue;
    Connections::Param& source = params->Item(n);
    if (writable) {
      auto* proxy = new CCaptureParamTimerProxy(source, model.GetTimerProvider());
      proxy->SetPollingMode(polling);
      // The proxy is passed as owned, so when the model refuses it this code neither uses nor
      // deletes it and goes on with the next parameter.
      if (!model.AddParamTimerProxy(id.c_str(), *proxy, exposure, Core::kOwned)) continue;
      // A trigger is an action and not a lasting value, so its changes are left out of the undo
      // link: for it LinkInput receives undoable as false.
      const bool trigger = source.GetInfo().GetType() == DataModel::Objects::kParamTypeTrigger;
      // The cast picks the read-only base, whose change event, info and pause methods are all that
      // the wiring needs.
      LinkInput(model, exposure, id, *static_cast<CConstCaptureParamTimerProxy*>(proxy), dirty, undoDirty,
                !trigger);
    } else {
      // Read-only parameters get a pause switch but no dirty or undo links: a meter moving by
      // itself must not mark the preset changed.
      auto* proxy = new CConstCaptureParamTimerProxy(source, model.GetTimerProvider());
      proxy->SetPollingMode(polling);
      if (!model.AddConstParamTimerProxy(id.c_str(), *proxy, exposure, Core::kOwned)) continue;
      PublishPause(model, exposure, id, *proxy, id.c_str());
    }
  }
}

// Curves, strings, surfaces and custom properties: object timer proxies.
template <class T, class I, class TAdd>
void PublishInputs(ISkinModel& model, ISkinModelExposure const* exposure, Connections::Inputs<T, I>* objects,
                   char const* family, Core::ICommand* dirty, Core::ICommand* undoDirty, TAdd add) {
  // A null collection means the plug-in has no objects of this kind.
  if (objects == nullptr) return;
  using Proxy = DataModel::TCaptureObjectTimerProxy<T, I>;
  // The same loop serves four kinds of objects. The element types are deduced from the collection,
  // and `add` is the model's member function for that kind, so the two arguments have to match.
  for (int n = 0; n < objects->GetCount(); ++n) {
    const std::string id = Indexed(family, n);
    if (!Expected(exposure, id.c_str())) continue;
    auto* proxy = new Proxy(objects->Item(n), model.GetTimerProvider());
    // As with parameters, a refused proxy is not touched again, and no listeners are linked to it.
    if (!(model.*add)(id.c_str(), *proxy, exposure, Core::kOwned)) continue;
    // These objects have no trigger type, so every change is undoable.
    LinkInput(model, exposure, id, static_cast<DataModel::TConstCaptureObjectTimerProxy<T, I>&>(*proxy),
              dirty, undoDirty, true);
  }
}

// The read-only counterpart of PublishInputs. It takes no commands, so changes in these objects
// reach the skin without marking the state dirty or adding undo steps.
template <class T, class I, class TAdd>
void PublishOutputs(ISkinModel& model, ISkinModelExposure const* exposure,
                    Connections::Outputs<T, I>* objects, char const* family, TAdd add) {
  if (objects == nullptr) return;
  using Proxy = DataModel::TConstCaptureObjectTimerProxy<T, I>;
  for (int n = 0; n < objects->GetCount(); ++n) {
    const std::string id = Indexed(family, n);
    if (!Expected(exposure, id.c_str())) continue;
    auto* proxy = new Proxy(objects->Item(n), model.GetTimerProvider());
    if (!(model.*add)(id.c_str(), *proxy, exposure, Core::kOwned)) continue;
    // The pause switch is the only thing a skin can write on an output.
    PublishPause(model, exposure, id, *proxy, (id + ".paused").c_str());
  }
}

// The five objects of MIDI CC setting N, for parameter N ("midi.input<N>.*"
// or "midi.output<N>.*"): value views over the setting behind writable
// parameter proxies.
template <class TGet, class TSet>
void PublishSettingValue(ISkinModel& model, ISkinModelExposure const* exposure, std::string const& id,
                         IMIDICCSetting& setting, TGet (IMIDICCSetting::*getter)() const,
                         void (IMIDICCSetting::*setter)(TSet), CParamInfo const& info, Core::ICommand* dirty,
                         Core::ICommand* undoDirty, Core::ICommand* midi, bool polling) {
  // Checked before anything is allocated, so an unused id costs nothing and leaves nothing
  // attached to the model.
  if (!Expected(exposure, id.c_str())) return;
  using View = DataModel::TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, TGet, TSet>;
  // The view maps the getter and setter pair to a parameter and listens to the setting's common
  // change event. A change to any field of the setting therefore notifies the views of its other
  // fields too.
  auto* view = Attach(model, new View(setting, getter, setter, &setting.GetSettingChangedEvent(), nullptr));
  view->GetWritableInfo() = info;
  auto* proxy = new CCaptureParamTimerProxy(*view, model.GetTimerProvider());
  proxy->SetPollingMode(polling);
  // On refusal the view stays attached to the model and is destroyed with it; only the command
  // links are skipped.
  if (!model.AddParamTimerProxy(id.c_str(), *proxy, exposure, Core::kOwned)) return;
  // The commands listen to the proxy's event, not to the setting's, and are linked in the order
  // dirty, undo, MIDI. Those that are null are skipped by Link.
  for (Core::ICommand* command : {dirty, undoDirty, midi})
    Link(model, proxy->GetValueChangedEvent(), command);
}

// Builds the channel, cc, min, max and enabled objects for each setting that has a parameter.
// `family` is the id prefix and `midi` the command to run when one of these settings changes, so
// inputs and outputs can have different ones.
void PublishSettings(ISkinModel& model, ISkinModelExposure const* exposure,
                     Containers::IVector<IMIDICCSetting>& settings, Connections::Params* params,
                     char const* family, Core::ICommand* dirty, Core::ICommand* undoDirty,
                     Core::ICommand* midi, bool polling) {
  using DataModel::Objects::kParamTypeBoolean;
  using DataModel::Objects::kParamTypeInteger;
  // Setting N belongs to parameter N: both must exist.
  for (int n = 0; params != nullptr && n < settings.GetCount() && n < params->GetCount(); ++n) {
    // The loop stops at the shorter collection: with 8 settings and 5 parameters only indexes 0 to
    // 4 are published, and with null parameters none.
    IMIDICCSetting& setting = settings.Item(n);
    IConstParamInfo const& param = params->Item(n).GetInfo();
    // A std::string must not be built from a null pointer, so a nameless parameter gets an empty
    // name and its labels are just the suffixes.
    const std::string name = param.GetName() != nullptr ? param.GetName() : "";
    const std::string id = Indexed(family, n);
    // Builds the info of a whole-number field that starts at 0 and is shown without decimals. For
    // a parameter named "Gain" the suffix " CC" gives the label "Gain CC".
    auto integer = [&](double maximum, double defaultValue, char const* suffix) {
      return CParamInfo(kParamTypeInteger, 0.0, maximum, defaultValue, (name + suffix).c_str(), nullptr,
                        nullptr, new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"));
    };
    // The limits are values of the parameter itself, so its info is copied with its range and only
    // the name is changed. A parameter from -60 to 12 gets min and max fields that also run from
    // -60 to 12.
    auto bound = [&](char const* suffix) {
      CParamInfo info(param);
      info.SetName((name + suffix).c_str());
      return info;
    };
    // The channel field runs from 0 to 16, while "midi.last_message.channel" below starts at 1:
    // the two ranges are not interchangeable.
    PublishSettingValue(model, exposure, id + ".channel", setting, &IMIDICCSetting::GetChannel,
                        &IMIDICCSetting::SetChannel, integer(16.0, 0.0, " Channel"), dirty, undoDirty, midi,
                        polling);
    PublishSettingValue(model, exposure, id + ".cc", setting, &IMIDICCSetting::GetControlNumber,
                        &IMIDICCSetting::SetControlNumber, integer(127.0, 65.0, " CC"), dirty, undoDirty,
                        midi, polling);
    PublishSettingValue(model, exposure, id + ".min", setting, &IMIDICCSetting::GetMin,
                        &IMIDICCSetting::SetMin, bound(" min"), dirty, undoDirty, midi, polling);
    PublishSettingValue(model, exposure, id + ".max", setting, &IMIDICCSetting::GetMax,
                        &IMIDICCSetting::SetMax, bound(" max"), dirty, undoDirty, midi, polling);
    PublishSettingValue(model, exposure, id + ".enabled", setting, &IMIDICCSetting::IsMIDIEnabled,
                        &IMIDICCSetting::EnableMIDI,
                        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, (name + " Enabled").c_str(), nullptr,
                                   nullptr, new DataModel::Objects::CEnumToText("Off;On")),
                        dirty, undoDirty, midi, polling);
  }
}

// Publishes the last received CC message and then the settings of both directions. Without a
// controller none of the "midi." ids exist.
void PublishMIDI(IPluginGUIConnections const& connections, ISkinModel& model,
                 ISkinModelExposure const* exposure, Core::ICommand* dirty, Core::ICommand* undoDirty,
                 Core::ICommand* midiInput, Core::ICommand* midiOutput, bool polling) {
  IMIDIController* controller = connections.GetMIDIController();
  if (controller == nullptr) return;
  using DataModel::Objects::kParamTypeInteger;
  // Created whatever the exposure says, because the entry below and both field views refer to this
  // single proxy.
  auto* last = Attach(
      model, new CConstMIDICCMessageTimerProxy(controller->GetLastCCMessage(), model.GetTimerProvider()));
  // "midi.last_message": its refresh period, whatever the skin names.
  auto* entry = new Runtime::CDynamicObject;
  // Marked as not owned because Attach has already given the proxy to the model; owning it here as
  // well would destroy it twice.
  entry->AddObject(new Core::TOwnership<Core::IRefreshTime>(last, Core::kNotOwned),
                   Runtime::TTypeInfo<Core::IRefreshTime>::id);
  model.GetObjects().AddObject("midi.last_message", *entry, Core::kOwned);
  using View =
      DataModel::TConstCaptureValueWrapper<CConstMIDICCMessageTimerProxy, IConstParamInfo, CParamInfo, int>;
  // Ties an id to the getter and the info of one message field, so that a new field needs only a
  // new row.
  struct CField {
    char const* id;
    int (CConstMIDICCMessageTimerProxy::*getter)() const;
    CParamInfo info;
  };
  CField fields[] = {
      {"midi.last_message.channel", &CConstMIDICCMessageTimerProxy::GetChannel,
       CParamInfo(kParamTypeInteger, 1.0, 16.0, 1.0, "Channel")},
      {"midi.last_message.cc", &CConstMIDICCMessageTimerProxy::GetControlNumber,
       CParamInfo(kParamTypeInteger, 0.0, 127.0, 0.0, "CC")},
  };
  for (CField& field : fields) {
    if (!Expected(exposure, field.id)) continue;
    // The view is passed to the model as owned further down and needs no Attach. It listens to the
    // shared proxy's modify event, so both fields are notified by the same change.
    auto* view = new View(*last, field.getter, &last->GetModifyEvent(), nullptr);
    view->GetWritableInfo() = field.info;
    model.AddConstParam(field.id, *view, exposure, Core::kOwned);
  }
  // Input settings are paired with the input parameters and run the MIDI input command.
  PublishSettings(model, exposure, controller->GetInputCCSettings(), connections.GetInputParams(),
                  "midi.input", dirty, undoDirty, midiInput, polling);
  // Output settings are paired with the public output parameters only; private outputs have no
  // MIDI settings here.
  PublishSettings(model, exposure, controller->GetOutputCCSettings(), connections.GetOutputParams(),
                  "midi.output", dirty, undoDirty, midiOutput, polling);
}

// Text of a collection's size for a build-time variable. A null collection and a failed conversion
// both give "0", so a skin can always use the result as a number.
std::string CountText(Containers::ICount const* collection) {
  Core::CCharString text;
  if (collection == nullptr ||
      !CoreUtilities::StdCharStringUtils::ConvertToString(collection->GetCount(), text, true, 0))
    return "0";
  return text.GetChar();
}

}  // namespace

// The commands may be null. `polling` reaches the value, parameter and MIDI setting proxies; the
// load meters always poll, and the curve, string, surface and property proxies are not told about
// it.
void CSkinDSPProxyFactory::BuildProxies(IPluginGUIConnections const& connections, ISkinModel& model,
                                        ISkinModelExposure const* exposure, Core::ICommand* dirty,
                                        Core::ICommand* undoDirty, Core::ICommand* midiInput,
                                        Core::ICommand* midiOutput, bool polling) {
  using DataModel::Objects::kParamTypeInteger;
  using DataModel::Objects::kParamTypeReal;
  PublishValue(model, exposure, "dsp.sample_rate", connections.GetSampleRate(),
               Info(kParamTypeReal, 0.0, kMaxReal, "Sample Rate", "Hz"), polling);
  PublishValue(model, exposure, "dsp.max_block_size", connections.GetMaxBlockSize(),
               Info(kParamTypeReal, 0.0, kMaxReal, "Max Block Size", "samples"), polling);

  // The process information only supplies upper limits for the four counts below. The counts
  // themselves come from separate observables, so they are published even when it is null.
  DSP::IProcessInfo const* process = connections.GetProcessInfo();
  // With a process of 2 inputs the parameter runs from 0 to 2; without one it runs up to kMaxInt.
  const double inputs = process != nullptr ? process->GetInputsInfo().GetCount() : kMaxInt;
  const double outputs = process != nullptr ? process->GetOutputsInfo().GetCount() : kMaxInt;
  const double inputBusses =
      process != nullptr ? DSP::ProcessInfoUtils::GetMaxActualInputBussesCount(*process) : kMaxInt;
  const double outputBusses =
      process != nullptr ? DSP::ProcessInfoUtils::GetMaxActualOutputBussesCount(*process) : kMaxInt;
  PublishValue(model, exposure, "dsp.connected_inputs_count", connections.GetConnectedAudioInputsCount(),
               Info(kParamTypeInteger, 0.0, inputs, "Connected Audio Inputs"), polling);
  PublishValue(model, exposure, "dsp.connected_outputs_count", connections.GetConnectedAudioOutputsCount(),
               Info(kParamTypeInteger, 0.0, outputs, "Connected Audio Outputs"), polling);
  PublishValue(model, exposure, "dsp.input_busses_count", connections.GetAudioInputBussesCount(),
               Info(kParamTypeInteger, 0.0, inputBusses, "Audio Input Busses"), polling);
  PublishValue(model, exposure, "dsp.output_busses_count", connections.GetAudioOutputBussesCount(),
               Info(kParamTypeInteger, 0.0, outputBusses, "Audio Output Busses"), polling);

  // The exposure is asked before BuildProperty, so the state property is not built for a skin that
  // does not use it.
  if (ICustomPropertyFactory* state = connections.GetDSPStatePropertyFactory();
      state != nullptr && Expected(exposure, "dsp.state")) {
    // The factory may return null, in which case the id stays unpublished.
    if (DataModel::Objects::CCaptureCustomProperty* property = state->BuildProperty())
      model.AddCustomProperty("dsp.state", *property, exposure, Core::kOwned);
  }

  // No engine control is offered in this system: dsp.running and the
  // transport ids are never published.
  if (ICpuMeter* meter = connections.GetCpuLoad()) {
    // The meter offers no change event here, hence the null event. Polling is forced on, whatever
    // the caller asked for, because nothing else would tell the proxy about a new load.
    PublishReadOnly(model, exposure, "dsp.load", new CCpuSource(*meter, false), nullptr,
                    Info(kParamTypeReal, 0.0, 4.0, "DSP Load"), true);
    PublishReadOnly(model, exposure, "dsp.max_load", new CCpuSource(*meter, true), nullptr,
                    Info(kParamTypeReal, 0.0, 4.0, "Max DSP Load"), true);
  }

  // The only parameter family published as writable; the two below are for display.
  PublishParams(model, exposure, connections.GetInputParams(), "dsp.input", true, dirty, undoDirty, polling);
  PublishParams(model, exposure, connections.GetOutputParams(), "dsp.output", false, dirty, undoDirty,
                polling);
  // Private outputs have ids of their own, so their numbering starts at 0 again and does not shift
  // that of "dsp.output".
  PublishParams(model, exposure, connections.GetPrivateOutputParams(), "dsp.private_output", false, dirty,
                undoDirty, polling);
  PublishInputs(model, exposure, connections.GetInputCurves(), "dsp.input_curve", dirty, undoDirty,
                &ISkinModel::AddCurveTimerProxy);
  PublishOutputs(model, exposure, connections.GetOutputCurves(), "dsp.output_curve",
                 &ISkinModel::AddConstCurveTimerProxy);
  PublishInputs(model, exposure, connections.GetInputStrings(), "dsp.input_string", dirty, undoDirty,
                &ISkinModel::AddStringTimerProxy);
  PublishOutputs(model, exposure, connections.GetOutputStrings(), "dsp.output_string",
                 &ISkinModel::AddConstStringTimerProxy);
  PublishInputs(model, exposure, connections.GetInputSurfaces(), "dsp.input_surface", dirty, undoDirty,
                &ISkinModel::AddSurfaceTimerProxy);
  PublishOutputs(model, exposure, connections.GetOutputSurfaces(), "dsp.output_surface",
                 &ISkinModel::AddConstSurfaceTimerProxy);
  PublishInputs(model, exposure, connections.GetInputCustomProperties(), "dsp.input_property", dirty,
                undoDirty, &ISkinModel::AddCustomPropertyTimerProxy);
  PublishOutputs(model, exposure, connections.GetOutputCustomProperties(), "dsp.output_property",
                 &ISkinModel::AddConstCustomPropertyTimerProxy);
  // The MIDI settings take their names and ranges from the same parameter collections as the ids
  // above.
  PublishMIDI(connections, model, exposure, dirty, undoDirty, midiInput, midiOutput, polling);
}

// Fills in the constants a skin can test while it is being built. They are a snapshot: a later
// change of the plug-in does not reach a skin that is already loaded.
void CSkinDSPProxyFactory::CreatePluginBuildTimeVariables(IPluginGUIConnections const& connections,
                                                          Containers::INamedAttributes& variables) {
  // Without process information the two variables are not set at all, unlike the collection counts
  // below, which fall back to "0".
  if (DSP::IProcessInfo const* process = connections.GetProcessInfo()) {
    variables.SetAttribute("PLUGIN_AUDIO_INPUTS_COUNT", CountText(&process->GetInputsInfo()).c_str());
    variables.SetAttribute("PLUGIN_AUDIO_OUTPUTS_COUNT", CountText(&process->GetOutputsInfo()).c_str());
  }
  if (DSP::IConstFilterProductInfo const* product = connections.GetFXInfo()) {
    variables.SetAttribute("PLUGIN_NAME", product->GetName());
    variables.SetAttribute("PLUGIN_VERSION", product->GetVersion());
    variables.SetAttribute("PLUGIN_COPYRIGHT", product->GetCopyright());
    variables.SetAttribute("PLUGIN_MANUFACTURER", product->GetManufacturerName());
  }
  if (IAudioPluginDataPath const* paths = connections.GetDataPath()) {
    variables.SetAttribute("PLUGIN_USER_DOCUMENTS_PATH", paths->GetUserDocumentsPath());
    variables.SetAttribute("PLUGIN_DATA_PATH", paths->GetPluginDataPath());
  }
  // Pairs a variable name with the collection it counts, seen only through its count interface.
  struct CCount {
    char const* name;
    Containers::ICount const* collection;
  };
  // The collections have different types and are converted to their common base; a null pointer
  // stays null in that conversion and is counted as "0".
  const CCount counts[] = {
      {"PLUGIN_INPUT_PARAMS_COUNT", connections.GetInputParams()},
      {"PLUGIN_INPUT_STRINGS_COUNT", connections.GetInputStrings()},
      {"PLUGIN_INPUT_CURVES_COUNT", connections.GetInputCurves()},
      {"PLUGIN_INPUT_SURFACES_COUNT", connections.GetInputSurfaces()},
      {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", connections.GetInputCustomProperties()},
      {"PLUGIN_OUTPUT_PARAMS_COUNT", connections.GetOutputParams()},
      {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", connections.GetPrivateOutputParams()},
      {"PLUGIN_OUTPUT_STRINGS_COUNT", connections.GetOutputStrings()},
      {"PLUGIN_OUTPUT_CURVES_COUNT", connections.GetOutputCurves()},
      {"PLUGIN_OUTPUT_SURFACES_COUNT", connections.GetOutputSurfaces()},
      {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", connections.GetOutputCustomProperties()},
  };
  for (CCount const& count : counts) variables.SetAttribute(count.name, CountText(count.collection).c_str());
  // The format may be unknown; the variable is then set to an empty text so that it is defined in
  // every case.
  char const* format = connections.GetPluginFormat();
  variables.SetAttribute("PLUGIN_FORMAT", format != nullptr ? format : "");
  // The engine control is never offered in this system, so there is no
  // transport control to announce.
  variables.SetAttribute("PLUGIN_TRANSPORT_CONTROL", "0");
}

// Loads the skin at `path` into `model`. It returns false when preprocessing or building fails.
// Objects published before a failed build are not removed here, so the caller must not take the
// model for empty after false.
bool CSkinDSPProxyFactory::LoadDSPModel(
    char const* path, ISkinModel& model, IPluginGUIConnections const& connections, Core::IMessageLog& log,
    Core::ICommand* dirty, Core::ICommand* undoDirty, ISkinModel* sharedModel, ISkinModel* globalModel,
    std::function<void(AppEngine::ICustomAppModel&, char const*)> const& prepare) {
  // The parser and the factory live only for this call; what lasts is what they put into the
  // model.
  AppEngine::CSkinParser parser(log);
  AppEngine::CSkinModelFactory factory(log, parser, model, nullptr);
  Containers::CNamedAttributes variables;
  CreatePluginBuildTimeVariables(connections, variables);
  AppEngine::NamedAttributesUtils::ForEachAttribute(
      variables, [&](char const* name, char const* value) { factory.DefineBuildTimeVariable(name, value); });
  // The hook is optional. It runs after the plug-in's variables are defined and before the file is
  // read, so widget types, actions or variables it registers on the factory are in place in time.
  if (prepare) prepare(factory, path);
  // Must come before BuildProxies, which filters by the model's exposure. A failure returns here
  // with no proxies published.
  if (!factory.PreProcessFile(path)) return false;
  ISkinModelExposure& exposure = model.GetModelExposure();
  // No MIDI commands are passed, so changes to MIDI settings run only the dirty and undo commands.
  // Polling is off: the proxies rely on change events, except for the load meters.
  BuildProxies(connections, model, &exposure, dirty, undoDirty, nullptr, nullptr, false);
  // Shared objects are added after the plug-in's own and before the global ones, with the same
  // exposure as filter. Either model may be null.
  if (sharedModel != nullptr)
    AppEngine::SkinLanguageHelper::AddExposedObjectsToModelSameThread(model, *sharedModel, &exposure);
  if (globalModel != nullptr)
    AppEngine::SkinLanguageHelper::AddExposedObjectsToModelSameThread(model, *globalModel, &exposure);
  // Comes last because the skin's elements look up the published ids while they are built.
  return factory.BuildFromFile(path, true);
}

}  // namespace Omber::Audio::Plugin
