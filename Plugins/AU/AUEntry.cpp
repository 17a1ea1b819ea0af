// The entry points of the Audio Unit component: the AudioComponent factory
// named in the bundle's Info.plist and the older Component Manager entry.
// Both refuse to create an instance when the plug-in factory says it cannot
// be created (it has told the user why); both build one CAUPlug per instance.

#include <Omber/System/OSXAutoReleasePool.h>
#include <Platform/SDK/AudioUnit/AUPlugInDispatch.h>
#include <Plugins/AU/AUEntry.h>
#include <Plugins/AU/AUPlug.h>
#include <Plugins/AU/AUPluginFactory.h>

#include <cstdlib>

namespace OmberExt::AUPlugin {

AudioComponentPlugInInterface* BuildAUPlugInterface(const AudioComponentDescription* inDesc) {
  if (inDesc == nullptr) return nullptr;
  const CAUFactoryFunctions& factory = GetAUFactoryFunctions();
  if (factory.checkCanCreatePlugin != nullptr && !factory.checkCanCreatePlugin()) return nullptr;
  auto* record = static_cast<AudioComponentPlugInInstance*>(std::calloc(1, APFactory<CAUPlug>::RecordSize()));
  if (record == nullptr) return nullptr;
  record->mPlugInInterface.Open = &AP_Open;
  record->mPlugInInterface.Close = &AP_Close;
  switch (inDesc->componentType) {
    case kAudioUnitType_MusicEffect:
    case kAudioUnitType_MIDIProcessor:
      record->mPlugInInterface.Lookup = &AUMIDILookup;
      break;
    case kAudioUnitType_MusicDevice:
      record->mPlugInInterface.Lookup = &AUMusicLookup;
      break;
    default:
      record->mPlugInInterface.Lookup = &AUBaseLookup;
      break;
  }
  record->mPlugInInterface.reserved = nullptr;
  record->mConstruct = &APFactory<CAUPlug>::Construct;
  record->mDestruct = &APFactory<CAUPlug>::Destruct;
  return &record->mPlugInInterface;
}

OSStatus DispatchAUPlugEntry(ComponentParameters* params, CAUPlug* obj) {
  // Objects the call autoreleases go with the call, for every selector.
  Omber::System::COSXAutoReleasePool pool;
  if (params != nullptr && params->what == kAudioComponentOpenSelect) {
    const CAUFactoryFunctions& factory = GetAUFactoryFunctions();
    if (factory.checkCanCreatePlugin != nullptr && !factory.checkCanCreatePlugin()) return -1;
  }
  return ComponentEntryPoint<CAUPlug>::Dispatch(params, obj);
}

}  // namespace OmberExt::AUPlugin
