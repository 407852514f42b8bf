/*
 * Keeps parameter values in processing units and moves them sample by sample. Record 0 holds the
 * current values, and each higher record holds the increments of the one below. SetCurrent fills
 * record 0, BeginBlock loads the increments, and Advance applies them once per sample until
 * EndBlock clears the order count.
 */
#include "Korva/Audio/DSP/Filters/Frames/CRampedParamValues.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

CRampedParamValues::CRampedParamValues(std::initializer_list<EUnit> units)
    : m_count(static_cast<int>(std::min(units.size(), static_cast<size_t>(kMaxParams))))
{
  std::copy_n(units.begin(), m_count, m_units.begin());
  for (int index = 0; index < m_count; ++index)
    if (m_units[static_cast<size_t>(index)] == EUnit::kDecibels)
      m_records[0][static_cast<size_t>(index)] = 1.0;
}

// Serves values and increments alike, since the linear units scale a step as they scale a value,
// and a step in decibels becomes a gain factor. At 48000 Hz, 10 ms becomes 480 samples.
void CRampedParamValues::Convert(const Containers::IConstValueVector<double>& values, double sampleRate,
                                 Record& record) const
{
  for (int index = 0; index < m_count; ++index)
  {
    const double value = values.GetValue(index);
    double& target = record[static_cast<size_t>(index)];
    switch (m_units[static_cast<size_t>(index)])
    {
    case EUnit::kNone:
      break;
    case EUnit::kPlain:
      target = value;
      break;
    case EUnit::kMilliseconds:
      target = value * 0.001 * sampleRate;
      break;
    case EUnit::kPercent:
      target = value * 0.01;
      break;
    case EUnit::kDecibels:
      target = Math::FunctionsLibrary::FromdB(value);
      break;
    }
  }
}

bool CRampedParamValues::SetCurrent(const Containers::IConstValueVector<double>& values, double sampleRate)
{
  if (values.GetCount() < m_count)
    return false;
  Convert(values, sampleRate, m_records[0]);
  return true;
}

void CRampedParamValues::BeginBlock(const FilterProcessRecord& record, double sampleRate)
{
  m_orders = TakeVariationRows(record, m_records.data(), kMaxOrders,
                               [this, sampleRate](const Containers::IConstValueVector<double>& increments, Record& ramp) {
                                 // A row too short for the parameters is refused before anything
                                 // is converted.
                                 if (increments.GetCount() < m_count)
                                   return false;
                                 Convert(increments, sampleRate, ramp);
                                 return true;
                               });
}

void CRampedParamValues::Advance()
{
  // The highest order moves first, so each record adds an increment already updated for this
  // sample. With value 0, step 1 and second-order step 2, the step becomes 3 and the value 3, then
  // 5 and 8. With no orders the values stay put.
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[static_cast<size_t>(order)];
    const Record& next = m_records[static_cast<size_t>(order + 1)];
    for (int index = 0; index < m_count; ++index)
    {
      const auto i = static_cast<size_t>(index);
      if (m_units[i] == EUnit::kDecibels)
        record[i] *= next[i];
      else if (m_units[i] != EUnit::kNone)
        record[i] += next[i];
    }
  }
}

} // namespace Korva::Audio::DSP::Filters
