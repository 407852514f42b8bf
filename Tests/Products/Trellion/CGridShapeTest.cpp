#include "Products/Trellion/CGridShape.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace PluginsFilters {
namespace {

using Grid::CColumn;
using Grid::CRow;

// A grid cell is named by its row and its column, in that order only.
static_assert(std::is_invocable_v<decltype(&Grid::GridCell), CRow, CColumn>);
static_assert(!std::is_invocable_v<decltype(&Grid::GridCell), CColumn, CRow>);
static_assert(!std::is_invocable_v<decltype(&Grid::GridCell), int, int>);
static_assert(!std::is_convertible_v<int, CRow> && !std::is_convertible_v<int, CColumn>);
static_assert(!std::is_constructible_v<CRow, CColumn> && !std::is_constructible_v<CColumn, CRow>);
// Cell 3:4 is cell property 34; 1:1 the first after the PRE cells, 8:6 the
// last before the POST cells.
static_assert(Grid::GridCell(CRow(2), CColumn(4)) == 34);
static_assert(Grid::GridCell(CRow(0), CColumn(1)) == Grid::PreCell(7) + 1);
static_assert(Grid::GridCell(CRow(7), CColumn(6)) == Grid::PostCell(0) - 1);

struct SShapeCase
{
  int columns;
  bool hasPreAndPost;
  int gridColumns;
};

// "Columns" counts PRE and POST; any value, also one no state should hold.
TEST(CGridShapeTest, ColumnsGiveTheGridColumnsInUse)
{
  const SShapeCase cases[] = {{-3, false, 0}, {0, false, 0}, {1, false, 0}, {2, true, 0},
                              {3, true, 1},   {8, true, 6},  {9, true, 6},  {1000, true, 6}};
  for (const SShapeCase& c : cases)
  {
    SCOPED_TRACE(c.columns);
    const CGridShape shape(c.columns, 3);
    EXPECT_EQ(shape.GetColumnsCount(), c.columns);
    EXPECT_EQ(shape.HasPreAndPost(), c.hasPreAndPost);
    EXPECT_EQ(shape.GetGridColumnsCount(), c.gridColumns);
    EXPECT_EQ(shape.HasRows(), c.gridColumns > 0);
    EXPECT_EQ(shape.GetRunningRowsCount(), c.gridColumns > 0 ? 3 : 0);
  }
}

TEST(CGridShapeTest, RowsStayWithinTheGrid)
{
  EXPECT_EQ(CGridShape(4, -1).GetRowsCount(), 0);
  EXPECT_EQ(CGridShape(4, 5).GetRowsCount(), 5);
  EXPECT_EQ(CGridShape(4, 9).GetRowsCount(), Grid::kRows);
}

TEST(CGridShapeTest, RowCellsAreTheRowsGridCellsInUse)
{
  auto cellsOf = [](const CGridShape& shape, int row) {
    std::vector<int> cells;
    for (const int cell : shape.GetRowCells(CRow(row)))
      cells.push_back(cell);
    return cells;
  };
  EXPECT_EQ(cellsOf(CGridShape(2, 8), 0), std::vector<int>{});
  EXPECT_EQ(cellsOf(CGridShape(4, 8), 2),
            (std::vector<int>{Grid::GridCell(CRow(2), CColumn(1)), Grid::GridCell(CRow(2), CColumn(2))}));
  const std::vector<int> last = cellsOf(CGridShape(12, 8), 7);
  ASSERT_EQ(last.size(), 6u);
  EXPECT_EQ(last.back(), Grid::GridCell(CRow(7), CColumn(6)));
}

} // namespace
} // namespace PluginsFilters
