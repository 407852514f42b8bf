/*
 * Holds the size settings shared by cells that contain other cells and turns them into the cell's
 * size. The setters return early on an unchanged value and otherwise invalidate the layout.
 * UpdateSize then has the derived class compute the content size and, for each axis, picks that or
 * the explicit size. ComputeChildOrigin later converts a child's place in the content box to
 * absolute coordinates.
 */
#include "Korva/Layout/CBaseGroupLayoutCell.h"

#include "Korva/Layout/LayoutArithmetic.h"

namespace Korva::Layout {

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin)
  : m_relayoutCommand(this, &CBaseGroupLayoutCell::InvalidateLayout), m_hMargin(hMargin), m_vMargin(vMargin)
{
}

void CBaseGroupLayoutCell::UpdateSize()
{
  if (!IsLayoutDirty())
    return;
  // The content size must be known before SetSize, since an automatic axis takes it over. Passing
  // true makes the children update their own sizes first.
  ComputeContentSize(true);
  SetSize(Core::C2DSize(m_autoWidth ? m_contentWidth : m_explicitWidth,
                        m_autoHeight ? m_contentHeight : m_explicitHeight));
  ClearLayoutDirty();
}

void CBaseGroupLayoutCell::SetInternalAlignment(const Core::Align::CAlignment& alignment)
{
  if (alignment.horizontal == m_internalHAlign && alignment.vertical == m_internalVAlign)
    return;
  m_internalHAlign = alignment.horizontal;
  m_internalVAlign = alignment.vertical;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetInternalHAlign(Core::Align::EHAlign align)
{
  if (align == m_internalHAlign)
    return;
  m_internalHAlign = align;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetInternalVAlign(Core::Align::EVAlign align)
{
  if (align == m_internalVAlign)
    return;
  m_internalVAlign = align;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetAutoWidth(bool automatic)
{
  if (automatic == m_autoWidth)
    return;
  m_autoWidth = automatic;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetAutoSize(bool automatic)
{
  // Both axes are compared, as one may already have the new value while the other has not.
  if (automatic == m_autoWidth && automatic == m_autoHeight)
    return;
  m_autoWidth = automatic;
  m_autoHeight = automatic;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetAutoHeight(bool automatic)
{
  if (automatic == m_autoHeight)
    return;
  m_autoHeight = automatic;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetExplicitSize(const Core::C2DSize& size)
{
  if (size == GetExplicitSize())
    return;
  StoreExplicitSize(size);
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetExplicitWidth(int width)
{
  if (width == m_explicitWidth)
    return;
  m_explicitWidth = width;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetExplicitHeight(int height)
{
  if (height == m_explicitHeight)
    return;
  m_explicitHeight = height;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetHMargin(int margin)
{
  if (margin == m_hMargin)
    return;
  m_hMargin = margin;
  InvalidateLayout();
}

void CBaseGroupLayoutCell::SetVMargin(int margin)
{
  if (margin == m_vMargin)
    return;
  m_vMargin = margin;
  InvalidateLayout();
}

// A relative child contributes only its minimum to the content size.
Core::C2DSize CBaseGroupLayoutCell::GetElementSize(const CLayoutElement& element, bool update)
{
  ILayoutCell& child = *element.cell;
  if (update)
    child.UpdateSize();
  Core::C2DSize size = child.GetSize();
  if (update)
  {
    // The final size of a relative child depends on this cell's size, which is still being worked
    // out here. Without update the size it has been given counts in full. A negative minimum
    // counts as 0.
    const Core::C2DSize minimum = child.GetMinSize();
    if (element.options.GetRelativeWidth() >= 0.0)
      size.width = minimum.width > 0 ? minimum.width : 0;
    if (element.options.GetRelativeHeight() >= 0.0)
      size.height = minimum.height > 0 ? minimum.height : 0;
  }
  return ScaledSize(size, child.GetScaling());
}

Core::C2DDoublePoint CBaseGroupLayoutCell::ComputeChildOrigin(const Core::C2DDoublePoint& origin,
                                                              const Core::C2DPoint& childPosition,
                                                              double absoluteScaling) const
{
  const double ownScaling = GetScaling();
  // The margin and child position are scaled by the cell's full scaling, but the offset by that
  // scaling without the cell's own part. With an absolute scaling of 3 and an own scaling of 1.5,
  // k is 2. An own scaling of 0 would divide by zero, so k is 1 then.
  const double k = ownScaling == 0.0 ? 1.0 : absoluteScaling / ownScaling;
  const Core::C2DVector offset = GetOffset();
  return Core::C2DDoublePoint(
    origin.x + absoluteScaling * (m_hMargin + childPosition.x) + k * offset.x,
    origin.y + absoluteScaling * (m_vMargin + childPosition.y) + k * offset.y);
}

} // namespace Korva::Layout
