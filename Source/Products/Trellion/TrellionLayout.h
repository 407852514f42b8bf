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
inline constexpr int kPreColumn = 0;
inline constexpr int kFirstGridColumn = kPreColumn + 1;
inline constexpr int kPostColumn = kFirstGridColumn + kGridColumns;
static_assert(kPostColumn == kStorageColumns - 1);
inline constexpr int kMIDIPorts = 18;
inline constexpr int kLastMIDIPort = kMIDIPorts - 1;

// A row, 0 to 7, and a grid column, 1 to 6, as two types: a grid cell is
// named by both, and naming them the other way round does not compile.
class CRow
{
public:
  constexpr explicit CRow(int index) : m_index(index) {}
  constexpr int GetIndex() const { return m_index; }

private:
  int m_index;
};

class CColumn
{
public:
  constexpr explicit CColumn(int index) : m_index(index) {}
  constexpr int GetIndex() const { return m_index; }

private:
  int m_index;
};

// The slot of each cell; rows are 0 to 7 here.
constexpr int PreCell(int row)
{
  return kRows * kPreColumn + row;
}
constexpr int GridCell(CRow row, CColumn column)
{
  return kRows * column.GetIndex() + row.GetIndex();
}
constexpr int PostCell(int row)
{
  return kRows * kPostColumn + row;
}
} // namespace Grid

// The input parameters, in the order hosts, presets and states rely on: each
// family starts where the one before ends.
namespace Param {
inline constexpr int kMacros = 40;

inline constexpr int kColumns = 0;
inline constexpr int kRows = kColumns + 1;
inline constexpr int kMix = kRows + 1;
inline constexpr int kInGain = kMix + 1;
inline constexpr int kOutGain = kInGain + 1;
inline constexpr int kLevelMeters = kOutGain + 1;
inline constexpr int kSumming = kLevelMeters + 1;
inline constexpr int kPower = kSumming + 1;                // + row
inline constexpr int kPreGain = kPower + Grid::kRows;      // + row
inline constexpr int kPostGain = kPreGain + Grid::kRows;   // + row
inline constexpr int kFlipPhase = kPostGain + Grid::kRows; // + row
inline constexpr int kControl = kFlipPhase + Grid::kRows;  // + macro
inline constexpr int kSolo = kControl + kMacros;           // + row
inline constexpr int kSpillover = kSolo + Grid::kRows;
inline constexpr int kMulticore = kSpillover + 1;
inline constexpr int kBypass = kMulticore + 1;          // + cell number
inline constexpr int kDisplay = kBypass + Grid::kCells; // + cell number
inline constexpr int kCount = kDisplay + Grid::kCells;
// Saved states and host automation address the parameters by index: an
// entry added or removed anywhere shows here first.
static_assert(kCount == 217, "the product's parameter list has 217 entries");
} // namespace Param

// The input custom properties: the 64 cells by property index, then these.
namespace Property {
inline constexpr int kMacroMap = Grid::kCells;
inline constexpr int kMIDIRouting = kMacroMap + 1;
inline constexpr int kSelfPlugin = kMIDIRouting + 1;
inline constexpr int kCount = kSelfPlugin + 1;
static_assert(kCount == 67, "the product's custom property list has 67 entries");
} // namespace Property

// The cell number of a cell property index; -1 beyond the cells.
[[nodiscard]] int CellPropertyToCellNumber(int cellProperty);

} // namespace PluginsFilters
