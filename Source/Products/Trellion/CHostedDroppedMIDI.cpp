/*
 * Turns the running drop counts of hosted processors into one total by adding differences from a
 * remembered reading. SetCell moves or closes a processor's reading when cells change, and Collect
 * brings the readings up to date in between.
 */
#include "Products/Trellion/CHostedDroppedMIDI.h"

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"

namespace PluginsFilters {

using Korva::Audio::Plugin::IAudioProcessor;
using Korva::Audio::Plugin::IDroppedMIDIEvents;

void CHostedDroppedMIDI::SetCell(int cell, const IAudioProcessor* processor)
{
  // Setting the same processor again must keep its reading, or drops since the last Collect would
  // be lost.
  if (cell < 0 || cell >= Grid::kCells || m_cells[cell].processor == processor)
    return;
  const SCell left = m_cells[cell];
  m_cells[cell] = SCell{processor, nullptr, 0};
  if (left.counter != nullptr)
  {
    // Still alive here: the grid retires the cell's value after this.
    const int other = FindCell(left.processor, cell);
    // The reading moves along with the counter, so nothing is lost or added twice, and m_followed
    // stays as it is.
    if (other >= 0)
    {
      m_cells[other].counter = left.counter;
      m_cells[other].seen = left.seen;
    }
    else
    {
      // The last cell lets go: a reading of 5 and a count of 8 add the final 3.
      Add(left.counter->GetDroppedMIDIEventsCount() - left.seen);
      --m_followed;
    }
  }
  if (processor == nullptr)
    return;
  const int other = FindCell(processor, cell);
  // Already followed elsewhere: this cell keeps just the processor, ready to take over later.
  if (other >= 0 && m_cells[other].counter != nullptr)
    return;
  const auto* counter = dynamic_cast<const IDroppedMIDIEvents*>(processor);
  if (counter == nullptr)
    return;
  m_cells[cell].counter = counter;
  // What it dropped before it came into the grid is not the grid's.
  m_cells[cell].seen = counter->GetDroppedMIDIEventsCount();
  ++m_followed;
}

void CHostedDroppedMIDI::Collect()
{
  if (m_followed == 0)
    return;
  for (SCell& cell : m_cells)
  {
    if (cell.counter == nullptr)
      continue;
    const std::int64_t now = cell.counter->GetDroppedMIDIEventsCount();
    Add(now - cell.seen);
    cell.seen = now;
  }
}

int CHostedDroppedMIDI::FindCell(const IAudioProcessor* processor, int except) const
{
  for (int cell = 0; cell < Grid::kCells; ++cell)
    if (cell != except && m_cells[cell].processor == processor)
      return cell;
  return -1;
}

void CHostedDroppedMIDI::Add(std::int64_t dropped)
{
  // A count that went down adds nothing, though Collect still takes it as the new reading.
  if (dropped > 0)
    m_total.store(m_total.load(std::memory_order_relaxed) + dropped, std::memory_order_relaxed);
}

} // namespace PluginsFilters
