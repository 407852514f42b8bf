/*
 * Carries a change in one cell to the part of the layout tree it affects. Setters store a value,
 * mark the layout or the position dirty, and go on to InvalidateLayout, RequestRelayout or
 * Reposition; SetSize stops at the mark and the event. While the cell is inactive the marks stay,
 * until SetActive with layoutNow or EndLayoutChange lets ResumeAfterChange act on them.
 * InvalidateLayout settles the size with UpdateSize, then hands over to the parent or arranges the
 * cell itself. UpdateSize and Arrange are left to derived classes.
 */
#include "Korva/Layout/CLayoutCell.h"

#include "Korva/Layout/IGroupLayoutCell.h"
#include "Korva/Layout/LayoutArithmetic.h"

#include <algorithm>
#include <cmath>

namespace Korva::Layout {

CLayoutCell::CLayoutCell()
{
  // A new cell starts dirty, so its first activation with layoutNow lays it out even if no setter
  // was called.
  m_layoutDirty.SetDirty();
}

// A negative bound means no limit on that side. With a maximum width of 50 and a minimum of 80, a
// width of 100 becomes 50 and then 80.
Core::C2DSize CLayoutCell::ClampedToBounds(Core::C2DSize size) const
{
  if (m_maxSize.width >= 0)
    size.width = std::min(size.width, m_maxSize.width);
  if (m_maxSize.height >= 0)
    size.height = std::min(size.height, m_maxSize.height);
  // The minimum comes last, so it wins over a smaller maximum.
  if (m_minSize.width >= 0)
    size.width = std::max(size.width, m_minSize.width);
  if (m_minSize.height >= 0)
    size.height = std::max(size.height, m_minSize.height);
  return size;
}

// A fixed side keeps its present value, though the bounds still apply to it. No layout is started
// here, so a container can size its children in the middle of its own arrangement.
void CLayoutCell::SetSize(const Core::C2DSize& size)
{
  Core::C2DSize wanted = size;
  if (m_fixedWidth)
    wanted.width = m_size.width;
  if (m_fixedHeight)
    wanted.height = m_size.height;
  wanted = ClampedToBounds(wanted);
  if (wanted == m_size)
    return;
  m_size = wanted;
  m_layoutDirty.SetDirty();
  m_sizeChangedEvent.Notify();
}

void CLayoutCell::Layout(const Core::C2DDoublePoint& origin)
{
  UpdateSize();
  Arrange(origin, Core::C2DPoint(0, 0));
}

void CLayoutCell::UpdateLayout()
{
  Layout(m_origin);
}

void CLayoutCell::UpdateShown(bool) {}

ILayoutCell* CLayoutCell::GetParent() const
{
  return m_parent;
}

void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* options)
{
  m_parent = parent;
  m_ownOptions = options;
}

void CLayoutCell::Detach()
{
  if (m_parent == nullptr)
    return;
  m_ownOptions = nullptr;
  // RemoveCell may compare GetParent() with itself, so m_parent is cleared only afterwards.
  // Passing false keeps an owned cell alive; the next line still writes to it.
  m_parent->RemoveCell(this, false);
  m_parent = nullptr;
}

void CLayoutCell::SetDisplayed(bool displayed)
{
  if (displayed == m_displayed)
    return;
  m_displayed = displayed;
  // A cell that was just hidden fails the m_displayed tests in InvalidateLayout, so this flag is
  // what makes the parent close the gap.
  m_displayChanged = true;
  InvalidateLayout();
}

bool CLayoutCell::IsDisplayedInHierarchy() const
{
  return m_displayed && (m_parent == nullptr || m_parent->IsDisplayedInHierarchy());
}

// A scaling that is not a finite number is stored as the default 1, but still
// counts as a change, as a NaN never equals the stored value.
void CLayoutCell::SetScaling(double scaling)
{
  if (!std::isnan(scaling) && scaling == m_scaling)
    return;
  m_scaling = SanitizedScaling(scaling);
  m_scalingChanged = true;
  InvalidateLayout();
}

double CLayoutCell::GetAbsoluteScaling() const
{
  return m_parent == nullptr ? m_scaling : m_scaling * m_parent->GetAbsoluteScaling();
}

// A dirty layout goes first because InvalidateLayout also leads to an Arrange; a dirty position
// alone needs no new sizes.
void CLayoutCell::ResumeAfterChange()
{
  if (m_layoutDirty.IsDirty())
    InvalidateLayout();
  else if (m_positionDirty.IsDirty())
    Reposition();
}

void CLayoutCell::SetActive(bool active, bool layoutNow)
{
  m_active = active;
  if (active && layoutNow)
    ResumeAfterChange();
}

void CLayoutCell::ArrangeInPlace()
{
  Arrange(m_origin, m_position);
}

void CLayoutCell::InvalidateLayout()
{
  m_layoutDirty.SetDirty();
  if (!m_active)
    return;
  // If notifications were already off, an outer caller is holding them back and turns them on
  // later, so they stay off at the end.
  const bool previous = EnableNotifications(false);
  const Core::C2DSize oldSize = GetSize();
  UpdateSize();
  // A relative or flexible child gets its size from its parent, not from itself.
  if (m_ownOptions != nullptr && m_ownOptions->GetFlex() == 0.0)
  {
    Core::C2DSize size = GetSize();
    const bool relativeWidth = m_ownOptions->GetRelativeWidth() >= 0.0;
    const bool relativeHeight = m_ownOptions->GetRelativeHeight() >= 0.0;
    if (relativeWidth)
      size.width = oldSize.width;
    if (relativeHeight)
      size.height = oldSize.height;
    SetSize(size);
    // The parent dictates both scaled sides, so a new scaling does not change the space taken
    // there and need not be reported upwards.
    if (relativeWidth && relativeHeight)
      m_scalingChanged = false;
  }
  const bool reachesParent = m_relayoutPending || (m_displayed && GetSize() != oldSize) ||
                             (m_displayed && m_scalingChanged) || m_displayChanged;
  if (m_parent != nullptr && reachesParent)
    m_parent->InvalidateLayout();
  else
    ArrangeInPlace();
  m_displayChanged = false;
  m_scalingChanged = false;
  m_relayoutPending = false;
  if (previous)
    EnableNotifications(true);
}

// Turning notifications off saves size and position; turning them on again sends an event only for
// what differs. A width going from 10 to 20 and back to 10 in between stays silent. A repeated
// call with the same state returns early, which keeps the first saved values.
bool CLayoutCell::EnableNotifications(bool enable)
{
  const bool previous = m_notificationsEnabled;
  if (enable == previous)
    return previous;
  m_notificationsEnabled = enable;
  m_sizeChangedEvent.EnableNotifications(enable);
  m_positionChangedEvent.EnableNotifications(enable);
  if (enable)
  {
    if (GetSize() != m_savedSize)
      m_sizeChangedEvent.Notify();
    if (GetPosition() != m_savedPosition)
      m_positionChangedEvent.Notify();
  }
  else
  {
    m_savedPosition = GetPosition();
    m_savedSize = GetSize();
  }
  return previous;
}

// Calls nest: only the outermost one saves the active state, and only its matching EndLayoutChange
// restores it and catches up on the changes.
void CLayoutCell::BeginLayoutChange()
{
  if (m_changeNesting++ == 0)
  {
    m_savedActive = IsActive();
    m_active = false;
  }
}

void CLayoutCell::EndLayoutChange()
{
  if (m_changeNesting == 0)
    return;
  if (--m_changeNesting == 0 && m_savedActive)
  {
    m_active = true;
    ResumeAfterChange();
  }
}

void CLayoutCell::SetFixedSize(const Core::C2DSize& size)
{
  m_fixedWidth = true;
  m_fixedHeight = true;
  if (size == m_size)
    return;
  const Core::C2DSize clamped = ClampedToBounds(size);
  if (clamped == m_size)
    return;
  // Written directly, since SetSize would keep the old value of a side that is now fixed.
  m_size = clamped;
  RequestRelayout();
}

// Fixes one side; the other keeps its value and its freedom.
void CLayoutCell::FixSide(bool height, const Core::C2DSize& size)
{
  (height ? m_fixedHeight : m_fixedWidth) = true;
  int& current = height ? m_size.height : m_size.width;
  const int wanted = height ? size.height : size.width;
  if (wanted == current)
    return;
  const Core::C2DSize bounded =
    ClampedToBounds(height ? Core::C2DSize(m_size.width, wanted) : Core::C2DSize(wanted, m_size.height));
  const int clamped = height ? bounded.height : bounded.width;
  if (clamped == current)
    return;
  current = clamped;
  RequestRelayout();
}

void CLayoutCell::SetFixedWidth(const Core::C2DSize& size)
{
  FixSide(false, size);
}

void CLayoutCell::SetFixedHeight(const Core::C2DSize& size)
{
  FixSide(true, size);
}

void CLayoutCell::SetMaxSize(const Core::C2DSize& size)
{
  if (size == m_maxSize)
    return;
  m_maxSize = size;
  InvalidateLayout();
}

void CLayoutCell::SetMinSize(const Core::C2DSize& size)
{
  if (size == m_minSize)
    return;
  m_minSize = size;
  InvalidateLayout();
}

void CLayoutCell::SetOffset(const Core::C2DVector& offset)
{
  if (offset == m_offset)
    return;
  m_offset = offset;
  Reposition();
}

void CLayoutCell::RequestRelayout()
{
  m_layoutDirty.SetDirty();
  // m_size already holds the new value, so a later InvalidateLayout could see no difference. The
  // pending flag makes an inactive cell still reach its parent once it resumes.
  m_relayoutPending = true;
  m_sizeChangedEvent.Notify();
  if (!m_active)
    return;
  m_relayoutPending = false;
  if (m_parent != nullptr)
    m_parent->InvalidateLayout();
  else
  {
    UpdateSize();
    ArrangeInPlace();
  }
}

void CLayoutCell::Reposition()
{
  m_positionDirty.SetDirty();
  if (m_active)
    ArrangeInPlace();
}

Core::C2DSize CLayoutCell::GetScaledCellSize(const ILayoutCell* cell)
{
  if (cell == nullptr)
    return Core::C2DSize(0, 0);
  return ScaledSize(cell->GetSize(), cell->GetScaling());
}

void CLayoutCell::SetScaledCellSize(ILayoutCell* cell, const Core::C2DSize& scaled)
{
  if (cell == nullptr)
    return;
  cell->SetSize(UnscaledSize(scaled, cell->GetScaling()));
}

void CLayoutCell::SetPositionAndClear(const Core::C2DPoint& position)
{
  // The mark is cleared even when the position stays the same, and before listeners run, so they
  // find the position settled.
  m_positionDirty.ClearDirty();
  if (position == m_position)
    return;
  m_position = position;
  m_positionChangedEvent.Notify();
}

} // namespace Korva::Layout
