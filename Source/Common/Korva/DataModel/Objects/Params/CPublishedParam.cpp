/*
 * Turns polling of a published block into change events by comparing each value read with the last
 * one seen.
 */
#include "Korva/DataModel/Objects/Params/CPublishedParam.h"

#include "Korva/DataModel/Capture/StoredValues.h"

namespace Korva::DataModel::Objects {

CPublishedParam::CPublishedParam(const CPublishedValues& values, int index)
    : m_values(values), m_index(index), m_notified(values.Load(index))
{}

char* CPublishedParam::GetValueAsText() const
{
  return TStoredValue<IConstParamInfo>::Text(m_info, GetValue());
}

void CPublishedParam::NotifyIfChanged()
{
  // Read once, so the value compared is the value remembered even if the producer stores
  // meanwhile.
  const double value = GetValue();
  if (CPublishedValues::SameBits(value, m_notified))
    return;
  m_notified = value;
  m_changed.Notify();
}

} // namespace Korva::DataModel::Objects
