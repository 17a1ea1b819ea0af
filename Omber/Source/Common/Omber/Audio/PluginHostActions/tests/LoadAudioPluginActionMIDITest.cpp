// MIDI routing commands of the slot action on the bench: a table of starting
// connections, one command, the connections after it and whether it made an
// undo step; a property that holds no routing table is never touched.

#include <Omber/Audio/MIDI/MIDIRoutingTable.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

using Testing::CBench;
using C = MIDI::CMIDIRoutingTable::MIDIConnection;
using Action = CLoadAudioPluginAction;

// Holds a routing property and an action for slot 0 bound to it, and counts undo steps as the
// property's ended captures.
struct MIDIBench {
  CBench bench;
  DataModel::Objects::CCaptureCustomProperty* routing = new DataModel::Objects::CCaptureCustomProperty;
  int steps = 0;
  // Bound to this object's address, so a bench must stay where it was built.
  Core::TCommand<MIDIBench> counter{this, &MIDIBench::Count};
  void Count() { ++steps; }

  MIDIBench(const std::vector<C>* connections, const char* inputs, const char* outputs) {
    // Null leaves the property without a routing table, while an empty vector gives it an empty
    // table.
    if (connections != nullptr) {
      MIDI::CMIDIRoutingTable table;
      for (const C& c : *connections) table.AddConnection(c);
      routing->SetValue(table);
    }
    bench.f.model.AddCustomProperty("routing", *routing, nullptr, Core::kOwned);
    // Listening starts after the table is set, so the setup does not count as a step.
    routing->GetEndCaptureEvent().AddListener(counter);
    EXPECT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"},
                             {"midi_routing_property_id", "routing"},
                             {"midi_input_ports", inputs},
                             {"midi_output_ports", outputs}}));
  }
  // An empty result can mean an empty table or no table at all; a test that must tell them apart
  // has to look at the value itself.
  std::vector<C> Connections() const {
    const auto* table = dynamic_cast<const MIDI::CMIDIRoutingTable*>(&routing->GetValue());
    return table != nullptr ? std::vector<C>(table->GetConnections().begin(), table->GetConnections().end())
                            : std::vector<C>{};
  }
};

// Compares position by position, so expected lists must be written in the order in which the table
// returns its connections.
bool Same(const std::vector<C>& a, const std::vector<C>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].sourceType != b[i].sourceType || a[i].sourceIndex != b[i].sourceIndex ||
        a[i].destinationType != b[i].destinationType || a[i].destinationIndex != b[i].destinationIndex ||
        a[i].channel != b[i].channel)
      return false;
  return true;
}

TEST(SlotMIDIRouting, CommandsChangeOnlyThisSlotsConnections) {
  // Connections read as source type, source index, destination type, destination index, channel.
  // Adding {2, 9} gives {0, 2, 1, 0, 9}: input port 2 into slot 0 on channel 9. Channel 0 stands
  // for all channels.
  struct Case {
    const char* what;
    std::vector<C> before;
    std::function<void(Action&)> run;
    std::vector<C> after;
    const char* inputs = "A;B;C";
  };
  const std::vector<Case> cases = {
      {"add twice changes once",
       {{0, 2, 1, 0, 0}},
       [](Action& a) {
         a.UserAddMIDIIn({2, 0});
       },
       {{0, 2, 1, 0, 0}}},
      {"all channels replaces single ones",
       {{0, 2, 1, 0, 3}, {0, 2, 1, 0, 7}},
       [](Action& a) {
         a.UserAddMIDIIn({2, 0});
       },
       {{0, 2, 1, 0, 0}}},
      {"a single channel replaces all",
       {{0, 2, 1, 0, 0}},
       [](Action& a) {
         a.UserAddMIDIIn({2, 9});
       },
       {{0, 2, 1, 0, 9}}},
      {"all inputs without ports",
       {},
       [](Action& a) {
         // Index -1 means every port; with an empty port list there is nothing to add and no step
         // is made.
         a.UserAddMIDIIn({-1, 0});
       },
       {},
       ""},
      {"all inputs",
       {{0, 1, 1, 0, 4}},
       [](Action& a) {
         // Covers ports A, B and C; the connection of port 1 on channel 4 gives way to one on
         // channel 0.
         a.UserAddMIDIIn({-1, 0});
       },
       {{0, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, {0, 2, 1, 0, 0}}},
      {"a port's none",
       {{0, 1, 1, 0, 3}, {0, 1, 1, 0, 5}, {0, 2, 1, 0, 0}, {0, 1, 1, 1, 0}},
       [](Action& a) {
         // Channel 0 removes port 1's connections on channels 3 and 5. The one into slot 1 stays,
         // and the table returns it ahead of port 2's.
         a.UserRemoveMIDIIn({1, 0});
       },
       {{0, 1, 1, 1, 0}, {0, 2, 1, 0, 0}}},
      {"outputs none keeps inputs",
       {{0, 1, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 0, 0}},
       [](Action& a) { a.UserRemoveMIDIOut(-1); },
       {{0, 1, 1, 0, 0}, {1, 1, 0, 0, 0}}},
      {"all outputs", {}, [](Action& a) { a.UserAddMIDIOut(-1); }, {{1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MIDIBench b(&c.before, c.inputs, "Out 1;Out 2");
    // Read back from the table, whose order can differ from that of the case, so that the step
    // check compares like with like.
    const std::vector<C> before = b.Connections();
    c.run(b.bench.Action());
    EXPECT_TRUE(Same(b.Connections(), c.after));
    // A command that changes nothing must make no step, and one that changes several connections
    // must make exactly one.
    EXPECT_EQ(b.steps, Same(before, c.after) ? 0 : 1);
  }
}

TEST(SlotMIDIRouting, APropertyWithoutATableIsLeftAlone) {
  MIDIBench b(nullptr, "A;B", "Out");
  Action& a = b.bench.Action();
  a.UserAddMIDIIn({0, 0});
  a.UserAddMIDIIn({-1, 0});
  a.UserRemoveMIDIIn({-1, 0});
  a.UserAddMIDIOut(0);
  a.UserAddMIDIOut(-1);
  a.UserRemoveMIDIOut(-1);
  EXPECT_EQ(b.steps, 0);
  // Connections() would be empty either way, so the cast is what shows that no command created a
  // table.
  EXPECT_EQ(b.routing->GetValue().CastTo(Runtime::TTypeInfo<MIDI::CMIDIRoutingTable>::id), nullptr);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
