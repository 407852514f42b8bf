/*
 * Stores the layout wishes of one child and notifies the changed event when a setter alters a
 * value. Numbers with a fraction pass through a sanitising function and SetDouble before they are
 * stored.
 */
#include "Korva/Layout/CLayoutOptions.h"

#include "Korva/Layout/LayoutArithmetic.h"

#include <cmath>

namespace Korva::Layout {

// The event is left out of the list and so starts without listeners: a container that copies
// options into its entry adds its own listener there.
CLayoutOptions::CLayoutOptions(const CLayoutOptions& other)
  : m_hAlign(other.m_hAlign)
  , m_vAlign(other.m_vAlign)
  , m_hPosition(other.m_hPosition)
  , m_vPosition(other.m_vPosition)
  , m_hasHPosition(other.m_hasHPosition)
  , m_hasVPosition(other.m_hasVPosition)
  , m_relativeWidth(other.m_relativeWidth)
  , m_relativeHeight(other.m_relativeHeight)
  , m_flex(other.m_flex)
{
}

void CLayoutOptions::SetVAlign(Core::Align::EVAlign align)
{
  if (align == m_vAlign)
    return;
  m_vAlign = align;
  m_changedEvent.Notify();
}

void CLayoutOptions::SetHAlign(Core::Align::EHAlign align)
{
  if (align == m_hAlign)
    return;
  m_hAlign = align;
  m_changedEvent.Notify();
}

void CLayoutOptions::SetHPosition(int position)
{
  // The flag is tested too, so a first call with 0, the initial value, still counts as setting a
  // position.
  if (position == m_hPosition && m_hasHPosition)
    return;
  m_hPosition = position;
  m_hasHPosition = true;
  m_changedEvent.Notify();
}

void CLayoutOptions::SetVPosition(int position)
{
  if (position == m_vPosition && m_hasVPosition)
    return;
  m_vPosition = position;
  m_hasVPosition = true;
  m_changedEvent.Notify();
}

// A NaN given always counts as a change (it never equals the stored value),
// though what is stored is its sanitised form.
void CLayoutOptions::SetDouble(double& field, double given, double sanitized)
{
  // An infinite flex is sanitised to 0, so it is no change when the field already holds 0.
  if (!std::isnan(given) && field == sanitized)
    return;
  field = sanitized;
  m_changedEvent.Notify();
}

void CLayoutOptions::SetRelativeWidth(double fraction)
{
  SetDouble(m_relativeWidth, fraction, SanitizedRelativeSize(fraction));
}

void CLayoutOptions::SetRelativeHeight(double fraction)
{
  SetDouble(m_relativeHeight, fraction, SanitizedRelativeSize(fraction));
}

void CLayoutOptions::SetFlex(double flex)
{
  SetDouble(m_flex, flex, SanitizedFlex(flex));
}

} // namespace Korva::Layout
