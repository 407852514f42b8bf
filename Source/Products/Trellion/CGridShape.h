#pragma once

#include "Products/Trellion/TrellionLayout.h"

#include <algorithm>

namespace PluginsFilters {

// The part of the grid in use, as "Columns" and "Rows" set it. "Columns"
// counts the PRE and POST columns together with the grid columns between
// them: from 2 on the PRE and POST outputs are lined up channel by channel,
// from 3 on grid columns are in use and the rows run. The first "Rows" PRE
// and POST cells run whatever the columns.
class CGridShape
{
public:
  // The grid cells in use of one row, as cell slots, column after column.
  class CRowCells
  {
  public:
    class CIterator
    {
    public:
      constexpr explicit CIterator(int slot) : m_slot(slot) {}
      constexpr int operator*() const { return m_slot; }
      constexpr CIterator& operator++()
      {
        m_slot += Grid::kRows;
        return *this;
      }
      constexpr bool operator==(const CIterator&) const = default;

    private:
      int m_slot;
    };

    constexpr CRowCells(Grid::CRow row, int columns)
        : m_first(Grid::GridCell(row, Grid::CColumn(Grid::kFirstGridColumn))), m_columns(columns)
    {}
    constexpr CIterator begin() const { return CIterator(m_first); }
    constexpr CIterator end() const { return CIterator(m_first + Grid::kRows * m_columns); }

  private:
    int m_first;
    int m_columns;
  };

  constexpr CGridShape() = default;
  // columns as the parameter gives it, whatever its value; rows held to 0
  // to 8.
  constexpr CGridShape(int columns, int rows) : m_columns(columns), m_rows(std::clamp(rows, 0, Grid::kRows)) {}

  constexpr int GetColumnsCount() const { return m_columns; }
  constexpr int GetRowsCount() const { return m_rows; }
  // Whether the PRE and POST outputs are lined up: below, the alignment
  // lines only take the signal in.
  constexpr bool HasPreAndPost() const { return m_columns >= kPreAndPostColumns; }
  // The grid columns in use, 0 to 6, from the first.
  constexpr int GetGridColumnsCount() const
  {
    return std::clamp(m_columns - kPreAndPostColumns, 0, Grid::kGridColumns);
  }
  constexpr bool HasRows() const { return GetGridColumnsCount() > 0; }
  // Rows 0 to this count - 1 run in a block (when active); the others idle.
  constexpr int GetRunningRowsCount() const { return HasRows() ? m_rows : 0; }
  constexpr CRowCells GetRowCells(Grid::CRow row) const { return CRowCells(row, GetGridColumnsCount()); }

private:
  static constexpr int kPreAndPostColumns = 2;

  int m_columns = 0;
  int m_rows = 0;
};

} // namespace PluginsFilters
