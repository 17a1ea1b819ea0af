/*
 * Defines the contract between a host and an audio plug-in as plain C data. A host reads and
 * writes an instance's properties and parameters by id, scope and element, initialises it, and
 * then renders it slice by slice. Property records travel as untyped bytes, so the id alone tells
 * both sides which record is meant. Selectors, function types and host calls form matching sets: a
 * changed signature has to change in the function type and the call together.
 */
#pragma once
// The Audio Unit C API: selectors, scopes, property ids, status codes, the
// records exchanged through properties, and the calls a host makes on an
// instance. Numbers are the published ones.
//
// Threads: the calls run on the caller's thread; which thread may make which
// call is the component's contract (render and MIDI on the render thread,
// the rest on the host's main thread).

#include <Platform/AudioToolbox/AudioComponent.h>
#include <Platform/AudioToolbox/CoreAudioTypes.h>
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/CoreFoundation/CFURL.h>

// A unit is just a component instance, so what AudioComponentInstanceNew returns can be passed to
// the calls below without conversion.
typedef AudioComponentInstance AudioUnit;
typedef UInt32 AudioUnitPropertyID;
// Property id, scope and element are all plain UInt32, so the compiler does not notice when two of
// them are passed in the wrong order.
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
// Every parameter value is a Float32, including those of switches and stepped parameters.
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AudioUnitParameterUnit;
typedef UInt32 AudioUnitParameterOptions;

// These numbers are shared with separately built plug-ins, so existing values must not be
// renumbered and the gaps must stay. The two range values are bases: the MIDI event selector is
// 0x0100 + 1 = 0x0101.
enum : SInt16 {
  kAudioUnitRange = 0x0000,
  kAudioUnitInitializeSelect = 0x0001,
  kAudioUnitUninitializeSelect = 0x0002,
  kAudioUnitGetPropertyInfoSelect = 0x0003,
  kAudioUnitGetPropertySelect = 0x0004,
  kAudioUnitSetPropertySelect = 0x0005,
  kAudioUnitGetParameterSelect = 0x0006,
  kAudioUnitSetParameterSelect = 0x0007,
  kAudioUnitResetSelect = 0x0009,
  kAudioUnitAddPropertyListenerSelect = 0x000A,
  kAudioUnitRemovePropertyListenerSelect = 0x000B,
  kAudioUnitRenderSelect = 0x000E,
  // Matches on the user data as well as the function, so when one listener function is registered
  // twice with different user data, one registration can be removed and the other kept.
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
  kMusicDeviceRange = 0x0100,
  kMusicDeviceMIDIEventSelect = 0x0101,
  kMusicDeviceSysExSelect = 0x0102,
  kMusicDeviceStartNoteSelect = 0x0105,
  kMusicDeviceStopNoteSelect = 0x0106,
};

// Elements are numbered separately within each scope: element 0 of the input scope and element 0
// of the output scope are different buses.
enum : AudioUnitScope {
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
};

// The id decides the type and size of the data behind the void pointer of the get and set calls. A
// wrong pairing of id and record compiles without complaint.
enum : AudioUnitPropertyID {
  kAudioUnitProperty_ClassInfo = 0,
  // Set on the destination unit with an AudioUnitConnection.
  kAudioUnitProperty_MakeConnection = 1,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  // Yields an array of AUChannelInfo, whose length follows from the data size: at 4 bytes a
  // record, 8 bytes hold two entries.
  kAudioUnitProperty_SupportedNumChannels = 13,
  // The upper limit for the frame count of one render call; a unit asked for more can answer
  // kAudioUnitErr_TooManyFramesToProcess.
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  // A CFArrayRef of the value texts of a parameter of steps, one per step (the caller releases it).
  kAudioUnitProperty_ParameterValueStrings = 16,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_LastRenderError = 22,
  // Takes an AURenderCallbackStruct, by which the host feeds an input itself instead of connecting
  // another unit.
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  // Takes a HostCallbackInfo, through which the unit can ask for tempo and transport.
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_InPlaceProcessing = 29,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  // Reads and writes one AudioUnitParameterStringFromValue; the opposite direction has its own id
  // and record below.
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
  kAudioUnitProperty_MIDIOutputCallback = 48,
  kAudioUnitProperty_ShouldAllocateBuffer = 51,
};

// Failures are negative and noErr is 0, so callers test against noErr. Being inline, the constants
// can be included in many source files without duplicate definitions.
inline constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
inline constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
inline constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
inline constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
inline constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
inline constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
inline constexpr OSStatus kAudioUnitErr_InvalidFile = -10871;
inline constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
// The counterpart of kAudioUnitErr_Initialized: this one answers a call that needs an initialised
// unit, the other a change that is refused while the unit is initialised.
inline constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
inline constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
inline constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
inline constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
inline constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
inline constexpr OSStatus kAudioUnitErr_PropertyNotInUse = -10850;
inline constexpr OSStatus kAudioUnitErr_Initialized = -10849;
inline constexpr OSStatus kAudioUnitErr_InvalidOfflineRender = -10848;

// Single bits in one word, to be combined and tested with bit operators: a post-render pass with
// silent output is 8 + 16 = 24.
enum : AudioUnitRenderActionFlags {
  kAudioUnitRenderAction_PreRender = 1u << 2,
  kAudioUnitRenderAction_PostRender = 1u << 3,
  // A hint, set through ioActionFlags by the side that fills the buffers, that they hold nothing
  // but silence.
  kAudioUnitRenderAction_OutputIsSilence = 1u << 4,
};

enum : AudioUnitParameterUnit {
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
  kAudioUnitParameterUnit_Boolean = 2,
  // Says that the unit's text is in the unitName field of AudioUnitParameterInfo.
  kAudioUnitParameterUnit_CustomUnit = 26,
};

enum : AudioUnitParameterOptions {
  // Tells the receiver that it must release cfNameString when finished with it; ignoring the bit
  // leaks the string.
  kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
  kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
  kAudioUnitParameterFlag_IsHighResolution = 1u << 23,
  kAudioUnitParameterFlag_CanRamp = 1u << 25,
  kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
  kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
  kAudioUnitParameterFlag_IsReadable = 1u << 30,
  // The u suffix matters here: 1u << 31 is 2147483648, which a 32-bit int cannot hold. Readable
  // and writable together give 0xC0000000.
  kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

// The plug-in fills this record in memory the host supplies, so field order and sizes are part of
// the binary contract. With 8-byte pointers, name takes bytes 0 to 51 and unitName starts at 56
// after padding.
struct AudioUnitParameterInfo {
  // Fixed storage for a C string: at most 51 bytes of text and the terminating zero.
  char name[52];
  CFStringRef unitName;
  UInt32 clumpID;
  // Meaningful only when kAudioUnitParameterFlag_HasCFNameString is set in flags.
  CFStringRef cfNameString;
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  AudioUnitParameterOptions flags;
};

// One record serves both directions: the caller fills the in fields before the property call and
// reads outString after it.
struct AudioUnitParameterStringFromValue {
  AudioUnitParameterID inParamID;
  // A pointer, so that null can ask for the text of the parameter's current value.
  const AudioUnitParameterValue* inValue;
  CFStringRef outString;
};

struct AudioUnitParameterValueFromString {
  AudioUnitParameterID inParamID;
  CFStringRef inString;
  AudioUnitParameterValue outValue;
};

// The array of class names may run past its declared length of 1, so the count comes from the
// property's size. With 8-byte pointers, 24 bytes hold the location and (24 - 8) / 8 = 2 names.
struct AudioUnitCocoaViewInfo {
  CFURLRef mCocoaAUViewBundleLocation;
  CFStringRef mCocoaAUViewClass[1];
};

// One supported pairing of channel counts: {1, 2} is mono in and stereo out. Negative numbers are
// wildcards and not counts, so they must be handled before any arithmetic.
struct AUChannelInfo {
  SInt16 inChannels;
  SInt16 outChannels;
};

// Numbers from 0 up are factory presets; a negative number marks a user preset, known by its name.
struct AUPreset {
  SInt32 presetNumber;
  CFStringRef presetName;
};

// The destination unit is not named here, since it is the one the property is set on. A null
// source unit breaks the connection.
struct AudioUnitConnection {
  AudioUnit sourceAudioUnit;
  UInt32 sourceOutputNumber;
  UInt32 destInputNumber;
};

// Called by the unit while it renders, to obtain input, so it runs on the render thread and must
// not block. Apart from the first argument it has the parameters of AudioUnitRender.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);

struct AURenderCallbackStruct {
  AURenderCallback inputProc;
  // Handed back unchanged on each call, so what it points to must outlive the callback's use.
  void* inputProcRefCon;
};

typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData,
                                                        UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);

// The host fills in the functions it offers and leaves the others null, so a unit has to test each
// one before calling it, passing hostUserData first.
struct HostCallbackInfo {
  void* hostUserData;
  HostCallback_GetBeatAndTempo beatAndTempoProc;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
  HostCallback_GetTransportState transportStateProc;
  // An untyped slot that keeps the record at five pointers, 40 bytes when pointers have 8.
  void* transportStateProc2;
};

// Declared only, as the callback needs no more than a pointer to it; code that reads the packets
// needs the full type.
struct MIDIPacketList;
typedef OSStatus (*AUMIDIOutputCallback)(void* userData, const AudioTimeStamp* timeStamp, UInt32 midiOutNum,
                                         const MIDIPacketList* pktlist);

struct AUMIDIOutputCallbackStruct {
  AUMIDIOutputCallback midiOutputCallback;
  void* userData;
};

// Tells what changed but not the new value, which the listener has to fetch with
// AudioUnitGetProperty.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);

// The methods behind the selectors, as a component's look-up returns them.
typedef OSStatus (*AudioUnitInitializeProc)(void* self);
// Each of these types mirrors a host call, with the unit replaced by the component's own self
// pointer. The look-up result is cast to them unchecked, so a mismatch shows only at run time.
typedef OSStatus (*AudioUnitUninitializeProc)(void* self);
typedef OSStatus (*AudioUnitGetPropertyInfoProc)(void* self, AudioUnitPropertyID prop, AudioUnitScope scope,
                                                 AudioUnitElement elem, UInt32* outDataSize,
                                                 Boolean* outWritable);
// ioDataSize carries the room available on the way in and the bytes written on the way out.
typedef OSStatus (*AudioUnitGetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
typedef OSStatus (*AudioUnitSetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, const void* inData,
                                             UInt32 inDataSize);
typedef OSStatus (*AudioUnitGetParameterProc)(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// The offset counts frames from the start of the next slice, so 0 applies the value at its
// beginning.
typedef OSStatus (*AudioUnitSetParameterProc)(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                              UInt32 inBufferOffsetInFrames);
typedef OSStatus (*AudioUnitResetProc)(void* self, AudioUnitScope inScope, AudioUnitElement inElement);
typedef OSStatus (*AudioUnitAddPropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                     AudioUnitPropertyListenerProc proc, void* userData);
typedef OSStatus (*AudioUnitRemovePropertyListenerWithUserDataProc)(void* self, AudioUnitPropertyID prop,
                                                                    AudioUnitPropertyListenerProc proc,
                                                                    void* userData);
typedef OSStatus (*AudioUnitRenderProc)(void* self, AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);
typedef OSStatus (*MusicDeviceMIDIEventProc)(void* self, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                                             UInt32 inOffsetSampleFrame);
typedef OSStatus (*MusicDeviceSysExProc)(void* self, const UInt8* inData, UInt32 inLength);

extern "C" {

// Each call looks the component's method up by its selector and returns
// badComponentSelector when the component has none, badComponentInstance
// for a null unit.
OSStatus AudioUnitInitialize(AudioUnit inUnit);
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
// Asked before AudioUnitGetProperty when the data has no fixed size, so that the caller can
// allocate enough.
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// Pass the same id, function and user data as when adding, or the registration is not found.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData);
// Needs an initialised unit. ioData describes the buffers to be filled for inNumberFrames frames.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData);
// The three bytes of a MIDI message in separate words: status 0x90 with data 60 and 100 starts
// middle C on the first channel.
OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame);
OSStatus MusicDeviceSysEx(AudioUnit inUnit, const UInt8* inData, UInt32 inLength);
}
