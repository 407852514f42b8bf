/*
 * Construction and assignment of the value vector, by block copy from raw doubles or one GetValue
 * call at a time from another vector type.
 */
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"

#include <cstring>

namespace Korva::Audio::DSP {

CDynamicParamsValues::CDynamicParamsValues(int count, const double* values) : m_values(Core::CStepGrowthStrategy(1))
{
  m_values.SetSize(count);
  // With no values given, the elements stay uninitialised, so the caller must write them before
  // reading.
  if (values != nullptr && count > 0)
    std::memcpy(m_values.GetBuffer(), values, static_cast<size_t>(count) * sizeof(double));
}

CDynamicParamsValues::CDynamicParamsValues(const CDynamicParamsValues& source) : m_values(Core::CStepGrowthStrategy(1))
{
  m_values = source.m_values;
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const CDynamicParamsValues& source)
{
  if (this != &source)
    m_values = source.m_values;
  return *this;
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const Containers::IConstValueVector<double>& source)
{
  if (this == &source)
    return *this;
  const int count = source.GetCount();
  // Not shrinking keeps the capacity for later, larger assignments.
  m_values.SetSize(count, false);
  for (int index = 0; index < count; ++index)
    m_values[index] = source.GetValue(index);
  return *this;
}

} // namespace Korva::Audio::DSP
