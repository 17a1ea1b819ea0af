#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <gtest/gtest.h>

#include <chrono>

#include <memory>
#include <string>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;
using Plugin::Testing::CGainFilter;
using Plugin::Testing::CHostDriver;
using Plugin::Testing::CTestSettings;

namespace {

// A filter with the parameters "A", "B", ... (defaults 0.1, 0.2, ...).
class CParamsFilter : public Plugin::Testing::CPassThroughFilter {
 public:
  explicit CParamsFilter(int count) {
    inputParams_.SetCount(count);
    for (int i = 0; i < count; ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      inputParams_[i] = DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 1.0,
                                                       0.1 * (i + 1), name.c_str());
    }
  }
};

std::vector<float> RunBlocks(CHostDriver& host, int blocks) {
  std::vector<float> in0(256), in1(256), out0(256), out1(256), all;
  for (int b = 0; b < blocks; ++b) {
    for (int n = 0; n < 256; ++n) {
      in0[n] = static_cast<float>((n * 7 + b * 13) % 101) / 50.0f - 1.0f;
      in1[n] = -in0[n];
    }
    const float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    host.Process(inputs, outputs, 256);
    all.insert(all.end(), out0.begin(), out0.end());
    all.insert(all.end(), out1.begin(), out1.end());
  }
  return all;
}

std::string Save(CAudioPluginInternalsBase& internals, const char* context) {
  Containers::CNamedAttributes metadata;
  if (context != nullptr) metadata.SetAttribute("ApplicativeContext", context);
  Serialization::CXmlDataObject data("Preset", Serialization::CXmlBaseDataObject::kXmlAttributes);
  data.SetMetadata(&metadata);
  EXPECT_TRUE(internals.SerializeTo(data));
  char* text = nullptr;
  data.SaveToString(text);
  std::string result(text);
  delete[] text;
  return result;
}

}  // namespace

TEST(AudioPluginState, SmallInstanceWritesItsKeysInOrder) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 256, 2, 2);
  host.SetParameterInGesture(1, 0.5);
  host.Internals().GetInputStrings().Factory(0).SetValue("loud");
  std::string text;
  ASSERT_TRUE(host.SaveState(text));
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Preset version=\"4\" progName=\"Default Settings\" currentPresetFilePath=\"\" "
            "currentPresetFileRoot=\"-1\" MIDIInputDefault=\"1\" MIDIOutputDefault=\"1\" "
            "MIDIProgramChangeChannel=\"-1\">"
            "<MIDINextPresetSetting channel=\"0\" number=\"0\" midiEnabled=\"0\" type=\"CC\"/>"
            "<MIDIPrevPresetSetting channel=\"0\" number=\"0\" midiEnabled=\"0\" type=\"CC\"/>"
            "<inputParams count=\"2\" p0=\"0\" p1=\"0.5\"/>"
            "<inputStrings count=\"1\" s0=\"loud\"/>"
            "<model/></Preset>");

  // The preset context leaves out the current preset and the program-change keys.
  EXPECT_EQ(Save(host.Internals(), "Preset"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Preset version=\"4\" MIDIInputDefault=\"1\" MIDIOutputDefault=\"1\">"
            "<inputParams count=\"2\" p0=\"0\" p1=\"0.5\"/>"
            "<inputStrings count=\"1\" s0=\"loud\"/>"
            "<model/></Preset>");
}

// A restored state gives a fresh instance the same output, sample for sample.
TEST(AudioPluginState, FreshInstanceRestoredFromAStateProcessesIdentically) {
  CTestSettings settings;
  CHostDriver first(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  first.Initialize(48000.0, 256, 2, 2);
  first.SetParameterInGesture(1, 0.37);
  first.Internals().GetInputStrings().Factory(0).SetValue("restored");
  RunBlocks(first, 2);
  std::string state;
  ASSERT_TRUE(first.SaveState(state));

  CHostDriver second(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  second.Initialize(48000.0, 256, 2, 2);
  ASSERT_TRUE(second.RestoreState(state)) << second.Internals().GetLastError();
  EXPECT_DOUBLE_EQ(second.Inputs().Parameter(1).GetValue(), 0.37);
  std::unique_ptr<char[]> name(second.Internals().GetInputStrings().Factory(0).BuildValue());
  EXPECT_STREQ(name.get(), "restored");
  // Both start from the restored values: the outputs agree from the first block.
  CHostDriver reference(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  reference.Initialize(48000.0, 256, 2, 2);
  reference.SetParameterInGesture(1, 0.37);
  EXPECT_EQ(RunBlocks(second, 3), RunBlocks(reference, 3));
  std::string again;
  ASSERT_TRUE(second.SaveState(again));
  EXPECT_EQ(again, state);
}

// Foreign, damaged and truncated states are refused with a reason, and the
// instance keeps every value it had.
TEST(AudioPluginState, ForeignOrDamagedStatesAreRefusedWithNothingChanged) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 256, 2, 2);
  std::string good;
  host.SetParameterInGesture(1, 0.75);
  ASSERT_TRUE(host.SaveState(good));
  host.SetParameterInGesture(1, 0.25);
  host.Internals().GetInputStrings().Factory(0).SetValue("kept");
  std::string before;
  ASSERT_TRUE(host.SaveState(before));

  struct Case {
    std::string text;
    const char* reason;
  };
  std::string foreign = good;
  foreign.replace(foreign.find("<Preset"), 7, "<Patch");
  foreign.replace(foreign.rfind("</Preset>"), 9, "</Patch>");
  std::string badValue = good;
  badValue.replace(badValue.find("p1=\"0.75\""), 9, "p1=\"x75\"");
  std::string badVersion = good;
  badVersion.replace(badVersion.find("version=\"4\""), 11, "version=\"?\"");
  const Case cases[] = {
      {good.substr(0, good.size() / 2), "does not parse"},
      {"", "does not parse"},
      {"not xml at all", "does not parse"},
      {foreign, "\"Patch\""},
      {badValue, "\"p1\""},
      {badVersion, "\"version\""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(host.RestoreState(c.text)) << c.text;
    EXPECT_NE(std::string(host.Internals().GetLastError()).find(c.reason), std::string::npos)
        << host.Internals().GetLastError();
    std::string after;
    ASSERT_TRUE(host.SaveState(after));
    EXPECT_EQ(after, before) << c.text;
  }
  EXPECT_TRUE(host.RestoreState(good));
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 0.75);
}

// A host's project carries the state as it was given: 100,000 extra
// attributes beside the parameters read in time (the deadline only proves that
// the read ends), and a state past the bound is refused whole, naming it.
TEST(AudioPluginState, AStateOfManyExtraAttributesReadsAndOnePastTheBoundIsRefused) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.SetParameterInGesture(1, 0.75);
  std::string state;
  ASSERT_TRUE(host.SaveState(state));
  std::string extra;
  for (int i = 0; i < 100000; ++i) extra += " q" + std::to_string(i) + "=\"1\"";
  std::string large = state;
  large.insert(large.find("<inputParams") + 12, extra);
  large.insert(large.find("<Preset") + 7, extra);
  host.SetParameterInGesture(1, 0.25);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(host.RestoreState(large)) << host.Internals().GetLastError();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 0.75);

  std::string tooLarge = state;
  tooLarge.insert(tooLarge.find("<inputParams"), std::string(Serialization::kMaxXmlTextSize, ' '));
  EXPECT_FALSE(host.RestoreState(tooLarge));
  EXPECT_NE(std::string(host.Internals().GetLastError()).find("larger than the limit of 64 MiB"),
            std::string::npos)
      << host.Internals().GetLastError();
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 0.75);
}

// A state saved before the script gained a parameter at the end of its list
// restores every other value; the new parameter takes its default.
TEST(AudioPluginState, ParameterAddedAtTheEndKeepsTheOthers) {
  CTestSettings settings;
  CHostDriver before(Plugin::Testing::DataWithFilter(new CParamsFilter(2)), "Test", &settings);
  before.SetParameter(0, 1.0);
  before.SetParameter(1, 0.75);
  before.SetParameter(2, 0.5);
  std::string state;
  ASSERT_TRUE(before.SaveState(state));

  CHostDriver after(Plugin::Testing::DataWithFilter(new CParamsFilter(3)), "Test", &settings);
  after.SetParameter(3, 0.9);
  ASSERT_TRUE(after.RestoreState(state));
  EXPECT_DOUBLE_EQ(after.Inputs().Parameter(0).GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(after.Inputs().Parameter(1).GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(after.Inputs().Parameter(2).GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(after.Inputs().Parameter(3).GetValue(), 0.3);
}

// A value stored in a state or a preset file reaches the script within the parameter's range:
// beyond it (an infinity too) it is clamped, a NaN is refused and the parameter keeps its value,
// and each is said on the diagnostic log.
TEST(AudioPluginState, StoredValuesOutsideTheRangeAreClampedAndNaNRefusedWithAWarning) {
  const struct {
    const char* stored;
    double value;
    const char* said;
  } cases[] = {
      {"-1e6", 0.0, "Parameter 'B': the stored value -1e+06 is outside its range 0..1; it is clamped to 0"},
      {"inf", 1.0, "Parameter 'B': the stored value inf is outside its range 0..1; it is clamped to 1"},
      {"-inf", 0.0, "the stored value -inf is outside its range 0..1; it is clamped to 0"},
      {"nan", 0.75, "Parameter 'B': the stored value is not a number; the parameter keeps 0.75"},
      {"0.5", 0.5, nullptr},
  };
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CParamsFilter(2)), "Test", &settings);
  host.SetParameter(2, 0.25);
  std::string state;
  ASSERT_TRUE(host.SaveState(state));
  const std::string key = " p2=\"0.25\"";
  ASSERT_NE(state.find(key), std::string::npos) << state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    host.SetParameter(2, 0.75);
    std::string stored = state;
    stored.replace(stored.find(key), key.size(), std::string(" p2=\"") + c.stored + "\"");
    System::Testing::CDiagnosticRecorder diagnostics;
    ASSERT_TRUE(host.RestoreState(stored));
    EXPECT_DOUBLE_EQ(host.Inputs().Parameter(2).GetValue(), c.value);
    if (c.said != nullptr)
      EXPECT_EQ(diagnostics.Count(c.said), 1) << (diagnostics.texts.empty() ? "" : diagnostics.texts[0]);
    else
      EXPECT_TRUE(diagnostics.texts.empty());
  }
}

// Bypass is locked against presets: a preset load keeps it, a host state
// restores it. The preset context keeps the program name; old states without
// strings reset them.
TEST(AudioPluginState, ContextsDecideWhatIsRead) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.SetParameter(0, 1.0);
  host.SetParameter(1, 0.5);
  const std::string preset = Save(host.Internals(), "Preset");
  std::string state;
  ASSERT_TRUE(host.SaveState(state));

  host.SetParameter(0, 0.0);
  host.SetParameter(1, 1.5);
  Containers::CNamedAttributes metadata;
  metadata.SetAttribute("ApplicativeContext", "Preset");
  Serialization::CXmlDataObject data("Preset", Serialization::CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(data.LoadFromString(preset.c_str()));
  data.SetMetadata(&metadata);
  ASSERT_TRUE(host.Internals().LoadFrom(data));
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(0).GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 0.5);

  ASSERT_TRUE(host.RestoreState(state));
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(0).GetValue(), 1.0);

  host.Internals().GetInputStrings().Factory(0).SetValue("changed");
  ASSERT_TRUE(host.RestoreState("<Preset version=\"2\"><inputParams count=\"2\" p1=\"0.25\"/></Preset>"));
  std::unique_ptr<char[]> name(host.Internals().GetInputStrings().Factory(0).BuildValue());
  EXPECT_STREQ(name.get(), "gain");
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(0).GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 0.25);
}

// Every input is inside one gesture around a load, and undo steps restore values.
TEST(AudioPluginState, LoadIsOneGesturePerInputAndUndoRestoresValues) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  std::string state;
  ASSERT_TRUE(host.SaveState(state));
  const int gestures = host.Inputs().Parameter(1).GetGestureCount();
  ASSERT_TRUE(host.RestoreState(state));
  EXPECT_EQ(host.Inputs().Parameter(1).GetGestureCount(), gestures + 1);
  EXPECT_FALSE(host.Inputs().Parameter(1).IsCapturing());

  auto& history = host.Internals().GetHistory();
  history.AddItem();
  host.SetParameter(1, 0.2);
  history.AddItem();
  host.SetParameter(1, 1.8);
  host.Internals().GetInputStrings().Factory(0).SetValue("late");
  history.AddItem();
  history.Previous();
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 0.2);
  std::unique_ptr<char[]> name(host.Internals().GetInputStrings().Factory(0).BuildValue());
  EXPECT_STREQ(name.get(), "gain");
  history.Previous();
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 1.0);
  history.Next();
  history.Next();
  EXPECT_DOUBLE_EQ(host.Inputs().Parameter(1).GetValue(), 1.8);
}

namespace {

// The gain filter with a persistent state of its own: a counter.
class CStatefulGainFilter : public CGainFilter {
 public:
  struct CState : Serialization::ISerializable {
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
      return stream.WriteAttribute("counter", counter);
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
      return stream.ReadAttribute("counter", counter);
    }
    int counter = 0;
  } state;
  Serialization::ISerializable* GetPersistentState() override { return &state; }
};

// An initialised instance of that filter holding a gain, a text and a counter.
struct CStatefulInstance {
  CStatefulInstance(CTestSettings& settings, double gain, const char* text, int counter)
      : filter(new CStatefulGainFilter()), host(Plugin::Testing::DataWithFilter(filter), "Test", &settings) {
    host.Initialize(48000.0, 256, 2, 2);
    host.SetParameterInGesture(1, gain);
    host.Internals().GetInputStrings().Factory(0).SetValue(text);
    filter->state.counter = counter;
  }
  CStatefulGainFilter* filter;  // owned by the instance
  CHostDriver host;
};

}  // namespace

// Stored states of every version read into an instance that holds other
// values: parameters are read from each; strings (and the other non-parameter
// inputs) from version 3 on, reset to their defaults below it; the filter's
// own state from version 4 on, left as it was below it. A state of a later
// version than this reader writes (5) is kept and read as version 4: the
// version only tells what an older writer could not store, so every key this
// reader knows is read and the others are ignored, and a host never loses a
// session because a newer build saved it.
TEST(AudioPluginState, EachStoredVersionRestoresWhatItCarries) {
  CTestSettings settings;
  CStatefulInstance writer(settings, 0.37, "stored", 12);
  std::string stored;
  ASSERT_TRUE(writer.host.SaveState(stored));
  ASSERT_NE(stored.find("version=\"4\""), std::string::npos) << stored;

  struct Case {
    int version;
    const char* text;
    int counter;
  };
  const Case cases[] = {{2, "gain", 1}, {3, "stored", 1}, {4, "stored", 12}, {5, "stored", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    CStatefulInstance instance(settings, 0.8, "mine", 1);
    CHostDriver& reader = instance.host;

    std::string state = stored;
    state.replace(state.find("version=\"4\""), 11, "version=\"" + std::to_string(c.version) + "\"");
    ASSERT_TRUE(reader.RestoreState(state)) << reader.Internals().GetLastError();
    EXPECT_DOUBLE_EQ(reader.Inputs().Parameter(1).GetValue(), 0.37);
    std::unique_ptr<char[]> text(reader.Internals().GetInputStrings().Factory(0).BuildValue());
    EXPECT_STREQ(text.get(), c.text);
    EXPECT_EQ(instance.filter->state.counter, c.counter);
  }
}
