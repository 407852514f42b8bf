/*
 * Hands plug-in failures from the threads that run the cells to the message log. Note fills the
 * slot's record and raises two flags; Report takes the overall flag down, turns each noted record
 * into a line and frees it for the next failure. The atomics alone guard the names, so the order
 * of the stores matters.
 */
#include "Products/Trellion/CFailedCells.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Threads/CThread.h"

#include <cstdio>
#include <cstring>

namespace PluginsFilters {

namespace {

// The cell as the editor and the bypass parameters name it: "PRE1", "2:3",
// "POST8"; the product's own plug-in has no cell.
void FormatCellName(int slot, char* name, size_t size)
{
  // Slots run down one column before the next: slot kRows + 2 is column 1, row 3. The name puts
  // the row first.
  const int column = slot / Grid::kRows;
  const int row = slot % Grid::kRows + 1;
  if (slot < 0 || slot >= Grid::kCells)
    std::snprintf(name, size, "the grid's own plug-in");
  else if (column == Grid::kPreColumn)
    std::snprintf(name, size, "PRE%d", row);
  else if (column == Grid::kPostColumn)
    std::snprintf(name, size, "POST%d", row);
  else
    std::snprintf(name, size, "%d:%d", row, column);
}

} // namespace

void CFailedCells::Note(int slot, const Korva::Audio::Plugin::IAudioPlugin* plugin)
{
  if (slot < 0 || slot >= Grid::kSlots)
    return;
  SRecord& record = m_records[slot];
  // Pairs with the release in Report: once the flag reads false, the reader is done with the name
  // and it may be overwritten.
  if (record.noted.load(std::memory_order_acquire))
  {
    m_unnamed.fetch_add(1, std::memory_order_relaxed);
    m_anyNoted.store(true, std::memory_order_release);
    return;
  }
  const char* name = plugin != nullptr ? plugin->GetProductInfo().GetName() : nullptr;
  std::strncpy(record.name, name != nullptr ? name : "", kNameSize - 1);
  // strncpy leaves no terminator when the name fills the space, so a name of 120 characters is cut
  // to 95.
  record.name[kNameSize - 1] = '\0';
  record.noted.store(true, std::memory_order_release);
  m_anyNoted.store(true, std::memory_order_release);
}

int CFailedCells::Report()
{
  // Lowered before the scan, so a failure noted during it raises the flag again and the next call
  // finds it.
  if (!m_anyNoted.exchange(false, std::memory_order_acq_rel))
    return 0;
  int lines = 0;
  for (int slot = 0; slot < Grid::kSlots; ++slot)
  {
    SRecord& record = m_records[slot];
    if (!record.noted.load(std::memory_order_acquire))
      continue;
    char cell[32];
    FormatCellName(slot, cell, sizeof(cell));
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Grid: the plug-in \"%s\" in %s failed while processing audio; it is taken out of the signal "
                  "path until the cell is loaded again",
                  record.name[0] != '\0' ? record.name : "(no name)", cell);
    // Freed only once the name has been copied into line, as a writer may replace it from here on.
    record.noted.store(false, std::memory_order_release);
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, line);
    ++lines;
  }
  if (const int unnamed = m_unnamed.exchange(0, std::memory_order_relaxed); unnamed > 0)
  {
    char line[160];
    std::snprintf(line, sizeof(line), "Grid: %d more plug-in%s failed while processing audio and %s taken out", unnamed,
                  unnamed == 1 ? "" : "s", unnamed == 1 ? "was" : "were");
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, line);
    ++lines;
  }
  return lines;
}

} // namespace PluginsFilters
