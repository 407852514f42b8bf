/*
 * Carries parameter values set on other threads into the end set of the record that the core
 * processes. Marking takes no lock: it sets a bit and a flag, and a later collect under the state
 * lock exchanges them and copies only values that differ. A block then computes its ramps from
 * that end set, and the commit after the block ends the cycle. A ramp that a slope limit cut short
 * asks for another collect, without a new mark.
 */
#include "Korva/Audio/Plugin/Processing/CParameterTransfer.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/DataModel/MetadataItems.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Korva::Audio::Plugin {

CParameterTransfer::CParameterTransfer(const DSP::IFilter& core, int changeSlots, CChangeSignal* changes)
    : m_changes(changes), m_marksCount(core.GetInputParamsInfo().GetCount()),
      m_lastValues(static_cast<size_t>(core.GetInputParamsInfo().GetCount()), 0.0),
      m_riseLimits(core.GetInputParamsInfo().GetCount()), m_fallLimits(core.GetInputParamsInfo().GetCount())
{
  // Rounds up: 65 parameters need (65 + 63) / 64 = 2 words.
  const int words = (m_marksCount + kMarksPerWord - 1) / kMarksPerWord;
  m_marks = std::make_unique<CMarksWord[]>(static_cast<size_t>(words));
  for (int w = 0; w < words; ++w)
    m_marks[w].store(0, std::memory_order_relaxed);
  m_variations.PrepareForFilter(core, changeSlots);
}

// Index 70 sets bit 6 of word 1. The signal is raised last, once mark and flag are both stored.
void CParameterTransfer::MarkChanged(int index)
{
  // The mark before the flag: a reader that sees the flag finds the mark.
  // The flag alone (an index outside) still has the private parameters read.
  if (index >= 0 && index < m_marksCount)
    m_marks[index / kMarksPerWord].fetch_or(uint64_t{1} << (index % kMarksPerWord), std::memory_order_release);
  m_inputsChanged.store(true, std::memory_order_release);
  if (m_changes != nullptr)
    m_changes->Raise();
}

void CParameterTransfer::PrepareForFilter(const DSP::IFilter& core, int changeSlots)
{
  m_variations.PrepareForFilter(core, changeSlots);
}

void CParameterTransfer::Restart(const CParamInfos& infos, double sampleRate)
{
  // At a rate of zero or below the earlier limits stay in place.
  if (sampleRate > 0.0)
  {
    const int count = std::min(infos.GetCount(), m_riseLimits.GetCount());
    for (int j = 0; j < count; ++j)
    {
      double rise = 0.0;
      double fall = 0.0;
      const DataModel::Objects::IConstParamInfo& info = *infos.GetAt(j);
      const bool stepped =
          info.GetType() == DataModel::Objects::kBoolean || info.GetType() == DataModel::Objects::kTrigger;
      double slope = 0.0;
      // Sets both directions, so this must come before min_slope, which replaces the fall alone.
      // At 48000 Hz a max_slope of 96 gives 0.002 per sample; a min_slope of -480 then makes the
      // fall 0.01.
      if (!stepped && DataModel::ReadMetadataParam(info.GetMetadata(), "max_slope", slope))
        rise = fall = slope / sampleRate;
      if (!stepped && DataModel::ReadMetadataParam(info.GetMetadata(), "min_slope", slope))
        fall = -slope / sampleRate;
      m_riseLimits.SetValue(j, rise);
      m_fallLimits.SetValue(j, fall);
    }
  }
  // Until a block has run, RampLocked passes no limits, so the first values are not ramped up from
  // old ones.
  m_processed = false;
  m_transferredOnce.store(false, std::memory_order_relaxed);
}

const DSP::IConstFilterPropertiesVariations* CParameterTransfer::CollectLocked(CParams* inputParams,
                                                                              const CPrivateParams& privateParams,
                                                                              bool objectsChanged)
{
  // Cleared before the marks are read: a MarkChanged arriving later sets it again, and the next
  // collect finds that mark.
  const bool inputsChanged = m_inputsChanged.exchange(false, std::memory_order_acq_rel);
  // Strings, curves, surfaces and custom properties changed on other threads
  // all count as changes, or an edit of a curve alone would never reach the
  // core.
  bool changed = objectsChanged;
  DSP::CFilterProperties& end = m_variations.GetEnd();
  const int count = std::min(m_marksCount, end.GetCount(DSP::kInputParamsGroup));
  if (!m_transferredOnce.load(std::memory_order_relaxed) || inputsChanged)
  {
    if (inputParams != nullptr)
    {
      // One less for "Bypass" at position 0; a list holding nothing else reads nothing.
      const int readable = std::min(count, inputParams->GetCount() - 1);
      if (readable > 0)
        changed = ReadMarkedLocked(*inputParams, readable, end) || changed;
    }
    // Private parameters carry no marks, so each one is compared.
    const int privateCount =
        std::min(static_cast<int>(privateParams.size()), end.GetCount(DSP::kPrivateInputParamsGroup));
    for (int i = 0; i < privateCount; ++i)
    {
      const double value = privateParams[static_cast<size_t>(i)]->GetValue();
      if (value != end.GetPrivateInputParamsValues().GetValue(i) || std::isnan(value))
      {
        end.GetPrivateInputParamsValues().SetValue(i, value);
        end.GetFlags(DSP::kPrivateInputParamsGroup).GetItem(i).SetDirty();
        changed = true;
      }
    }
  }
  if (m_reapply.load(std::memory_order_relaxed))
  {
    // A ramp held back by its slope limit goes on towards the value read.
    for (int i = 0; i < count; ++i)
    {
      // Parameters just read already match and are skipped, unless the value is NaN, which never
      // equals itself.
      if (m_lastValues[static_cast<size_t>(i)] == end.GetInputParamsValues().GetValue(i))
        continue;
      end.GetInputParamsValues().SetValue(i, m_lastValues[static_cast<size_t>(i)]);
      end.GetFlags(DSP::kInputParamsGroup).GetItem(i).SetDirty();
      changed = true;
    }
    m_reapply.store(false, std::memory_order_relaxed);
  }
  if (m_transferredOnce.load(std::memory_order_relaxed))
    return changed ? &m_variations : nullptr;
  // The comparisons above leave values equal to the end set unflagged, yet the core has not had
  // them. This repeats on each collect until NoteApplied is called.
  for (const int group : {DSP::kInputParamsGroup, DSP::kPrivateInputParamsGroup})
    for (int i = 0; i < end.GetCount(group); ++i)
      end.GetFlags(group).GetItem(i).SetDirty();
  return &m_variations;
}

bool CParameterTransfer::ReadMarkedLocked(CParams& inputParams, int count, DSP::CFilterProperties& end)
{
  bool changed = false;
  for (int first = 0; first < count; first += kMarksPerWord)
  {
    const int inWord = std::min(kMarksPerWord, count - first);
    // With count 70 the second word has inWord 6 and mask 0x3F. A full word is handled apart
    // because shifting by 64 is undefined.
    const uint64_t mask = inWord == kMarksPerWord ? ~uint64_t{0} : (uint64_t{1} << inWord) - 1;
    CMarksWord& word = m_marks[first / kMarksPerWord];
    // One exchange per word; a last partial word keeps the marks past count.
    uint64_t marked = mask == ~uint64_t{0} ? word.exchange(0, std::memory_order_acq_rel)
                                           : word.fetch_and(~mask, std::memory_order_acq_rel) & mask;
    if (!m_transferredOnce.load(std::memory_order_relaxed))
      marked = mask;
    // Each pass clears the lowest set bit. The read stands left of the || so that it runs even
    // when changed is already true.
    for (; marked != 0; marked &= marked - 1)
      changed = ReadOneLocked(inputParams, first + std::countr_zero(marked), end) || changed;
  }
  return changed;
}

bool CParameterTransfer::ReadOneLocked(CParams& inputParams, int index, DSP::CFilterProperties& end)
{
  const double value = inputParams.GetAt(index + 1)->GetValue();
  // Stored even when the end set already matches: if a ramp to 1.0 is held at 0.4 and the user
  // sets 0.4, the old target must not be resumed.
  m_lastValues[static_cast<size_t>(index)] = value;
  if (value == end.GetInputParamsValues().GetValue(index) && !std::isnan(value))
    return false;
  end.GetInputParamsValues().SetValue(index, value);
  end.GetFlags(DSP::kInputParamsGroup).GetItem(index).SetDirty();
  return true;
}

void CParameterTransfer::RampLocked(int samples)
{
  const bool ramp = m_processed;
  const bool heldBack =
      m_variations.ComputeVariations(samples, ramp ? &m_riseLimits : nullptr, ramp ? &m_fallLimits : nullptr);
  // Makes HasPendingChanges true, so the next block collects again.
  m_reapply.store(heldBack, std::memory_order_relaxed);
  m_changesTaken = true;
}

void CParameterTransfer::CommitTakenChanges()
{
  m_variations.Commit(/*clearBoth=*/true);
  // A second Release in the same block then commits nothing.
  m_changesTaken = false;
}

} // namespace Korva::Audio::Plugin
