/*
 * Keeps the process-wide list of audio components and creates and disposes of their instances.
 * Registering adds a description and a factory, and finding walks the list in order of
 * registration. Creating an instance runs the factory, then the plug-in's Open; disposing runs
 * Close. One mutex guards the list and the per-instance maps, and it is released before Open or
 * Close runs, so a plug-in may call back into this code from there.
 */
#include <Platform/AudioToolbox/AudioComponent.h>

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

struct OpaqueAudioComponent {
  AudioComponentDescription description;
  CFStringRef name;
  UInt32 version;
  AudioComponentFactoryFunction factory;
};

namespace {

struct Registry {
  std::mutex lock;
  // Components live as long as the process: hosts keep their handles.
  std::vector<std::unique_ptr<OpaqueAudioComponent>> components;
  std::map<ComponentInstance, void*> storage;
  std::map<ComponentInstance, AudioComponent> owners;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // never destroyed: instances may outlive static destruction
  return *registry;
}

// Zero in a wanted field matches anything, so a description of all zeros finds every component.
// Zero in the registered description is no wildcard: a request for type 5 does not match it.
bool Matches(const AudioComponentDescription& have, const AudioComponentDescription& want) {
  return (want.componentType == 0 || want.componentType == have.componentType) &&
         (want.componentSubType == 0 || want.componentSubType == have.componentSubType) &&
         (want.componentManufacturer == 0 || want.componentManufacturer == have.componentManufacturer);
}

}  // namespace

extern "C" {

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory) {
  if (!inDesc || !inFactory) return nullptr;
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto component = std::make_unique<OpaqueAudioComponent>();
  component->description = *inDesc;
  // A private copy, so a name the caller later changes or releases does not affect the registry.
  component->name = inName ? CFStringCreateCopy(nullptr, inName) : CFSTR("");
  component->version = inVersion;
  component->factory = inFactory;
  registry.components.push_back(std::move(component));
  return registry.components.back().get();
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // Starting from null accepts the first match; otherwise entries are passed over up to and
  // including inComponent. Feeding each result back in lists all matches, and a handle not in the
  // list gives null.
  bool passed = inComponent == nullptr;
  for (const auto& component : registry.components) {
    if (!passed) {
      passed = component.get() == inComponent;
      continue;
    }
    if (!inDesc || Matches(component->description, *inDesc)) return component.get();
  }
  return nullptr;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc) {
  if (!inComponent || !outDesc) return paramErr;
  *outDesc = inComponent->description;
  return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
  if (!inComponent || !outVersion) return paramErr;
  *outVersion = inComponent->version;
  return noErr;
}

OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName) {
  if (!inComponent || !outName) return paramErr;
  *outName = static_cast<CFStringRef>(CFRetain(inComponent->name));
  return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance) {
  if (!inComponent || !outInstance) return paramErr;
  *outInstance = nullptr;
  AudioComponentPlugInInterface* plugin = inComponent->factory(&inComponent->description);
  // Without an interface there is nothing to close, and outInstance has already been set to null.
  if (!plugin) return -1;
  auto* instance = new (std::nothrow) ComponentInstanceRecord;
  if (!instance) return memFullErr;
  // The interface pointer is kept as a long in the first data slot; disposing and
  // AudioComponentInstanceGetInterface cast it back.
  instance->data[0] = reinterpret_cast<long>(plugin);
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Recorded before Open, so the plug-in can already ask for its own component while opening.
    // The scope ends the lock first, because std::mutex is not recursive and such a call would
    // otherwise deadlock.
    registry.owners[instance] = inComponent;
  }
  const OSStatus status = plugin->Open(plugin, instance);
  if (status != noErr) {
    // The interface's Close frees it whether or not the object was built.
    plugin->Close(plugin);
    Registry& registry = GetRegistry();
    {
      std::lock_guard<std::mutex> guard(registry.lock);
      registry.owners.erase(instance);
    }
    delete instance;
    return status;
  }
  *outInstance = instance;
  return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
  if (!inInstance) return badComponentInstance;
  auto* plugin = reinterpret_cast<AudioComponentPlugInInterface*>(inInstance->data[0]);
  // Close comes before the map entries are erased, so the plug-in can still reach its storage
  // while shutting down. Its status is returned, but the instance is deleted even when Close
  // fails.
  const OSStatus status = plugin ? plugin->Close(plugin) : noErr;
  Registry& registry = GetRegistry();
  {
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.owners.erase(inInstance);
    registry.storage.erase(inInstance);
  }
  delete inInstance;
  return status;
}

// Unknown, disposed and null instances are not in the map and give null.
AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.owners.find(inInstance);
  return found == registry.owners.end() ? nullptr : found->second;
}

// Reads the record directly and takes no lock, so the instance must not be disposed of during the
// call.
AudioComponentPlugInInterface* AudioComponentInstanceGetInterface(AudioComponentInstance inInstance) {
  return inInstance ? reinterpret_cast<AudioComponentPlugInInterface*>(inInstance->data[0]) : nullptr;
}

// The registry keeps just the pointer: setting again replaces it, and disposing drops the entry
// without freeing what it points to.
void SetComponentInstanceStorage(ComponentInstance inInstance, void* inStorage) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.storage[inInstance] = inStorage;
}

void* GetComponentInstanceStorage(ComponentInstance inInstance) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.storage.find(inInstance);
  return found == registry.storage.end() ? nullptr : found->second;
}
}
