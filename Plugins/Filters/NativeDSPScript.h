/*
 * NativeDSPScript.h: the binary interface of a native DSP script.
 *
 * A native DSP script is a shared library (file extension ".bin", ".x86" or
 * ".x64") built for the processor of the plug-in that loads it. It talks to
 * the plug-in only through plain, undecorated exported symbols with the names
 * of the AngelScript callbacks and globals, so one processor can be written
 * either way:
 *
 *   - variables the plug-in writes once, after loading the library and
 *     before `initialize` (audioInputsCount ... hostPrint);
 *   - functions the plug-in calls (initialize, processSample or processBlock,
 *     reset, updateInputParameters, updateInputParametersForBlock,
 *     computeOutputData, getTailSize, getLatency, wantSilence, shutdown);
 *   - variables the plug-in reads: the parameter and string arrays and their
 *     descriptions (names, units, enumerations, formats, ranges, steps), and
 *     name, description and author.
 *
 * Every symbol is optional. Define the ones you need, with exactly the types
 * declared below, and mark each definition QLN_EXPORT; give every variable an
 * initializer (in C++ an exported variable without one is only declared).
 * For example:
 *
 *     #include "NativeDSPScript.h"
 *     static double params[1] = {1.0};
 *     QLN_EXPORT DoubleArray inputParameters = {params, 1};
 *     QLN_EXPORT void processSample(double* frame) { frame[0] *= params[0]; }
 *
 * Each plug-in instance loads its own private copy of the library, so global
 * variables are per instance. `initialize` and `shutdown` run on the plug-in's
 * script thread; every other callback on the thread that processes the block
 * (the host's audio thread) or asks the question, without a lock: keep them
 * real-time safe. Samples cross the interface as doubles; the plug-in writes
 * outputs in single precision, with zeros, subnormals, infinities and NaN
 * written as 0.
 *
 * The records below follow the platform's standard layout rules; the checks
 * at the end of this file fail the build when a compiler lays them out
 * otherwise. Compile as C (C99 or later) or C++.
 */
#ifndef QLN_NATIVE_DSP_SCRIPT_H
#define QLN_NATIVE_DSP_SCRIPT_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
#define QLN_EXTERN_C extern "C"
#else
#define QLN_EXTERN_C
#endif

#define QLN_EXPORT QLN_EXTERN_C __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Arrays: the script owns the record and its elements. The plug-in reads
 * `length` whenever it needs a count and reads or writes elements through
 * `ptr` (which may be null when `length` is 0); it never frees or resizes
 * script memory. */
typedef struct DoubleArray {
  double* ptr;
  uint32_t length;
} DoubleArray;

typedef struct IntArray {
  int32_t* ptr;
  uint32_t length;
} IntArray;

/* Elements are NUL-terminated texts; a null element reads as "". */
typedef struct StringArray {
  const char** ptr;
  uint32_t length;
} StringArray;

/* One MIDI message. timeStamp: the position within the block, in samples.
 * An outgoing event is sent as a 3-byte message (byte3 is copied along). */
typedef struct MidiEvent {
  uint8_t byte0;
  uint8_t byte1;
  uint8_t byte2;
  uint8_t byte3;
  double timeStamp;
} MidiEvent;

typedef struct MidiQueue MidiQueue;
/* Appends a copy of the event to the queue; may move `events`. */
typedef void (*QlnPushEvent)(MidiQueue* queue, const MidiEvent* event);

/* A list of events owned by the plug-in. Read events[i] for i below length;
 * add events only through pushEvent(queue, &event), and read `events` again
 * after each push. Whatever the script writes into `length` is ignored. The
 * plug-in's own storage follows these fields: do not touch it. */
struct MidiQueue {
  MidiEvent* events;
  uint32_t length;
  QlnPushEvent pushEvent;
};

/* The host's transport at the start of the block. */
typedef struct TransportInfo {
  double bpm;
  uint32_t timeSigTop;
  uint32_t timeSigBottom;
  bool isPlaying;
  bool isLooping;
  bool isRecording;
  int64_t positionInSamples;
  double positionInQuarterNotes;
  double positionInSeconds;
  double currentMeasureDownBeat;
  double loopStart;
  double loopEnd;
} TransportInfo;

/* One block for processBlock. samples[c] holds samplesToProcess samples of
 * channel c, processed in place: input channels on entry, output channels on
 * return; the channel count is the larger of (audioInputsCount +
 * auxAudioInputsCount) and (audioOutputsCount + auxAudioOutputsCount).
 * beginParamValues and endParamValues hold one value per element of
 * inputParameters, at the block's start and end. transport is null when the
 * host gives none. The record and what it points to stay the plug-in's. */
typedef struct BlockData {
  double** samples;
  uint32_t samplesToProcess;
  const MidiQueue* inputMidiEvents;
  MidiQueue* outputMidiEvents;
  const double* beginParamValues;
  const double* endParamValues;
  const TransportInfo* transport;
} BlockData;

/* hostPrint(host, text) logs the text as an information line of the plug-in's
 * script log; it does nothing for a null host. */
typedef void (*QlnHostPrint)(void* host, const char* text);

#ifndef QLN_NATIVE_DSP_SCRIPT_TYPES_ONLY

/* Written by the plug-in before initialize. */
extern uint32_t audioInputsCount;
extern uint32_t auxAudioInputsCount;
extern uint32_t audioOutputsCount;
extern uint32_t auxAudioOutputsCount;
extern int32_t maxBlockSize;
extern double sampleRate;
extern const char* scriptFilePath;
extern const char* scriptDataPath;
extern const char* userDocumentsPath;
extern void* host;
extern QlnHostPrint hostPrint;

/* Called by the plug-in. initialize returning false fails the load. */
bool initialize(void);
void processSample(double* frame);
void processBlock(BlockData* data);
void reset(void);
void updateInputParameters(void);
void updateInputParametersForBlock(const TransportInfo* transport);
void computeOutputData(void);
int32_t getTailSize(void);
int32_t getLatency(void);
bool wantSilence(void);
void shutdown(void);

/* Read by the plug-in after initialize. */
extern DoubleArray inputParameters;
extern StringArray inputStrings;
extern DoubleArray outputParameters;
extern StringArray outputStrings;
extern IntArray outputStringsMaxLengths;
extern StringArray inputParametersNames;
extern StringArray outputParametersNames;
extern StringArray inputStringsNames;
extern StringArray outputStringsNames;
extern StringArray inputParametersUnits;
extern StringArray outputParametersUnits;
extern StringArray inputParametersEnums;
extern StringArray outputParametersEnums;
extern StringArray inputParametersFormats;
extern StringArray outputParametersFormats;
extern DoubleArray inputParametersMin;
extern DoubleArray inputParametersMax;
extern DoubleArray inputParametersDefault;
extern IntArray inputParametersSteps;
extern DoubleArray outputParametersMin;
extern DoubleArray outputParametersMax;
extern DoubleArray outputParametersDefault;
extern const char* name;
extern const char* description;
extern const char* author;

#endif /* QLN_NATIVE_DSP_SCRIPT_TYPES_ONLY */

#ifdef __cplusplus
}
#endif

/* Layout checks: the plug-in reads these records at these offsets. */
#ifdef __cplusplus
#define QLN_LAYOUT_CHECK(condition, message) static_assert(condition, message)
#else
#define QLN_LAYOUT_CHECK(condition, message) _Static_assert(condition, message)
#endif

#if UINTPTR_MAX == 0xffffffffu
QLN_LAYOUT_CHECK(sizeof(DoubleArray) == 8 && offsetof(DoubleArray, length) == 4, "DoubleArray layout");
QLN_LAYOUT_CHECK(sizeof(IntArray) == 8 && offsetof(IntArray, length) == 4, "IntArray layout");
QLN_LAYOUT_CHECK(sizeof(StringArray) == 8 && offsetof(StringArray, length) == 4, "StringArray layout");
QLN_LAYOUT_CHECK(sizeof(MidiEvent) == 12 && offsetof(MidiEvent, timeStamp) == 4, "MidiEvent layout");
QLN_LAYOUT_CHECK(offsetof(MidiQueue, length) == 4 && offsetof(MidiQueue, pushEvent) == 8 &&
                     sizeof(MidiQueue) == 12,
                 "MidiQueue layout");
QLN_LAYOUT_CHECK(offsetof(TransportInfo, isPlaying) == 16 &&
                     offsetof(TransportInfo, positionInSamples) == 20 &&
                     offsetof(TransportInfo, positionInQuarterNotes) == 28 &&
                     offsetof(TransportInfo, loopEnd) == 60 && sizeof(TransportInfo) == 68,
                 "TransportInfo layout");
QLN_LAYOUT_CHECK(offsetof(BlockData, samplesToProcess) == 4 && offsetof(BlockData, inputMidiEvents) == 8 &&
                     offsetof(BlockData, transport) == 24 && sizeof(BlockData) == 28,
                 "BlockData layout");
#elif UINTPTR_MAX == 0xffffffffffffffffu
QLN_LAYOUT_CHECK(sizeof(DoubleArray) == 16 && offsetof(DoubleArray, length) == 8, "DoubleArray layout");
QLN_LAYOUT_CHECK(sizeof(IntArray) == 16 && offsetof(IntArray, length) == 8, "IntArray layout");
QLN_LAYOUT_CHECK(sizeof(StringArray) == 16 && offsetof(StringArray, length) == 8, "StringArray layout");
QLN_LAYOUT_CHECK(sizeof(MidiEvent) == 16 && offsetof(MidiEvent, timeStamp) == 8, "MidiEvent layout");
QLN_LAYOUT_CHECK(offsetof(MidiQueue, length) == 8 && offsetof(MidiQueue, pushEvent) == 16 &&
                     sizeof(MidiQueue) == 24,
                 "MidiQueue layout");
QLN_LAYOUT_CHECK(offsetof(TransportInfo, isPlaying) == 16 &&
                     offsetof(TransportInfo, positionInSamples) == 24 &&
                     offsetof(TransportInfo, positionInQuarterNotes) == 32 &&
                     offsetof(TransportInfo, loopEnd) == 64 && sizeof(TransportInfo) == 72,
                 "TransportInfo layout");
QLN_LAYOUT_CHECK(offsetof(BlockData, samplesToProcess) == 8 && offsetof(BlockData, inputMidiEvents) == 16 &&
                     offsetof(BlockData, transport) == 48 && sizeof(BlockData) == 56,
                 "BlockData layout");
#else
#error "native DSP scripts are built for 32-bit or 64-bit processors"
#endif

#endif /* QLN_NATIVE_DSP_SCRIPT_H */
