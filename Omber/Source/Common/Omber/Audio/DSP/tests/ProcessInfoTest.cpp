/*
 * Checks how CIOConfiguration and CProcessInfo are built, copied, resized and summarised. Two
 * small helpers flatten the pin and bus containers into standard vectors, so that one comparison
 * covers count, order and contents. The tests go from single configurations to lists of them and
 * then to the static functions that build ready-made lists. A last group compares type records of
 * audio interfaces with fixed strings.
 */
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::Audio::DSP {
namespace {

// The defaulted comparison covers name, first pin and pin count together, so a bus of the right
// width at the wrong offset still fails.
struct Bus {
  std::string name;
  int first, pins;
  bool operator==(const Bus&) const = default;
};

std::vector<Bus> Busses(const Containers::IConstVector<IBusInfo>& busses) {
  std::vector<Bus> result;
  for (int i = 0; i < busses.GetCount(); ++i)
    result.push_back({busses.Item(i).GetName(), busses.Item(i).GetFirstPin(), busses.Item(i).GetPinsCount()});
  return result;
}

std::vector<std::string> Names(const auto& pins) {
  std::vector<std::string> names;
  for (int i = 0; i < pins.GetCount(); ++i) names.push_back(pins.Item(i).GetName());
  return names;
}

TEST(ProcessInfoTest, ConfigurationFromPinCounts) {
  CIOConfiguration none(0, 0);
  EXPECT_STREQ(none.GetName(), "");
  EXPECT_EQ(none.GetInputsInfo().GetCount(), 0);
  EXPECT_EQ(none.GetInputBussesInfo().GetCount(), 0);
  EXPECT_EQ(none.GetOutputBussesInfo().GetCount(), 0);

  CIOConfiguration stereo(2, 2, "Stereo");
  EXPECT_EQ(Names(stereo.GetInputsInfo()), (std::vector<std::string>{"In", "In"}));
  EXPECT_EQ(Names(stereo.GetOutputsInfo()), (std::vector<std::string>{"Out", "Out"}));
  EXPECT_EQ(Busses(stereo.GetInputBussesInfo()), (std::vector<Bus>{{"Input", 0, 2}}));
  EXPECT_EQ(Busses(stereo.GetOutputBussesInfo()), (std::vector<Bus>{{"Output", 0, 2}}));

  CInputInfo named[2];
  named[1].SetName("Right");
  CIOConfiguration withInfos(2, 0, nullptr, named, nullptr);
  EXPECT_EQ(Names(withInfos.GetInputsInfo()), (std::vector<std::string>{"In", "Right"}));
}

TEST(ProcessInfoTest, ConfigurationFromBusses) {
  // The first pins 5 and 9 set below are ignored: the constructor lays the busses end to end, so A
  // starts at 0 and B at 0 + 2 = 2. The pin total is the sum of the widths, 2 + 2 = 4.
  CBusInfo given[] = {CBusInfo("A", 2), CBusInfo("B", 2)};
  given[0].firstPin = 5;
  given[1].firstPin = 9;
  CIOConfiguration fromBusses(2, 0, given, nullptr, "x");
  EXPECT_EQ(Busses(fromBusses.GetInputBussesInfo()), (std::vector<Bus>{{"A", 0, 2}, {"B", 2, 2}}));
  EXPECT_EQ(Names(fromBusses.GetInputsInfo()), (std::vector<std::string>(4, "In")));

  // The typed null pointer selects the constructor that takes busses, where the leading 2 counts
  // busses and not pins. With no bus data to copy, the result is two blank busses and no pins.
  const CBusInfo* noBusses = nullptr;
  CIOConfiguration defaults(2, 0, noBusses, noBusses, nullptr);
  EXPECT_EQ(Busses(defaults.GetInputBussesInfo()), (std::vector<Bus>{{"", 0, 0}, {"", 0, 0}}));
  EXPECT_EQ(defaults.GetInputsInfo().GetCount(), 0);

  // Pins and busses are given separately here: six pins, with one bus over pins 0 and 1. The pin
  // count is not cut down to the bus total.
  const CBusInfo one("Main", 2);
  CIOConfiguration mixed(6, 0, nullptr, nullptr, nullptr, 1, 0, &one, nullptr);
  EXPECT_EQ(mixed.GetInputsInfo().GetCount(), 6);
  EXPECT_EQ(Busses(mixed.GetInputBussesInfo()), (std::vector<Bus>{{"Main", 0, 2}}));

  // Equality compares name and comment only.
  EXPECT_TRUE(CIOConfiguration(1, 1, "same") == CIOConfiguration(4, 2, "same"));
  EXPECT_FALSE(CIOConfiguration(1, 1, "same") == CIOConfiguration(1, 1, "other"));
}

TEST(ProcessInfoTest, AssignmentAndCopiesTakeEveryPinAndBus) {
  CIOConfiguration source(3, 1, "S");
  // The target starts with fewer inputs and more outputs than the source, so the assignment has to
  // grow one side (1 to 3) and shrink the other (5 to 1).
  CIOConfiguration target(1, 5, "T");
  target = source;
  EXPECT_STREQ(target.GetName(), "S");
  EXPECT_EQ(target.GetInputsInfo().GetCount(), 3);
  EXPECT_EQ(target.GetOutputsInfo().GetCount(), 1);
  EXPECT_EQ(Busses(target.GetInputBussesInfo()), (std::vector<Bus>{{"Input", 0, 3}}));

  // Shrinking and growing back gives fresh pins, not stale ones.
  target.inputsInfo[2].SetName("Stale");
  CIOConfiguration::Resize(target.inputsInfo, 1);
  CIOConfiguration::Resize(target.inputsInfo, 3);
  EXPECT_EQ(Names(target.GetInputsInfo()), (std::vector<std::string>(3, "In")));

  // The cast selects the constructor that reads through the interface; without it the ordinary
  // copy constructor would run.
  CIOConfiguration copy(static_cast<const IIOConfiguration&>(source));
  EXPECT_EQ(Busses(copy.GetOutputBussesInfo()), (std::vector<Bus>{{"Output", 0, 1}}));
}

TEST(ProcessInfoTest, ProductDefaultsSummary) {
  std::vector<CIOConfiguration> list;
  // Entries 0 to 7 are 1x1 to 8x8 and entry 8 is 1x2, so the default index 1 means 2x2.
  for (int i = 1; i <= 8; ++i) list.emplace_back(i, i);
  list.emplace_back(1, 2);
  CProcessInfo info(int(list.size()), list.data(), 1);
  EXPECT_STREQ(info.GetName(), "Main");
  // Pin counts are the largest in the list, not those of the default entry. Busses stay empty
  // although the entries have them; UpdateMaxBussesCount is the call that fills them in.
  EXPECT_EQ(info.GetInputsInfo().GetCount(), 8);
  EXPECT_EQ(info.GetOutputsInfo().GetCount(), 8);
  EXPECT_EQ(info.GetInputBussesInfo().GetCount(), 0);
  EXPECT_EQ(info.GetIOConfigurations().GetCount(), 9);
  EXPECT_EQ(info.GetDefaultConfiguration(), 1);

  CProcessInfo copy(static_cast<const IProcessInfo&>(info));
  EXPECT_EQ(copy.GetIOConfigurations().GetCount(), 9);
  EXPECT_EQ(copy.GetIOConfigurations().Item(8).GetOutputsInfo().GetCount(), 2);
}

TEST(ProcessInfoTest, UpdateMaxBussesCountPicksMostBussesThenPins) {
  const CBusInfo two("a", 2), four("b", 4);
  // The pair and the single bus b both add up to 4 pins, so the pin total can't separate them; the
  // pair wins by having two busses.
  const CBusInfo pair[] = {CBusInfo("m", 2), CBusInfo("s", 2)};
  std::vector<CIOConfiguration> list{CIOConfiguration(1, 0, &two, nullptr, nullptr),
                                     CIOConfiguration(1, 0, &four, nullptr, nullptr),
                                     CIOConfiguration(2, 0, pair, nullptr, nullptr)};
  CProcessInfo info(int(list.size()), list.data(), -1);
  info.UpdateMaxBussesCount();
  EXPECT_EQ(Busses(info.GetInputBussesInfo()), (std::vector<Bus>{{"m", 0, 2}, {"s", 2, 2}}));

  const CBusInfo otherFour("c", 4);
  // With bus count and pin count equal, the earlier entry stays, so b is kept over c.
  std::vector<CIOConfiguration> tie{CIOConfiguration(1, 0, &four, nullptr, nullptr),
                                    CIOConfiguration(1, 0, &otherFour, nullptr, nullptr)};
  CProcessInfo tied(int(tie.size()), tie.data(), -1);
  tied.UpdateMaxBussesCount();
  EXPECT_EQ(Busses(tied.GetInputBussesInfo()), (std::vector<Bus>{{"b", 0, 4}}));
}

TEST(ProcessInfoTest, ReadyMadeProcessInfos) {
  CProcessInfo zero = CProcessInfo::CreateUpToNChannelsProcessInfo(0);
  EXPECT_STREQ(zero.GetName(), "Main");
  EXPECT_EQ(zero.GetInputsInfo().GetCount(), 0);
  EXPECT_EQ(zero.GetInputBussesInfo().GetCount(), 0);
  EXPECT_EQ(zero.GetIOConfigurations().GetCount(), 0);
  EXPECT_EQ(zero.GetDefaultConfiguration(), -1);

  CProcessInfo upTo8 = CProcessInfo::CreateUpToNChannelsProcessInfo(8);
  ASSERT_EQ(upTo8.GetIOConfigurations().GetCount(), 8);
  EXPECT_EQ(Busses(upTo8.GetIOConfigurations().Item(2).GetInputBussesInfo()),
            (std::vector<Bus>{{"Input", 0, 3}}));
  EXPECT_EQ(Busses(upTo8.GetOutputBussesInfo()), (std::vector<Bus>{{"Output", 0, 8}}));

  // Reduces a configuration to input pins, input busses and output pins: {4, 2, 2} is four inputs
  // in two busses with two outputs.
  auto shape = [](const IIOConfiguration& c) {
    return std::vector<int>{c.GetInputsInfo().GetCount(), c.GetInputBussesInfo().GetCount(),
                            c.GetOutputsInfo().GetCount()};
  };
  // For N channels the list holds N entries with a side chain, then N without. With N = 2, entry 1
  // has 2 + 2 inputs, entry 3 has the plain 2, and the default is entry 1. With N = 1 there is no
  // default.
  CProcessInfo side1 = CProcessInfo::CreateUpToNChannelsWithSideChainProcessInfo(1);
  ASSERT_EQ(side1.GetIOConfigurations().GetCount(), 2);
  EXPECT_EQ(shape(side1.GetIOConfigurations().Item(0)), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(shape(side1.GetIOConfigurations().Item(1)), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(side1.GetDefaultConfiguration(), -1);
  CProcessInfo side2 = CProcessInfo::CreateUpToNChannelsWithSideChainProcessInfo(2);
  ASSERT_EQ(side2.GetIOConfigurations().GetCount(), 4);
  EXPECT_EQ(shape(side2.GetIOConfigurations().Item(1)), (std::vector<int>{4, 2, 2}));
  EXPECT_EQ(Busses(side2.GetIOConfigurations().Item(1).GetInputBussesInfo()),
            (std::vector<Bus>{{"Main", 0, 2}, {"Side Chain", 2, 2}}));
  EXPECT_EQ(shape(side2.GetIOConfigurations().Item(3)), (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(side2.GetDefaultConfiguration(), 1);

  CProcessInfo sc = CProcessInfo::CreateNChannelsWithSideChainProcessInfo(2);
  EXPECT_EQ(Busses(sc.GetInputBussesInfo()), (std::vector<Bus>{{"Main", 0, 2}, {"Side Chain", 2, 2}}));
  EXPECT_EQ(sc.GetInputsInfo().GetCount(), 4);

  // Outputs are the main pair plus two aux pairs, 2 + 2 x 2 = 6, starting at 0, 2 and 4. With no
  // aux bus the single output bus is called "Output" instead of "Main".
  CProcessInfo aux = CProcessInfo::CreateNChannelsWithAuxBussesProcessInfo(2, 2);
  EXPECT_EQ(aux.GetInputsInfo().GetCount(), 2);
  EXPECT_EQ(aux.GetOutputsInfo().GetCount(), 6);
  EXPECT_EQ(Busses(aux.GetOutputBussesInfo()),
            (std::vector<Bus>{{"Main", 0, 2}, {"Aux 1", 2, 2}, {"Aux 2", 4, 2}}));
  CProcessInfo noAux = CProcessInfo::CreateNChannelsWithAuxBussesProcessInfo(2, 0);
  EXPECT_EQ(Busses(noAux.GetOutputBussesInfo()), (std::vector<Bus>{{"Output", 0, 2}}));
}

}  // namespace
}  // namespace Omber::Audio::DSP

#include <Omber/Audio/DSP/AudioData.h>
#include <Omber/Audio/DSP/AudioInit.h>

namespace Omber::Audio::DSP {
namespace {
TEST(ProcessInfoTest, TypeRecordsOfAudioInterfaces) {
  // Identifiers are compared as text, so letter case counts.
  EXPECT_STREQ(Runtime::TTypeInfo<ISampleRate>::GetInstance().GetId(),
               "{574C8AD2-6323-4f69-8F26-2E156B5F914C}");
  EXPECT_STREQ(Runtime::TTypeInfo<IAudioInit>::GetInstance().GetName(), "IAudioInit");
  EXPECT_STREQ(Runtime::TTypeInfo<IAudioInitConfig>::id, "{A0BE585B-1E48-4115-926B-735420DD2024}");
  EXPECT_STREQ(Runtime::TTypeInfo<IAudioData>::id, "{629F8BB5-C3C2-4F6E-8C12-F93F8A275F4F}");
}
}  // namespace
}  // namespace Omber::Audio::DSP
