#pragma once

#include "Korva/Containers/IIterator.h"
#include "Korva/Layout/CBaseGroupLayoutCell.h"
#include "Korva/Layout/LayoutArithmetic.h"

#include <list>
#include <vector>

namespace Korva::Layout {

// Lays its children out in a row, a column or a stack, optionally wrapped into
// several lines (reflow) and optionally from last to first (flip). Spare space
// goes to the children by their flex and to the gaps by the spacing flex.
class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
  CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, ELayoutType type);
  CGroupLayoutCell(const Core::C2DSize& explicitSize, int hMargin, int vMargin, int spacing, ELayoutType type);
  ~CGroupLayoutCell() override;

  void Clear() override;
  void UpdateShown(bool parentShown) override;
  void Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position) override;
  void SetActive(bool active, bool layoutNow) override;
  bool EnableNotifications(bool enable) override;
  void ComputeContentSize(bool update) override;
  ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, int owned) override;
  void RemoveCell(ILayoutCell* cell, bool deleteOwned) override;
  void SetInsertAfter(ILayoutCell* cell) override;
  ILayoutCell* GetInsertAfter() const override;

  void SetSpacing(int spacing);
  int GetSpacing() const { return m_spacing; }
  void SetSpacingFlex(double flex);
  void SetLayoutType(ELayoutType type);
  ELayoutType GetLayoutType() const { return m_type; }
  void SetReflow(bool reflow);
  bool GetReflow() const { return m_reflow; }
  void SetFlip(bool flip);

  // A new iterator over the child entries, first to last or last to first,
  // for one pass; the caller deletes it.
  Containers::IIterator<CLayoutElement>* CreateChildIterator(bool reverse);

private:
  using Elements = std::list<CLayoutElement>;

  // The axis a pass works on: horizontal groups use it as is, vertical
  // groups with width and height, x and y exchanged.
  struct CAxis;

  template <typename Visit>
  void ForEachChild(Visit visit);
  void ComputeFlowSize(bool update, bool vertical);
  void ComputeReflowSize(bool update, bool vertical);
  void ComputeStackSize(bool update);
  int AvailableReflowExtent(bool vertical) const;
  bool ApplyRelativeSizes(double& totalFlex);
  void DistributeFlex(double totalFlex, bool vertical);
  void DistributeStackFlex(double totalFlex);
  void PlaceFlow(const Core::C2DDoublePoint& origin, bool vertical);
  void PlaceStack(const Core::C2DDoublePoint& origin);
  void PlaceReflow(const Core::C2DDoublePoint& origin, bool vertical);
  Core::C2DPoint AlignedInStack(const CLayoutElement& element, const Core::C2DSize& size) const;

  Elements m_children;
  Elements::iterator m_insertionPoint;
  int m_spacing;
  double m_spacingFlex = 0.0;
  double m_effectiveSpacing;
  ELayoutType m_type;
  bool m_reflow = false;
  bool m_flip = false;
  std::vector<char> m_notificationsWereOn; // scratch of Arrange, kept to avoid reallocation
};

} // namespace Korva::Layout
