#pragma once

#include "Korva/Layout/CBaseGroupLayoutCell.h"

#include <list>
#include <vector>

namespace Korva::Layout {

// A row of a table, removed through its table.
class ITableLayoutRow
{
public:
  virtual void Remove() = 0;
  virtual ~ITableLayoutRow() = default;
};

// How a row takes its height: fixed (fixedHeight >= 0), relative to the
// table's inner height (relativeHeight >= 0) or from its tallest cell.
struct TableRowOptions
{
  double relativeHeight = -1.0;
  int fixedHeight = -1;
  double flex = 0.0;
};

// Lays its cells out in rows and columns: the n-th displayed cell of every row
// falls into column n, columns are as wide as their widest cell, and spare
// space goes to rows by row flex and to cells by cell flex.
class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
  class CRow : public ITableLayoutRow
  {
  public:
    CRow(CTableLayoutCell& owner, const TableRowOptions& options);
    ~CRow() override;
    void Remove() override { m_owner.RemoveRow(this); }

  private:
    friend class CTableLayoutCell;
    bool IsFixed() const { return m_options.fixedHeight >= 0; }
    bool IsRelative() const { return !IsFixed() && m_options.relativeHeight >= 0.0; }
    bool IsAutomatic() const { return !IsFixed() && !IsRelative(); }

    std::list<CLayoutElement> m_cells;
    TableRowOptions m_options;
    int m_cellCount = 0;
    CTableLayoutCell& m_owner;
  };

  CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing);
  ~CTableLayoutCell() override;

  void Clear() override;
  void UpdateShown(bool parentShown) override;
  void Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position) override;
  void SetActive(bool active, bool layoutNow) override;
  bool EnableNotifications(bool enable) override;
  void ComputeContentSize(bool update) override;
  virtual void RemoveRow(ITableLayoutRow* row);
  virtual void SetCurrentRow(ITableLayoutRow* row);
  virtual ITableLayoutRow* GetCurrentRow() const;
  ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, int owned) override;
  void RemoveCell(ILayoutCell* cell, bool deleteOwned) override;
  void SetInsertAfter(ILayoutCell* cell) override;
  ILayoutCell* GetInsertAfter() const override;

  ITableLayoutRow* AddRow(const TableRowOptions& options);

  int GetColumnCount() const { return m_columnCount; }
  int GetRowCount() const { return m_rowCount; }

private:
  using Rows = std::list<CRow*>;
  using Cells = std::list<CLayoutElement>;
  using Widths = std::vector<int>;

  template <typename Visit>
  void ForEachCell(Visit visit);
  CRow* CurrentRow() const;
  int LargestCellCount() const;
  void MoveCellInsertionToEnd();
  void SizeCells(std::vector<double>& columnFlex, double& totalRowFlex, bool& changed);
  bool DistributeRowFlex(double totalRowFlex);
  bool DistributeCellFlex(const std::vector<double>& columnFlex);
  void Place(const Core::C2DDoublePoint& origin);

  int m_hSpacing;
  int m_vSpacing;
  int m_columnCount = 0;
  int m_rowCount = 0;
  Widths m_columnWidths;
  Widths m_rowHeights;
  Rows m_rows;
  Rows::iterator m_rowInsertionPoint;
  Cells::iterator m_cellInsertionPoint;
  std::vector<char> m_notificationsWereOn; // scratch of Arrange
};

} // namespace Korva::Layout
