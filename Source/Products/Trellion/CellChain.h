#pragma once

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"

#include <cstdint>

namespace Korva::Audio::MIDI {
class CBufferMIDITarget;
class CMIDIRouterPort;
} // namespace Korva::Audio::MIDI

namespace PluginsFilters {

class CCellSlot;
class CFailedCells;

// What one run of a chain of cells needs besides the slots.
struct ChainContext
{
  // Per working channel: the latency the chain added; one entry per channel.
  int* latencies = nullptr;
  int channelsCount = 0;
  // Through which each cell gets its MIDI; null for no MIDI.
  Korva::Audio::MIDI::CMIDIRouterPort* midiPort = nullptr;
  double sampleRate = 0.0;
  // Scratch streams for the cells' channel maps, one per working channel;
  // null for none.
  Korva::Audio::DSP::IAudioStreams* scratch = nullptr;
  // The slots that may hold a plug-in, one bit per slot index below 64
  // (slots from 64 on are always looked at): the chain does not read the
  // others, and a chain with none returns at once.
  std::uint64_t pluginSlots = ~std::uint64_t{0};
  // Where a cell whose plug-in throws is noted for the message log; null:
  // not noted.
  CFailedCells* failedCells = nullptr;
  // Each cell's latency is read again after its block: in the block that
  // takes a new grid, a new plug-in may settle its latency while it
  // processes (a VST2 plug-in's initialDelay told from its first block).
  bool refreshLatencies = false;
  // Where a cell back from a bypass merges its releases ahead of its
  // block's MIDI (CCellSlot::TakeMIDIInput), fixed room; null for none.
  Korva::Audio::MIDI::CBufferMIDITarget* cellReleases = nullptr;
};

// Slot a x stride + first for chain position a.
struct ChainIndexMap
{
  int first = 0;
  int stride = 1;
};

// Runs the slots at positions first to end (exclusive) one after the other on
// the record's working streams, in place: each plug-in sees the block's MIDI
// as routed to its slot and the transport shifted back by the latency the
// earlier cells added on the channels it uses. On return the accumulator
// holds, per channel, the latency the chain added, and record.inputs is
// where the result is. Allocates nothing.
//
// A plug-in that throws out of its block takes no thread with it (a row's
// worker would end the process): its cell is taken out (CCellSlot::TakeOut)
// and noted, what it left of the block is silenced, and the chain goes on
// with its later cells.
void ProcessChain(const ChainContext& context, CCellSlot* slots, int first, int end, const ChainIndexMap& map,
                  Korva::Audio::DSP::FilterProcessRecord& record,
                  const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* midiInput);

} // namespace PluginsFilters
