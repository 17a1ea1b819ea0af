/*
 * Turns the host's C-style calls into method calls on an AUBase object. AP_Open builds the object
 * and stores it in the instance record, the wrappers find it there through AUObjectOf, and
 * AP_Close destroys it and frees the record. The lookup functions hand out the wrappers as
 * function pointers by selector. AUComponentDispatch reaches the same wrappers from a packed
 * parameter block, so both routes share their checks and error codes.
 */
#include <Platform/SDK/AudioUnit/AUPlugInDispatch.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// The slot holds an untyped pointer to the ComponentBase part, so it is cast back to exactly that
// type before the downcast to AUBase; going straight from void* to AUBase would skip any address
// adjustment between the two. A null record and an empty slot both give null, which the wrappers
// turn into an error code.
AUBase* AUObjectOf(void* self) {
  auto* record = static_cast<AudioComponentPlugInInstance*>(self);
  return record ? static_cast<AUBase*>(static_cast<ComponentBase*>(record->mPad[0])) : nullptr;
}

OSStatus AP_Open(void* self, AudioComponentInstance compInstance) {
  auto* record = static_cast<AudioComponentPlugInInstance*>(self);
  return AUCatchAll([&] {
    // Held across construction and PostConstructor, so openings run one at a time. The mutex is
    // recursive, so a constructor that opens another component on the same thread does not
    // deadlock.
    std::lock_guard<std::recursive_mutex> guard(ComponentBase::GetOpenLock());
    void* object = record->mConstruct(record->mInstanceStorage, compInstance);
    auto* base = static_cast<ComponentBase*>(object);
    try {
      base->PostConstructor();
    } catch (...) {
      // The object is already constructed here, so it has to be destroyed before the exception
      // goes on to AUCatchAll. A throw from mConstruct itself happens outside this try and does
      // not lead to mDestruct. The record is not freed here; AP_Close does that.
      record->mDestruct(record->mInstanceStorage);
      throw;
    }
    // Stored last, so the slot never refers to an object whose PostConstructor failed.
    record->mPad[0] = object;
    return noErr;
  });
}

OSStatus AP_Close(void* self) {
  auto* record = static_cast<AudioComponentPlugInInstance*>(self);
  const OSStatus status = AUCatchAll([&] {
    // A record whose opening never completed has nothing to destroy but is still freed below.
    if (record->mPad[0]) {
      // Must come before mDestruct, while the object is still whole.
      static_cast<ComponentBase*>(record->mPad[0])->PreDestructor();
      record->mDestruct(record->mInstanceStorage);
      record->mPad[0] = nullptr;
    }
    return noErr;
  });
  // Stands outside the guarded block, so an exception during teardown does not keep the record
  // alive. The record must therefore have come from malloc or a related call, and self is invalid
  // once this returns.
  std::free(record);
  return status;
}

namespace {

// AUMIDIBase is not related to AUBase by inheritance; only a class deriving from both, such as
// AUMIDIEffectBase, joins them. The cast therefore needs the runtime type, and it gives null for a
// unit without MIDI as well as for a null base.
AUMIDIBase* MIDIOf(AUBase* base) {
  return dynamic_cast<AUMIDIBase*>(base);
}

OSStatus Initialize(void* self) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] { return obj->DoInitialize(); });
}

OSStatus Uninitialize(void* self) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] {
    obj->DoCleanup();
    return noErr;
  });
}

OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID prop, AudioUnitScope scope, AudioUnitElement elem,
                         UInt32* outDataSize, Boolean* outWritable) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] {
    // The locals let the caller pass null for either output. Results are copied out even when the
    // status is an error, but not when the call throws.
    UInt32 size = 0;
    Boolean writable = false;
    const OSStatus status = obj->DispatchGetPropertyInfo(prop, scope, elem, size, writable);
    if (outDataSize) *outDataSize = size;
    if (outWritable) *outWritable = writable;
    return status;
  });
}

OSStatus GetProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                     void* outData, UInt32* ioDataSize) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  if (!ioDataSize) return paramErr;
  return AUCatchAll([&] {
    // The size is asked for first because DispatchGetProperty takes no buffer size and would write
    // the whole value regardless.
    UInt32 size = 0;
    Boolean writable = false;
    OSStatus status = obj->DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (status != noErr) return status;
    // A null buffer makes this a size query, answered without reading the value.
    if (!outData) {
      *ioDataSize = size;
      return noErr;
    }
    // With a 4-byte property and a 16-byte buffer the value is written directly and *ioDataSize
    // drops from 16 to 4.
    if (*ioDataSize >= size) {
      status = obj->DispatchGetProperty(inID, inScope, inElement, outData);
      if (status == noErr) *ioDataSize = size;
      return status;
    }
    // A smaller buffer gets the first bytes of the value.
    std::vector<std::byte> temporary(size);
    // For a 40-byte property and an 8-byte buffer, all 40 bytes go into the temporary and 8 are
    // copied out; *ioDataSize stays 8. Writing directly would overrun the caller's buffer.
    status = obj->DispatchGetProperty(inID, inScope, inElement, temporary.data());
    if (status == noErr) std::memcpy(outData, temporary.data(), *ioDataSize);
    return status;
  });
}

OSStatus SetProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                     const void* inData, UInt32 inDataSize) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] {
    // Null data or a zero size is a request to remove the value, not to set an empty one.
    const OSStatus status = inData && inDataSize
                                ? obj->DispatchSetProperty(inID, inScope, inElement, inData, inDataSize)
                                : obj->DispatchRemovePropertyValue(inID, inScope, inElement);
    // Listeners hear of removals as well as changes, but not of refused ones. They run on this
    // thread before the call returns to the host.
    if (status == noErr) obj->PropertyChanged(inID, inScope, inElement);
    return status;
  });
}

OSStatus GetParameter(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                      AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  // Checked before the dereference below, since GetParameter takes the output by reference.
  if (!outValue) return paramErr;
  return AUCatchAll([&] { return obj->GetParameter(inID, inScope, inElement, *outValue); });
}

OSStatus SetParameter(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                      AudioUnitElement inElement, AudioUnitParameterValue inValue,
                      UInt32 inBufferOffsetInFrames) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll(
      [&] { return obj->SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames); });
}

OSStatus Reset(void* self, AudioUnitScope inScope, AudioUnitElement inElement) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] { return obj->Reset(inScope, inElement); });
}

OSStatus AddPropertyListener(void* self, AudioUnitPropertyID prop, AudioUnitPropertyListenerProc proc,
                             void* userData) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] { return obj->AddPropertyListener(prop, proc, userData); });
}

OSStatus RemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID prop,
                                            AudioUnitPropertyListenerProc proc, void* userData) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  return AUCatchAll([&] { return obj->RemovePropertyListener(prop, proc, userData); });
}

OSStatus Render(void* self, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
  AUBase* obj = AUObjectOf(self);
  if (!obj) return badComponentInstance;
  if (!inTimeStamp) return paramErr;
  // DoRender needs a flags variable to refer to; when the caller passes none, whatever it writes
  // there is discarded.
  AudioUnitRenderActionFlags none = 0;
  // AUCatchAll is not needed here because DoRender turns exceptions into status codes itself.
  return obj->DoRender(ioActionFlags ? *ioActionFlags : none, *inTimeStamp, inOutputBusNumber, inNumberFrames,
                       ioData);
}

OSStatus MIDIEvent(void* self, UInt32 inStatus, UInt32 inData1, UInt32 inData2, UInt32 inOffsetSampleFrame) {
  AUMIDIBase* midi = MIDIOf(AUObjectOf(self));
  // A missing object also ends here, so it is reported as an unsupported selector rather than as a
  // bad instance.
  if (!midi) return badComponentSelector;
  return AUCatchAll([&] { return midi->MIDIEvent(inStatus, inData1, inData2, inOffsetSampleFrame); });
}

OSStatus SysEx(void* self, const UInt8* inData, UInt32 inLength) {
  AUMIDIBase* midi = MIDIOf(AUObjectOf(self));
  if (!midi) return badComponentSelector;
  return AUCatchAll([&] { return midi->SysEx(inData, inLength); });
}

// The wrappers have different signatures but share one table type. Whoever calls the returned
// pointer must first cast it back to the wrapper's exact signature.
template <class F>
AudioComponentMethod AsMethod(F f) {
  return reinterpret_cast<AudioComponentMethod>(f);
}

}  // namespace

AudioComponentMethod AUBaseLookup(SInt16 selector) {
  switch (selector) {
    case kAudioUnitInitializeSelect:
      return AsMethod(&Initialize);
    case kAudioUnitUninitializeSelect:
      return AsMethod(&Uninitialize);
    case kAudioUnitGetPropertyInfoSelect:
      return AsMethod(&GetPropertyInfo);
    case kAudioUnitGetPropertySelect:
      return AsMethod(&GetProperty);
    case kAudioUnitSetPropertySelect:
      return AsMethod(&SetProperty);
    case kAudioUnitGetParameterSelect:
      return AsMethod(&GetParameter);
    case kAudioUnitSetParameterSelect:
      return AsMethod(&SetParameter);
    case kAudioUnitResetSelect:
      return AsMethod(&Reset);
    case kAudioUnitAddPropertyListenerSelect:
      return AsMethod(&AddPropertyListener);
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
      return AsMethod(&RemovePropertyListenerWithUserData);
    case kAudioUnitRenderSelect:
      return AsMethod(&Render);
    default:
      return nullptr;
  }
}

// Only the MIDI selectors are decided here; the others fall through to the base lookup, so a unit
// using this lookup also gets all the ordinary methods.
AudioComponentMethod AUMIDILookup(SInt16 selector) {
  switch (selector) {
    case kMusicDeviceMIDIEventSelect:
      return AsMethod(&MIDIEvent);
    case kMusicDeviceSysExSelect:
      return AsMethod(&SysEx);
    default:
      return AUBaseLookup(selector);
  }
}

AudioComponentMethod AUMusicLookup(SInt16 selector) {
  // The note selectors of a music device are not served by this SDK.
  return AUMIDILookup(selector);
}

OSStatus AUComponentDispatch(ComponentParameters* params, AUBase* obj) {
  // The object stands in for the plug-in interface record: every method
  // finds the object through AUObjectOf, so a record of our own points at it.
  AudioComponentPlugInInstance record{};
  // Cast to ComponentBase first, because that is the type AUObjectOf casts the slot back to. The
  // record lives on the stack for this one call and must not be given to AP_Close, which would
  // free it.
  record.mPad[0] = static_cast<ComponentBase*>(obj);
  void* self = &record;
  // Each argument takes one long, in the order of the wrapper's parameters after self. Pointers
  // travel the same way, which relies on long being as wide as a pointer.
  const long* p = params->params;
  switch (params->what) {
    case kAudioUnitInitializeSelect:
      return Initialize(self);
    case kAudioUnitUninitializeSelect:
      return Uninitialize(self);
    case kAudioUnitGetPropertyInfoSelect:
      return GetPropertyInfo(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]),
                             static_cast<UInt32>(p[2]), reinterpret_cast<UInt32*>(p[3]),
                             reinterpret_cast<Boolean*>(p[4]));
    case kAudioUnitGetPropertySelect:
      return GetProperty(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]),
                         static_cast<UInt32>(p[2]), reinterpret_cast<void*>(p[3]),
                         reinterpret_cast<UInt32*>(p[4]));
    case kAudioUnitSetPropertySelect:
      return SetProperty(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]),
                         static_cast<UInt32>(p[2]), reinterpret_cast<const void*>(p[3]),
                         static_cast<UInt32>(p[4]));
    case kAudioUnitGetParameterSelect:
      return GetParameter(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]),
                          static_cast<UInt32>(p[2]), reinterpret_cast<AudioUnitParameterValue*>(p[3]));
    case kAudioUnitSetParameterSelect: {
      // The slot carries the bit pattern of the float, not its numeric value, so the bits are
      // copied rather than converted. 0x3F800000 becomes 1.0, where a plain cast would give
      // 1065353216.
      const UInt32 bits = static_cast<UInt32>(p[3]);
      AudioUnitParameterValue value = 0;
      std::memcpy(&value, &bits, sizeof value);
      return SetParameter(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]),
                          static_cast<UInt32>(p[2]), value, static_cast<UInt32>(p[4]));
    }
    case kAudioUnitResetSelect:
      return Reset(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]));
    case kAudioUnitRenderSelect:
      return Render(self, reinterpret_cast<AudioUnitRenderActionFlags*>(p[0]),
                    reinterpret_cast<const AudioTimeStamp*>(p[1]), static_cast<UInt32>(p[2]),
                    static_cast<UInt32>(p[3]), reinterpret_cast<AudioBufferList*>(p[4]));
    case kMusicDeviceMIDIEventSelect:
      return MIDIEvent(self, static_cast<UInt32>(p[0]), static_cast<UInt32>(p[1]), static_cast<UInt32>(p[2]),
                       static_cast<UInt32>(p[3]));
    default:
      return badComponentSelector;
  }
}
