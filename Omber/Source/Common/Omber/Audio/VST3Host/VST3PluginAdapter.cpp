/*
 * Loads a VST3 module, builds a component with its processor and controller from the module's
 * factory, and joins them into one plug-in adapter. BuildFromFile gathers the objects and product
 * details, and the constructor then connects the two halves, copies the component's state to the
 * controller and installs the edit handler. The destructor undoes this in an order that keeps the
 * module loaded until the plug-in's objects are released. Saving first flushes pending edits so
 * that the component's state includes them. CVST3StateData keeps the same saved attributes as
 * plain data, without a running plug-in.
 */
#include <Omber/Audio/PluginHost/HostIdentity.h>
#include <Omber/Audio/PluginHost/HostedBundles.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>
#include <Omber/Audio/VST3Host/VST3Strings.h>
#include <Omber/System/Module.h>

#include <cstring>
#include <vector>

namespace Omber::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;
using DSP::FilterCategory::EType;

namespace {

// Module entry and exit: "ModuleEntry"/"ModuleExit" on Linux, the bundle
// names elsewhere.
bool EnterModule(CFBundleRef bundle) {
  // The two entry points take different arguments: ModuleEntry gets the module handle, bundleEntry
  // the bundle itself. A module that exports neither is accepted as loaded.
  if (auto entry = reinterpret_cast<ModuleEntryFunc>(System::Module::LoadBundleSymbol(bundle, "ModuleEntry")))
    return entry(System::Module::GetBundleModuleHandle(bundle));
  if (auto entry = reinterpret_cast<ModuleEntryFunc>(System::Module::LoadBundleSymbol(bundle, "bundleEntry")))
    return entry(bundle);
  return true;
}

void ExitModule(CFBundleRef bundle) {
  if (auto exit = reinterpret_cast<ModuleExitFunc>(System::Module::LoadBundleSymbol(bundle, "ModuleExit")))
    exit();
  else if (auto exitBundle =
               reinterpret_cast<ModuleExitFunc>(System::Module::LoadBundleSymbol(bundle, "bundleExit")))
    exitBundle();
}

void UnloadModule(CFBundleRef bundle) {
  // Counterpart of HostedBundles::Load with EnterModule; every successful Load in this code is
  // paired with one call of this.
  PluginHost::HostedBundles::Unload(bundle, ExitModule);
}

EType CategoryFromSubCategories(const char* text) {
  static const struct {
    const char* prefix;
    EType category;
  } kTable[] = {
      {"Fx|Analyzer", DSP::FilterCategory::kAnalysis},
      {"Fx|Dynamics", DSP::FilterCategory::kDynamics},
      {"Fx|Filter", DSP::FilterCategory::kFilter},
      {"Fx|Distortion", DSP::FilterCategory::kDistortion},
      {"Fx|Delay", DSP::FilterCategory::kDelay},
      {"Fx|Reverb", DSP::FilterCategory::kReverb},
      {"Fx|Modulation", DSP::FilterCategory::kModulation},
      {"Instrument", DSP::FilterCategory::kInstrument},
      {"Fx|Generator", DSP::FilterCategory::kGenerator},
      {"Fx", DSP::FilterCategory::kEffect},
  };
  // The first matching prefix wins, so the bare "Fx" has to stay last. "Fx|Reverb|Stereo" gives
  // kReverb, "Fx|EQ" matches no finer line and gives kEffect, and an empty text gives kOther.
  for (const auto& line : kTable)
    if (std::strncmp(text, line.prefix, std::strlen(line.prefix)) == 0) return line.category;
  return DSP::FilterCategory::kOther;
}

// A bounded copy of a fixed-size text field of a factory record.
std::string FieldText(const char* field, std::size_t size) {
  // A field that fills its array without a terminator is copied whole, where a plain string
  // constructor would read past its end.
  return std::string(field, strnlen(field, size));
}

// A non-null result carries a reference that the caller must release. A null object gives null, so
// callers can chain queries without testing first.
template <class I>
I* Query(FUnknown* object) {
  void* result = nullptr;
  if (!object || object->queryInterface(I::iid.data(), &result) != kResultOk) return nullptr;
  return static_cast<I*>(result);
}

IEditController* CreateController(IPluginFactory* factory, const char* cid) {
  void* result = nullptr;
  if (factory->createInstance(cid, IEditController::iid.data(), &result) != kResultOk) return nullptr;
  return static_cast<IEditController*>(result);
}

// The controller of the component: the component itself, the class its
// getControllerClassId names, or else the last class of the category
// "Component Controller Class" that makes one. Only the one chosen is kept.
IEditController* FindController(IPluginFactory* factory, IComponent* component, bool& isComponent) {
  isComponent = false;
  if (IEditController* self = Query<IEditController>(component)) {
    // The result carries a reference of its own even when it is the component, so the caller
    // releases it in each case. The flag matters for terminate, which would otherwise hit the
    // component.
    isComponent = true;
    return self;
  }
  TUID controllerId{};
  // A class id that is named but cannot be instantiated is not final; the search goes on through
  // the factory's classes.
  if (component->getControllerClassId(controllerId) == kResultOk)
    if (IEditController* controller = CreateController(factory, controllerId)) return controller;
  IEditController* chosen = nullptr;
  const int32 count = factory->countClasses();
  for (int32 i = 0; i < count; ++i) {
    PClassInfo info{};
    if (factory->getClassInfo(i, &info) != kResultOk ||
        FieldText(info.category, sizeof(info.category)) != "Component Controller Class")
      continue;
    if (IEditController* controller = CreateController(factory, info.cid)) {
      if (chosen) chosen->release();
      chosen = controller;
    }
  }
  return chosen;
}

}  // namespace

tresult CVST3HostApplication::getName(String128 name) {
  UTF8ToString128(PluginHost::GetHostProductName().c_str(), name);
  return kResultOk;
}

// Only class records are read and no plug-in is instantiated. A module that does not load or has
// no factory gives an empty list, the same as one without audio classes.
std::vector<std::pair<FUID, std::string>> ListVST3AudioClasses(const char* path) {
  std::vector<std::pair<FUID, std::string>> classes;
  CFBundleRef module = PluginHost::HostedBundles::Load(path, EnterModule);
  if (!module) return classes;
  auto getFactory =
      reinterpret_cast<GetFactoryProc>(System::Module::LoadBundleSymbol(module, "GetPluginFactory"));
  if (IPluginFactory* factory = getFactory ? getFactory() : nullptr) {
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
      PClassInfo info{};
      if (factory->getClassInfo(i, &info) == kResultOk &&
          FieldText(info.category, sizeof(info.category)) == "Audio Module Class")
        classes.emplace_back(FUID::fromTUID(info.cid), FieldText(info.name, sizeof(info.name)));
    }
    // The factory's code lives in the module, so it is released before the module is unloaded.
    factory->release();
  }
  UnloadModule(module);
  return classes;
}

// Returns null when the module, factory, component or processor is unavailable, or when the
// component does not initialise. Each early exit gives back what was gained so far and unloads the
// module last, because release runs code inside it; a step added here must extend the exits after
// it. On success the module passes to the adapter, whose destructor unloads it.
CVST3PluginAdapter* CVST3PluginAdapter::BuildFromFile(const char* path, const FUID& classId) {
  CFBundleRef module = PluginHost::HostedBundles::Load(path, EnterModule);
  if (!module) return nullptr;
  auto getFactory =
      reinterpret_cast<GetFactoryProc>(System::Module::LoadBundleSymbol(module, "GetPluginFactory"));
  IPluginFactory* factory = getFactory ? getFactory() : nullptr;
  if (!factory) {
    UnloadModule(module);
    return nullptr;
  }
  TUID cid{};
  classId.toTUID(cid);
  void* componentPointer = nullptr;
  if (factory->createInstance(cid, IComponent::iid.data(), &componentPointer) != kResultOk ||
      !componentPointer) {
    factory->release();
    UnloadModule(module);
    return nullptr;
  }
  auto* component = static_cast<IComponent*>(componentPointer);
  auto* processor = Query<Vst::IAudioProcessor>(component);
  if (!processor) {
    component->release();
    factory->release();
    UnloadModule(module);
    return nullptr;
  }

  DSP::CFilterProductInfo info;
  info.SetCategory(DSP::FilterCategory::kUndefined);
  bool found = false;
  // Product details come from the richest source first: the extended class record gives name,
  // vendor, version and category.
  if (auto* factory2 = Query<IPluginFactory2>(factory)) {
    const int32 count = factory2->countClasses();
    for (int32 i = 0; i < count && !found; ++i) {
      PClassInfo2 classInfo{};
      if (factory2->getClassInfo2(i, &classInfo) != kResultOk || FUID::fromTUID(classInfo.cid) != classId)
        continue;
      found = true;
      const std::string vendor = FieldText(classInfo.vendor, sizeof(classInfo.vendor));
      info.SetName(FieldText(classInfo.name, sizeof(classInfo.name)).c_str());
      info.SetManufacturerName(vendor.c_str());
      info.SetCopyright(vendor.c_str());
      info.SetVersion(FieldText(classInfo.version, sizeof(classInfo.version)).c_str());
      info.SetCategory(CategoryFromSubCategories(
          FieldText(classInfo.subCategories, sizeof(classInfo.subCategories)).c_str()));
    }
    factory2->release();
  }
  // The plain class record supplies just the name, so on this path the category stays kUndefined
  // and the vendor is looked up below.
  if (!found) {
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
      PClassInfo classInfo{};
      if (factory->getClassInfo(i, &classInfo) != kResultOk || FUID::fromTUID(classInfo.cid) != classId)
        continue;
      info.SetName(FieldText(classInfo.name, sizeof(classInfo.name)).c_str());
      break;
    }
  }
  if (!info.GetManufacturerName() || !*info.GetManufacturerName()) {
    PFactoryInfo factoryInfo{};
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk) {
      const std::string vendor = FieldText(factoryInfo.vendor, sizeof(factoryInfo.vendor));
      info.SetManufacturerName(vendor.c_str());
      info.SetCopyright(vendor.c_str());
    }
  }

  auto* hostApplication = new CVST3HostApplication;
  if (component->initialize(static_cast<IHostApplication*>(hostApplication)) != kResultOk) {
    component->terminate();
    delete hostApplication;
    processor->release();
    component->release();
    factory->release();
    UnloadModule(module);
    return nullptr;
  }
  bool controllerIsComponent = false;
  IEditController* controller = FindController(factory, component, controllerIsComponent);
  // A controller that does not initialise is dropped: the plug-in runs without one.
  if (controller && controller->initialize(static_cast<IHostApplication*>(hostApplication)) != kResultOk) {
    // When the component is its own controller, terminating here would shut down the component
    // that is about to be used, so only the extra reference is dropped.
    if (!controllerIsComponent) controller->terminate();
    controller->release();
    controller = nullptr;
  }
  auto* adapter =
      new CVST3PluginAdapter(component, processor, controller, hostApplication, classId, module, info);
  // Set after construction, so the constructor cannot use path_; GetEditor reads it later for the
  // journal record.
  adapter->path_ = path;
  // The adapter's constructor has added its own references to the component and controller, so the
  // ones gained here are given back.
  if (controller) controller->release();
  processor->release();
  component->release();
  factory->release();
  return adapter;
}

// The order of the steps matters. The controller is connected and given the component's state
// before the processor receives it, and the handler comes after the processor because it points at
// the processor's parameter set.
CVST3PluginAdapter::CVST3PluginAdapter(IComponent* component, Vst::IAudioProcessor* processor,
                                       IEditController* controller, CVST3HostApplication* hostApplication,
                                       const FUID& classId, CFBundleRef module,
                                       const DSP::CFilterProductInfo& info)
    : module_(module),
      component_(component),
      controller_(controller),
      hostApplication_(hostApplication),
      classId_(classId),
      presetFile_(classId, component, controller) {
  info_.SetCategory(DSP::FilterCategory::kUndefined);
  component_->addRef();
  if (controller_) {
    controller_->addRef();
    auto* controllerPoint = Query<IConnectionPoint>(controller_);
    auto* componentPoint = Query<IConnectionPoint>(component_);
    // Messages run both ways, so the link is made only when both sides offer a connection point.
    // The queried references are dropped afterwards whether or not a link was made.
    if (controllerPoint && componentPoint) {
      controllerPoint->connect(componentPoint);
      componentPoint->connect(controllerPoint);
    }
    if (controllerPoint) controllerPoint->release();
    if (componentPoint) componentPoint->release();
    auto* stream = new MemoryStream;
    // Writing leaves the stream at its end; without the seek back to the start the controller
    // would read nothing.
    if (component_->getState(stream) == kResultOk &&
        stream->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
      controller_->setComponentState(stream);
    stream->release();
  }
  processor_ = new CVST3AudioProcessor(*processor, *component_, controller_);
  // Edits still waiting for the next audio block reach the component before a preset is written,
  // as SerializeTo also ensures. The callback reads processor_ when it runs, so it must not be
  // called after the processor is deleted.
  presetFile_.SetBeforeSave([this] { processor_->FlushPendingEdits(); });
  info_ = info;
  // Without a controller no handler is made, which is why ScanPresets and the destructor test
  // componentHandler_ for null.
  if (controller_) {
    componentHandler_ = new CVST3ComponentHandler(&processor_->GetParamsAdapter());
    controller_->setComponentHandler(componentHandler_);
    if (auto* controller2 = Query<IEditController2>(controller_)) {
      controller2->setKnobMode(kLinearMode);
      controller2->release();
    }
  }
  // Comes last because the scan is given both the controller and the installed handler.
  ScanPresets();
}

void CVST3PluginAdapter::ScanPresets() {
  presets_.Scan(controller_,
                componentHandler_ ? static_cast<IComponentHandler*>(componentHandler_) : nullptr);
}

Plugin::IPluginEditor* CVST3PluginAdapter::GetEditor() {
  if (!editorAsked_ && controller_) {
    // Set before the view is requested, so a plug-in that offers no usable view is asked only
    // once; later calls return the same null. The editor stays owned by this adapter.
    editorAsked_ = true;
    IPlugView* view = controller_->createView("editor");
    if (CVST3EditorAdapter::IsPlugViewCompatible(view)) {
      editor_ = new CVST3EditorAdapter(view);
      // Opening the view is journalled under the module's path and class id,
      // as the slot's loads are.
      editor_->SetJournalRecord(
          PluginHost::CrashJournal::MakeRecord("editor", info_.GetName(), path_, classId_.toString()));
      // The controller hears of the component's output values on the main
      // thread, while its editor shows them.
      CVST3HostParamsAdapter* params = &processor_->GetParamsAdapter();
      // The captured set belongs to processor_, which the destructor deletes only after it has
      // disconnected and released the editor.
      editor_->SetIdleWork([params] { params->PassOutputValuesToController(); });
    }
    // Drops the reference createView returned, for a view that was taken as well as for one that
    // was refused.
    if (view) view->release();
  }
  return editor_;
}

CVST3PluginAdapter::~CVST3PluginAdapter() {
  // The view goes before its controller is terminated.
  if (editor_) {
    editor_->Disconnect();
    editor_->release();
    editor_ = nullptr;
  }
  if (controller_) {
    // The halves are separated while both are still alive and before either is terminated,
    // mirroring the connection made in the constructor.
    auto* controllerPoint = Query<IConnectionPoint>(controller_);
    auto* componentPoint = Query<IConnectionPoint>(component_);
    if (controllerPoint && componentPoint) {
      controllerPoint->disconnect(componentPoint);
      componentPoint->disconnect(controllerPoint);
    }
    if (controllerPoint) controllerPoint->release();
    if (componentPoint) componentPoint->release();
  }
  presetFile_.Disconnect();
  presets_.Clear();
  // From here to the handler's Disconnect, the host side lets go of the plug-in. An edit that the
  // controller still reports while it terminates then finds a null set in the handler and is
  // ignored.
  processor_->Disconnect();
  if (componentHandler_) componentHandler_->Disconnect();
  if (controller_) {
    controller_->setComponentHandler(nullptr);
    controller_->terminate();
    controller_->release();
  }
  component_->terminate();
  component_->release();
  // Must follow the last release of a plug-in object, since those calls run code in the module.
  // What is freed after this line is the host's own, and the plug-in may have used the handler and
  // host application until now.
  UnloadModule(module_);
  if (componentHandler_) componentHandler_->release();
  delete processor_;
  delete hostApplication_;
}

bool CVST3PluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const int version = 1;
  bool result = stream.WriteAttribute("version", version);
  const bool bypassed = processor_->IsBypassed();
  // Edits made since the last block belong to the state being saved.
  processor_->FlushPendingEdits();
  // The write stands before `&& result`, so it happens even if an earlier one failed; the other
  // way round, short-circuiting would skip it. The remaining writes follow the same pattern, and a
  // failure leaves as much saved as possible.
  result = stream.WriteAttribute("bypassed", bypassed) && result;
  auto* state = new MemoryStream;
  if (component_->getState(state) == kResultOk) {
    result = stream.WriteAttribute("chunk", reinterpret_cast<const unsigned char*>(state->getData()),
                                   static_cast<unsigned long>(state->getSize())) &&
             result;
  } else {
    // The component's state is essential, so a refusal makes the whole save report failure, though
    // the controller's part is still written.
    result = false;
  }
  state->release();
  if (controller_) {
    auto* controllerState = new MemoryStream;
    // A controller with no state to give is not an error: the attribute is simply left out, and
    // loading accepts that.
    if (controller_->getState(controllerState) == kResultOk)
      result = stream.WriteAttribute("controllerChunk",
                                     reinterpret_cast<const unsigned char*>(controllerState->getData()),
                                     static_cast<unsigned long>(controllerState->getSize())) &&
               result;
    controllerState->release();
  }
  return result;
}

// State is restored in layers: the component first, then the controller from the component's
// state, and finally the controller's own state on top. Reversing the last two would let the
// component's values overwrite what the controller had saved.
bool CVST3PluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  int version = 0;
  const bool versionRead = stream.ReadAttribute("version", version);
  bool bypassed = false;
  const bool bypassRead = stream.ReadAttribute("bypassed", bypassed);
  if (bypassRead) processor_->SetBypass(bypassed);
  unsigned char* chunk = nullptr;
  int chunkSize = 0;
  const bool chunkRead = stream.ReadAttribute("chunk", chunk, chunkSize);
  if (chunkRead && chunk && chunkSize > 0) {
    auto* state = new MemoryStream(chunk, chunkSize);
    component_->setState(state);
    // setState has moved the read position, so the stream is rewound before the controller reads
    // the same bytes.
    if (controller_ && state->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
      controller_->setComponentState(state);
    state->release();
  }
  // The buffer is freed here, after the stream made over it has been released. It may be null if
  // nothing was read, which delete[] accepts.
  delete[] chunk;
  if (controller_) {
    unsigned char* controllerChunk = nullptr;
    int controllerSize = 0;
    if (stream.ReadAttribute("controllerChunk", controllerChunk, controllerSize) && controllerChunk &&
        controllerSize > 0) {
      auto* state = new MemoryStream(controllerChunk, controllerSize);
      controller_->setState(state);
      state->release();
    }
    delete[] controllerChunk;
  }
  // A missing controllerChunk does not count as failure. An incremental stream may leave out any
  // attribute, so it succeeds regardless.
  return (versionRead && bypassRead && chunkRead) || stream.IsIncremental();
}

bool CVST3StateData::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // The attributes kept here have the names CVST3PluginAdapter::SerializeTo writes, so the adapter
  // can load a state saved from this object.
  data_.WriteContentTo(stream);
  return true;
}

bool CVST3StateData::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.IsIncremental();
  // Decides what an absent attribute means. If data_ holds a controllerChunk and a full stream has
  // none, the old one is deleted so it cannot mix with the new state; an incremental stream leaves
  // it in place.
  auto keep = [&](const char* key, bool read) {
    if (!read && !incremental) data_.DeleteAttribute(key);
    return read;
  };
  int version = 0;
  const bool versionRead = keep("version", stream.ReadAttribute("version", version));
  if (versionRead) data_.WriteAttribute("version", version);
  bool bypassed = false;
  const bool bypassRead = keep("bypassed", stream.ReadAttribute("bypassed", bypassed));
  if (bypassRead) data_.WriteAttribute("bypassed", bypassed);
  bool chunkRead = false;
  for (const char* key : {"chunk", "controllerChunk"}) {
    unsigned char* bytes = nullptr;
    int size = 0;
    const bool read = keep(key, stream.ReadAttribute(key, bytes, size));
    if (read) data_.WriteAttribute(key, bytes, static_cast<unsigned long>(size));
    // Only the component's chunk counts towards success; controllerChunk is optional, as it is in
    // the adapter.
    if (std::strcmp(key, "chunk") == 0) chunkRead = read;
    // WriteAttribute has been given the bytes by now, and the buffer from ReadAttribute belongs to
    // this loop, so it is freed on each pass, read or not.
    delete[] bytes;
  }
  return (versionRead && bypassRead && chunkRead) || incremental;
}

}  // namespace Omber::Audio::VST3Host
