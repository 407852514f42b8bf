#include "Products/Trellion/CellChain.h"

#include "Korva/Audio/DSP/FilterBase/CTransportInfoAdapter.h"
#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/MIDI/CMIDIRouterPort.h"
#include "Products/Trellion/CCellSlot.h"
#include "Products/Trellion/CFailedCells.h"

#include <algorithm>
#include <cxxabi.h>

namespace PluginsFilters {

using Korva::Audio::DSP::FilterProcessRecord;

namespace {

// The latency already added on the channels the slot's plug-in uses.
int LatencyBefore(const ChainContext& context, const CCellSlot& slot)
{
  int latency = 0;
  for (int channel = 0; channel < context.channelsCount; ++channel)
    if (slot.UsesChannel(channel))
      latency = std::max(latency, context.latencies[channel]);
  return latency;
}

// Slots from this index on have no bit in ChainContext::pluginSlots.
constexpr int kMarkedSlots = 64;

bool IsMarked(const ChainContext& context, int slotIndex)
{
  return slotIndex >= kMarkedSlots || ((context.pluginSlots >> slotIndex) & 1u) != 0;
}

// Whether a slot of the chain is marked as one that may hold a plug-in: an
// empty chain (a PRE or POST column without plug-ins) then costs nothing
// past its accumulator.
bool MayHoldPlugin(const ChainContext& context, int first, int end, const ChainIndexMap& map)
{
  for (int position = first; position < end; ++position)
    if (IsMarked(context, position * map.stride + map.first))
      return true;
  return false;
}

// The block through the cell; false when its plug-in threw. Table-driven
// unwinding: the try costs the block nothing until a plug-in throws. A
// thread's cancellation is let through, as it must be.
bool ProcessCell(CCellSlot& slot, const FilterProcessRecord& record, Korva::Audio::DSP::IAudioStreams* scratch,
                 int hostInputs, int hostOutputs)
{
  try
  {
    slot.Process(record, scratch, hostInputs, hostOutputs);
    return true;
  }
  catch (abi::__forced_unwind&)
  {
    throw;
  }
  catch (...)
  {
    return false;
  }
}

// The block as the plug-in left it is no signal (it may have written part
// of it, or anything): the chain goes on from silence in this block, and
// without the cell from the next.
[[gnu::cold]] void TakeOutFailedCell(const ChainContext& context, CCellSlot& slot, int slotIndex,
                                     const FilterProcessRecord& record)
{
  if (context.failedCells != nullptr)
    context.failedCells->Note(slotIndex, slot.GetPlugin());
  slot.TakeOut();
  if (record.outputs != nullptr)
    Korva::Audio::DSP::ClearStreams(*record.outputs, record.samplesCount);
}

} // namespace

void ProcessChain(const ChainContext& context, CCellSlot* slots, int first, int end, const ChainIndexMap& map,
                  FilterProcessRecord& record,
                  const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* midiInput)
{
  std::fill(context.latencies, context.latencies + context.channelsCount, 0);
  if (slots == nullptr || first >= end || !MayHoldPlugin(context, first, end, map))
    return;
  Korva::Audio::DSP::CTransportInfoAdapter shifted(record.transport);
  FilterProcessRecord cell = record;
  // Read once: the cells cannot change the chain's set-up, which the calls
  // to them would otherwise make the loop read again for every cell.
  const ChainIndexMap slotOf = map;
  Korva::Audio::MIDI::CMIDIRouterPort* const port = context.midiPort;
  Korva::Audio::DSP::IAudioStreams* const scratch = context.scratch;
  const Korva::Audio::MIDI::ITransportInfo* const transport = record.transport;
  int hostInputs = cell.inputs != nullptr ? cell.inputs->GetCount() : 0;
  const int hostOutputs = cell.outputs != nullptr ? cell.outputs->GetCount() : 0;
  // The routes stay as they are while the chain runs: the port is asked
  // once whether the roads it keeps still hold.
  const bool roadsCurrent = port != nullptr && port->HasCurrentRoads();
  int accumulated = 0;
  for (int position = first; position < end; ++position)
  {
    const int slotIndex = position * slotOf.stride + slotOf.first;
    if (!IsMarked(context, slotIndex))
      continue;
    CCellSlot& slot = slots[slotIndex];
    if (!slot.HasPlugin())
      continue;
    const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* slotInput = record.midiInput;
    if (port != nullptr)
    {
      Korva::Audio::MIDI::CMIDIRouterPort::SlotMIDI midi;
      port->PrepareChainSlot(slotIndex, roadsCurrent, midiInput, cell.samplesCount, midi);
      slotInput = midi.input;
      cell.midiOutput = midi.output;
      cell.midiQueue = midi.queue;
    }
    cell.midiInput = slot.TakeMIDIInput(slotInput, context.cellReleases);
    cell.transport = transport;
    if (accumulated != 0)
    {
      const int delay = LatencyBefore(context, slot);
      if (delay != 0 && transport != nullptr)
      {
        shifted.SetOffset(-static_cast<int64_t>(delay), context.sampleRate);
        cell.transport = &shifted;
      }
    }
    if (!ProcessCell(slot, cell, scratch, hostInputs, hostOutputs)) [[unlikely]]
      TakeOutFailedCell(context, slot, slotIndex, cell);
    if (context.refreshLatencies) [[unlikely]]
      slot.UpdateLatency();
    const int latency = slot.GetLatency();
    if (latency != 0)
    {
      accumulated += latency;
      for (int channel = 0; channel < context.channelsCount; ++channel)
        context.latencies[channel] += slot.GetChannelLatency(channel);
    }
    cell.inputs = cell.outputs;
    hostInputs = hostOutputs;
  }
  record.inputs = cell.inputs;
}

} // namespace PluginsFilters
