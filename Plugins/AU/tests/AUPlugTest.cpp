/*
 * Drives the Audio Unit glue as a host does, through the AudioUnit C calls, and looks at CAUPlug
 * directly for what a host cannot see. The glue is bound to a test factory whose filter is a
 * two-channel gain with the range 0 to 2, and a few globals steer what that factory refuses,
 * builds and reports. CUnit opens, sets up and renders one unit with a constant input of 0.25, so
 * an expected sample is 0.25 times the gain: position 0.25 is gain 0.5 and gives 0.125. The
 * globals are shared by the whole run, so a test that sets one puts it back.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/MIDI/MIDIEvent.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Core/tests/support/EventWaiter.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Platform/AudioToolbox/AudioUnitUtilities.h>
#include <Platform/AudioToolbox/MIDIServices.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/SDK/AudioUnit/AUPlugInDispatch.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>
#include <Plugins/AU/AUCocoaView.h>
#include <Plugins/AU/AUEntry.h>
#include <Plugins/AU/AUPlug.h>
#include <Plugins/AU/AUPluginFactory.h>
#include <Plugins/AU/AUTransportInfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OmberExt::AUPlugin;
namespace Audio = Omber::Audio;

namespace {

// While true, the factory's check answers that no instance may be created.
bool gRefuse = false;
// Counts over the whole test run, so a test compares it with an earlier reading and not with a
// fixed number.
int gFiltersBuilt = 0;
// Builds the units' editors while set.
std::function<Audio::Plugin::IPluginGUI*()> gBuildEditor;
// The latency that the filters report, in frames.
std::atomic<int> gLatency{0};

// The gain filter with the latency above.
class CLatencyGainFilter : public Audio::Plugin::Testing::CGainFilter {
 public:
  using CGainFilter::CGainFilter;
  // A copy has to be of this type too, or it would not report gLatency.
  Audio::DSP::IFilter* Clone() const override { return new CLatencyGainFilter(*this); }
  // Reads the global on each call, so a test can change the latency of a filter that is already
  // running inside a unit.
  int GetLatency() const override { return gLatency.load(); }
};

// Built on the first call and kept for the rest of the run, since the factory hands out its
// address. The version text has four parts on purpose: VersionPacking checks what the unit makes
// of it.
const Audio::DSP::CFilterProductInfo& Product() {
  static const Audio::DSP::CFilterProductInfo product("Omber Tests", "Glue Gain", "2.1.0.7", "", "",
                                                      Audio::DSP::FilterCategory::kUndefined, "Gain");
  return product;
}

}  // namespace

// Defines the function that the glue calls for its factory. The record is filled by position, so
// the order here must follow the fields of CAUFactoryFunctions. The entries are plain function
// pointers, so the lambdas cannot capture anything; that is why what the tests vary lives in
// globals.
const CAUFactoryFunctions& OmberExt::AUPlugin::GetAUFactoryFunctions() {
  static const Audio::Plugin::CPackageInfo package("Omber Tests", "Glue Gain", "GlueGain");
  static const CAUFactoryFunctions functions{
      [] { return !gRefuse; },
      []() -> Audio::DSP::IFilter* {
        ++gFiltersBuilt;
        return new CLatencyGainFilter(2);
      },
      []() -> Audio::Plugin::IPluginGUI* { return gBuildEditor ? gBuildEditor() : nullptr; },
      []() -> const Audio::DSP::IConstFilterProductInfo* { return &Product(); },
      []() -> const Audio::Plugin::IPackageInfo* { return &package; },
      [] { return 50.0; },
      [] { return Audio::Plugin::CAudioPluginFeatures(); },
      [] { return false; },
      nullptr,
  };
  return functions;
}

namespace {

// Looks the component up before registering it, so a type is registered once however many units
// the tests open. The type alone tells the test components apart, as the other codes are the same
// for each of them.
AudioComponent Component(OSType type) {
  AudioComponentDescription description{type, 0x47676C75, 0x4F6D6254, 0, 0};
  AudioComponent found = AudioComponentFindNext(nullptr, &description);
  return found ? found : AudioComponentRegister(&description, CFSTR("Glue Gain"), 0, &BuildAUPlugInterface);
}

// Owns one component instance and plays its host. The destructor disposes of the instance, so a
// CUnit must not be copied: two objects would dispose of the same unit. It must also stay where it
// is after Initialize, which gives the unit its address.
class CUnit {
 public:
  // A failed creation is kept in `status` and leaves `unit` for the destructor to test. Tests that
  // depend on the creation check `status` first.
  explicit CUnit(OSType type = kAudioUnitType_Effect) {
    status = AudioComponentInstanceNew(Component(type), &unit);
  }
  ~CUnit() {
    if (unit) AudioComponentInstanceDispose(unit);
  }
  // Goes from the component instance to its interface and from there to the C++ object. The cast
  // is unchecked and relies on Component having registered BuildAUPlugInterface as the factory.
  // The object belongs to the instance, so the reference ends with this CUnit.
  CAUPlug& Plug() { return *static_cast<CAUPlug*>(AUObjectOf(AudioComponentInstanceGetInterface(unit))); }
  // Reads the unit's own output format, changes just the sample rate and sets the result on both
  // sides, so that input and output agree. Formats, slice size and input callback come before
  // AudioUnitInitialize, because an Audio Unit prepares for them there. The result is that of
  // AudioUnitInitialize alone.
  OSStatus Initialize(double rate = 48000, UInt32 frames = 512) {
    AudioStreamBasicDescription format{};
    UInt32 size = sizeof format;
    AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, &size);
    format.mSampleRate = rate;
    AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                         sizeof format);
    AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format,
                         sizeof format);
    AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &frames,
                         sizeof frames);
    // The unit pulls its input from this callback while it renders, so no test has to feed it
    // samples.
    AURenderCallbackStruct callback{&CUnit::Input, this};
    AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                         sizeof callback);
    return AudioUnitInitialize(unit);
  }
  // Renders one block of `frames` at `sampleTime`; the input is a ramp of 0.25.
  OSStatus Render(Float64 sampleTime, UInt32 frames, std::vector<float>& left, UInt32 bus = 0) {
    // Both channels start at zero, so a non-zero sample afterwards was written by this render. The
    // left channel goes to the caller's vector and the right one to the member, where it stays
    // until the next Render.
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    // AudioBufferList is declared with room for a single buffer. This struct has the same layout
    // with two, one mono buffer per channel, and is cast to it for the call. A buffer's size is in
    // bytes, four for each float sample.
    struct {
      UInt32 count;
      AudioBuffer buffers[2];
    } list{2, {{1, frames * 4, left.data()}, {1, frames * 4, right.data()}}};
    AudioTimeStamp time{};
    time.mSampleTime = sampleTime;
    // Sample time is the one part of the time stamp marked as valid, so a render here carries no
    // SMPTE time.
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    return AudioUnitRender(unit, &flags, &time, bus, frames, reinterpret_cast<AudioBufferList*>(&list));
  }
  // Writes the same 0.25 into each frame of each buffer. A float holds 0.25 exactly, and so its
  // products with gains such as 0.5, which lets tests compare samples for equality.
  static OSStatus Input(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                        AudioBufferList* data) {
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
      for (UInt32 i = 0; i < frames; ++i) static_cast<float*>(data->mBuffers[b].mData)[i] = 0.25f;
    return noErr;
  }
  AudioUnit unit = nullptr;
  OSStatus status = noErr;
  std::vector<float> right;
};

}  // namespace

// The packed form keeps the major number above bit 16, the minor in the next byte and the third
// part in the lowest byte: "2.1.0" gives 0x00020100. A fourth part is dropped. With two parts, a
// two-digit second part is split into its digits, so "1.23" packs like 1.2.3 and "1.05" like
// 1.0.5. A part above 255 does not fit its byte and is refused.
TEST(AUPlug, VersionPacking) {
  const struct {
    const char* text;
    std::uint32_t packed;
    bool ok;
  } cases[] = {
      {"2.1.0", 0x00020100, true},
      {"2.1.0.7", 0x00020100, true},
      {"1.2", 0x00010200, true},
      {"1.23", 0x00010203, true},
      {"1.05", 0x00010005, true},
      {"1", 0x00010000, true},
      {"", 0, true},
      {"1.256.0", 0, false},
      {"300.1", 0, false},
      {"1.2.999", 0, false},
  };
  for (const auto& c : cases) {
    // Starts with all bits set, so the zero expected for a refused text proves that the function
    // wrote it.
    std::uint32_t packed = 0xFFFFFFFF;
    EXPECT_EQ(PackAUVersion(c.text, packed), c.ok) << c.text;
    EXPECT_EQ(packed, c.packed) << c.text;
  }
  CUnit unit;
  ASSERT_EQ(unit.status, noErr);
  EXPECT_EQ(unit.Plug().Version(), 0x00020100);
}

TEST(AUPlug, ConstructionElementsParametersAndChannels) {
  CUnit unit;
  ASSERT_EQ(unit.status, noErr);
  CAUPlug& plug = unit.Plug();
  EXPECT_EQ(plug.Inputs().GetNumberOfElements(), 1u);
  EXPECT_EQ(plug.Outputs().GetNumberOfElements(), 1u);
  EXPECT_EQ(plug.Input(0).NumberChannels(), 2u);
  EXPECT_TRUE(plug.ProcessesInPlace());
  // The factory of these tests answers false for mono, and the unit offers a single configuration:
  // two channels in, two out.
  const AUChannelInfo* info = nullptr;
  ASSERT_EQ(plug.SupportedNumChannels(&info), 1u);
  EXPECT_EQ(info[0].inChannels, 2);
  EXPECT_EQ(info[0].outChannels, 2);
  // Bypass, Gain, then the output Level.
  AudioUnitParameterInfo parameter{};
  // Parameter ids count through the list from 0, so Gain is 1, the output Level is 2 and 3 is the
  // first id past the end.
  ASSERT_EQ(plug.GetParameterInfo(kAudioUnitScope_Global, 1, parameter), noErr);
  EXPECT_STREQ(parameter.name, "Gain");
  // All the bits of the mask must be set; further flags may be set as well without failing the
  // test.
  EXPECT_EQ(parameter.flags & 0x42A00000u, 0x42A00000u);
  EXPECT_TRUE(parameter.flags & kAudioUnitParameterFlag_IsElementMeta);
  EXPECT_EQ(parameter.unit, kAudioUnitParameterUnit_CustomUnit);
  EXPECT_FLOAT_EQ(parameter.defaultValue, 0.5f);
  // The call returns a name string that the test has to release, and `parameter` is used again for
  // the next call, which would overwrite the pointer.
  CFRelease(parameter.cfNameString);
  ASSERT_EQ(plug.GetParameterInfo(kAudioUnitScope_Global, 2, parameter), noErr);
  EXPECT_STREQ(parameter.name, "OUT:Level");
  EXPECT_TRUE(parameter.flags & kAudioUnitParameterFlag_IsWritable);
  CFRelease(parameter.cfNameString);
  EXPECT_EQ(plug.GetParameterInfo(kAudioUnitScope_Global, 3, parameter), kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(plug.GetParameterInfo(kAudioUnitScope_Input, 0, parameter), kAudioUnitErr_InvalidParameter);
  // A format no configuration offers is refused.
  AudioStreamBasicDescription format = plug.Input(0).GetStreamFormat();
  // Starts from the format the unit already has and changes one field, so the refusal can come
  // from nothing but the channel count.
  format.mChannelsPerFrame = 1;
  EXPECT_EQ(AudioUnitSetProperty(unit.unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                                 &format, sizeof format),
            kAudioUnitErr_FormatNotSupported);
  // The unanswered property 1000 and the editor property.
  UInt32 size = 0;
  Boolean writable = true;
  // The two calls answer differently for this property: its info reports a size of 4 bytes, while
  // reading the value fails.
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit.unit, 1000, kAudioUnitScope_Global, 0, &size, &writable), noErr);
  EXPECT_EQ(size, 4u);
  UInt32 value = 0;
  size = 4;
  EXPECT_EQ(AudioUnitGetProperty(unit.unit, 1000, kAudioUnitScope_Global, 0, &value, &size),
            kAudioUnitErr_InvalidProperty);
  // Starts as a non-null pointer, so the null expected below must have been written by the unit.
  // It is null because gBuildEditor is empty and the factory therefore builds no editor.
  void* editor = reinterpret_cast<void*>(1);
  size = sizeof editor;
  EXPECT_EQ(AudioUnitGetProperty(unit.unit, kAUPlugEditorProperty, kAudioUnitScope_Global, 0, &editor, &size),
            noErr);
  EXPECT_EQ(editor, nullptr);
}

// Turns a position into text and the text back into a position, without assuming how the text
// looks. The position must survive the trip, so the text needs enough digits for 0.25 to come back
// as 0.25.
TEST(AUPlug, ValueTextsAndParsing) {
  CUnit unit;
  AudioUnitParameterValue position = 0.25f;
  AudioUnitParameterStringFromValue text{1, &position, nullptr};
  UInt32 size = sizeof text;
  ASSERT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_ParameterStringFromValue,
                                 kAudioUnitScope_Global, 1, &text, &size),
            noErr);
  ASSERT_NE(text.outString, nullptr);
  char buffer[64];
  CFStringGetCString(text.outString, buffer, sizeof buffer, kCFStringEncodingUTF8);
  // The text belongs to the caller, so it is released once its characters are in `buffer`.
  CFRelease(text.outString);
  AudioUnitParameterValueFromString parse{
      1, CFStringCreateWithCString(nullptr, buffer, kCFStringEncodingUTF8), 0};
  size = sizeof parse;
  EXPECT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_ParameterValueFromString,
                                 kAudioUnitScope_Global, 1, &parse, &size),
            noErr);
  EXPECT_FLOAT_EQ(parse.outValue, 0.25f);
  CFRelease(parse.inString);
  // A text that is no number is an error and not a value of 0. This string is a constant and is
  // not released, unlike the one created above.
  parse.inString = CFSTR("loud");
  EXPECT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_ParameterValueFromString,
                                 kAudioUnitScope_Global, 1, &parse, &size),
            kAudioUnitErr_InvalidPropertyValue);
  // Id 3 is the first one past the end. The text property answers it with InvalidElement, while
  // GetParameterInfo answers the same id with InvalidParameter.
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit.unit, kAudioUnitProperty_ParameterStringFromValue,
                                     kAudioUnitScope_Global, 3, &size, nullptr),
            kAudioUnitErr_InvalidElement);
}

// Parameter 0 and the bypass property are two views of one switch. The test sets the parameter and
// reads the property's side, then sets the property and reads the parameter's side.
TEST(AUPlug, BypassParameterAndPropertyFollowEachOther) {
  CUnit unit;
  CAUPlug& plug = unit.Plug();
  // The unit may report from any thread: the count is atomic.
  std::atomic<int> changes{0};
  AudioUnitPropertyListenerProc listener = [](void* count, AudioUnit, AudioUnitPropertyID, AudioUnitScope,
                                              AudioUnitElement) { ++*static_cast<std::atomic<int>*>(count); };
  AudioUnitAddPropertyListener(unit.unit, kAudioUnitProperty_BypassEffect, listener, &changes);
  // Exactly half still counts as off; 0.7 is on.
  AudioUnitSetParameter(unit.unit, 0, kAudioUnitScope_Global, 0, 0.5f, 0);
  EXPECT_FALSE(plug.IsBypassEffect());
  AudioUnitSetParameter(unit.unit, 0, kAudioUnitScope_Global, 0, 0.7f, 0);
  EXPECT_TRUE(plug.IsBypassEffect());
  // Two values were set but one change is reported, since the first one, 0.5, left bypass off as
  // it was.
  EXPECT_EQ(changes.load(), 1);
  UInt32 off = 0;
  ASSERT_EQ(AudioUnitSetProperty(unit.unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &off,
                                 sizeof off),
            noErr);
  // Starts at 1, so reading 0 shows that the property reached the parameter. The adapter is
  // checked too, because the parameter and the adapter both hold a value.
  AudioUnitParameterValue value = 1;
  AudioUnitGetParameter(unit.unit, 0, kAudioUnitScope_Global, 0, &value);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(plug.GetInputParams().Adapter(0).GetValue(), 0.0);
  // Two bytes are fewer than the UInt32 the property takes. The value must be refused by its size
  // before it is read.
  UInt16 tooShort = 1;
  EXPECT_EQ(AudioUnitSetProperty(unit.unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                 &tooShort, sizeof tooShort),
            kAudioUnitErr_InvalidPropertyValue);
}

// Positions run from 0 to 1. A number beyond an end is accepted and moved to that end, so the call
// succeeds with 5.0 and the unit then reads 1.0. NaN has no nearest end, so the call itself fails.
TEST(AUPlug, PositionsOutsideTheRangeAreClampedAndNotANumberIsRefused) {
  CUnit unit;
  ASSERT_EQ(unit.Initialize(), noErr);
  const struct {
    AudioUnitParameterValue set, read;
  } cases[] = {{-0.5f, 0.0f}, {5.0f, 1.0f}, {1e30f, 1.0f}, {0.25f, 0.25f}};
  for (const auto& c : cases) {
    EXPECT_EQ(AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, c.set, 0), noErr);
    // Starts outside the range, so a get that wrote nothing could not pass for a clamped value.
    AudioUnitParameterValue value = -1.0f;
    AudioUnitGetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, &value);
    EXPECT_EQ(value, c.read) << c.set;
  }
  // The loop ended with position 0.25, and the refused NaN must leave it there. That is gain 0.5,
  // so the render below gives 0.25 times 0.5, or 0.125.
  EXPECT_NE(AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, std::nanf(""), 0), noErr);
  std::vector<float> left;
  ASSERT_EQ(unit.Render(0, 64, left), noErr);
  EXPECT_EQ(left[10], 0.125f) << "the last value in range holds";
}

TEST(AUPlug, RenderRunsTheFilterOncePerTimeStampAndAgainForARepeatedBus) {
  CUnit unit;
  ASSERT_EQ(unit.Initialize(), noErr);
  AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, 0.25f, 0);  // gain 0.5
  std::vector<float> left;
  ASSERT_EQ(unit.Render(0, 64, left), noErr);
  EXPECT_EQ(unit.Plug().GetRenderedBlocks(), 1);
  // Frame 10 of the very first block already has the full gain: a value set before rendering
  // starts is not ramped in.
  EXPECT_EQ(left[10], 0.125f);
  EXPECT_EQ(unit.right[63], 0.125f);
  // A host that asks for the same bus at the same time again gets a new block.
  ASSERT_EQ(unit.Render(0, 64, left), noErr);
  EXPECT_EQ(unit.Plug().GetRenderedBlocks(), 2);
  ASSERT_EQ(unit.Render(64, 64, left), noErr);
  EXPECT_EQ(unit.Plug().GetRenderedBlocks(), 3);
  // The unit has one output, so bus 1 does not exist. The next call asks for 1024 frames, more
  // than the 512 that Initialize set as the largest slice.
  EXPECT_EQ(unit.Render(128, 64, left, 1), kAudioUnitErr_InvalidElement);
  EXPECT_EQ(unit.Render(128, 1024, left), kAudioUnitErr_TooManyFramesToProcess);
}

// Saves the state of one unit, restores it in a second and compares what both render. After that
// the second unit is given a class info without the plug-in state, and then two with a damaged
// one. `state` is owned by the test until the last line, because the dictionaries built later
// borrow its entries.
TEST(AUPlug, StateRoundTripKeepsTheTextWithItsZero) {
  std::vector<float> before, after;
  CFPropertyListRef state = nullptr;
  {
    CUnit unit;
    ASSERT_EQ(unit.Initialize(), noErr);
    AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, 0.8f, 0);
    UInt32 size = sizeof state;
    ASSERT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                                   &size),
              noErr);
    // A value got from a dictionary is borrowed, so `data` is not released and is valid for as
    // long as `state` is.
    const auto data = static_cast<CFDataRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), CFSTR("VLM_PluginState")));
    ASSERT_NE(data, nullptr);
    const CFIndex length = CFDataGetLength(data);
    // SaveState stores the text's length plus one byte. The last byte must be the zero, and since
    // strlen reaches exactly that byte, there is no zero earlier in the text.
    EXPECT_EQ(CFDataGetBytePtr(data)[length - 1], 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(CFDataGetBytePtr(data))),
              static_cast<size_t>(length - 1));
    EXPECT_EQ(std::strncmp(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), "<?xml", 5), 0);
    ASSERT_EQ(unit.Render(0, 128, before), noErr);
  }
  CUnit copy;
  ASSERT_EQ(copy.Initialize(), noErr);
  // A restore adds an undo step, so the count is taken before it for comparison.
  const int steps = copy.Plug().GetInternals().GetHistory().GetItemCount();
  ASSERT_EQ(AudioUnitSetProperty(copy.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                                 sizeof state),
            noErr);
  EXPECT_GT(copy.Plug().GetInternals().GetHistory().GetItemCount(), steps);
  // Position 0.8 in the range 0 to 2 is gain 1.6. The position was set in single precision, hence
  // the tolerance.
  EXPECT_NEAR(copy.Plug().GetInputParams().Adapter(1).GetValue(), 1.6, 1e-6);
  // Both units render their first block from sample time 0 with the same gain, so the samples must
  // be equal one by one and not merely close.
  ASSERT_EQ(copy.Render(0, 128, after), noErr);
  EXPECT_EQ(after, before);
  // Without the plug-in state the SDK's part restores alone.
  CFMutableDictionaryRef bare = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  const void* keys[8];
  const void* values[8];
  CFDictionaryGetKeysAndValues(static_cast<CFDictionaryRef>(state), keys, values);
  for (CFIndex i = 0; i < CFDictionaryGetCount(static_cast<CFDictionaryRef>(state)); ++i)
    if (!CFEqual(keys[i], CFSTR("VLM_PluginState"))) CFDictionarySetValue(bare, keys[i], values[i]);
  CFPropertyListRef bareState = bare;
  EXPECT_EQ(AudioUnitSetProperty(copy.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                 &bareState, sizeof bareState),
            noErr);
  CFRelease(bare);

  // A plug-in state that is no XML, or no data, is refused before anything
  // of the class info is restored; one whose values do not read is refused.
  AudioUnitSetParameter(copy.unit, 1, kAudioUnitScope_Global, 0, 0.4f, 0);
  // The two texts fail at different steps of RestoreState. The first does not parse, so nothing
  // has been restored yet. The second is well-formed XML, so the SDK's part is restored first,
  // then the internals refuse "loud" as a number and both have to be put back.
  const char* const texts[] = {"not xml", "<Preset><inputParams count=\"1\" p0=\"loud\"/></Preset>"};
  for (const char* text : texts) {
    CFMutableDictionaryRef damaged = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    for (CFIndex i = 0; i < CFDictionaryGetCount(static_cast<CFDictionaryRef>(state)); ++i)
      CFDictionarySetValue(damaged, keys[i], values[i]);
    // Stored with its terminating zero, as SaveState does, so the text itself is what gets
    // refused.
    CFDataRef bytes = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text),
                                   static_cast<CFIndex>(std::strlen(text) + 1));
    CFDictionarySetValue(damaged, CFSTR("VLM_PluginState"), bytes);
    CFPropertyListRef damagedState = damaged;
    // The refusal is said on the diagnostic log with its reason, so that the host's status has one.
    Omber::CoreUtilities::CMemMessageLog said;
    // The diagnostic log is global and now points to a local object, so it has to be detached
    // before the object ends.
    Omber::CoreUtilities::SetDiagnosticLog(&said);
    EXPECT_EQ(AudioUnitSetProperty(copy.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                   &damagedState, sizeof damagedState),
              kAudioUnitErr_InvalidPropertyValue)
        << text;
    // Detached before the ASSERT below, which leaves the test at once when it fails and would
    // otherwise leave the global pointing to a dead log.
    Omber::CoreUtilities::SetDiagnosticLog(nullptr);
    ASSERT_EQ(said.GetMessagesCount(Omber::Core::IMessageLog::kWarning), 1) << text;
    const std::string reason = said.GetMessages().back().text.GetChar();
    EXPECT_EQ(reason.rfind("State not restored: the state ", 0), 0u) << reason;
    // The expected reason is chosen by comparing pointers: `text` is the very element of `texts`,
    // so no string comparison is needed.
    EXPECT_NE(reason.find(text == texts[0] ? "does not parse" : "\"p0\" is not a number"), std::string::npos)
        << reason;
    EXPECT_NEAR(copy.Plug().GetInputParams().Adapter(1).GetValue(), 0.8, 1e-6) << text;
    // The dictionary did not retain `bytes`, so the test keeps its reference until the unit has
    // finished with the damaged state.
    CFRelease(bytes);
    CFRelease(damaged);
  }
  CFRelease(state);
}

// Asks for the preset list twice and then tries numbers outside it. The expectations hold for any
// number of factory presets, including none.
TEST(AUPlug, FactoryPresetsAndRefusedNumbers) {
  CUnit unit;
  CFArrayRef first = nullptr, second = nullptr;
  UInt32 size = sizeof first;
  ASSERT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                 &first, &size),
            noErr);
  ASSERT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                 &second, &size),
            noErr);
  ASSERT_EQ(CFArrayGetCount(first), CFArrayGetCount(second));
  // The array holds pointers to records kept in the unit, and GetPresets fills the same records
  // again on each call. The two arrays must therefore hold equal pointers, not merely equal
  // presets.
  for (CFIndex i = 0; i < CFArrayGetCount(first); ++i)
    EXPECT_EQ(CFArrayGetValueAtIndex(first, i), CFArrayGetValueAtIndex(second, i));
  const SInt32 count = static_cast<SInt32>(CFArrayGetCount(first));
  CFRelease(first);
  CFRelease(second);
  // With three presets the numbers are 3, the first past the end, and -4. Taking `count` away from
  // -1 keeps the second one negative even when there are no presets.
  for (SInt32 number : {count, -1 - count}) {
    AUPreset preset{number, nullptr};
    // Through the property, a negative number stands for a user preset and not a factory one, so
    // the negative number goes directly to the method that checks it.
    if (number < 0) {
      EXPECT_EQ(unit.Plug().NewFactoryPresetSet(preset), kAudioUnitErr_InvalidProperty);
    } else {
      EXPECT_EQ(AudioUnitSetProperty(unit.unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                     &preset, sizeof preset),
                kAudioUnitErr_InvalidProperty);
    }
  }
}

// Checks the MIDI target by itself first, with a callback that collects what it is sent, and then
// the two properties through which a host sets the callback and learns the output's name.
TEST(AUPlug, MIDIOutputGoesToTheHostWithSampleTimes) {
  std::vector<std::pair<double, std::vector<Byte>>> received;
  AUMIDIOutputCallbackStruct callback{
      [](void* user, const AudioTimeStamp* time, UInt32, const MIDIPacketList* list) -> OSStatus {
        // The callback cannot capture, so the vector comes in as the user pointer. The bytes are
        // copied because the packet list belongs to the sender.
        auto& out = *static_cast<std::vector<std::pair<double, std::vector<Byte>>>*>(user);
        out.emplace_back(time->mSampleTime, std::vector<Byte>(list->packet[0].data,
                                                              list->packet[0].data + list->packet[0].length));
        return noErr;
      },
      &received};
  AudioTimeStamp block{};
  block.mSampleTime = 1000;
  Audio::MIDI::CMIDIEvent event;
  event.SetSize(3);
  event.GetData()[0] = 0x90;
  event.GetData()[1] = 60;
  event.GetData()[2] = 100;
  // An event's time counts from the start of its block: 17 frames into a block that starts at 1000
  // arrives at 1017.
  event.SetTimeStamp(17);
  // Without a host callback there is nowhere to send the event, and WriteEvent says so by
  // returning false.
  CAUHostMIDITarget none(AUMIDIOutputCallbackStruct{}, block);
  EXPECT_FALSE(none.WriteEvent(event));
  CAUHostMIDITarget target(callback, block);
  EXPECT_TRUE(target.WriteEvent(event));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, 1017.0);
  EXPECT_EQ(received[0].second, (std::vector<Byte>{0x90, 60, 100}));
  CUnit unit;
  UInt32 size = 0;
  // Eight bytes cannot hold the callback and its user pointer on a 64-bit platform, so the size is
  // refused.
  EXPECT_EQ(AudioUnitSetProperty(unit.unit, kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                                 &callback, 8),
            kAudioUnitErr_InvalidParameter);
  CFArrayRef names = nullptr;
  size = sizeof names;
  ASSERT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global,
                                 0, &names, &size),
            noErr);
  // The unit names one MIDI output. The array of names belongs to the caller, who releases it.
  EXPECT_EQ(CFArrayGetCount(names), 1);
  CFRelease(names);
}

// Builds transport objects over a made-up host and checks rounding, the defaults without callbacks
// and the SMPTE table. A transport object keeps references to the callbacks and the time stamp, so
// both are named variables that outlive it.
TEST(AUPlug, TransportRoundsAndDefaults) {
  struct Host {
    static OSStatus Beat(void*, Float64* beat, Float64* tempo) {
      *beat = 3.5;
      *tempo = 90;
      return noErr;
    }
    // Takes the numerator from the user pointer, so the test can change the host's answer between
    // two objects.
    static OSStatus Time(void* user, UInt32*, Float32* numerator, UInt32* denominator, Float64* downbeat) {
      *numerator = *static_cast<float*>(user);
      *denominator = 8;
      *downbeat = 2.0;
      return noErr;
    }
    static OSStatus State(void*, Boolean* playing, Boolean*, Float64* sample, Boolean* cycling,
                          Float64* start, Float64* end) {
      *playing = true;
      *sample = 1000.5;
      *cycling = false;
      *start = 1;
      *end = 2;
      return noErr;
    }
  };
  AudioTimeStamp time{};
  // No callback is set, so each fetch fails and the getters fall back to zero or false.
  const HostCallbackInfo none{};
  const CAUTransportInfo empty(none, time, 48000);
  EXPECT_EQ(empty.GetTempo(), 0.0);
  EXPECT_FALSE(empty.IsPlaying());
  EXPECT_EQ(empty.GetPositionInSamples(), 0);
  EXPECT_EQ(empty.GetTimeSignatureTopValue(), 0);
  EXPECT_EQ(empty.GetTimeSignatureBottomValue(), 0);
  float numerator = 6.5f;
  const HostCallbackInfo host{&numerator, &Host::Beat, &Host::Time, &Host::State, nullptr};
  const CAUTransportInfo transport(host, time, 48000);
  EXPECT_EQ(transport.GetTempo(), 90.0);
  EXPECT_EQ(transport.GetPositionInQuarterNotes(), 3.5);
  // 6.5 rounds away from zero to 7. The denominator is a whole number already and passes through.
  EXPECT_EQ(transport.GetTimeSignatureTopValue(), 7);
  EXPECT_EQ(transport.GetTimeSignatureBottomValue(), 8);
  EXPECT_EQ(transport.GetPositionInSamples(), 1001);
  // The seconds keep the half frame that the rounded position of 1001 has lost.
  EXPECT_DOUBLE_EQ(transport.GetPositionInSeconds(), 1000.5 / 48000);
  // A new object is needed to see the new numerator, because the first one has already fetched its
  // musical time and keeps it. With rate 0 the seconds become 0, while the position in samples,
  // which needs no rate, is still 1001.
  numerator = -2.5f;
  const CAUTransportInfo negative(host, time, 0);
  EXPECT_EQ(negative.GetTimeSignatureTopValue(), -3);
  EXPECT_EQ(negative.GetPositionInSeconds(), 0.0);
  EXPECT_EQ(negative.GetPositionInSamples(), 1001);
  // The time stamp is not marked as having SMPTE time yet, so the rate is 0 whatever its type
  // field holds.
  EXPECT_EQ(negative.GetSMPTEFrameRate(), 0);
  time.mFlags = kAudioTimeStampSMPTETimeValid;
  // Lists the expected code for each of the types 0 to 11, and type 12 as the first beyond the
  // table. Type 10 is in the table but has no code, so both give 0.
  const struct {
    UInt32 type;
    int code;
  } rates[] = {{0, 1}, {1, 2},  {2, 6}, {3, 5},  {4, 3},  {5, 4}, {6, 10},
               {7, 9}, {8, 10}, {9, 9}, {10, 0}, {11, 7}, {12, 0}};
  for (const auto& rate : rates) {
    time.mSMPTETime.mType = rate.type;
    EXPECT_EQ(CAUTransportInfo(none, time, 48000).GetSMPTEFrameRate(), rate.code) << rate.type;
  }
  time.mSMPTETime.mSubframes = 20;
  time.mSMPTETime.mSubframeDivisor = 80;
  // 20 of 80 subframes is a quarter. No callback is set here, which shows that SMPTE values do not
  // depend on them.
  EXPECT_EQ(CAUTransportInfo(none, time, 48000).GetSMTPEOffset(), 0.25);
}

// Tries both ways into the plug-in, the component factory and the older dispatch entry, while the
// factory refuses. Then it allows instances again and takes the older entry through a whole life
// of a plug-in.
TEST(AUPlug, RefusedFactoryCreatesNothing) {
  gRefuse = true;
  const int built = gFiltersBuilt;
  AudioComponentDescription description{kAudioUnitType_Effect, 1, 2, 0, 0};
  EXPECT_EQ(BuildAUPlugInterface(&description), nullptr);
  EXPECT_EQ(BuildAUPlugInterface(nullptr), nullptr);
  ComponentParameters open{0, 0, kAudioComponentOpenSelect, 0, {0}};
  EXPECT_EQ(DispatchAUPlugEntry(&open, nullptr), -1);
  // The refusal has to come before any filter is built, so the count has not moved.
  EXPECT_EQ(gFiltersBuilt, built);
  // Cleared before the open below, which must succeed, and for the tests that follow.
  gRefuse = false;
  // The older entry opens, answers a selector and closes.
  ComponentInstanceRecord instance{{0}};
  // The open call gets the component instance as its parameter and leaves the new plug-in in that
  // instance's storage. The later calls get the plug-in from there and pass it as the second
  // argument.
  open.params[0] = reinterpret_cast<long>(&instance);
  ASSERT_EQ(DispatchAUPlugEntry(&open, nullptr), noErr);
  auto* plug = static_cast<CAUPlug*>(GetComponentInstanceStorage(&instance));
  ASSERT_NE(plug, nullptr);
  ComponentParameters initialize{0, 0, kAudioUnitInitializeSelect, 0, {0}};
  EXPECT_EQ(DispatchAUPlugEntry(&initialize, plug), noErr);
  // Close is the last call that is given `plug`; the pointer is not used after it.
  ComponentParameters close{0, 0, kAudioComponentCloseSelect, 0, {0}};
  EXPECT_EQ(DispatchAUPlugEntry(&close, plug), noErr);
}

// Both units come from the same factory and get the same note, so the component type alone decides
// whether the MIDI selector is answered.
TEST(AUPlug, MIDISelectorsFollowTheComponentType) {
  CUnit effect(kAudioUnitType_Effect);
  EXPECT_EQ(MusicDeviceMIDIEvent(effect.unit, 0x90, 60, 100, 0), badComponentSelector);
  CUnit midi(kAudioUnitType_MusicEffect);
  EXPECT_EQ(MusicDeviceMIDIEvent(midi.unit, 0x90, 60, 100, 0), noErr);
}

TEST(AUPlug, GesturesReachTheHostAsEvents) {
  CUnit unit;
  // The unit may notify from any thread (its message loop): the log is locked.
  struct CEvents {
    std::mutex lock;
    std::vector<std::pair<AudioUnitEventType, AudioUnitParameterID>> log;
  } received;
  AUEventListenerRef listener = nullptr;
  // Logs the type and parameter id of each event, which is enough to check that a gesture's begin
  // and end enclose its value changes.
  ASSERT_EQ(AUEventListenerCreate(
                [](void* user, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue) {
                  auto& events = *static_cast<CEvents*>(user);
                  std::lock_guard<std::mutex> guard(events.lock);
                  events.log.emplace_back(event->mEventType, event->mArgument.mParameter.mParameterID);
                },
                &received, nullptr, nullptr, 0, 0, &listener),
            noErr);
  AudioUnitEvent interest{};
  interest.mArgument.mParameter.mAudioUnit = unit.unit;
  AUEventListenerAddEventType(listener, nullptr, &interest);
  CAUParamAdapter& gain = unit.Plug().GetInputParams().Adapter(1);
  gain.SetValue(0.5);  // outside a gesture: the value only
  gain.BeginCapture();
  gain.SetValue(1.5);
  gain.SetValue(1.5);  // the same value: a value event again, the value stays
  gain.EndCapture();
  // The gesture has already ended, so this second end must send nothing.
  gain.EndCapture();
  // The listener goes first, so the log can be read below without its lock.
  AUListenerDispose(listener);
  using Event = std::pair<AudioUnitEventType, AudioUnitParameterID>;
  // The value set before the gesture is not in the log, and neither is the second end.
  EXPECT_EQ(received.log, (std::vector<Event>{{kAudioUnitEvent_BeginParameterChangeGesture, 1},
                                              {kAudioUnitEvent_ParameterValueChange, 1},
                                              {kAudioUnitEvent_ParameterValueChange, 1},
                                              {kAudioUnitEvent_EndParameterChangeGesture, 1}}));
  AudioUnitParameterValue position = 0;
  // Gain 1.5 in the range 0 to 2 is position 0.75 for the host.
  AudioUnitGetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, &position);
  EXPECT_FLOAT_EQ(position, 0.75f);
}

// Whoever sets an input parameter (the editor, a skin's script, a state, the host), the value the
// filter sees is within the range: beyond it, infinities included, it is clamped; a NaN is refused.
TEST(AUPlug, AnInputParameterKeepsItsValueWithinItsRangeAndRefusesNaN) {
  CUnit unit;
  ASSERT_EQ(unit.Initialize(), noErr);
  CAUParamAdapter& gain = unit.Plug().GetInputParams().Adapter(1);
  // The order matters, since the cases share one parameter: the NaN follows 1.5 and must leave
  // exactly that value. The infinities end at the limits, like any other number beyond them.
  const struct {
    double set, kept;
  } cases[] = {{-1e6, 0.0}, {HUGE_VAL, 2.0}, {1.5, 1.5}, {std::nan(""), 1.5}, {-HUGE_VAL, 0.0}, {1e300, 2.0}};
  for (const auto& c : cases) {
    gain.SetValue(c.set);
    EXPECT_DOUBLE_EQ(gain.GetValue(), c.kept) << c.set;
  }
  // Positions from the host past the ends reach the same limits.
  for (const auto& [position, kept] : {std::pair{5.0f, 2.0}, std::pair{-3.0f, 0.0}}) {
    AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, position, 0);
    EXPECT_DOUBLE_EQ(gain.GetValue(), kept) << position;
  }
}

// The unit reports every change of an input parameter to the internals, so a
// block compares only the reported parameters: a change by any path must
// reach the filter in the next block, with the exact value the parameter holds.
TEST(AUPlug, EveryPathThatChangesAnInputParameterReachesTheNextBlock) {
  // Brings the filter to a known gain, saves two states, and then changes the gain by one path
  // after another. After each change it renders two blocks and checks what the filter received.
  CUnit unit;
  ASSERT_EQ(unit.Initialize(), noErr);
  Audio::Plugin::CAudioPluginInternals& internals = unit.Plug().GetInternals();
  // The test is about this mode, in which a block looks only at the parameters reported as
  // changed. A path that failed to report would leave the filter at its old gain.
  EXPECT_TRUE(internals.DoHostInputsReportChanges());
  CAUParamAdapter& gain = unit.Plug().GetInputParams().Adapter(1);
  // The cast is to a reference, so a filter of another type throws here instead of giving a null
  // pointer.
  auto& filter = dynamic_cast<Audio::Plugin::Testing::CGainFilter&>(*internals.GetFilter());
  Float64 time = 0;
  std::vector<float> left;
  ASSERT_EQ(unit.Render(time, 64, left), noErr);
  time += 64;
  // States saved at gains 0.5 (ClassInfo) and 1.25 (text).
  AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, 0.25f, 0);
  CFPropertyListRef classInfo = nullptr;
  UInt32 size = sizeof classInfo;
  ASSERT_EQ(AudioUnitGetProperty(unit.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                 &classInfo, &size),
            noErr);
  // Both saved gains differ from each other and from the values set just before them below, so
  // loading either one is a visible change.
  gain.SetValue(1.25);
  std::string text;
  ASSERT_TRUE(internals.SaveStateText(text));
  // Renders once so that the filter really holds 1.25 before the first case, whose ramp has to
  // start there.
  ASSERT_EQ(unit.Render(time, 64, left), noErr);
  time += 64;

  // The cases run in this order on one unit, each starting from the gain the last one left: 1.25,
  // then about 0.6, 1.7, 0.5 from the class info, 1.25 from the text, the default, 0.125 and about
  // 1.8. A case moved or added must still change the gain, or the check that the value differs
  // fails.
  const struct {
    const char* path;
    std::function<void()> change;
  } cases[] = {
      {"host parameter", [&] { AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, 0.3f, 0); }},
      {"editor value", [&] { gain.SetValue(1.7); }},
      {"ClassInfo restore",
       [&] {
         EXPECT_EQ(AudioUnitSetProperty(unit.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                        &classInfo, sizeof classInfo),
                   noErr);
       }},
      {"state text", [&] { EXPECT_TRUE(internals.LoadStateText(text)); }},
      {"default preset", [&] { EXPECT_TRUE(internals.LoadDefaultPreset()); }},
      {"MIDI-held change, delivered on the message loop",
       [&] {
         // The loop thread stores the value, sets the unit's parameter and
         // ends with the adapter's value-changed event, which the wait is for.
         Omber::Core::Testing::CEventWaiter delivered(gain.GetValueChangedEvent());
         // The waiter already exists at this point, so the event cannot slip by between the change
         // and the wait.
         internals.DeferParameterChange(1, 0.125);
         // A failed ASSERT leaves just this lambda; the loop below goes on with its own checks.
         ASSERT_TRUE(delivered.Wait());
         EXPECT_EQ(0.125, gain.GetValue());
       }},
      {"host parameter after a restore",
       [&] { AudioUnitSetParameter(unit.unit, 1, kAudioUnitScope_Global, 0, 0.9f, 0); }},
  };
  for (const auto& c : cases) {
    // Adds the name of the path to any failure, since the checks are the same lines for all the
    // cases.
    SCOPED_TRACE(c.path);
    const double before = gain.GetValue();
    c.change();
    const double value = gain.GetValue();
    ASSERT_NE(value, before);
    // The next block ramps to the value; the one after holds it.
    ASSERT_EQ(unit.Render(time, 64, left), noErr);
    time += 64;
    // Compared for equality: the filter must get the parameter's own double, not a value that went
    // through the host's single-precision position.
    EXPECT_EQ(filter.GetGain(), value);
    // The first frame still has the old gain, because the ramp starts there. Coming from 1.25 it
    // is 0.3125.
    EXPECT_EQ(left[0], static_cast<float>(0.25 * before));
    ASSERT_EQ(unit.Render(time, 64, left), noErr);
    time += 64;
    // First and last frame are equal, so the ramp ended with the block before and the gain now
    // holds.
    EXPECT_EQ(left[0], static_cast<float>(0.25 * value));
    EXPECT_EQ(left[63], static_cast<float>(0.25 * value));
  }
  CFRelease(classInfo);
}

namespace {

// Records the threads that report a property change.
struct CReports {
  // Guards `threads`, as reports come from another thread than the one that reads them.
  std::mutex lock;
  std::vector<std::thread::id> threads;
  Omber::Core::CEventProvider reported;
};

// The listener gets its CReports through the user pointer, so that object has to live until the
// listener is removed.
void RecordReport(void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  auto& reports = *static_cast<CReports*>(data);
  {
    // The lock ends with this block, before Notify, so a thread woken by the event does not have
    // to wait for it.
    std::lock_guard<std::mutex> guard(reports.lock);
    reports.threads.push_back(std::this_thread::get_id());
  }
  reports.reported.Notify();
}

}  // namespace

// The test's own thread plays the render thread, so a report carrying this thread's id would have
// come from inside a render call.
TEST(AUPlug, ALatencyChangeIsReportedOnceAndNeverFromTheRenderThread) {
  gLatency = 0;
  CUnit unit;
  ASSERT_EQ(noErr, unit.status);
  ASSERT_EQ(noErr, unit.Initialize());
  CReports reports;
  ASSERT_EQ(noErr,
            AudioUnitAddPropertyListener(unit.unit, kAudioUnitProperty_Latency, &RecordReport, &reports));
  // Set up before the latency changes, so a report that comes early is not missed.
  Omber::Core::Testing::CEventWaiter waiter(reports.reported);
  // The filter's latency changes while the host renders; the change reaches
  // the host from the output refresh, which runs once the host stops.
  gLatency = 480;
  std::vector<float> left;
  // The blocks follow one another without a gap, at 0, 512, 1024 and 1536. All four see the new
  // latency, yet a single report is expected.
  for (int block = 0; block < 4; ++block) ASSERT_EQ(noErr, unit.Render(block * 512.0, 512, left));
  ASSERT_TRUE(waiter.Wait());
  Float64 seconds = 0.0;
  UInt32 size = sizeof seconds;
  ASSERT_EQ(noErr, AudioUnitGetProperty(unit.unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0,
                                        &seconds, &size));
  // The property is in seconds and the filter's latency in frames: 480 at 48000 is 0.01.
  EXPECT_DOUBLE_EQ(0.01, seconds);
  // Removed with the same function and user pointer it was added with, before `reports` is read
  // and destroyed.
  AudioUnitRemovePropertyListenerWithUserData(unit.unit, kAudioUnitProperty_Latency, &RecordReport, &reports);
  std::lock_guard<std::mutex> guard(reports.lock);
  ASSERT_EQ(1u, reports.threads.size());
  EXPECT_NE(std::this_thread::get_id(), reports.threads[0]) << "reported from the render thread";
  gLatency = 0;
}

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// The frame is in the coordinates of the view's parent, so an origin of 0, 0 means the view sits
// at the parent's corner.
NSRect FrameOf(id view) {
  return objc::Send<NSRect>(view, Sel("frame"));
}

// An editor whose view comes after it was opened, as one whose skin did not
// load: it keeps the parent it was opened in, and ShowLater puts a view of
// its own there, as the skin that replaces the failed one does.
class CLateEditor : public Audio::Plugin::IPluginGUI {
 public:
  ~CLateEditor() override {
    // Gives back the reference that `alloc` gave in ShowLater. A parent view holds its own.
    if (view_ != nullptr) objc::Send<void>(view_, Sel("release"));
  }
  bool SerializeTo(Omber::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Omber::Serialization::IReadDataStream&) override { return true; }
  void Connect(const Audio::Plugin::IPluginGUIConnections*) override {}
  // Remembers the parent even when there is no view yet, so that ShowLater knows where to put one.
  // A view that already exists goes into the parent at once. A null parent fails.
  bool Open(const void* parent) override {
    parent_ = static_cast<id>(const_cast<void*>(parent));
    if (view_ != nullptr && parent_ != nullptr) objc::Send<void, id>(parent_, Sel("addSubview:"), view_);
    return parent_ != nullptr;
  }
  // Forgets the parent but does not take the view out of it.
  void Close() override { parent_ = nullptr; }
  void SetContentScaleFactor(double) override {}
  void Show(bool) override {}
  void Move(const Audio::Plugin::CRect&) override {}
  void Refresh() override {}
  // There is no size to tell before the view exists, so the container has to learn it from the
  // view later.
  Omber::Core::C2DSize GetSize() override { return Omber::Core::C2DSize(0, 0); }
  const char* GetName() override { return ""; }
  void* GetSystemWidget() override { return view_; }
  Omber::Core::IEventProvider& GetResizeEvent() override { return resize_; }
  Omber::Core::IEventProvider& GetModifiedEvent() override { return modified_; }
  double GetParentOpacity() const override { return 1.0; }
  Omber::Core::IEventProvider& GetParentOpacityChangedEvent() override { return opacity_; }
  void BeginDeSerialization() override {}
  void EndDeSerialization() override {}

  // Makes a new view and puts it into the remembered parent, or just keeps it when the editor is
  // not open. An earlier view is forgotten without being released, so a caller that replaces one
  // has to take its pointer first and release it.
  void ShowLater(double width, double height) {
    view_ = objc::Send<id>(objc_getClass("NSView"), Sel("alloc"));
    // The origin is deliberately not 0, 0, so a test can see that the container moves the view to
    // its corner.
    view_ = objc::Send<id, NSRect>(view_, Sel("initWithFrame:"), NSMakeRect(5, 7, width, height));
    if (parent_ != nullptr) objc::Send<void, id>(parent_, Sel("addSubview:"), view_);
  }
  id View() const { return view_; }

 private:
  // Not retained: the pointer is good only while someone else keeps the parent alive, which is
  // what the last two tests check.
  id parent_ = nullptr;
  id view_ = nullptr;
  Omber::Core::CEventProvider resize_, modified_, opacity_;
};

// The host's side of the Cocoa view property: the factory's view for the
// unit, retained (null when none).
id HostView(AudioUnit unit) {
  // Does what a host does: asks for the view class by name, makes its factory object and lets that
  // make the view. The caller owns the returned view and has to release it.
  AudioUnitCocoaViewInfo info{};
  if (GetCocoaViewInfo(info) != noErr) return nullptr;
  // The name's characters belong to the string, so the class is looked up before the strings are
  // released.
  Class cls = objc_getClass(CFStringGetCStringPtr(info.mCocoaAUViewClass[0], kCFStringEncodingUTF8));
  CFRelease(info.mCocoaAUViewBundleLocation);
  CFRelease(info.mCocoaAUViewClass[0]);
  if (cls == nullptr) return nullptr;
  id factory = objc::Send<id>(objc::Send<id>(reinterpret_cast<id>(cls), Sel("alloc")), Sel("init"));
  // The view comes back autoreleased. The pool is drained here, so the view is retained first;
  // without that it could be gone before the caller sees it.
  void* pool = objc_autoreleasePoolPush();
  id view =
      objc::Send<id, AudioUnit, CGSize>(factory, Sel("uiViewForAudioUnit:withSize:"), unit, CGSize{0, 0});
  if (view != nullptr) objc::Send<id>(view, Sel("retain"));
  objc_autoreleasePoolPop(pool);
  objc::Send<void>(factory, Sel("release"));
  return view;
}

}  // namespace

// The editor's view that comes later goes into the view the host holds,
// which takes its size and follows it; opened again, the editor hands its
// own view.
TEST(AUPlug, AnEditorWhoseViewComesLaterShowsItInTheHostsView) {
  // The lambda writes to this local, which gives the test a pointer to the editor. The editor
  // itself belongs to the unit and ends with it.
  CLateEditor* editor = nullptr;
  gBuildEditor = [&] { return editor = new CLateEditor(); };
  CUnit unit;
  // Cleared once the unit is built, because the lambda refers to a local of this test and must not
  // be called by a later one.
  gBuildEditor = nullptr;
  ASSERT_NE(editor, nullptr);
  // The editor has no view yet, so what the host gets here is a container made for it.
  id view = HostView(unit.unit);
  // As the editor does from the main loop, in the parent it was opened in.
  editor->ShowLater(300, 200);
  ASSERT_NE(view, nullptr);
  // The container was asked for with size 0, 0 and takes 300 by 200 from the view that arrived in
  // it.
  EXPECT_EQ(FrameOf(view).size.width, 300);
  EXPECT_EQ(FrameOf(view).size.height, 200);
  EXPECT_EQ(objc::Send<id>(editor->View(), Sel("superview")), view);
  // The view was made at 5, 7 and has been moved to the container's corner.
  EXPECT_EQ(FrameOf(editor->View()).origin.x, 0);
  EXPECT_EQ(FrameOf(editor->View()).origin.y, 0);
  // Resizes the editor's view, not the container, which has to follow by itself.
  objc::Send<void, NSSize>(editor->View(), Sel("setFrameSize:"), NSMakeSize(400, 250));
  EXPECT_EQ(FrameOf(view).size.width, 400);
  EXPECT_EQ(FrameOf(view).size.height, 250);
  objc::Send<void>(view, Sel("release"));
  // This time the editor has a view, so the host gets that one and no container.
  id again = HostView(unit.unit);
  EXPECT_EQ(again, editor->View());
  objc::Send<void>(again, Sel("removeFromSuperview"));
  objc::Send<void>(again, Sel("release"));
}

// A host that lets go of the view before the editor's view comes: the
// editor still puts it into a live view.
TEST(AUPlug, AnEditorWhoseViewComesAfterTheHostLetGoOfItsViewKeepsALiveParent) {
  CLateEditor* editor = nullptr;
  gBuildEditor = [&] { return editor = new CLateEditor(); };
  CUnit unit;
  gBuildEditor = nullptr;
  ASSERT_NE(editor, nullptr);
  id view = HostView(unit.unit);
  EXPECT_NE(view, nullptr);
  // Drops the host's reference, so from here on the parent lives only if the plug-in's side keeps
  // it. ShowLater then sends a message to that parent, which would be a dead object otherwise.
  if (view != nullptr) objc::Send<void>(view, Sel("release"));
  editor->ShowLater(300, 200);
  id parent = objc::Send<id>(editor->View(), Sel("superview"));
  ASSERT_NE(parent, nullptr);
  // The parent still follows its content, although no host holds it any more.
  EXPECT_EQ(FrameOf(parent).size.width, 300);
}

// An editor that builds a new view after the host let go of the one it was
// given (a skin reload at another zoom): the parent it builds it in is alive,
// and it is let go of with the unit.
TEST(AUPlug, TheEditorsParentLivesUntilItsUnitIsGone) {
  CLateEditor* editor = nullptr;
  gBuildEditor = [&] { return editor = new CLateEditor(); };
  auto unit = std::make_unique<CUnit>();
  gBuildEditor = nullptr;
  ASSERT_NE(editor, nullptr);
  // The view exists before the host asks for one, so the host is handed the editor's own view and
  // never sees the parent around it.
  editor->ShowLater(300, 200);
  id view = HostView(unit->unit);
  ASSERT_EQ(view, editor->View());
  objc::Send<void>(view, Sel("removeFromSuperview"));
  objc::Send<void>(view, Sel("release"));
  // The host's view is gone: the editor builds its next one in its parent.
  id old = editor->View();
  // The editor still holds its reference to the old view here. ShowLater then overwrites that
  // pointer, so `old` is released by the test further down.
  objc::Send<void>(old, Sel("removeFromSuperview"));
  editor->ShowLater(450, 300);
  id parent = objc::Send<id>(editor->View(), Sel("superview"));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(FrameOf(parent).size.width, 450);
  objc::Send<void>(old, Sel("release"));
  // An extra reference, so that the parent can still be asked for its count after the unit is
  // gone.
  objc::Send<id>(parent, Sel("retain"));
  const auto count = [&] { return objc::Send<unsigned long>(parent, Sel("retainCount")); };
  const unsigned long held = count();
  unit.reset();
  // Exactly one reference fewer: the unit let go of the parent once, no more and no less.
  EXPECT_EQ(count(), held - 1) << "the unit's container is still kept";
  objc::Send<void>(parent, Sel("release"));
}
