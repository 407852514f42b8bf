#include "Korva/Audio/MIDI/CMIDIRouterPort.h"

#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

namespace Korva::Audio::MIDI {

namespace {

constexpr int kNodeType = 0;
constexpr int kSlotType = 1;

// Channel voice and mode messages (status 0x80 to 0xEF). System messages and
// System Exclusive data belong to every channel, so a channel filter passes
// them.
bool IsChannelMessage(const IConstMIDIEvent& event)
{
  const uint8_t* data = event.GetData();
  return data != nullptr && event.GetSize() > 0 && data[0] >= 0x80 && data[0] < 0xF0 && !IsSysExData(event);
}

} // namespace

CMIDIRouterPort::CMIDIRouterPort(CMIDIRouter* router) : m_router(router), m_merge(CMIDIRouter::kNodeCapacity)
{
  if (router != nullptr)
    m_output.SetCapacity(router->GetNodeCount());
}

const CMIDIRouterPort::EventVector& CMIDIRouterPort::ReadNodeBlock(int node, double blockLength)
{
  // A limit left by an earlier reader indexes events that later additions
  // and sorts have moved, so every read sets its own.
  CBufferMIDITarget& buffer = m_router->GetNode(node);
  buffer.SeekTime(blockLength);
  return buffer.GetEvents();
}

void CMIDIRouterPort::MergeSource(const EventVector& source, int channel, SSourceChannels& taken)
{
  if (taken.all)
    return;
  if (channel == 0)
  {
    m_merge.AddEvents(source);
    taken.all = true;
    return;
  }
  // Channels beyond 16 match no channel message: only what has no channel.
  const uint32_t bit = channel <= 16 ? 1u << channel : 0u;
  if ((taken.channels & bit) != 0 || (bit == 0 && taken.channelless))
    return;
  const bool addChannelless = !taken.channelless;
  for (int index = 0; index < source.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *source.GetAt(index);
    if (IsChannelMessage(event) ? GetChannel(event) == channel : addChannelless)
      m_merge.AddEvent(event);
  }
  taken.channels |= bit;
  taken.channelless = true;
}

void CMIDIRouterPort::PrepareSlot(int slot, const EventVector* mainInput, DSP::FilterProcessRecord& record)
{
  m_output.RemoveAllTargets();
  m_merge.Clear();
  record.midiInput = nullptr;
  record.midiOutput = nullptr;
  record.midiQueue = nullptr;
  const CMIDIRoutingTable* table = m_router != nullptr ? m_router->GetRoutingTable() : nullptr;
  if (table == nullptr)
    return;

  const double blockLength = record.samplesCount;
  const EventVector* mergeView = &m_merge.GetEvents();
  int inputsTaken = 0;
  // The direct input is copied into the merge only when a second input
  // comes.
  bool directPending = false;
  SSourceChannels taken;
  for (const CMIDIRoutingTable::MIDIConnection& connection : table->GetConnections())
  {
    if (connection.sourceType == kNodeType && connection.destinationType == kSlotType &&
        connection.destinationIndex == slot)
    {
      const int node = connection.sourceIndex;
      if (!m_router->IsNode(node))
        continue;
      const bool fromMain = node == 0 && mainInput != nullptr;
      if (inputsTaken == 0 && connection.channel == 0)
      {
        if (node == 0)
          record.midiInput = mainInput;
        else
          record.midiInput = &ReadNodeBlock(node, blockLength);
        directPending = true;
        taken = {node, true, true, 0};
        inputsTaken = 1;
        continue;
      }
      if (directPending)
      {
        if (record.midiInput != nullptr)
          m_merge.AddEvents(*record.midiInput);
        directPending = false;
      }
      record.midiInput = mergeView;
      if (taken.node != node)
        taken = {node};
      MergeSource(fromMain ? *mainInput : ReadNodeBlock(node, blockLength), connection.channel, taken);
      ++inputsTaken;
    }
    else if (connection.sourceType == kSlotType && connection.sourceIndex == slot &&
             connection.destinationType == kNodeType)
    {
      const int node = connection.destinationIndex;
      if (!m_router->IsNode(node))
        continue;
      record.midiOutput = &m_output;
      // Routes to one node on several channels deliver each event once.
      CBufferMIDITarget* target = &m_router->GetNode(node);
      if (!m_output.HasTarget(target))
        m_output.AddTarget(target);
    }
  }

  // A node's view shows what is added to it: a slot that writes the node it
  // reads directly would see its own output grow under its input (and loop
  // forever walking it). It reads a copy instead.
  if (directPending && record.midiInput != nullptr && record.midiInput != mainInput &&
      m_output.HasTarget(&m_router->GetNode(taken.node)))
  {
    m_merge.AddEvents(*record.midiInput);
    record.midiInput = mergeView;
  }
  if (record.midiInput == mergeView)
  {
    m_merge.SortEvents();
    m_merge.RemoveEventsBefore(0.0);
    m_merge.SeekTime(blockLength);
  }
}

} // namespace Korva::Audio::MIDI
