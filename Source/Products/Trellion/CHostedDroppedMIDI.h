#pragma once

#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Products/Trellion/TrellionLayout.h"

#include <atomic>
#include <cstdint>

namespace Korva::Audio::Plugin {
class IAudioProcessor;
} // namespace Korva::Audio::Plugin

namespace PluginsFilters {

// The MIDI events the hosted plug-ins of the grid's cells dropped for want
// of their own fixed room (those that count them, IDroppedMIDIEvents: a
// hosted VST3 plug-in's System Exclusive messages), summed for the grid's
// own count, which the plug-in's timer writes to the message log.
//
// A plug-in counts from its construction; the grid counts what grew while
// the plug-in sat in a cell. Each plug-in is followed by one cell only,
// whichever cells hold it; when that cell lets it go and another still holds
// it, the other takes over its count.
//
// SetCell and Collect run where the cells are changed or read, serialised
// with the blocks (a cell's plug-in stays alive as long as the calls may
// read it): the block's property application and the output update. They
// take no lock and allocate nothing; a cell change scans the cells.
// GetTotal on any thread.
class CHostedDroppedMIDI
{
public:
  // The cell's processor from now on (null: none).
  void SetCell(int cell, const Korva::Audio::Plugin::IAudioProcessor* processor);
  // Adds what the followed plug-ins dropped since the last look.
  void Collect();
  // What the plug-ins dropped while in a cell; any thread.
  std::int64_t GetTotal() const { return m_total.load(std::memory_order_relaxed); }

private:
  struct SCell
  {
    const Korva::Audio::Plugin::IAudioProcessor* processor = nullptr;
    // Set in the one cell that follows the processor's count.
    const Korva::Audio::Plugin::IDroppedMIDIEvents* counter = nullptr;
    std::int64_t seen = 0;
  };

  // Another cell than except holding the processor, or -1.
  int FindCell(const Korva::Audio::Plugin::IAudioProcessor* processor, int except) const;
  void Add(std::int64_t dropped);

  SCell m_cells[Grid::kCells];
  int m_followed = 0;
  // Written by the serialised calls only; read by any thread. A count that
  // publishes no other data, so relaxed loads and stores suffice: a reader
  // sees it some output updates late at worst, never torn.
  std::atomic<std::int64_t> m_total{0};
};

} // namespace PluginsFilters
