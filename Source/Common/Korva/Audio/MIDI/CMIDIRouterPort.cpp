#include "Korva/Audio/MIDI/CMIDIRouterPort.h"

#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Core/Locks/CScopedLock.h"

#include <algorithm>
#include <iterator>

namespace Korva::Audio::MIDI {

namespace {

// Channel voice and mode messages (status 0x80 to 0xEF). System messages and
// System Exclusive data belong to every channel, so a channel filter passes
// them.
bool IsChannelMessage(const IConstMIDIEvent& event)
{
  const uint8_t* data = event.GetData();
  return data != nullptr && event.GetSize() > 0 && data[0] >= 0x80 && data[0] < 0xF0 && !IsSysExData(event);
}

} // namespace

CMIDIRouterPort::CMIDIRouterPort(CMIDIRouter* router, int mergeCapacity) : m_router(router), m_merge(mergeCapacity)
{
  m_merge.SetFixedCapacity(true);
  if (router != nullptr)
    m_output.SetCapacity(router->GetNodeCount());
}

const CMIDIRouterPort::EventVector& CMIDIRouterPort::ReadNodeBlock(int node, double blockLength)
{
  // A limit left by an earlier reader indexes events that later additions
  // and sorts have moved, so every read sets its own.
  CBufferMIDITarget& buffer = m_router->GetNode(node);
  // Slots that run at once may read one node: its lock (set while they run
  // in parallel) lets one of them sort and cut it, and the others find it
  // sorted and cut at the same length, which changes nothing they read.
  Core::CScopedLock lock(buffer.GetLock());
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

void CMIDIRouterPort::TakeInput(int node, int channel, const EventVector* mainInput, double blockLength,
                                SInputs& inputs, SlotMIDI& midi)
{
  if (inputs.count == 0 && channel == 0)
  {
    // Handed over without a copy until a second input comes.
    midi.input = node == 0 ? mainInput : &ReadNodeBlock(node, blockLength);
    inputs.directPending = true;
    inputs.taken = {node, true, true, 0};
    inputs.count = 1;
    return;
  }
  if (inputs.directPending)
  {
    if (midi.input != nullptr)
      m_merge.AddEvents(*midi.input);
    inputs.directPending = false;
  }
  midi.input = &m_merge.GetEvents();
  if (inputs.taken.node != node)
    inputs.taken = {node};
  const bool fromMain = node == 0 && mainInput != nullptr;
  MergeSource(fromMain ? *mainInput : ReadNodeBlock(node, blockLength), channel, inputs.taken);
  ++inputs.count;
}

void CMIDIRouterPort::TakeOutput(int node, SlotMIDI& midi)
{
  midi.output = &m_output;
  // Routes to one node on several channels deliver each event once.
  CBufferMIDITarget* target = &m_router->GetNode(node);
  if (!m_output.HasTarget(target))
    m_output.AddTarget(target);
}

void CMIDIRouterPort::TakeRoutes(const CMIDISlotRoutes& table, const CMIDISlotRoutes::SSlot& routes,
                                 const EventVector* mainInput, double blockLength, SInputs& inputs, SlotMIDI& midi)
{
  const CMIDISlotRoutes::SInput* routedInputs = table.GetInputs(routes);
  for (int index = 0; index < routes.inputCount; ++index)
  {
    const CMIDISlotRoutes::SInput& input = routedInputs[index];
    if (m_router->IsNode(input.node))
      TakeInput(input.node, input.channel, mainInput, blockLength, inputs, midi);
  }
  const int* routedOutputs = table.GetOutputs(routes);
  for (int index = 0; index < routes.outputCount; ++index)
  {
    if (m_router->IsNode(routedOutputs[index]))
      TakeOutput(routedOutputs[index], midi);
  }
}

void CMIDIRouterPort::SettleInput(const SInputs& inputs, const EventVector* mainInput, double blockLength,
                                  SlotMIDI& midi)
{
  const EventVector* mergeView = &m_merge.GetEvents();
  // A node's view shows what is added to it: a slot that writes the node it
  // reads directly would see its own output grow under its input (and loop
  // forever walking it). It reads a copy instead.
  if (inputs.directPending && midi.input != nullptr && midi.input != mainInput &&
      m_output.HasTarget(&m_router->GetNode(inputs.taken.node)))
  {
    m_merge.AddEvents(*midi.input);
    midi.input = mergeView;
  }
  if (midi.input == mergeView)
  {
    m_merge.SortEvents();
    m_merge.RemoveEventsBefore(0.0);
    m_merge.SeekTime(blockLength);
  }
}

bool CMIDIRouterPort::TakeOnlyInput(const CMIDISlotRoutes& table, const CMIDISlotRoutes::SSlot& routes,
                                    const EventVector* mainInput, double blockLength, SlotMIDI& midi)
{
  if (routes.inputCount != 1 || routes.outputCount != 0)
    return false;
  const CMIDISlotRoutes::SInput& only = *table.GetInputs(routes);
  if (only.channel != 0)
    return false;
  if (m_router->IsNode(only.node))
    midi.input = only.node == 0 ? mainInput : &ReadNodeBlock(only.node, blockLength);
  return true;
}

void CMIDIRouterPort::ClearSlotMIDI()
{
  m_output.RemoveAllTargets();
  m_merge.Clear();
  m_holdsSlotMIDI = false;
}

void CMIDIRouterPort::PrepareRoutedSlot(const CMIDISlotRoutes& table, const CMIDISlotRoutes::SSlot& routes,
                                        const EventVector* mainInput, int samplesCount, SlotMIDI& midi)
{
  const double blockLength = samplesCount;
  if (TakeOnlyInput(table, routes, mainInput, blockLength, midi))
    return;
  m_holdsSlotMIDI = true;
  SInputs inputs;
  TakeRoutes(table, routes, mainInput, blockLength, inputs, midi);
  SettleInput(inputs, mainInput, blockLength, midi);
}

void CMIDIRouterPort::PrepareSlotAndNote(int slot, const EventVector* mainInput, int samplesCount, SlotMIDI& midi)
{
  const SCacheKey key = GetCurrentKey();
  if (!(key == m_cacheKey))
  {
    std::fill(std::begin(m_roads), std::end(m_roads), ESlotRoad::kUnknown);
    m_cacheKey = key;
  }
  const ESlotRoad road = PrepareSlotRoutes(slot, mainInput, samplesCount, midi);
  if (slot >= 0 && slot < kCachedSlots)
    m_roads[slot] = road;
}

CMIDIRouterPort::ESlotRoad CMIDIRouterPort::PrepareSlotRoutes(int slot, const EventVector* mainInput,
                                                              int samplesCount, SlotMIDI& midi)
{
  // Only the general road fills the mux and the merge: the next slot finds
  // nothing to clear after those.
  if (m_holdsSlotMIDI)
    ClearSlotMIDI();
  midi.input = nullptr;
  midi.output = nullptr;
  midi.queue = nullptr;
  const CMIDIRoutingTable* table = m_router != nullptr ? m_router->GetRoutingTable() : nullptr;
  const CMIDISlotRoutes::SSlot* routes = table != nullptr ? table->GetSlotRoutes().Find(slot) : nullptr;
  if (routes == nullptr)
    return ESlotRoad::kNothing;
  const CMIDISlotRoutes& slotRoutes = table->GetSlotRoutes();
  if (routes->inputCount == 1 && routes->outputCount == 0 && m_router->IsNode(0))
  {
    const CMIDISlotRoutes::SInput& only = *slotRoutes.GetInputs(*routes);
    if (only.node == 0 && only.channel == 0)
    {
      midi.input = mainInput;
      return ESlotRoad::kMainInput;
    }
  }
  PrepareRoutedSlot(slotRoutes, *routes, mainInput, samplesCount, midi);
  return ESlotRoad::kRouted;
}

} // namespace Korva::Audio::MIDI
