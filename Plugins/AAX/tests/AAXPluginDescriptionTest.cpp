/*
 * Checks what the plug-in tells an AAX host about itself and how it reads the host's transport.
 * The description tests install CTestFactory, let the glue fill a collection, and read the
 * resulting records back. The parameter tests work on adapters and parameter infos directly,
 * without an effect. The transport test feeds CAAXTransportInfo from CTestTransport, whose fields
 * it changes between objects, because some values are fetched only once per object.
 */
#include <Omber/Containers/Collection.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Plugins/AAX/AAXPluginDescription.h>
#include <Plugins/AAX/AAXTransportInfo.h>
#include <Plugins/AAX/tests/AAXTestHost.h>

#include <gtest/gtest.h>

namespace OmberExt::AAXPlugin::Testing {
namespace {

namespace DSP = Omber::Audio::DSP;
namespace Objects = Omber::DataModel::Objects;

// Goes through the whole path from the installed factory to the collection record: package data,
// names, category, creation functions and the one component with its properties and fields.
TEST(AAXPluginDescription, DescribesTheEffectOfTheFactory) {
  CTestFactory::Install();
  AAX_CCollection collection;
  ASSERT_EQ(AAX_SUCCESS, GetEffectDescriptions(&collection));
  const AAX_SCollectionRecord& record = collection.Record();
  EXPECT_EQ("Velmora", record.manufacturer);
  EXPECT_EQ(1u, record.packageVersion);
  ASSERT_EQ(1u, record.effects.size());
  const AAX_SEffectRecord& effect = record.effects[0];
  // A find result of 0 means that the ID begins with this prefix; the rest of it is left open.
  EXPECT_EQ(0u, effect.effectID.find("com.velmora."));
  // "Gain Player (Mono)": the full name keeps " M", the short forms drop it.
  const std::vector<std::string> names = {"Gain Player M", "Gain Player", "Gain Player", "GnPlayer", "GnPl"};
  EXPECT_EQ(names[0], effect.names[0]);
  EXPECT_EQ(5u, effect.names.size());
  // The package carries the same list of names in the same order as its effect.
  EXPECT_EQ(effect.names, record.packageNames);
  ASSERT_EQ(1u, effect.categories.size());
  EXPECT_EQ(AAX_ePlugInCategory_Dynamics, effect.categories[0]);
  EXPECT_NE(nullptr, effect.createParameters);
  EXPECT_NE(nullptr, effect.createGUI);
  // A stereo processor without configuration list: one stereo component.
  ASSERT_EQ(1u, effect.components.size());
  const AAX_SComponentRecord& component = effect.components[0];
  EXPECT_EQ(AAX_eStemFormat_Stereo, component.Property(AAX_eProperty_InputStemFormat, 0));
  EXPECT_EQ(AAX_eStemFormat_Stereo, component.Property(AAX_eProperty_OutputStemFormat, 0));
  // The parameter tests expect this same number as the ID of the state chunk.
  EXPECT_EQ(0x566C6D72, component.Property(AAX_eProperty_ManufacturerID, 0));
  // The native and AudioSuite IDs have to differ; here only the first digit does.
  EXPECT_EQ(0x30303030, component.Property(AAX_eProperty_PlugInID_Native, 0));      // "0000"
  EXPECT_EQ(0x31303030, component.Property(AAX_eProperty_PlugInID_AudioSuite, 0));  // "1000"
  // Getting the passed -1 back shows that the component does not set this property.
  EXPECT_EQ(-1, component.Property(AAX_eProperty_UsesClientGUI, -1));
  for (AAX_CFieldIndex field : {0, 1, 2, 3, 4, 5, 6}) EXPECT_NE(nullptr, component.FindField(field)) << field;
  EXPECT_EQ(nullptr, component.FindField(kAAXFieldSideChain));
  // The packet has a pointer's size because the algorithm's address itself travels in this field.
  EXPECT_EQ(sizeof(void*), component.FindField(kAAXFieldAlgorithm)->packetSize);
  EXPECT_EQ("Gain Player (Mono) Out", component.FindField(kAAXFieldMIDIOut)->name);
}

// Covers the two lookup functions, including inputs that have no AAX counterpart: categories then
// give 0, stem formats AAX_eStemFormat_INT32_MAX.
TEST(AAXPluginDescription, CategoriesStemFormatsAndVariants) {
  EXPECT_EQ(0u, GetAAXCategory(DSP::FilterCategory::kAnalysis));
  EXPECT_EQ(0u, GetAAXCategory(DSP::FilterCategory::kUtility));
  EXPECT_EQ(0u, GetAAXCategory(13));
  EXPECT_EQ(AAX_ePlugInCategory_SWGenerators, GetAAXCategory(DSP::FilterCategory::kInstrument));
  EXPECT_EQ(AAX_ePlugInCategory_Harmonic, GetAAXCategory(DSP::FilterCategory::kDistortion));
  struct Case {
    // The variant counts from 0 through the layouts that share a channel count. Seven channels
    // have a variant 2, while five have no variant 1 and nine have no layout even for variant 0.
    int channels;
    int variant;
    AAX_EStemFormat format;
  };
  for (const Case& c : std::vector<Case>{{0, 0, AAX_eStemFormat_None},
                                         {1, 0, AAX_eStemFormat_Mono},
                                         {4, 1, AAX_eStemFormat_LCRS},
                                         {6, 1, AAX_eStemFormat_6_0},
                                         {7, 2, AAX_eStemFormat_7_0_DTS},
                                         {8, 1, AAX_eStemFormat_7_1_DTS},
                                         {5, 1, AAX_eStemFormat_INT32_MAX},
                                         {9, 0, AAX_eStemFormat_INT32_MAX}})
    EXPECT_EQ(c.format, GetStemFormat(c.channels, c.variant)) << c.channels << "/" << c.variant;
}

// Each configuration gives one component per layout variant of its channel count: one for mono,
// one for stereo, two for 6 channels and three for 7, seven in all.
TEST(AAXPluginDescription, ComponentsPerConfigurationAndVariant) {
  DSP::CIOConfiguration configurations[4] = {DSP::CIOConfiguration(1, 1), DSP::CIOConfiguration(2, 2),
                                             DSP::CIOConfiguration(6, 6), DSP::CIOConfiguration(7, 7)};
  DSP::CProcessInfo info(4, configurations, 1);
  AAX_CCollection collection;
  AAX_IEffectDescriptor* descriptor = collection.NewDescriptor();
  CTestFactory::Install();
  ASSERT_EQ(AAX_SUCCESS, GetPlugInDescription(info, descriptor));
  ASSERT_EQ(AAX_SUCCESS, collection.AddEffect("x", descriptor));
  std::vector<AAX_CPropertyValue> ids;
  for (const AAX_SComponentRecord& component : collection.Record().effects[0].components)
    ids.push_back(component.Property(AAX_eProperty_PlugInID_Native, 0));
  // Read as digits, the IDs run 0000, 0010, 0020, 0021, 0030, 0031, 0032: the third digit is the
  // configuration's index and the fourth the variant. The order of the components follows the same
  // count.
  const std::vector<AAX_CPropertyValue> expected = {0x30303030, 0x30303130, 0x30303230, 0x30303231,
                                                    0x30303330, 0x30303331, 0x30303332};
  EXPECT_EQ(expected, ids);
}

// The first parameter with an identifier keeps it plain and a later one gets a number. The Boolean
// "Bypass" takes the fixed identifier MasterBypassID, so a real parameter that happens to have
// that name becomes the second.
TEST(AAXPluginParams, CollidingIdentifiersAreMadeUniqueInOrder) {
  using Infos = Omber::CoreUtilities::TDynamicCollection<Objects::CParamInfo, Objects::IConstParamInfo>;
  Infos inputs(4);
  inputs[0] = Objects::CParamInfo(Objects::kParamTypeBoolean, 0, 1, 0, "Bypass");
  inputs[1] = Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0, "MasterBypassID");
  inputs[2] = Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0, "Gain");
  inputs[3] = Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0, "Gain");
  Infos outputs(2);
  outputs[0] = Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0, "Level");
  outputs[1] = Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0, "Level");
  CAAXPluginParamsAdapter in;
  CAAXPluginConstParamsAdapter out;
  in.ConnectInfo(inputs);
  out.ConnectInfo(outputs);
  // Needs both adapters connected to their infos first. The "OUT:" prefix keeps an output apart
  // from an input of the same name, as the host addresses both by identifier.
  AssignUniqueAAXIndexes(in, out);
  EXPECT_STREQ("MasterBypassID", in.Adapter(0).GetAAXIndex());
  EXPECT_STREQ("MasterBypassID #2", in.Adapter(1).GetAAXIndex());
  EXPECT_STREQ("Gain", in.Adapter(2).GetAAXIndex());
  EXPECT_STREQ("Gain #2", in.Adapter(3).GetAAXIndex());
  EXPECT_STREQ("OUT:Level", out.Adapter(0).GetAAXIndex());
  EXPECT_STREQ("OUT:Level #2", out.Adapter(1).GetAAXIndex());
}

// Integer ranges count both ends, so 0 to 10 has 11 steps and -2 to 2 has 5. A real parameter gets
// 1024 and a Boolean 2.
TEST(AAXPluginParams, StepsFollowTheParameterType) {
  EXPECT_EQ(11u, GetNumParamSteps(Objects::CParamInfo(Objects::kParamTypeInteger, 0, 10, 0, "a")));
  EXPECT_EQ(5u, GetNumParamSteps(Objects::CParamInfo(Objects::kParamTypeInteger, -2, 2, 0, "b")));
  EXPECT_EQ(1024u, GetNumParamSteps(Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0, "c")));
  EXPECT_EQ(2u, GetNumParamSteps(Objects::CParamInfo(Objects::kParamTypeBoolean, 0, 1, 0, "d")));
}

// A host transport the test sets.
struct CTestTransport : public AAX_ITransport {
  bool playing = false;
  double tempo = 120.0;
  std::int64_t ticks = 0;
  std::int32_t bars = 1;
  std::int32_t beats = 1;
  std::int32_t frameRate = 0;
  AAX_Result GetCurrentTempo(double* bpm) const override {
    *bpm = tempo;
    return AAX_SUCCESS;
  }
  AAX_Result GetCurrentMeter(std::int32_t* n, std::int32_t* d) const override {
    *n = 4;
    *d = 4;
    return AAX_SUCCESS;
  }
  AAX_Result IsTransportPlaying(bool* p) const override {
    *p = playing;
    return AAX_SUCCESS;
  }
  AAX_Result GetCurrentTickPosition(std::int64_t* t) const override {
    *t = ticks;
    return AAX_SUCCESS;
  }
  // At 960000 ticks per beat the loop runs from beat 1 to beat 4.
  AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* start, std::int64_t* end) const override {
    *looping = true;
    *start = 960000;
    *end = 4 * 960000;
    return AAX_SUCCESS;
  }
  // A fixed location unrelated to the ticks, so a test can tell which of the two a position came
  // from.
  AAX_Result GetCurrentNativeSampleLocation(std::int64_t* location) const override {
    *location = 1000;
    return AAX_SUCCESS;
  }
  // Zero display ticks put the position exactly on the given beat.
  AAX_Result GetBarBeatPosition(std::int32_t* b, std::int32_t* beat, std::int64_t* display,
                                std::int64_t) const override {
    *b = bars;
    *beat = beats;
    *display = 0;
    return AAX_SUCCESS;
  }
  AAX_Result GetCurrentTicksPerBeat(std::uint32_t* t) const override {
    *t = 960000;
    return AAX_SUCCESS;
  }
  AAX_Result GetTimeCodeInfo(std::int32_t* rate, std::int32_t* offset) const override {
    *rate = frameRate;
    *offset = 7;
    return AAX_SUCCESS;
  }
};

// Each host setting gets its own object. Changing the host under an existing one would leave its
// already fetched loop, bar-and-beat and time-code groups at their old values.
TEST(AAXTransportInfo, PositionsFromTheHost) {
  CAAXTransportInfo none(nullptr, 48000.0);
  EXPECT_EQ(0.0, none.GetTempo());
  EXPECT_EQ(0, none.GetPositionInSamples());
  EXPECT_FALSE(none.IsLooping());
  EXPECT_EQ(960000.0, none.GetCurrentTicksPerBeat());

  CTestTransport host;
  host.ticks = 8 * 960000;
  CAAXTransportInfo stopped(&host, 48000.0);
  // 8 beats at tempo 120 last 4 seconds, which is 192000 samples at 48000 Hz. The fixed location
  // of 1000 is ignored because the transport is stopped.
  EXPECT_EQ(192000, stopped.GetPositionInSamples());
  EXPECT_DOUBLE_EQ(4.0, stopped.GetPositionInSeconds());
  EXPECT_TRUE(stopped.IsLooping());
  EXPECT_DOUBLE_EQ(4.0, stopped.GetLoopEnd());
  host.tempo = 0.0;
  CAAXTransportInfo noTempo(&host, 48000.0);
  // A tempo of 0 is replaced by 1 in the division, so each beat lasts 60 seconds.
  EXPECT_EQ(static_cast<std::int64_t>(8 * 60 * 48000.0 + 0.5), noTempo.GetPositionInSamples());

  host.tempo = 120.0;
  host.playing = true;
  host.ticks = 5760000;
  host.bars = 2;
  host.beats = 3;
  host.frameRate = 2;
  CAAXTransportInfo playing(&host, 48000.0, 24);
  // While playing, the host's location 1000 plus the slice offset 24 is used.
  EXPECT_EQ(1024, playing.GetPositionInSamples());
  // Tick 5760000 is beat 6; beat 3 of the bar lies two beats after its downbeat, which is
  // therefore at 4.0.
  EXPECT_DOUBLE_EQ(4.0, playing.GetCurrentMeasureDownBeat());
  EXPECT_EQ(2, playing.GetSMPTEFrameRate());
  EXPECT_EQ(7.0, playing.GetSMTPEOffset());
  // 8 is the first rate beyond the accepted range. The offset is refused together with it,
  // although the host still answers 7.
  host.frameRate = 8;
  CAAXTransportInfo unknownRate(&host, 48000.0);
  EXPECT_EQ(0, unknownRate.GetSMPTEFrameRate());
  EXPECT_EQ(0.0, unknownRate.GetSMTPEOffset());
}

}  // namespace
}  // namespace OmberExt::AAXPlugin::Testing
