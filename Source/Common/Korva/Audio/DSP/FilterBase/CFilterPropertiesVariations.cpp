/*
 * Turns the difference between two property sets into per-sample variations for a block and then
 * rolls the sets over to the next one. The caller writes new values into the end set and marks
 * them dirty, ComputeVariations derives the increments from those flags, and Commit makes the two
 * sets equal and swaps their roles. The start and end sets are reached through pointers that
 * Commit exchanges, so a reference obtained from GetStart or GetEnd changes its meaning there.
 * Room for the entries is made beforehand by Reserve.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"

#include <algorithm>

namespace Korva::Audio::DSP {

CFilterPropertiesVariations::CFilterPropertiesVariations(const CFilterPropertiesVariations& source)
    : IConstFilterPropertiesVariations()
{
  *this = source;
}

// The start and end pointers must refer to this object's own sets, so they are set anew; copying
// them would leave this record working on the source's sets.
CFilterPropertiesVariations& CFilterPropertiesVariations::operator=(const CFilterPropertiesVariations& source)
{
  if (this == &source)
    return *this;
  // The copy's start set is its copy of the source's start set.
  m_setA.CopyFrom(*source.m_start);
  m_setB.CopyFrom(*source.m_end);
  m_start = &m_setA;
  m_end = &m_setB;
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    const CVariations& entries = source.m_variations[group];
    m_variations[group].SetSize(entries.GetCount(), false);
    for (int index = 0; index < entries.GetCount(); ++index)
      m_variations[group].GetItem(index) = entries.GetItem(index);
  }
  return *this;
}

// Makes room by growing every entry and then shrinking it to 0, so any variations held before are
// dropped. At least one entry is prepared because ComputeVariations writes entry 0. The sets have
// to be sized first, as their counts decide how long an entry gets.
void CFilterPropertiesVariations::Reserve(int reserve)
{
  reserve = std::max(reserve, 1);
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    CVariations& entries = m_variations[group];
    const int values = std::max(m_setA.GetCount(group), m_setB.GetCount(group));
    // Entries are opened up to the full capacity, so slots left from an earlier, larger reserve
    // are prepared too: with capacity 4 and reserve 2, all four get their room.
    entries.SetSize(std::max(reserve, entries.GetItems().GetCapacity()), false);
    for (int index = 0; index < entries.GetCount(); ++index)
    {
      CDynamicParamsValues& entry = entries.GetItem(index);
      entry.SetSize(std::max(values, entry.GetCapacity()));
      entry.SetSize(0);
    }
    entries.SetSize(0, false);
  }
}

void CFilterPropertiesVariations::PrepareForFilter(const IFilter& filter, int reserve)
{
  m_setA.ResizeForFilter(filter);
  m_setB.ResizeForFilter(filter);
  Reserve(reserve);
}

void CFilterPropertiesVariations::ResetForFilter(const IFilter& filter, int reserve)
{
  m_start->InitFromFilter(filter);
  m_end->InitFromFilter(filter);
  // With a clean end set, ComputeVariations finds nothing to move, while the dirty start set still
  // makes HasChanges answer true.
  m_end->ClearAllDirty();
  Reserve(reserve);
}

void CFilterPropertiesVariations::ReleaseReferences()
{
  m_setA.ReleaseReferences();
  m_setB.ReleaseReferences();
}

// Going from 1.0 to 3.0 in 100 samples gives 0.02 per sample. With an increase limit of 0.01 the
// entry becomes 0.01 and the end value is rewritten to 1.0 + 0.01 * 100 = 2.0. The wanted 3.0 is
// then no longer in the record, so a caller that gets true has to keep its target elsewhere and
// ask for it again in a later block.
bool CFilterPropertiesVariations::ComputeParamsVariations(int group, int samplesCount,
                                                         const Containers::IConstValueVector<double>* increase,
                                                         const Containers::IConstValueVector<double>* decrease)
{
  CVariations& entries = m_variations[group];
  CFilterProperties::CDirtyFlags& flags = m_end->GetFlags(group);
  CDynamicParamsValues& startValues = m_start->GetParams(group);
  CDynamicParamsValues& endValues = m_end->GetParams(group);
  // A block of 0 samples gives increments of 0 instead of a division by zero.
  const double inverse = samplesCount != 0 ? 1.0 / samplesCount : 0.0;
  entries.SetSize(1, false);
  CDynamicParamsValues& entry = entries.GetItem(0);
  entry.SetSize(flags.GetCount());
  bool anyDirty = false;
  bool heldBack = false;
  const int startCount = startValues.GetCount();
  for (int index = 0; index < flags.GetCount(); ++index)
  {
    // The entry may still hold values from an earlier block, so unchanged parameters are written
    // as 0 too. A value without a counterpart in the start set has no ramp and is treated the same
    // way.
    if (!flags.GetItem(index).IsDirty() || index >= startCount)
    {
      entry.SetValue(index, 0.0);
      continue;
    }
    anyDirty = true;
    const double start = startValues.GetValue(index);
    const double variation = (endValues.GetValue(index) - start) * inverse;
    entry.SetValue(index, variation);
    if (variation > 0.0)
    {
      if (increase == nullptr || index >= increase->GetCount())
        continue;
      const double limit = increase->GetValue(index);
      if (limit != 0.0 && variation > limit)
      {
        entry.SetValue(index, limit);
        endValues.SetValue(index, start + limit * samplesCount);
        heldBack = true;
      }
    }
    else if (variation < 0.0 && decrease != nullptr && index < decrease->GetCount())
    {
      // Decrease limits are positive amounts. From 1.0 to -1.0 in 100 samples is -0.02 per sample;
      // a limit of 0.005 turns that into -0.005 and an end value of 0.5.
      const double limit = decrease->GetValue(index);
      if (limit != 0.0 && -variation > limit)
      {
        entry.SetValue(index, -limit);
        endValues.SetValue(index, start - limit * samplesCount);
        heldBack = true;
      }
    }
  }
  // A dirty value that equals its start value still keeps the entry, filled with 0; only a group
  // without dirty values ends up with none.
  if (!anyDirty)
    entries.SetSize(0, false);
  return heldBack;
}

// Objects have no difference to divide, so a changed one gets the share of the block that a sample
// covers: 0.25 for 4 samples.
void CFilterPropertiesVariations::ComputeObjectsVariations(int group, int samplesCount)
{
  CVariations& entries = m_variations[group];
  CFilterProperties::CDirtyFlags& flags = m_end->GetFlags(group);
  const double inverse = samplesCount != 0 ? 1.0 / samplesCount : 0.0;
  entries.SetSize(1, false);
  CDynamicParamsValues& entry = entries.GetItem(0);
  entry.SetSize(flags.GetCount());
  bool anyDirty = false;
  for (int index = 0; index < flags.GetCount(); ++index)
  {
    const bool dirty = flags.GetItem(index).IsDirty();
    anyDirty = anyDirty || dirty;
    entry.SetValue(index, dirty ? inverse : 0.0);
  }
  if (!anyDirty)
    entries.SetSize(0, false);
}

bool CFilterPropertiesVariations::ComputeVariations(int samplesCount,
                                                    const Containers::IConstValueVector<double>* maxIncreaseRates,
                                                    const Containers::IConstValueVector<double>* maxDecreaseRates)
{
  const bool heldBack = ComputeParamsVariations(kInputParamsGroup, samplesCount, maxIncreaseRates, maxDecreaseRates);
  ComputeParamsVariations(kPrivateInputParamsGroup, samplesCount, nullptr, nullptr);
  // Relies on the object groups being numbered after the two parameter groups.
  for (int group = kInputStringsGroup; group < kPropertyGroupsCount; ++group)
    ComputeObjectsVariations(group, samplesCount);
  return heldBack;
}

// Copies the dirty end values into the start set and then swaps the two, so both hold the same
// values. With start {1, 5}, end {3, 5} and flag 0 set, both finish as {3, 5}. A value written to
// the end set without its flag is not copied and would leave the sets different.
void CFilterPropertiesVariations::Commit(bool clearBoth)
{
  CFilterProperties& start = *m_start;
  const CFilterProperties& end = *m_end;
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    const CFilterProperties::CDirtyFlags& endFlags = m_end->GetFlags(group);
    const int count = std::min(start.GetCount(group), endFlags.GetCount());
    for (int index = 0; index < count; ++index)
      if (endFlags.GetItem(index).IsDirty())
        start.CopyValue(end, group, index);
  }
  std::swap(m_start, m_end);
  // Without clearBoth, the new start set keeps the flags of what changed in the block just
  // finished, and HasChanges goes on answering true for them.
  if (clearBoth)
    m_start->ClearAllDirty();
  m_end->ClearAllDirty();
  for (CVariations& entries : m_variations)
    entries.SetSize(0, false);
}

namespace {

bool IsAllZero(const Containers::IConstValueVector<double>& values, int count)
{
  for (int index = 0; index < count; ++index)
    if (values.GetValue(index) != 0.0) // a NaN counts as a value
      return false;
  return true;
}

// Entry 0 gives the number of values of every entry.
bool HasVariation(const IConstFilterPropertiesVariations::Variations& entries)
{
  if (entries.GetCount() == 0)
    return false;
  const int count = entries.GetAt(0)->GetCount();
  for (int index = 0; index < entries.GetCount(); ++index)
    if (!IsAllZero(*entries.GetAt(index), std::min(count, entries.GetAt(index)->GetCount())))
      return true;
  return false;
}

} // namespace

// Stops at the last entry with a value other than 0, so zero entries before it keep their place:
// {0.1}, {0}, {0} shrinks to one entry, {0}, {0.1} stays at two.
void CFilterPropertiesVariations::TrimZeroVariations(CVariations& variations)
{
  int count = variations.GetCount();
  while (count > 0 && IsAllZero(variations.GetItem(count - 1), variations.GetItem(count - 1).GetCount()))
    --count;
  variations.SetSize(count, false);
}

bool IConstFilterPropertiesVariations::HasChanges() const
{
  if (HasDirtyProperties(GetStartProperties()) || HasDirtyProperties(GetEndProperties()))
    return true;
  for (int group = 0; group < kPropertyGroupsCount; ++group)
    if (HasVariation(GetVariations(group)))
      return true;
  return false;
}

// The sets count their flags, and a group without entries has no variation
// to look at.
bool CFilterPropertiesVariations::HasChanges() const
{
  // The qualified calls skip virtual dispatch, which is possible because both members are plain
  // CFilterProperties objects.
  if (m_start->CFilterProperties::IsAnyDirty() || m_end->CFilterProperties::IsAnyDirty())
    return true;
  for (const CVariations& entries : m_variations)
    if (entries.GetItems().GetCount() != 0 && HasVariation(entries))
      return true;
  return false;
}

} // namespace Korva::Audio::DSP
