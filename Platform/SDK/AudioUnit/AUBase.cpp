/*
 * Implements the host-facing side of an audio unit: elements per scope, properties, parameters,
 * saved state, presets and rendering. Property calls go through the Dispatch methods, which answer
 * the standard IDs here and hand the rest to GetPropertyInfo, GetProperty and SetProperty.
 * Elements have to exist (CreateElements) before DoInitialize allocates their buffers, and
 * DoRender refuses to run until that has succeeded. Bus counts, buffer ownership and the slice
 * size are frozen while the unit is initialized, because those buffers depend on them. Property
 * listeners have their own lock, and a removal can wait for calls still in flight.
 */
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/SDK/AudioUnit/AUBase.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The caller owns the returned number; SaveState passes it to its put helper, which releases it.
CFNumberRef MakeNumber(SInt32 value) {
  return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

// Returns false for a missing key, a value of another type or a number that does not fit 32 signed
// bits. The null test comes first because CFGetTypeID must not be given null.
bool ReadNumber(CFDictionaryRef dict, CFStringRef key, SInt32& value) {
  const void* number = CFDictionaryGetValue(dict, key);
  return number && CFGetTypeID(number) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &value);
}

// Appends the most significant byte first, so 0x01020304 becomes 01 02 03 04 whatever the
// machine's byte order. GetBig32 is the inverse.
void PutBig32(std::vector<UInt8>& bytes, UInt32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(value >> shift));
}

// The bytes are widened to UInt32 before shifting; a plain byte of 0x80 or more would be promoted
// to int and shifted into its sign bit. The caller guarantees four readable bytes.
UInt32 GetBig32(const UInt8* bytes) {
  return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | bytes[3];
}

// Gate for the formats DispatchSetProperty accepts; DoRender relies on it when it counts
// sizeof(float) per sample. A NaN rate fails too, since the comparison with 0 is false. The
// channel count must be 1 to 64.
bool IsSupportedFormat(const AudioStreamBasicDescription& format) {
  // Linear PCM in 32-bit floats, interleaved or not, at a positive rate.
  return format.mFormatID == kAudioFormatLinearPCM && (format.mFormatFlags & kAudioFormatFlagIsFloat) &&
         format.mBitsPerChannel == 32 && format.mSampleRate > 0.0 && format.mChannelsPerFrame > 0 &&
         format.mChannelsPerFrame <= 64;
}

}  // namespace

// Only notes the wanted element counts; the elements themselves are made later by CreateElements.
AUBase::AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements)
    : ComponentBase(inInstance),
      mGlobal(*this, kAudioUnitScope_Global),
      mInputs(*this, kAudioUnitScope_Input),
      mOutputs(*this, kAudioUnitScope_Output),
      mInitialInputs(numInputElements),
      mInitialOutputs(numOutputElements) {
  // A render time no host gives, so that the first render is a new cycle.
  mCurrentRenderTime.mSampleTime = -1.0;
  // The preset name is never null from here on: SetAFactoryPresetAsCurrent refuses a null one, and
  // SaveState and the PresentPreset property retain the name without testing it.
  mCurrentPreset.presetName = CFSTR("Untitled");
}

AUBase::~AUBase() {
  if (mCurrentPreset.presetName) CFRelease(mCurrentPreset.presetName);
}

// May be called repeatedly; the flag makes later calls do nothing, so bus counts changed since
// through SetBusCount are not set back to the initial ones.
void AUBase::CreateElements() {
  if (mElementsCreated) return;
  mElementsCreated = true;
  mGlobal.SetNumberOfElements(1);
  mInputs.SetNumberOfElements(mInitialInputs);
  mOutputs.SetNumberOfElements(mInitialOutputs);
}

// Hands out a new heap object that the caller has to take over. Input and output get element types
// of their own; the global scope, like any other value, gets the plain AUElement.
AUElement* AUBase::CreateElement(AudioUnitScope scope, AudioUnitElement) {
  switch (scope) {
    case kAudioUnitScope_Input:
      return new AUInputElement(*this);
    case kAudioUnitScope_Output:
      return new AUOutputElement(*this);
    default:
      return new AUElement(*this);
  }
}

// Calling it on an initialized unit succeeds without doing anything. The unit's own Initialize
// runs first, and when it fails no buffer is allocated and the unit stays uninitialized, so the
// host can correct the setup and try again. Each buffer is sized for mMaxFramesPerSlice, the same
// limit DoRender checks against.
OSStatus AUBase::DoInitialize() {
  if (mInitialized) return noErr;
  const OSStatus status = Initialize();
  if (status != noErr) return status;
  for (UInt32 i = 0; i < mInputs.GetNumberOfElements(); ++i)
    if (AUIOElement* element = mInputs.GetIOElement(i)) element->AllocateBuffer(mMaxFramesPerSlice);
  for (UInt32 i = 0; i < mOutputs.GetNumberOfElements(); ++i)
    if (AUIOElement* element = mOutputs.GetIOElement(i)) element->AllocateBuffer(mMaxFramesPerSlice);
  mInitialized = true;
  return noErr;
}

// Cleanup runs only as the counterpart of a successful DoInitialize; a second call, or one after a
// failed initialization, does nothing.
void AUBase::DoCleanup() {
  if (!mInitialized) return;
  Cleanup();
  mInitialized = false;
}

// The base has no signal history to clear, so it accepts any scope and element.
OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement) {
  return noErr;
}

// Throws for a scope other than global, input or output, so callers that want a status instead
// must test the scope beforehand.
AUScope& AUBase::GetScope(AudioUnitScope inScope) {
  switch (inScope) {
    case kAudioUnitScope_Global:
      return mGlobal;
    case kAudioUnitScope_Input:
      return mInputs;
    case kAudioUnitScope_Output:
      return mOutputs;
    default:
      throw CAXException("GetScope", kAudioUnitErr_InvalidScope);
  }
}

AUElement* AUBase::GetElement(AudioUnitScope inScope, AudioUnitElement inElement) {
  // Tested here because GetScope would throw; callers of GetElement expect null for an unknown
  // scope just as for an unknown element. The three scopes are numbered 0 to 2, with output the
  // last.
  if (inScope > kAudioUnitScope_Output) return nullptr;
  return GetScope(inScope).GetElement(inElement);
}

// Throws instead of returning null, which lets the property cases use the result at once. The
// global scope counts as an invalid element here, since its elements carry no stream. DoRender
// turns such exceptions into a status, while the property dispatchers let them pass to their
// caller.
AUIOElement* AUBase::GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement) {
  AUIOElement* element = inScope == kAudioUnitScope_Input || inScope == kAudioUnitScope_Output
                             ? GetScope(inScope).GetIOElement(inElement)
                             : nullptr;
  if (!element) throw CAXException("GetIOElement", kAudioUnitErr_InvalidElement);
  return element;
}

AUInputElement& AUBase::Input(AudioUnitElement inElement) {
  AUInputElement* element = GetInput(inElement);
  if (!element) throw CAXException("Input", kAudioUnitErr_InvalidElement);
  return *element;
}

AUOutputElement& AUBase::Output(AudioUnitElement inElement) {
  AUOutputElement* element = GetOutput(inElement);
  if (!element) throw CAXException("Output", kAudioUnitErr_InvalidElement);
  return *element;
}

AUElement& AUBase::Globals(AudioUnitElement inElement) {
  AUElement* element = mGlobal.GetElement(inElement);
  if (!element) throw CAXException("Globals", kAudioUnitErr_InvalidElement);
  return *element;
}

// Refused while initialized: DoInitialize allocates buffers just for the elements that exist at
// that moment, so a bus added later would have none. The global scope keeps its single element.
OSStatus AUBase::SetBusCount(AudioUnitScope inScope, UInt32 inCount) {
  if (IsInitialized()) return kAudioUnitErr_Initialized;
  if (inScope != kAudioUnitScope_Input && inScope != kAudioUnitScope_Output)
    return kAudioUnitErr_InvalidScope;
  GetScope(inScope).SetNumberOfElements(inCount);
  return noErr;
}

// A count of 0 says the unit states no channel restrictions, and DispatchGetPropertyInfo then
// reports the property as invalid. An override must accept a null outInfo, which is how the count
// alone is asked for.
UInt32 AUBase::SupportedNumChannels(const AUChannelInfo** outInfo) {
  if (outInfo) *outInfo = nullptr;
  return 0;
}

// Reached from DispatchSetProperty once the format is known to be supported, different from the
// current one and writable. A unit that must react to a format change can do so here, with the
// previous format at hand.
OSStatus AUBase::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                    const AudioStreamBasicDescription&,
                                    const AudioStreamBasicDescription& inNewFormat) {
  return GetIOElement(inScope, inElement)->SetStreamFormat(inNewFormat);
}

// Properties -------------------------------------------------------------------

OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, UInt32& outDataSize,
                                         Boolean& outWritable) {
  // Read-only properties rely on this default, since their cases never touch outWritable. On an
  // error outDataSize may be left as the caller had it.
  outWritable = false;
  const bool ioScope = inScope == kAudioUnitScope_Input || inScope == kAudioUnitScope_Output;
  switch (inID) {
    case kAudioUnitProperty_ClassInfo:
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(CFPropertyListRef);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_MakeConnection:
      if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
      if (!GetElement(inScope, inElement)) return kAudioUnitErr_InvalidElement;
      outDataSize = sizeof(AudioUnitConnection);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_SetRenderCallback:
      if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
      if (!GetElement(inScope, inElement)) return kAudioUnitErr_InvalidElement;
      outDataSize = sizeof(AURenderCallbackStruct);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat:
    case kAudioUnitProperty_ShouldAllocateBuffer:
      if (!ioScope) return kAudioUnitErr_InvalidScope;
      if (!GetElement(inScope, inElement)) return kAudioUnitErr_InvalidElement;
      outDataSize = inID == kAudioUnitProperty_SampleRate     ? sizeof(Float64)
                    : inID == kAudioUnitProperty_StreamFormat ? sizeof(AudioStreamBasicDescription)
                                                              : sizeof(UInt32);
      outWritable =
          inID == kAudioUnitProperty_ShouldAllocateBuffer || StreamFormatWritable(inScope, inElement);
      return noErr;
    case kAudioUnitProperty_ElementCount:
      if (inScope > kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(UInt32);
      outWritable = BusCountWritable(inScope);
      return noErr;
    case kAudioUnitProperty_ElementName:
      if (!GetElement(inScope, inElement)) return kAudioUnitErr_InvalidElement;
      outDataSize = sizeof(CFStringRef);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_ParameterList: {
      UInt32 count = 0;
      // A null list asks for the count alone. Three parameters give 3 * 4 = 12 bytes; a scope
      // without parameters gives size 0 and still succeeds, unlike the channel and layout tag
      // lists below, where an empty list means the property does not exist.
      const OSStatus status = GetParameterList(inScope, nullptr, count);
      if (status != noErr) return status;
      outDataSize = count * sizeof(AudioUnitParameterID);
      return noErr;
    }
    case kAudioUnitProperty_ParameterInfo:
      outDataSize = sizeof(AudioUnitParameterInfo);
      return noErr;
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      // A unit without a tail hides the property altogether instead of reporting a tail of zero
      // seconds.
      if (inID == kAudioUnitProperty_TailTime && !SupportsTail()) return kAudioUnitErr_InvalidProperty;
      outDataSize = sizeof(Float64);
      return noErr;
    case kAudioUnitProperty_MaximumFramesPerSlice:
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(UInt32);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      const UInt32 count = SupportedNumChannels(nullptr);
      if (count == 0) return kAudioUnitErr_InvalidProperty;
      outDataSize = count * sizeof(AUChannelInfo);
      return noErr;
    }
    case kAudioUnitProperty_AudioChannelLayout: {
      if (!ioScope) return kAudioUnitErr_InvalidScope;
      AUIOElement* element = GetScope(inScope).GetIOElement(inElement);
      if (!element) return kAudioUnitErr_InvalidElement;
      // With a null destination the element returns just the size of its layout and fills in
      // whether it can be set. A size of 0 means it has no layout, which becomes an invalid
      // property.
      outDataSize = element->GetAudioChannelLayout(nullptr, outWritable);
      return outDataSize == 0 ? kAudioUnitErr_InvalidProperty : noErr;
    }
    case kAudioUnitProperty_SupportedChannelLayoutTags: {
      if (!ioScope) return kAudioUnitErr_InvalidScope;
      AUIOElement* element = GetScope(inScope).GetIOElement(inElement);
      if (!element) return kAudioUnitErr_InvalidElement;
      const UInt32 count = element->GetChannelLayoutTags(nullptr);
      if (count == 0) return kAudioUnitErr_InvalidProperty;
      outDataSize = count * sizeof(AudioChannelLayoutTag);
      return noErr;
    }
    case kAudioUnitProperty_FactoryPresets:
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      // Probes for presets without fetching them, so an override of GetPresets has to accept a
      // null pointer and must not write through it.
      if (GetPresets(nullptr) != noErr) return kAudioUnitErr_InvalidProperty;
      outDataSize = sizeof(CFArrayRef);
      return noErr;
    case kAudioUnitProperty_PresentPreset:
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(AUPreset);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_HostCallbacks:
      if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(HostCallbackInfo);
      outWritable = true;
      return noErr;
    default:
      // IDs not handled above belong to the derived unit. One that answers here needs matching
      // cases in GetProperty and, if writable, SetProperty.
      return GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
  }
}

// No size is passed in, so outData must already have room for what DispatchGetPropertyInfo reports
// for the same ID, scope and element.
OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, void* outData) {
  switch (inID) {
    case kAudioUnitProperty_ClassInfo:
      return SaveState(static_cast<CFPropertyListRef*>(outData));
    case kAudioUnitProperty_SampleRate:
      *static_cast<Float64*>(outData) = GetIOElement(inScope, inElement)->GetStreamFormat().mSampleRate;
      return noErr;
    case kAudioUnitProperty_StreamFormat:
      *static_cast<AudioStreamBasicDescription*>(outData) =
          GetIOElement(inScope, inElement)->GetStreamFormat();
      return noErr;
    case kAudioUnitProperty_ShouldAllocateBuffer:
      *static_cast<UInt32*>(outData) = GetIOElement(inScope, inElement)->WillAllocateBuffer() ? 1 : 0;
      return noErr;
    case kAudioUnitProperty_ElementCount:
      *static_cast<UInt32*>(outData) = GetScope(inScope).GetNumberOfElements();
      return noErr;
    case kAudioUnitProperty_ElementName: {
      AUElement* element = GetElement(inScope, inElement);
      if (!element) return kAudioUnitErr_InvalidElement;
      // An element without a name reports the property as not in use, which also keeps null away
      // from CFRetain. When there is a name, the caller receives a reference of its own and has to
      // release it.
      if (!element->GetName()) return kAudioUnitErr_PropertyNotInUse;
      *static_cast<CFStringRef*>(outData) = static_cast<CFStringRef>(CFRetain(element->GetName()));
      return noErr;
    }
    case kAudioUnitProperty_ParameterList: {
      UInt32 count = 0;
      return GetParameterList(inScope, static_cast<AudioUnitParameterID*>(outData), count);
    }
    case kAudioUnitProperty_ParameterInfo:
      // For this property the element argument carries the parameter's ID, not an element number.
      return GetParameterInfo(inScope, inElement, *static_cast<AudioUnitParameterInfo*>(outData));
    case kAudioUnitProperty_Latency:
      *static_cast<Float64*>(outData) = GetLatency();
      return noErr;
    case kAudioUnitProperty_TailTime:
      *static_cast<Float64*>(outData) = GetTailTime();
      return noErr;
    case kAudioUnitProperty_MaximumFramesPerSlice:
      *static_cast<UInt32*>(outData) = mMaxFramesPerSlice;
      return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
      const AUChannelInfo* info = nullptr;
      const UInt32 count = SupportedNumChannels(&info);
      // Copies the whole table, with the same count that determined the size in
      // DispatchGetPropertyInfo; the two agree only if SupportedNumChannels answers the same each
      // time.
      if (count && info) std::memcpy(outData, info, count * sizeof(AUChannelInfo));
      return noErr;
    }
    case kAudioUnitProperty_AudioChannelLayout: {
      Boolean writable = false;
      return GetIOElement(inScope, inElement)
                     ->GetAudioChannelLayout(static_cast<AudioChannelLayout*>(outData), writable)
                 ? noErr
                 : kAudioUnitErr_InvalidProperty;
    }
    case kAudioUnitProperty_SupportedChannelLayoutTags:
      GetIOElement(inScope, inElement)->GetChannelLayoutTags(static_cast<AudioChannelLayoutTag*>(outData));
      return noErr;
    case kAudioUnitProperty_FactoryPresets:
      return GetPresets(static_cast<CFArrayRef*>(outData));
    case kAudioUnitProperty_PresentPreset: {
      AUPreset* preset = static_cast<AUPreset*>(outData);
      preset->presetNumber = mCurrentPreset.presetNumber;
      // The extra reference belongs to the caller, so the name stays valid for it even after
      // another preset becomes current.
      preset->presetName = static_cast<CFStringRef>(CFRetain(mCurrentPreset.presetName));
      return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
      *static_cast<HostCallbackInfo*>(outData) = mHostCallbackInfo;
      return noErr;
    default:
      return GetProperty(inID, inScope, inElement, outData);
  }
}

// Each case checks the data size before it reads the value, because inData is untyped. Larger
// sizes are accepted and the excess is ignored.
OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
  switch (inID) {
    case kAudioUnitProperty_ClassInfo:
      if (inDataSize < sizeof(CFPropertyListRef)) return kAudioUnitErr_InvalidPropertyValue;
      return RestoreState(*static_cast<const CFPropertyListRef*>(inData));
    case kAudioUnitProperty_MakeConnection: {
      if (inDataSize < sizeof(AudioUnitConnection)) return kAudioUnitErr_InvalidPropertyValue;
      const auto& connection = *static_cast<const AudioUnitConnection*>(inData);
      // The destination comes from the connection itself and inElement is not consulted. Input
      // throws when that bus does not exist.
      Input(connection.destInputNumber).SetConnection(connection);
      return noErr;
    }
    case kAudioUnitProperty_SetRenderCallback: {
      if (inDataSize < sizeof(AURenderCallbackStruct)) return kAudioUnitErr_InvalidPropertyValue;
      const auto& callback = *static_cast<const AURenderCallbackStruct*>(inData);
      Input(inElement).SetInputCallback(callback.inputProc, callback.inputProcRefCon);
      return noErr;
    }
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat: {
      AUIOElement* element = GetIOElement(inScope, inElement);
      // Starts from the current format so that a sample rate change keeps everything else: setting
      // 48000 on a 44100 Hz stereo bus leaves the channels and flags as they are.
      AudioStreamBasicDescription format = element->GetStreamFormat();
      if (inID == kAudioUnitProperty_SampleRate) {
        if (inDataSize < sizeof(Float64)) return kAudioUnitErr_InvalidPropertyValue;
        format.mSampleRate = *static_cast<const Float64*>(inData);
      } else {
        if (inDataSize < sizeof(AudioStreamBasicDescription)) return kAudioUnitErr_InvalidPropertyValue;
        format = *static_cast<const AudioStreamBasicDescription*>(inData);
      }
      if (!IsSupportedFormat(format)) return kAudioUnitErr_FormatNotSupported;
      const AudioStreamBasicDescription previous = element->GetStreamFormat();
      // Setting the format already in use succeeds even while formats are not writable, so this
      // test has to stay ahead of the one for writability. The comparison is bytewise, so a
      // difference in any field counts as a change.
      if (std::memcmp(&previous, &format, sizeof format) == 0) return noErr;
      if (!StreamFormatWritable(inScope, inElement)) return kAudioUnitErr_PropertyNotWritable;
      return ChangeStreamFormat(inScope, inElement, previous, format);
    }
    case kAudioUnitProperty_ShouldAllocateBuffer:
      if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
      // DoInitialize allocates the buffers, so whether an element has memory of its own must be
      // settled before that.
      if (IsInitialized()) return kAudioUnitErr_Initialized;
      GetIOElement(inScope, inElement)->SetWillAllocateBuffer(*static_cast<const UInt32*>(inData) != 0);
      return noErr;
    case kAudioUnitProperty_ElementCount:
      if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
      if (!BusCountWritable(inScope)) return kAudioUnitErr_PropertyNotWritable;
      return SetBusCount(inScope, *static_cast<const UInt32*>(inData));
    case kAudioUnitProperty_ElementName: {
      if (inDataSize < sizeof(CFStringRef)) return kAudioUnitErr_InvalidPropertyValue;
      AUElement* element = GetElement(inScope, inElement);
      if (!element) return kAudioUnitErr_InvalidElement;
      element->SetName(*static_cast<const CFStringRef*>(inData));
      return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
      if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
      // The buffers are allocated for this many frames and DoRender lets slices up to it through;
      // raising it on an initialized unit would admit slices longer than the buffers.
      if (IsInitialized()) return kAudioUnitErr_Initialized;
      if (*static_cast<const UInt32*>(inData) == 0) return kAudioUnitErr_InvalidPropertyValue;
      mMaxFramesPerSlice = *static_cast<const UInt32*>(inData);
      return noErr;
    case kAudioUnitProperty_AudioChannelLayout:
      // The minimum is the header without channel descriptions, as a layout given by its tag alone
      // needs none. That is three 32-bit fields, 12 bytes, whereas sizeof would also demand the
      // one description the struct declares.
      if (inDataSize < offsetof(AudioChannelLayout, mChannelDescriptions))
        return kAudioUnitErr_InvalidPropertyValue;
      return GetIOElement(inScope, inElement)
          ->SetAudioChannelLayout(*static_cast<const AudioChannelLayout*>(inData));
    case kAudioUnitProperty_PresentPreset: {
      if (inDataSize < sizeof(AUPreset)) return kAudioUnitErr_InvalidPropertyValue;
      const AUPreset& preset = *static_cast<const AUPreset*>(inData);
      // Numbers from 0 up name factory presets, which the derived unit has to load. Negative ones
      // are the user's: nothing is loaded, only the name and number become current, so a name is
      // required.
      if (preset.presetNumber >= 0) return NewFactoryPresetSet(preset);
      if (!preset.presetName) return kAudioUnitErr_InvalidPropertyValue;
      return SetAFactoryPresetAsCurrent(preset);
    }
    case kAudioUnitProperty_HostCallbacks: {
      // A host may pass a shorter struct. Clearing first leaves the callbacks it did not supply
      // null instead of keeping those of an earlier call, and the min keeps a longer one from
      // writing past the member.
      mHostCallbackInfo = HostCallbackInfo{};
      std::memcpy(&mHostCallbackInfo, inData, std::min<size_t>(inDataSize, sizeof mHostCallbackInfo));
      return noErr;
    }
    default:
      return SetProperty(inID, inScope, inElement, inData, inDataSize);
  }
}

OSStatus AUBase::DispatchRemovePropertyValue(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement) {
  // The channel layout is the only property that can be removed; the others always have a value.
  if (inID == kAudioUnitProperty_AudioChannelLayout)
    return GetIOElement(inScope, inElement)->RemoveAudioChannelLayout();
  return kAudioUnitErr_InvalidPropertyValue;
}

// Default for units with no properties of their own, as are GetProperty and SetProperty below:
// every ID the dispatchers pass on is unknown.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32) {
  return kAudioUnitErr_InvalidProperty;
}

// Ends a listener's call: lists it no more and wakes the removals waiting for it.
class AUBase::EndOfListenerCall {
 public:
  // Must be constructed with the lock released, because the destructor takes it again. It keeps
  // references, so the call entry and the lock have to outlive it.
  EndOfListenerCall(AUBase& unit, PropertyListenerCall& call, std::unique_lock<std::mutex>& lock)
      : mUnit(unit), mCall(call), mLock(lock) {}
  EndOfListenerCall(const EndOfListenerCall&) = delete;
  EndOfListenerCall& operator=(const EndOfListenerCall&) = delete;
  ~EndOfListenerCall() {
    // Runs when the listener returns and also when it throws, so the entry, which lives on the
    // caller's stack, never stays in the list after its frame is gone. The lock is left held, as
    // the loop in PropertyChanged needs it for its next search.
    mLock.lock();
    for (PropertyListenerCall** link = &mUnit.mPropertyListenerCalls; *link != nullptr; link = &(*link)->next)
      if (*link == &mCall) {
        *link = mCall.next;
        break;
      }
    if (mUnit.mListenerRemovalsWaiting > 0) mUnit.mPropertyListenerCallEnded.notify_all();
  }

 private:
  AUBase& mUnit;
  PropertyListenerCall& mCall;
  std::unique_lock<std::mutex>& mLock;
};

void AUBase::PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement) {
  // One listener at a time is picked under the lock and called outside it: a
  // listener may add or remove listeners, and a render thread that reports a
  // change never waits for another thread's listeners. The walk goes by
  // serial, not by position, so that removals meanwhile make it skip nothing;
  // listeners added after it began have serials past `end`.
  std::unique_lock<std::mutex> lock(mPropertyListenersLock);
  // With listeners 3, 5 and 8 and a next serial of 9, the walk calls 3 and then searches from 4.
  // If 5 was removed meanwhile it finds 8, and one added during the walk has serial 9 and is left
  // for the next change.
  const UInt64 end = mNextListenerSerial;
  UInt64 from = 0;
  for (;;) {
    // The binary search needs the list sorted by serial. It is, because AddPropertyListener
    // appends rising serials and erasing keeps the order.
    auto next = std::lower_bound(
        mPropertyListeners.begin(), mPropertyListeners.end(), from,
        [](const PropertyListener& listener, UInt64 serial) { return listener.serial < serial; });
    while (next != mPropertyListeners.end() && next->serial < end && next->property != inID) ++next;
    if (next == mPropertyListeners.end() || next->serial >= end) return;
    // The position is noted as a serial because the iterator may be invalid as soon as the lock is
    // released and another thread adds or removes a listener.
    from = next->serial + 1;
    // Listed before the lock is released, so that a removal on another thread either takes the
    // listener out before it is picked or sees this call and waits. The entry goes to the front of
    // the list, so nested reports from within a listener simply stack up.
    PropertyListenerCall call{*next, std::this_thread::get_id(), mPropertyListenerCalls};
    mPropertyListenerCalls = &call;
    lock.unlock();
    const EndOfListenerCall ending(*this, call, lock);
    call.listener.proc(call.listener.userData, GetComponentInstance(), inID, inScope, inElement);
  }
}

// The same procedure may be registered more than once for a property; each registration has its
// own serial and is called separately.
OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc proc,
                                     void* userData) {
  if (!proc) return paramErr;
  std::lock_guard<std::mutex> guard(mPropertyListenersLock);
  mPropertyListeners.push_back({inID, proc, userData, mNextListenerSerial++});
  return noErr;
}

// Must be called with mPropertyListenersLock held, as it walks the shared list of calls. Calls on
// the current thread never count. With fromItsOwnCall set, calls that have already removed the
// listener from within themselves do not count either.
bool AUBase::IsListenerCalledElsewhere(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc proc,
                                       void* userData, bool fromItsOwnCall) const {
  const std::thread::id self = std::this_thread::get_id();
  for (const PropertyListenerCall* call = mPropertyListenerCalls; call != nullptr; call = call->next)
    if (call->thread != self && call->listener.property == inID && call->listener.proc == proc &&
        call->listener.userData == userData && !(fromItsOwnCall && call->removedItself))
      return true;
  return false;
}

// Removes every registration with this property, procedure and user data, duplicates included, and
// succeeds even when there was none. It may block until the listener has returned on other
// threads, so the caller must not hold a lock which that listener needs.
OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc proc,
                                        void* userData) {
  std::unique_lock<std::mutex> lock(mPropertyListenersLock);
  std::erase_if(mPropertyListeners, [&](const PropertyListener& l) {
    return l.property == inID && l.proc == proc && l.userData == userData;
  });
  // A removal made from a call of the listener itself: that call, and any
  // other call of it on this thread, is past its removal from here on.
  const std::thread::id self = std::this_thread::get_id();
  bool fromItsOwnCall = false;
  // All matching calls of this thread are marked, not just the innermost, since a listener can be
  // entered again through a property change it causes itself.
  for (PropertyListenerCall* call = mPropertyListenerCalls; call != nullptr; call = call->next)
    if (call->thread == self && call->listener.property == inID && call->listener.proc == proc &&
        call->listener.userData == userData) {
      call->removedItself = true;
      fromItsOwnCall = true;
    }
  // No report picks the listener any more; calls already in flight on other
  // threads end before the caller may free the user data. A call on this
  // thread is further up its own stack and cannot end first. A removal from
  // the listener's own call does not wait either for calls on other threads
  // that have removed it from themselves: those wait for nobody and go on
  // past their removal as this call does, so the two never wait for each
  // other. A removal from outside the listener waits for every call.
  // Removals waiting on other threads may have waited for this call.
  if (fromItsOwnCall && mListenerRemovalsWaiting > 0) mPropertyListenerCallEnded.notify_all();
  // Suppose threads A and B are both inside the listener and both remove it. A marks its call,
  // finds B's unmarked and waits. B marks its own, wakes A, finds A's marked and goes on. A then
  // checks again, finds B's marked and goes on too.
  if (IsListenerCalledElsewhere(inID, proc, userData, fromItsOwnCall)) {
    // Counted under the lock so that finishing calls notify only when somebody waits. The wait
    // releases the lock, without which no call could take itself off the list.
    ++mListenerRemovalsWaiting;
    mPropertyListenerCallEnded.wait(
        lock, [&] { return !IsListenerCalledElsewhere(inID, proc, userData, fromItsOwnCall); });
    --mListenerRemovalsWaiting;
  }
  return noErr;
}

// Parameters -------------------------------------------------------------------

OSStatus AUBase::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              AudioUnitParameterValue& outValue) {
  AUElement* element = GetElement(inScope, inElement);
  if (!element) return kAudioUnitErr_InvalidElement;
  // Checked separately because the value read from the element carries no sign of failure.
  if (!element->HasParameterID(inID)) return kAudioUnitErr_InvalidParameter;
  outValue = element->GetParameter(inID);
  return noErr;
}

// The last argument is ignored, so the value reaches the element at once, whatever position within
// the slice was asked for.
OSStatus AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              AudioUnitParameterValue inValue, UInt32) {
  AUElement* element = GetElement(inScope, inElement);
  if (!element) return kAudioUnitErr_InvalidElement;
  return element->SetParameter(inID, inValue) ? noErr : kAudioUnitErr_InvalidParameter;
}

// The base knows no parameter descriptions; a unit with parameters has to override this.
OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
  return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterList(AudioUnitScope inScope, AudioUnitParameterID* outList, UInt32& outCount) {
  if (inScope > kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
  // The parameters of element 0 of the scope (the global scope's only element).
  AUElement* element = GetScope(inScope).GetElement(0);
  // outCount is set even when no list is wanted. The caller gets no protection against a short
  // list: it must have room for the count of an earlier call with a null list.
  outCount = element ? element->GetNumberOfParameters() : 0;
  if (outList && element) element->GetParameterList(outList);
  return noErr;
}

// State and presets -------------------------------------------------------------

OSStatus AUBase::SaveState(CFPropertyListRef* outData) {
  if (!outData) return paramErr;
  const AudioComponentDescription description = GetComponentDescription();
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // Consumes one reference to the value: the dictionary retains it, and the one the caller held is
  // released here. Only pass values that were just created or explicitly retained.
  const auto put = [&](const char* key, CFTypeRef value) {
    CFDictionarySetValue(dict, __CFStringMakeConstantString(key), value);
    CFRelease(value);
  };
  put("version", MakeNumber(0));
  put("type", MakeNumber(static_cast<SInt32>(description.componentType)));
  // The codes are unsigned and stored as signed numbers with the same bits; RestoreState casts
  // them back before comparing.
  put("subtype", MakeNumber(static_cast<SInt32>(description.componentSubType)));
  put("manufacturer", MakeNumber(static_cast<SInt32>(description.componentManufacturer)));
  // The global parameters as (id, value bits) pairs, big-endian, after their count.
  std::vector<UInt8> bytes;
  AUElement& globals = Globals(0);
  std::vector<AudioUnitParameterID> ids(globals.GetNumberOfParameters());
  if (!ids.empty()) globals.GetParameterList(ids.data());
  // The block is 4 bytes of count plus 8 per parameter, so two parameters take 4 + 2 * 8 = 20
  // bytes.
  PutBig32(bytes, static_cast<UInt32>(ids.size()));
  for (AudioUnitParameterID id : ids) {
    const AudioUnitParameterValue value = globals.GetParameter(id);
    UInt32 bits = 0;
    // The float's bits are copied, not converted, so the value comes back exactly. For example 1.0
    // has the bits 0x3F800000 and is written as 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    PutBig32(bytes, id);
    PutBig32(bytes, bits);
  }
  put("data", CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
  // The name belongs to mCurrentPreset, so it is retained first to give put a reference to
  // release.
  put("name", CFRetain(mCurrentPreset.presetName));
  *outData = dict;
  return noErr;
}

// Everything that identifies the state is checked before the first parameter is set, so a state of
// another component or version is refused with the unit unchanged. Parameters missing from the
// data keep their present values.
OSStatus AUBase::RestoreState(CFPropertyListRef inData) {
  if (!inData || CFGetTypeID(inData) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
  const auto dict = static_cast<CFDictionaryRef>(inData);
  const AudioComponentDescription description = GetComponentDescription();
  SInt32 version = -1, type = 0, subtype = 0, manufacturer = 0;
  if (!ReadNumber(dict, CFSTR("version"), version) || version != 0 ||
      !ReadNumber(dict, CFSTR("type"), type) || !ReadNumber(dict, CFSTR("subtype"), subtype) ||
      !ReadNumber(dict, CFSTR("manufacturer"), manufacturer) ||
      static_cast<OSType>(type) != description.componentType ||
      static_cast<OSType>(subtype) != description.componentSubType ||
      static_cast<OSType>(manufacturer) != description.componentManufacturer)
    return kAudioUnitErr_InvalidPropertyValue;
  const void* data = CFDictionaryGetValue(dict, CFSTR("data"));
  if (data && CFGetTypeID(data) == CFDataGetTypeID()) {
    const auto block = static_cast<CFDataRef>(data);
    const UInt8* bytes = CFDataGetBytePtr(block);
    const CFIndex length = CFDataGetLength(block);
    // Without four bytes there is not even a count; such a block is passed over and the name below
    // is still restored.
    if (length >= 4) {
      const UInt32 count = GetBig32(bytes);
      // The stored count is not relied on alone: a pair is read only if it lies wholly within the
      // block. With 20 bytes and a count of 5, i = 0 ends at 12 and i = 1 at 20, while i = 2 would
      // end at 28 and stops the loop.
      for (UInt32 i = 0; i < count && 4 + static_cast<CFIndex>(i + 1) * 8 <= length; ++i) {
        const UInt8* pair = bytes + 4 + static_cast<size_t>(i) * 8;
        const UInt32 bits = GetBig32(pair + 4);
        AudioUnitParameterValue value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // The result is ignored on purpose of the loop's logic: an ID this unit does not have is
        // skipped and the remaining pairs still load.
        SetParameter(GetBig32(pair), kAudioUnitScope_Global, 0, value, 0);
      }
    }
  }
  const void* name = CFDictionaryGetValue(dict, CFSTR("name"));
  if (name && CFGetTypeID(name) == CFStringGetTypeID()) {
    // The number -1 marks a user preset. The name is only borrowed from the dictionary; the call
    // below retains it.
    AUPreset preset{-1, static_cast<CFStringRef>(name)};
    SetAFactoryPresetAsCurrent(preset);
  }
  return noErr;
}

OSStatus AUBase::GetPresets(CFArrayRef*) const {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::NewFactoryPresetSet(const AUPreset&) {
  return kAudioUnitErr_InvalidProperty;
}

// Only records the preset as current and changes no parameter. It serves user presets from
// DispatchSetProperty and RestoreState as well as factory ones.
OSStatus AUBase::SetAFactoryPresetAsCurrent(const AUPreset& inPreset) {
  if (!inPreset.presetName) return kAudioUnitErr_InvalidPropertyValue;
  // The new name is retained before the old one is released, since both may be the same string and
  // the release could otherwise free it.
  CFRetain(inPreset.presetName);
  if (mCurrentPreset.presetName) CFRelease(mCurrentPreset.presetName);
  mCurrentPreset = inPreset;
  return noErr;
}

// Render -------------------------------------------------------------------------

OSStatus AUBase::RenderBus(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32, UInt32) {
  // A unit has to supply its own rendering; with this default DoRender passes the error on to the
  // host.
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                          UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
  try {
    if (!IsInitialized()) return kAudioUnitErr_Uninitialized;
    // Elements have buffers for at most this many frames, so a longer slice is refused before
    // anything is written.
    if (inNumberFrames > mMaxFramesPerSlice) return kAudioUnitErr_TooManyFramesToProcess;
    if (!ioData) return paramErr;
    AUOutputElement* output = GetOutput(inBusNumber);
    if (!output) return kAudioUnitErr_InvalidElement;
    AudioBufferList* own = output->GetBufferList();
    // The caller's list must have the shape of the bus's format, for instance two buffers for
    // non-interleaved stereo and one for interleaved.
    if (!own || ioData->mNumberBuffers != own->mNumberBuffers) return kAudioUnitErr_InvalidPropertyValue;
    // The first buffer decides for the whole list. A null pointer there means the caller wants to
    // be given pointers to the rendered audio instead of having it copied.
    const bool callerMemory = ioData->mBuffers[0].mData != nullptr;
    // An element with memory of its own renders there (a bus rendered
    // earlier in the same cycle keeps its audio there); the caller's buffers
    // get a copy.
    if (output->WillAllocateBuffer())
      output->PrepareBuffer(inNumberFrames);
    else if (callerMemory)
      output->SetBufferList(*ioData);
    else
      return kAudioUnitErr_InvalidPropertyValue;
    // The output element must have its buffers before this call, as RenderBus is told only the
    // bus, not where to write.
    const OSStatus status = RenderBus(ioActionFlags, inTimeStamp, inBusNumber, inNumberFrames);
    if (status != noErr) return status;
    // The renderer may have pointed the element elsewhere (in-place processing).
    AudioBufferList* rendered = output->GetBufferList();
    for (UInt32 i = 0; i < ioData->mNumberBuffers && i < rendered->mNumberBuffers; ++i) {
      AudioBuffer& target = ioData->mBuffers[i];
      const AudioBuffer& source = rendered->mBuffers[i];
      // The channel count is per buffer: 512 frames make 2048 bytes in a mono buffer and 4096 in
      // an interleaved stereo one.
      const size_t bytes = static_cast<size_t>(inNumberFrames) * source.mNumberChannels * sizeof(float);
      // The caller gets the element's own pointers, which stay the unit's memory and must not be
      // freed. The size is set to what this slice really holds. With memory of its own, the caller
      // gets a copy, skipped when the audio was rendered there already.
      if (!callerMemory) {
        target = source;
        target.mDataByteSize = static_cast<UInt32>(bytes);
      } else if (target.mData != source.mData && source.mData) {
        std::memcpy(target.mData, source.mData, bytes);
      }
    }
    return noErr;
  } catch (const CAXException& e) {
    // No exception may leave through the host's render call, so each kind ends as a status: the
    // one it carries where there is one, -1 for anything else.
    return e.mError;
  } catch (OSStatus status) {
    return status;
  } catch (...) {
    return -1;
  }
}
