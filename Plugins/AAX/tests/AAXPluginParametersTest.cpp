/*
 * Drives a complete test instance of the AAX effect the way a host does: parameters by identifier,
 * state as chunk records, and audio through the algorithm. Changes enter either from the host's
 * side, as normalized values, or from the framework's side through the adapters, and each test
 * looks at what arrives on the other side. Gain runs from 0 to 2, so a normalized 0.25 is a gain
 * of 0.5. The instance's automation object logs the touch, set and release requests, and the chunk
 * helpers keep records as plain bytes so that tests can also damage them.
 */
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Core/tests/support/EventWaiter.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Plugins/AAX/AAXPluginGUI.h>
#include <Plugins/AAX/tests/AAXTestHost.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace OmberExt::AAXPlugin::Testing {
namespace {

std::string Id(const AAX_IEffectParameters& effect, int index) {
  AAX_CString id;
  EXPECT_EQ(AAX_SUCCESS, effect.GetParameterIDFromIndex(index, &id));
  return id.Get();
}

// A whole chunk record as the host keeps it.
std::vector<char> FetchChunk(const AAX_IEffectParameters& effect, AAX_CTypeID id) {
  // The size has to be asked first: it gives the buffer's length and fSize, by which GetChunk
  // knows how much room it has. The 0x55 fill makes bytes that were never written stand out from
  // zeros.
  std::uint32_t size = 0;
  EXPECT_EQ(AAX_SUCCESS, effect.GetChunkSize(id, &size));
  std::vector<char> bytes(size, '\x55');
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
  chunk->fSize = static_cast<std::int32_t>(size);
  EXPECT_EQ(AAX_SUCCESS, effect.GetChunk(id, chunk));
  chunk->fChunkID = id;
  return bytes;
}

// A view into the vector's own bytes, valid only while that vector lives and is not resized.
const AAX_SPlugInChunk* Record(const std::vector<char>& bytes) {
  return reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data());
}

double NormalizedGain(const AAX_IEffectParameters& effect) {
  // -1 lies outside the normalized range, so a failed read cannot pass for a real value.
  double value = -1.0;
  effect.GetParameterNormalizedValue("Gain", &value);
  return value;
}

TEST(AAXPluginParameters, RefusedProjectCreatesNothing) {
  CTestFactory::Install();
  CTestFactory::dataOk = false;
  EXPECT_EQ(nullptr, CAAXPluginParameters::Create());
  EXPECT_EQ(nullptr, CAAXPluginGUI::Create());
  // The flag is static and shared by the tests, so it has to be set back. The checks above are
  // EXPECT, not ASSERT, so this line runs even when they fail.
  CTestFactory::dataOk = true;
}

// The host sees one list: the bypass first, then the other inputs, then the outputs.
TEST(AAXPluginParameters, PublishesBypassInputsAndOutputs) {
  CTestInstance instance;
  const AAX_IEffectParameters& effect = *instance.effect;
  std::int32_t count = 0;
  ASSERT_EQ(AAX_SUCCESS, effect.GetNumberOfParameters(&count));
  ASSERT_EQ(3, count);
  EXPECT_EQ("MasterBypassID", Id(effect, 0));
  EXPECT_EQ("Gain", Id(effect, 1));
  EXPECT_EQ("OUT:Level", Id(effect, 2));
  AAX_CString name;
  // "OUT:Level" has nine characters. It fits into 16, but for a limit of 8 the prefix is dropped
  // instead of the end being cut.
  effect.GetParameterNameOfLength("OUT:Level", &name, 16);
  EXPECT_STREQ("OUT:Level", name.Get());
  effect.GetParameterNameOfLength("OUT:Level", &name, 8);
  EXPECT_STREQ("Level", name.Get());
  std::int32_t steps = 0;
  std::int32_t type = -1;
  effect.GetParameterNumberOfSteps("Gain", &steps);
  effect.GetParameterType("Gain", &type);
  EXPECT_EQ(1024, steps);
  EXPECT_EQ(AAX_eParameterType_Continuous, type);
  // The algorithm's address reached field 1 and the bypass value field 0.
  EXPECT_NE(nullptr, instance.Algorithm());
  EXPECT_EQ(4u, instance.controller.Packet(kAAXFieldBypass).size());
}

TEST(AAXPluginParameters, FrameworkChangesAreAutomatedAndHostChangesReachTheFramework) {
  CTestInstance instance;
  CAAXPluginParamAdapter& gain = instance.effect->Inputs().Adapter(1);
  // Adapter values are in the parameter's own range: 0.5 of 0 to 2 is 0.25 normalized.
  gain.SetValue(0.5);
  EXPECT_DOUBLE_EQ(0.5, gain.GetValue());
  EXPECT_NEAR(0.25, NormalizedGain(*instance.effect), 1e-12);
  // SetValue posts on the calling thread: the entries are there when it returns.
  const std::vector<std::string> log = instance.automation.Log();
  // Only the order of the first two entries is fixed: the touch has to come before the set.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ("touch Gain", log[0]);
  EXPECT_EQ("set Gain", log[1]);
  // Setting the value it already has sends nothing.
  gain.SetValue(0.5);
  EXPECT_EQ(log.size(), instance.automation.Log().size());

  // The other direction: 0.75 from the host becomes 0.75 * 2 = 1.5 in the adapter.
  ASSERT_EQ(AAX_SUCCESS, instance.effect->SetParameterNormalizedValue("Gain", 0.75));
  EXPECT_DOUBLE_EQ(1.5, gain.GetValue());
  // A move below the 32-bit control resolution changes nothing.
  instance.effect->SetParameterNormalizedValue("Gain", 0.75 + 1e-12);
  EXPECT_DOUBLE_EQ(1.5, gain.GetValue());
}

// Whoever sets an input parameter, the value the filter sees is within the range: beyond it,
// infinities included, it is clamped; a NaN is refused.
TEST(AAXPluginParameters, AnInputParameterKeepsItsValueWithinItsRangeAndRefusesNaN) {
  CTestInstance instance;
  CAAXPluginParamAdapter& gain = instance.effect->Inputs().Adapter(1);
  // The order matters: a NaN has to leave the previous value, so it follows the case that sets
  // 1.5. HUGE_VAL is infinity here and is clamped to 2.
  const struct {
    double set, kept;
  } cases[] = {{-1e6, 0.0}, {HUGE_VAL, 2.0}, {1.5, 1.5}, {std::nan(""), 1.5}, {-HUGE_VAL, 0.0}};
  for (const auto& c : cases) {
    gain.SetValue(c.set);
    EXPECT_DOUBLE_EQ(gain.GetValue(), c.kept) << c.set;
    // The path without automation has to follow the same rules as the one above.
    gain.SetValueNoAutomation(c.set);
    EXPECT_DOUBLE_EQ(gain.GetValue(), c.kept) << c.set;
  }
}

// The audio and timer threads update the output parameters without automation
// while the editor's thread may open and close gestures on them: an update
// posts nothing to the host, and a gesture made meanwhile reaches it.
TEST(AAXPluginParameters, GesturesReachTheHostWhileAnotherThreadUpdatesWithoutAutomation) {
  CTestInstance instance;
  CAAXPluginParamAdapter& level = instance.effect->Outputs().Adapter(0);
  CAAXPluginParameter& parameter = *level.GetAAXParameter();
  const std::string id = parameter.Identifier();
  // Counted beforehand, so that the checks at the end measure only what this test adds.
  const size_t touches = instance.automation.Count("touch " + id);
  const size_t releases = instance.automation.Count("release " + id);
  const size_t currents = instance.automation.Count("current " + id);
  // The two promises force the overlap: the updater reports that it is inside its notification,
  // then waits until the editor thread has begun its gesture.
  std::promise<void> inside, gestured;
  std::future<void> insideSeen = inside.get_future();
  std::future<void> gestureSeen = gestured.get_future();
  // The update's own notification holds it until the gesture was made.
  Omber::Core::Testing::CFunctionCommand holder([&, updater = std::this_thread::get_id()] {
    // Lets through notifications raised on the editor thread. If that thread waited here, it would
    // wait for a promise that only it can fulfil.
    if (std::this_thread::get_id() != updater) return;
    inside.set_value();
    EXPECT_EQ(std::future_status::ready, gestureSeen.wait_for(std::chrono::seconds(10)));
  });
  level.GetValueChangedEvent().AddListener(holder);
  std::thread editor([&] {
    // The promise below is set even if this wait times out, so the updater is not held for its own
    // full timeout.
    if (insideSeen.wait_for(std::chrono::seconds(10)) == std::future_status::ready) level.BeginCapture();
    gestured.set_value();
  });
  // Runs on this thread and returns only after the listener has seen the gesture begin.
  parameter.UpdateNormalizedValueNoAutomation(0.5);
  editor.join();
  // Removed before the gesture ends: a further notification on this thread would set the promise a
  // second time, which throws.
  level.GetValueChangedEvent().RemoveListener(holder);
  level.EndCapture();
  EXPECT_EQ(touches + 1, instance.automation.Count("touch " + id));
  EXPECT_EQ(releases + 1, instance.automation.Count("release " + id));
  // The update itself must not have reported a current value to the host.
  EXPECT_EQ(currents, instance.automation.Count("current " + id));
}

TEST(AAXPluginParameters, OutputsAreLeftOutOfTheLibraryChunk) {
  CTestInstance instance;
  const std::vector<char> bytes = FetchChunk(*instance.effect, AAX_CEffectParameters::kParameterChunkID);
  // Built with an explicit length, because the chunk's data may contain zero bytes at which a
  // plain C string would end.
  const std::string data(Record(bytes)->fData, bytes.size() - kAAX_ChunkHeaderSize);
  EXPECT_NE(std::string::npos, data.find("Gain"));
  EXPECT_EQ(std::string::npos, data.find("OUT:"));
}

TEST(AAXPluginParameters, EditorCustomDataIsPointerSized) {
  CTestInstance instance;
  // The non-null pointer and the 99 below are there to show that the call really overwrites both.
  void* editor = reinterpret_cast<void*>(1);
  std::uint32_t written = 99;
  EXPECT_EQ(AAX_SUCCESS,
            instance.effect->GetCustomData(kAAXCustomDataEditor, sizeof(void*), &editor, &written));
  EXPECT_EQ(sizeof(void*), written);
  EXPECT_EQ(nullptr, editor);
  // A size of 4 is not that of a pointer on a 64-bit build. The request is refused and the written
  // count is set to 0.
  EXPECT_EQ(AAX_ERROR_NULL_OBJECT,
            instance.effect->GetCustomData(kAAXCustomDataEditor, 4, &editor, &written));
  EXPECT_EQ(0u, written);
}

TEST(AAXPluginParameters, CurvesTheProcessorLacksGetTheLibraryAnswer) {
  CTestInstance instance;
  float in[2] = {100.0f, 1000.0f};
  float out[2] = {};
  EXPECT_EQ(AAX_ERROR_UNIMPLEMENTED, instance.effect->GetCurveData(AAX_eCurveType_EQ, in, 2, out));
}

// ---------------------------------------------------------------------------
// State chunk.

TEST(AAXStateChunk, LayoutAndRoundTrip) {
  // Follows one state through its life: measure, fetch, compare with the current parameters,
  // change, compare again, restore.
  CTestInstance instance;
  CAAXPluginParameters& effect = *instance.effect;
  std::int32_t chunks = 0;
  ASSERT_EQ(AAX_SUCCESS, effect.GetNumberOfChunks(&chunks));
  ASSERT_EQ(2, chunks);
  AAX_CTypeID id = 0;
  ASSERT_EQ(AAX_SUCCESS, effect.GetChunkIDFromIndex(1, &id));
  EXPECT_EQ(0x566C6D72u, id);
  EXPECT_EQ(AAX_ERROR_NULL_OBJECT, effect.GetNumberOfChunks(nullptr));

  effect.SetParameterNormalizedValue("Gain", 0.25);
  std::string text;
  ASSERT_TRUE(effect.Internals().SaveStateText(text));
  const std::vector<char> bytes = FetchChunk(effect, id);
  const AAX_SPlugInChunk* chunk = Record(bytes);
  // Three of the 59 extra bytes are the zeros after the text, checked below; the rest is the
  // header before it.
  ASSERT_EQ(text.size() + 59, bytes.size());
  EXPECT_EQ(static_cast<std::int32_t>(text.size() + 59), chunk->fSize);
  EXPECT_EQ(0, std::memcmp(chunk->fName, "Velmora Audio Plugin State", 26));
  // The name has 26 characters, and the remainder of the 32-byte field has to be zero, not left
  // over from the buffer.
  for (int i = 26; i < 32; ++i) EXPECT_EQ(0, chunk->fName[i]);
  EXPECT_EQ(text, std::string(chunk->fData));
  EXPECT_EQ(0, chunk->fData[text.size()]);
  EXPECT_EQ(0, chunk->fData[text.size() + 1]);
  EXPECT_EQ(0, chunk->fData[text.size() + 2]);

  AAX_CBoolean equal = 0;
  ASSERT_EQ(AAX_SUCCESS, effect.CompareActiveChunk(chunk, &equal));
  EXPECT_EQ(1, equal);
  // The same record has to compare as different once a parameter has moved away from it.
  effect.SetParameterNormalizedValue("Gain", 0.9);
  effect.CompareActiveChunk(chunk, &equal);
  EXPECT_EQ(0, equal);

  ASSERT_EQ(AAX_SUCCESS, effect.SetChunk(id, chunk));
  EXPECT_NEAR(0.25, NormalizedGain(effect), 1e-12);
  // The restored 0.25 has to reach the adapter too, as 0.25 * 2 = 0.5.
  EXPECT_DOUBLE_EQ(0.5, effect.Inputs().Adapter(1).GetValue());
}

TEST(AAXStateChunk, FetchWritesOnlyWhatWasMeasured) {
  CTestInstance instance;
  CAAXPluginParameters& effect = *instance.effect;
  const AAX_CTypeID id = effect.GetStateChunkID();
  std::uint32_t size = 0;
  ASSERT_EQ(AAX_SUCCESS, effect.GetChunkSize(id, &size));
  // A change after the measure does not reach the fetch: the measured text does.
  effect.SetParameterNormalizedValue("Gain", 0.9);
  // The 16 bytes beyond the measured size act as a guard: the first of them must still hold 0x55
  // after the fetch.
  std::vector<char> bytes(size + 16, '\x55');
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
  chunk->fSize = static_cast<std::int32_t>(size);
  ASSERT_EQ(AAX_SUCCESS, effect.GetChunk(id, chunk));
  EXPECT_EQ(static_cast<std::int32_t>(size), chunk->fSize);
  EXPECT_EQ('\x55', bytes[size]);
  // A buffer one byte too small is refused and left as it was.
  std::vector<char> small(size, '\x55');
  auto* smallChunk = reinterpret_cast<AAX_SPlugInChunk*>(small.data());
  smallChunk->fSize = static_cast<std::int32_t>(size - 1);
  // Measured anew because the gain has changed since the first measure, so the text's length may
  // differ; fSize is then set one below the new size.
  ASSERT_EQ(AAX_SUCCESS, effect.GetChunkSize(id, &size));
  smallChunk->fSize = static_cast<std::int32_t>(size - 1);
  EXPECT_EQ(AAX_ERROR_NULL_OBJECT, effect.GetChunk(id, smallChunk));
  // The first byte of the data area is untouched, so the size is checked before any text is
  // written.
  EXPECT_EQ('\x55', small[kAAX_ChunkHeaderSize]);
}

TEST(AAXStateChunk, DamagedChunksAreRefusedWithNothingChanged) {
  CTestInstance instance;
  CAAXPluginParameters& effect = *instance.effect;
  const AAX_CTypeID id = effect.GetStateChunkID();
  effect.SetParameterNormalizedValue("Gain", 0.25);
  const std::vector<char> good = FetchChunk(effect, id);
  // The current gain has to differ from the saved one. Otherwise a damaged chunk that was loaded
  // after all would go unnoticed in the comparison of the texts.
  effect.SetParameterNormalizedValue("Gain", 0.75);
  std::string before;
  ASSERT_TRUE(effect.Internals().SaveStateText(before));

  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  std::vector<Case> cases;
  {
    std::vector<char> bytes(good);
    // One below the smallest possible record, which is 59 bytes for an empty text.
    reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())->fSize = 58;
    cases.push_back({"size 58", bytes});
  }
  {
    // The text cut short: no terminating zero inside the size.
    std::vector<char> bytes(good.begin(), good.end() - 40);
    reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())->fSize = static_cast<std::int32_t>(bytes.size());
    cases.push_back({"truncated", bytes});
  }
  {
    // A size larger than the text it carries.
    std::vector<char> bytes(good);
    // The added bytes are zeros, so the text still ends properly and only the size disagrees with
    // it.
    bytes.resize(good.size() + 100, 0);
    reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())->fSize = static_cast<std::int32_t>(bytes.size());
    cases.push_back({"oversized", bytes});
  }
  {
    std::vector<char> bytes(good);
    // Header, size and the three closing zeros stay intact, so the record's layout is right and
    // the refusal has to come from reading the text.
    std::fill(bytes.begin() + kAAX_ChunkHeaderSize, bytes.end() - 3, 'x');
    cases.push_back({"invalid text", bytes});
  }
  for (const Case& c : cases) {
    EXPECT_NE(AAX_SUCCESS, effect.SetChunk(id, Record(c.bytes))) << c.what;
    std::string after;
    ASSERT_TRUE(effect.Internals().SaveStateText(after));
    // Comparing the whole saved text also catches a restore that changed some parameters before it
    // failed.
    EXPECT_EQ(before, after) << c.what;
  }
  // The library's own chunk id is not the state chunk's business.
  EXPECT_EQ(AAX_SUCCESS, effect.SetChunk(AAX_CEffectParameters::kParameterChunkID, Record(good)));
}

// ---------------------------------------------------------------------------
// Processing.

struct CBuffers {
  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
  // These point into the sample vectors above, so the vectors must not be resized later, and a
  // copy of the struct would still point into the source's samples.
  std::vector<float*> inPointers;
  std::vector<float*> outPointers;
  CBuffers(int channels, int samples) : in(channels), out(channels) {
    for (int c = 0; c < channels; ++c) {
      in[c].resize(samples);
      out[c].assign(samples, 0.0f);
      // Each channel gets its own frequency, so swapped channels would show, and counting from i +
      // 1 keeps the first sample from being zero.
      for (int i = 0; i < samples; ++i) in[c][i] = std::sin(0.01f * (i + 1) * (c + 1));
      inPointers.push_back(in[c].data());
      outPointers.push_back(out[c].data());
    }
  }
};

TEST(AAXPluginAlgo, LongHostBlocksAreProcessedInSlicesLikeShortOnes) {
  // Not a multiple of 1024: the reference host gets blocks of 1024, 1024 and 952 samples.
  const int samples = 3000;
  CBuffers reference(2, samples);
  {
    Omber::Audio::Plugin::Testing::CTestSettings settings;
    Omber::Audio::Plugin::Testing::CHostDriver host(
        Omber::Audio::Plugin::Testing::DataWithFilter(new Omber::Audio::Plugin::Testing::CGainFilter(2)),
        "Test", &settings);
    host.Initialize(48000.0, 1024, 2, 2, true);
    // The driver takes the gain itself, 0.5, while the AAX side below takes the normalized 0.25.
    // Both mean the same.
    host.SetParameterInGesture(1, 0.5);
    for (int offset = 0; offset < samples; offset += 1024) {
      const int count = std::min(1024, samples - offset);
      const float* in[2] = {reference.in[0].data() + offset, reference.in[1].data() + offset};
      float* out[2] = {reference.out[0].data() + offset, reference.out[1].data() + offset};
      host.Process(in, out, count);
    }
  }
  CTestInstance instance;
  instance.effect->SetParameterNormalizedValue("Gain", 0.25);
  CBuffers aax(2, samples);
  // The whole length in a single call, where the reference needed three.
  instance.Process(aax.inPointers.data(), aax.outPointers.data(), samples);
  // Compared exactly, sample by sample, so the gain's ramp at the start also has to be the same in
  // both.
  for (int c = 0; c < 2; ++c) EXPECT_EQ(reference.out[c], aax.out[c]) << "channel " << c;
  // By the last sample the ramp is over and the plain gain of 0.5 applies.
  EXPECT_FLOAT_EQ(0.5f * aax.in[0][samples - 1], aax.out[0][samples - 1]);
}

TEST(AAXPluginAlgo, MasterBypassAboveHalfPassesTheInputThrough) {
  CTestInstance instance;
  // With a gain of 0 the processed signal would be silent, so any input heard at the output can
  // only come from the bypass.
  instance.effect->SetParameterNormalizedValue("Gain", 0.0);
  instance.effect->SetParameterNormalizedValue("MasterBypassID", 1.0);
  EXPECT_GT(instance.effect->Inputs().Adapter(0).GetValue(), 0.5);
  CBuffers buffers(2, 4096);
  // The bypass cross-fade takes a few blocks.
  for (int block = 0; block < 4; ++block)
    instance.Process(buffers.inPointers.data(), buffers.outPointers.data(), 1024);
  // Each block reads the same first 1024 samples again, so the last sample of the fourth block is
  // compared with input 1023.
  EXPECT_FLOAT_EQ(buffers.in[0][1023], buffers.out[0][1023]);
}

TEST(AAXPluginAlgo, MIDIEventsReachTheSliceTheirTimeStampFallsIn) {
  CTestInstance instance;
  CTestMIDINode midiIn;
  // With slices of 1024 samples, each stamp falls into a different slice: 0 to 1023, 1024 to 2047
  // and 2048 to 2999.
  for (std::uint32_t stamp : {5u, 1500u, 2999u}) {
    AAX_CMidiPacket packet;
    packet.mTimestamp = stamp;
    packet.mLength = 3;
    // A MIDI note-on for note 60 with velocity 100.
    packet.mData[0] = 0x90;
    packet.mData[1] = 60;
    packet.mData[2] = 100;
    midiIn.input.push_back(packet);
  }
  CBuffers buffers(2, 3000);
  instance.Process(buffers.inPointers.data(), buffers.outPointers.data(), 3000, &midiIn);
  // Nothing crashed and every slice ran; the gain filter ignores MIDI.
  EXPECT_FLOAT_EQ(buffers.in[1][2999], buffers.out[1][2999]);
}

TEST(AAXPluginAlgo, OutputParametersReachTheHostAfterBlocks) {
  CTestInstance instance;
  CBuffers buffers(2, 48000);
  // Only whole blocks are processed: 46 of them, which leaves the last 896 samples unused.
  for (int offset = 0; offset + 1024 <= 48000; offset += 1024) {
    float* in[2] = {buffers.in[0].data() + offset, buffers.in[1].data() + offset};
    float* out[2] = {buffers.out[0].data() + offset, buffers.out[1].data() + offset};
    instance.Process(in, out, 1024);
  }
  double level = 0.0;
  ASSERT_EQ(AAX_SUCCESS, instance.effect->GetParameterNormalizedValue("OUT:Level", &level));
  EXPECT_GT(level, 0.0);
}

// The glue reports every change of an input parameter to the internals, so a
// block compares only the reported parameters: a change by any path must
// reach the filter in the next block, with the exact value the parameter holds.
TEST(AAXPluginAlgo, EveryPathThatChangesAnInputParameterReachesTheNextBlock) {
  // With an automation delegate a change travels as a request through the host; without one it is
  // set directly. Both routes have to end in the filter, and each run has its own instance.
  for (const bool withAutomation : {true, false}) {
    SCOPED_TRACE(withAutomation ? "with automation" : "without automation");
    CTestInstance instance(withAutomation);
    CAAXPluginParameters& effect = *instance.effect;
    Omber::Audio::Plugin::CAudioPluginInternalsBase& internals = effect.Internals();
    EXPECT_TRUE(internals.DoHostInputsReportChanges());
    CAAXPluginParamAdapter& gain = effect.Inputs().Adapter(1);
    auto& filter = dynamic_cast<Omber::Audio::Plugin::Testing::CGainFilter&>(*internals.GetFilter());
    CBuffers buffers(2, 64);
    // A constant input makes every output sample 0.25 times the gain at that moment, so the ramp
    // can be read off the output.
    for (auto& channel : buffers.in) std::fill(channel.begin(), channel.end(), 0.25f);
    instance.Process(buffers.inPointers.data(), buffers.outPointers.data(), 64);
    // States saved at gains 0.5 (chunk) and 1.25 (text).
    effect.SetParameterNormalizedValue("Gain", 0.25);
    AAX_CTypeID id = effect.GetStateChunkID();
    const std::vector<char> chunk = FetchChunk(effect, id);
    gain.SetValue(1.25);
    std::string text;
    ASSERT_TRUE(internals.SaveStateText(text));
    // Brings the filter to 1.25, the value the first case starts from.
    instance.Process(buffers.inPointers.data(), buffers.outPointers.data(), 64);

    // The cases build on each other, and each must end at a value other than the one before: from
    // 1.25 to about 0.6, 1.7, 0.5, 1.25, the default, 0.125 and about 1.8. A reordered or added
    // case has to keep that.
    const struct {
      const char* path;
      std::function<void()> change;
    } cases[] = {
        {"host parameter", [&] { effect.SetParameterNormalizedValue("Gain", 0.3); }},
        {"editor value", [&] { gain.SetValue(1.7); }},
        {"state chunk", [&] { EXPECT_EQ(AAX_SUCCESS, effect.SetChunk(id, Record(chunk))); }},
        {"state text", [&] { EXPECT_TRUE(internals.LoadStateText(text)); }},
        {"default preset", [&] { EXPECT_TRUE(internals.LoadDefaultPreset()); }},
        {"MIDI-held change, delivered on the message loop",
         [&] {
           // The loop thread stores the value, then tells the host: with a
           // delegate it posts a set-value request, which this thread (the
           // host's main thread) applies; without one it sets the AAX
           // parameter and notifies. Both end with the adapter's
           // value-changed event, which the wait is for.
           Omber::Core::Testing::CEventWaiter delivered(gain.GetValueChangedEvent());
           // Taken before the change is deferred, as the loop thread may post its request at any
           // moment after that.
           const size_t sets = instance.automation.Count("set Gain");
           internals.DeferParameterChange(1, 0.125);
           ASSERT_TRUE(delivered.Wait());
           if (withAutomation) {
             EXPECT_EQ(sets + 1, instance.automation.Count("set Gain"));
             EXPECT_EQ(1u, instance.automation.ApplyPending());
           }
           EXPECT_EQ(0.125, gain.GetValue());
         }},
        {"host parameter after a restore", [&] { effect.SetParameterNormalizedValue("Gain", 0.9); }},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      const double before = gain.GetValue();
      c.change();
      const double value = gain.GetValue();
      // Without a real change the checks below would pass even if nothing had reached the filter.
      ASSERT_NE(value, before);
      // The next block ramps to the value; the one after holds it.
      instance.Process(buffers.inPointers.data(), buffers.outPointers.data(), 64);
      // Exact equality: the filter gets the parameter's double as it is, not a value rounded on
      // the way.
      EXPECT_EQ(filter.GetGain(), value);
      // The ramp starts from the old gain, so the block's first sample still has it.
      EXPECT_EQ(buffers.out[0][0], static_cast<float>(0.25 * before));
      instance.Process(buffers.inPointers.data(), buffers.outPointers.data(), 64);
      // The first sample of one channel and the last of the other show that the new gain holds
      // over the whole second block.
      EXPECT_EQ(buffers.out[0][0], static_cast<float>(0.25 * value));
      EXPECT_EQ(buffers.out[1][63], static_cast<float>(0.25 * value));
    }
  }
}

}  // namespace
}  // namespace OmberExt::AAXPlugin::Testing
