// An Audio Unit component for the host tool's tests: an effect that renders
// silence and reports, as a scripted unit does, that its script did not load,
// so that every run of it ends with the script's failure.

#include <Platform/SDK/AudioUnit/AUEffectBase.h>
#include <Platform/SDK/AudioUnit/AUPlugInDispatch.h>

#include <cstdlib>

namespace {

// The status report the host reads (a private property holding a CFStringRef).
constexpr AudioUnitPropertyID kStatusReportProperty = 64001;

class CScriptErrorUnit : public AUEffectBase {
 public:
  explicit CScriptErrorUnit(AudioComponentInstance instance) : AUEffectBase(instance) {}
  void PostConstructor() override { CreateElements(); }

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32& size, Boolean& writable) override {
    if (scope == kAudioUnitScope_Global && id == kStatusReportProperty) {
      size = sizeof(CFStringRef);
      writable = false;
      return noErr;
    }
    return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
  }
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       void* data) override {
    if (scope == kAudioUnitScope_Global && id == kStatusReportProperty) {
      *static_cast<CFStringRef*>(data) = CFStringCreateWithCString(
          nullptr, "status: 2 Error\nmessage: the test script does not compile\n", kCFStringEncodingUTF8);
      return noErr;
    }
    return AUEffectBase::GetProperty(id, scope, element, data);
  }
  OSStatus RenderBus(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32, UInt32 frames) override {
    GetOutput(0)->ZeroBuffers(frames);
    return noErr;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface* ScriptErrorUnitFactory(
    const AudioComponentDescription*) {
  auto* record =
      static_cast<AudioComponentPlugInInstance*>(std::calloc(1, APFactory<CScriptErrorUnit>::RecordSize()));
  if (record == nullptr) return nullptr;
  record->mPlugInInterface.Open = &AP_Open;
  record->mPlugInInterface.Close = &AP_Close;
  record->mPlugInInterface.Lookup = &AUBaseLookup;
  record->mPlugInInterface.reserved = nullptr;
  record->mConstruct = &APFactory<CScriptErrorUnit>::Construct;
  record->mDestruct = &APFactory<CScriptErrorUnit>::Destruct;
  return &record->mPlugInInterface;
}
