/*
 * Builds small tables out of fixed-size leaf cells and checks the sizes and positions the table's
 * layout gives them. Each test adds a row first, because AddCell puts a cell into a row already
 * begun, and activates the table before it reads any geometry. Automatic tables are sized by their
 * content; the others switch automatic size off, so that the size given to the constructor leaves
 * spare room to share out. A cell the table accepts is left to it, while a refused one is deleted
 * by the test.
 */
#include "Korva/Layout/CGroupLayoutCell.h"
#include "Common/Korva/Layout/LayoutTestCells.h"
#include "Korva/Layout/CTableLayoutCell.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Korva::Layout {
namespace {
using Core::C2DPoint;
using Core::C2DSize;

using Testing::Leaf;

// Left and top alignment keep a cell smaller than its column or row at the start of its slot, so
// expected positions are plain sums of widths and spacings.
CLayoutOptions TopLeft()
{
  CLayoutOptions options;
  options.SetHAlign(Core::Align::kHAlignLeft);
  options.SetVAlign(Core::Align::kVAlignTop);
  return options;
}

TEST(CTableLayoutCell, ColumnsTakeTheWidestCellAndHiddenCellsShiftLeft)
{
  CTableLayoutCell table(0, 0, 1, 2, 3, 4);
  std::vector<CGroupLayoutCell*> first = {Leaf(10, 5), Leaf(20, 8), Leaf(30, 5)};
  std::vector<CGroupLayoutCell*> second = {Leaf(15, 6), Leaf(5, 6)};
  table.AddRow(TableRowOptions());
  for (CGroupLayoutCell* cell : first)
    table.AddCell(cell, TopLeft(), 1);
  table.AddRow(TableRowOptions());
  for (CGroupLayoutCell* cell : second)
    table.AddCell(cell, TopLeft(), 1);
  table.SetActive(true, true);
  EXPECT_EQ(table.GetColumnCount(), 3);
  // 1 + 15 + 3 + 20 + 3 + 30 + 1 by 2 + 8 + 4 + 6 + 2.
  EXPECT_EQ(table.GetSize(), C2DSize(73, 22));
  // Positions are relative to the row, so the margin of 1 is not in them: 15 + 3 = 18, then 18 +
  // 20 + 3 = 41.
  EXPECT_EQ(first[1]->GetPosition(), C2DPoint(18, 0));
  EXPECT_EQ(first[2]->GetPosition(), C2DPoint(41, 0));
  EXPECT_EQ(second[1]->GetPosition(), C2DPoint(18, 0)); // relative to its row
  // With the middle cell hidden the third moves into the second column, at 15 + 3. The position is
  // read with no new SetActive call, so the change must take effect by itself.
  first[1]->SetDisplayed(false);
  EXPECT_EQ(first[2]->GetPosition().x, 18);
}

TEST(CTableLayoutCell, FixedRelativeAutomaticAndFlexRows)
{
  CTableLayoutCell table(100, 100, 0, 0, 0, 0);
  table.SetAutoSize(false);
  CGroupLayoutCell* fixed = Leaf(10, 10);
  CGroupLayoutCell* relative = Leaf(10, 10);
  CGroupLayoutCell* automatic = Leaf(10, 7);
  // In the row options -1 leaves a height unset: here the fixed height is 20, in the next row the
  // relative height is half of 100, and the third row has only a flex weight.
  table.AddRow(TableRowOptions{-1.0, 20, 0.0});
  table.AddCell(fixed, TopLeft(), 1);
  table.AddRow(TableRowOptions{0.5, -1, 0.0});
  table.AddCell(relative, TopLeft(), 1);
  table.AddRow(TableRowOptions{-1.0, -1, 1.0});
  table.AddCell(automatic, TopLeft(), 1);
  CGroupLayoutCell* below = Leaf(10, 1);
  table.AddRow(TableRowOptions());
  table.AddCell(below, TopLeft(), 1);
  table.SetActive(true, true);
  // 20 + 50 + (7 + the spare 22) + 1 = 100.
  EXPECT_EQ(relative->GetOrigin().y, 20);
  EXPECT_EQ(automatic->GetOrigin().y, 70);
  EXPECT_EQ(below->GetOrigin().y, 99);
}

TEST(CTableLayoutCell, RowFlexIsErrorDiffused)
{
  CTableLayoutCell table(10, 31, 0, 0, 0, 0);
  table.SetAutoSize(false);
  CGroupLayoutCell* a = Leaf(10, 10);
  CGroupLayoutCell* b = Leaf(10, 10);
  table.AddRow(TableRowOptions{-1.0, -1, 1.0});
  table.AddCell(a, TopLeft(), 1);
  table.AddRow(TableRowOptions{-1.0, -1, 1.0});
  table.AddCell(b, TopLeft(), 1);
  table.SetActive(true, true);
  // An even split would be 5.5 each; the first row rounds up to 6, so the second starts at 10 + 6
  // and the heights still add up to 31.
  EXPECT_EQ(b->GetOrigin().y, 16); // 11 spare: 6 and 5
}

TEST(CTableLayoutCell, RelativeWidthAndCellFlex)
{
  CTableLayoutCell table(200, 20, 10, 0, 0, 0);
  table.SetAutoSize(false);
  CGroupLayoutCell* half = Leaf(1, 10);
  CGroupLayoutCell* flexible = Leaf(20, 10);
  CLayoutOptions relative = TopLeft();
  relative.SetRelativeWidth(0.5);
  CLayoutOptions flex = TopLeft();
  flex.SetFlex(1);
  table.AddRow(TableRowOptions());
  table.AddCell(half, relative, 1);
  table.AddCell(flexible, flex, 1);
  table.SetActive(true, true);
  // The relative width is a share of the width inside both margins: (200 - 10 - 10) * 0.5 = 90.
  EXPECT_EQ(half->GetSize().width, 90);
  // The flexible cell takes the spare width: 200 - 10 - 90 - 20 - 10.
  EXPECT_EQ(flexible->GetSize().width, 20 + 70);
}

TEST(CTableLayoutCell, RowsAndInsertionPoints)
{
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  CGroupLayoutCell* early = Leaf(1, 1);
  EXPECT_EQ(table.AddCell(early, CLayoutOptions(), 1), nullptr); // no row yet
  delete early;
  ITableLayoutRow* wide = table.AddRow(TableRowOptions());
  for (int i = 0; i < 3; ++i)
    table.AddCell(Leaf(5, 5), CLayoutOptions(), 1);
  table.AddRow(TableRowOptions());
  table.AddCell(Leaf(5, 5), CLayoutOptions(), 1);
  EXPECT_EQ(table.GetColumnCount(), 3);
  // The column count follows the rows that remain: without the three-cell row it falls to 1.
  wide->Remove();
  EXPECT_EQ(table.GetColumnCount(), 1);
  EXPECT_EQ(table.GetRowCount(), 1);
  table.Clear();
  CGroupLayoutCell* orphan = Leaf(1, 1);
  EXPECT_EQ(table.AddCell(orphan, CLayoutOptions(), 1), nullptr);
  delete orphan;
}

TEST(CTableLayoutCell, NonFiniteRowAndCellWeightsCountAsZero)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CTableLayoutCell table(50, 50, 0, 0, 0, 0);
  table.SetAutoSize(false);
  CGroupLayoutCell* a = Leaf(10, 10);
  CLayoutOptions negative = TopLeft();
  negative.SetFlex(-3);
  table.AddRow(TableRowOptions{nan, -1, nan});
  table.AddCell(a, negative, 1);
  table.SetActive(true, true);
  // The 50 by 50 table has 40 spare each way, so a weight that counted would show as a cell larger
  // than 10 by 10.
  EXPECT_EQ(a->GetSize(), C2DSize(10, 10));
}

} // namespace
} // namespace Korva::Layout
