#pragma once

namespace PluginsFilters {

// The grid: 8 rows; each row has a PRE cell, 6 grid cells and a POST cell.
//
// A cell's property index k (the index of its input custom property and of
// its slot) walks the grid column by column: k = 8 x storage column + row
// index, storage column 0 being PRE, 1 to 6 the grid columns, 7 POST. The
// cell number n orders the per-cell parameters row by row: PRE 0 to 7, grid
// cell r:c 8 + 6(r - 1) + (c - 1), POST 56 to 63.
namespace Grid {
inline constexpr int kRows = 8;
inline constexpr int kGridColumns = 6;
inline constexpr int kStorageColumns = kGridColumns + 2;
inline constexpr int kCells = kRows * kStorageColumns;
// The 64 cells and the slot of the product's own plug-in.
inline constexpr int kSlots = kCells + 1;
inline constexpr int kSelfPluginSlot = kCells;
inline constexpr int kPostColumn = kStorageColumns - 1;
inline constexpr int kMIDIPorts = 18;
inline constexpr int kLastMIDIPort = kMIDIPorts - 1;

// Rows are 0 to 7 here; grid columns 1 to 6.
constexpr int PreCell(int row)
{
  return row;
}
constexpr int GridCell(int row, int column)
{
  return kRows * column + row;
}
constexpr int PostCell(int row)
{
  return kRows * kPostColumn + row;
}
} // namespace Grid

// The input parameters, in the order hosts, presets and states rely on.
namespace Param {
inline constexpr int kColumns = 0;
inline constexpr int kRows = 1;
inline constexpr int kMix = 2;
inline constexpr int kInGain = 3;
inline constexpr int kOutGain = 4;
inline constexpr int kLevelMeters = 5;
inline constexpr int kSumming = 6;
inline constexpr int kPower = 7;      // + row
inline constexpr int kPreGain = 15;   // + row
inline constexpr int kPostGain = 23;  // + row
inline constexpr int kFlipPhase = 31; // + row
inline constexpr int kControl = 39;   // + macro, 40 macros
inline constexpr int kSolo = 79;      // + row
inline constexpr int kSpillover = 87;
inline constexpr int kMulticore = 88;
inline constexpr int kBypass = 89;    // + cell number
inline constexpr int kDisplay = 153;  // + cell number
inline constexpr int kCount = 217;
inline constexpr int kMacros = 40;
} // namespace Param

// The input custom properties: the 64 cells by property index, then these.
namespace Property {
inline constexpr int kMacroMap = 64;
inline constexpr int kMIDIRouting = 65;
inline constexpr int kSelfPlugin = 66;
inline constexpr int kCount = 67;
} // namespace Property

// The cell number of a cell property index; -1 beyond the cells.
[[nodiscard]] int CellPropertyToCellNumber(int cellProperty);

} // namespace PluginsFilters
