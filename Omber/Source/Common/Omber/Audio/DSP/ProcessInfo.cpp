/*
 * Builds and copies the value objects that describe a filter's channel layouts. A configuration
 * sizes its pins and busses through the Resize helpers, numbers first pins with LayOut when it
 * takes bus arrays, and last gives a bus to a direction that has pins but none. A process
 * information is itself a configuration, used as a summary, and adds a list of configurations with
 * a default index. The summary does not follow the list by itself: after a direct change of the
 * list, the two UpdateMax methods bring it up to date. The Create functions combine these pieces
 * for common filters.
 */
#include <Omber/Audio/DSP/ProcessInfo.h>

#include <Omber/Audio/DSP/AudioInit.h>

#include <algorithm>
#include <string>
#include <vector>

OMBER_DEFINE_TYPE_INFO(Omber::Audio::DSP::ISampleRate, "ISampleRate",
                       "{574C8AD2-6323-4f69-8F26-2E156B5F914C}");
OMBER_DEFINE_TYPE_INFO(Omber::Audio::DSP::IAudioInit, "IAudioInit", "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}");
OMBER_DEFINE_TYPE_INFO(Omber::Audio::DSP::IAudioInitConfig, "IAudioInitConfig",
                       "{A0BE585B-1E48-4115-926B-735420DD2024}");

namespace Omber::Audio::DSP {

CInputInfo::CInputInfo() : CObjectInfo("In") {}
COutputInfo::COutputInfo() : CObjectInfo("Out") {}

CBusInfo::CBusInfo(const char* name, int pinsCount) : CObjectInfo(name), pinsCount(pinsCount) {}

CBusInfo& CBusInfo::operator=(const CBusInfo& other) {
  CObjectInfo::operator=(other);
  firstPin = other.firstPin;
  pinsCount = other.pinsCount;
  return *this;
}

// Takes over the first pin unchecked, so the result fits the layout rule only if the source did.
void CBusInfo::SetInfo(const IBusInfo& info) {
  SetObjectInfo(info);
  firstPin = info.GetFirstPin();
  pinsCount = info.GetPinsCount();
}

// ---------------------------------------------------------------------------

namespace {
// Element cannot be deduced from the arguments, so callers name both template types. Slots below
// the old count keep their contents, and a negative count empties the collection.
template <class Collection, class Element>
void ResizeFresh(Collection& collection, int count) {
  if (count < 0) count = 0;
  const int old = collection.GetCount();
  collection.SetCount(count);
  // Slots past the old count may hold earlier elements: start them afresh.
  for (int i = old; i < count; ++i) collection[i] = Element();
}

// A null `infos` leaves new pins with their default names; otherwise it must hold at least `count`
// elements.
template <class Collection, class Element>
void CopyPins(Collection& pins, int count, const Element* infos) {
  ResizeFresh<Collection, Element>(pins, count);
  if (infos)
    for (int i = 0; i < pins.GetCount(); ++i) pins[i].SetObjectInfo(infos[i]);
}

// The first pins in `given` are ignored: LayOut numbers them again from the pins counts. With a
// null array the busses exist but cover no pins, and their first pins are already 0.
void CopyBusses(CIOConfiguration::Busses& busses, int count, const CBusInfo* given) {
  CIOConfiguration::Resize(busses, count);
  if (!given) return;
  for (int i = 0; i < busses.GetCount(); ++i) {
    busses[i].SetObjectInfo(given[i]);
    busses[i].pinsCount = given[i].pinsCount;
  }
  CIOConfiguration::LayOut(busses);
}
}  // namespace

void CIOConfiguration::Resize(Inputs& pins, int count) {
  ResizeFresh<Inputs, CInputInfo>(pins, count);
}
void CIOConfiguration::Resize(Outputs& pins, int count) {
  ResizeFresh<Outputs, COutputInfo>(pins, count);
}
void CIOConfiguration::Resize(Busses& busses, int count) {
  ResizeFresh<Busses, CBusInfo>(busses, count);
}

// Keeps a running sum, so busses of 2, 2 and 1 pins start at 0, 2 and 4 and the result is 5. Call
// it again after changing a pins count.
int CIOConfiguration::LayOut(Busses& busses) {
  int sum = 0;
  for (int i = 0; i < busses.GetCount(); ++i) {
    busses[i].firstPin = sum;
    sum += busses[i].pinsCount;
  }
  return sum;
}

// Must run once the pins are sized, since the new bus takes their count. Its first pin stays 0,
// which is right for a single bus. A direction without pins gets no bus.
void CIOConfiguration::AddDefaultBusses() {
  if (inputBussesInfo.GetCount() == 0 && inputsInfo.GetCount() > 0) {
    Resize(inputBussesInfo, 1);
    inputBussesInfo[0] = CBusInfo("Input", inputsInfo.GetCount());
  }
  if (outputBussesInfo.GetCount() == 0 && outputsInfo.GetCount() > 0) {
    Resize(outputBussesInfo, 1);
    outputBussesInfo[0] = CBusInfo("Output", outputsInfo.GetCount());
  }
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name,
                                   const CInputInfo* inputInfos, const COutputInfo* outputInfos)
    : CObjectInfo(name) {
  CopyPins(inputsInfo, inputsCount, inputInfos);
  CopyPins(outputsInfo, outputsCount, outputInfos);
  AddDefaultBusses();
}

CIOConfiguration::CIOConfiguration(int inputBussesCount, int outputBussesCount, const CBusInfo* inputBusses,
                                   const CBusInfo* outputBusses, const char* name)
    : CObjectInfo(name) {
  CopyBusses(inputBussesInfo, inputBussesCount, inputBusses);
  CopyBusses(outputBussesInfo, outputBussesCount, outputBusses);
  // The pins follow from the busses here: two busses of 2 pins give four pins. Without a bus array
  // the direction keeps no pins, so AddDefaultBusses adds nothing to it.
  if (inputBusses) Resize(inputsInfo, LayOut(inputBussesInfo));
  if (outputBusses) Resize(outputsInfo, LayOut(outputBussesInfo));
  AddDefaultBusses();
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name,
                                   const CInputInfo* inputInfos, const COutputInfo* outputInfos,
                                   int inputBussesCount, int outputBussesCount, const CBusInfo* inputBusses,
                                   const CBusInfo* outputBusses)
    : CObjectInfo(name) {
  // Pins and busses are sized independently, and nothing here compares their totals. The caller
  // has to pass counts that agree.
  CopyPins(inputsInfo, inputsCount, inputInfos);
  CopyPins(outputsInfo, outputsCount, outputInfos);
  CopyBusses(inputBussesInfo, inputBussesCount, inputBusses);
  CopyBusses(outputBussesInfo, outputBussesCount, outputBusses);
  AddDefaultBusses();
}

CIOConfiguration::CIOConfiguration(const IIOConfiguration& other) : CObjectInfo(other) {
  CopyLayout(other);
}

// Reads through the interface, so any implementation can be the source. First pins are copied
// rather than laid out again, which keeps an unusual numbering intact.
void CIOConfiguration::CopyLayout(const IIOConfiguration& other) {
  const auto& inputs = other.GetInputsInfo();
  Resize(inputsInfo, inputs.GetCount());
  for (int i = 0; i < inputs.GetCount(); ++i) inputsInfo[i].SetObjectInfo(inputs.Item(i));
  const auto& outputs = other.GetOutputsInfo();
  Resize(outputsInfo, outputs.GetCount());
  for (int i = 0; i < outputs.GetCount(); ++i) outputsInfo[i].SetObjectInfo(outputs.Item(i));
  const auto& ins = other.GetInputBussesInfo();
  Resize(inputBussesInfo, ins.GetCount());
  for (int i = 0; i < ins.GetCount(); ++i) inputBussesInfo[i].SetInfo(ins.Item(i));
  const auto& outs = other.GetOutputBussesInfo();
  Resize(outputBussesInfo, outs.GetCount());
  for (int i = 0; i < outs.GetCount(); ++i) outputBussesInfo[i].SetInfo(outs.Item(i));
}

CIOConfiguration& CIOConfiguration::operator=(const CIOConfiguration& other) {
  if (this == &other) return *this;
  CObjectInfo::operator=(other);
  CopyLayout(other);
  return *this;
}

// ---------------------------------------------------------------------------

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                           const COutputInfo* outputInfos)
    : CIOConfiguration(inputsCount, outputsCount, "Main", inputInfos, outputInfos) {}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                           const COutputInfo* outputInfos, int inputBussesCount, int outputBussesCount,
                           const CBusInfo* inputBusses, const CBusInfo* outputBusses)
    : CIOConfiguration(inputsCount, outputsCount, "Main", inputInfos, outputInfos, inputBussesCount,
                       outputBussesCount, inputBusses, outputBusses) {}

CProcessInfo::CProcessInfo(const IIOConfiguration& main, int count, const CIOConfiguration* configurations,
                           int defaultIndex)
    : CIOConfiguration(main), defaultConfiguration(defaultIndex) {
  // The own layout comes from `main` alone and need not match the largest counts in the list.
  CopyList(count, configurations);
}

CProcessInfo::CProcessInfo(int count, const CIOConfiguration* configurations, int defaultIndex)
    : defaultConfiguration(defaultIndex) {
  SetName("Main");
  CopyList(count, configurations);
  // Has to follow CopyList, because it reads the copied list. The own busses stay empty, since
  // UpdateMaxBussesCount is not called.
  UpdateMaxIOCount();
}

CProcessInfo::CProcessInfo(const IProcessInfo& other)
    : CIOConfiguration(static_cast<const IIOConfiguration&>(other)),
      defaultConfiguration(other.GetDefaultConfiguration()) {
  const auto& list = other.GetIOConfigurations();
  ioConfigurations.SetCount(list.GetCount());
  for (int i = 0; i < list.GetCount(); ++i) ioConfigurations[i] = CIOConfiguration(list.Item(i));
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& other) {
  if (this == &other) return *this;
  CIOConfiguration::operator=(other);
  ioConfigurations.SetCount(other.ioConfigurations.GetCount());
  for (int i = 0; i < ioConfigurations.GetCount(); ++i) ioConfigurations[i] = other.ioConfigurations[i];
  defaultConfiguration = other.defaultConfiguration;
  return *this;
}

void CProcessInfo::CopyList(int count, const CIOConfiguration* configurations) {
  // A null array counts as an empty list whatever `count` says, so the loop never reads through
  // it.
  if (count < 0 || !configurations) count = 0;
  ioConfigurations.SetCount(count);
  for (int i = 0; i < count; ++i) ioConfigurations[i] = configurations[i];
}

// Inputs and outputs are maximised separately: configurations of 1 in, 2 out and 2 in, 1 out give
// 2 in, 2 out, which neither of them offers. Pins that remain keep their infos.
void CProcessInfo::UpdateMaxIOCount() {
  int inputs = 0, outputs = 0;
  for (int i = 0; i < ioConfigurations.GetCount(); ++i) {
    inputs = std::max(inputs, ioConfigurations[i].inputsInfo.GetCount());
    outputs = std::max(outputs, ioConfigurations[i].outputsInfo.GetCount());
  }
  Resize(inputsInfo, inputs);
  Resize(outputsInfo, outputs);
}

void CProcessInfo::UpdateMaxBussesCount() {
  const int count = ioConfigurations.GetCount();
  if (count == 0) return;
  // Serves both directions: `busses` is a member pointer to the bus collection and `pins` counts
  // the matching pins. The returned pointer refers into ioConfigurations, so the list must not
  // change before the copies below are done.
  auto pick = [&](auto busses, auto pins) -> const Busses* {
    const Busses* best = nullptr;
    int bestBusses = 0, bestPins = 0;
    for (int i = 0; i < count; ++i) {
      const CIOConfiguration& c = ioConfigurations[i];
      const int b = (c.*busses).GetCount();
      const int p = pins(c);
      // Strict comparisons keep the earliest candidate on a tie. For 1 bus with 4 pins, 2 busses
      // with 2 pins and 2 busses with 4 pins, the third wins. A configuration with pins but no bus
      // can win too, which then empties the own busses.
      if (b > bestBusses || (b == bestBusses && p > bestPins)) {
        best = &(c.*busses);
        bestBusses = b;
        bestPins = p;
      }
    }
    return best;
  };
  const Busses* in = pick(&CIOConfiguration::inputBussesInfo,
                          [](const CIOConfiguration& c) { return c.inputsInfo.GetCount(); });
  const Busses* out = pick(&CIOConfiguration::outputBussesInfo,
                           [](const CIOConfiguration& c) { return c.outputsInfo.GetCount(); });
  // Null means that no configuration has a bus or a pin in this direction; the own busses then
  // stay as they were. Inputs and outputs may come from different configurations.
  if (in) {
    Resize(inputBussesInfo, in->GetCount());
    for (int i = 0; i < in->GetCount(); ++i) inputBussesInfo[i] = (*in)[i];
  }
  if (out) {
    Resize(outputBussesInfo, out->GetCount());
    for (int i = 0; i < out->GetCount(); ++i) outputBussesInfo[i] = (*out)[i];
  }
}

// ---------------------------------------------------------------------------

namespace {
// Takes `info` by value, so its own layout stays as the caller built it and is not recomputed from
// the list. An index of -1 means no default.
CProcessInfo WithList(CProcessInfo info, const std::vector<CIOConfiguration>& list, int defaultIndex) {
  info.ioConfigurations.SetCount(int(list.size()));
  for (int i = 0; i < int(list.size()); ++i) info.ioConfigurations[i] = list[i];
  info.defaultConfiguration = defaultIndex;
  return info;
}

// Ramp(3, 1, 0) gives configurations of 1, 2 and 3 inputs without outputs. The list is empty for n
// below 1.
std::vector<CIOConfiguration> Ramp(int n, int inputsPer, int outputsPer) {
  std::vector<CIOConfiguration> list;
  for (int i = 1; i <= n; ++i) list.emplace_back(i * inputsPer, i * outputsPer);
  return list;
}
}  // namespace

// The own configuration carries the largest layout and the list the steps up to it: n = 2 gives 2
// in, 2 out with a list of 1/1 and 2/2.
CProcessInfo CProcessInfo::CreateUpToNChannelsProcessInfo(int n) {
  return WithList(CProcessInfo(n, n), Ramp(n, 1, 1), -1);
}

CProcessInfo CProcessInfo::CreateUpToNInputChannelsProcessInfo(int n) {
  return WithList(CProcessInfo(n, 0), Ramp(n, 1, 0), -1);
}

CProcessInfo CProcessInfo::CreateUpToNOutputChannelsProcessInfo(int n) {
  return WithList(CProcessInfo(0, n), Ramp(n, 0, 1), -1);
}

// The side chain layouts come first and the plain ones after them, and the default index relies on
// that order. For n = 2 the list is 2/1, 4/2, 1/1 and 2/2 inputs/outputs.
CProcessInfo CProcessInfo::CreateUpToNChannelsWithSideChainProcessInfo(int n) {
  std::vector<CIOConfiguration> list;
  for (int i = 1; i <= n; ++i) {
    const CBusInfo inputs[] = {CBusInfo("Main", i), CBusInfo("Side Chain", i)};
    const CBusInfo output("Main", i);
    list.emplace_back(2, 1, inputs, &output, nullptr);
  }
  for (int i = 1; i <= n; ++i) {
    const CBusInfo input("Main", i), output("Main", i);
    list.emplace_back(1, 1, &input, &output, nullptr);
  }
  // Index 1 is the side chain layout with two channels per bus, which exists only from n = 2 on.
  return WithList(CProcessInfo(2 * std::max(n, 0), n), list, n >= 2 ? 1 : -1);
}

// One fixed layout with an empty list. The input count must be the sum of both busses: for n = 2
// there are four inputs, with the side chain starting at pin 2.
CProcessInfo CProcessInfo::CreateNChannelsWithSideChainProcessInfo(int n) {
  const CBusInfo inputs[] = {CBusInfo("Main", n), CBusInfo("Side Chain", n)};
  const CBusInfo output("Main", n);
  return CProcessInfo(2 * n, n, nullptr, nullptr, 2, 1, inputs, &output);
}

CProcessInfo CProcessInfo::CreateNChannelsWithAuxBussesProcessInfo(int n, int auxCount) {
  // Without aux busses this falls back to the plain layout, whose busses are the default ones
  // named "Input" and "Output".
  if (auxCount <= 0) return CProcessInfo(n, n);
  const CBusInfo input("Main", n);
  std::vector<CBusInfo> outputs{CBusInfo("Main", n)};
  for (int i = 1; i <= auxCount; ++i) outputs.emplace_back(("Aux " + std::to_string(i)).c_str(), n);
  // The output count covers the main bus and the aux busses: n = 2 with two aux busses gives 6
  // outputs, the busses starting at 0, 2 and 4.
  return CProcessInfo(n, (auxCount + 1) * n, nullptr, nullptr, 1, auxCount + 1, &input, outputs.data());
}

}  // namespace Omber::Audio::DSP
