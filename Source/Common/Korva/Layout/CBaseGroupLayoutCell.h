/*
 * Gives containers of cells their common state and the order in which a size is found. A derived
 * class implements ComputeContentSize and reports its result through SetContentSize; UpdateSize
 * combines that with the explicit size and the automatic flags. Changes to a child's options reach
 * InvalidateLayout through the relayout command, which the derived class attaches and removes.
 */
#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Layout/CLayoutCell.h"
#include "Korva/Layout/IGroupLayoutCell.h"

namespace Korva::Layout {

// What group and table cells share: margins, explicit or automatic size,
// internal alignment of the content block and the content size.
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
  CBaseGroupLayoutCell(int hMargin, int vMargin);
  ~CBaseGroupLayoutCell() override = default;

  void UpdateSize() override;

  virtual void SetInternalAlignment(const Core::Align::CAlignment& alignment) override;
  void SetInternalHAlign(Core::Align::EHAlign align) override;
  Core::Align::EHAlign GetInternalHAlign() const override { return m_internalHAlign; }
  void SetInternalVAlign(Core::Align::EVAlign align) override;
  Core::Align::EVAlign GetInternalVAlign() const override { return m_internalVAlign; }
  void SetAutoWidth(bool automatic) override;
  virtual void SetAutoSize(bool automatic);
  void SetAutoHeight(bool automatic) override;
  void SetExplicitSize(const Core::C2DSize& size) override;
  void SetExplicitWidth(int width) override;
  void SetExplicitHeight(int height) override;
  void SetHMargin(int margin) override;
  int GetHMargin() const override { return m_hMargin; }
  void SetVMargin(int margin) override;
  int GetVMargin() const override { return m_vMargin; }
  // With update true, children refresh their sizes first; with false, the sizes they already have
  // are added up again, as is needed after they were resized during arranging.
  virtual void ComputeContentSize(bool update) = 0;
  // The child's size in this cell's units, its scaling applied.
  virtual Core::C2DSize GetElementSize(const CLayoutElement& element, bool update);

  // The result of the last ComputeContentSize, so it is out of date while the layout is dirty.
  Core::C2DSize GetContentSize() const { return Core::C2DSize(m_contentWidth, m_contentHeight); }
  Core::C2DSize GetExplicitSize() const { return Core::C2DSize(m_explicitWidth, m_explicitHeight); }
  bool IsAutoWidth() const { return m_autoWidth; }
  bool IsAutoHeight() const { return m_autoHeight; }

  // The absolute origin of a child placed at childPosition in the content box.
  Core::C2DDoublePoint ComputeChildOrigin(const Core::C2DDoublePoint& origin, const Core::C2DPoint& childPosition,
                                          double absoluteScaling) const;

protected:
  void SetContentSize(int width, int height)
  {
    m_contentWidth = width;
    m_contentHeight = height;
  }
  // Stores the explicit size without a re-layout.
  void StoreExplicitSize(const Core::C2DSize& size)
  {
    m_explicitWidth = size.width;
    m_explicitHeight = size.height;
  }
  Core::ICommand& GetRelayoutCommand() { return m_relayoutCommand; }

private:
  // Holds a pointer to this cell, so it must be removed from a child's event before the cell is
  // destroyed.
  Core::TCommand<CBaseGroupLayoutCell> m_relayoutCommand;
  int m_hMargin;
  int m_vMargin;
  // Used just on an axis whose automatic flag is off; setting it does not turn the flag off.
  int m_explicitWidth = 0;
  int m_explicitHeight = 0;
  Core::Align::EHAlign m_internalHAlign = Core::Align::kHAlignLeft;
  Core::Align::EVAlign m_internalVAlign = Core::Align::kVAlignTop;
  bool m_autoWidth = true;
  bool m_autoHeight = true;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
};

} // namespace Korva::Layout
