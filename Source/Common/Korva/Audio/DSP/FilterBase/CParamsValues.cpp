/*
 * Bounds-checked access to an array whose capacity, set at construction, limits every later
 * SetCount.
 */
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"

#include <algorithm>

namespace Korva::Audio::DSP {

CParamsValues::CParamsValues(int count, const double* values)
{
  if (count <= 0)
    return;
  m_values.SetSize(count);
  for (int index = 0; index < count; ++index)
    m_values[index] = values != nullptr ? values[index] : 0.0;
}

void CParamsValues::SetCount(int count)
{
  // Clamping to the capacity keeps SetSize from reallocating: with a capacity of 8, a request for
  // 12 gives 8 and -1 gives 0.
  const int bounded = std::clamp(count, 0, m_values.GetCapacity());
  const int previous = m_values.GetSize();
  m_values.SetSize(bounded);
  // Entries regained by growing read 0.0, not their values from before the shrink.
  for (int index = previous; index < bounded; ++index)
    m_values[index] = 0.0;
}

double CParamsValues::GetValue(int index) const
{
  return index >= 0 && index < m_values.GetSize() ? m_values[index] : 0.0;
}

void CParamsValues::SetValue(int index, double value)
{
  if (index >= 0 && index < m_values.GetSize())
    m_values[index] = value;
}

} // namespace Korva::Audio::DSP
