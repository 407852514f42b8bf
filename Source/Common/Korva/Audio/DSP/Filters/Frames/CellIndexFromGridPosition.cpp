/*
 * Turns a grid position counted down the columns into a slot index counted along the rows.
 */
#include "Korva/Audio/DSP/Filters/Frames/CellIndexFromGridPosition.h"

namespace Korva::Audio::DSP::Filters {

int CellIndexFromGridPosition(int position)
{
  constexpr int kRows = 8;
  constexpr int kCellColumns = 6;
  if (position < 0 || position >= kRows * (kCellColumns + 2))
    return -1;
  const int rowOffset = position % kRows;
  const int column = position / kRows;
  if (column == 0)
    return rowOffset;
  if (column == kCellColumns + 1)
    return rowOffset + 56;
  // Position 17 has rowOffset 1 and column 2, giving 8 + 6 + 1 = 15.
  return 8 + kCellColumns * rowOffset + (column - 1);
}

} // namespace Korva::Audio::DSP::Filters
