/*
 * Computes the steps of a timed glide: StartTransition fixes both end points, and ApplyProgress
 * then places the destination between them for a given fraction.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamTimeLink.h"

namespace Korva::DataModel::Objects {

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timers, IConstCaptureParam* source,
                                             ICaptureParam* destination)
    : TCaptureObjectTimeLink(timers, source, destination)
{}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::StartTransition()
{
  if (GetSource() == nullptr || GetDestination() == nullptr)
    return false;
  // Both ends are frozen here, so a later move of the source does not bend a glide under way.
  // Equal ends return false, as there is nothing to glide.
  m_startValue = GetDestination()->GetValue();
  m_targetValue = GetSource()->GetValue();
  return m_startValue != m_targetValue;
}

bool CCaptureParamTimeLink::ApplyProgress(double fraction)
{
  ICaptureParam* destination = GetDestination();
  if (destination == nullptr)
    return true;
  // Already at the target, so nothing is written. Otherwise, from 2 to 6, a fraction of 0.25 gives
  // 4 * 0.25 + 2 = 3.
  if (destination->GetValue() == m_targetValue)
    return false;
  // The last step writes the target itself, free of rounding.
  destination->SetValue(fraction >= 1.0 ? m_targetValue : (m_targetValue - m_startValue) * fraction + m_startValue);
  return destination->GetValue() != m_targetValue;
}

} // namespace Korva::DataModel::Objects
