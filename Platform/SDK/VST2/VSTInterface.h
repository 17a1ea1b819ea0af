/*
 * Declares the records and function types that a host and a plug-in binary share; nothing here
 * runs. Calls go both ways: the host calls through the pointers in AEffect, and the plug-in calls
 * back through the audioMasterCallback passed to its entry point. Records cross that border by
 * pointer, so field order and width are the contract, and the assertions at the end stop the build
 * when a checked size or offset moves.
 */
#pragma once
// The VST 2 plug-in interface as hosting uses it, written from the published
// numbers of the interface (structure layouts, opcodes, flags): the effect
// record (AEffect) with its dispatcher and processing entries, the host
// callback and its audioMaster opcodes, events, time information, pin
// properties, speaker arrangements and the editor rectangle.
//
// Real Linux VST 2 plug-ins meet these declarations, so every record is
// binary-exact with the LP64 layout (checked below); the names are the
// interface's own.

#include <cstddef>
#include <cstdint>

extern "C" {

typedef int32_t VstInt32;
// Pointer-sized, so `value` and the result of a call can carry an address as well as a number.
typedef intptr_t VstIntPtr;

// Declared ahead because the function types below take an AEffect pointer, while the record itself
// holds members of those types.
struct AEffect;

// Same shape as the dispatcher, but the opcodes are numbered separately: 1 is audioMasterVersion
// here and effClose in the other direction.
typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);
// `inputs` and `outputs` are arrays with one pointer per channel, and sampleFrames counts the
// samples in each channel. There is no result, so a failure cannot be reported.
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         VstInt32 sampleFrames);
typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// The entry point of a plug-in ("VSTPluginMain", older plug-ins "main").
typedef AEffect* (*VSTPluginMainProc)(audioMasterCallback host);

// 'VstP'
constexpr VstInt32 kEffectMagic = 0x56737450;

struct AEffect {
  // Four bytes of padding follow, because the pointer after it must start at a multiple of 8.
  VstInt32 magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating, obsolete
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  // The five 32-bit fields from numPrograms on fill bytes 40 to 59; padding then moves resvd1 to
  // 64.
  VstInt32 flags;
  VstIntPtr resvd1;  // the host's
  VstIntPtr resvd2;  // the host's
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  // Closes a run of four 4-byte fields from byte 80, so `object` follows at 96 without padding.
  float ioRatio;
  void* object;
  void* user;
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Starts at byte 136 and brings the record to 192 bytes; a field taken out of this space must
  // shrink the array by the same amount.
  char future[56];
};

// Single bits to be tested with &, as several are set at once: a synth with an editor and
// replacing processing has 256 + 1 + 16 = 273.
enum VstAEffectFlags {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum AEffectOpcodes {
  // The values are written out because the numbering has gaps, such as 8 to 10 and 15 to 19;
  // counting on automatically would send wrong opcodes to a plug-in.
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  // The chunk calls go with effFlagsProgramChunks, by which a plug-in says that it keeps its state
  // as a block of bytes.
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetParameterProperties = 56,
  effGetVstVersion = 58,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetProcessPrecision = 77,
};

// Host callback opcodes (plug-in to host).
enum AudioMasterOpcodes {
  // Explicit for the same reason as the dispatcher opcodes: the list jumps, for example, from 3 to
  // 7 and from 8 to 13.
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
  audioMasterOpenFileSelector = 45,
  audioMasterCloseFileSelector = 46,
};

// Counted up from 0, so the order is part of the interface: kPlugCategSynth is 2 and
// kPlugCategShell 10. A name inserted in the middle would shift those after it.
enum VstPlugCategory {
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
  kPlugCategMaxCount
};

// The dispatcher has no parameter reserved for a buffer size, so these lengths are an agreement
// between both sides and nothing here enforces them.
enum VstStringConstants {
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
};

enum VstHostLanguage { kVstLangEnglish = 1 };

enum VstProcessPrecision { kVstProcessPrecision32 = 0, kVstProcessPrecision64 };

// ---- Events ----------------------------------------------------------------

enum VstEventTypes { kVstMidiType = 1, kVstSysExType = 6 };

// The general view of an event: read `type` first, then cast to the record it names. The 16-byte
// head is common to the event records; `data` stands for what follows it.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;  // of the record after these two fields' owner, as the plug-in fills it
  VstInt32 deltaFrames;
  VstInt32 flags;
  char data[16];
};

// Begins with the same four fields as VstEvent and has the same 32 bytes, so a VstEvent pointer
// can refer to it.
struct VstMidiEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// At 48 bytes it is larger than VstEvent, so events are reached through pointers and not stored as
// an array of VstEvent.
struct VstMidiSysexEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 dumpBytes;
  VstIntPtr resvd1;
  // Points to bytes outside the record, dumpBytes of them, which must stay valid while the event
  // is in use; copying the record does not copy them.
  char* sysexDump;
  VstIntPtr resvd2;
};

// A block of events; `events` is declared with 2 entries and allocated longer.
struct VstEvents {
  // The pointers start at byte 16, so a block for n events needs 16 + 8 * n bytes: 96 for 10
  // events.
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[2];
};

// ---- Time information --------------------------------------------------------

enum VstTimeInfoFlags {
  // State bits and validity bits share one field. Playing with a valid tempo and musical position
  // gives 2 + 1024 + 512 = 1538.
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

// Codes, not rates: 30 frames per second is 3. The numbering jumps from 7 to 10.
enum VstSmpteFrameRate {
  kVstSmpte24fps = 0,
  kVstSmpte25fps = 1,
  kVstSmpte2997fps = 2,
  kVstSmpte30fps = 3,
  kVstSmpte2997dfps = 4,
  kVstSmpte30dfps = 5,
  kVstSmpteFilm16mm = 6,
  kVstSmpteFilm35mm = 7,
  kVstSmpte239fps = 10,
  kVstSmpte249fps = 11,
  kVstSmpte599fps = 12,
  kVstSmpte60fps = 13,
};

// Eight doubles fill bytes 0 to 63 and six 32-bit fields bytes 64 to 87, so the record has no
// padding.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  // Tells which of the optional fields above hold usable values; samplePos and sampleRate have no
  // validity bit of their own.
  VstInt32 flags;
};

// ---- Pins and speakers -------------------------------------------------------

enum VstPinPropertiesFlags {
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
  char label[64];
  VstInt32 flags;
  // Meaningful when `flags` has kVstPinUseSpeaker; it then holds a VstSpeakerArrangementType.
  VstInt32 arrangementType;
  char shortLabel[8];
  char future[48];
};

// The two special cases are negative, so real arrangements count up from 0 and their order
// matters: stereo is 1 and kSpeakerArr51 is 15.
enum VstSpeakerArrangementType {
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo,
  kSpeakerArrStereoSurround,
  kSpeakerArrStereoCenter,
  kSpeakerArrStereoSide,
  kSpeakerArrStereoCLfe,
  kSpeakerArr30Cine,
  kSpeakerArr30Music,
  kSpeakerArr31Cine,
  kSpeakerArr31Music,
  kSpeakerArr40Cine,
  kSpeakerArr40Music,
  kSpeakerArr41Cine,
  kSpeakerArr41Music,
  kSpeakerArr50,
  kSpeakerArr51,
};

enum VstSpeakerType {
  // The largest signed 32-bit value, which is why the next name has to restart the count at 0.
  kSpeakerUndefined = 0x7fffffff,
  kSpeakerM = 0,
  kSpeakerL,
  kSpeakerR,
};

struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  VstInt32 type;
  char future[28];
};

// Declared with 8 speakers; allocated longer for more.
struct VstSpeakerArrangement {
  // The speakers start at byte 8 and take 112 bytes each: 8 speakers make 904 bytes, 10 need 1128.
  VstInt32 type;
  VstInt32 numChannels;
  VstSpeakerProperties speakers[8];
};

// ---- Editor ------------------------------------------------------------------

struct ERect {
  // Vertical edges come before horizontal ones: 0, 0, 300, 400 is 400 wide and 300 high.
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

}  // extern "C"

// The LP64 layouts that real plug-ins were built with.
static_assert(sizeof(void*) == 8, "the VST 2 layouts here are those of 64-bit plug-ins");
// The size alone would not reveal two swapped fields of equal width, so the offsets are checked as
// well.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
// Covers just the two declared pointers, 16 + 2 * 8, not a block allocated for more events.
static_assert(sizeof(VstEvents) == 32);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(sizeof(ERect) == 8);
