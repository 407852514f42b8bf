/*
 * Drives one parameter from another through UpdateDestination, which writes either the mapped
 * source value or, in diff mode, a mapped move. The mapping setters store their setting and then
 * copy through CopyUnlessOnlyOnModification. m_lastSourceValue links successive updates: it is the
 * start of the next difference and the value against which only-on-modification tests for a
 * change. The destination hooks keep a listener on the description of the current destination.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamLink.h"

#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>

namespace Korva::DataModel::Objects {

CCaptureParamLink::CCaptureParamLink(IConstCaptureParam* source, ICaptureParam* destination)
{
  // Comes before the source and destination are set, so that a mapping function is in place for a
  // copy those calls may cause.
  m_mapping.response = &GetLinearResponse();
  // Set here rather than through the base constructor, so that this link's
  // destination hooks run and it listens to the destination's description.
  SetSource(source);
  SetDestination(destination);
}

CCaptureParamLink::~CCaptureParamLink()
{
  // The base's disconnection no longer reaches this link's hooks.
  OnDestinationChanging();
  ReleaseResponse();
}

void CCaptureParamLink::SetReverse(bool reverse)
{
  if (reverse == m_mapping.reverse)
    return;
  m_mapping.reverse = reverse;
  CopyUnlessOnlyOnModification();
  m_reverseChanged.Notify();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
  if (normalized == m_mapping.normalized)
    return;
  m_mapping.normalized = normalized;
  CopyUnlessOnlyOnModification();
}

void CCaptureParamLink::SetDiffMode(bool diff)
{
  if (diff == m_diffMode)
    return;
  m_diffMode = diff;
  if (!diff)
    CopyUnlessOnlyOnModification();
}

void CCaptureParamLink::SetResponseFunction(const Math::IFunction* function, bool owned)
{
  // Passing the current function again must not delete it; in that case just the ownership flag
  // changes, so owned = false hands it back to the caller.
  if (function != m_mapping.response)
    ReleaseResponse();
  m_mapping.response = function != nullptr ? function : &GetLinearResponse();
  m_responseOwned = function != nullptr && owned;
  CopyUnlessOnlyOnModification();
}

void CCaptureParamLink::SetResponseKind(int kind)
{
  const Math::IFunction* positionToValue = nullptr;
  const Math::IFunction* valueToPosition = nullptr;
  GetResponseFunctions(kind, positionToValue, valueToPosition);
  SetResponseFunction(positionToValue, /*owned=*/false);
}

void CCaptureParamLink::UpdateDestination()
{
  IConstCaptureParam* source = GetSource();
  if (source == nullptr)
    return;
  const double x = source->GetValue();
  // NaN never equals itself, so it always counts as a change.
  if (IsOnlyOnModification() && x == m_lastSourceValue)
  {
    m_lastSourceValue = x;
    return;
  }
  if (ICaptureParam* destination = GetDestination())
  {
    const IConstParamInfo& from = source->GetInfo();
    const IConstParamInfo& to = destination->GetInfo();
    // In diff mode a source moving from a mapped 0.2 to a mapped 0.5 lifts a destination at 0.4 to
    // 0.7. An update without a source move adds zero, so a changed destination range merely clamps
    // the value.
    if (m_diffMode)
    {
      const double before = m_mapping.Map(m_lastSourceValue, from, to);
      const double after = m_mapping.Map(x, from, to);
      double v = (destination->GetValue() + after) - before;
      v = std::min(to.GetMax(), v);
      v = std::max(to.GetMin(), v);
      destination->SetValue(v);
    }
    else
    {
      destination->SetValue(m_mapping.Map(x, from, to));
    }
  }
  // Recorded even without a destination, so that one set later does not receive the moves made
  // before it came.
  m_lastSourceValue = x;
}

void CCaptureParamLink::OnEnabled()
{
  // Starts from the source's present value, so that moves made while the link was off do not count
  // as a difference.
  if (GetSource() != nullptr)
    m_lastSourceValue = GetSource()->GetValue();
}

void CCaptureParamLink::OnDestinationChanging()
{
  // Uses the remembered pointer rather than GetDestination, and clears it, so a second call, such
  // as the destructor's, finds nothing to remove.
  if (m_listenedDestination != nullptr)
    m_listenedDestination->GetInfo().GetChangeEvent().RemoveListener(&m_infoListener);
  m_listenedDestination = nullptr;
}

void CCaptureParamLink::OnDestinationChanged()
{
  m_listenedDestination = GetDestination();
  if (m_listenedDestination != nullptr)
    m_listenedDestination->GetInfo().GetChangeEvent().AddListener(m_infoListener);
}

void CCaptureParamLink::CopyUnlessOnlyOnModification()
{
  // With only-on-modification set, a new setting shows at the source's next change.
  if (!IsOnlyOnModification())
    UpdateDestination();
}

void CCaptureParamLink::ReleaseResponse()
{
  if (m_responseOwned)
    delete m_mapping.response;
  m_responseOwned = false;
  // Leaves no function behind: a caller that goes on using the mapping has to set another before
  // the next Map.
  m_mapping.response = nullptr;
}

} // namespace Korva::DataModel::Objects
