/*
 * Stores process informations in data streams, answers questions about their layouts and finds the
 * configuration that suits a channel request. Writing and reading nest records through small
 * adapters that turn lambdas into serializable objects. While reading, a result flag tells whether
 * the data was complete, and a separate `valid` flag tells whether its values were in range; the
 * second decides if the target is touched at all. The queries treat a direction with pins but no
 * listed bus as one bus, and an empty list as the own configuration. Index -1 stands for that own
 * configuration throughout.
 */
#include <Omber/Audio/DSP/ProcessInfoUtils.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace Omber::Audio::DSP::ProcessInfoUtils {

using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

namespace {

// A nested record written by a function.
class CWriter : public Serialization::ISerialize {
 public:
  // The lambdas passed in capture locals by reference, so a writer must not outlive the call it is
  // made for.
  explicit CWriter(std::function<bool(IWriteDataStream&)> write) : write_(std::move(write)) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return write_(stream); }

 private:
  std::function<bool(IWriteDataStream&)> write_;
};

// A nested record read by a function.
class CReader : public Serialization::IDeSerialize {
 public:
  explicit CReader(std::function<bool(const IReadDataStream&)> read) : read_(std::move(read)) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override { return read_(stream); }

 private:
  std::function<bool(const IReadDataStream&)> read_;
};

bool ReadWith(const IReadDataStream& stream, const char* name,
              std::function<bool(const IReadDataStream&)> read) {
  CReader reader(std::move(read));
  return stream.ReadAttribute(name, reader);
}

// The first pin is not stored, because reading recomputes it with LayOut. Here and in the other
// writers the call stands before `&& ok`, so later attributes are still written after a failure.
bool WriteBus(IWriteDataStream& stream, const IBusInfo& bus) {
  bool ok = stream.WriteAttribute("name", bus.GetName());
  ok = stream.WriteAttribute("channels", bus.GetPinsCount()) && ok;
  return ok;
}

template <class Item, class WriteItem>
bool WriteVector(IWriteDataStream& stream, const char* name, const Containers::IConstVector<Item>& vector,
                 const char* prefix, WriteItem writeItem) {
  // Nests one record that holds "count" and then a record per element, keyed by prefix and index:
  // two busses give "count", "bus0" and "bus1".
  return stream.WriteAttribute(name, CWriter([&](IWriteDataStream& nested) {
                                 bool ok = nested.WriteAttribute("count", vector.GetCount());
                                 for (int i = 0; i < vector.GetCount(); ++i) {
                                   const std::string key = prefix + std::to_string(i);
                                   ok = nested.WriteAttribute(key.c_str(),
                                                              CWriter([&](IWriteDataStream& item) {
                                                                return writeItem(item, vector.Item(i));
                                                              })) &&
                                        ok;
                                 }
                                 return ok;
                               }));
}

// Pins are stored as counts alone, so their names and other infos do not survive a round trip.
bool WriteConfiguration(IWriteDataStream& stream, const IIOConfiguration& configuration) {
  bool ok = stream.WriteAttribute("name", configuration.GetName());
  ok = stream.WriteAttribute("inputs", configuration.GetInputsInfo().GetCount()) && ok;
  ok = stream.WriteAttribute("outputs", configuration.GetOutputsInfo().GetCount()) && ok;
  ok = WriteVector(stream, "input_busses", configuration.GetInputBussesInfo(), "bus", WriteBus) && ok;
  ok = WriteVector(stream, "output_busses", configuration.GetOutputBussesInfo(), "bus", WriteBus) && ok;
  return ok;
}

// The stream hands out an array that is owned here and freed after use; deleting null is harmless.
// A missing name makes the info unnamed instead of keeping the old name.
void ReadName(const IReadDataStream& stream, DataModel::CObjectInfo& info, bool& ok) {
  char* value = nullptr;
  const bool read = stream.ReadAttribute("name", value);
  info.SetName(read && value ? value : "");
  delete[] value;
  ok = read && ok;
}

// A count from 0 to `limit`; `valid` turns false for one outside.
bool ReadCount(const IReadDataStream& stream, const char* key, int limit, int& count, bool& valid) {
  int value = 0;
  if (!stream.ReadAttribute(key, value)) return false;
  // A missing count just returns false, which an incremental stream may forgive. One outside the
  // range also clears `valid`, and ReadProcessInfo then discards everything it read. In both cases
  // `count` keeps its value.
  if (value < 0 || value > limit) {
    valid = false;
    return false;
  }
  count = value;
  return true;
}

// True when the stream holds a record under `key` (nothing is read from it).
bool HoldsRecord(const IReadDataStream& stream, const char* key) {
  return ReadWith(stream, key, [](const IReadDataStream&) { return true; });
}

bool ReadBus(const IReadDataStream& stream, CBusInfo& bus, bool& valid) {
  bool ok = true;
  ReadName(stream, bus, ok);
  // Starts from the present pins count, so an incremental stream without "channels" leaves the bus
  // at its size.
  int pins = bus.pinsCount;
  const bool readPins = ReadCount(stream, "channels", kMaxStoredPins, pins, valid);
  if (readPins) bus.pinsCount = pins;
  ok = readPins && ok;
  return ok || stream.IsIncremental();
}

template <class Collection, class ReadItem>
bool ReadVector(const IReadDataStream& stream, const char* name, Collection& vector, const char* prefix,
                int limit, bool& valid, ReadItem readItem) {
  return ReadWith(stream, name, ([&](const IReadDataStream& nested) {
                    // Without a stored count an incremental stream updates the elements already
                    // there, so the present count is the starting value.
                    int count = vector.GetCount();
                    const bool readCount = ReadCount(nested, "count", limit, count, valid);
                    if (!readCount && !nested.IsIncremental()) return false;
                    // Every element a full form counts has a record of its own: a count
                    // past the records is refused before anything is sized for it.
                    if (readCount && count > 0 && !nested.IsIncremental() &&
                        !HoldsRecord(nested, (prefix + std::to_string(count - 1)).c_str())) {
                      // With a count of 3 and prefix "bus" the probe looks for "bus2". Clearing
                      // `valid` makes this a refusal and not just an incomplete read.
                      valid = false;
                      return false;
                    }
                    // New elements start afresh (unnamed, empty), kept ones stay.
                    const int old = vector.GetCount();
                    vector.SetCount(count);
                    for (int i = old; i < count; ++i)
                      vector[i] = std::remove_reference_t<decltype(vector[i])>();
                    bool ok = readCount;
                    for (int i = 0; i < count; ++i) {
                      const std::string key = prefix + std::to_string(i);
                      // The read stands before `&& ok`, so one bad element does not stop the later
                      // ones from being read.
                      ok = ReadWith(nested, key.c_str(), ([&](const IReadDataStream& item) {
                                      return readItem(item, vector[i]);
                                    })) &&
                           ok;
                    }
                    return ok || nested.IsIncremental();
                  }));
}

// In a stream that is not incremental, one missing attribute makes the result false.
// ReadProcessInfo relies on this to tell a single configuration from a list.
bool ReadConfiguration(const IReadDataStream& stream, CIOConfiguration& configuration, bool& valid) {
  bool ok = true;
  ReadName(stream, configuration, ok);
  int count = 0;
  if (ReadCount(stream, "inputs", kMaxStoredPins, count, valid))
    CIOConfiguration::Resize(configuration.inputsInfo, count);
  else
    ok = false;
  if (ReadCount(stream, "outputs", kMaxStoredPins, count, valid))
    CIOConfiguration::Resize(configuration.outputsInfo, count);
  else
    ok = false;
  auto readBus = [&valid](const IReadDataStream& item, CBusInfo& bus) { return ReadBus(item, bus, valid); };
  ok = ReadVector(stream, "input_busses", configuration.inputBussesInfo, "bus", kMaxStoredBusses, valid,
                  readBus) &&
       ok;
  ok = ReadVector(stream, "output_busses", configuration.outputBussesInfo, "bus", kMaxStoredBusses, valid,
                  readBus) &&
       ok;
  // Has to come after both bus vectors are read, since the stream holds no first pins and the pins
  // counts may have changed. No default bus is added and the totals are not compared with the
  // pins.
  CIOConfiguration::LayOut(configuration.inputBussesInfo);
  CIOConfiguration::LayOut(configuration.outputBussesInfo);
  return ok || stream.IsIncremental();
}

template <class Item>
int Count(const Containers::IConstVector<Item>& vector) {
  return vector.GetCount();
}

// Bus 0 exists even when no bus is listed and then covers all pins: with 2 pins and no bus, bus 0
// has 2 and bus 1 has 0. Indices outside the busses give 0.
int BusPins(const Containers::IConstVector<IBusInfo>& busses, int pins, int bus) {
  if (bus < 0) return 0;
  if (bus < busses.GetCount()) return busses.Item(bus).GetPinsCount();
  return bus == 0 ? pins : 0;
}

// The implied bus has no info object, so asking for bus 0 of a direction without listed busses
// gives null.
const IBusInfo* BusInfo(const Containers::IConstVector<IBusInfo>& busses, int bus) {
  return bus >= 0 && bus < busses.GetCount() ? &busses.Item(bus) : nullptr;
}

// The largest of `measure` over the own configuration and the list.
template <class Measure>
int MaxOver(const IProcessInfo& info, Measure measure) {
  // Starting from the own configuration gives an empty list a proper result.
  int best = measure(static_cast<const IIOConfiguration&>(info));
  const auto& list = info.GetIOConfigurations();
  for (int i = 0; i < list.GetCount(); ++i) best = std::max(best, measure(list.Item(i)));
  return best;
}

}  // namespace

bool WriteProcessInfo(IWriteDataStream& stream, const char* name, const IProcessInfo& info) {
  return stream.WriteAttribute(
      name, CWriter([&](IWriteDataStream& nested) {
        const auto& list = info.GetIOConfigurations();
        // An empty list is written as the bare own configuration. Otherwise only the list and the
        // default index are stored, and the own layout is derived from the list on reading.
        if (list.GetCount() == 0) return WriteConfiguration(nested, info);
        bool ok = WriteVector(nested, "configs", list, "config", WriteConfiguration);
        ok = nested.WriteAttribute("default_config", info.GetDefaultConfiguration()) && ok;
        return ok;
      }));
}

bool ReadProcessInfo(const IReadDataStream& stream, const char* name, CProcessInfo& target) {
  // Read into a copy, so that a form refused as out of range changes nothing.
  CProcessInfo info(target);
  bool valid = true;
  const bool read =
      ReadWith(stream, name, ([&](const IReadDataStream& nested) {
                 // The single form is tried first. A record written with a list lacks "inputs" and
                 // "outputs" at its top level, so in a full stream this attempt fails and the list
                 // is read below.
                 if (ReadConfiguration(nested, info, valid)) {
                   // A single configuration has no list, so no default in it either.
                   info.ioConfigurations.SetCount(0);
                   info.defaultConfiguration = -1;
                   return true;
                 }
                 const bool configs = ReadVector(
                     nested, "configs", info.ioConfigurations, "config", kMaxStoredConfigurations, valid,
                     [&valid](const IReadDataStream& item, CIOConfiguration& configuration) {
                       return ReadConfiguration(item, configuration, valid);
                     });
                 int defaultIndex = info.defaultConfiguration;
                 if (nested.ReadAttribute("default_config", defaultIndex))
                   info.defaultConfiguration = defaultIndex;
                 else if (!nested.IsIncremental())
                   info.defaultConfiguration = -1;
                 if (!configs && !nested.IsIncremental()) return false;
                 // The list form does not store the summary, so the own pins and busses are
                 // rebuilt from the configurations just read.
                 info.UpdateMaxIOCount();
                 info.UpdateMaxBussesCount();
                 return configs;
               }));
  // A default outside the list would index past it.
  const int defaultIndex = info.defaultConfiguration;
  // With three configurations, -1 to 2 are accepted; a stored 3 makes the whole read fail.
  if (defaultIndex < -1 || defaultIndex >= info.ioConfigurations.GetCount()) {
    info.defaultConfiguration = -1;
    if (defaultIndex != -1) valid = false;
  }
  // An out-of-range value leaves `target` untouched. A read that was merely incomplete still
  // stores what it got, so a false result alone does not mean that nothing changed.
  if (!valid) return false;
  target = info;
  return read;
}

// Counts the implied bus too: pins without a listed bus give 1, no pins and no bus give 0.
int GetActualInputBussesCount(const IIOConfiguration& c) {
  const int busses = Count(c.GetInputBussesInfo());
  return busses != 0 ? busses : (Count(c.GetInputsInfo()) > 0 ? 1 : 0);
}

int GetActualOutputBussesCount(const IIOConfiguration& c) {
  const int busses = Count(c.GetOutputBussesInfo());
  return busses != 0 ? busses : (Count(c.GetOutputsInfo()) > 0 ? 1 : 0);
}

int GetActualInputBusPinsCount(const IIOConfiguration& c, int bus) {
  return BusPins(c.GetInputBussesInfo(), Count(c.GetInputsInfo()), bus);
}

int GetActualOutputBusPinsCount(const IIOConfiguration& c, int bus) {
  return BusPins(c.GetOutputBussesInfo(), Count(c.GetOutputsInfo()), bus);
}

const IBusInfo* GetActualInputBusInfo(const IIOConfiguration& c, int bus) {
  return BusInfo(c.GetInputBussesInfo(), bus);
}

const IBusInfo* GetActualOutputBusInfo(const IIOConfiguration& c, int bus) {
  return BusInfo(c.GetOutputBussesInfo(), bus);
}

int GetMaxActualInputBussesCount(const IProcessInfo& info) {
  return MaxOver(info, [](const IIOConfiguration& c) { return Count(c.GetInputBussesInfo()); });
}

int GetMaxActualOutputBussesCount(const IProcessInfo& info) {
  return MaxOver(info, [](const IIOConfiguration& c) { return Count(c.GetOutputBussesInfo()); });
}

int GetMaxActualInputBusPinsCount(const IProcessInfo& info, int bus) {
  return MaxOver(info, [bus](const IIOConfiguration& c) { return GetActualInputBusPinsCount(c, bus); });
}

int GetMaxActualOutputBusPinsCount(const IProcessInfo& info, int bus) {
  return MaxOver(info, [bus](const IIOConfiguration& c) { return GetActualOutputBusPinsCount(c, bus); });
}

int GetActualConfigurationsCount(const IProcessInfo& info) {
  const int count = info.GetIOConfigurations().GetCount();
  return count == 0 ? 1 : count;
}

const IIOConfiguration& GetActualConfiguration(const IProcessInfo& info, int index) {
  return GetSafeConfiguration(info, index);
}

// Translates an index counted by GetActualConfigurationsCount into a list index: with an empty
// list, 0 becomes -1, the own configuration. Other values pass through unchecked.
int GetActualConfigurationIndex(const IProcessInfo& info, int actualIndex) {
  if (info.GetIOConfigurations().GetCount() == 0 && actualIndex == 0) return -1;
  return actualIndex;
}

const IIOConfiguration& GetDefaultConfiguration(const IProcessInfo& info) {
  return GetSafeConfiguration(info, info.GetDefaultConfiguration());
}

// An index outside the list, -1 included, selects the own configuration. The result refers into
// `info` and must not outlive it.
const IIOConfiguration& GetSafeConfiguration(const IProcessInfo& info, int index) {
  const auto& list = info.GetIOConfigurations();
  if (index >= 0 && index < list.GetCount()) return list.Item(index);
  return info;
}

int FindClosestConfig(const IProcessInfo& info, int inputs, int outputs, int inputBusses, int outputBusses) {
  const int maxIn = Count(info.GetInputsInfo());
  const int maxOut = Count(info.GetOutputsInfo());
  // A negative request means as many pins as the own configuration has, and a larger one is cut to
  // that number. The own pin counts must therefore be up to date with the list.
  const int wantIn = inputs < 0 || inputs > maxIn ? maxIn : inputs;
  const int wantOut = outputs < 0 || outputs > maxOut ? maxOut : outputs;
  const auto& list = info.GetIOConfigurations();
  if (list.GetCount() == 0) return -1;

  // The starting distance is as large as a candidate within the own pin counts can get, so the
  // first one with enough pins is taken.
  int bestIn = maxIn + wantIn, bestOut = maxOut + wantOut;
  int bestBusIn = GetActualInputBussesCount(info) + inputBusses;
  int bestBusOut = GetActualOutputBussesCount(info) + outputBusses;
  int best = -1;
  for (int i = 0; i < list.GetCount(); ++i) {
    const IIOConfiguration& c = list.Item(i);
    const int dIn = Count(c.GetInputsInfo()) - wantIn;
    const int dOut = Count(c.GetOutputsInfo()) - wantOut;
    // A requested bus count of 0 means that any number of busses will do.
    const int dBusIn = inputBusses != 0 ? GetActualInputBussesCount(c) - inputBusses : 0;
    const int dBusOut = outputBusses != 0 ? GetActualOutputBussesCount(c) - outputBusses : 0;
    if (dIn == 0 && dOut == 0 && dBusIn == 0 && dBusOut == 0) return i;
    // A configuration with too few pins is never chosen. With 1/1, 2/2 and 4/4 listed and 3/3
    // wanted, the first two are skipped and index 2 is returned.
    if (dIn < 0 || dOut < 0) continue;
    const int dist = std::abs(dIn) + std::abs(dOut);
    const int bestDist = std::abs(bestIn) + std::abs(bestOut);
    bool take = dist < bestDist;
    if (dist == bestDist) {
      // Busses matter only between equal pin distances. A candidate short of busses cannot replace
      // one that has enough; otherwise the smaller bus difference wins, and the earlier entry
      // stays on a full tie.
      if ((bestBusIn >= 0 && dBusIn < 0) || (bestBusOut >= 0 && dBusOut < 0)) continue;
      take = std::abs(dBusIn) + std::abs(dBusOut) < std::abs(bestBusIn) + std::abs(bestBusOut);
    }
    if (take) {
      bestIn = dIn;
      bestOut = dOut;
      bestBusIn = dBusIn;
      bestBusOut = dBusOut;
      best = i;
    }
  }
  return best;
}

void ConfigureInitDataForProcess(const IProcessInfo& info, FilterInitData& data) {
  const int index = FindClosestConfig(info, data.inputsCount, data.outputsCount, 0, 0);
  const IIOConfiguration& chosen = GetSafeConfiguration(info, index);
  // The counts are lowered to the chosen configuration but never raised: 3 inputs matched to a
  // configuration of 4 stay 3, while 6 become 4. Index -1 makes the own configuration the limit.
  data.inputsCount = std::min(data.inputsCount, Count(chosen.GetInputsInfo()));
  data.outputsCount = std::min(data.outputsCount, Count(chosen.GetOutputsInfo()));
  data.ioConfigIndex = index;
}

}  // namespace Omber::Audio::DSP::ProcessInfoUtils
