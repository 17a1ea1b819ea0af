#pragma once
// The AAX plug-in library stand-in: basic types, result codes, the numbers a
// description uses (categories, stem formats, properties, field kinds), MIDI
// packets, the chunk record and the interfaces that the host implements
// (controller, transport, MIDI node, automation delegate, view container).
//
// Only our own stand-in host (Platform/Hosts/aax-host) and the tests talk to
// a plug-in built on this library; the numbers that the plug-in's
// description quotes are kept, everything else is our own. Pointer-sized
// fields (context fields, packets carrying addresses, custom data carrying a
// pointer) are 64-bit here.
//
// Threads: the host calls the plug-in from its main thread (the view
// container too), and reads MIDI nodes and the transport on the audio thread
// during a block. The plug-in may call the controller and the automation
// delegate from any thread (the audio thread, its own threads), as hosts
// allow: the host's side takes them from any thread at any time.

#include <cstddef>
#include <cstdint>
#include <string>

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CParamID = const char*;
using AAX_CFieldIndex = std::int32_t;
using AAX_CSampleRate = float;
using AAX_CPropertyValue = std::int64_t;
using AAX_CBoolean = std::uint8_t;

// Result codes.
enum : AAX_Result {
  AAX_SUCCESS = 0,
  // A null object, an unknown identifier or a wrong data size.
  AAX_ERROR_NULL_OBJECT = -20004,
  // The plug-in cannot offer any configuration.
  AAX_ERROR_NO_CONFIGURATION = -20009,
  // The library's default answer to a call the plug-in does not serve.
  AAX_ERROR_UNIMPLEMENTED = -20011,
  // The host cannot take the request now (its queue of requests is full);
  // the request is not kept.
  AAX_ERROR_HOST_BUSY = -20099,
};

// Four-character codes, first character in the highest byte.
constexpr AAX_CTypeID AAX_FourCC(const char (&code)[5]) {
  return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}

// Plug-in category bits.
enum : std::uint32_t {
  AAX_ePlugInCategory_None = 0,
  AAX_ePlugInCategory_EQ = 0x00000001,
  AAX_ePlugInCategory_Dynamics = 0x00000002,
  AAX_ePlugInCategory_Reverb = 0x00000008,
  AAX_ePlugInCategory_Delay = 0x00000010,
  AAX_ePlugInCategory_Modulation = 0x00000020,
  AAX_ePlugInCategory_Harmonic = 0x00000040,
  AAX_ePlugInCategory_SWGenerators = 0x00000800,
  AAX_ePlugInCategory_Effect = 0x00002000,
};

// Stem formats: (layout index << 16) + channel count.
using AAX_EStemFormat = std::int32_t;
enum : AAX_EStemFormat {
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_LCR = 0x00020003,
  AAX_eStemFormat_LCRS = 0x00030004,
  AAX_eStemFormat_Quad = 0x00040004,
  AAX_eStemFormat_5_0 = 0x00050005,
  AAX_eStemFormat_5_1 = 0x00060006,
  AAX_eStemFormat_6_0 = 0x00070006,
  AAX_eStemFormat_6_1 = 0x00080007,
  AAX_eStemFormat_7_0_SDDS = 0x00090007,
  AAX_eStemFormat_7_1_SDDS = 0x000A0008,
  AAX_eStemFormat_7_0_DTS = 0x000B0007,
  AAX_eStemFormat_7_1_DTS = 0x000C0008,
  AAX_eStemFormat_None = static_cast<AAX_EStemFormat>(0xFF9C0000u),
  AAX_eStemFormat_INT32_MAX = 0x7FFFFFFF,
};
constexpr int AAX_STEM_FORMAT_CHANNEL_COUNT(AAX_EStemFormat format) {
  return static_cast<int>(static_cast<std::uint32_t>(format) & 0xFFFFu);
}

// Properties of effects and components.
using AAX_EProperty = std::int32_t;
enum : AAX_EProperty {
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  AAX_eProperty_PlugInID_AudioSuite = 14,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_CanBypass = 60,
  AAX_eProperty_UsesClientGUI = 110,
  AAX_eProperty_SupportsSideChainInput = 116,
  AAX_eProperty_NoKeyboardShortcuts = 308,
};

// Procedure ids of AddProcPtr.
enum : std::int32_t {
  kAAX_ProcPtrID_Create_EffectParameters = 0,
  kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// Resource types of AddResourceInfo.
enum : std::int32_t {
  AAX_eResourceType_PageTable = 1,
  AAX_eResourceType_PageTableDir = 2,
};

// MIDI node types.
enum : std::int32_t {
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
};

// View container types.
enum : std::int32_t {
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
};

// Host frame rates of the time code.
enum : std::int32_t {
  AAX_eFrameRate_Undeclared = 0,
  AAX_eFrameRate_24Frame = 1,
  AAX_eFrameRate_25Frame = 2,
  AAX_eFrameRate_2997NonDrop = 3,
  AAX_eFrameRate_2997DropFrame = 4,
  AAX_eFrameRate_30NonDrop = 5,
  AAX_eFrameRate_30DropFrame = 6,
  AAX_eFrameRate_23976 = 7,
};

// Parameter types.
enum : std::int32_t {
  AAX_eParameterType_Discrete = 0,
  AAX_eParameterType_Continuous = 1,
};

// Curve types of GetCurveData and custom data types.
constexpr AAX_CTypeID AAX_eCurveType_EQ = 0x41586571;        // 'AXeq'
constexpr AAX_CTypeID AAX_eCurveType_Dynamics = 0x41586479;  // 'AXdy'

struct AAX_CMidiPacket {
  std::uint32_t mTimestamp = 0;  // samples into the block
  std::uint32_t mLength = 0;
  unsigned char mData[4] = {0, 0, 0, 0};
  AAX_CBoolean mIsImmediate = 0;
};

struct AAX_CMidiStream {
  std::uint32_t mBufferSize = 0;  // packets
  AAX_CMidiPacket* mBuffer = nullptr;
};

// The chunk record. The host allocates it; integers in the host's byte order.
// GetChunk: on entry mSize holds the bytes the host allocated for the whole
// record. SetChunk and CompareActiveChunk: mSize bytes are readable.
struct AAX_SPlugInChunk {
  std::int32_t fSize;
  std::int32_t fVersion;
  AAX_CTypeID fManufacturerID;
  AAX_CTypeID fProductID;
  AAX_CTypeID fPlugInID;
  AAX_CTypeID fChunkID;
  unsigned char fName[32];
  char fData[1];
};
static_assert(offsetof(AAX_SPlugInChunk, fChunkID) == 20);
static_assert(offsetof(AAX_SPlugInChunk, fName) == 24);
static_assert(offsetof(AAX_SPlugInChunk, fData) == 56);
constexpr std::size_t kAAX_ChunkHeaderSize = offsetof(AAX_SPlugInChunk, fData);

struct AAX_Point {
  float vert = 0.0f;
  float horz = 0.0f;
};

// 32-bit control resolution: a normalized value (clamped to the range) as
// the nearest of 2^31 steps.
std::int32_t DoubleToLongControl(double value, double minimum, double maximum);

// Texts handed across the plug-in interface.
class AAX_IString {
 public:
  virtual const char* Get() const = 0;
  virtual void Set(const char* text) = 0;
  virtual AAX_IString& operator=(const char* text) {
    Set(text);
    return *this;
  }
  virtual ~AAX_IString() = default;
};

class AAX_CString : public AAX_IString {
 public:
  AAX_CString() = default;
  AAX_CString(const char* text) : text_(text != nullptr ? text : "") {}  // NOLINT: implicit on purpose
  AAX_CString(const AAX_CString&) = default;
  AAX_CString& operator=(const AAX_CString&) = default;
  using AAX_IString::operator=;
  const char* Get() const override { return text_.c_str(); }
  void Set(const char* text) override { text_ = text != nullptr ? text : ""; }
  const std::string& StdString() const { return text_; }
  std::size_t Length() const { return text_.size(); }

 private:
  std::string text_;
};

// The host's services to one instance.
class AAX_IController {
 public:
  virtual AAX_Result GetSampleRate(AAX_CSampleRate* rate) const = 0;
  virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
  virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
  // Copies `size` bytes to the instance's data-in port `field`; the next
  // block's context sees them.
  virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) = 0;
  virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
  virtual AAX_Result GetSignalLatency(std::int32_t* samples) const = 0;
  virtual ~AAX_IController() = default;
};

// The host's musical position. Ticks are the host's (ticks per beat given).
class AAX_ITransport {
 public:
  virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
  virtual AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const = 0;
  virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
  virtual AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const = 0;
  virtual AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* startTick,
                                            std::int64_t* endTick) const = 0;
  virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* location) const = 0;
  virtual AAX_Result GetBarBeatPosition(std::int32_t* bars, std::int32_t* beats, std::int64_t* displayTicks,
                                        std::int64_t sampleLocation) const = 0;
  virtual AAX_Result GetCurrentTicksPerBeat(std::uint32_t* ticks) const = 0;
  virtual AAX_Result GetTimeCodeInfo(std::int32_t* frameRate, std::int32_t* offset) const = 0;
  virtual ~AAX_ITransport() = default;
};

// One MIDI node of a block's context.
class AAX_IMIDINode {
 public:
  // The block's input packets (input nodes); null for none.
  virtual AAX_CMidiStream* GetNodeBuffer() = 0;
  // Sends one packet (output nodes); 0 when taken.
  virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
  virtual ~AAX_IMIDINode() = default;
};

// Parameter automation between a plug-in and its host.
class AAX_IAutomationDelegate {
 public:
  virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) = 0;
  virtual AAX_Result PostCurrentValue(AAX_CParamID id, double normalized) = 0;
  virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
  virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
  virtual ~AAX_IAutomationDelegate() = default;
};

// The host's window area that an editor opens in.
class AAX_IViewContainer {
 public:
  virtual std::int32_t GetType() = 0;
  virtual void* GetPtr() = 0;
  virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
  virtual ~AAX_IViewContainer() = default;
};
