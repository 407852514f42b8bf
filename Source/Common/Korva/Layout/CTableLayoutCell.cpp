/*
 * Arranges cells in rows that share common columns, with sizes taken from content, fixed or
 * relative values and flex. Rows and cells are added at two insertion points, one among the rows
 * and one inside the current row, and a change in structure leads to InvalidateLayout.
 * ComputeContentSize measures columns and rows; Arrange then applies relative sizes, measures
 * again, shares out spare space, measures once more and places the cells. These passes work on the
 * same m_columnWidths and m_rowHeights, so their order matters.
 */
#include "Korva/Layout/CTableLayoutCell.h"

#include "Korva/Layout/LayoutArithmetic.h"

#include <algorithm>

namespace Korva::Layout {

CTableLayoutCell::CRow::CRow(CTableLayoutCell& owner, const TableRowOptions& options)
  : m_options(options), m_owner(owner)
{
  // A row weight that is not a finite number, or is negative, counts as 0.
  m_options.flex = SanitizedFlex(m_options.flex);
  m_options.relativeHeight = SanitizedRelativeSize(m_options.relativeHeight);
}

// Deletes the owned cells and releases the others, which would otherwise keep pointers to the
// table and to options that end with this row. The table must still exist, as its command is
// needed to remove the listeners.
CTableLayoutCell::CRow::~CRow()
{
  for (CLayoutElement& element : m_cells)
  {
    element.options.GetChangedEvent().RemoveListener(&m_owner.GetRelayoutCommand());
    if (element.owned == 1)
      delete element.cell;
    else
      element.cell->SetParent(nullptr, nullptr);
  }
}

CTableLayoutCell::CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing)
  : CBaseGroupLayoutCell(hMargin, vMargin)
  , m_hSpacing(hSpacing)
  , m_vSpacing(vSpacing)
  , m_rowInsertionPoint(m_rows.end())
{
  StoreExplicitSize(Core::C2DSize(width, height));
}

CTableLayoutCell::~CTableLayoutCell()
{
  // Deactivating first makes the InvalidateLayout inside Clear stop at the dirty mark instead of
  // arranging a table that is being destroyed.
  SetActive(false, false);
  Clear();
}

// Visits hidden cells as well, row by row. Arrange relies on two passes seeing the cells in the
// same order.
template <typename Visit>
void CTableLayoutCell::ForEachCell(Visit visit)
{
  for (CRow* row : m_rows)
    for (CLayoutElement& element : row->m_cells)
      visit(element);
}

// The current row is the one just before the row insertion point. There is none when the table is
// empty or the point stands at the very front.
CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() const
{
  if (m_rows.empty() || m_rowInsertionPoint == m_rows.begin())
    return nullptr;
  return *std::prev(Rows::const_iterator(m_rowInsertionPoint));
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() const
{
  return CurrentRow();
}

void CTableLayoutCell::MoveCellInsertionToEnd()
{
  if (CRow* row = CurrentRow())
    m_cellInsertionPoint = row->m_cells.end();
}

int CTableLayoutCell::LargestCellCount() const
{
  int largest = 0;
  for (const CRow* row : m_rows)
    largest = std::max(largest, row->m_cellCount);
  return largest;
}

ITableLayoutRow* CTableLayoutCell::AddRow(const TableRowOptions& options)
{
  auto* row = new CRow(*this, options);
  m_rows.insert(m_rowInsertionPoint, row);
  // The row insertion point stays behind the new row, which makes it the current row, so the next
  // AddCell fills it.
  m_cellInsertionPoint = row->m_cells.end();
  ++m_rowCount;
  InvalidateLayout();
  return row;
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
  if (row == GetCurrentRow())
    return;
  const auto found = std::find(m_rows.begin(), m_rows.end(), row);
  // A null or unknown row moves the point to the front: there is then no current row, AddCell
  // returns null, and the next AddRow inserts at the top.
  m_rowInsertionPoint = found == m_rows.end() ? m_rows.begin() : std::next(found);
  MoveCellInsertionToEnd();
}

// Whether or not the row is found, the insertion point ends up behind the last row.
void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
  const auto found = std::find(m_rows.begin(), m_rows.end(), row);
  if (found != m_rows.end())
  {
    CRow* removed = *found;
    m_rows.erase(found);
    // The column count can shrink only if this row had the most cells. The row is already out of
    // the list, so the new maximum leaves it out.
    if (removed->m_cellCount >= m_columnCount)
      m_columnCount = LargestCellCount();
    delete removed;
    --m_rowCount;
    InvalidateLayout();
  }
  m_rowInsertionPoint = m_rows.end();
  MoveCellInsertionToEnd();
}

// Returns the entry's own copy of the options, through which the caller can change them later, or
// null if there is no cell or no current row. The cell becomes the table's to delete only if owned
// is 1.
ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, int owned)
{
  CRow* row = CurrentRow();
  if (cell == nullptr || row == nullptr)
    return nullptr;
  const auto entry = row->m_cells.emplace(m_cellInsertionPoint, cell, options, owned);
  cell->SetParent(this, &entry->options);
  ++row->m_cellCount;
  m_columnCount = std::max(m_columnCount, row->m_cellCount);
  InvalidateLayout();
  entry->options.GetChangedEvent().AddListener(&GetRelayoutCommand());
  // Moving the point behind the new entry keeps cells added one after another in the order of the
  // calls.
  m_cellInsertionPoint = std::next(entry);
  return &entry->options;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteOwned)
{
  for (CRow* row : m_rows)
  {
    const auto found = std::find_if(row->m_cells.begin(), row->m_cells.end(),
                                    [cell](const CLayoutElement& element) { return element.cell == cell; });
    if (found == row->m_cells.end())
      continue;
    // The listener has to go while the entry still exists, because the event lives in the entry's
    // options.
    found->options.GetChangedEvent().RemoveListener(&GetRelayoutCommand());
    if (found->owned == 1 && deleteOwned)
      delete found->cell;
    else if (found->cell->GetParent() == this)
      found->cell->SetParent(this, nullptr); // its options lived in the entry
    // Taken before the count drops: in a table with rows of 3 and 2 cells, only a removal from the
    // first row can lower the column count.
    const bool heldMost = row->m_cellCount >= m_columnCount;
    row->m_cells.erase(found);
    --row->m_cellCount;
    if (heldMost)
      m_columnCount = LargestCellCount();
    // The insertion point may have referred to the erased entry, so it is set to a valid place
    // again.
    if (row == CurrentRow())
      m_cellInsertionPoint = row->m_cells.end();
    InvalidateLayout();
    return;
  }
}

// A null cell puts the point at the start of the current row. A known cell also makes its row the
// current one, and an unknown cell moves the point to the end of the last row.
void CTableLayoutCell::SetInsertAfter(ILayoutCell* cell)
{
  if (cell == GetInsertAfter())
    return;
  if (cell == nullptr)
  {
    if (CRow* row = CurrentRow())
      m_cellInsertionPoint = row->m_cells.begin();
    return;
  }
  for (auto row = m_rows.begin(); row != m_rows.end(); ++row)
  {
    const auto found = std::find_if((*row)->m_cells.begin(), (*row)->m_cells.end(),
                                    [cell](const CLayoutElement& element) { return element.cell == cell; });
    if (found != (*row)->m_cells.end())
    {
      m_rowInsertionPoint = std::next(row);
      m_cellInsertionPoint = std::next(found);
      return;
    }
  }
  m_rowInsertionPoint = m_rows.end();
  MoveCellInsertionToEnd();
}

// Null means either that there is no current row or that the next cell would become its first.
ILayoutCell* CTableLayoutCell::GetInsertAfter() const
{
  const CRow* row = CurrentRow();
  if (row == nullptr || m_cellInsertionPoint == row->m_cells.begin())
    return nullptr;
  return std::prev(Cells::const_iterator(m_cellInsertionPoint))->cell;
}

void CTableLayoutCell::Clear()
{
  for (CRow* row : m_rows)
    delete row;
  m_rows.clear();
  m_columnCount = 0;
  m_rowCount = 0;
  m_columnWidths.clear();
  m_rowHeights.clear();
  m_rowInsertionPoint = m_rows.end();
  InvalidateLayout();
}

void CTableLayoutCell::UpdateShown(bool parentShown)
{
  const bool shown = parentShown && IsDisplayed();
  ForEachCell([shown](CLayoutElement& element) { element.cell->UpdateShown(shown); });
}

void CTableLayoutCell::SetActive(bool active, bool layoutNow)
{
  // The children switch without a layout of their own, so the single layout started by the base
  // class below covers the whole table.
  ForEachCell([active](CLayoutElement& element) { element.cell->SetActive(active, false); });
  CLayoutCell::SetActive(active, layoutNow);
}

// The base call comes first because its result, the table's own earlier state, is what the caller
// needs to restore. The children follow in any case, even if the table was already in that state.
bool CTableLayoutCell::EnableNotifications(bool enable)
{
  const bool previous = CLayoutCell::EnableNotifications(enable);
  ForEachCell([enable](CLayoutElement& element) { element.cell->EnableNotifications(enable); });
  return previous;
}

// With update set, cells are measured afresh; without it, the pass sums up what Arrange has
// changed so far. A table without columns returns early and keeps its previous content size.
void CTableLayoutCell::ComputeContentSize(bool update)
{
  if (m_columnCount == 0)
    return;
  m_columnWidths.assign(m_columnCount, 0);
  if (static_cast<int>(m_rowHeights.size()) != m_rowCount)
    m_rowHeights.resize(m_rowCount, 0);
  int rowIndex = 0;
  // Spacing and margins come first, and the column widths are added at the end. Three columns with
  // a spacing of 5 and a margin of 10 start at 2 * 5 + 2 * 10 = 30.
  int width = (m_columnCount - 1) * m_hSpacing + 2 * GetHMargin();
  int height = (m_rowCount - 1) * m_vSpacing + 2 * GetVMargin();
  for (CRow* row : m_rows)
  {
    int& rowHeight = m_rowHeights[rowIndex++];
    // An automatic row starts from 0 when sizes are recomputed; later passes
    // of one arrangement keep the height its flex gave it.
    if (row->IsAutomatic() && update)
      rowHeight = 0;
    // Only displayed cells advance the column, so the cells after a hidden one move up.
    // m_columnCount includes hidden cells, which keeps the index within m_columnWidths.
    int column = 0;
    for (CLayoutElement& element : row->m_cells)
    {
      if (!element.cell->IsDisplayed())
        continue;
      const Core::C2DSize size = GetElementSize(element, update);
      m_columnWidths[column] = std::max(m_columnWidths[column], size.width);
      if (row->IsAutomatic())
        rowHeight = std::max(rowHeight, size.height);
      ++column;
    }
    if (row->IsFixed())
      rowHeight = row->m_options.fixedHeight;
    else if (row->IsRelative() && update)
      rowHeight = 0;
    // Relative rows count once their height has been distributed.
    if (!row->IsRelative() || (!update && row->m_options.relativeHeight != 0.0))
      height += rowHeight;
  }
  for (const int columnWidth : m_columnWidths)
    width += columnWidth;
  SetContentSize(width, height);
}

// Applies relative sizes and collects the weights for the flex passes: the sum over the rows, and
// for each column the largest flex among its displayed cells. Hidden cells are resized too, but do
// not set changed, as they take no space.
void CTableLayoutCell::SizeCells(std::vector<double>& columnFlex, double& totalRowFlex, bool& changed)
{
  const Core::C2DSize outer = GetSize();
  int rowIndex = 0;
  for (CRow* row : m_rows)
  {
    int& rowHeight = m_rowHeights[rowIndex++];
    if (row->IsRelative())
    {
      // The fraction refers to the height inside the margins: 200 high with a margin of 10 and a
      // fraction of 0.5 gives 180 * 0.5 = 90.
      rowHeight = Truncate((outer.height - 2 * GetVMargin()) * row->m_options.relativeHeight);
      changed = true;
    }
    totalRowFlex += row->m_options.flex;
    int column = 0;
    for (CLayoutElement& element : row->m_cells)
    {
      const Core::C2DSize old = GetScaledCellSize(element.cell);
      Core::C2DSize wanted = old;
      if (element.options.GetRelativeWidth() >= 0.0)
        wanted.width = Truncate((outer.width - 2 * GetHMargin()) * element.options.GetRelativeWidth());
      // This uses the row height set just above, so a relative cell in a relative row follows the
      // new height.
      if (element.options.GetRelativeHeight() >= 0.0)
        wanted.height = Truncate(rowHeight * element.options.GetRelativeHeight());
      const bool shown = element.cell->IsDisplayed();
      if (wanted != old)
      {
        SetScaledCellSize(element.cell, wanted);
        changed = changed || shown;
      }
      if (shown)
      {
        columnFlex[column] = std::max(columnFlex[column], element.options.GetFlex());
        ++column;
      }
    }
  }
}

// Expects the content size to be up to date, as the spare height is measured against it. A
// negative spare height shrinks the flexible rows. Returns whether a row height was touched.
bool CTableLayoutCell::DistributeRowFlex(double totalRowFlex)
{
  const int spare = GetSize().height - GetContentSize().height;
  if (spare == 0)
    return false;
  const double unit = totalRowFlex != 0.0 ? spare / totalRowFlex : 0.0;
  double carried = 0.0;
  bool changed = false;
  int rowIndex = 0;
  for (CRow* row : m_rows)
  {
    int& rowHeight = m_rowHeights[rowIndex++];
    if (row->m_options.flex == 0.0)
      continue;
    // The rounding error is carried to the next row so that no pixel is lost. A spare height of 10
    // over three rows of flex 1 gives 3.33 each: 3 with 0.33 carried, then 3.67 becomes 4, and the
    // last row gets 3, which makes 10.
    carried += row->m_options.flex * unit;
    const int grow = Round(carried);
    rowHeight += grow;
    carried -= grow;
    changed = true;
  }
  return changed;
}

// Shares the spare width among the columns by their largest flex and widens or narrows the
// flexible cells. Column widths are not written here; the next ComputeContentSize picks them up
// from the cells.
bool CTableLayoutCell::DistributeCellFlex(const std::vector<double>& columnFlex)
{
  double total = 0.0;
  for (const double flex : columnFlex)
    total += flex;
  const double unit = total != 0.0 ? (GetSize().width - GetContentSize().width) / total : 0.0;
  bool changed = false;
  int rowIndex = 0;
  for (CRow* row : m_rows)
  {
    const int rowHeight = m_rowHeights[rowIndex++];
    // Starts anew in each row, since every row shares out the same spare width.
    double carried = 0.0;
    int column = 0;
    for (CLayoutElement& element : row->m_cells)
    {
      if (!element.cell->IsDisplayed())
        continue;
      const int c = column++;
      const double flex = element.options.GetFlex();
      if (flex == 0.0)
        continue;
      // Flex weights are positive once set, so the column's largest is too.
      const Core::C2DSize old = GetScaledCellSize(element.cell);
      Core::C2DSize wanted = old;
      carried += unit * flex;
      const int share = Round(carried);
      carried -= share;
      // A cell gets its share of the spare width plus a part of the column in proportion to its
      // flex. With a unit of 10, a column 40 wide and a largest flex of 2, a cell of flex 1 gets
      // 10 + 20 = 30 and a cell of flex 2 gets 20 + 40 = 60.
      wanted.width = share + Round(m_columnWidths[c] * flex / columnFlex[c]);
      if (element.options.GetRelativeHeight() >= 0.0)
        wanted.height = Truncate(rowHeight * element.options.GetRelativeHeight());
      if (wanted != old)
      {
        SetScaledCellSize(element.cell, wanted);
        changed = true;
      }
    }
  }
  return changed;
}

// Only places the cells and relies on the sizes being final. A cell is aligned in the box formed
// by its column width and row height.
void CTableLayoutCell::Place(const Core::C2DDoublePoint& origin)
{
  const double scaling = GetAbsoluteScaling();
  const Core::C2DSize outer = GetSize();
  const Core::C2DSize content = GetContentSize();
  // For a box of 100 starting at 10 and a size of 40, alignment 0 gives 10, alignment 1 gives 10 +
  // 30 = 40 and alignment 2 gives 10 + 60 = 70.
  auto aligned = [](int alignment, int start, int box, int size) {
    switch (alignment)
    {
    case 0:
      return start;
    case 1:
      return start + (box - size) / 2;
    case 2:
      return start + box - size;
    default:
      return 0;
    }
  };
  int y = InternalStart(GetInternalVAlign(), outer.height, content.height);
  const int x0 = InternalStart(GetInternalHAlign(), outer.width, content.width);
  int rowIndex = 0;
  for (CRow* row : m_rows)
  {
    const int rowHeight = m_rowHeights[rowIndex++];
    int x = x0;
    int column = 0;
    for (CLayoutElement& element : row->m_cells)
    {
      if (!element.cell->IsDisplayed())
      {
        // A hidden cell is sent to the default origin and uses up no column, matching the way
        // ComputeContentSize counts.
        element.cell->Arrange(Core::C2DDoublePoint(), Core::C2DPoint());
        continue;
      }
      const int boxWidth = m_columnWidths[column++];
      const Core::C2DSize size = GetScaledCellSize(element.cell);
      const int px = aligned(element.options.GetHAlign(), x, boxWidth, size.width);
      const int py = aligned(element.options.GetVAlign(), y, rowHeight, size.height);
      // The absolute origin comes from the place in the table; the stored
      // position is relative to the top of the row.
      element.cell->Arrange(ComputeChildOrigin(origin, Core::C2DPoint(px, py), scaling), Core::C2DPoint(px, py - y));
      x += boxWidth + m_hSpacing;
    }
    y += rowHeight + m_vSpacing;
  }
}

void CTableLayoutCell::Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position)
{
  if (!IsDisplayedInHierarchy())
  {
    // The call is still passed on, so nested containers also get to reset their cells. The table's
    // own origin and position stay as they were.
    ForEachCell([](CLayoutElement& element) { element.cell->Arrange(Core::C2DDoublePoint(), Core::C2DPoint()); });
    return;
  }
  StoreOrigin(origin);
  SetPositionAndClear(position);
  // Notifications of the cells are held back because several passes may resize the same cell. The
  // former states are stored in visiting order, so rows and cells must not be added or removed
  // before they are restored below.
  m_notificationsWereOn.clear();
  ForEachCell([this](CLayoutElement& element) {
    m_notificationsWereOn.push_back(element.cell->EnableNotifications(false) ? 1 : 0);
  });
  // The counts differ after rows or columns have come or gone without a new measurement, and the
  // passes below index both vectors.
  if (static_cast<int>(m_columnWidths.size()) != m_columnCount ||
      static_cast<int>(m_rowHeights.size()) != m_rowCount)
    ComputeContentSize(true);
  // Tested again because ComputeContentSize returns early without columns: two new rows without
  // cells leave m_rowHeights empty, and there is nothing to place.
  if (static_cast<int>(m_columnWidths.size()) == m_columnCount &&
      static_cast<int>(m_rowHeights.size()) == m_rowCount)
  {
    std::vector<double> columnFlex(m_columnCount, 0.0);
    double totalRowFlex = 0.0;
    bool changed = false;
    SizeCells(columnFlex, totalRowFlex, changed);
    // Relative rows enter the content height only in this second measurement, and the flex passes
    // need the full content size to find the spare space.
    if (changed)
      ComputeContentSize(false);
    bool rowsChanged = DistributeRowFlex(totalRowFlex);
    // The call stands to the left of the || so that it runs even when the row heights have already
    // changed.
    rowsChanged = DistributeCellFlex(columnFlex) || rowsChanged;
    if (rowsChanged)
      ComputeContentSize(false);
    Place(origin);
  }
  size_t index = 0;
  ForEachCell([this, &index](CLayoutElement& element) {
    // Cells that were silent before stay silent, as whoever turned them off will turn them on
    // again. The others now report a changed size or position once.
    if (m_notificationsWereOn[index++] != 0)
      element.cell->EnableNotifications(true);
  });
}

} // namespace Korva::Layout
