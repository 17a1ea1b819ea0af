/*
 * Builds, for each fixed-layout filter class, the table of channel and bus configurations it
 * reports. The helpers assemble a vector of `Row`, and `Build` turns it into a process information
 * object held in a function-local static, so instances of one class share one table. The default
 * configuration is a position in that vector, which makes the order of the rows significant. The
 * channel counts given to the base constructor are written by hand beside each table and have to
 * follow its largest input and output counts.
 */
#include <Plugins/Filters/QuillonVariants.h>

#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters {
namespace {

namespace DSP = Omber::Audio::DSP;

// One configuration of a table: the counts, a name or none, and the buses
// of each side (none: one bus over all pins of that side).
struct Row {
  // Not explicit and with defaults from the name on, so a table can list a plain row as just `{2,
  // 2}`.
  Row(int inputsCount, int outputsCount, const char* rowName = nullptr,
      std::vector<DSP::CBusInfo> inBusses = {}, std::vector<DSP::CBusInfo> outBusses = {})
      : inputs(inputsCount),
        outputs(outputsCount),
        name(rowName),
        inputBusses(std::move(inBusses)),
        outputBusses(std::move(outBusses)) {}
  int inputs;
  int outputs;
  // Not owned: the tables give string literals, which outlive the rows.
  const char* name;
  // The pins of a non-empty list add up to the count of its side; `Row` does not check this, so
  // the helpers and tables have to keep it.
  std::vector<DSP::CBusInfo> inputBusses;
  std::vector<DSP::CBusInfo> outputBusses;
};

// "Main" of `mainPins`, then "Qln Aux 1", ... with the given widths.
std::vector<DSP::CBusInfo> SynthBusses(int mainPins, const std::vector<int>& auxPins) {
  std::vector<DSP::CBusInfo> busses{DSP::CBusInfo("Main", mainPins)};
  for (std::size_t k = 0; k < auxPins.size(); ++k)
    busses.emplace_back(("Qln Aux " + std::to_string(k + 1)).c_str(), auxPins[k]);
  return busses;
}

// "Main" as wide as the input, aux buses of `width` pins up to `total`
// outputs, an odd remainder making the last one 1 pin wide.
std::vector<DSP::CBusInfo> FilledBusses(int mainPins, int total, int width) {
  std::vector<int> aux;
  // `width` must be above zero, or `left` would never shrink. For 3 main pins of 16 and width 2,
  // `left` runs 13, 11, ... 3, 1 and gives six buses of 2 pins and one of 1. With no pins left
  // over there is no aux bus.
  for (int left = total - mainPins; left > 0; left -= width) aux.push_back(left < width ? left : width);
  return SynthBusses(mainPins, aux);
}

// The main input (no name) and "Side Chain".
std::vector<DSP::CBusInfo> SideChainBusses(int mainPins, int sideChainPins) {
  return {DSP::CBusInfo("", mainPins), DSP::CBusInfo("Side Chain", sideChainPins)};
}

// The synth rows: 1 in 8 out and 2..8 in 16 out with their output buses.
std::vector<Row> SynthRows() {
  std::vector<Row> rows;
  // One main pin and seven aux buses of 1 pin.
  rows.push_back({1, 8, nullptr, {}, FilledBusses(1, 8, 1)});
  for (int inputs = 2; inputs <= 8; ++inputs)
    rows.push_back({inputs, 16, nullptr, {}, FilledBusses(inputs, 16, 2)});
  return rows;
}

// 1 in 2 out, then n in n out for n from 1 to 8, with one bus each side.
void AddPlainRows(std::vector<Row>& rows) {
  // Callers with bus layouts append these rows after their own, so the position of their default
  // stays put.
  rows.push_back({1, 2});
  for (int n = 1; n <= 8; ++n) rows.push_back({n, n});
}

// Keeps the order of `rows`, so `defaultConfiguration` is an index into it. A side without a bus
// list is passed as count 0 with a null pointer; the other bus pointers refer into `rows`, which
// lives until the call returns.
DSP::CProcessInfo Build(const std::vector<Row>& rows, int defaultConfiguration) {
  std::vector<DSP::CIOConfiguration> configurations;
  configurations.reserve(rows.size());
  for (const Row& row : rows)
    configurations.emplace_back(
        row.inputs, row.outputs, row.name, nullptr, nullptr, static_cast<int>(row.inputBusses.size()),
        static_cast<int>(row.outputBusses.size()), row.inputBusses.empty() ? nullptr : row.inputBusses.data(),
        row.outputBusses.empty() ? nullptr : row.outputBusses.data());
  return DSP::CProcessInfo(static_cast<int>(configurations.size()), configurations.data(),
                           defaultConfiguration);
}

std::vector<Row> SynthTable() {
  // The bus rows come first: index 0 is 1 in 8 out, and index 1, the default, 2 in 16 out.
  std::vector<Row> rows = SynthRows();
  AddPlainRows(rows);
  return rows;
}

}  // namespace

// The maximum counts are passed in because, while the base constructor runs, a virtual call does
// not reach this class's `GetProcessInfo`.
CQuillonSynth::CQuillonSynth(const Create& create) : CQuillonFilter(create, 8, 16) {}
// Creates the same class, so the clone keeps this table; the caller receives a new heap object.
DSP::IFilter* CQuillonSynth::Clone() const {
  return new CQuillonSynth(*this);
}
const DSP::IProcessInfo& CQuillonSynth::GetProcessInfo() const {
  static const DSP::CProcessInfo info = Build(SynthTable(), 1);
  return info;
}

CQuillonWithSideChain::CQuillonWithSideChain(const Create& create) : CQuillonFilter(create, 9, 8) {}
DSP::IFilter* CQuillonWithSideChain::Clone() const {
  return new CQuillonWithSideChain(*this);
}
const DSP::IProcessInfo& CQuillonWithSideChain::GetProcessInfo() const {
  static const DSP::CProcessInfo info = [] {
    std::vector<Row> rows;
    for (int outputs = 1; outputs <= 8; ++outputs) {
      // The side chain is as wide as the main input up to 4 channels and 1 pin above that: 4
      // outputs take 8 inputs, 5 take 6, and 8 take 9, the maximum given to the constructor.
      const int sideChain = outputs <= 4 ? outputs : 1;
      rows.push_back({outputs + sideChain, outputs, nullptr, SideChainBusses(outputs, sideChain), {}});
    }
    AddPlainRows(rows);
    return Build(rows, 1);
  }();
  return info;
}

CQuillonAUSynth::CQuillonAUSynth(const Create& create) : CQuillonFilter(create, 8, 16) {}
DSP::IFilter* CQuillonAUSynth::Clone() const {
  return new CQuillonAUSynth(*this);
}
const DSP::IProcessInfo& CQuillonAUSynth::GetProcessInfo() const {
  static const DSP::CProcessInfo info = [] {
    std::vector<Row> rows = SynthTable();
    // Added at the end, so the default index still means 2 in 16 out. The pins add up as 2 + 7 = 9
    // here and 2 + 6 + 4 = 12 in the next row.
    rows.push_back({2, 9, nullptr, {}, SynthBusses(2, {1, 1, 1, 1, 1, 1, 1})});
    rows.push_back({2, 12, nullptr, {}, SynthBusses(2, {2, 2, 2, 1, 1, 1, 1})});
    return Build(rows, 1);
  }();
  return info;
}

CQuillonStereo::CQuillonStereo(const Create& create) : CQuillonFilter(create, 4, 2) {}
DSP::IFilter* CQuillonStereo::Clone() const {
  return new CQuillonStereo(*this);
}
const DSP::IProcessInfo& CQuillonStereo::GetProcessInfo() const {
  // The side chain row stands first because the default is index 0; its 4 inputs are 2 main and 2
  // side chain pins.
  static const DSP::CProcessInfo info = Build({{4, 2, nullptr, SideChainBusses(2, 2), {}}, {2, 2}}, 0);
  return info;
}

CQuillonMono::CQuillonMono(const Create& create) : CQuillonFilter(create, 2, 1) {}
DSP::IFilter* CQuillonMono::Clone() const {
  return new CQuillonMono(*this);
}
const DSP::IProcessInfo& CQuillonMono::GetProcessInfo() const {
  static const DSP::CProcessInfo info = Build({{2, 1, nullptr, SideChainBusses(1, 1), {}}, {1, 1}}, 0);
  return info;
}

CQuillonStereoSynth::CQuillonStereoSynth(const Create& create) : CQuillonFilter(create, 2, 16) {}
DSP::IFilter* CQuillonStereoSynth::Clone() const {
  return new CQuillonStereoSynth(*this);
}
const DSP::IProcessInfo& CQuillonStereoSynth::GetProcessInfo() const {
  // The stereo rows precede the mono ones, and index 0 is the 16-output layout: a main bus of 2
  // pins and seven aux buses of 2.
  static const DSP::CProcessInfo info = Build({{2, 16, nullptr, {}, FilledBusses(2, 16, 2)},
                                               {2, 2},
                                               {1, 16, nullptr, {}, FilledBusses(1, 16, 1)},
                                               {1, 1}},
                                              0);
  return info;
}

CQuillonMonoSynth::CQuillonMonoSynth(const Create& create) : CQuillonFilter(create, 1, 8) {}
DSP::IFilter* CQuillonMonoSynth::Clone() const {
  return new CQuillonMonoSynth(*this);
}
const DSP::IProcessInfo& CQuillonMonoSynth::GetProcessInfo() const {
  static const DSP::CProcessInfo info = Build({{1, 8, nullptr, {}, FilledBusses(1, 8, 1)}, {1, 1}}, 0);
  return info;
}

CQuillonStandalone::CQuillonStandalone(const Create& create) : CQuillonFilter(create, 16, 16) {}
DSP::IFilter* CQuillonStandalone::Clone() const {
  return new CQuillonStandalone(*this);
}
const DSP::IProcessInfo& CQuillonStandalone::GetProcessInfo() const {
  static const DSP::CProcessInfo info = [] {
    // "Stereo" has to stay at index 1, the default passed to `Build` below.
    std::vector<Row> rows{{1, 1, "Mono"}, {2, 2, "Stereo"}, {1, 2, "M2S"}};
    for (int n = 3; n <= 8; ++n) rows.push_back({n, n, "Surround"});
    rows.push_back({1, 8, "Multi Out"});
    for (int n = 2; n <= 8; ++n) rows.push_back({n, 16, "Multi Out"});
    rows.push_back({2, 1, "SC Mono"});
    rows.push_back({4, 2, "SC Stereo"});
    // Pairs of inputs and outputs. The inputs beyond the outputs number 3 and 4 for the first two,
    // then 1, as in `CQuillonWithSideChain`; here no bus lists are given, only names.
    const int sideChain[][2] = {{6, 3}, {8, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}};
    for (const auto& counts : sideChain) rows.push_back({counts[0], counts[1], "SC Srnd"});
    // This row sets the 16 inputs given to the constructor; the other rows need at most 9.
    rows.push_back({16, 16, "Full I/O"});
    return Build(rows, 1);
  }();
  return info;
}

}  // namespace PluginsFilters
