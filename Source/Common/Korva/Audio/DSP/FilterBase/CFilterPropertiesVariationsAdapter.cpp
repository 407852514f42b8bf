/*
 * Shows a window of a variations record by narrowing its start set, end set and variation entries
 * to the same range. Attach binds the record and opens every group whole, and SetRange then
 * rebuilds one group's windows from the entries present at that moment.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariationsAdapter.h"

#include <algorithm>

namespace Korva::Audio::DSP {

namespace {

bool WindowIsAllZero(const Containers::IConstValueVector<double>& window)
{
  for (int index = 0; index < window.GetCount(); ++index)
    if (window.GetValue(index) != 0.0) // a NaN counts as a value
      return false;
  return true;
}

} // namespace

// Holds on to the sets that are start and end right now. A record that swaps them, as
// CFilterPropertiesVariations::Commit does, has to be attached again afterwards.
void CFilterPropertiesVariationsAdapter::Attach(const IConstFilterPropertiesVariations* source)
{
  m_source = source;
  m_start.SetSource(source != nullptr ? &source->GetStartProperties() : nullptr);
  m_end.SetSource(source != nullptr ? &source->GetEndProperties() : nullptr);
  for (int group = 0; group < kPropertyGroupsCount; ++group)
    SetRange(group, 0, -1);
}

// Grows each list and restores its count, leaving room for SetRange to use later.
void CFilterPropertiesVariationsAdapter::ReserveVariations(int count)
{
  for (CWindows& windows : m_variations)
  {
    const int current = windows.GetCount();
    windows.SetSize(std::max(count, current), false);
    windows.SetSize(current, false);
  }
}

void CFilterPropertiesVariationsAdapter::SetRange(int group, int first, int count)
{
  if (group < 0 || group >= kPropertyGroupsCount)
    return;
  m_start.SetRange(group, first, count);
  m_end.SetRange(group, first, count);
  CWindows& windows = m_variations[group];
  if (m_source == nullptr)
  {
    windows.SetSize(0, false);
    return;
  }
  const Variations& entries = m_source->GetVariations(group);
  windows.SetSize(entries.GetCount(), false);
  for (int index = 0; index < entries.GetCount(); ++index)
    windows.GetItem(index) = CWindow(entries.GetAt(index), first, count);
  // A whole group mirrors the source's entries, even those that are all 0.
  if (first == 0 && count == -1)
    return;
  // In a part of a group, trailing entries may have nothing left to show: {0, 0, 0.02} seen
  // through its first two values is all 0, so the group reports no entry.
  int kept = windows.GetCount();
  while (kept > 0 && WindowIsAllZero(windows.GetItem(kept - 1)))
    --kept;
  windows.SetSize(kept, false);
}

} // namespace Korva::Audio::DSP
