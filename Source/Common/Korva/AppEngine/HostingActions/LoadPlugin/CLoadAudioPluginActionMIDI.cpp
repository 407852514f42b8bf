// The load-plug-in action's MIDI routes: into the cell from the input ports
// (a node source, type 0, into the cell's slot, type 1) and out of it to the
// output ports, edited on a copy of the routing table.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::MIDI::CMIDIRoutingTable;
using Route = CMIDIRoutingTable::MIDIConnection;

// Tells whether the cell's plug-in is routed to a port, and adds, removes or toggles such routes.
// The queries read the table in m_midiRouting directly; the edits hand a function to EditRouting,
// which writes the property only when that function reports a change. The cell is addressed by
// GetPluginIndex(), and port -1 stands for all ports.
constexpr int kNode = 0;
constexpr int kSlot = 1;

} // namespace

void CLoadAudioPluginAction::EditRouting(const std::function<bool(CMIDIRoutingTable&)>& edit)
{
  if (!HasMIDIRouting())
    return;
  const auto* current = static_cast<const CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetInterface(CMIDIRoutingTable::GetClassId()));
  // A value that is no routing table counts as an empty one, so a first route can still be added.
  CMIDIRoutingTable copy = current != nullptr ? *current : CMIDIRoutingTable();
  // On false the copy is dropped before a capture begins, so an edit that changes nothing leaves
  // the property untouched.
  if (!edit(copy))
    return;
  m_midiRouting->BeginCapture();
  m_midiRouting->SetValue(copy);
  m_midiRouting->EndCapture();
}

bool CLoadAudioPluginAction::IsMIDIInputRouted(int port, int channel) const
{
  if (!HasMIDIRouting())
    return false;
  const auto* table = static_cast<const CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetInterface(CMIDIRoutingTable::GetClassId()));
  if (table == nullptr)
    return false;
  // One route must meet both conditions: with routes from port 0 on channel 3 and port 2 on
  // channel 5, (2, -1) is true and (0, 5) is false.
  for (const Route& route : table->GetConnections())
    if (route.sourceType == kNode && route.destinationType == kSlot && route.destinationIndex == GetPluginIndex() &&
        (port == -1 || route.sourceIndex == port) && (channel == -1 || route.channel == channel))
      return true;
  return false;
}

bool CLoadAudioPluginAction::IsMIDIOutputRouted(int port) const
{
  if (!HasMIDIRouting())
    return false;
  const auto* table = static_cast<const CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetInterface(CMIDIRoutingTable::GetClassId()));
  return table != nullptr &&
         table->FindConnection(Route(kSlot, GetPluginIndex(), port == -1 ? -1 : kNode, port, 0)) !=
             table->GetConnections().end();
}

void CLoadAudioPluginAction::RemoveMIDIInputs(int port)
{
  EditRouting([&](CMIDIRoutingTable& table) {
    return table.RemoveConnections(Route(port == -1 ? -1 : kNode, port, kSlot, GetPluginIndex(), 0));
  });
}

void CLoadAudioPluginAction::AddMIDIInput(int port, int channel)
{
  EditRouting([&](CMIDIRoutingTable& table) {
    bool changed = false;
    const int ports = static_cast<int>(m_config.midiInputPorts.size());
    // Port -1 walks 0, 1, 2 with three ports, port 2 only 2. AddConnection stands left of the ||
    // so that it runs for each port; the other way round, nothing more would be added after the
    // first change.
    for (int p = port == -1 ? 0 : port; p < (port == -1 ? ports : port + 1); ++p)
      changed = table.AddConnection(Route(kNode, p, kSlot, GetPluginIndex(), channel)) || changed;
    return changed;
  });
}

void CLoadAudioPluginAction::ToggleMIDIInputChannel(int port, int channel)
{
  EditRouting([&](CMIDIRoutingTable& table) {
    const Route route(kNode, port, kSlot, GetPluginIndex(), channel);
    // Returns straight after the removal, since the loop must not go on over a list that has just
    // changed.
    for (const Route& existing : table.GetConnections())
      if (existing == route)
        return table.RemoveConnections(route);
    return table.AddConnection(route);
  });
}

void CLoadAudioPluginAction::RemoveMIDIOutputs(int port)
{
  EditRouting([&](CMIDIRoutingTable& table) {
    return table.RemoveConnections(Route(kSlot, GetPluginIndex(), port == -1 ? -1 : kNode, port, 0));
  });
}

void CLoadAudioPluginAction::AddMIDIOutput(int port)
{
  EditRouting([&](CMIDIRoutingTable& table) {
    bool changed = false;
    const int ports = static_cast<int>(m_config.midiOutputPorts.size());
    for (int p = port == -1 ? 0 : port; p < (port == -1 ? ports : port + 1); ++p)
      changed = table.AddConnection(Route(kSlot, GetPluginIndex(), kNode, p, 0)) || changed;
    return changed;
  });
}

void CLoadAudioPluginAction::ToggleMIDIOutput(int port)
{
  // Only one branch runs, so a toggle writes the property at most once.
  if (IsMIDIOutputRouted(port))
    RemoveMIDIOutputs(port);
  else
    AddMIDIOutput(port);
}

} // namespace Korva::AppEngine::HostingActions
