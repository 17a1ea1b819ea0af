/*
 * Exercises the ProcessInfoUtils functions: choosing a configuration for a requested pin and bus
 * layout, the "actual" view of pins and busses, and the stored form. ProductDefaults supplies the
 * nine-entry list that several tests share. Visit, Int and Text walk a written record one level at
 * a time, while StoredList and literal XML build input records by hand for the refusal tests. An
 * index of -1 stands for the process information itself rather than an entry of its list.
 */
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/Serialization/tests/support/WrittenBy.h>
#include <Omber/System/tests/support/AllocationCounter.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::DSP {
namespace {

using namespace ProcessInfoUtils;
using Serialization::CMemDataObject;

// The tests rely on the order: entries 0 to 7 are 1x1 to 8x8, entry 8 is 1x2, and the default, 1,
// is 2x2.
CProcessInfo ProductDefaults() {
  std::vector<CIOConfiguration> list;
  for (int i = 1; i <= 8; ++i) list.emplace_back(i, i);
  list.emplace_back(1, 2);
  return CProcessInfo(int(list.size()), list.data(), 1);
}

using Serialization::IReadDataStream;

// Runs `look` on the nested record stored under `key`.
class CVisit : public Serialization::IDeSerialize {
 public:
  explicit CVisit(std::function<void(const IReadDataStream&)> look) : look_(std::move(look)) {}
  // Reports success whatever look_ finds, so checks inside the callback have to record their own
  // failures.
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    look_(stream);
    return true;
  }

 private:
  std::function<void(const IReadDataStream&)> look_;
};

// If the record is missing, the callback's checks may not run at all; the expectation on
// ReadAttribute keeps that from passing unnoticed.
void Visit(const IReadDataStream& stream, const char* key, std::function<void(const IReadDataStream&)> look) {
  CVisit visit(std::move(look));
  EXPECT_TRUE(stream.ReadAttribute(key, visit)) << key;
}

int Int(const IReadDataStream& stream, const char* key) {
  // No test expects -999, so a read that leaves the variable alone fails the caller's comparison
  // as well.
  int value = -999;
  EXPECT_TRUE(stream.ReadAttribute(key, value)) << key;
  return value;
}

std::string Text(const IReadDataStream& stream, const char* key) {
  // ReadAttribute hands over an array that the caller has to free with delete[]. The text is
  // copied first, and null becomes an empty string.
  char* value = nullptr;
  EXPECT_TRUE(stream.ReadAttribute(key, value)) << key;
  std::string text = value ? value : "";
  delete[] value;
  return text;
}

TEST(ProcessInfoUtilsTest, FindClosestConfigOverTheProductDefaults) {
  const CProcessInfo info = ProductDefaults();
  // A row gives the wanted inputs and outputs, the wanted input and output busses, and the
  // expected index. 1x2 has an exact match at 8, and 3x2 goes to 2, the 3x3 entry. Both -1x-1 and
  // 10x10 end at 7, the 8x8 entry, and 0x0 ends at 0. The last row asks for two input busses,
  // which no entry has, and the pin match at 1 still holds.
  struct Case {
    int in, out, busIn, busOut, expected;
  } cases[] = {{2, 2, 0, 0, 1},   {1, 2, 0, 0, 8}, {3, 2, 0, 0, 2}, {-1, -1, 0, 0, 7},
               {10, 10, 0, 0, 7}, {0, 0, 0, 0, 0}, {2, 2, 2, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(FindClosestConfig(info, c.in, c.out, c.busIn, c.busOut), c.expected)
        << c.in << "x" << c.out << " busses " << c.busIn << "/" << c.busOut;

  // A -1 on one side is enough to reach the 8x8 entry, although 1x2 and 2x2 both offer the two
  // outputs asked for. The request is left as it was: -1 is not replaced by 8.
  FilterInitData data;
  data.inputsCount = -1;
  data.outputsCount = 2;
  ConfigureInitDataForProcess(info, data);
  EXPECT_EQ(data.ioConfigIndex, 7);
  EXPECT_EQ(data.inputsCount, -1);
  EXPECT_EQ(data.outputsCount, 2);
}

TEST(ProcessInfoUtilsTest, EmptyListIsItsOwnConfiguration) {
  // Without a list the process information acts as its one configuration, under index -1. The 4x1
  // request is capped per side at 2x2, so inputs drop to 2 while outputs stay at 1.
  CProcessInfo info(2, 2);
  EXPECT_EQ(FindClosestConfig(info, 2, 2, 0, 0), -1);
  FilterInitData data;
  data.inputsCount = 4;
  data.outputsCount = 1;
  ConfigureInitDataForProcess(info, data);
  EXPECT_EQ(data.ioConfigIndex, -1);
  EXPECT_EQ(data.inputsCount, 2);
  EXPECT_EQ(data.outputsCount, 1);
  EXPECT_EQ(GetActualConfigurationsCount(info), 1);
  EXPECT_EQ(&GetActualConfiguration(info, 0), static_cast<const IIOConfiguration*>(&info));
  EXPECT_EQ(GetActualConfigurationIndex(info, 0), -1);
}

TEST(ProcessInfoUtilsTest, BusRequestsBreakTies) {
  // Both entries are 4x2, so pins can't decide. Two input busses are wanted; entry 0 has four and
  // entry 1 has one. Entry 1 is nearer by count, yet entry 0, which has enough, is expected.
  const CBusInfo four[] = {CBusInfo("a", 1), CBusInfo("b", 1), CBusInfo("c", 1), CBusInfo("d", 1)};
  const CBusInfo one("m", 4);
  std::vector<CIOConfiguration> list{CIOConfiguration(4, 2, nullptr, nullptr, nullptr, 4, 0, four, nullptr),
                                     CIOConfiguration(4, 2, nullptr, nullptr, nullptr, 1, 0, &one, nullptr)};
  CProcessInfo info(int(list.size()), list.data(), -1);
  EXPECT_EQ(FindClosestConfig(info, 4, 2, 2, 0), 0);
}

TEST(ProcessInfoUtilsTest, ActualViewAndGuardedIndexes) {
  CIOConfiguration pinsOnly(2, 1);
  // Taking the bus away leaves two input pins that no bus describes. The actual view then reports
  // one implied bus holding both pins, but there is no info object to hand out, hence the null
  // pointer. Bus indexes outside the range give 0 pins.
  CIOConfiguration::Resize(pinsOnly.inputBussesInfo, 0);
  EXPECT_EQ(GetActualInputBussesCount(pinsOnly), 1);
  EXPECT_EQ(GetActualInputBusPinsCount(pinsOnly, 0), 2);
  EXPECT_EQ(GetActualInputBusPinsCount(pinsOnly, 1), 0);
  EXPECT_EQ(GetActualInputBusPinsCount(pinsOnly, -1), 0);
  EXPECT_EQ(GetActualInputBusInfo(pinsOnly, 0), nullptr);
  EXPECT_EQ(GetActualOutputBusPinsCount(pinsOnly, -1), 0);
  EXPECT_EQ(GetActualOutputBusInfo(pinsOnly, -1), nullptr);
  ASSERT_NE(GetActualOutputBusInfo(pinsOnly, 0), nullptr);
  EXPECT_STREQ(GetActualOutputBusInfo(pinsOnly, 0)->GetName(), "Output");

  // The default index 5 lies past the one-entry list; the fallback checks below depend on that.
  CProcessInfo list(1, &pinsOnly, 5);
  CIOConfiguration::Resize(list.inputBussesInfo, 0);
  EXPECT_EQ(GetMaxActualInputBussesCount(list), 0);
  EXPECT_EQ(GetMaxActualOutputBussesCount(list), 1);
  EXPECT_EQ(GetMaxActualInputBusPinsCount(list, 0), 2);

  // Indexes outside the list fall back to the process information itself.
  const IIOConfiguration* self = &list;
  EXPECT_EQ(&GetDefaultConfiguration(list), self);
  EXPECT_EQ(&GetSafeConfiguration(list, -2), self);
  EXPECT_EQ(&GetActualConfiguration(list, 3), self);
  EXPECT_EQ(&GetSafeConfiguration(list, 0), &list.GetIOConfigurations().Item(0));
}

TEST(ProcessInfoUtilsTest, ProductDefaultStoredForm) {
  const CProcessInfo info = CProcessInfo::CreateUpToNChannelsProcessInfo(8);
  CMemDataObject stream;
  ASSERT_TRUE(WriteProcessInfo(stream, "audio_config", info));

  Visit(stream, "audio_config", [](const IReadDataStream& stored) {
    EXPECT_EQ(Int(stored, "default_config"), -1);
    Visit(stored, "configs", [](const IReadDataStream& configs) {
      EXPECT_EQ(Int(configs, "count"), 8);
      Visit(configs, "config0", [](const IReadDataStream& first) {
        EXPECT_EQ(Text(first, "name"), "");
        EXPECT_EQ(Int(first, "inputs"), 1);
        EXPECT_EQ(Int(first, "outputs"), 1);
        Visit(first, "input_busses", [](const IReadDataStream& busses) {
          EXPECT_EQ(Int(busses, "count"), 1);
          Visit(busses, "bus0", [](const IReadDataStream& bus) {
            EXPECT_EQ(Text(bus, "name"), "Input");
            EXPECT_EQ(Int(bus, "channels"), 1);
          });
        });
        Visit(first, "output_busses", [](const IReadDataStream& busses) {
          Visit(busses, "bus0", [](const IReadDataStream& bus) { EXPECT_EQ(Text(bus, "name"), "Output"); });
        });
      });
    });
  });

  CProcessInfo read;
  // The old name gives the later check for an empty one its meaning: reading the list form clears
  // the name and does not keep the target's.
  read.SetName("old");
  ASSERT_TRUE(ReadProcessInfo(stream, "audio_config", read));
  EXPECT_EQ(read.GetIOConfigurations().GetCount(), 8);
  EXPECT_EQ(read.GetDefaultConfiguration(), -1);
  EXPECT_STREQ(read.GetName(), "");
  EXPECT_EQ(read.GetInputsInfo().GetCount(), 8);
  EXPECT_EQ(read.GetOutputsInfo().GetCount(), 8);
  ASSERT_EQ(read.GetInputBussesInfo().GetCount(), 1);
  EXPECT_STREQ(read.GetInputBussesInfo().Item(0).GetName(), "Input");
  EXPECT_EQ(read.GetInputBussesInfo().Item(0).GetPinsCount(), 8);
  EXPECT_EQ(read.GetIOConfigurations().Item(4).GetInputBussesInfo().Item(0).GetPinsCount(), 5);

  // A process information that lists the nine defaults keeps its default.
  CMemDataObject nine;
  ASSERT_TRUE(WriteProcessInfo(nine, "p", ProductDefaults()));
  CProcessInfo back;
  ASSERT_TRUE(ReadProcessInfo(nine, "p", back));
  EXPECT_EQ(back.GetDefaultConfiguration(), 1);
  EXPECT_EQ(FindClosestConfig(back, 1, 2, 0, 0), 8);
}

TEST(ProcessInfoUtilsTest, SingleConfigurationFormEmptiesTheList) {
  const CBusInfo busses[] = {CBusInfo("Main", 2), CBusInfo("Side Chain", 3)};
  // No configuration list is passed, so the record holds "inputs" directly, where the list form
  // nests it inside "configs" and "config0".
  CProcessInfo single(5, 2, nullptr, nullptr, 2, 0, busses, nullptr);
  single.SetName("Solo");
  CMemDataObject stream;
  ASSERT_TRUE(WriteProcessInfo(stream, "audio_config", single));
  Visit(stream, "audio_config", [](const IReadDataStream& form) { EXPECT_EQ(Int(form, "inputs"), 5); });

  // Starting from a filled target shows what reading replaces. The nine entries go, and the eight
  // input pins are cut to five in place, so pin 0 is still called "Kept". The second bus starts at
  // 2 because the first is two channels wide.
  CProcessInfo read = ProductDefaults();
  read.inputsInfo[0].SetName("Kept");
  ASSERT_TRUE(ReadProcessInfo(stream, "audio_config", read));
  EXPECT_EQ(read.GetIOConfigurations().GetCount(), 0);
  EXPECT_STREQ(read.GetName(), "Solo");
  EXPECT_EQ(read.GetInputsInfo().GetCount(), 5);
  EXPECT_STREQ(read.GetInputsInfo().Item(0).GetName(), "Kept");
  ASSERT_EQ(read.GetInputBussesInfo().GetCount(), 2);
  EXPECT_EQ(read.GetInputBussesInfo().Item(1).GetFirstPin(), 2);
  EXPECT_EQ(read.GetInputBussesInfo().Item(1).GetPinsCount(), 3);
}

// A stored list of one 2x2 configuration with the given default and input pins.
CMemDataObject StoredList(const int* defaultIndex, int inputs) {
  using Serialization::IWriteDataStream;
  // The same bus record serves inputs and outputs, and its two channels stay fixed whatever the
  // inputs argument says.
  auto busses = Serialization::Testing::CWrittenBy([](IWriteDataStream& s) {
    s.WriteAttribute("count", 1);
    s.WriteAttribute("bus0", Serialization::Testing::CWrittenBy([](IWriteDataStream& bus) {
                       bus.WriteAttribute("name", "Input");
                       bus.WriteAttribute("channels", 2);
                     }));
  });
  CMemDataObject stream;
  stream.WriteAttribute("p", Serialization::Testing::CWrittenBy([&](IWriteDataStream& form) {
                          form.WriteAttribute(
                              "configs", Serialization::Testing::CWrittenBy([&](IWriteDataStream& configs) {
                                configs.WriteAttribute("count", 1);
                                configs.WriteAttribute(
                                    "config0",
                                    Serialization::Testing::CWrittenBy([&](IWriteDataStream& config) {
                                      config.WriteAttribute("name", "");
                                      config.WriteAttribute("inputs", inputs);
                                      config.WriteAttribute("outputs", 2);
                                      config.WriteAttribute("input_busses", busses);
                                      config.WriteAttribute("output_busses", busses);
                                    }));
                              }));
                          // A null pointer leaves the attribute out altogether, which is a
                          // different case from storing -1.
                          if (defaultIndex) form.WriteAttribute("default_config", *defaultIndex);
                        }));
  return stream;
}

TEST(ProcessInfoUtilsTest, OutOfRangeStoredFormsAreRefused) {
  // With one entry, 0 is a valid index and -1 means no default; 1 is the first index past the end
  // and -2 the first below the range.
  const int zero = 0, beyond = 1, negative = -2;
  CProcessInfo info;
  EXPECT_TRUE(ReadProcessInfo(StoredList(&zero, 2), "p", info));
  EXPECT_EQ(info.GetDefaultConfiguration(), 0);

  // Starting from 0 shows that a missing default_config resets the index to -1 instead of leaving
  // the earlier value.
  info.SetDefaultConfiguration(0);
  EXPECT_TRUE(ReadProcessInfo(StoredList(nullptr, 2), "p", info));
  EXPECT_EQ(info.GetDefaultConfiguration(), -1);

  for (const int* bad : {&beyond, &negative}) {
    CProcessInfo target;
    EXPECT_FALSE(ReadProcessInfo(StoredList(bad, 2), "p", target)) << *bad;
    EXPECT_EQ(target.GetDefaultConfiguration(), -1);
    EXPECT_EQ(&GetDefaultConfiguration(target), static_cast<const IIOConfiguration*>(&target));
  }

  CProcessInfo negativePins;
  EXPECT_FALSE(ReadProcessInfo(StoredList(&zero, -4), "p", negativePins));
  // This check allows for entries left behind by the refused read; they must merely not carry a
  // negative pin count.
  for (int i = 0; i < negativePins.GetIOConfigurations().GetCount(); ++i)
    EXPECT_GE(negativePins.GetIOConfigurations().Item(i).GetInputsInfo().GetCount(), 0);

  CProcessInfo absent;
  EXPECT_FALSE(ReadProcessInfo(CMemDataObject(), "p", absent));
}

TEST(ProcessInfoUtilsTest, OverLargeCountsAreRefusedBeforeAnythingIsSized) {
  // One complete bus and one complete configuration record, so that in the cases built on them the
  // count is what is wrong.
  const std::string bus = "<bus0 name=\"In\" channels=\"2\"/>";
  const std::string config = "<config0 name=\"\" inputs=\"2\" outputs=\"2\"><input_busses count=\"1\">" +
                             bus + "</input_busses><output_busses count=\"1\">" + bus +
                             "</output_busses></config0>";
  struct Case {
    const char* what;
    std::string configs;
  } const cases[] = {
      {"configurations", "<configs count=\"2000000000\">" + config + "</configs>"},
      {"configurations past the records", "<configs count=\"2\">" + config + "</configs>"},
      {"configurations above the limit", "<configs count=\"257\">" + config + "</configs>"},
      {"inputs", "<configs count=\"1\"><config0 name=\"\" inputs=\"2000000000\" outputs=\"2\"/></configs>"},
      {"bus channels",
       "<configs count=\"1\"><config0 name=\"\" inputs=\"2\" outputs=\"2\"><input_busses "
       "count=\"1\"><bus0 name=\"In\" channels=\"2000000000\"/></input_busses></config0></configs>"},
      {"busses",
       "<configs count=\"1\"><config0 name=\"\" inputs=\"2\" outputs=\"2\"><input_busses "
       "count=\"2000000000\">" +
           bus + "</input_busses></config0></configs>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serialization::CXmlDataObject xml("Root", Serialization::CXmlBaseDataObject::kXmlAttributes);
    const std::string text = "<Root><p default_config=\"0\">" + c.configs + "</p></Root>";
    ASSERT_TRUE(xml.LoadFromString(text.c_str()));
    CProcessInfo info = ProductDefaults();
    {
      // The inner scope limits the probe to the read itself and leaves out the XML parsing. The
      // limit is 1 << 20 = 1048576 bytes. Storage for 2000000000 elements would exceed it even at
      // one byte apiece, so sizing a container before checking the count would show up.
      System::Testing::CAllocationProbe probe(1 << 20);
      EXPECT_FALSE(ReadProcessInfo(xml, "p", info));
      EXPECT_LT(probe.GetLargestRequest(), std::size_t(1) << 20);
    }
    EXPECT_EQ(info.GetIOConfigurations().GetCount(), 9) << "nothing changed";
    EXPECT_EQ(info.GetDefaultConfiguration(), 1);
  }
}

TEST(ProcessInfoUtilsTest, VectorWithoutCountFailsAndKeepsTheVector) {
  using Serialization::IWriteDataStream;
  CMemDataObject stream;
  // The "configs" record exists but has no count, which must be a failed read and not an empty
  // list.
  stream.WriteAttribute("p", Serialization::Testing::CWrittenBy([](IWriteDataStream& form) {
                          form.WriteAttribute("configs",
                                              Serialization::Testing::CWrittenBy([](IWriteDataStream&) {}));
                          form.WriteAttribute("default_config", -1);
                        }));
  CProcessInfo info = ProductDefaults();
  EXPECT_FALSE(ReadProcessInfo(stream, "p", info));
  EXPECT_EQ(info.GetIOConfigurations().GetCount(), 9);
}

}  // namespace
}  // namespace Omber::Audio::DSP
