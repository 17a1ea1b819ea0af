// MIDI routing of the slot action: the commands that connect the skin's
// named MIDI input ports to this slot (on all channels or one) and this slot
// to its output ports, in the routing table held by the skin's routing
// property, and the two sub-menus that show and run them. A property whose
// value is no routing table is left alone: no command creates a table.

#include <Omber/Audio/MIDI/MIDIRoutingTable.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/Native/Menu.h>

#include <functional>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {

using MIDI::CMIDIRoutingTable;
using Connection = CMIDIRoutingTable::MIDIConnection;

namespace {

// These two tag either end of a connection. Input port 1 into slot 2 on channel 10 is
// Connection(0, 1, 1, 2, 10); slot 2 out to port 1 is Connection(1, 2, 0, 1, 0).
constexpr int kPortType = 0;
constexpr int kSlotType = 1;

// The result points into the property's current value, so it is for reading; ChangeRouting copies
// the table before it edits.
const CMIDIRoutingTable* RoutingTableOf(const DataModel::ICaptureCustomProperty* property) {
  if (property == nullptr) return nullptr;
  return static_cast<const CMIDIRoutingTable*>(
      property->GetValue().CastTo(Runtime::TTypeInfo<CMIDIRoutingTable>::id));
}

// Runs `change` on a copy of the slot's routing table and stores the copy
// as one step when it changed.
void ChangeRouting(DataModel::ICaptureCustomProperty* property, int slot,
                   const std::function<bool(CMIDIRoutingTable&)>& change) {
  const CMIDIRoutingTable* table = RoutingTableOf(property);
  // Index -1 means the action has no slot to route, and the menu builders refuse it in the same
  // way.
  if (table == nullptr || slot == -1) return;
  CMIDIRoutingTable copy(*table);
  // The capture opens after this test, so picking an item that is already in force leaves no empty
  // step.
  if (!change(copy)) return;
  property->BeginCapture();
  property->SetValue(copy);
  property->EndCapture();
}

// Wraps a closure as a command for the menu actions. The closures below hold the slot action's
// plain `this`, so the action has to outlive the menu.
class CMIDICommand : public virtual Core::ICommand {
 public:
  explicit CMIDICommand(std::function<void()> run) : run_(std::move(run)) {}
  void Execute() override { run_(); }

 private:
  std::function<void()> run_;
};

}  // namespace

// A negative port stands for every input port. With three ports, {-1, 0} becomes connections from
// sources 0, 1 and 2, all on channel 0, which stands for all channels.
void CLoadAudioPluginAction::UserAddMIDIIn(MIDIInSpec spec) {
  const int ports = static_cast<int>(midiInputPorts_.size());
  ChangeRouting(routingProperty_, dspPropertyIndex_, [&](CMIDIRoutingTable& table) {
    Connection connection(kPortType, spec.port, kSlotType, dspPropertyIndex_, spec.channel);
    if (spec.port >= 0) return table.AddConnection(connection);
    bool changed = false;
    for (int i = 0; i < ports; ++i) {
      connection.sourceIndex = i;
      // The call stands before `|| changed` on purpose: the other way round, the first success
      // would short-circuit the rest and the later ports would not be added.
      changed = table.AddConnection(connection) || changed;
    }
    return changed;
  });
}

// Unlike the add command, this one does not expand a negative port: the -1 goes to the table's
// RemoveConnection as it is, in one call.
void CLoadAudioPluginAction::UserRemoveMIDIIn(MIDIInSpec spec) {
  ChangeRouting(routingProperty_, dspPropertyIndex_, [&](CMIDIRoutingTable& table) {
    return table.RemoveConnection(
        Connection(kPortType, spec.port, kSlotType, dspPropertyIndex_, spec.channel));
  });
}

// The mirror of UserAddMIDIIn: the slot is now the source, and a negative port runs through the
// destinations. Outputs offer no choice of channel, so the connection carries 0.
void CLoadAudioPluginAction::UserAddMIDIOut(int port) {
  const int ports = static_cast<int>(midiOutputPorts_.size());
  ChangeRouting(routingProperty_, dspPropertyIndex_, [&](CMIDIRoutingTable& table) {
    Connection connection(kSlotType, dspPropertyIndex_, kPortType, port, 0);
    if (port >= 0) return table.AddConnection(connection);
    bool changed = false;
    for (int i = 0; i < ports; ++i) {
      connection.destinationIndex = i;
      changed = table.AddConnection(connection) || changed;
    }
    return changed;
  });
}

void CLoadAudioPluginAction::UserRemoveMIDIOut(int port) {
  ChangeRouting(routingProperty_, dspPropertyIndex_, [&](CMIDIRoutingTable& table) {
    return table.RemoveConnection(Connection(kSlotType, dspPropertyIndex_, kPortType, port, 0));
  });
}

// --- sub-menus ---------------------------------------------------------------------------

namespace {

// The tick is fixed when the item is added, so it shows the routing as it stood when the menu was
// built. The item's command and action are handed over as owned.
int AddCommand(GUI::CMenu& menu, const std::string& text, std::function<void()> run, bool checked) {
  auto* action = new DataModel::Objects::CAction(new CMIDICommand(std::move(run)), Core::kOwned);
  action->GetActionInfo().SetName(text.c_str());
  const int index = menu.AddItem(*action, Core::kOwned, nullptr);
  menu.CheckItem(index, checked);
  return index;
}

}  // namespace

// Returns null when there is nothing to offer: no routing property, no slot or no input ports. A
// property that holds no routing table still gets a menu, with both "None" levels ticked, but its
// commands then change nothing.
GUI::CMenu* CLoadAudioPluginAction::BuildMIDIInputMenu(bool& anyConnected) {
  anyConnected = false;
  const CMIDIRoutingTable* table = RoutingTableOf(routingProperty_);
  const int ports = static_cast<int>(midiInputPorts_.size());
  if (routingProperty_ == nullptr || dspPropertyIndex_ == -1 || ports == 0) return nullptr;
  // Channels flagged per port: 0 for all, 1 to 16.
  std::vector<std::vector<bool>> channels(ports, std::vector<bool>(17, false));
  std::vector<bool> connected(ports, false);
  if (table != nullptr) {
    for (const Connection& c : table->GetConnections()) {
      if (c.destinationType != kSlotType || c.destinationIndex != dspPropertyIndex_) continue;
      // The table may name ports the skin does not have; skipping them keeps the indexing of both
      // vectors below in range.
      if (c.sourceIndex < 0 || c.sourceIndex >= ports) continue;
      connected[c.sourceIndex] = true;
      // A channel outside 0 to 16 still marks the port as connected but has no item of its own to
      // tick.
      if (c.channel >= 0 && c.channel <= 16) channels[c.sourceIndex][c.channel] = true;
    }
  }
  int count = 0;
  for (bool c : connected) count += c ? 1 : 0;
  anyConnected = count > 0;
  auto* menu = new GUI::CMenu("MIDI Input");
  AddCommand(
      *menu, "None",
      [this] {
        UserRemoveMIDIIn({-1, 0});
      },
      count == 0);
  // Ticked when each port has at least one connection to the slot, on whatever channel, although
  // the command itself adds channel 0.
  AddCommand(
      *menu, "All Inputs",
      [this] {
        UserAddMIDIIn({-1, 0});
      },
      count == ports);
  menu->AddSeparator();
  for (int p = 0; p < ports; ++p) {
    auto* port = new GUI::CMenu(midiInputPorts_[p].c_str());
    AddCommand(
        *port, "None",
        [this, p] {
          UserRemoveMIDIIn({p, 0});
        },
        !connected[p]);
    AddCommand(
        *port, "All Channels",
        [this, p] {
          UserAddMIDIIn({p, 0});
        },
        channels[p][0]);
    port->AddSeparator();
    for (int channel = 1; channel <= 16; ++channel) {
      Core::CCharString text;
      text.PrintF("Channel %d", channel);
      // Copied into the closure, so the item does the opposite of what its tick shows: a ticked
      // channel is removed, an unticked one added.
      const bool on = channels[p][channel];
      AddCommand(
          *port, text.GetChar(),
          [this, p, channel, on] {
            if (on)
              UserRemoveMIDIIn({p, channel});
            else
              UserAddMIDIIn({p, channel});
          },
          on);
    }
    const int index = menu->AddSubMenuItem(*port, Core::kOwned);
    menu->CheckItem(index, connected[p]);
  }
  return menu;
}

// Follows BuildMIDIInputMenu with the ends swapped, but one level deep: each port is a single item
// that toggles, since outputs have no channel choice.
GUI::CMenu* CLoadAudioPluginAction::BuildMIDIOutputMenu(bool& anyConnected) {
  anyConnected = false;
  const CMIDIRoutingTable* table = RoutingTableOf(routingProperty_);
  const int ports = static_cast<int>(midiOutputPorts_.size());
  if (routingProperty_ == nullptr || dspPropertyIndex_ == -1 || ports == 0) return nullptr;
  std::vector<bool> connected(ports, false);
  if (table != nullptr) {
    for (const Connection& c : table->GetConnections())
      if (c.sourceType == kSlotType && c.sourceIndex == dspPropertyIndex_ && c.destinationType == kPortType &&
          c.destinationIndex >= 0 && c.destinationIndex < ports)
        connected[c.destinationIndex] = true;
  }
  int count = 0;
  for (bool c : connected) count += c ? 1 : 0;
  anyConnected = count > 0;
  auto* menu = new GUI::CMenu("MIDI Output");
  AddCommand(
      *menu, "None", [this] { UserRemoveMIDIOut(-1); }, count == 0);
  // Ticked when `count` equals the number of ports, for instance 2 of 2. The vector holds one flag
  // per port, so repeated connections to a port count once.
  AddCommand(
      *menu, "All Outputs", [this] { UserAddMIDIOut(-1); }, count == ports);
  menu->AddSeparator();
  for (int q = 0; q < ports; ++q) {
    const bool on = connected[q];
    AddCommand(
        *menu, midiOutputPorts_[q],
        [this, q, on] {
          if (on)
            UserRemoveMIDIOut(q);
          else
            UserAddMIDIOut(q);
        },
        on);
  }
  return menu;
}

}  // namespace Omber::Audio::PluginHost
