/*
 * Lets the host call a plug-in module, and be called back by it, purely through virtual tables and
 * plain records. Control starts at the plug-in factory, whose createInstance yields a component or
 * a controller; queryInterface then reaches sibling interfaces such as the audio processor. Audio,
 * parameter changes and events travel in one ProcessData record per block, while edits and resize
 * requests come back through interfaces the host implements. Both sides share objects by reference
 * count. A virtual function's position is its identity, so inserting, removing or reordering one
 * breaks calls into built modules even though the host still compiles.
 */
#pragma once
// The host side of the VST3 plug-in interface, declared from the published
// facts a real Linux VST3 module relies on: the basic types, result codes,
// interface ids, record layouts and the order of every interface's virtual
// functions. Modules built with the published SDK (the zam-plugins VST3
// bundles among them) are called through these declarations, so every record
// and vtable here is binary-exact; static_asserts pin the sizes.
//
// On Linux the interfaces are not COM-compatible: results are small integers
// (kResultOk 0, kNotImplemented 3, kNoInterface -1), reference counts are
// 32-bit, and an interface id's four 32-bit words are stored with their
// bytes in big-endian order, so the 16 bytes read as the id's 32 upper-case
// hex digits in order.
//
// Threads: as the SDK states per call; the host classes (VST3HostClasses.h)
// say their own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using tresult = int32;
using TBool = uint8;
using FIDString = const char8*;
using TUID = char[16];
using TSize = int64;

// Success is zero, so a tresult must be compared with kResultOk and not tested as a bool. Yes/no
// queries use the same type: kResultTrue is 0 and kResultFalse is 1, which makes a plain "no"
// nonzero like the real errors.
enum : tresult {
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};

// An interface id as its 16 bytes, built from the four published words.
using TUIDBytes = std::array<char, 16>;
// Shifts, not a memory copy, place the bytes, so the result does not depend on the machine's byte
// order. For FUnknown's id the third word 0xC0000000 puts 0xC0 in byte 8 and the fourth,
// 0x00000046, puts 0x46 in byte 15. It returns std::array because a function cannot return a raw
// char[16].
constexpr TUIDBytes MakeTUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
  TUIDBytes bytes{};
  const uint32 words[4] = {l1, l2, l3, l4};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b)
      bytes[static_cast<std::size_t>(w * 4 + b)] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
  return bytes;
}
// Takes untyped pointers so that a raw TUID and the data() of a TUIDBytes can be compared alike.
// Each non-null pointer must have 16 readable bytes behind it. Null matches nothing, not even
// another null.
inline bool IidEqual(const void* a, const void* b) {
  return a && b && std::memcmp(a, b, 16) == 0;
}

using String128 = TChar[128];

// Root of every interface here; its three functions fill slots 0 to 2 of each table, so a directly
// derived interface starts at slot 3.
class FUnknown {
 public:
  // The array parameter decays to a pointer, so no length is checked: the caller has to supply 16
  // bytes. Inside this declaration the parameter name hides the static iid below. On success the
  // returned interface carries a reference that the caller must release.
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  virtual uint32 release() = 0;
  // Static, so it adds nothing to the object or its table. Each derived interface declares its own
  // iid, which hides this one; naming the wrong class in a query therefore compiles and asks for
  // the wrong interface.
  static constexpr TUIDBytes iid = MakeTUID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

 protected:
  // Protected and non-virtual on purpose of layout: a virtual destructor would take table slots
  // and shift the functions of derived interfaces. It also stops code from deleting through an
  // interface pointer, leaving release() as the way to let go. The other interfaces repeat the
  // pattern.
  ~FUnknown() = default;
};

class IBStream : public FUnknown {
 public:
  enum IStreamSeekMode { kIBSeekSet = 0, kIBSeekCur, kIBSeekEnd };
  // The byte count comes back apart from the result code, so a short read can be told from a full
  // one. Counts are 32-bit while positions are 64-bit, so a larger transfer has to be split.
  virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult tell(int64* pos) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

 protected:
  ~IBStream() = default;
};

// Not derived from IBStream, so a stream that also has a settable size must expose this through
// queryInterface; a cast from an IBStream pointer would not find it.
class ISizeableStream : public FUnknown {
 public:
  virtual tresult getStreamSize(int64& size) = 0;
  virtual tresult setStreamSize(int64 size) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);

 protected:
  ~ISizeableStream() = default;
};

// Adds slots 3 and 4, so IComponent and IEditController, which derive from it, start their own
// functions at slot 5. A successful initialize is paired with terminate before the last release.
class IPluginBase : public FUnknown {
 public:
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

 protected:
  ~IPluginBase() = default;
};

// The text fields are fixed arrays inside the record, so anything that fills them must cut the
// text to fit, terminator included.
struct PFactoryInfo {
  enum { kURLSize = 256, kEmailSize = 128, kNameSize = 64 };
  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;
};

struct PClassInfo {
  // The largest int32, used as a cardinality that sets no practical limit on instances.
  enum { kManyInstances = 0x7FFFFFFF };
  enum { kCategorySize = 32, kNameSize = 64 };
  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};

// The fields up to name repeat PClassInfo at the same offsets, and classFlags follows at byte 116.
// It is still a separate type, filled by its own call.
struct PClassInfo2 {
  enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };
  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char8 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];
};

class IPluginFactory : public FUnknown {
 public:
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // Both ids are raw 16-byte values despite the string type. They may hold zero bytes, as
  // FUnknown's id does from its first byte, so string functions must not be used on them.
  virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

 protected:
  ~IPluginFactory() = default;
};

// Extends the first factory's table: getClassInfo2 takes slot 7, after slots 0 to 6. A factory
// that offers only the older interface has no such slot, so query for this one before calling it.
class IPluginFactory2 : public IPluginFactory {
 public:
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

 protected:
  ~IPluginFactory2() = default;
};

// Holds edges, not a size: width is right minus left and height is bottom minus top.
struct ViewRect {
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
};

// Declared ahead because the view and its frame name each other in their functions.
class IPlugFrame;
class IPlugView : public FUnknown {
 public:
  virtual tresult isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult attached(void* parent, FIDString type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult getSize(ViewRect* size) = 0;
  virtual tresult onSize(ViewRect* newSize) = 0;
  virtual tresult onFocus(TBool state) = 0;
  // Since the run loop is reached through the frame, set the frame before attached() so that a
  // plug-in can register its handlers while it builds its window.
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  // Answers with a tresult, so a resizable view returns 0; used directly as a condition, the
  // answer would be inverted.
  virtual tresult canResize() = 0;
  // The rectangle goes both ways: the view may alter the proposed size in place, and the caller
  // reads the adjusted one from the same record.
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

 protected:
  ~IPlugView() = default;
};

class IPlugFrame : public FUnknown {
 public:
  virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

 protected:
  ~IPlugFrame() = default;
};

// Linux: the host's run loop, asked of the view's frame. The plug-in's
// handlers are called on the main thread: an event handler when its file
// descriptor is readable, a timer handler every interval.
using FileDescriptor = int;
using TimerInterval = uint64;  // milliseconds

class IEventHandler : public FUnknown {
 public:
  // The descriptor is passed back, so one handler can serve several descriptors and tell them
  // apart.
  virtual void onFDIsSet(FileDescriptor fd) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

 protected:
  ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
 public:
  // Carries no argument, so a handler registered for two timers cannot tell from the call which
  // one fired.
  virtual void onTimer() = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

 protected:
  ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown {
 public:
  virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  // Names only the handler, unlike registration, so a caller cannot single out one of several
  // descriptors registered with the same handler.
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

 protected:
  ~IRunLoop() = default;
};

namespace Vst {

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using ParamID = uint32;
using ParamValue = double;
using KnobMode = int32;
using CtrlNumber = int16;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Speaker = uint64;
using SpeakerArrangement = uint64;

enum MediaTypes { kAudio = 0, kEvent = 1 };
enum BusDirections { kInput = 0, kOutput = 1 };
enum BusTypes { kMain = 0, kAux = 1 };
enum ProcessModes { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes { kSample32 = 0, kSample64 = 1 };
enum KnobModes { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };
// The count is one past the last value here, so a loop below 130 visits 0 to 129. The legacy
// numbers that follow start at that same 130 and fall outside such a loop. The int16 base matches
// CtrlNumber.
enum ControllerNumbers : int16 { kAfterTouch = 128, kPitchBend = 129, kCountCtrlNumber = 130 };
enum LegacyControllerNumbers : int16 { kCtrlProgramChange = 130, kCtrlPolyPressure = 131 };

// Unit ids start from a root of 0, so "no parent" and "no program list" need -1; a zeroed record
// would name real ids instead.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
// An arrangement is a set of bits, one per speaker, so the channel count is the number of set
// bits: 1 here and 2 for kStereo (0x3). The numeric value says nothing about size, as mono is the
// larger number.
constexpr SpeakerArrangement kMono = 1ULL << 19;
constexpr SpeakerArrangement kStereo = 0x3;
}  // namespace SpeakerArr

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
  enum BusFlags { kDefaultActive = 1 << 0 };
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// The id is what value calls and change queues use, while getParameterInfo takes a position from 0
// to the count less one; the two need not be equal. A stepCount of 0 means continuous, and n means
// n + 1 discrete states, so 1 is a switch.
struct ParameterInfo {
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
  enum ParameterFlags {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
};

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};

struct Chord {
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate {
  uint32 framesPerSecond;
  uint32 flags;
};

// One state word holds both transport flags and flags saying which fields are filled. With state
// 0x402, kPlaying and kTempoValid are set: tempo may be used, but the time signature may not,
// since kTimeSigValid is clear. kCycleValid covers both cycle ends.
struct ProcessContext {
  enum StatesAndFlags {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18,
  };
  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

// Three 32-bit fields take 12 bytes, so 4 bytes of padding put sampleRate at offset 16.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;
  // One bit per channel, lowest bit first: 0x3 marks both channels of a stereo bus as silent.
  uint64 silenceFlags;
  // Both members are the same pointer storage, and nothing in this record says which is in use.
  // The symbolicSampleSize of the enclosing ProcessData decides; choosing wrongly reads floats as
  // doubles.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

// Field order differs from NoteOffEvent: velocity lies at offset 8 here but at 4 there, and noteId
// at 16 against 8. A shared note handler must therefore pick the union member by event type.
struct NoteOnEvent {
  int16 channel;
  int16 pitch;
  float tuning;
  float velocity;
  int32 length;
  int32 noteId;
};

struct NoteOffEvent {
  int16 channel;
  int16 pitch;
  float velocity;
  int32 noteId;
  float tuning;
};

// Copying the event copies only the pointer, so the bytes must outlive each copy that is read. The
// same holds for the text pointers in the expression, chord and scale events.
struct DataEvent {
  uint32 size;
  uint32 type;
  const uint8* bytes;
};

struct PolyPressureEvent {
  int16 channel;
  int16 pitch;
  float pressure;
  int32 noteId;
};

struct NoteExpressionValueEvent {
  uint32 typeId;
  int32 noteId;
  double value;
};

struct NoteExpressionTextEvent {
  uint32 typeId;
  int32 noteId;
  uint32 textLen;
  const TChar* text;
};

// Distinct from Chord, the 4-byte record inside ProcessContext; this one ends in a text pointer
// and takes 16 bytes.
struct ChordEvent {
  int16 root;
  int16 bassNote;
  int16 mask;
  uint16 textLen;
  const TChar* text;
};

struct ScaleEvent {
  int16 root;
  int16 mask;
  uint16 textLen;
  const TChar* text;
};

struct LegacyMIDICCOutEvent {
  // Unsigned, unlike its neighbours, so that the controller numbers 128 to 131 fit; an int8 stops
  // at 127.
  uint8 controlNumber;
  int8 channel;
  int8 value;
  int8 value2;
};

struct Event {
  enum EventFlags { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };
  // The uint16 base matches the type field and just holds the last value, 65535.
  enum EventTypes : uint16 {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMIDICCOutEvent = 65535,
  };
  int32 busIndex;
  int32 sampleOffset;
  TQuarterNotes ppqPosition;
  uint16 flags;
  uint16 type;
  // Only the member that type names may be read. Its pointers align the union to 8 bytes, which
  // puts it at offset 24, and its largest member, the text expression, takes 24 bytes, giving 48
  // in total.
  union {
    NoteOnEvent noteOn;
    NoteOffEvent noteOff;
    DataEvent data;
    PolyPressureEvent polyPressure;
    NoteExpressionValueEvent noteExpressionValue;
    NoteExpressionTextEvent noteExpressionText;
    ChordEvent chord;
    ScaleEvent scale;
    LegacyMIDICCOutEvent midiCCOut;
  };
};

class IParamValueQueue : public FUnknown {
 public:
  virtual ParamID getParameterId() = 0;
  virtual int32 getPointCount() = 0;
  // Sample offsets count from the start of the current block, and values are normalized to 0 to 1.
  // The result code tells whether the two outputs were written.
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

 protected:
  ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
 public:
  virtual int32 getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  // The queue is the return value and its position comes back through index. Passing the id by
  // reference means a pointer crosses the binary boundary, so changing it to a value would break
  // the call.
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

 protected:
  ~IParameterChanges() = default;
};

class IEventList : public FUnknown {
 public:
  virtual int32 getEventCount() = 0;
  virtual tresult getEvent(int32 index, Event& e) = 0;
  virtual tresult addEvent(Event& e) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

 protected:
  ~IEventList() = default;
};

// One block's worth of work. numInputs and numOutputs count buses, not channels; each bus carries
// its own channel count. numSamples must not exceed the maxSamplesPerBlock given to
// setupProcessing, and may be 0 when only parameter changes are being delivered.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

class IComponent : public IPluginBase {
 public:
  // Writes 16 bytes into the caller's array. That id goes to the factory's createInstance when the
  // controller is a separate object.
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  // Setup comes first: setupProcessing is called while inactive, then setActive(true), then
  // setProcessing(true), then process; stopping runs in reverse.
  virtual tresult setActive(TBool state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

 protected:
  ~IComponent() = default;
};

// Derives from FUnknown and not from IComponent, so it is obtained from the component by
// queryInterface and a static cast between the two is not possible.
class IAudioProcessor : public FUnknown {
 public:
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32 getTailSamples() = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

 protected:
  ~IAudioProcessor() = default;
};

class IComponentHandler : public FUnknown {
 public:
  virtual tresult beginEdit(ParamID id) = 0;
  // One gesture is beginEdit, any number of performEdit calls, then endEdit, with the same id
  // throughout, so that the host can treat the whole movement as a single change.
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

 protected:
  ~IComponentHandler() = default;
};

// Despite its name it does not extend IComponentHandler: setDirty sits at slot 3, where the other
// has beginEdit, so the two pointers must never be interchanged.
class IComponentHandler2 : public FUnknown {
 public:
  virtual tresult setDirty(TBool state) = 0;
  virtual tresult requestOpenEditor(FIDString name) = 0;
  virtual tresult startGroupEdit() = 0;
  virtual tresult finishGroupEdit() = 0;
  static constexpr TUIDBytes iid = MakeTUID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

 protected:
  ~IComponentHandler2() = default;
};

class IUnitHandler : public FUnknown {
 public:
  virtual tresult notifyUnitSelection(UnitID unitId) = 0;
  virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

 protected:
  ~IUnitHandler() = default;
};

class IEditController : public IPluginBase {
 public:
  // Takes the stream produced by the component's getState, whereas setState below restores the
  // controller's own data. The stream must be rewound between writing and reading.
  virtual tresult setComponentState(IBStream* state) = 0;
  // Has the same signature as IComponent::setState, so a class deriving from both interfaces
  // overrides both with one function.
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // String128 decays to a bare pointer here, so the caller must really provide 128 char16 units.
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* createView(FIDString name) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

 protected:
  ~IEditController() = default;
};

class IEditController2 : public FUnknown {
 public:
  virtual tresult setKnobMode(KnobMode mode) = 0;
  virtual tresult openHelp(TBool onlyCheck) = 0;
  virtual tresult openAboutBox(TBool onlyCheck) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

 protected:
  ~IEditController2() = default;
};

class IAttributeList : public FUnknown {
 public:
  using AttrID = const char*;
  virtual tresult setInt(AttrID id, int64 value) = 0;
  virtual tresult getInt(AttrID id, int64& value) = 0;
  virtual tresult setFloat(AttrID id, double value) = 0;
  virtual tresult getFloat(AttrID id, double& value) = 0;
  virtual tresult setString(AttrID id, const TChar* string) = 0;
  // The size is in bytes, not characters: a buffer of 128 TChar is passed as 256.
  virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
  // Hands back a pointer and a size instead of filling a caller's buffer as getString does, so the
  // caller must not free the data.
  virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

 protected:
  ~IAttributeList() = default;
};

class IMessage : public FUnknown {
 public:
  virtual FIDString getMessageID() = 0;
  virtual void setMessageID(FIDString id) = 0;
  virtual IAttributeList* getAttributes() = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

 protected:
  ~IMessage() = default;
};

class IConnectionPoint : public FUnknown {
 public:
  virtual tresult connect(IConnectionPoint* other) = 0;
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  virtual tresult notify(IMessage* message) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

 protected:
  ~IConnectionPoint() = default;
};

class IMidiMapping : public FUnknown {
 public:
  // Answers per bus, channel and controller number; id is meaningful only when the result is
  // kResultOk, as 0 can be a real parameter id.
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                              ParamID& id) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

 protected:
  ~IMidiMapping() = default;
};

class IUnitInfo : public FUnknown {
 public:
  virtual int32 getUnitCount() = 0;
  virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 getProgramListCount() = 0;
  virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                                 String128 attributeValue) = 0;
  virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                      String128 name) = 0;
  virtual UnitID getSelectedUnit() = 0;
  virtual tresult selectUnit(UnitID unitId) = 0;
  virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                               UnitID& unitId) = 0;
  // The first argument is either a program list id or a unit id. Both are int32, so the type
  // system cannot catch a mix-up.
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

 protected:
  ~IUnitInfo() = default;
};

class IHostApplication : public FUnknown {
 public:
  virtual tresult getName(String128 name) = 0;
  // Takes its ids as TUID, unlike the factory's FIDString, though in both cases a pointer to 16
  // raw bytes is passed. Plug-ins use it to obtain host objects such as IMessage.
  virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
  static constexpr TUIDBytes iid = MakeTUID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

 protected:
  ~IHostApplication() = default;
};

// Record layouts on x86-64 Linux, as published modules lay them out.
static_assert(sizeof(PFactoryInfo) == 452);
// 16 + 4 + 32 + 64, with no padding. A size check catches a changed width but not two equally wide
// fields swapped, so field order has to be kept by hand.
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(ViewRect) == 16);
static_assert(sizeof(BusInfo) == 276);
// The id and three 256-byte strings end at 772; stepCount fills the gap to 776, so the double is
// aligned without padding.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(sizeof(UnitInfo) == 268);
static_assert(sizeof(ProgramListInfo) == 264);
// The last field ends at 108, and 8-byte alignment rounds the record up to 112.
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
// Five 32-bit fields take 20 bytes, 4 of padding follow, and seven pointers add 56.
static_assert(sizeof(ProcessData) == 80);
static_assert(sizeof(Event) == 48 && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);

}  // namespace Vst

// The module entry points of a Linux VST3 binary.
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryFunc = bool (*)(void* sharedLibraryHandle);
using ModuleExitFunc = bool (*)();

}  // namespace Steinberg
