// The state and presets of CAUPlug: the plug-in state in the ClassInfo under
// "VLM_PluginState", the factory presets by number.

#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Plugins/AU/AUPlug.h>

#include <cstring>
#include <memory>
#include <string>

namespace OmberExt::AUPlugin {

OSStatus CAUPlug::SaveState(CFPropertyListRef* outData) {
  const OSStatus status = AUMIDIEffectBase::SaveState(outData);
  if (status != noErr) return status;
  Omber::Serialization::CXmlDataObject state("Preset",
                                             Omber::Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (!internals_->SaveTo(state)) return noErr;
  char* text = nullptr;
  if (!state.SaveToString(text) || text == nullptr) return noErr;
  // The text with its terminating zero.
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text),
                                static_cast<CFIndex>(std::strlen(text) + 1));
  delete[] text;
  auto dict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(*outData));
  CFDictionarySetValue(dict, __CFStringMakeConstantString(kAUPlugStateKey), data);
  CFRelease(data);
  return noErr;
}

OSStatus CAUPlug::RestoreState(CFPropertyListRef inData) {
  // The plug-in state is parsed first: a class info whose plug-in state is no
  // XML text is refused before anything of it is restored.
  const void* value = inData != nullptr && CFGetTypeID(inData) == CFDictionaryGetTypeID()
                          ? CFDictionaryGetValue(static_cast<CFDictionaryRef>(inData),
                                                 __CFStringMakeConstantString(kAUPlugStateKey))
                          : nullptr;
  auto state = std::make_unique<Omber::Serialization::CXmlDataObject>(
      "Preset", Omber::Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (value != nullptr) {
    if (CFGetTypeID(value) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    const auto data = static_cast<CFDataRef>(value);
    const char* bytes = reinterpret_cast<const char*>(CFDataGetBytePtr(data));
    CFIndex length = CFDataGetLength(data);
    // The stored terminating zero is no part of the XML text.
    while (bytes != nullptr && length > 0 && bytes[length - 1] == '\0') --length;
    if (bytes == nullptr || !state->LoadFromString(bytes, static_cast<unsigned long>(length))) {
      // Refused whole: said, so that the host's refusal has its reason.
      Omber::CoreUtilities::LogDiagnostic(Omber::Core::IMessageLog::kWarning,
                                          "State not restored: the state does not parse: %s",
                                          state->GetLoadError());
      return kAudioUnitErr_InvalidPropertyValue;
    }
  }
  if (value == nullptr) return AUMIDIEffectBase::RestoreState(inData);
  // The SDK's part and the internals' state as they stand, to go back to when
  // the internals refuse the plug-in state: the SDK's part sets parameters
  // first, in single precision, so the internals' exact text is put back
  // after it.
  CFPropertyListRef before = nullptr;
  if (AUMIDIEffectBase::SaveState(&before) != noErr) before = nullptr;
  std::string internalsBefore;
  const bool haveInternals = internals_->SaveStateText(internalsBefore);
  OSStatus status = AUMIDIEffectBase::RestoreState(inData);
  const bool loaded = status == noErr && internals_->LoadFrom(*state);
  // The parsed document is freed before the undo step records the restored
  // state: the two are never held at once.
  state.reset();
  if (loaded) {
    internals_->GetHistory().AddItem();
  } else {
    if (status == noErr)
      Omber::CoreUtilities::LogDiagnostic(Omber::Core::IMessageLog::kWarning, "State not restored: %s",
                                          internals_->GetLastError());
    if (before != nullptr) AUMIDIEffectBase::RestoreState(before);
    if (haveInternals) internals_->LoadStateText(internalsBefore);
    if (status == noErr) status = kAudioUnitErr_InvalidPropertyValue;
  }
  if (before != nullptr) CFRelease(before);
  return status;
}

OSStatus CAUPlug::GetPresets(CFArrayRef* outData) const {
  if (outData == nullptr) return noErr;
  Omber::Containers::IVector<Omber::Audio::Plugin::IPreset>& presets = internals_->GetFactoryPresets();
  const int count = presets.GetCount();
  while (static_cast<int>(presets_.size()) < count) presets_.push_back({0, nullptr});
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, count, nullptr);
  for (int i = 0; i < count; ++i) {
    AUPreset& record = presets_[static_cast<size_t>(i)];
    if (record.presetName != nullptr) CFRelease(record.presetName);
    record.presetNumber = i;
    const char* name = presets.Item(i).GetPresetName();
    record.presetName =
        CFStringCreateWithCString(nullptr, name != nullptr ? name : "", kCFStringEncodingUTF8);
    CFArrayAppendValue(array, &record);
  }
  *outData = array;
  return noErr;
}

OSStatus CAUPlug::NewFactoryPresetSet(const AUPreset& inNewFactoryPreset) {
  Omber::Containers::IVector<Omber::Audio::Plugin::IPreset>& presets = internals_->GetFactoryPresets();
  const SInt32 number = inNewFactoryPreset.presetNumber;
  if (number < 0 || number >= presets.GetCount()) return kAudioUnitErr_InvalidProperty;
  Omber::Audio::Plugin::IPreset& preset = presets.Item(number);
  preset.UsePreset();
  // A preset refused whole (said on the diagnostic log) leaves the settings and the current preset
  // as they were, and the host is told.
  const char* refusal = internals_->GetLastError();
  if (refusal != nullptr && *refusal != 0) return kAudioUnitErr_InvalidPropertyValue;
  const char* name = preset.GetPresetName();
  internals_->GetHistory().AddItem();
  AUPreset current{number,
                   CFStringCreateWithCString(nullptr, name != nullptr ? name : "", kCFStringEncodingUTF8)};
  const OSStatus status = SetAFactoryPresetAsCurrent(current);
  // The base keeps its own reference.
  CFRelease(current.presetName);
  return status;
}

}  // namespace OmberExt::AUPlugin
