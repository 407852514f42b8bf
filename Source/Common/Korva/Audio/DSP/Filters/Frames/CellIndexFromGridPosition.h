#pragma once

namespace Korva::Audio::DSP::Filters {

// The slot index (0 to 63, in the order of the grid's per-cell bypass
// parameters: PRE 0 to 7, cells row by row 8 to 55, POST 56 to 63) of a grid
// position (row - 1) + 8 x (column - 1), where column 1 is the row's PRE
// slot, 2 to 7 its cells and 8 its POST slot. -1 for a position outside the
// grid.
[[nodiscard]] int CellIndexFromGridPosition(int position);

} // namespace Korva::Audio::DSP::Filters
